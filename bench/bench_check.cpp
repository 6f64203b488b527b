// The balance check over the demo ledger of about a million lines, against the
// bare SQLite statements that recompute the same balances in the same run:
// the account totals grouped over the ledger, the loan and prepayment
// remainders, the calendar's day sums, the contacts' payables and receivables, and each budget row's
// used amount summed through the index on person and date. For comparison it also times the budget totals the way the
// check used to get them, grouping every expense line by a computed month.
//
// Usage: bench_check [FOLDER] [LINES] (the same demo folder as bench_posting).
#include "BenchSupport.h"

#include "engine/ledger/BalanceChecker.h"
#include "engine/store/SchemaUpgrade.h"

namespace {

using bench::Clock;
using bench::msSince;

// The bare statements; returns a sum of what they found, so that nothing can
// be skipped.
std::int64_t bareRecompute(engine::Database& db)
{
    std::int64_t seen = 0;
    {
        auto q = db.prepare("select a.BankId,a.RMoney,a.Borrow,a.Loan,l.bal,l.borrow,l.loan from BankType a left join"
                            " (select BankId,sum(case when substr(recordid,1,3)='XFH' then -Rmoney else Rmoney end) bal,"
                            " sum(case when substr(recordid,1,3) in ('JRH','HJR') then Rmoney else 0 end) borrow,"
                            " sum(case when substr(recordid,1,3) in ('JCH','HJC') then Rmoney else 0 end) loan"
                            " from consume_record group by BankId) l on l.BankId=a.BankId");
        while (q.step()) seen += q.int64(4);
    }
    {
        auto q = db.prepare("select a.recordid,a.Rye,a.Rmoney+coalesce((select sum(r.Rmoney) from consume_record r"
                            " where r.TreeNodeID=a.recordid and substr(r.recordid,1,3) in ('HJC','HJR')),0)"
                            " from consume_record a where (a.recordid>='JCH' and a.recordid<'JCI') or (a.recordid>='JRH' and a.recordid<'JRI')");
        while (q.step()) seen += q.int64(2);
    }
    {
        auto q = db.prepare("select a.recordid,a.Rye,a.Rmoney from consume_record a where coalesce(a.usuf,0)<>0"
                            " and substr(a.recordid,1,3) in ('XFH','SRH')");
        while (q.step()) seen += q.int64(2);
    }
    {
        auto q = db.prepare("select a.Linkid,a.yfye,a.ysye,coalesce(f.yf,0)+coalesce(l.yf,0),coalesce(f.ys,0)+coalesce(l.ys,0)"
                            " from AddressList a left join (select Linkid,sum(case when substr(fixedid,1,3)='YFH' then Rmoney else 0 end) yf,"
                            " sum(case when substr(fixedid,1,3)='YSH' then Rmoney else 0 end) ys from fixedsz group by Linkid) f"
                            " on f.Linkid=a.Linkid left join (select Linkid,"
                            " sum(case when substr(recordid,1,3) in ('JRH','HJR') then Rmoney when substr(recordid,1,3)='XFH'"
                            " and trim(coalesce(TypeId,''))<>'' then -Rmoney else 0 end) yf,"
                            " sum(case when substr(recordid,1,3) in ('JCH','HJC') then -Rmoney when substr(recordid,1,3)='SRH'"
                            " and trim(coalesce(TypeId,''))<>'' then -Rmoney else 0 end) ys"
                            " from consume_record group by Linkid) l on l.Linkid=a.Linkid");
        while (q.step()) seen += q.int64(3) + q.int64(4);
    }
    {
        // The calendar's day sums against the lines they come from.
        auto stored = db.prepare("select Amount from ledger_day_sum");
        while (stored.step()) seen += stored.int64(0);
        auto q = db.prepare("select Customer, Rdate, upper(substr(recordid, 1, 3)), sum(coalesce(Rmoney, 0))"
                            " from consume_record r where " + engine::LedgerDaySumCondition("r") +
                            " group by Customer, Rdate, upper(substr(recordid, 1, 3))");
        while (q.step()) seen += q.int64(3);
    }
    {
        auto rows = db.prepare("select BdgMonth,BdgType,BdgMan,UseJe from ZCbudget");
        auto used = db.prepare("select sum(Rmoney) from consume_record where Customer=:man and Rdate>=:from and Rdate<:to"
                               " and TreeNodeID=:type and substr(recordid,1,3)='XFH'");
        while (rows.step()) {
            int y = 0, m = 0;
            std::sscanf(rows.text(0).c_str(), "%d年%d月", &y, &m);
            char from[32], to[32];
            std::snprintf(from, sizeof from, "%04d-%02d", y, m);
            std::snprintf(to, sizeof to, "%04d-%02d", m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1);
            used.reset();
            used.bind(":man", rows.text(2)).bind(":from", from).bind(":to", to).bind(":type", rows.text(1));
            if (used.step()) seen += used.int64(0);
        }
    }
    return seen;
}

double formerBudgetMs(engine::Database& db)
{
    const auto t0 = Clock::now();
    auto q = db.prepare("select b.UseJe,coalesce(x.je,0) from ZCbudget b left join (select cast(substr(Rdate,1,4) as integer)||'年'||"
                        "cast(substr(Rdate,6,2) as integer)||'月' as m,TreeNodeID,Customer,sum(Rmoney) as je from consume_record"
                        " where substr(recordid,1,3)='XFH' group by m,TreeNodeID,Customer) x on x.m=b.BdgMonth and"
                        " x.TreeNodeID=b.BdgType and x.Customer=b.BdgMan");
    while (q.step()) {}
    return msSince(t0);
}

} // namespace

int main(int argc, char** argv)
{
    auto db = bench::openDemo(bench::folderArg(argc, argv, "qv-bench-posting"), bench::linesArg(argc, argv));
    std::printf("ledger lines: %lld, budget rows: %lld\n", static_cast<long long>(db->scalarInt("select count(*) from consume_record")),
                static_cast<long long>(db->scalarInt("select count(*) from ZCbudget")));

    constexpr int kRuns = 5;
    std::vector<double> check, bare;
    bool agree = true;
    std::int64_t seen = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn == 0) == (run % 2 == 0)) {
                agree = engine::CheckBalances(*db).ok() && agree;
                check.push_back(msSince(t0));
            } else {
                seen += bareRecompute(*db);
                bare.push_back(msSince(t0));
            }
        }
    }
    const double c = bench::median(check), b = bench::median(bare);
    std::printf("balance check of the whole ledger:  %8.0f ms   bare statements %8.0f ms   ratio %.2f (%s)\n", c, b, c / b,
                agree ? "all agree" : "DIFFERENCES");
    std::printf("budget totals grouped by a computed month, the former way: %.0f ms\n", formerBudgetMs(*db));
    return agree && seen != 0 ? 0 : 1;
}
