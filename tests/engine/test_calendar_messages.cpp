// The calendar messages: which kinds reach a day and in which order, whose
// records and notes a user sees, festivals under their keys and on their days,
// and what the notes-only rebuild keeps.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/Edition.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/store/SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

const char* const kPersonA = "HRH00000002";
const char* const kPersonB = "HRH00000003";

// A small household: lines of two people on 2024-03-05, loans and open items
// falling due later in March (some settled), and notes of both.
class CalendarMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
        // The second start gives Notepad its visibility and CalMsg its owner.
        ASSERT_TRUE(RunSchemaUpgrade(*db).ok);
        line("SRH00000001", "2024-03-05", 100, kPersonA);
        line("XFH00000001", "2024-03-05", 20, kPersonA);
        line("XFH00000002", "2024-03-05", 5.5, kPersonB);
        line("XFH00000003", "2024-03-06", 7, kPersonB);
        line("BCK00000001", "2024-03-05", 300, kPersonA);
        line("BCK00000002", "2024-03-05", -300, kPersonA);
        loan("JCH00000001", "2024-03-20", -1000, kPersonA);
        loan("JCH00000002", "2024-03-20", 0, kPersonA);          // repaid in full
        loan("JRH00000001", "2024-03-21", 500, kPersonB);
        loan("JRH00000002", "", 70, kPersonB);                  // no repayment date
        loan("jrh00000003", "2024-03-21", 1, kPersonB);         // typed in small letters
        openItem("YSH00000001", "2024-03-22", 80, kPersonA);
        openItem("YSH00000002", "2024-03-22", 0, kPersonA);      // settled
        openItem("YFH00000001", "2024-03-22", 60, kPersonB);
        note("2024-03-05", kPersonA, "A的私事", "私有");
        note("2024-03-05", kPersonB, "B的公告", "公开");
        note("2024-03-06", kPersonB, "B的私事", "私有");
    }

    void line(const char* id, const char* date, double amount, const char* person)
    {
        db->prepare("insert into consume_record(recordid,Rdate,Rmoney,Customer) values(:id,:d,:m,:p)")
            .bind(":id", id).bind(":d", date).bind(":m", testsupport::yuan(amount)).bind(":p", person).exec();
    }
    void loan(const char* id, const char* paydate, double rest, const char* person)
    {
        db->prepare("insert into consume_record(recordid,Rdate,Rmoney,Rye,Paydate,Customer)"
                    " values(:id,'2024-01-02',:m,:m,:pd,:p)")
            .bind(":id", id).bind(":m", testsupport::yuan(rest)).bind(":pd", paydate).bind(":p", person).exec();
    }
    void openItem(const char* id, const char* next, double rest, const char* person)
    {
        db->prepare("insert into fixedsz(fixedid,Rmoney,Rye,Customer,NextDate) values(:id,:m,:m,:p,:n)")
            .bind(":id", id).bind(":m", testsupport::yuan(rest)).bind(":p", person).bind(":n", next).exec();
    }
    void note(const char* date, const char* owner, const char* subject, const char* type)
    {
        db->prepare("insert into Notepad(NDate,NUserId,NSubject,NMatter,NType) values(:d,:u,:s,'内容',:t)")
            .bind(":d", date).bind(":u", owner).bind(":s", subject).bind(":t", type).exec();
    }

    // "key: line" of every entry that is not a festival, in list order.
    static std::vector<std::string> dayLines(const std::vector<CalendarMessage>& messages)
    {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (!ParseFestivalKey(m.key))
                for (const auto& l : m.lines) out.push_back(m.key + ": " + l);
        return out;
    }

    static CalendarKindSettings allOn()
    {
        CalendarKindSettings kinds;
        for (const char* label : {CalendarIncome, CalendarExpense, CalendarTransfer, CalendarLentDue,
                                  CalendarBorrowedDue, CalendarReceivableDue, CalendarPayableDue, CalendarNotes})
            kinds.push_back({label, true});
        return kinds;
    }

    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db;
    LoggedInUser admin = testsupport::userOf(AdminUserId, true);
    LoggedInUser personA = testsupport::userOf(kPersonA, false);
};

