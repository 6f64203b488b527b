// Start-up cost of the database: creating a new database with the full upgrade,
// and the upgrade run on an up-to-date database (what every start pays). The
// up-to-date run is compared with the bare count statement it boils down to.
#include "engine/store/Database.h"
#include "engine/store/Schema.h"
#include "engine/store/SchemaUpgrade.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

int main()
{
    const auto dir = std::filesystem::temp_directory_path() / "qv-bench-upgrade";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    constexpr int kCreateRuns = 5;
    double createTotal = 0;
    for (int i = 0; i < kCreateRuns; ++i) {
        const auto path = (dir / ("new" + std::to_string(i) + ".mdb")).string();
        const auto t0 = Clock::now();
        auto db = engine::CreateBaseDatabaseFile(path);
        const auto r = engine::RunSchemaUpgrade(*db);
        createTotal += msSince(t0);
        if (!r.ok) { std::fprintf(stderr, "%s\n", r.message.c_str()); return 1; }
    }

    const auto path = (dir / "current.mdb").string();
    auto db = engine::CreateBaseDatabaseFile(path);
    engine::RunSchemaUpgrade(*db);
    engine::RunSchemaUpgrade(*db); // Notepad's later columns arrive at the second start

    constexpr int kRuns = 200;
    auto t0 = Clock::now();
    for (int i = 0; i < kRuns; ++i) engine::RunSchemaUpgrade(*db);
    const double upToDate = msSince(t0) / kRuns;

    t0 = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        engine::Transaction tx(*db);
        db->scalarInt("select count(*) from Menus where MUser='standard'");
        tx.commit();
    }
    const double bare = msSince(t0) / kRuns;

    std::printf("new database with full upgrade: %.2f ms\n", createTotal / kCreateRuns);
    std::printf("upgrade on an up-to-date database: %.3f ms\n", upToDate);
    std::printf("bare count in a transaction: %.3f ms\n", bare);
    std::printf("ratio up-to-date upgrade / bare count: %.1f\n", upToDate / bare);
    std::filesystem::remove_all(dir);
    return 0;
}
