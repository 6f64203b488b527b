// The statistics of the expense tree over all years against the bare
// statements that compute the same numbers: the breakdown of the whole tree
// by its top-level categories (against the sums per booked category, and
// against the sums per top-level category joined in SQL), the same across
// levels, and the months of the largest category with its descendants.
#include "QueryBench.h"

#include "engine/Edition.h"
#include "engine/queries/CategoryStatistics.h"

#include <stdexcept>

namespace {

engine::LoggedInUser owner()
{
    engine::LoggedInUser u;
    u.UserId = engine::AdminUserId;
    u.IsAdmin = true;
    return u;
}

// Runs a statement to its end; returns the sum of its last column, so that
// the figures can be compared with the engine's.
engine::Money drainSum(engine::Database& db, const std::string& sql, const std::string& code = {})
{
    auto q = db.prepare(sql);
    if (!code.empty()) q.bind(":code", code).bind(":length", static_cast<std::int64_t>(code.size()));
    engine::Money sum;
    while (q.step()) sum += q.money(q.columnCount() - 1);
    return sum;
}

void expectSame(engine::Money engineSum, engine::Money bareSum, const char* what)
{
    if (engineSum != bareSum)
        throw std::runtime_error(std::string(what) + ": " + engineSum.format() + " <> " + bareSum.format());
}

bench::RegisterQueryCase statistics("statistics", [](engine::Database& db) {
    const auto user = owner();
    engine::StatisticsFilter all;   // every year, everybody, every account
    all.kind = engine::StatisticsKind::Expense;
    const std::string lines = " from consume_record a where a.Rdate>='' and a.Rdate<='9999-12-31'"
                              " and substr(a.recordid,1,3)='XFH'";

    engine::CategoryBreakdown top;
    const double ms = bench::timeMedian(5, [&] { top = engine::QueryCategoryBreakdown(db, all, "", false, user); });
    engine::Money perCategory;
    const double bare = bench::timeMedian(5, [&] {
        perCategory = drainSum(db, "select a.TreeNodeID,sum(a.Rmoney)" + lines + " group by a.TreeNodeID");
    });
    expectSame(top.total, perCategory, "expense root");
    bench::reportRatio("expense root, all years (" + std::to_string(top.rows.size()) + " rows)", ms, bare);
    engine::Money joined;
    const double bareJoined = bench::timeMedian(3, [&] {
        joined = drainSum(db,
                          "select c.TreeNodeID,sum(a.Rmoney) from consume_record a"
                          " join TreeStruMx b on b.TreeNodeID=a.TreeNodeID and b.TreeCode='consume_type'"
                          " join TreeStruMx c on c.TreeCode='consume_type' and c.TreeNodeCode=substr(b.TreeNodeCode,1,2)"
                          " where a.Rdate>='' and a.Rdate<='9999-12-31' and substr(a.recordid,1,3)='XFH'"
                          " group by c.TreeNodeID");
    });
    expectSame(top.total, joined, "expense root joined");
    bench::reportRatio("  against the top-level sums joined in SQL", ms, bareJoined);

    engine::CategoryBreakdown across;
    const double msAcross = bench::timeMedian(5, [&] { across = engine::QueryCategoryBreakdown(db, all, "", true, user); });
    bench::reportRatio("expense root across levels (" + std::to_string(across.rows.size()) + " rows)", msAcross, bare);

    if (top.rows.empty()) return;
    const std::string code = top.rows.front().code;
    std::vector<engine::MonthAmount> months;
    const double msMonths = bench::timeMedian(5, [&] { months = engine::QueryCategoryMonths(db, all, code, user); });
    engine::Money monthSum;
    for (const auto& m : months) monthSum += m.amount;
    engine::Money bareMonths;
    const double bareMs = bench::timeMedian(5, [&] {
        bareMonths = drainSum(db,
                              "select substr(a.Rdate,1,7),sum(a.Rmoney)" + lines +
                                  " and a.TreeNodeID in (select TreeNodeID from TreeStruMx where TreeCode='consume_type'"
                                  " and substr(TreeNodeCode,1,:length)=:code) group by substr(a.Rdate,1,7)",
                              code);
    });
    expectSame(monthSum, bareMonths, "months");
    bench::reportRatio("months of " + top.rows.front().caption + " (" + std::to_string(months.size()) + " months)",
                       msMonths, bareMs);
});

} // namespace
