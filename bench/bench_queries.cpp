// The analysis queries over the demo ledger of about a million lines: the
// flow of the busiest account with its running balance, the statistics of a
// category tree, the monthly balance, the per-person shares and the daily
// summaries, each against the bare statement that computes the same numbers.
//
// Usage: bench_queries [FOLDER] [LINES] [CASE...] (the same demo folder as
// bench_posting; with case names only those cases run).
#include "QueryBench.h"

#include <algorithm>
#include <cstring>

int main(int argc, char** argv)
{
    try {
        auto db = bench::openDemo(bench::folderArg(argc, argv, "qv-bench-posting"), bench::linesArg(argc, argv));
        auto& cases = bench::queryCases();
        std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const auto& c : cases) {
            bool wanted = argc <= 3;
            for (int i = 3; i < argc; ++i) wanted = wanted || c.name == argv[i];
            if (!wanted) continue;
            std::printf("-- %s\n", c.name.c_str());
            c.run(*db);
        }
        if (cases.empty()) std::printf("no query cases\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
