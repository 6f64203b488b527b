// Clearing the ledger records, the loans and the budgets of the demo ledger,
// against the bare SQLite statements that empty the same tables and zero the
// same figures without moving any balance back; and clearing the loans alone
// (their balances moved back) against the bare delete of the loan lines. Each
// run starts from a fresh copy of the demo ledger.
//
// Usage: bench_clearing [FOLDER] [LINES] [ROUNDS]
#include "BenchSupport.h"

#include "engine/Edition.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/maintenance/DataClearing.h"
#include "engine/shell/Session.h"

namespace {

using bench::Clock;
using bench::msSince;

std::unique_ptr<engine::Database> freshCopy(engine::Database& demo, const std::filesystem::path& path)
{
    // Old copies and their journal files are removed first, because VACUUM INTO fails when the
    // target file already exists, and leftover -wal or -shm files would otherwise sit beside the
    // new copy.
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + end);
    // The copy is written by the demo connection itself, so each round starts from the same
    // compacted state of the demo ledger and never from a copy an earlier round has changed.
    engine::Statement(demo, "vacuum into :to").bind(":to", path.string()).exec();
    return engine::Database::openExisting(path.string());
}

} // namespace

int main(int argc, char** argv)
{
    // The folder, line count and rounds have fixed defaults; a non-numeric argument makes atoll or
    // atoi return 0, and zero rounds leaves every median at 0.
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/qv-bench-clearing";
    const long long lines = argc > 2 ? std::atoll(argv[2]) : 200000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    auto demo = bench::openDemo(folder, lines);
    std::printf("%lld ledger lines\n", static_cast<long long>(demo->scalarInt("select count(*) from consume_record")));

    engine::LoggedInUser admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    const engine::ClearSelection selection = {engine::ClearOption::Records, engine::ClearOption::Loans,
                                              engine::ClearOption::Budgets};
    const auto work = folder / "work.mdb";
    std::vector<double> clearing, bare, refusal, loans, bareLoans;
    for (int r = 0; r < rounds; ++r) {
        {
            auto db = freshCopy(*demo, work);
            auto t0 = Clock::now();
            // With the ledger lines still present, the income tree is expected to be refused, so
            // an empty reason means the check let it through.
            const std::string why = engine::ClearingRefusal(*db, admin, {engine::ClearOption::IncomeTypes, engine::ClearOption::Loans});
            refusal.push_back(msSince(t0));
            if (why.empty()) std::printf("unexpected: the income tree could be cleared\n");
            t0 = Clock::now();
            engine::ClearData(*db, admin, selection);
            clearing.push_back(msSince(t0));
            // Each timed clearing is followed by a full balance check, kept outside the timing, to
            // confirm that the balances moved back still match the lines.
            if (!engine::CheckBalances(*db).ok()) std::printf("unexpected: balances differ after the clearing\n");
        }
        {
            auto db = freshCopy(*demo, work);
            const auto t0 = Clock::now();
            engine::Transaction tx(*db);
            // The bare run only empties the tables, zeroes the figures and resets the serial
            // counters of the cleared prefixes, all in one transaction, so it gives the floor the
            // clearing is measured against.
            db->exec("delete from consume_record; update BankType set RMoney=0,Borrow=0,Loan=0; delete from ZCbudget;"
                     " update MaxSn set recnum=0 where biaoshi in ('SRH','XFH','BTZ','BCK','JRH','JCH','HJR','HJC')");
            tx.commit();
            bare.push_back(msSince(t0));
        }
        {
            auto db = freshCopy(*demo, work);
            auto t0 = Clock::now();
            engine::ClearData(*db, admin, {engine::ClearOption::Loans});
            loans.push_back(msSince(t0));
            if (!engine::CheckBalances(*db).ok()) std::printf("unexpected: balances differ after clearing the loans\n");
            // The work copy is closed before freshCopy deletes and rewrites the same path.
            db.reset();
            db = freshCopy(*demo, work);
            t0 = Clock::now();
            engine::Transaction tx(*db);
            db->exec("delete from consume_record where substr(recordid,1,3) in ('JRH','JCH','HJR','HJC');"
                     " update BankType set Borrow=0,Loan=0");
            tx.commit();
            bareLoans.push_back(msSince(t0));
        }
    }
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(work.string() + end);
    const double c = bench::median(clearing), b = bench::median(bare);
    std::printf("clearing records, loans and budgets: %.0f ms (median of %d)\n", c, rounds);
    std::printf("bare deletes and resets:             %.0f ms\n", b);
    // When the bare median is 0, the ratio prints as 0 instead of dividing by zero.
    std::printf("ratio clearing / bare:               %.2f\n", b > 0 ? c / b : 0.0);
    const double l = bench::median(loans), bl = bench::median(bareLoans);
    std::printf("clearing the loans alone:            %.0f ms, bare delete %.0f ms, ratio %.2f\n", l, bl, bl > 0 ? l / bl : 0.0);
    std::printf("refusal check (income tree, lines stay): %.1f ms\n", bench::median(refusal));
    return 0;
}
