// The six figures of the start desktop: the month and the year around a day,
// their boundaries, the kinds that count, and the person rule.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/calendar/DesktopFigures.h"
#include "engine/shell/Themes.h"

#include <array>

using namespace ledgertest;

namespace {

class DesktopFiguresTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        li = person("李娜");
        zhang = person("张子涵");
        bank = account("家用现金");
    }
    void line(const char* kind, const std::string& date, double amount, const std::string& customer)
    {
        testsupport::addLedgerLine(*db, kind, date, yuan(amount), bank, customer);
    }
    // month income, expense, balance, year income, expense, balance
    std::array<double, 6> figures(const std::string& personKey, engine::CivilDate day)
    {
        const auto f = engine::QueryDesktopFigures(*db, personKey, day);
        return {f.monthIncome.toDouble(), f.monthExpense.toDouble(), f.monthBalance.toDouble(),
                f.yearIncome.toDouble(), f.yearExpense.toDouble(), f.yearBalance.toDouble()};
    }
    engine::LoggedInUser li, zhang;
    std::string bank;
};

TEST_F(DesktopFiguresTest, MonthAndYearAroundTheDayForEverybodyAndForOnePerson)
{
    line("SRH", "2024-05-01", 100, li.UserId);      // the month's first day
    line("SRH", "2024-05-31", 20.5, zhang.UserId);  // and its last
    line("XFH", "2024-05-10", 30.25, li.UserId);
    line("XFH", "2024-05-10", 4, zhang.UserId);
    line("SRH", "2024-01-01", 7, li.UserId);        // the year's first day
    line("XFH", "2024-12-31", 1, li.UserId);        // and its last
    line("SRH", "2024-04-30", 1000, zhang.UserId);  // the month before
    line("XFH", "2024-06-01", 500, li.UserId);      // the month after
    line("SRH", "2023-12-31", 9000, li.UserId);     // the years around
    line("XFH", "2025-01-01", 9000, li.UserId);
    line("BCK", "2024-05-11", 300, li.UserId);      // other kinds do not count
    line("JCH", "2024-05-12", -40, li.UserId);

    const engine::CivilDate day{2024, 5, 15};
    EXPECT_EQ(figures("%", day), (std::array<double, 6>{120.5, 34.25, 86.25, 1127.5, 535.25, 592.25}));
    EXPECT_EQ(figures(li.UserId, day), (std::array<double, 6>{100, 30.25, 69.75, 107, 531.25, -424.25}));
    EXPECT_EQ(figures(zhang.UserId, day), (std::array<double, 6>{20.5, 4, 16.5, 1020.5, 4, 1016.5}));
    // December: the month ends where the year does.
    EXPECT_EQ(figures("%", {2024, 12, 1}), (std::array<double, 6>{0, 1, -1, 1127.5, 535.25, 592.25}));
}

TEST_F(DesktopFiguresTest, AMonthWithoutIncomeShowsZeroAndTheNegativeExpensesAsBalance)
{
    line("XFH", "2024-02-03", 45.5, li.UserId);
    EXPECT_EQ(figures(li.UserId, {2024, 2, 29}), (std::array<double, 6>{0, 45.5, -45.5, 0, 45.5, -45.5}));
    EXPECT_EQ(figures(zhang.UserId, {2024, 2, 29}), (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
}

TEST_F(DesktopFiguresTest, PersonKeyIsEverybodyOnlyForTheAdministratorAndAPatternIsNoPerson)
{
    EXPECT_EQ(engine::DesktopPersonKey(admin), "%");
    EXPECT_EQ(engine::DesktopPersonKey(li), li.UserId);
    auto canQuery = li;
    canQuery.CanQuery = true;   // viewing others' records is not the administrator's right
    EXPECT_EQ(engine::DesktopPersonKey(canQuery), li.UserId);
    // A person's key is matched as it stands: "_" or "%" inside it is no pattern.
    line("SRH", "2024-05-01", 10, li.UserId);
    EXPECT_EQ(figures(li.UserId.substr(0, li.UserId.size() - 1) + "_", {2024, 5, 1})[0], 0);
    EXPECT_THROW(engine::QueryDesktopFigures(*db, "%", {2024, 2, 30}), engine::Error);
}

TEST(Themes, FourThemesByNameWithTheirColoursAndTheStoredChoice)
{
    const auto& themes = engine::Themes();
    ASSERT_EQ(themes.size(), 4u);
    EXPECT_STREQ(themes[0].name, "Mblue");   // the default comes first
    const engine::Theme* red = engine::FindTheme("Mred");
    ASSERT_NE(red, nullptr);
    EXPECT_STREQ(red->caption, "浪漫玫瑰");
    EXPECT_EQ(red->start, 0x1B096Eu);
    EXPECT_EQ(red->end, 0x6341E5u);
    EXPECT_EQ(red->themeColour, 0xB09EF9u);
    for (const char* unknown : {"", "mred", "Mpurple", "浪漫玫瑰"}) EXPECT_EQ(engine::FindTheme(unknown), nullptr) << unknown;

    testsupport::TempFolder folder;
    engine::SettingsFile settings(folder.file("Quorvanta.ini"));
    EXPECT_EQ(engine::ReadThemeName(settings), "Mblue");
    engine::WriteThemeName(settings, "Mgreen");
    engine::SettingsFile reread(folder.file("Quorvanta.ini"));
    EXPECT_EQ(engine::ReadThemeName(reread), "Mgreen");
}

} // namespace
