// The daily summaries: one month of income or expense lines as one total per
// day, and the lines behind one day. The calendar's day details read the same
// lines and the loans and open items falling due on a day. Everything here
// only reads.
//
// A month's totals read the lines of the month through the date index (a range
// on Rdate) and spread them over the days in memory: one value per day of the
// month, 28 to 31 of them, zero for a day without lines. Lines of every account
// count.
//
// The person: "%" for everybody or a userid, tied to a line either as the
// line's own person (Customer) or as the holder of its account (BankType.Owner).
// A user without advanced rights and without the query right always gets his
// own lines, whatever key the caller passes (EffectivePersonKey). Every key is
// a bound parameter.
#pragma once
#include "engine/queries/QueryLists.h"
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

// 1: income lines (SRH), 2: expense lines (XFH).
enum class DailyKind { Income = 1, Expense = 2 };

// "SRH" / "XFH".
const char* DailyKindPrefix(DailyKind kind);
// "每日收入汇总" / "每日支出汇总".
const char* DailySummaryCaption(DailyKind kind);
// The commands' hints: "Earning" gives income, "payout" (and anything else)
// expenses.
DailyKind DailyKindFromHint(std::string_view hint);

// Days of a month of the Gregorian calendar (month 1..12); 0 for a month
// outside 1..12.
int DaysInMonth(int year, int month);

// A day as a window writes it ("2009-3-15", without leading zeros) or as
// stored ("2009-03-15"), in the stored form. Blanks around are ignored.
// Anything that names no real day is refused with Error.
std::string NormalizeDayText(std::string_view text);

struct DailySummaryFilter {
    int year = 0;
    int month = 0;                 // 1..12
    DailyKind kind = DailyKind::Expense;
    std::string personKey = AllKey;
    PersonTie tie = PersonTie::AccountHolder;
};

// One total per day of the month, days[0] for the 1st. A month outside
// 1..12 or a year outside 1900..9999 is refused with Error.
std::vector<Money> QueryDailySummary(Database& db, const DailySummaryFilter& filter, const LoggedInUser& user);

// One line of the day detail. For due loans and open items Rdate is the due
// day and Rmoney the amount still open (as stored: negative for money lent).
struct DayLine {
    std::string recordid;
    std::string Rtype;             // the first three letters of the number
    std::string Rdate;
    std::string recordtype;
    Money Rmoney;
    std::string ShortName;         // account; blank for open items
    std::string remark;
    std::string username;
    std::string Linkman;           // counterparty, blank when none
};

// The lines of one day of a kind (prefix "XFH", "SRH", "BCK", ...; a trailing
// "%" is allowed) of every account, for the person as tied, by number. A day
// that is no real day, or a prefix that is no kind of record, is refused with
// Error.
std::vector<DayLine> DayLines(Database& db, std::string_view day, const std::string& personKey, PersonTie tie,
                              std::string_view prefix, const LoggedInUser& user);

// What falls due on a day for the person (the line's own person): for "JCH"
// (money lent) and "JRH" (money borrowed) the open loans whose planned
// repayment day (Paydate) is the day, by number; for "YSH" (receivables) and
// "YFH" (payables) the open items whose next due day (NextDate) is the day, by
// kind. Open means an amount still outstanding (Rye not 0). Any other prefix
// is refused with Error.
std::vector<DayLine> DayDueItems(Database& db, std::string_view day, const std::string& personKey,
                                 std::string_view prefix, const LoggedInUser& user);

} // namespace engine