using Lines = std::vector<std::string>;

TEST_F(CalendarMessagesTest, EachKindAloneShowsOnlyItsLines)
{
    struct Case {
        const char* label;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {CalendarIncome, {"2024-03-05: 收入=100.00"}},
        {CalendarExpense, {"2024-03-05: 支出=25.50", "2024-03-06: 支出=7.00"}},
        {CalendarTransfer, {"2024-03-05: 转账=300.00"}},
        {CalendarLentDue, {"2024-03-20: 借出到期=-1000.00"}},
        {CalendarBorrowedDue, {"2024-03-21: 借入到期=501.00"}},
        {CalendarReceivableDue, {"2024-03-22: 应收到期=80.00"}},
        {CalendarPayableDue, {"2024-03-22: 应付到期=60.00"}},
        // The administrator's own notes (none) and the public ones.
        {CalendarNotes, {"2024-03-05: B的公告="}},
    };
    for (const auto& c : cases) {
        // Every kind listed, only this one switched on.
        CalendarKindSettings kinds = allOn();
        for (auto& k : kinds) k.shown = k.label == c.label;
        EXPECT_EQ(dayLines(RebuildCalendarMessages(*db, kinds, admin)), c.lines) << c.label;
    }
    // All off, or no settings at all: nothing but the festivals.
    CalendarKindSettings off = allOn();
    for (auto& k : off) k.shown = false;
    for (const auto& kinds : {off, CalendarKindSettings{}}) {
        const auto messages = RebuildCalendarMessages(*db, kinds, admin);
        EXPECT_TRUE(dayLines(messages).empty());
        EXPECT_FALSE(messages.empty());
    }
}

TEST_F(CalendarMessagesTest, LinesOfADayFollowTheSettingsOrder)
{
    CalendarKindSettings kinds = allOn();
    EXPECT_EQ(dayLines(RebuildCalendarMessages(*db, kinds, admin))[0], "2024-03-05: 收入=100.00");
    // Notes first, then expenses, a key naming no kind in between, income last.
    kinds = {{CalendarNotes, true}, {CalendarExpense, true}, {"联系人", true}, {CalendarIncome, true}};
    EXPECT_EQ(dayLines(RebuildCalendarMessages(*db, kinds, admin)),
              (Lines{"2024-03-05: B的公告=", "2024-03-05: 支出=25.50", "2024-03-05: 收入=100.00", "2024-03-06: 支出=7.00"}));
    // The table keeps each line's position in the section; notes keep their owner.
    auto q = db->prepare("select xlh, MType, ifnull(MValue,'null'), ifnull(UserId,'') from CalMsg where MDate='2024-03-05' order by xlh");
    Lines rows;
    while (q.step()) rows.push_back(q.text(0) + " " + q.text(1) + " " + q.text(2) + " " + q.text(3));
    EXPECT_EQ(rows, (Lines{"1 B的公告 null HRH00000003", "2 支出 255000 ", "4 收入 1000000 "}));
}

TEST_F(CalendarMessagesTest, APersonSeesOwnRecordsOwnNotesAndPublicNotes)
{
    EXPECT_EQ(dayLines(RebuildCalendarMessages(*db, allOn(), personA)),
              (Lines{"2024-03-05: 收入=100.00", "2024-03-05: 支出=20.00", "2024-03-05: 转账=300.00",
                     "2024-03-05: A的私事=", "2024-03-05: B的公告=", "2024-03-20: 借出到期=-1000.00",
                     "2024-03-22: 应收到期=80.00"}));
    // The administrator sees every person's amounts, but private notes stay private.
    const Lines all = dayLines(RebuildCalendarMessages(*db, allOn(), admin));
    EXPECT_EQ(all.size(), 9u);
    EXPECT_EQ(std::count(all.begin(), all.end(), "2024-03-05: A的私事="), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "2024-03-06: B的私事="), 0);
    // A person id holding a wildcard matches nobody else.
    EXPECT_TRUE(dayLines(RebuildCalendarMessages(*db, {{CalendarExpense, true}}, testsupport::userOf("HRH%", false))).empty());
}

