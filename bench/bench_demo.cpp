// The demo generator (`quorvanta-cli demo --lines N`): its time and peak
// memory, against the bare statements that write the same ledger lines and
// balances into an empty database of the same layout, in the same run. Each
// part runs in a child process, so that each peak is its own.
//
// Usage: bench_demo [FOLDER] [LINES]. FOLDER (default: a folder in the temp
// directory) gets fresh "demo" and "bare" databases on every run.
#include "BenchSupport.h"

#include "engine/ledger/DemoData.h"
#include "engine/store/TextRules.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::msSince;

std::unique_ptr<engine::Database> freshDatabase(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto db = engine::CreateBaseDatabaseFile((folder / "Quorvanta.mdb").string());
    const auto r = engine::RunSchemaUpgrade(*db);
    if (!r.ok) throw engine::Error(r.message);
    return db;
}

void writeDemo(const fs::path& folder, long long lines)
{
    auto db = freshDatabase(folder);
    engine::DemoOptions options;
    options.lines = lines;
    options.years = static_cast<int>(std::min<long long>(30, std::max<long long>(2, lines / 15000)));
    options.endDate = "2024-06-30";
    engine::FillDemoData(*db, options);
}

// The demo's people, accounts and budget rows copied as they are, then every
// ledger line inserted with its account and budget update, in one
// transaction.
void copyLines(engine::Database& db)
{
    engine::Transaction tx(db);
    db.exec("delete from UserDoc; insert into UserDoc select * from demo.UserDoc;"
             "delete from BankType; insert into BankType select * from demo.BankType;"
             "update BankType set RMoney=0,Borrow=0,Loan=0;"
             "insert into ZCbudget select * from demo.ZCbudget; update ZCbudget set UseJe=0");
    auto read = db.prepare("select recordid,recordtype,TypeId,Rmoney,BankId,Rdate,Rtime,userid,Customer,TreeNodeID,remark"
                            " from demo.consume_record order by sn");
    auto insert = db.prepare("insert into main.consume_record(recordid,recordtype,TypeId,Rmoney,BankId,Rdate,Rtime,userid,Customer,"
                              "TreeNodeID,remark) values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k)");
    auto bank = db.prepare("update main.BankType set RMoney=RMoney+:m where BankId=:b");
    auto budget = db.prepare("update main.ZCbudget set UseJe=UseJe+:m where BdgType=:t and BdgMan=:p and BdgMonth=:mo");
    static const char* const names[] = {":a", ":b", ":c", ":d", ":e", ":f", ":g", ":h", ":i", ":j", ":k"};
    while (read.step()) {
        insert.reset();
        for (int c = 0; c < 11; ++c) {
            if (c == 3) insert.bind(names[c], read.int64(c));
            else insert.bind(names[c], read.view(c));
        }
        insert.exec();
        const bool expense = read.view(0).substr(0, 3) == "XFH";
        bank.reset();
        bank.bind(":m", expense ? -read.int64(3) : read.int64(3)).bind(":b", read.view(4)).exec();
        if (expense) {
            budget.reset();
            budget.bind(":m", read.int64(3)).bind(":t", read.view(9)).bind(":p", read.view(8))
                .bind(":mo", engine::BudgetMonthKey(read.view(5))).exec();
        }
    }
    read.reset();
    tx.commit();
}

// The bare copy, with the generator's page cache, from the attached demo.
void writeBare(const fs::path& from, const fs::path& folder)
{
    auto db = freshDatabase(folder);
    db->exec("PRAGMA cache_size=-65536");
    db->prepare("attach database :f as demo").bind(":f", (from / "Quorvanta.mdb").string()).exec();
    copyLines(*db);
    db->exec("detach database demo");
}

struct Part {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

template <typename Work>
Part inChild(Work work)
{
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return {msSince(t0) / 1000, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = bench::folderArg(argc, argv, "qv-bench-demo");
    const long long lines = bench::linesArg(argc, argv);
    const Part demo = inChild([&] { writeDemo(folder / "demo", lines); });
    const Part bare = inChild([&] { writeBare(folder / "demo", folder / "bare"); });
    if (!demo.ok || !bare.ok) {
        std::fprintf(stderr, "a part failed\n");
        return 1;
    }
    std::printf("demo --lines %lld: %.1f s, peak memory %.0f MB   bare statements %.1f s, peak %.0f MB   time ratio %.2f\n", lines,
                demo.seconds, demo.peakKiB * 1024.0 / 1e6, bare.seconds, bare.peakKiB * 1024.0 / 1e6, demo.seconds / bare.seconds);
    return 0;
}
