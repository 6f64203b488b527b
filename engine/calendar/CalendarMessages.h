// The calendar messages: the derived table CalMsg and the list of keyed entries
// the start desktop copies into its month calendar.
//
// CalMsg is a cache filled only here (deleting a note also removes its line).
// Each row is one line of one key: a day "yyyy-mm-dd" with the day's totals of
// the hint kinds switched on, the user's notes, and the festivals under their
// "S"/"M" keys (see CalendarKeys.h). xlh orders the lines of a day: the
// position (1-based) of the kind in the settings section "日历显示", 0 for
// festivals.
//
// The person rule: an administrator sees every person's records, anybody else
// only the records whose Customer is himself; notes are always the user's own
// plus everybody's public ones ("公开").
//
// Speed: income, expenses and transfers come from one pass over the person
// index, which carries the three columns they need (no wide rows are read),
// loans from a range of the record-number index and open items from one pass
// over their table, all summed per kind and date in memory, instead of one
// grouped statement per kind. The full rebuild lists the sums it wrote from
// memory and reads back only the notes and festivals.
//
// Failures: a database error propagates as engine::Error and the table is left
// as it was (the rebuild runs in one transaction).
#pragma once
#include "engine/calendar/CalendarKeys.h"
#include "engine/shell/Session.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Database;
class SettingsFile;

// Labels of the hint kinds, as keys of section "日历显示".
inline constexpr const char* CalendarIncome = "收入";
inline constexpr const char* CalendarExpense = "支出";
inline constexpr const char* CalendarTransfer = "转账";
inline constexpr const char* CalendarLentDue = "借出到期";
inline constexpr const char* CalendarBorrowedDue = "借入到期";
inline constexpr const char* CalendarReceivableDue = "应收到期";
inline constexpr const char* CalendarPayableDue = "应付到期";
inline constexpr const char* CalendarNotes = "记事本";

// One key of section "日历显示": a label and whether it is shown.
struct CalendarKindSetting {
    std::string label;
    bool shown = false;
};
// The section in file order. A label that names no kind takes its position
// but contributes nothing.
using CalendarKindSettings = std::vector<CalendarKindSetting>;

// The section as the settings file holds it now (empty without the section).
CalendarKindSettings ReadCalendarKindSettings(const SettingsFile& settings);

enum class CalendarRebuild {
    Full,       // every kind, the notes and the festivals
    NotesOnly,  // keep the amount lines, renew notes and festivals
};

// Refills CalMsg for user and returns the entries, ordered by key, each with
// its lines "name=value" ordered by xlh (amounts as "0.00", empty for notes and
// festivals). Keys without a date are dropped.
std::vector<CalendarMessage> RebuildCalendarMessages(Database& db, const CalendarKindSettings& kinds,
                                                     const LoggedInUser& user,
                                                     CalendarRebuild mode = CalendarRebuild::Full);

// The same, reading the kinds from the session's settings file and keeping the
// result in the session's CalendarMessages.
std::vector<CalendarMessage> RebuildCalendarMessages(Session& session, CalendarRebuild mode = CalendarRebuild::Full);

// One line a day shows, with the day and its lunar text.
struct CalendarDayLine {
    CivilDate day;
    std::string lunarDay;   // LunarDayText: a solar term or lunar month and day
    std::string text;       // a festival's name, or "name value" of a message
    bool festival = false;
};
// Every line of every day of the month, day by day: festivals first (lunar
// ones on the day they fall on that year), then the messages in list order.
std::vector<CalendarDayLine> MonthCalendarLines(const std::vector<CalendarMessage>& messages, int year, int month);

// The person of a login code, as a login would fill CurrentUser; empty when no
// person has that code.
std::optional<LoggedInUser> FindUserByCode(Database& db, const std::string& code);
// The administrator (userid AdminUserId); empty when the row is missing.
std::optional<LoggedInUser> FindAdministrator(Database& db);

} // namespace engine