TEST_F(CalendarMessagesTest, FestivalsFallOnTheirDaysOfTheYear)
{
    db->exec("insert into FeastSun(FDate,FLunar,FSubject,FMatter) values('03-05','阳历','家庭日',' ')");
    const auto messages = RebuildCalendarMessages(*db, allOn(), admin);
    auto has = [&](const std::string& key, const std::string& line) {
        for (const auto& m : messages)
            if (m.key == key) return m.lines == Lines{line};
        return false;
    };
    EXPECT_TRUE(has("S03-05", "家庭日="));
    EXPECT_TRUE(has("M08-15", "中秋节="));

    auto text = [](const std::vector<CalendarDayLine>& lines) {
        Lines out;
        for (const auto& l : lines)
            out.push_back(std::to_string(l.day.day) + " " + l.lunarDay + " " + l.text + (l.festival ? " *" : ""));
        return out;
    };
    // The festival comes before the day's hints.
    const Lines march = text(MonthCalendarLines(messages, 2024, 3));
    ASSERT_GE(march.size(), 4u);
    EXPECT_EQ(Lines(march.begin(), march.begin() + 4),
              (Lines{"5 惊 蛰 家庭日 *", "5 惊 蛰 收入 100.00", "5 惊 蛰 支出 25.50", "5 惊 蛰 转账 300.00"}));
    // The mid-autumn festival: 2024-09-17, 2025-10-06.
    EXPECT_EQ(text(MonthCalendarLines(messages, 2024, 9)), (Lines{"10 八月初八 教师节 *", "17 八月十五 中秋节 *"}));
    EXPECT_EQ(text(MonthCalendarLines(messages, 2025, 10))[1], "6 八月十五 中秋节 *");
}

TEST_F(CalendarMessagesTest, NotesOnlyRebuildRenewsNotesAndFestivalsAndKeepsAmounts)
{
    const Lines before = dayLines(RebuildCalendarMessages(*db, allOn(), admin));
    line("XFH00000009", "2024-03-05", 1000, kPersonA);
    note("2024-03-06", AdminUserId, "交水费", "私有");
    db->exec("delete from Notepad where NSubject='B的公告'");
    db->exec("update FeastSun set FSubject='团圆节' where FDate='08-15'");

    const auto messages = RebuildCalendarMessages(*db, allOn(), admin, CalendarRebuild::NotesOnly);
    Lines expected = before;
    std::erase(expected, "2024-03-05: B的公告=");
    expected.insert(expected.begin() + 4, "2024-03-06: 交水费=");
    EXPECT_EQ(dayLines(messages), expected);
    bool renamed = false;
    for (const auto& m : messages) renamed |= m.key == "M08-15" && m.lines == Lines{"团圆节="};
    EXPECT_TRUE(renamed);
    // With the notes switched off the notes-only rebuild drops them, amounts stay.
    std::erase(expected, "2024-03-06: 交水费=");
    EXPECT_EQ(dayLines(RebuildCalendarMessages(*db, {{CalendarExpense, true}}, admin, CalendarRebuild::NotesOnly)),
              expected);
}

