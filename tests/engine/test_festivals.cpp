// Festivals: which month and day a card may carry in each calendar, the one
// festival per day and calendar, deleting, and what the festivals put on the
// calendar. The lines of one calendar day and what each of them opens.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/Edition.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/calendar/DayMessages.h"
#include "engine/calendar/Festivals.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

class FestivalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
        // The second start gives Notepad its visibility and CalMsg its owner.
        ASSERT_TRUE(RunSchemaUpgrade(*db).ok);
    }

    static FestivalCard card(const char* month, const char* day, const char* calendar, const char* name = "节日")
    {
        return {month, day, calendar, name, "说明"};
    }
    // The lines the calendar keeps under a key after a rebuild.
    std::vector<std::string> calendarLines(const std::string& key)
    {
        for (const auto& m : RebuildCalendarMessages(*db, {}, admin))
            if (m.key == key) return m.lines;
        return {};
    }

    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db;
    LoggedInUser admin = testsupport::userOf(AdminUserId, true);
};

TEST_F(FestivalsTest, CardAcceptsOnlyDaysThatExistInTheMonthOfItsCalendar)
{
    struct Case {
        FestivalCard card;
        FestivalField refusedAt;   // None: accepted
        const char* date;          // the stored day when accepted
    };
    const std::vector<Case> cases = {
        {card("02", "29", "阳历"), FestivalField::None, "02-29"},   // leap day kept for leap years
        {card("02", "30", "阳历"), FestivalField::Day, ""},
        {card("04", "30", "阳历"), FestivalField::None, "04-30"},
        {card("04", "31", "阳历"), FestivalField::Day, ""},
        {card("12", "31", "阳历"), FestivalField::None, "12-31"},   // the card's first values
        {card("02", "30", "阴历"), FestivalField::None, "02-30"},   // every lunar month may have 30 days
        {card("04", "31", "阴历"), FestivalField::Day, ""},
        {card("3", "7", "阳历"), FestivalField::None, "03-07"},     // typed with one digit
        {card(" 11 ", "09 ", "阴历"), FestivalField::None, "11-09"},
        {card("13", "01", "阳历"), FestivalField::Month, ""},
        {card("00", "01", "阳历"), FestivalField::Month, ""},
        {card("1a", "01", "阳历"), FestivalField::Month, ""},
        {card("", "01", "阳历"), FestivalField::Month, ""},
        {card("01", "0", "阳历"), FestivalField::Day, ""},
        {card("01", "001", "阳历"), FestivalField::Day, ""},
        {card("01", "-1", "阴历"), FestivalField::Day, ""},
        {card("01", "02", "农历"), FestivalField::Calendar, ""},
        {card("13", "40", "阳历", " "), FestivalField::Name, ""},    // the name is checked first
    };
    for (const auto& c : cases) {
        const std::string what = c.card.month + "/" + c.card.day + "/" + c.card.FLunar;
        const FestivalCheck check = CheckFestivalCard(*db, c.card);
        EXPECT_EQ(check.ok, c.refusedAt == FestivalField::None) << what;
        EXPECT_EQ(check.focus, c.refusedAt) << what;
        EXPECT_EQ(check.FDate, c.date) << what;
        EXPECT_EQ(check.message.empty(), check.ok) << what;
    }
    EXPECT_EQ(CheckFestivalCard(*db, card("01", "02", "阳历", "")).message, "节日名称不能为空!");
    // A refused day names the range of its month.
    EXPECT_NE(CheckFestivalCard(*db, card("04", "31", "阳历")).message.find("01到30"), std::string::npos);

    // The engine refuses what the check refuses, and writes nothing.
    const auto before = ListFestivals(*db).size();
    try {
        AddFestival(*db, card("04", "31", "阳历"));
        ADD_FAILURE() << "04-31 was added";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), CheckFestivalCard(*db, card("04", "31", "阳历")).message);
    }
    EXPECT_EQ(ListFestivals(*db).size(), before);
}

TEST_F(FestivalsTest, OneFestivalPerDayAndCalendar)
{
    // "05-01" 阳历 (劳动节) is there from the start; typed "5-1" is the same day.
    for (const auto& taken : {card("05", "01", "阳历"), card("5", "1", "阳历")}) {
        const FestivalCheck check = CheckFestivalCard(*db, taken);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.message, "当前日期出现重复，请检查!");
        EXPECT_EQ(check.focus, FestivalField::Month);
        EXPECT_THROW(AddFestival(*db, taken), Error);
    }
    // The lunar 05-01 is another day.
    AddFestival(*db, {"05", "01", "阴历", " 立夏节", "吃蛋 "});
    EXPECT_EQ(CheckFestivalCard(*db, card("05", "01", "阴历")).message, "当前日期出现重复，请检查!");

    const auto all = ListFestivals(*db);
    const auto added = std::find_if(all.begin(), all.end(), [](const Festival& f) { return f.FLunar == "阴历" && f.FDate == "05-01"; });
    ASSERT_NE(added, all.end());
    EXPECT_EQ(added->FSubject, " 立夏节");   // as typed
    EXPECT_EQ(added->FMatter, "吃蛋");
    EXPECT_EQ(db->scalarText("select FMatter from FeastSun where FDate='05-01' and FLunar='阴历'"), "吃蛋 ");
    EXPECT_EQ(calendarLines("M05-01"), (std::vector<std::string>{" 立夏节="}));
    EXPECT_EQ(calendarLines("S05-01"), (std::vector<std::string>{"劳动节="}));
}

