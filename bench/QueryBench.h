// The query benchmarks: each query of the analysis windows against the bare
// SQLite statement that computes the same numbers, over the demo ledger of a
// million lines. A case lives in bench/queries/<topic>.cpp and registers
// itself; bench_queries runs them all and prints each time and its ratio.
#pragma once
#include "BenchSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct QueryCase {
    std::string name;
    std::function<void(engine::Database&)> run;
};

inline std::vector<QueryCase>& queryCases()
{
    static std::vector<QueryCase> cases;
    return cases;
}

struct RegisterQueryCase {
    RegisterQueryCase(std::string name, std::function<void(engine::Database&)> run)
    {
        queryCases().push_back({std::move(name), std::move(run)});
    }
};

// The median of `runs` timings of f, in milliseconds.
template <typename F>
double timeMedian(int runs, F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        times.push_back(msSince(t0));
    }
    return median(times);
}

// One line of the report: what was measured, its time, the bare statement's
// time and their ratio.
inline void reportRatio(const std::string& what, double ms, double bareMs)
{
    std::printf("%-48s %9.1f ms   bare %9.1f ms   ratio %.2f\n", what.c_str(), ms, bareMs,
                bareMs > 0 ? ms / bareMs : 0.0);
}

} // namespace bench