TEST_F(CalendarMessagesTest, TheFullRebuildListsExactlyWhatTheTableHolds)
{
    // The full rebuild lists its sums from memory; a notes-only rebuild with
    // nothing changed reads every line back from the table. Both must agree,
    // festivals and notes among the amounts included, whatever the order.
    note("2024-03-20", AdminUserId, "还款提醒", "私有");
    const CalendarKindSettings orders[] = {
        allOn(),
        {{CalendarNotes, true}, {CalendarLentDue, true}, {CalendarExpense, true}, {CalendarIncome, true},
         {CalendarTransfer, true}, {CalendarBorrowedDue, true}},
    };
    for (const auto& kinds : orders) {
        for (const LoggedInUser& user : {admin, personA}) {
            const auto full = RebuildCalendarMessages(*db, kinds, user);
            ASSERT_FALSE(dayLines(full).empty());
            const auto table = RebuildCalendarMessages(*db, kinds, user, CalendarRebuild::NotesOnly);
            ASSERT_EQ(full.size(), table.size()) << user.UserId;
            for (std::size_t i = 0; i < full.size(); ++i) {
                EXPECT_EQ(full[i].key, table[i].key);
                EXPECT_EQ(full[i].lines, table[i].lines) << full[i].key;
            }
        }
    }
}

TEST_F(CalendarMessagesTest, TheDaySumsFollowEveryChangeOfALine)
{
    // The full rebuild reads the day sums the schema keeps; after any change
    // of a line it must list what a pass over the lines themselves lists (the
    // rebuild takes that pass when the sums table is absent), and the balance
    // check must find the sums in step with the lines.
    const auto fromLines = [&](const LoggedInUser& user) {
        db->exec("alter table ledger_day_sum rename to ledger_day_sum_aside");
        auto messages = RebuildCalendarMessages(*db, allOn(), user);
        db->exec("alter table ledger_day_sum_aside rename to ledger_day_sum");
        return dayLines(messages);
    };
    const std::vector<std::pair<const char*, const char*>> changes = {
        {"a new amount", "update consume_record set Rmoney = Rmoney * 3 where recordid = 'XFH00000001'"},
        {"another day, written short", "update consume_record set Rdate = '2024-3-6' where recordid = 'SRH00000001'"},
        {"another person", "update consume_record set Customer = 'HRH00000003' where recordid = 'XFH00000001'"},
        {"another kind", "update consume_record set recordid = 'SRH00000009' where recordid = 'XFH00000003'"},
        {"a transfer turned outgoing", "update consume_record set Rmoney = -Rmoney where recordid like 'BCK%'"},
        {"a line of nothing", "insert into consume_record(recordid,Rdate,Rmoney,Customer) values('xfh00000010','2024-03-07',0,'HRH00000002')"},
        {"a line without a person or day", "insert into consume_record(recordid,Rdate,Rmoney) values('XFH00000011','2024-03-07',50000)"},
        {"a day emptied", "delete from consume_record where Rdate = '2024-03-05' and recordid like 'XFH%'"},
        {"every line gone", "delete from consume_record"},
    };
    for (const auto& [what, sql] : changes) {
        db->exec(sql);
        for (const LoggedInUser& user : {admin, personA})
            EXPECT_EQ(dayLines(RebuildCalendarMessages(*db, allOn(), user)), fromLines(user)) << what << " / " << user.UserId;
        const auto report = CheckBalances(*db);
        EXPECT_TRUE(std::none_of(report.differences.begin(), report.differences.end(),
                                 [](const BalanceDifference& d) { return d.table == LedgerDaySumTable; }))
            << what;
    }
    EXPECT_EQ(db->scalarInt("select count(*) from ledger_day_sum"), 0);
}

