/*
 * Text helpers for stored data: trimming and blank tests over spaces, tabs and line breaks, the
 * stored forms of empty and free texts, checks and keys for "yyyy-mm-dd" days, the local date and
 * time, and an index-friendly range condition for record-number prefixes.
 */
#include "engine/store/TextRules.h"

#include <cstdio>
#include <stdexcept>
#include <ctime>

namespace engine {

namespace {

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads count decimal digits starting at from, or gives -1 at the first non-digit; the caller must
// already have checked that the text is long enough.
int digits(std::string_view s, std::size_t from, std::size_t count)
{
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

std::string formatNow(const char* format)
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The two formats used here produce at most eight characters plus the terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, format, &local);
    return buf;
}

} // namespace

std::string Trimmed(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlankChar(text[b])) ++b;
    while (e > b && isBlankChar(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

bool IsBlank(std::string_view text)
{
    for (char c : text)
        if (!isBlankChar(c)) return false;
    return true;
}

std::string BlankIfEmpty(std::string_view text)
{
    return IsBlank(text) ? std::string(" ") : std::string(text);
}

std::string WithTrailingBlank(std::string_view text)
{
    // Only spaces are dropped, not tabs or line breaks: "abc  " becomes "abc ".
    std::size_t e = text.size();
    while (e > 0 && text[e - 1] == ' ') --e;
    return std::string(text.substr(0, e)) + " ";
}

bool IsValidDateText(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    // A non-digit makes digits() return -1, which these bounds reject.
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // "1900-02-29" fails because 1900 is divisible by 100 but not by 400; "2000-02-29" passes.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= last;
}

std::string MonthOfDate(std::string_view date)
{
    return std::string(date.substr(0, 7));
}

std::string BudgetMonthKey(int year, int month)
{
    return std::to_string(year) + "年" + std::to_string(month) + "月";
}

std::string BudgetMonthKey(std::string_view date)
{
    if (date.size() < 7 || date[4] != '-') return {};
    const int y = digits(date, 0, 4), m = digits(date, 5, 2);
    // y<0 catches a non-digit year; "2024-11" gives "2024年11月".
    if (y < 0 || m < 1 || m > 12) return {};
    return BudgetMonthKey(y, m);
}

std::string CurrentDateText()
{
    return formatNow("%Y-%m-%d");
}

std::string CurrentTimeText()
{
    return formatNow("%H:%M:%S");
}

} // namespace engine

namespace engine {

std::string PrefixRangeCondition(std::string_view column, std::string_view prefix)
{
    if (prefix.empty()) throw std::invalid_argument("empty record prefix");
    for (const char c : prefix)
        if (c < 'A' || c > 'Z') throw std::invalid_argument("record prefix must be upper-case letters");
    // The next text in byte order ("BTZ" -> "BT[") bounds the range.
    std::string upper(prefix);
    // Only A–Z pass the check above, so the raised last letter is at most '[' and no quote in the
    // built text can come from prefix.
    ++upper.back();
    const std::string col(column);
    return "(" + col + ">='" + std::string(prefix) + "' and " + col + "<'" + upper + "')";
}

} // namespace engine
