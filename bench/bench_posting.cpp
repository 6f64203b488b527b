// Posting over a ledger of about a million lines: a new 20-line expense sheet,
// loading that day for change and posting it again, each compared with the bare
// SQLite statements that do the same inserts and updates. Also the balance
// check over the whole ledger.
//
// Usage: bench_posting [FOLDER] [LINES]. The demo ledger is built in FOLDER
// (default: a folder in the temp directory) and kept there, so a second run
// reuses it.
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DaySheet.h"
#include "engine/ledger/DemoData.h"
#include "engine/store/TextRules.h"
#include "engine/shell/Edition.h"
#include "engine/store/Database.h"
#include "engine/store/Schema.h"
#include "engine/store/SchemaUpgrade.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string dayOf(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 2031 + i / 336, 1 + i % 336 / 28, 1 + i % 28);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "qv-bench-posting";
    const long long lines = argc > 2 ? std::stoll(argv[2]) : 1'000'000;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Quorvanta.mdb").string();

    std::unique_ptr<engine::Database> db;
    if (std::filesystem::exists(path)) {
        db = engine::Database::openExisting(path);
        std::printf("reusing %s\n", path.c_str());
    } else {
        db = engine::CreateBaseDatabaseFile(path);
        const auto r = engine::RunSchemaUpgrade(*db);
        if (!r.ok) { std::fprintf(stderr, "%s\n", r.message.c_str()); return 1; }
        engine::DemoOptions options;
        options.lines = lines;
        options.years = 30;
        options.endDate = "2024-06-30";
        const auto t0 = Clock::now();
        engine::FillDemoData(*db, options);
        std::printf("demo ledger built in %.1f s\n", msSince(t0) / 1000);
    }
    std::printf("ledger lines: %lld\n", static_cast<long long>(db->scalarInt("select count(*) from consume_record")));

    engine::TuserLog admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    const std::string person = db->scalarText("select userid from UserDoc where UserCode='lina'");
    const auto accounts = engine::LoadSheetAccounts(*db, engine::SheetKind::Expense);
    std::vector<std::string> leaves;
    {
        auto q = db->prepare("select TreeNodeID from TreeStruMx where TreeCode='consume_type' and HasChildren='否' order by TreeNodeCode limit 20");
        while (q.step()) leaves.push_back(q.text(0));
    }
    // Budget rows for the benchmark's months, so that every line updates one.
    db->exec("delete from ZCbudget where substr(BdgMonth,1,4) in ('2031','2032','2033')");
    for (int m = 1; m <= 36; ++m)
        for (const auto& leaf : leaves) {
            auto st = db->prepare("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark) values(:m,:t,:p,100000000,0,'放过',:u,' ')");
            st.bind(":m", engine::BudgetMonthKey(2031 + (m - 1) / 12, 1 + (m - 1) % 12)).bind(":t", leaf).bind(":p", person).bind(":u", admin.UserId).exec();
        }

    auto makeSheet = [&](const std::string& date) {
        engine::DaySheet s;
        s.kind = engine::SheetKind::Expense;
        s.nowTime = "12:00:00";
        for (int i = 0; i < 20; ++i) {
            engine::DaySheetLine l;
            l.TreeNodeID = leaves[static_cast<std::size_t>(i) % leaves.size()];
            l.recordtype = "测试";
            l.Rmoney = engine::Money::fromUnits(100000 + i * 1000);
            l.BankId = accounts[static_cast<std::size_t>(i) % accounts.size()].id;
            l.Rdate = date;
            l.Customer = person;
            l.remark = "bench";
            s.lines.push_back(l);
        }
        return s;
    };

    constexpr int kRuns = 40;
    std::vector<double> postNew, loadDay, repost, bareNew, bareRepost;
    long long bareCounter = db->scalarInt("select recnum from MaxSn where biaoshi='XFH'") + 1000000;
    for (int run = 0; run < kRuns; ++run) {
        // The engine: a new sheet, then the day loaded and posted again.
        const std::string date = dayOf(run);
        auto t0 = Clock::now();
        engine::PostDaySheet(*db, makeSheet(date), admin);
        postNew.push_back(msSince(t0));

        t0 = Clock::now();
        auto loaded = engine::LoadDaySheet(*db, engine::SheetKind::Expense, date, admin);
        loadDay.push_back(msSince(t0));
        t0 = Clock::now();
        engine::PostDaySheet(*db, loaded, admin);
        repost.push_back(msSince(t0));

        // The bare statements: the same 20 inserts with their account, budget
        // and counter updates, in one transaction.
        const std::string bareDate = dayOf(run + 200);
        const auto sheet = makeSheet(bareDate);
        auto bareInsert = [&](engine::Database& d, long long& counter) {
            auto ins = d.prepare("insert into consume_record(recordid,recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,Rtime,"
                                 "TreeNodeID,TypeId,Stockid,mlv,Linkid,piaohao,usuf,djbh) values(:id,:t,:m,:b,:r,:u,:c,:d,:tm,:n,' ',' ',0,' ',' ',0,' ')");
            auto bank = d.prepare("update BankType set RMoney=RMoney-:m where BankId=:b");
            auto budget = d.prepare("update ZCbudget set UseJe=UseJe+:m where BdgType=:t and BdgMan=:p and BdgMonth=:mo");
            auto sn = d.prepare("update MaxSn set recnum=recnum+1 where biaoshi='XFH'");
            for (const auto& l : sheet.lines) {
                char id[16];
                std::snprintf(id, sizeof id, "XFZ%08lld", counter++ % 100000000);
                ins.reset();
                ins.bind(":id", id).bind(":t", l.recordtype).bind(":m", *l.Rmoney).bind(":b", l.BankId).bind(":r", "bench ")
                    .bind(":u", admin.UserId).bind(":c", l.Customer).bind(":d", l.Rdate).bind(":tm", "12:00:00").bind(":n", l.TreeNodeID).exec();
                bank.reset();
                bank.bind(":m", *l.Rmoney).bind(":b", l.BankId).exec();
                budget.reset();
                budget.bind(":m", *l.Rmoney).bind(":t", l.TreeNodeID).bind(":p", l.Customer).bind(":mo", engine::BudgetMonthKey(l.Rdate)).exec();
                sn.reset();
                sn.exec();
            }
        };
        t0 = Clock::now();
        {
            engine::Transaction tx(*db);
            bareInsert(*db, bareCounter);
            tx.commit();
        }
        bareNew.push_back(msSince(t0));

        // Bare re-post: the day's lines read, the grouped reversal of accounts
        // and budget, the delete, and the inserts again.
        t0 = Clock::now();
        {
            engine::Transaction tx(*db);
            auto sel = db->prepare("select recordid,Rmoney,BankId from consume_record where Rdate=:d and substr(recordid,1,3)='XFZ'");
            sel.bind(":d", bareDate);
            int n = 0;
            while (sel.step()) ++n;
            auto rb = db->prepare("update BankType set RMoney=RMoney+t.je from (select BankId,sum(Rmoney) je from consume_record"
                                  " where Rdate=:d and substr(recordid,1,3)='XFZ' group by BankId) t where BankType.BankId=t.BankId");
            rb.bind(":d", bareDate).exec();
            auto rz = db->prepare("update ZCbudget set UseJe=UseJe-t.je from (select TreeNodeID,Customer,sum(Rmoney) je from consume_record"
                                  " where Rdate=:d and substr(recordid,1,3)='XFZ' group by TreeNodeID,Customer) t"
                                  " where ZCbudget.BdgType=t.TreeNodeID and ZCbudget.BdgMan=t.Customer and ZCbudget.BdgMonth=:mo");
            rz.bind(":d", bareDate).bind(":mo", engine::BudgetMonthKey(bareDate)).exec();
            auto del = db->prepare("delete from consume_record where Rdate=:d and substr(recordid,1,3)='XFZ'");
            del.bind(":d", bareDate).exec();
            bareInsert(*db, bareCounter);
            tx.commit();
            (void)n;
        }
        bareRepost.push_back(msSince(t0));
    }

    // The same work without the cost of committing to disk: each run inside a
    // transaction that is rolled back, so only the statements are measured.
    std::vector<double> workNew, workRepost, workBareNew, workBareRepost;
    for (int run = 0; run < kRuns; ++run) {
        const std::string date = dayOf(run + 400);
        engine::Transaction outer(*db);
        auto t0 = Clock::now();
        engine::PostDaySheet(*db, makeSheet(date), admin);
        workNew.push_back(msSince(t0));
        t0 = Clock::now();
        auto loaded = engine::LoadDaySheet(*db, engine::SheetKind::Expense, date, admin);
        engine::PostDaySheet(*db, loaded, admin);
        workRepost.push_back(msSince(t0));
        outer.rollback();
    }
    const auto repostBare = [&](const std::string& bareDate, long long& counter, bool insertFirst) {
        const auto sheet = makeSheet(bareDate);
        auto ins = db->prepare("insert into consume_record(recordid,recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,Rtime,"
                               "TreeNodeID,TypeId,Stockid,mlv,Linkid,piaohao,usuf,djbh) values(:id,:t,:m,:b,:r,:u,:c,:d,:tm,:n,' ',' ',0,' ',' ',0,' ')");
        auto bank = db->prepare("update BankType set RMoney=RMoney-:m where BankId=:b");
        auto budget = db->prepare("update ZCbudget set UseJe=UseJe+:m where BdgType=:t and BdgMan=:p and BdgMonth=:mo");
        auto sn = db->prepare("update MaxSn set recnum=recnum+1 where biaoshi='XFH'");
        auto insertAll = [&] {
            for (const auto& l : sheet.lines) {
                char id[16];
                std::snprintf(id, sizeof id, "XFZ%08lld", counter++ % 100000000);
                ins.reset();
                ins.bind(":id", id).bind(":t", l.recordtype).bind(":m", *l.Rmoney).bind(":b", l.BankId).bind(":r", "bench ")
                    .bind(":u", admin.UserId).bind(":c", l.Customer).bind(":d", l.Rdate).bind(":tm", "12:00:00").bind(":n", l.TreeNodeID).exec();
                bank.reset();
                bank.bind(":m", *l.Rmoney).bind(":b", l.BankId).exec();
                budget.reset();
                budget.bind(":m", *l.Rmoney).bind(":t", l.TreeNodeID).bind(":p", l.Customer).bind(":mo", engine::BudgetMonthKey(l.Rdate)).exec();
                sn.reset();
                sn.exec();
            }
        };
        if (insertFirst) { insertAll(); return; }
        auto sel = db->prepare("select recordid,Rmoney,BankId from consume_record where Rdate=:d and substr(recordid,1,3)='XFZ'");
        sel.bind(":d", bareDate);
        while (sel.step()) {}
        auto rb = db->prepare("update BankType set RMoney=RMoney+t.je from (select BankId,sum(Rmoney) je from consume_record"
                              " where Rdate=:d and substr(recordid,1,3)='XFZ' group by BankId) t where BankType.BankId=t.BankId");
        rb.bind(":d", bareDate).exec();
        auto rz = db->prepare("update ZCbudget set UseJe=UseJe-t.je from (select TreeNodeID,Customer,sum(Rmoney) je from consume_record"
                              " where Rdate=:d and substr(recordid,1,3)='XFZ' group by TreeNodeID,Customer) t"
                              " where ZCbudget.BdgType=t.TreeNodeID and ZCbudget.BdgMan=t.Customer and ZCbudget.BdgMonth=:mo");
        rz.bind(":d", bareDate).bind(":mo", engine::BudgetMonthKey(bareDate)).exec();
        auto del = db->prepare("delete from consume_record where Rdate=:d and substr(recordid,1,3)='XFZ'");
        del.bind(":d", bareDate).exec();
        insertAll();
    };
    for (int run = 0; run < kRuns; ++run) {
        const std::string date = dayOf(run + 600);
        engine::Transaction outer(*db);
        auto t0 = Clock::now();
        repostBare(date, bareCounter, true);
        workBareNew.push_back(msSince(t0));
        t0 = Clock::now();
        repostBare(date, bareCounter, false);
        workBareRepost.push_back(msSince(t0));
        outer.rollback();
    }

    const double mNew = median(postNew), mLoad = median(loadDay), mRepost = median(repost);
    const double mBareNew = median(bareNew), mBareRepost = median(bareRepost);
    std::printf("post a new 20-line sheet:        %8.2f ms   bare statements %8.2f ms   ratio %.2f\n", mNew, mBareNew, mNew / mBareNew);
    std::printf("load the day for change:         %8.2f ms\n", mLoad);
    std::printf("post the loaded day again:       %8.2f ms   bare statements %8.2f ms   ratio %.2f\n", mRepost, mBareRepost,
                mRepost / mBareRepost);
    std::printf("load and post again together:    %8.2f ms   ratio to bare %.2f\n", mLoad + mRepost, (mLoad + mRepost) / mBareRepost);

    std::printf("statement work only (no commit):\n");
    std::printf("  new 20-line sheet:             %8.2f ms   bare statements %8.2f ms   ratio %.2f\n", median(workNew),
                median(workBareNew), median(workNew) / median(workBareNew));
    std::printf("  load and post the day again:   %8.2f ms   bare statements %8.2f ms   ratio %.2f\n", median(workRepost),
                median(workBareRepost), median(workRepost) / median(workBareRepost));

    // Remove the bare rows again so that the checker sees the engine's ledger.
    {
        engine::Transaction tx(*db);
        db->exec("update BankType set RMoney=RMoney+t.je from (select BankId,sum(Rmoney) je from consume_record where substr(recordid,1,3)='XFZ'"
                 " group by BankId) t where BankType.BankId=t.BankId");
        db->exec("update ZCbudget set UseJe=UseJe-t.je from (select TreeNodeID,Customer,cast(substr(Rdate,1,4) as integer)||'年'||"
                 "cast(substr(Rdate,6,2) as integer)||'月' as mo,sum(Rmoney) je from consume_record where substr(recordid,1,3)='XFZ'"
                 " group by TreeNodeID,Customer,mo) t where ZCbudget.BdgType=t.TreeNodeID and ZCbudget.BdgMan=t.Customer and ZCbudget.BdgMonth=t.mo");
        db->exec("delete from consume_record where substr(recordid,1,3)='XFZ'");
        db->exec("update MaxSn set recnum=recnum-" + std::to_string(40 * 20 * 2) + " where biaoshi='XFH'");
        tx.commit();
    }
    auto t0 = Clock::now();
    const auto report = engine::CheckBalances(*db);
    std::printf("balance check of the whole ledger: %.0f ms (%s)\n", msSince(t0), report.ok() ? "all agree" : "DIFFERENCES");
    // Leave the demo ledger as it was built.
    {
        engine::Transaction tx(*db);
        for (int run = 0; run < kRuns; ++run) {
            engine::DaySheet day = engine::LoadDaySheet(*db, engine::SheetKind::Expense, dayOf(run), admin);
            day.lines.clear();
            engine::PostDaySheet(*db, day, admin);
        }
        db->exec("delete from ZCbudget where substr(BdgMonth,1,4) in ('2031','2032','2033')");
        tx.commit();
    }
    return report.ok() ? 0 : 1;
}
