#include "engine/calendar/CalendarMessages.h"

#include "engine/Edition.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/store/Database.h"
#include "engine/store/SchemaUpgrade.h"
#include "engine/store/TextRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <unordered_map>

namespace engine {
namespace {

// The ledger kinds summed per date, in the order of this table.
enum LedgerKind { Income, Expense, Transfer, LentDue, BorrowedDue, ReceivableDue, PayableDue, KindCount };

constexpr std::array<const char*, KindCount> kKindLabels = {CalendarIncome,       CalendarExpense,
                                                           CalendarTransfer,     CalendarLentDue,
                                                           CalendarBorrowedDue,  CalendarReceivableDue,
                                                           CalendarPayableDue};

// A stored date "yyyy-m-d" (one or two digits for month and day) as the
// number yyyymmdd; 0 when the text is no valid date. Rows without a date do
// not reach the calendar.
int DateNumber(std::string_view text)
{
    int parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + (c - '0');
            if (++digits > 4) return 0;
        } else if (c == '-' && digits > 0 && part < 2) {
            ++part;
            digits = 0;
        } else {
            return 0;
        }
    }
    if (part != 2 || digits == 0 || !IsValidCivilDate(parts[0], parts[1], parts[2])) return 0;
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

std::string DateKey(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", number / 10000, number / 100 % 100, number % 100);
    return text;
}

// The kind of a ledger line from its record number's prefix, letter case
// ignored (the numbers are compared with "like"); KindCount for any other.
int LedgerKindOf(std::string_view id)
{
    if (id.size() < 3) return KindCount;
    const char a = static_cast<char>(id[0] & ~0x20), b = static_cast<char>(id[1] & ~0x20),
               c = static_cast<char>(id[2] & ~0x20);
    if (c != 'H' && c != 'K') return KindCount;
    if (a == 'X' && b == 'F' && c == 'H') return Expense;
    if (a == 'S' && b == 'R' && c == 'H') return Income;
    if (a == 'B' && b == 'C' && c == 'K') return Transfer;
    if (a == 'J' && b == 'C' && c == 'H') return LentDue;
    if (a == 'J' && b == 'R' && c == 'H') return BorrowedDue;
    if (a == 'Y' && b == 'S' && c == 'H') return ReceivableDue;
    if (a == 'Y' && b == 'F' && c == 'H') return PayableDue;
    return KindCount;
}

using DaySums = std::unordered_map<int, std::int64_t>;

// Where a person's rows are chosen: every row with a person for an
// administrator, else the user's own.
std::string PersonCondition(const LoggedInUser& user)
{
    return user.IsAdmin ? "Customer is not null" : "Customer = :userid";
}

void BindPerson(Statement& st, const LoggedInUser& user)
{
    if (!user.IsAdmin) st.bind(":userid", user.UserId);
}

// One pass over the ledger lines and one over the open items, summing only the
// kinds that are wanted.
std::array<DaySums, KindCount> SumLedger(Database& db, const std::array<int, KindCount>& xlh, const LoggedInUser& user)
{
    std::array<DaySums, KindCount> sums;
    // The ledger mostly runs in date order: remember each kind's last day and
    // its sum, so that most lines skip the parse and the hash lookup.
    std::array<std::string, KindCount> lastDate;
    std::array<std::int64_t*, KindCount> lastSum{};
    auto add = [&](int kind, std::string_view date, std::int64_t value) {
        if (xlh[kind] == 0) return;
        if (lastSum[kind] && date == lastDate[kind]) {
            *lastSum[kind] += value;
            return;
        }
        const int day = DateNumber(date);
        if (!day) return;
        lastDate[kind].assign(date);
        lastSum[kind] = &sums[kind][day];
        *lastSum[kind] += value;
    };
    if ((xlh[Income] || xlh[Expense] || xlh[Transfer]) && db.hasTable(LedgerDaySumTable)) {
        // The day sums the schema keeps current with every written line: a few
        // rows per day instead of every line. Their dates are the lines' own
        // text, so days written in two forms ("2024-5-1", "2024-05-01") meet
        // in the map as they would from the lines.
        Statement q(db, std::string("select Kind, Rdate, Amount from ") + LedgerDaySumTable + " where " +
                            PersonCondition(user));
        BindPerson(q, user);
        while (q.step()) {
            const int kind = LedgerKindOf(q.view(0));
            if (kind == Income || kind == Expense || kind == Transfer) add(kind, q.view(1), q.int64(2));
        }
    } else if (xlh[Income] || xlh[Expense] || xlh[Transfer]) {
        // A database the upgrade has not reached yet: one pass over the lines.
        // Only the three columns these kinds need: the repayment columns sit at
        // the end of a wide row, and reading them for every line costs more
        // than the second, indexed read of the loans below.
        Statement q(db, "select recordid, Rdate, Rmoney from consume_record where " + PersonCondition(user));
        BindPerson(q, user);
        while (q.step()) {
            switch (LedgerKindOf(q.view(0))) {
            case Income: add(Income, q.view(1), q.int64(2)); break;
            case Expense: add(Expense, q.view(1), q.int64(2)); break;
            case Transfer:   // the incoming side only
                if (q.int64(2) > 0) add(Transfer, q.view(1), q.int64(2));
                break;
            default: break;
            }
        }
    }
    if (xlh[LentDue] || xlh[BorrowedDue]) {
        // The loans through the record-number index: every number from "JCH"
        // to "JRH...", filtered to the two kinds here ("+" keeps the person's
        // index, which would read all his lines, out of the plan). The program
        // writes its numbers in capitals; one typed in small letters is found too.
        Statement q(db, "select recordid, Paydate, Rye from consume_record"
                        " where ((recordid >= 'JCH' and recordid < 'JRI') or (recordid >= 'jch' and recordid < 'jri'))"
                        " and Rye <> 0 and +" + PersonCondition(user));
        BindPerson(q, user);
        while (q.step()) {
            const int kind = LedgerKindOf(q.view(0));
            if (kind == LentDue || kind == BorrowedDue) add(kind, q.view(1), q.int64(2));   // open loans only
        }
    }
    if (xlh[ReceivableDue] || xlh[PayableDue]) {
        Statement q(db, "select fixedid, NextDate, Rye from fixedsz where " + PersonCondition(user) + " and Rye<>0");
        BindPerson(q, user);
        while (q.step()) {
            const int kind = LedgerKindOf(q.view(0));
            if (kind == ReceivableDue || kind == PayableDue) add(kind, q.view(1), q.int64(2));
        }
    }
    return sums;
}

void InsertAmounts(Database& db, const std::array<int, KindCount>& xlh, const std::array<DaySums, KindCount>& sums)
{
    Statement ins(db, "insert into CalMsg(xlh,MDate,MType,MValue) values (:xlh,:date,:type,:value)");
    for (int kind = 0; kind < KindCount; ++kind) {
        for (const auto& [day, value] : sums[kind]) {
            ins.reset();
            ins.bind(":xlh", xlh[kind]).bind(":date", DateKey(day)).bind(":type", kKindLabels[kind]).bind(":value", value);
            ins.exec();
        }
    }
}

void InsertNotes(Database& db, int xlh, const LoggedInUser& user)
{
    // A Notepad or CalMsg of an older layout may still lack the visibility or
    // the owner column until the next upgrade; then only the user's own notes
    // count, and the owner is not recorded.
    const bool hasType = db.hasColumn("Notepad", "NType");
    const bool hasOwner = db.hasColumn("CalMsg", "UserId");
    std::string sql = std::string("insert into CalMsg(xlh,MDate,MType") + (hasOwner ? ",UserId" : "") +
                      ") select :xlh, NDate, NSubject" + (hasOwner ? ", NUserId" : "") +
                      " from Notepad where NUserId = :userid";
    if (hasType) sql += " or NType = '公开'";
    Statement st(db, sql);
    st.bind(":xlh", xlh).bind(":userid", user.UserId);
    st.exec();
}

void InsertFestivals(Database& db)
{
    db.exec("insert into CalMsg(xlh,MDate,MType) select 0, 'S' || FDate, FSubject from FeastSun where FLunar = '阳历';"
            "insert into CalMsg(xlh,MDate,MType) select 0, 'M' || FDate, FSubject from FeastSun where FLunar = '阴历'");
}

// One CalMsg row as the list takes it.
struct MessageRow {
    std::string key;
    int xlh = 0;
    std::string line;   // "name=value"
};

std::vector<CalendarMessage> GroupRows(const std::vector<MessageRow>& rows)
{
    std::vector<CalendarMessage> messages;
    for (const auto& row : rows) {
        if (messages.empty() || messages.back().key != row.key) messages.push_back({row.key, {}});
        messages.back().lines.push_back(row.line);
    }
    return messages;
}

// The rows of CalMsg with a key, as "order by MDate, xlh, rowid" gives them;
// withAmounts false reads only the lines without an amount (notes, festivals).
std::vector<MessageRow> ReadRows(Database& db, bool withAmounts)
{
    std::vector<MessageRow> rows;
    Statement q(db, std::string("select MDate, xlh, MType, MValue from CalMsg where MDate <> ''") +
                        (withAmounts ? "" : " and MValue is null") + " order by MDate, xlh, rowid");
    while (q.step())
        rows.push_back({q.text(0), static_cast<int>(q.int64(1)),
                        q.text(2) + "=" + (q.isNull(3) ? std::string() : q.money(3).format())});
    return rows;
}

// The list of a full rebuild without reading the amounts back: the sums just
// written, in the order they were inserted, merged with the notes and
// festivals read from the table. The result is the table's own order, because
// the amounts went in first (a smaller rowid) and the sort is stable.
std::vector<CalendarMessage> ListAfterFullRebuild(Database& db, const std::array<int, KindCount>& xlh,
                                                  const std::array<DaySums, KindCount>& sums)
{
    std::vector<MessageRow> rows;
    for (int kind = 0; kind < KindCount; ++kind) {
        const std::string name = std::string(kKindLabels[kind]) + "=";
        for (const auto& [day, value] : sums[kind]) rows.push_back({DateKey(day), xlh[kind], name + Money::fromUnits(value).format()});
    }
    auto rest = ReadRows(db, false);
    rows.insert(rows.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    std::stable_sort(rows.begin(), rows.end(), [](const MessageRow& a, const MessageRow& b) {
        return a.key != b.key ? a.key < b.key : a.xlh < b.xlh;
    });
    return GroupRows(rows);
}

} // namespace

CalendarKindSettings ReadCalendarKindSettings(const SettingsFile& settings)
{
    CalendarKindSettings kinds;
    for (const auto& key : settings.keys(settings::CalendarKindsSection))
        kinds.push_back({key, settings.readBool(settings::CalendarKindsSection, key, false)});
    return kinds;
}

std::vector<CalendarMessage> RebuildCalendarMessages(Database& db, const CalendarKindSettings& kinds,
                                                     const LoggedInUser& user, CalendarRebuild mode)
{
    // xlh of each ledger kind that is switched on (0: off), and of the notes.
    std::array<int, KindCount> xlh{};
    int notes = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (!kinds[i].shown) continue;
        const int position = static_cast<int>(i) + 1;
        if (kinds[i].label == CalendarNotes) notes = position;
        for (int kind = 0; kind < KindCount; ++kind)
            if (kinds[i].label == kKindLabels[kind]) xlh[kind] = position;
    }