TEST_F(FestivalsTest, DeleteRemovesOnlyThatDayOfThatCalendar)
{
    AddFestival(*db, card("05", "01", "阴历", "阴历五一"));
    const auto before = ListFestivals(*db).size();
    EXPECT_TRUE(DeleteFestival(*db, "05-01", "阳历"));
    EXPECT_FALSE(DeleteFestival(*db, "05-01", "阳历"));
    EXPECT_EQ(ListFestivals(*db).size(), before - 1);
    EXPECT_TRUE(calendarLines("S05-01").empty());
    EXPECT_EQ(calendarLines("M05-01"), (std::vector<std::string>{"阴历五一="}));
    // The day is free again.
    EXPECT_TRUE(CheckFestivalCard(*db, card("05", "01", "阳历")).ok);
}

TEST_F(FestivalsTest, LinesOfADayAndWhatTheyOpen)
{
    const char* const person = "HRH00000002";
    auto line = [&](const char* id, double amount) {
        db->prepare("insert into consume_record(recordid,Rdate,Rmoney,Rye,Paydate,Customer)"
                    " values(:id,'2024-03-05',:m,:m,'2024-03-05',:p)")
            .bind(":id", id).bind(":m", testsupport::yuan(amount)).bind(":p", person).exec();
    };
    line("SRH00000001", 100);
    line("XFH00000001", 20);
    line("JCH00000001", -50);
    auto note = [&](const char* owner, const char* subject) {
        db->prepare("insert into Notepad(NDate,NUserId,NSubject,NMatter,NType) values('2024-03-05',:u,:s,'内容','公开')")
            .bind(":u", owner).bind(":s", subject).exec();
    };
    note(person, "买菜");
    note(AdminUserId, "收入");   // a note whose subject is a kind's label
    // Notes first, then expenses, loans and income.
    RebuildCalendarMessages(*db, {{CalendarNotes, true}, {CalendarExpense, true}, {CalendarLentDue, true},
                                  {CalendarIncome, true}},
                            admin);

    struct Expect {
        const char* type;
        bool hasValue;
        const char* owner;
        DayLineOpens opens;
        const char* prefix;
    };
    const std::vector<Expect> expected = {
        {"买菜", false, person, DayLineOpens::Note, ""},
        {"收入", false, AdminUserId, DayLineOpens::Note, ""},
        {"支出", true, "", DayLineOpens::LedgerLines, "XFH%"},
        {"借出到期", true, "", DayLineOpens::DueItems, "JCH%"},
        {"收入", true, "", DayLineOpens::LedgerLines, "SRH%"},
    };
    const auto lines = DayMessageLines(*db, "2024-03-05");
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(lines[i].MDate, "2024-03-05");
        EXPECT_EQ(lines[i].MType, e.type) << i;
        EXPECT_EQ(lines[i].MValue.has_value(), e.hasValue) << i;
        EXPECT_EQ(lines[i].UserId, e.owner) << i;
        const DayLineTarget target = DayLineTargetOf(lines[i]);
        EXPECT_EQ(target.opens, e.opens) << i;
        EXPECT_EQ(target.prefix, e.prefix) << i;
    }
    EXPECT_EQ(lines[3].MValue, testsupport::yuan(-50));
    EXPECT_TRUE(DayMessageLines(*db, "2024-03-06").empty());

    // The remaining kinds, and an amount under a label that names none.
    const std::vector<std::pair<const char*, const char*>> kinds = {
        {CalendarTransfer, "BCK%"}, {CalendarBorrowedDue, "JRH%"}, {CalendarReceivableDue, "YSH%"},
        {CalendarPayableDue, "YFH%"}, {"联系人", ""}};
    for (const auto& [label, prefix] : kinds)
        EXPECT_EQ(DayLineTargetOf({"2024-03-05", label, Money(), ""}).prefix, prefix) << label;
    EXPECT_EQ(DayLineTargetOf({"2024-03-05", "联系人", Money(), ""}).opens, DayLineOpens::Nothing);

    EXPECT_EQ(DayDetailsPersonKey(admin), "%");
    EXPECT_EQ(DayDetailsPersonKey(testsupport::userOf(person, false, true)), person);
}

} // namespace
