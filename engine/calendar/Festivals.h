// Festivals: the yearly days the calendar marks (table FeastSun). A solar
// festival ("阳历") falls on the same Gregorian month and day every year, a
// lunar one ("阴历") on the same lunar month and day; the calendar finds them
// through the keys "S"/"M" + FDate (CalendarKeys.h).
//
// Contract:
//  - A festival is identified by its day and its calendar (FDate, FLunar): at
//    most one festival per day and calendar. The same day may carry one solar
//    and one lunar festival.
//  - FDate is "mm-dd", two digits each, so that the calendar's keys find it.
//    A month or day typed with one digit is stored with two.
//  - A month is 01..12. A solar day must exist in that month in some year, so
//    02-29 is allowed; a lunar month has up to 30 days in any month.
//  - FMatter is stored with one blank appended (WithTrailingBlank) and read
//    back trimmed; the name is stored as typed.
//  - Writes run in one transaction; refusals are thrown as engine::Error with
//    the message the card shows.
#pragma once
#include "engine/calendar/CalendarKeys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

inline constexpr const char* SolarCalendarName = "阳历";
inline constexpr const char* LunarCalendarName = "阴历";

// "阳历" / "阴历".
const char* FestivalCalendarName(FestivalCalendar calendar);
// The calendar of a stored or chosen name (blanks around ignored); empty for
// any other text.
std::optional<FestivalCalendar> FestivalCalendarOf(std::string_view name);

// The most days a festival's month can have: for the solar calendar the days
// of that month in a leap year, for the lunar one 30. 0 for a month outside
// 1..12.
int FestivalDaysInMonth(FestivalCalendar calendar, int month);

// Day and calendar as stored, so that a delete finds the row.
struct Festival {
    std::string FDate;      // "mm-dd"
    std::string FLunar;     // "阳历" / "阴历"
    std::string FSubject;
    std::string FMatter;    // trimmed
};

// Every festival, in the order they were added.
std::vector<Festival> ListFestivals(Database& db);

// What the festival card holds when the user confirms.
struct FestivalCard {
    std::string month;      // as typed: "1".."12" or "01".."12"
    std::string day;
    std::string FLunar;     // "阳历" / "阴历"
    std::string FSubject;
    std::string FMatter;
};

// The field a refusal sends the focus to.
enum class FestivalField { None, Name, Month, Day, Calendar };

struct FestivalCheck {
    bool ok = true;
    std::string message;
    FestivalField focus = FestivalField::None;
    std::string FDate;      // "mm-dd" when month and day are valid
};

// The card's checks in order: a name ("节日名称不能为空!"), the calendar, the
// month, the day within that month, and the day still free in that calendar
// ("当前日期出现重复，请检查!").
FestivalCheck CheckFestivalCard(Database& db, const FestivalCard& card);

// Checks the card again and adds the festival; a refusal throws Error with the
// check's message and writes nothing.
void AddFestival(Database& db, const FestivalCard& card);

// Deletes the festival of that day and calendar; false when there was none.
bool DeleteFestival(Database& db, const std::string& FDate, const std::string& FLunar);

} // namespace engine
