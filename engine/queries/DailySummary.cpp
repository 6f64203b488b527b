/*
 * Builds the daily summary of one month's income or expense and the line lists behind it, checking
 * every day text and record kind before any query runs. QueryDailySummary sums the lines per
 * stored day into a vector indexed by day minus one. DayLines lists one day's lines and
 * DayDueItems the loan or fixed items due that day, both read by readLines, so their selects must
 * keep its column order. The person key always passes through EffectivePersonKey, and :person is
 * bound only when personCondition added it.
 */
#include "engine/queries/DailySummary.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace engine {

namespace {

std::string twoDigits(int n)
{
    char buf[8];
    // Zero-pads to two digits: 3 gives "03".
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string dayText(int year, int month, int day)
{
    return std::to_string(year) + "-" + twoDigits(month) + "-" + twoDigits(day);
}

// A number made of digits only; -1 for anything else.
int number(std::string_view text)
{
    // Accepts one to four characters that from_chars reads completely: "0007" gives 7, while "12a"
    // and "" give -1.
    if (text.empty() || text.size() > 4) return -1;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : -1;
}

// A kind of record: three upper-case letters, with an optional trailing "%"
// as the windows write a pattern.
std::string kindPrefix(std::string_view prefix)
{
    // Three upper-case letters with or without one trailing "%": "XFH%" gives "XFH", while "xfh"
    // or "XF" throws.
    std::string p = Trimmed(prefix);
    if (!p.empty() && p.back() == '%') p.pop_back();
    bool letters = p.size() == 3;
    for (char c : p) letters = letters && c >= 'A' && c <= 'Z';
    if (!letters) throw Error("记录类型不正确：" + std::string(prefix));
    return p;
}

// The person condition and its key; empty for everybody.
std::string personCondition(PersonTie tie, const std::string& key, const char* lineAlias, const char* accountAlias)
{
    // Three forms of the tie: the line's own person, the owner of the joined account row, or, with
    // no account joined, a subquery over the accounts the person owns; Owner is compared trimmed.
    if (key == AllKey) return {};
    if (tie == PersonTie::LinePerson) return std::string(" and ") + lineAlias + ".Customer=:person";
    if (accountAlias) return std::string(" and trim(") + accountAlias + ".Owner)=:person";
    return std::string(" and ") + lineAlias + ".BankId in (select BankId from BankType where trim(Owner)=:person)";
}

std::vector<DayLine> readLines(Statement& q)
{
    // Expects the columns id, date, type, amount, account short name, remark, person name,
    // counterparty; Rtype is the first three characters of the id.
    std::vector<DayLine> lines;
    while (q.step()) {
        DayLine l;
        l.recordid = Trimmed(q.view(0));
        l.Rtype = l.recordid.substr(0, 3);
        l.Rdate = Trimmed(q.view(1));
        l.recordtype = Trimmed(q.view(2));
        l.Rmoney = q.money(3);
        l.ShortName = Trimmed(q.view(4));
        l.remark = Trimmed(q.view(5));
        l.username = Trimmed(q.view(6));
        l.Linkman = Trimmed(q.view(7));
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace

const char* DailyKindPrefix(DailyKind kind)
{
    return kind == DailyKind::Income ? "SRH" : "XFH";
}

const char* DailySummaryCaption(DailyKind kind)
{
    return kind == DailyKind::Income ? "每日收入汇总" : "每日支出汇总";
}

DailyKind DailyKindFromHint(std::string_view hint)
{
    return Trimmed(hint) == "Earning" ? DailyKind::Income : DailyKind::Expense;
}

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1..12 give 0, which QueryDailySummary treats as an invalid month. Gregorian
    // leap rule: 2000 gives February 29 days, 1900 gives 28.
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

std::string NormalizeDayText(std::string_view text)
{
    const std::string t = Trimmed(text);
    const auto first = t.find('-');
    const auto second = first == std::string::npos ? first : t.find('-', first + 1);
    if (second != std::string::npos) {
        const std::string_view v(t);
        const int y = number(v.substr(0, first));
        const int m = number(v.substr(first + 1, second - first - 1));
        const int d = number(v.substr(second + 1));
        // The year must be the four characters before the first dash and month and day at most two
        // digits each, so "2009-3-5" becomes "2009-03-05" while "09-3-5" or "2009-03-05-1" throws;
        // the padded text must also pass IsValidDateText.
        if (first == 4 && y >= 0 && m >= 0 && d >= 0 && v.substr(first + 1, second - first - 1).size() <= 2 &&
            v.substr(second + 1).size() <= 2) {
            const std::string day = dayText(y, m, d);
            if (IsValidDateText(day)) return day;
        }
    }
    throw Error("日期不正确：" + std::string(text));
}

std::vector<Money> QueryDailySummary(Database& db, const DailySummaryFilter& filter, const LoggedInUser& user)
{
    const int days = DaysInMonth(filter.year, filter.month);
    // days == 0 covers any month outside 1..12; years outside 1900..9999 are refused as well.
    if (days == 0 || filter.year < 1900 || filter.year > 9999)
        throw Error("年月不正确：" + std::to_string(filter.year) + "年" + std::to_string(filter.month) + "月");
    const std::string person = EffectivePersonKey(user, Trimmed(filter.personKey));

    // The month's lines through the date index, summed per stored day; the
    // kind is tested on the lines the range already found.
    Statement q = db.cached("select a.Rdate,sum(a.Rmoney) from consume_record a"
                            " where a.Rdate>=:first and a.Rdate<=:last and substr(a.recordid,1,3)=:prefix" +
                            personCondition(filter.tie, person, "a", nullptr) + " group by a.Rdate");
    // The bounds are the month's first and last day as zero-padded text, e.g. February 2024 gives
    // "2024-02-01".."2024-02-29", which compare correctly as strings.
    q.bind(":first", dayText(filter.year, filter.month, 1))
        .bind(":last", dayText(filter.year, filter.month, days))
        .bind(":prefix", DailyKindPrefix(filter.kind));
    if (person != AllKey) q.bind(":person", person);

    // One slot per day; days without lines keep a default Money.
    std::vector<Money> totals(static_cast<std::size_t>(days));
    while (q.step()) {
        // "yyyy-mm-dd": the day is what follows the last "-".
        const std::string date = Trimmed(q.view(0));
        const auto dash = date.rfind('-');
        const int day = dash == std::string::npos ? -1 : number(std::string_view(date).substr(dash + 1));
        // The group for the 5th adds to totals[4]; a stored date whose day can't be read or lies
        // outside the month is skipped.
        if (day >= 1 && day <= days) totals[static_cast<std::size_t>(day - 1)] += q.money(1);
    }
    return totals;
}

std::vector<DayLine> DayLines(Database& db, std::string_view day, const std::string& personKey, PersonTie tie,
                              std::string_view prefix, const LoggedInUser& user)
{
    // Normalising lets "2009-3-5" match the stored "2009-03-05" by plain equality.
    const std::string oneDay = NormalizeDayText(day);
    const std::string kind = kindPrefix(prefix);
    const std::string person = EffectivePersonKey(user, Trimmed(personKey));
    // Left joins: a line whose person or account row is gone is still one of
    // the day's lines and counted in its total, so the detail lists it too.
    Statement q = db.prepare("select a.recordid,a.Rdate,a.recordtype,a.Rmoney,d.ShortName,a.remark,c.UserName,y.Linkman"
                             " from consume_record a left join UserDoc c on a.Customer=c.userid"
                             " left join BankType d on a.BankId=d.BankId left join AddressList y on a.Linkid=y.Linkid"
                             " where a.Rdate=:day and substr(a.recordid,1,3)=:prefix" +
                             personCondition(tie, person, "a", "d") + " order by a.recordid");
    q.bind(":day", oneDay).bind(":prefix", kind);
    if (person != AllKey) q.bind(":person", person);
    return readLines(q);
}

std::vector<DayLine> DayDueItems(Database& db, std::string_view day, const std::string& personKey,
                                 std::string_view prefix, const LoggedInUser& user)
{
    const std::string oneDay = NormalizeDayText(day);
    const std::string kind = kindPrefix(prefix);
    const std::string person = EffectivePersonKey(user, Trimmed(personKey));
    // Due items always tie the person to the item's own Customer, never to an account.
    const std::string who = personCondition(PersonTie::LinePerson, person, "a", nullptr);
    std::string sql;
    if (kind == "JCH" || kind == "JRH") {
        // Loan kinds come from the ledger by Paydate, keeping only rows whose Rye is nonzero (a
        // null counts as zero).
        sql = "select a.recordid,a.Paydate,a.recordtype,a.Rye,d.ShortName,a.remark,c.UserName,y.Linkman"
              " from consume_record a left join UserDoc c on a.Customer=c.userid"
              " left join BankType d on a.BankId=d.BankId left join AddressList y on a.Linkid=y.Linkid where " +
              PrefixRangeCondition("a.recordid", kind) + " and a.Paydate=:day and coalesce(a.Rye,0)<>0" + who +
              " order by a.recordid";
    } else if (kind == "YSH" || kind == "YFH") {
        // Fixed items join no account, so an empty string fills the short-name column and
        // readLines keeps its positions; they are ordered by type, then id.
        sql = "select a.fixedid,a.NextDate,a.fixedtype,a.Rye,'',a.remark,c.UserName,y.Linkman"
              " from fixedsz a left join UserDoc c on a.Customer=c.userid left join AddressList y on a.Linkid=y.Linkid"
              " where " +
              PrefixRangeCondition("a.fixedid", kind) + " and a.NextDate=:day and coalesce(a.Rye,0)<>0" + who +
              " order by a.fixedtype,a.fixedid";
    } else {
        // kindPrefix accepts any three capitals, but only these four kinds have due items.
        throw Error("记录类型不正确：" + std::string(prefix));
    }
    Statement q = db.prepare(sql);
    q.bind(":day", oneDay);
    if (person != AllKey) q.bind(":person", person);
    return readLines(q);
}

} // namespace engine
