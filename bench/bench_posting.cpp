// Posting over the demo ledger of about a million lines, each figure against
// the bare SQLite statements that do the same work, measured in the same run:
//  - a new 20-line expense sheet (numbers drawn, lines inserted, account and
//    budget raised), committed;
//  - the busiest demo day loaded for change and posted again unchanged
//    (reversal, delete, the same lines inserted again), committed;
//  - both again inside a transaction that is rolled back, so that only the
//    statements are measured and not the commit to the disk.
//
// Usage: bench_posting [FOLDER] [LINES]. The demo ledger is built in FOLDER
// (default: a folder in the temp directory) and kept there, so a later run
// reuses it; the benchmark leaves it as it found it.
#include "BenchSupport.h"

#include "engine/ledger/DaySheet.h"
#include "engine/Edition.h"
#include "engine/store/TextRules.h"

#include <map>

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

std::string dayOf(int i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 2031 + i / 336, 1 + i % 336 / 28, 1 + i % 28);
    return buf;
}

// What the engine stores for one sheet line, written with plain statements
// prepared once: the line, its account, its budget row.
class BareWriter {
public:
    BareWriter(engine::Database& db, std::string recorder)
        : m_recorder(std::move(recorder)),
          m_number(db.prepare("update MaxSn set recnum=recnum+1 where biaoshi='XFH' returning recnum")),
          m_insert(db.prepare("insert into consume_record(recordid,recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,Rtime,"
                              "TreeNodeID,TypeId,Stockid,mlv,Linkid,piaohao,usuf,djbh) values(:id,:t,:m,:b,:r,:u,:c,:d,:tm,:n,"
                              "' ',' ',0,' ',:p,0,' ')")),
          m_bank(db.prepare("update BankType set RMoney=coalesce(RMoney,0)-:m where BankId=:b")),
          m_budget(db.prepare("update ZCbudget set UseJe=coalesce(UseJe,0)+:m where BdgType=:t and BdgMan=:p and BdgMonth=:mo")),
          m_undoBank(db.prepare("update BankType set RMoney=coalesce(RMoney,0)+t.je from (select BankId,sum(Rmoney) je"
                                " from consume_record where substr(recordid,1,3)='XFH' and Rdate=:d group by BankId) t"
                                " where BankType.BankId=t.BankId")),
          m_undoBudget(db.prepare("update ZCbudget set UseJe=coalesce(UseJe,0)-t.je from (select TreeNodeID,Customer,sum(Rmoney) je"
                                  " from consume_record where substr(recordid,1,3)='XFH' and Rdate=:d group by TreeNodeID,Customer) t"
                                  " where ZCbudget.BdgType=t.TreeNodeID and ZCbudget.BdgMan=t.Customer and ZCbudget.BdgMonth=:mo")),
          m_delete(db.prepare("delete from consume_record where substr(recordid,1,3)='XFH' and Rdate=:d"))
    {
    }

    // A new sheet: every line draws the next XFH number.
    void postNew(const engine::DaySheet& sheet, const std::string& time)
    {
        for (const auto& line : sheet.lines) {
            m_number.reset();
            m_number.step();
            char id[16];
            std::snprintf(id, sizeof id, "XFH%08lld", static_cast<long long>(m_number.int64(0)));
            m_number.reset();
            write(line, id, time);
        }
    }

