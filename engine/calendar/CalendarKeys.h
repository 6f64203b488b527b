// The keys of the calendar message list and what they put on a day.
//
// The month calendar shows, on each day cell, the festivals of that day and the
// day's messages (income, expenses, due loans, notes). Both come from one list
// of entries, each a key and lines "name=value":
//   - "S" + "mm-dd": a solar festival, on every day with that month and day;
//   - "M" + "mm-dd": a lunar festival, on every day whose lunar month and day
//     (LunarDateOf) are those, shown only with the lunar line; a day inside a
//     leap month counts as the month it follows, and a lunar date whose numbers
//     form no Gregorian date (the 30th of month 2) matches nothing;
//   - "yyyy-mm-dd" (month and day of one or two digits, blanks around allowed):
//     the messages of that day;
//   - anything else is ignored.
// A festival shows the name of its first line; an entry without lines shows
// nothing. Messages keep the list's order, and so do festivals.
#pragma once
#include "engine/calendar/LunarCalendar.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One entry of the calendar message list.
struct CalendarMessage {
    std::string key;
    std::vector<std::string> lines;   // "name=value"
};

// A message line split into its name and value.
struct MessageLine {
    std::string name;
    std::string value;
    friend bool operator==(const MessageLine&, const MessageLine&) = default;
};

enum class FestivalCalendar { Solar, Lunar };

struct FestivalKey {
    FestivalCalendar calendar = FestivalCalendar::Solar;
    int month = 0;
    int day = 0;
    friend bool operator==(const FestivalKey&, const FestivalKey&) = default;
};

// "S05-01" / "M08-15" (two digits each); empty for any other key.
std::optional<FestivalKey> ParseFestivalKey(std::string_view key);
// A day key read as a date; empty when it is no key of a valid date.
std::optional<CivilDate> ParseDayKey(std::string_view key);
// Split at the first "="; a line without one is all name.
MessageLine SplitMessageLine(std::string_view line);

// What one day shows, in the order of the list.
struct DayMarks {
    std::vector<std::string> festivals;
    std::vector<MessageLine> lines;
};
// The festivals and messages of `day`; lunar festivals only when showLunar.
DayMarks MarksOfDay(const std::vector<CalendarMessage>& messages, const CivilDate& day, bool showLunar);

} // namespace engine
