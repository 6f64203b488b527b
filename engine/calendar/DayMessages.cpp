/*
 * Reads one day's calendar lines from CalMsg and decides what each line opens when it is chosen.
 * DayMessageLines returns the rows in the calendar's order. DayLineTargetOf looks up each row's
 * trimmed type label in a fixed table, which yields either ledger lines or due items together with
 * a record-number prefix. DayDetailsPersonKey supplies the person filter that the details then
 * apply.
 */
#include "engine/calendar/DayMessages.h"

#include "engine/calendar/CalendarMessages.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <array>

namespace engine {

namespace {

struct KindTarget {
    const char* label;
    DayLineOpens opens;
    const char* prefix;
};

// Seven labels in all: the three ledger totals open that day's ledger lines, and the four due
// kinds open due items. A line with an amount whose label is not in this table opens nothing.
constexpr std::array<KindTarget, 7> kKindTargets = {{
    {CalendarIncome, DayLineOpens::LedgerLines, "SRH%"},
    {CalendarExpense, DayLineOpens::LedgerLines, "XFH%"},
    {CalendarTransfer, DayLineOpens::LedgerLines, "BCK%"},
    {CalendarLentDue, DayLineOpens::DueItems, "JCH%"},
    {CalendarBorrowedDue, DayLineOpens::DueItems, "JRH%"},
    {CalendarReceivableDue, DayLineOpens::DueItems, "YSH%"},
    {CalendarPayableDue, DayLineOpens::DueItems, "YFH%"},
}};

} // namespace

std::vector<DayMessageLine> DayMessageLines(Database& db, std::string_view day)
{
    // A CalMsg of an older layout has no owner column until the next upgrade.
    const std::string owner = db.hasColumn("CalMsg", "UserId") ? "UserId" : "''";
    // When the owner column is missing, it is read as an empty literal, so column 3 always exists.
    // Ordering by xlh and then rowid keeps the calendar's order stable.
    Statement q(db, "select MDate, MType, MValue, " + owner + " from CalMsg where MDate=:MDate order by xlh, rowid");
    q.bind(":MDate", Trimmed(day));
    std::vector<DayMessageLine> lines;
    while (q.step()) {
        // MValue starts empty and is filled only for a non-NULL amount. DayLineTargetOf relies on
        // this: an empty MValue marks the line as a note.
        DayMessageLine line{q.text(0), q.text(1), std::nullopt, q.isNull(3) ? std::string() : q.text(3)};
        if (!q.isNull(2)) line.MValue = q.money(2);
        lines.push_back(std::move(line));
    }
    return lines;
}

DayLineTarget DayLineTargetOf(const DayMessageLine& line)
{
    if (!line.MValue) return {DayLineOpens::Note, {}};
    const std::string type = Trimmed(line.MType);
    for (const auto& k : kKindTargets)
        if (type == k.label) return {k.opens, k.prefix};
    // The line has an amount but an unknown label, so the default target applies: Nothing, with an
    // empty prefix.
    return {};
}

std::string DayDetailsPersonKey(const LoggedInUser& user) { return user.IsAdmin ? std::string("%") : user.UserId; }

} // namespace engine