    // A loaded day posted again: its lines undone and deleted, then written
    // again under their numbers.
    void repost(const engine::DaySheet& sheet, const std::string& time)
    {
        m_undoBank.reset();
        m_undoBank.bind(":d", sheet.LoadedDate).exec();
        m_undoBudget.reset();
        m_undoBudget.bind(":d", sheet.LoadedDate).bind(":mo", engine::BudgetMonthKey(sheet.LoadedDate)).exec();
        m_delete.reset();
        m_delete.bind(":d", sheet.LoadedDate).exec();
        for (const auto& line : sheet.lines) write(line, line.recordid, time);
    }

private:
    void write(const engine::DaySheetLine& l, const std::string& id, const std::string& time)
    {
        m_insert.reset();
        m_insert.bind(":id", id).bind(":t", l.recordtype).bind(":m", *l.Rmoney).bind(":b", l.BankId).bind(":r", l.remark + " ")
            .bind(":u", m_recorder).bind(":c", l.Customer).bind(":d", l.Rdate).bind(":tm", time).bind(":n", l.TreeNodeID)
            .bind(":p", l.piaohao + " ").exec();
        m_bank.reset();
        m_bank.bind(":m", *l.Rmoney).bind(":b", l.BankId).exec();
        m_budget.reset();
        m_budget.bind(":m", *l.Rmoney).bind(":t", l.TreeNodeID).bind(":p", l.Customer).bind(":mo", engine::BudgetMonthKey(l.Rdate)).exec();
    }

    std::string m_recorder;
    engine::Statement m_number, m_insert, m_bank, m_budget, m_undoBank, m_undoBudget, m_delete;
};

// Times a posting as a user makes it: its own transaction, committed.
template <typename Body>
double committed(Body body)
{
    const auto t0 = Clock::now();
    body();
    return msSince(t0);
}

// Times the statements alone: the posting runs inside a transaction that is
// rolled back afterwards (its own transaction becomes a savepoint).
template <typename Body>
double rolledBack(engine::Database& db, Body body)
{
    engine::Transaction outer(db);
    const auto t0 = Clock::now();
    body();
    const double ms = msSince(t0);
    outer.rollback();
    return ms;
}

// The bare statements in a transaction of their own, as the posting has one.
template <typename Body>
void inTransaction(engine::Database& db, Body body)
{
    engine::Transaction tx(db);
    body();
    tx.commit();
}

// Engine and bare timings taken side by side; the ratio is the median of the
// ratios of each pair.
struct Pairs {
    std::vector<double> engine, bare, ratios;

    template <typename Engine, typename Bare>
    void measure(bool engineFirst, Engine runEngine, Bare runBare)
    {
        double e, b;
        if (engineFirst) {
            e = runEngine();
            b = runBare();
        } else {
            b = runBare();
            e = runEngine();
        }
        engine.push_back(e);
        bare.push_back(b);
        ratios.push_back(e / b);
    }

    void print(const char* what) const
    {
        std::printf("%-44s %8.2f ms   bare statements %8.2f ms   ratio %.2f\n", what, median(engine), median(bare), median(ratios));
    }
};

} // namespace

