// The daily summary of one month (expenses, every person, tied through the
// account holder as the window opens) against the bare aggregate that sums
// the same lines per day over the date index. For comparison, the same sums
// by grouping the whole table by a computed month text and filtering
// afterwards.
#include "QueryBench.h"

#include "engine/Edition.h"
#include "engine/queries/DailySummary.h"

namespace {

engine::Money bareMonth(engine::Database& db, const char* sql, const std::string& person = {})
{
    engine::Statement q = db.prepare(sql);
    if (!person.empty()) q.bind(":person", person);
    engine::Money sum;
    while (q.step()) sum += q.money(1);
    return sum;
}

engine::Money total(const std::vector<engine::Money>& days)
{
    engine::Money sum;
    for (auto d : days) sum += d;
    return sum;
}

const bench::RegisterQueryCase reg("daily", [](engine::Database& db) {
    engine::LoggedInUser admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    engine::DailySummaryFilter filter;
    filter.year = 2024;
    filter.month = 5;
    filter.kind = engine::DailyKind::Expense;

    engine::Money engineSum, bareSum;
    const double ms = bench::timeMedian(9, [&] { engineSum = total(engine::QueryDailySummary(db, filter, admin)); });
    const double bare = bench::timeMedian(9, [&] {
        bareSum = bareMonth(db, "select Rdate,sum(Rmoney) from consume_record where Rdate>='2024-05-01'"
                                " and Rdate<='2024-05-31' and substr(recordid,1,3)='XFH' group by Rdate");
    });
    std::printf("2024-05 expenses %s (bare %s)\n", engineSum.format().c_str(), bareSum.format().c_str());
    bench::reportRatio("daily summary 2024-05, everybody", ms, bare);

    // One person's lines (the line's own person).
    const std::string person = db.scalarText("select Customer from consume_record where Rdate>='2024-05-01'"
                                             " and substr(recordid,1,3)='XFH' limit 1");
    filter.personKey = person;
    filter.tie = engine::PersonTie::LinePerson;
    const double msPerson = bench::timeMedian(9, [&] { engineSum = total(engine::QueryDailySummary(db, filter, admin)); });
    const double barePerson = bench::timeMedian(9, [&] {
        bareSum = bareMonth(db, "select Rdate,sum(Rmoney) from consume_record where Customer=:person and"
                                " Rdate>='2024-05-01' and Rdate<='2024-05-31' and substr(recordid,1,3)='XFH' group by Rdate",
                            person);
    });
    std::printf("2024-05 expenses of %s %s (bare %s)\n", person.c_str(), engineSum.format().c_str(),
                bareSum.format().c_str());
    bench::reportRatio("daily summary 2024-05, one person", msPerson, barePerson);

    // The month found by grouping the whole table by its month text.
    const double byMonthText = bench::timeMedian(3, [&] {
        bareSum = bareMonth(db, "select Rdate,sum(Rmoney) from consume_record where substr(recordid,1,3)='XFH'"
                                " group by Rdate having substr(Rdate,1,7)='2024-05'");
    });
    bench::reportRatio("(whole table grouped by day text, filtered after)", byMonthText, bare);
});

} // namespace
