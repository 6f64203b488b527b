// Decoding of calendar message keys (see CalendarKeys.h).
#include "engine/calendar/CalendarKeys.h"

namespace engine {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads `min`..`max` digits at `pos` into `value` and moves `pos` past them.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t min, std::size_t max, int& value)
{
    // Stops after `max` digits even when more follow, so an overlong field is caught by the
    // caller's next check; `value` can hold at most four digits, so it cannot overflow.
    std::size_t count = 0;
    value = 0;
    while (pos < text.size() && count < max && isDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    return count >= min;
}

bool readChar(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

} // namespace

std::optional<FestivalKey> ParseFestivalKey(std::string_view key)
{
    // With the length fixed at 6, two two-digit fields and the dash fill the key exactly, so no
    // trailing text needs checking.
    if (key.size() != 6 || (key[0] != 'S' && key[0] != 'M')) return std::nullopt;
    FestivalKey festival;
    festival.calendar = key[0] == 'S' ? FestivalCalendar::Solar : FestivalCalendar::Lunar;
    std::size_t pos = 1;
    if (!readNumber(key, pos, 2, 2, festival.month) || !readChar(key, pos, '-')
        || !readNumber(key, pos, 2, 2, festival.day))
        return std::nullopt;
    return festival;
}

std::optional<CivilDate> ParseDayKey(std::string_view key)
{
    std::size_t pos = 0;
    while (pos < key.size() && isBlank(key[pos])) ++pos;
    CivilDate date;
    if (!readNumber(key, pos, 4, 4, date.year) || !readChar(key, pos, '-') || !readNumber(key, pos, 1, 2, date.month)
        || !readChar(key, pos, '-') || !readNumber(key, pos, 1, 2, date.day))
        return std::nullopt;
    while (pos < key.size() && isBlank(key[pos])) ++pos;
    // Rejects trailing text. For example, in "2024-05-011" the day reads "01", one "1" is left,
    // and the key is refused.
    if (pos != key.size() || !IsValidCivilDate(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

MessageLine SplitMessageLine(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return {std::string(line), {}};
    return {std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))};
}

DayMarks MarksOfDay(const std::vector<CalendarMessage>& messages, const CivilDate& day, bool showLunar)
{
    DayMarks marks;
    // The lunar date is computed at most once per call, and only when a lunar festival is met
    // while showLunar is set.
    std::optional<CivilDate> lunar;
    bool lunarLooked = false;
    for (const auto& entry : messages) {
        if (const auto festival = ParseFestivalKey(entry.key)) {
            // A festival entry without lines adds nothing; `continue` also keeps it from being
            // tried as a day key.
            if (entry.lines.empty()) continue;
            bool on = false;
            if (festival->calendar == FestivalCalendar::Solar) {
                on = festival->month == day.month && festival->day == day.day;
            } else if (showLunar) {
                if (!lunarLooked) {
                    lunar = LunarDateOf(day.year, day.month, day.day);
                    lunarLooked = true;
                }
                // An empty `lunar` (no lunar date for this day) matches no festival.
                on = lunar && lunar->month == festival->month && lunar->day == festival->day;
            }
            // Only the name of the first line is shown; its value and any further lines are
            // dropped.
            if (on) marks.festivals.push_back(SplitMessageLine(entry.lines.front()).name);
            continue;
        }
        const auto keyDay = ParseDayKey(entry.key);
        // Every line of a matching day entry is kept, in list order; several entries for the same
        // day all contribute.
        if (keyDay && *keyDay == day)
            for (const auto& line : entry.lines) marks.lines.push_back(SplitMessageLine(line));
    }
    return marks;
}

} // namespace engine