int main(int argc, char** argv)
{
    auto db = bench::openDemo(bench::folderArg(argc, argv, "qv-bench-posting"), bench::linesArg(argc, argv));
    std::printf("ledger lines: %lld\n", static_cast<long long>(db->scalarInt("select count(*) from consume_record")));

    engine::LoggedInUser admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    const std::string person = db->scalarText("select userid from UserDoc where UserCode='lina'");
    const auto accounts = engine::LoadSheetAccounts(*db, engine::SheetKind::Expense);
    std::vector<std::string> leaves;
    {
        auto q = db->prepare("select TreeNodeID from TreeStruMx where TreeCode='consume_type' and HasChildren='否' order by TreeNodeCode limit 20");
        while (q.step()) leaves.push_back(q.text(0));
    }
    const std::int64_t counterBefore = db->scalarInt("select recnum from MaxSn where biaoshi='XFH'");
    // Budget rows for the benchmark's months, so that every new line raises one.
    {
        engine::Transaction tx(*db);
        auto st = db->prepare("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark)"
                              " values(:m,:t,:p,100000000,0,'放过',:u,' ')");
        for (int m = 1; m <= 36; ++m)
            for (const auto& leaf : leaves) {
                st.reset();
                st.bind(":m", engine::BudgetMonthKey(2031 + (m - 1) / 12, 1 + (m - 1) % 12)).bind(":t", leaf).bind(":p", person)
                    .bind(":u", admin.UserId).exec();
            }
        tx.commit();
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

    // The busiest day of the demo, loaded for change by the administrator.
    const std::string busiest = db->scalarText("select Rdate from consume_record where substr(recordid,1,3)='XFH' and Rdate<'2031'"
                                               " group by Rdate order by count(*) desc, Rdate limit 1");
    std::map<std::string, std::pair<std::string, std::string>> recorded; // recordid -> (userid, Rtime), put back at the end
    {
        auto q = db->prepare("select recordid,userid,Rtime from consume_record where substr(recordid,1,3)='XFH' and Rdate=:d");
        q.bind(":d", busiest);
        while (q.step()) recorded[q.text(0)] = {q.text(1), q.text(2)};
    }
    const auto loadStart = Clock::now();
    engine::DaySheet loaded = engine::LoadDaySheet(*db, engine::SheetKind::Expense, busiest, admin);
    const double loadMs = msSince(loadStart);
    loaded.nowTime = "12:00:00";

    BareWriter bare(*db, admin.UserId);
    const auto bareNew = [&](int day) { inTransaction(*db, [&] { bare.postNew(makeSheet(dayOf(day)), "12:00:00"); }); };
    const auto bareRepost = [&] { inTransaction(*db, [&] { bare.repost(loaded, "12:00:00"); }); };
    constexpr int kRuns = 60;
    Pairs newSheet, repost, newSheetWork, repostWork;
    for (int run = 0; run < kRuns; ++run) {
        // Each engine figure is taken right beside its bare one, in turns first
        // and second, so that a slow moment of the disk falls on both alike.
        const bool engineFirst = run % 2 == 0;
        newSheet.measure(engineFirst, [&] { return committed([&] { engine::PostDaySheet(*db, makeSheet(dayOf(run)), admin); }); },
                         [&] { return committed([&] { bareNew(run + 200); }); });
        repost.measure(engineFirst, [&] { return committed([&] { engine::PostDaySheet(*db, loaded, admin); }); },
                       [&] { return committed(bareRepost); });
        newSheetWork.measure(engineFirst,
                             [&] { return rolledBack(*db, [&] { engine::PostDaySheet(*db, makeSheet(dayOf(run + 400)), admin); }); },
                             [&] { return rolledBack(*db, [&] { bareNew(run + 600); }); });
        repostWork.measure(engineFirst, [&] { return rolledBack(*db, [&] { engine::PostDaySheet(*db, loaded, admin); }); },
                           [&] { return rolledBack(*db, bareRepost); });
    }

    std::printf("journal: %s, synchronous=%lld\n", bench::journalName(db->journalMode()),
                static_cast<long long>(db->scalarInt("PRAGMA synchronous")));
    newSheet.print("post a new 20-line sheet:");
    std::printf("load the busiest demo day (%s, %zu lines): %.2f ms\n", busiest.c_str(), loaded.lines.size(), loadMs);
    repost.print("post the loaded demo day again:");
    std::printf("statement work only (rolled back, no commit):\n");
    newSheetWork.print("  new 20-line sheet:");
    repostWork.print("  the loaded demo day again:");

    // Leave the demo ledger as it was: the benchmark's days emptied through the
    // posting (which gives their amounts back), its budget rows, counter, and
    // the recorder and time of the re-posted day.
    {
        engine::Transaction tx(*db);
        for (int run = 0; run < kRuns; ++run)
            for (int offset : {0, 200}) {
                engine::DaySheet day = engine::LoadDaySheet(*db, engine::SheetKind::Expense, dayOf(run + offset), admin);
                day.lines.clear();
                engine::PostDaySheet(*db, day, admin);
            }
        db->exec("delete from ZCbudget where substr(BdgMonth,1,4) in ('2031','2032','2033')");
        db->prepare("update MaxSn set recnum=:n where biaoshi='XFH'").bind(":n", counterBefore).exec();
        auto put = db->prepare("update consume_record set userid=:u,Rtime=:t where recordid=:id");
        for (const auto& [id, was] : recorded) {
            put.reset();
            put.bind(":u", was.first).bind(":t", was.second).bind(":id", id).exec();
        }
        tx.commit();
    }
    return 0;
}
