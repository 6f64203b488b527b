/*
 * Computes the start desktop's month and year income, expense and balance for one person or for
 * everybody, using one grouped query over consume_record. The rows are limited to the year's dates
 * and to SRH and XFH record numbers. Each group gives the year's sum directly and the month's part
 * through a conditional sum over the same rows.
 */
#include "engine/calendar/DesktopFigures.h"

#include "engine/Error.h"
#include "engine/store/Database.h"

#include <cstdio>

namespace engine {
namespace {

std::string DayText(int year, int month, int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

std::string DesktopPersonKey(const LoggedInUser& user) { return user.IsAdmin ? "%" : user.UserId; }

DesktopFigures QueryDesktopFigures(Database& db, const std::string& personKey, const CivilDate& day)
{
    // The date is validated first so that the range texts below are real days. Month 13, for
    // example, would otherwise produce ":mto" = "yyyy-14-01".
    if (!IsValidCivilDate(day.year, day.month, day.day)) throw Error("日期无效。");
    const bool everybody = personKey == "%";
    // For everybody the date index serves the range ("+" keeps the person
    // index, which would read every line, out of the plan); for one person
    // the index on person and date does.
    const std::string person = everybody ? " and +Customer is not null" : " and Customer=:person";
    Statement q = db.cached("select substr(recordid,1,3), sum(Rmoney),"
                            " sum(case when Rdate>=:mfrom and Rdate<:mto then Rmoney else 0 end)"
                            " from consume_record where Rdate>=:yfrom and Rdate<:yto"
                            " and substr(recordid,1,3) in ('SRH','XFH')" +
                            person + " group by substr(recordid,1,3)");
    // In December the month ends on the next year's first day. For 2024-12-xx, ":mto" is
    // "2025-01-01", the same value as ":yto".
    const bool december = day.month == 12;
    q.bind(":yfrom", DayText(day.year, 1, 1))
        .bind(":yto", DayText(day.year + 1, 1, 1))
        .bind(":mfrom", DayText(day.year, day.month, 1))
        .bind(":mto", december ? DayText(day.year + 1, 1, 1) : DayText(day.year, day.month + 1, 1));
    if (!everybody) q.bind(":person", personKey);
    DesktopFigures f;
    while (q.step()) {
        // At most two rows come back, one per prefix. A prefix with no lines in the year leaves
        // its figures at Money's default value, and the balances are then computed from those.
        const bool income = q.view(0) == "SRH";
        (income ? f.yearIncome : f.yearExpense) = q.money(1);
        (income ? f.monthIncome : f.monthExpense) = q.money(2);
    }
    f.monthBalance = f.monthIncome - f.monthExpense;
    f.yearBalance = f.yearIncome - f.yearExpense;
    return f;
}

} // namespace engine