    Transaction tx(db);
    std::array<DaySums, KindCount> sums;
    if (mode == CalendarRebuild::Full) {
        db.exec("delete from CalMsg");
        sums = SumLedger(db, xlh, user);
        InsertAmounts(db, xlh, sums);
    } else {
        db.exec("delete from CalMsg where MValue is null");
    }
    if (notes) InsertNotes(db, notes, user);
    InsertFestivals(db);
    auto messages = mode == CalendarRebuild::Full ? ListAfterFullRebuild(db, xlh, sums) : GroupRows(ReadRows(db, true));
    tx.commit();
    return messages;
}

std::vector<CalendarMessage> RebuildCalendarMessages(Session& session, CalendarRebuild mode)
{
    auto messages = RebuildCalendarMessages(session.connection(), ReadCalendarKindSettings(session.settings()),
                                            session.CurrentUser, mode);
    session.CalendarMessages = messages;
    return messages;
}

std::vector<CalendarDayLine> MonthCalendarLines(const std::vector<CalendarMessage>& messages, int year, int month)
{
    std::vector<CalendarDayLine> lines;
    const int days = DaysInGregorianMonth(year, month);
    for (int d = 1; d <= days; ++d) {
        const CivilDate day{year, month, d};
        const std::string lunar = LunarDayText(year, month, d);
        const DayMarks marks = MarksOfDay(messages, day, true);
        for (const auto& name : marks.festivals) lines.push_back({day, lunar, name, true});
        for (const auto& line : marks.lines)
            lines.push_back({day, lunar, line.value.empty() ? line.name : line.name + " " + line.value, false});
    }
    return lines;
}

namespace {

std::optional<LoggedInUser> FindUser(Database& db, const char* column, const std::string& value)
{
    Statement q(db, std::string("select userid, UserName, UserCode, admin, sexid, query from UserDoc where ") + column +
                        " = :value order by rowid");
    q.bind(":value", value);
    if (!q.step()) return std::nullopt;
    LoggedInUser user;
    user.UserId = q.text(0);
    user.UserName = Trimmed(q.text(1));
    user.UserCode = q.text(2);
    user.IsAdmin = q.int64(3) != 0;
    user.SexId = Trimmed(q.text(4));
    user.CanQuery = q.int64(5) != 0;
    return user;
}

} // namespace

std::optional<LoggedInUser> FindUserByCode(Database& db, const std::string& code) { return FindUser(db, "UserCode", code); }

std::optional<LoggedInUser> FindAdministrator(Database& db) { return FindUser(db, "userid", AdminUserId); }

} // namespace engine