TEST_F(CalendarMessagesTest, AnOlderLedgerGetsItsDaySumsAtTheUpgrade)
{
    const auto before = dayLines(RebuildCalendarMessages(*db, allOn(), admin));
    db->exec("drop trigger ledger_day_sum_ins; drop table ledger_day_sum");
    const auto upgrade = RunSchemaUpgrade(*db);
    ASSERT_TRUE(upgrade.ok) << upgrade.message;
    EXPECT_NE(std::find(upgrade.stepsRun.begin(), upgrade.stepsRun.end(), "30"), upgrade.stepsRun.end());
    EXPECT_EQ(db->scalarInt("select count(*) from ledger_day_sum"), 5);
    EXPECT_EQ(dayLines(RebuildCalendarMessages(*db, allOn(), admin)), before);
    // The triggers are back: a new line reaches the sums.
    line("SRH00000002", "2024-03-05", 1, kPersonB);
    EXPECT_EQ(db->scalarInt("select Amount from ledger_day_sum where Customer = 'HRH00000003' and Kind = 'SRH'"),
              testsupport::yuan(1).units());
}

TEST_F(CalendarMessagesTest, EmptyingTheLedgerEmptiesTheDaySumsAndKeepsTheirTriggers)
{
    {
        Transaction tx(*db);
        EmptyLedgerLines(*db);
        EXPECT_EQ(db->scalarInt("select count(*) from ledger_day_sum"), 0);
    }   // rolled back: lines, sums and triggers as before
    EXPECT_EQ(db->scalarInt("select count(*) from ledger_day_sum"), 5);
    {
        Transaction tx(*db);
        EmptyLedgerLines(*db);
        tx.commit();
    }
    EXPECT_EQ(db->scalarInt("select count(*) from consume_record"), 0);
    EXPECT_EQ(db->scalarInt("select count(*) from ledger_day_sum"), 0);
    // Every trigger is in place again: a line in and out leaves no sum behind.
    line("XFH00000020", "2024-04-01", 3, kPersonA);
    EXPECT_EQ(db->scalarInt("select count(*) from ledger_day_sum"), 1);
    db->exec("delete from consume_record");
    EXPECT_EQ(db->scalarInt("select count(*) from ledger_day_sum"), 0);
}

TEST_F(CalendarMessagesTest, TheBalanceCheckFindsADaySumOutOfStep)
{
    db->exec("update ledger_day_sum set Amount = Amount + 1 where Kind = 'XFH' and Rdate = '2024-03-06'");
    db->exec("delete from ledger_day_sum where Kind = 'SRH'");
    const auto report = CheckBalances(*db);
    std::vector<std::string> keys;
    for (const auto& d : report.differences)
        if (d.table == LedgerDaySumTable) keys.push_back(d.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"HRH00000002/2024-03-05/SRH", "HRH00000003/2024-03-06/XFH"}));
}

TEST_F(CalendarMessagesTest, KindsComeFromTheSettingsFileInFileOrder)
{
    SettingsFile settings(tmp.file("Quorvanta.ini"));
    EXPECT_TRUE(ReadCalendarKindSettings(settings).empty());
    settings.writeBool(settings::CalendarKindsSection, CalendarNotes, true);
    settings.writeBool(settings::CalendarKindsSection, CalendarIncome, false);
    settings.writeBool(settings::CalendarKindsSection, CalendarExpense, true);
    const auto kinds = ReadCalendarKindSettings(settings);
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].label, CalendarNotes);
    EXPECT_TRUE(kinds[0].shown);
    EXPECT_EQ(kinds[1].label, CalendarIncome);
    EXPECT_FALSE(kinds[1].shown);
    EXPECT_EQ(kinds[2].label, CalendarExpense);
}

TEST(CalendarMessagesLayout, ANewDatabaseWithoutNoteVisibilityStillRebuilds)
{
    // Right after the first start Notepad has no visibility column and CalMsg
    // no owner column yet: the user's own notes still show.
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    ASSERT_FALSE(db->hasColumn("Notepad", "NType"));
    db->exec("insert into Notepad(NDate,NUserId,NSubject,NMatter) values('2024-03-05','HRH00000001','体检','早上')");
    const auto messages =
        RebuildCalendarMessages(*db, {{CalendarNotes, true}}, testsupport::userOf(AdminUserId, true));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().key, "2024-03-05");
    EXPECT_EQ(messages.front().lines, Lines{"体检="});
}

} // namespace
