/*
 * Builds the monthly balance of one year, for everyone or one person, or broken down by person.
 * Each query sums Rmoney per month and record kind in SQL through the shared kYearLines filter.
 * add folds each group into a MonthSums, and finish turns one into a result row with its balance.
 * Only months with income or expense groups become rows. The by-person variant merges groups by
 * the person's display name.
 */
#include "engine/queries/MonthlyBalance.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <cstdio>
#include <map>
#include <tuple>

namespace engine {

namespace {

void checkYear(int year)
{
    // Checked before the query, since yearStart formats the year into a fixed four-digit date
    // text.
    if (year < MonthlyFirstYear || year > MonthlyLastYear)
        throw Error("查询年份应在 " + std::to_string(MonthlyFirstYear) + " 到 " + std::to_string(MonthlyLastYear) +
                    " 之间：" + std::to_string(year));
}

std::string yearStart(int year)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-01-01", year);
    return text;
}

// One month's three sums while they are gathered.
struct MonthSums {
    Money income;
    Money expense;
    Money transfer;
    bool listed = false;   // has income or expense lines
};

void add(MonthSums& sums, std::string_view kind, Money amount)
{
    // Any kind other than SRH and XFH counts as a transfer; kYearLines lets through only BCK
    // besides those two.
    if (kind == "SRH") {
        sums.income += amount;
        sums.listed = true;
    } else if (kind == "XFH") {
        sums.expense += amount;
        sums.listed = true;
    } else {
        sums.transfer += amount;
    }
}

MonthlyBalanceRow finish(int year, int month, const MonthSums& sums)
{
    MonthlyBalanceRow r;
    r.month = MonthlyMonthText(year, month);
    r.monthNumber = month;
    r.income = sums.income;
    r.expense = sums.expense;
    // Expenses are taken as stored, so the balance assumes they are positive amounts.
    r.balance = sums.income - sums.expense;
    r.transfer = sums.transfer;
    return r;
}

// The lines of one year, of the three kinds, on accounts that exist. The range
// on Rdate reads the year through the date index; the upper bound is the next
// year's first day, so that a day text with anything after the date still
// belongs to its year.
constexpr const char* kYearLines =
    " from consume_record a join BankType b on a.BankId=b.BankId"
    " where a.Rdate>=:from and a.Rdate<:to and substr(a.recordid,1,3) in ('SRH','XFH','BCK')";

} // namespace

std::string MonthlyMonthText(int year, int month)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d年%02d月", year, month);
    return text;
}

std::vector<MonthlyBalanceRow> QueryMonthlyBalance(Database& db, const MonthlyBalanceFilter& filter,
                                                   const LoggedInUser& user)
{
    checkYear(filter.year);
    // A "%" key binds as is, and the SQL then skips the person test through :person='%'; the same
    // holds for :bank.
    const std::string person = EffectivePersonKey(user, Trimmed(filter.personKey));
    const std::string account = filter.accountKey.empty() ? std::string(AllKey) : Trimmed(filter.accountKey);
    const char* personColumn = filter.tie == PersonTie::LinePerson ? "a.Customer" : "b.Owner";
    // Grouped by the "yyyy-mm" prefix of Rdate, with the month read from characters 6 and 7;
    // "2009-03-15" gives month 3.
    Statement q = db.cached(std::string("select cast(substr(a.Rdate,6,2) as integer),substr(a.recordid,1,3),sum(a.Rmoney)") +
                            kYearLines + " and (:person='%' or " + personColumn +
                            "=:person) and (:bank='%' or a.BankId=:bank) group by substr(a.Rdate,1,7),substr(a.recordid,1,3)");
    q.bind(":from", yearStart(filter.year)).bind(":to", yearStart(filter.year + 1)).bind(":person", person)
        .bind(":bank", account);
    // Indexed by month number, so slot 0 stays unused; a day text whose month is not 1..12 is
    // dropped.
    MonthSums months[13];
    while (q.step()) {
        const int month = q.integer(0);
        if (month >= 1 && month <= 12) add(months[month], q.view(1), q.money(2));
    }
    std::vector<MonthlyBalanceRow> rows;
    for (int m = 1; m <= 12; ++m)
        if (months[m].listed) rows.push_back(finish(filter.year, m, months[m]));
    return rows;
}

std::vector<PersonMonthRow> QueryMonthlyBalanceByPerson(Database& db, int year, PersonTie tie, const LoggedInUser& user)
{
    checkYear(year);
    // Somebody who may not query others sees only himself.
    const std::string person = EffectivePersonKey(user, AllKey);
    // Also selects the grouping column, so the statement text differs per tie.
    const char* personColumn = tie == PersonTie::LinePerson ? "a.Customer" : "b.Owner";
    Statement q = db.cached(std::string("select ") + personColumn +
                            ",cast(substr(a.Rdate,6,2) as integer),substr(a.recordid,1,3),sum(a.Rmoney)" + kYearLines +
                            " and (:person='%' or " + personColumn + "=:person) group by " + personColumn +
                            ",substr(a.Rdate,1,7),substr(a.recordid,1,3)");
    q.bind(":from", yearStart(year)).bind(":to", yearStart(year + 1)).bind(":person", person);

    std::map<std::string, std::string> names;
    for (const auto& p : LoadQueryPeople(db))
        if (p.id != AllKey) names.emplace(p.id, p.name);
    // Keyed by name: two people of the same name, or several shared accounts,
    // make one person.
    std::map<std::string, std::map<int, MonthSums>> byPerson;
    while (q.step()) {
        const int month = q.integer(1);
        if (month < 1 || month > 12) continue;
        const std::string key = Trimmed(q.view(0));
        const auto it = names.find(key);
        // A key with a known name uses that name; "%" becomes AllName; any other key stays as its
        // raw id.
        const std::string name = it != names.end() ? it->second : key == AllKey ? std::string(AllName) : key;
        add(byPerson[name][month], q.view(2), q.money(3));
    }
    std::vector<PersonMonthRow> rows;
    // Both maps are ordered, which gives the name-then-month order; months holding only transfers
    // are skipped.
    for (const auto& [name, months] : byPerson)
        for (const auto& [month, sums] : months)
            if (sums.listed) rows.push_back({name, finish(year, month, sums)});
    return rows;
}

} // namespace engine
