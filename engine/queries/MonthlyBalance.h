// The monthly balance of one calendar year: per month the income (SRH lines),
// the expenses (XFH lines), their difference and the bank transfer total (BCK
// lines), for everybody or one person. A month is listed when it has income
// or expense lines; a month with transfers only is not. A line belongs to a
// person as its own person (Customer) or as the holder of its account
// (BankType.Owner); lines whose account no longer exists are not counted.
// The person rule of QueryLists applies: a user who may not query others
// always gets his own lines.
//
// The year is read through the date index (a range on Rdate) and summed per
// month and kind in one pass; the months are put together here.
#pragma once
#include "engine/queries/QueryLists.h"
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <string>
#include <vector>

namespace engine {

class Database;

// The first and last year the query accepts.
inline constexpr int MonthlyFirstYear = 1900;
inline constexpr int MonthlyLastYear = 2100;

struct MonthlyBalanceFilter {
    int year = 0;
    std::string personKey = AllKey;   // a userid or "%"
    PersonTie tie = PersonTie::AccountHolder;
    std::string accountKey = AllKey;  // a BankId or "%"
};

struct MonthlyBalanceRow {
    std::string month;   // "2009年03月"
    int monthNumber = 0; // 1..12
    Money income;
    Money expense;
    Money balance;       // income - expense
    Money transfer;
};

// "2009年03月": four-digit year, "年", two-digit month, "月".
std::string MonthlyMonthText(int year, int month);

// The months of filter.year in order. Throws Error for a year outside
// 1900..2100.
std::vector<MonthlyBalanceRow> QueryMonthlyBalance(Database& db, const MonthlyBalanceFilter& filter,
                                                   const LoggedInUser& user);

// The same year broken down by person: each person's months, in the order of
// the person's name and then the month. With PersonTie::AccountHolder the
// person is the account's holder and an account held by everybody ("%")
// gives the name "所有"; a key that names nobody any more stands as it is.
struct PersonMonthRow {
    std::string person;
    MonthlyBalanceRow row;
};
std::vector<PersonMonthRow> QueryMonthlyBalanceByPerson(Database& db, int year, PersonTie tie,
                                                        const LoggedInUser& user);

} // namespace engine
