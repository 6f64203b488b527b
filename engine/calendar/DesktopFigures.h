// The six figures of the start desktop: this month's and this year's income
// (SRH lines), expenses (XFH lines) and balance (income - expenses) around one
// day, for one person or for everybody.
//
// The person key is "%" for everybody (the administrator's view) or a person's
// id; a line counts for a person when it is his (Customer). Only lines that
// name a person count, as the calendar hints do.
//
// Speed: the year is read once through an index (the date, or the person and
// the date) with a range on Rdate from the year's first day up to the next
// year's, and the month is summed from the same rows; the ledger is never read
// outside that range.
#pragma once
#include "engine/calendar/LunarCalendar.h"
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <string>

namespace engine {

class Database;

struct DesktopFigures {
    Money monthIncome;
    Money monthExpense;
    Money monthBalance;
    Money yearIncome;
    Money yearExpense;
    Money yearBalance;
};

// "%" for an administrator, else the user's own id.
std::string DesktopPersonKey(const LoggedInUser& user);

// The figures of day's month and year. Throws Error for a day that is no date.
DesktopFigures QueryDesktopFigures(Database& db, const std::string& personKey, const CivilDate& day);

} // namespace engine
