// Shared pieces of the benchmarks over the demo ledger: timing, medians, and
// the demo database that is built once in a folder and reused by later runs.
#pragma once
#include "engine/ledger/DemoData.h"
#include "engine/store/Database.h"
#include "engine/store/Schema.h"
#include "engine/store/SchemaUpgrade.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline const char* journalName(engine::JournalMode mode)
{
    switch (mode) {
    case engine::JournalMode::Wal: return "WAL";
    case engine::JournalMode::Rollback: return "rollback journal";
    case engine::JournalMode::Memory: return "memory";
    }
    return "?";
}

// The demo ledger of about `lines` lines in folder/Quorvanta.mdb, built when
// missing (as `quorvanta-cli demo --lines N --end 2024-06-30` builds it).
inline std::unique_ptr<engine::Database> openDemo(const std::filesystem::path& folder, long long lines)
{
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Quorvanta.mdb").string();
    if (std::filesystem::exists(path)) {
        auto db = engine::Database::openExisting(path);
        std::printf("reusing %s (%s)\n", path.c_str(), journalName(db->journalMode()));
        // As the program does at each start: a ledger built by an older
        // version gets the indexes it lacks.
        const auto r = engine::RunSchemaUpgrade(*db);
        if (!r.ok) throw engine::Error(r.message);
        return db;
    }
    auto db = engine::CreateBaseDatabaseFile(path);
    const auto r = engine::RunSchemaUpgrade(*db);
    if (!r.ok) throw engine::Error(r.message);
    engine::DemoOptions options;
    options.lines = lines;
    options.years = static_cast<int>(std::min<long long>(30, std::max<long long>(2, lines / 15000)));
    options.endDate = "2024-06-30";
    const auto t0 = Clock::now();
    engine::FillDemoData(*db, options);
    std::printf("demo ledger built in %.1f s at %s (%s)\n", msSince(t0) / 1000, path.c_str(), journalName(db->journalMode()));
    return db;
}

inline std::filesystem::path folderArg(int argc, char** argv, const char* fallback)
{
    return argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / fallback;
}

inline long long linesArg(int argc, char** argv)
{
    return argc > 2 ? std::stoll(argv[2]) : 1'000'000;
}

} // namespace bench
