// The monthly balance of one year and the per-person shares against the bare
// statements that compute the same numbers: the year's sums per month and
// kind on existing accounts, and the sums per kind and person name over a
// range with the grand totals. For scale, the monthly balance is also timed
// against grouping the whole table by a month text and filtering afterwards.
#include "QueryBench.h"

#include "engine/queries/MonthlyBalance.h"
#include "engine/queries/PersonShares.h"
#include "engine/Edition.h"

namespace {

engine::LoggedInUser owner()
{
    engine::LoggedInUser u;
    u.UserId = engine::AdminUserId;
    u.IsAdmin = true;
    return u;
}

// Runs a statement to its end, binding the named texts; returns the rows.
int drain(engine::Database& db, const char* sql, std::vector<std::pair<const char*, std::string>> binds)
{
    auto q = db.prepare(sql);
    for (const auto& [name, value] : binds) q.bind(name, value);
    int rows = 0;
    while (q.step()) ++rows;
    return rows;
}

bench::RegisterQueryCase monthly("monthly", [](engine::Database& db) {
    const auto user = owner();
    for (int year : {2010, 2023}) {
        engine::MonthlyBalanceFilter f;
        f.year = year;
        std::size_t months = 0;
        const double ms = bench::timeMedian(7, [&] { months = engine::QueryMonthlyBalance(db, f, user).size(); });
        const std::string from = std::to_string(year) + "-01-01";
        const std::string to = std::to_string(year + 1) + "-01-01";
        const double bare = bench::timeMedian(7, [&] {
            drain(db,
                  "select substr(a.Rdate,1,7),substr(a.recordid,1,3),sum(a.Rmoney) from consume_record a"
                  " join BankType b on a.BankId=b.BankId where a.Rdate>=:from and a.Rdate<:to"
                  " and substr(a.recordid,1,3) in ('SRH','XFH','BCK') group by 1,2",
                  {{":from", from}, {":to", to}});
        });
        bench::reportRatio("monthly balance " + std::to_string(year) + " (" + std::to_string(months) + " months)", ms, bare);
        const double whole = bench::timeMedian(3, [&] {
            drain(db,
                  "select * from (select substr(a.Rdate,1,7) as yue,substr(a.recordid,1,3),sum(a.Rmoney)"
                  " from consume_record a join BankType b on a.BankId=b.BankId group by 1,2) where yue like :nian",
                  {{":nian", std::to_string(year) + "%"}});
        });
        bench::reportRatio("  whole table grouped by month text, filtered", whole, bare);
    }
    engine::MonthlyBalanceFilter one;
    one.year = 2023;
    one.personKey = db.scalarText("select Owner from BankType where Owner<>'%' order by BankId limit 1");
    const double ms = bench::timeMedian(7, [&] { engine::QueryMonthlyBalance(db, one, user); });
    const double bare = bench::timeMedian(7, [&] {
        drain(db,
              "select substr(a.Rdate,1,7),substr(a.recordid,1,3),sum(a.Rmoney) from consume_record a"
              " join BankType b on a.BankId=b.BankId where a.Rdate>='2023-01-01' and a.Rdate<'2024-01-01'"
              " and substr(a.recordid,1,3) in ('SRH','XFH','BCK') and b.Owner=:p group by 1,2",
              {{":p", one.personKey}});
    });
    bench::reportRatio("monthly balance 2023, one account holder", ms, bare);
});

bench::RegisterQueryCase persons("persons", [](engine::Database& db) {
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"2009-01-01", "2024-06-30"},
                                                                                   {"2023-01-01", "2023-12-31"}}) {
        std::size_t rows = 0;
        const double ms = bench::timeMedian(5, [&] {
            const auto s = engine::QueryPersonShares(db, from, to);
            rows = s.income.rows.size() + s.expense.rows.size();
        });
        // One pass that gives the same numbers: the sums per kind and person
        // name, the grand totals being the sums over the names and nobody.
        const double bare = bench::timeMedian(5, [&] {
            drain(db,
                  "select substr(a.recordid,1,3),b.UserName,sum(a.Rmoney) from consume_record a"
                  " left join UserDoc b on a.Customer=b.userid where a.Rdate>=:from and a.Rdate<=:to"
                  " and substr(a.recordid,1,3) in ('SRH','XFH') group by 1,2",
                  {{":from", from}, {":to", to}});
        });
        // For scale: a total and a grouping per kind, one statement each.
        const double perKind = bench::timeMedian(3, [&] {
            for (const char* kind : {"SRH%", "XFH%"}) {
                drain(db, "select sum(Rmoney) from consume_record where Rdate>=:from and Rdate<=:to and recordid like :k",
                      {{":from", from}, {":to", to}, {":k", kind}});
                drain(db,
                      "select b.UserName,sum(a.Rmoney) from consume_record a join UserDoc b on a.Customer=b.userid"
                      " where a.Rdate>=:from and a.Rdate<=:to and a.recordid like :k group by b.UserName",
                      {{":from", from}, {":to", to}, {":k", kind}});
            }
        });
        bench::reportRatio("person shares " + from + ".." + to + " (" + std::to_string(rows) + " rows)", ms, bare);
        bench::reportRatio("  a total and a grouping per kind", perKind, bare);
    }
});

} // namespace
