// Text rules of the stored data, shared by every writer: the single-blank convention,
// calendar-day texts, the budget month key and the clock of an entry.
#pragma once
#include <string>
#include <string_view>

namespace engine {

// Without leading and trailing blanks (spaces, tabs, line breaks).
std::string Trimmed(std::string_view text);
// Nothing but blanks (an empty text counts as blank).
bool IsBlank(std::string_view text);
// The stored form of a text column that may be empty: a single blank for an
// empty or blank value, the value itself otherwise.
std::string BlankIfEmpty(std::string_view text);
// The stored form of a free-text column: the text with one blank appended.
// Trailing blanks already there are dropped first, so saving a loaded line
// again does not make the text grow.
std::string WithTrailingBlank(std::string_view text);

// "yyyy-mm-dd" naming a real calendar day (1900..9999).
bool IsValidDateText(std::string_view text);
// "yyyy-mm" of a day text (its first seven characters).
std::string MonthOfDate(std::string_view date);
// The budget month key of a day: the year, "年", the month without leading
// zero, "月" ("2009-03-15" gives "2009年3月"). Empty for a text that is no date.
std::string BudgetMonthKey(std::string_view date);
// The same key for a year and month (month 1..12).
std::string BudgetMonthKey(int year, int month);

// Record numbers of one kind share their first three letters ("JCH00000012").
// A condition "column>='JCH' and column<'JCI'" finds them through the
// column's index, where substr() or LIKE would read every line. prefix is a
// fixed kind of upper-case letters, never a person's text.
std::string PrefixRangeCondition(std::string_view column, std::string_view prefix);

// Today as "yyyy-mm-dd" and now as "hh:mm:ss", local time.
std::string CurrentDateText();
std::string CurrentTimeText();

} // namespace engine
