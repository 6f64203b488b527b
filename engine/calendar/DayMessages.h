// The calendar lines of one day, as the day details list them, and what lies
// behind each line: the day's ledger lines of a total (income, expenses,
// transfers), the loans or open items falling due, or the note of a line
// without an amount.
//
// The lines are read from CalMsg as the last rebuild left them (see
// CalendarMessages.h), in the order the calendar shows them. Festivals have
// keys of their own and never belong to a day here.
#pragma once
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

struct DayMessageLine {
    std::string MDate;            // "yyyy-mm-dd"
    std::string MType;            // the kind's label, or a note's subject
    std::optional<Money> MValue;  // empty for a note
    std::string UserId;           // a note's owner; empty for totals
};

// The lines of day ("yyyy-mm-dd"), ordered as on the calendar.
std::vector<DayMessageLine> DayMessageLines(Database& db, std::string_view day);

enum class DayLineOpens {
    Nothing,      // a line that names no kind and has an amount
    LedgerLines,  // the day's ledger lines of a kind (ShowDayLines)
    DueItems,     // loans or open items falling due that day (ShowDayDueItems)
    Note,         // the note (owner UserId, subject MType, date MDate)
};

struct DayLineTarget {
    DayLineOpens opens = DayLineOpens::Nothing;
    std::string prefix;           // "SRH%", "JCH%", ...; empty for a note
};

// What a line opens. A line without an amount is always a note, even when its
// subject happens to be a kind's label.
DayLineTarget DayLineTargetOf(const DayMessageLine& line);

// The person whose records the details open: "%" (everybody) for an
// administrator, the user's own id otherwise.
std::string DayDetailsPersonKey(const LoggedInUser& user);

} // namespace engine
