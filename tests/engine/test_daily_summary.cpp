// The daily summaries: one value per day of the month (leap Februaries
// included), totals of one kind over every account, the person tied as the
// line's person or the account holder, the person rule, and the day details:
// the lines of a day and the loans and open items falling due on it.
#include "support/LedgerBuilders.h"
#include "support/LoanBuilders.h"

#include "engine/Error.h"
#include "engine/queries/DailySummary.h"

using namespace ledgertest;
using engine::DailyKind;
using engine::PersonTie;

namespace {

// Built on LedgerFixture, which supplies db, admin and the person, account, leaf and line helpers.
class DailySummary : public LedgerFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that db and admin exist before the people, accounts and
        // leaves are made.
        LedgerFixture::SetUp();
        li = person("李娜");
        zhang = person("张子涵");
        cash = account("现金");
        card = account("工资卡");
        food = leaf("买菜");
        // The salary leaf goes in the income tree; the third argument places it under its own
        // parent node.
        salary = leaf("工资", engine::SheetKind::Income, "职业");
    }

    // Posts a one-line expense day as admin. The line's person is who, so who can differ from the
    // account holder.
    void spend(const std::string& bank, const engine::LoggedInUser& who, Money amount, const std::string& date)
    {
        testsupport::postDay(*db, engine::SheetKind::Expense, {line(food, amount, bank, who.UserId, date)}, admin);
    }
    void earn(const std::string& bank, const engine::LoggedInUser& who, Money amount, const std::string& date)
    {
        testsupport::postDay(*db, engine::SheetKind::Income, {line(salary, amount, bank, who.UserId, date)}, admin);
    }

    // By default the query covers expenses for every person ("%") tied through the account holder,
    // run as admin.
    std::vector<Money> month(int year, int m, DailyKind kind = DailyKind::Expense, const std::string& key = "%",
                             PersonTie tie = PersonTie::AccountHolder)
    {
        return month(year, m, kind, key, tie, admin);
    }
    // Fills a DailySummaryFilter and returns one Money for each day of the month; index 0 is the
    // 1st.
    std::vector<Money> month(int year, int m, DailyKind kind, const std::string& key, PersonTie tie,
                             const engine::LoggedInUser& by)
    {
        engine::DailySummaryFilter f;
        f.year = year;
        f.month = m;
        f.kind = kind;
        f.personKey = key;
        f.tie = tie;
        return engine::QueryDailySummary(*db, f, by);
    }

    // Collects the record ids in the order the query returned them, so comparisons also check the
    // order.
    static std::vector<std::string> ids(const std::vector<engine::DayLine>& lines)
    {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(l.recordid);
        return out;
    }

    engine::LoggedInUser li, zhang;
    std::string cash, card, food, salary;
};

using Ids = std::vector<std::string>;

TEST_F(DailySummary, OneValuePerDayOfTheMonthZeroWithoutLines)
{
    struct Case {
        int year, month, days;
    };
    // 2000 is a leap year because it divides by 400; 1900 divides by 100 but not 400, so its
    // February has 28 days.
    for (const Case c : {Case{2024, 2, 29}, Case{2023, 2, 28}, Case{2000, 2, 29}, Case{1900, 2, 28}, Case{2024, 4, 30},
                         Case{2024, 12, 31}}) {
        const auto days = month(c.year, c.month);
        ASSERT_EQ(days.size(), static_cast<std::size_t>(c.days)) << c.year << "-" << c.month;
        for (Money d : days) EXPECT_TRUE(d.isZero()) << c.year << "-" << c.month;
    }
    // The last day of a leap February is a column like any other.
    spend(cash, li, yuan(12.5), "2024-02-29");
    // On the 29th day the value sits at index 28, the last of the 29 values.
    const auto feb = month(2024, 2);
    EXPECT_EQ(feb.back(), yuan(12.5));
    // The 1st of March stays zero, so a leap-day amount does not spill into the next month.
    EXPECT_TRUE(month(2024, 3).front().isZero());
}

TEST_F(DailySummary, DayTotalsOfOneKindOverEveryAccount)
{
    spend(cash, li, yuan(10.25), "2024-03-05");
    spend(card, zhang, yuan(4.75), "2024-03-05");   // another account, another person
    spend(card, li, yuan(99), "2024-03-31");
    spend(cash, li, yuan(1), "2024-02-29");           // the neighbouring months stay out
    spend(cash, li, yuan(2), "2024-04-01");
    earn(card, li, yuan(5000), "2024-03-05");         // income is the other kind

    // Index 4 is the 5th, where 10.25 + 4.75 = 15 is summed over both accounts and both persons.
    // Index 30 is the 31st.
    const auto expenses = month(2024, 3);
    ASSERT_EQ(expenses.size(), 31u);
    // A default-constructed Money starts at zero; every other day must add up to nothing.
    Money rest;
    for (std::size_t i = 0; i < expenses.size(); ++i)
        if (i != 4 && i != 30) rest += expenses[i];
    EXPECT_EQ(expenses[4], yuan(15));
    EXPECT_EQ(expenses[30], yuan(99));
    EXPECT_TRUE(rest.isZero());

    // The income total of 5000 on the 5th appears only under the Income kind.
    const auto income = month(2024, 3, DailyKind::Income);
    EXPECT_EQ(income[4], yuan(5000));
    EXPECT_TRUE(income[30].isZero());
}

TEST_F(DailySummary, PersonAsTheLinesPersonOrTheAccountHolder)
{
    // li spends from an account zhang holds; the household cash belongs to nobody in particular.
    db->exec("update BankType set Owner='" + zhang.UserId + "' where BankId='" + card + "'");
    spend(card, li, yuan(30), "2024-03-10");
    spend(cash, li, yuan(7), "2024-03-10");

    struct Case {
        std::string key;
        PersonTie tie;
        Money expected;
    };
    // With LinePerson, li has 30 + 7 = 37. With AccountHolder, only the card counts, so zhang has
    // 30 and li has 0. The key "%" takes both lines under either tie.
    const std::vector<Case> cases = {
        {li.UserId, PersonTie::LinePerson, yuan(37)},    {zhang.UserId, PersonTie::LinePerson, yuan(0)},
        {li.UserId, PersonTie::AccountHolder, yuan(0)},  {zhang.UserId, PersonTie::AccountHolder, yuan(30)},
        {"%", PersonTie::LinePerson, yuan(37)},          {"%", PersonTie::AccountHolder, yuan(37)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(month(2024, 3, DailyKind::Expense, c.key, c.tie)[9], c.expected)
            << c.key << " tie " << static_cast<int>(c.tie);
        // The day detail uses an unpadded date, and its lines must add up to the summary's value
        // for the same person and tie.
        const auto lines = engine::DayLines(*db, "2024-3-10", c.key, c.tie, "XFH%", admin);
        Money sum;
        for (const auto& l : lines) sum += l.Rmoney;
        EXPECT_EQ(sum, c.expected) << "detail of " << c.key;
    }
}

TEST_F(DailySummary, UserWithoutRightsOnlyEverSeesHisOwnLines)
{
    spend(cash, li, yuan(3), "2024-03-10");
    spend(cash, zhang, yuan(40), "2024-03-10");
    engine::LoggedInUser plain = li;
    plain.IsAdmin = false;
    plain.CanQuery = false;
    // Without the admin and query rights his own id replaces the key, so "%" and even zhang's id
    // both give his 3.
    EXPECT_EQ(month(2024, 3, DailyKind::Expense, "%", PersonTie::LinePerson, plain)[9], yuan(3));
    EXPECT_EQ(month(2024, 3, DailyKind::Expense, zhang.UserId, PersonTie::LinePerson, plain)[9], yuan(3));
    // A pattern without "%" also selects the day's lines.
    EXPECT_EQ(ids(engine::DayLines(*db, "2024-03-10", "%", PersonTie::LinePerson, "XFH", plain)).size(), 1u);
    // The query right lets him look at everybody.
    plain.CanQuery = true;
    // The query right alone is enough to see zhang's 40 as well: 3 + 40 = 43.
    EXPECT_EQ(month(2024, 3, DailyKind::Expense, "%", PersonTie::LinePerson, plain)[9], yuan(43));
}

TEST_F(DailySummary, DayTextsAreReadWithOrWithoutLeadingZeros)
{
    // Month and day are zero-padded and surrounding spaces are trimmed.
    for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{
             {"2009-3-15", "2009-03-15"}, {"2009-03-05", "2009-03-05"}, {" 2024-2-29 ", "2024-02-29"}})
        EXPECT_EQ(engine::NormalizeDayText(typed), stored) << typed;
    // Refused texts include impossible days, slashes, a missing day, trailing text, and a year or
    // month of the wrong digit count.
    for (const char* bad : {"2009-2-30", "2023-2-29", "2009/3/15", "2009-3-", "2009-13-1", "abc", "", "2009-3-15x",
                            "209-3-15", "2009-003-15"})
        EXPECT_THROW(engine::NormalizeDayText(bad), engine::Error) << bad;
    // Months outside 1 to 12 are refused rather than giving an empty list.
    EXPECT_THROW(month(2024, 13), engine::Error);
    EXPECT_THROW(month(2024, 0), engine::Error);
}

TEST_F(DailySummary, DayLinesListEveryAccountOfTheKindAndNothingForAnEmptyDay)
{
    spend(cash, li, yuan(10), "2024-03-05");
    spend(card, zhang, yuan(20), "2024-03-05");
    spend(card, li, yuan(5), "2024-03-06");
    earn(card, li, yuan(800), "2024-03-05");

    // Only expense lines of the 5th come back. They come from both accounts and list the cash line
    // before the card line. The 800 of income and the line of the 6th stay out.
    const auto lines = engine::DayLines(*db, "2024-3-5", "%", PersonTie::LinePerson, "XFH%", admin);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Rtype, "XFH");
    EXPECT_EQ(lines[0].Rdate, "2024-03-05");
    EXPECT_EQ(lines[0].recordtype, "买菜");
    EXPECT_EQ(lines[0].Rmoney, yuan(10));
    EXPECT_EQ(lines[0].ShortName, "现金");
    EXPECT_EQ(lines[0].username, "李娜");
    EXPECT_EQ(lines[1].ShortName, "工资卡");
    EXPECT_EQ(lines[1].username, "张子涵");

    const auto income = engine::DayLines(*db, "2024-03-05", "%", PersonTie::LinePerson, "SRH", admin);
    ASSERT_EQ(income.size(), 1u);
    EXPECT_EQ(income[0].Rmoney, yuan(800));

    EXPECT_TRUE(engine::DayLines(*db, "2024-03-07", "%", PersonTie::LinePerson, "XFH%", admin).empty());
    // A kind pattern that is not one of the accepted forms is refused with engine::Error.
    EXPECT_THROW(engine::DayLines(*db, "2024-03-05", "%", PersonTie::LinePerson, "X%' or '1", admin), engine::Error);
    EXPECT_THROW(engine::DayLines(*db, "2024-3-32", "%", PersonTie::LinePerson, "XFH", admin), engine::Error);

    // A line of somebody no longer in the people list is still one of the
    // day's lines, as it is in the day's total.
    db->exec("delete from UserDoc where userid='" + zhang.UserId + "'");
    // The deleted person's line still counts, in the day's detail and in the month total of 10 +
    // 20.
    EXPECT_EQ(engine::DayLines(*db, "2024-3-5", "%", PersonTie::LinePerson, "XFH", admin).size(), 2u);
    EXPECT_EQ(month(2024, 3)[4], yuan(30));
}

TEST_F(DailySummary, DueItemsAreTheOpenLoansAndOpenItemsOfTheDay)
{
    // The 100 lent less the 40 repaid leaves 60 outstanding. The 30 loan repaid in full is not due
    // any more.
    const std::string lent = testsupport::addLoan(*db, {"JCH", li.UserId, yuan(100), "2024-03-01", "2024-06-15", card});
    testsupport::addRepayment(*db, lent, yuan(40), "2024-04-01");
    const std::string settled = testsupport::addLoan(*db, {"JCH", li.UserId, yuan(30), "2024-03-02", "2024-06-15", card});
    testsupport::addRepayment(*db, settled, yuan(30), "2024-04-02");
    const std::string zhangs = testsupport::addLoan(*db, {"JCH", zhang.UserId, yuan(8), "2024-03-03", "2024-06-15", card});
    // The only difference is the due date, which is one day later, so this loan stays out of the
    // 15th.
    testsupport::addLoan(*db, {"JCH", li.UserId, yuan(9), "2024-03-03", "2024-06-16", card});   // another day
    const std::string borrowed = testsupport::addLoan(*db, {"JRH", li.UserId, yuan(250), "2024-03-04", "2024-06-15", card});
    testsupport::addOpenItem(*db, "YSH00000001", li.UserId, yuan(70), yuan(70), "2024-06-15");
    // The fifth argument is what remains open; at zero the item is settled and stays out.
    testsupport::addOpenItem(*db, "YSH00000002", li.UserId, yuan(50), yuan(0), "2024-06-15");   // settled

    const auto lentDue = engine::DayDueItems(*db, "2024-6-15", "%", "JCH%", admin);
    // Under "%", zhang's loan is due as well, listed after li's.
    EXPECT_EQ(ids(lentDue), (Ids{lent, zhangs}));
    // The amount is what is still outstanding, as stored (money lent is negative).
    EXPECT_EQ(lentDue[0].Rmoney, yuan(-60));
    EXPECT_EQ(lentDue[0].Rdate, "2024-06-15");
    EXPECT_EQ(lentDue[0].ShortName, "工资卡");
    EXPECT_EQ(lentDue[0].username, "李娜");
    // A person's id narrows the list to that person's loans.
    EXPECT_EQ(ids(engine::DayDueItems(*db, "2024-06-15", li.UserId, "JCH", admin)), (Ids{lent}));

    const auto borrowedDue = engine::DayDueItems(*db, "2024-06-15", "%", "JRH%", admin);
    EXPECT_EQ(ids(borrowedDue), (Ids{borrowed}));
    EXPECT_EQ(borrowedDue[0].Rmoney, yuan(250));

    const auto items = engine::DayDueItems(*db, "2024-06-15", "%", "YSH%", admin);
    EXPECT_EQ(ids(items), (Ids{"YSH00000001"}));
    EXPECT_EQ(items[0].Rmoney, yuan(70));
    EXPECT_EQ(items[0].recordtype, "货款");
    // An open item is tied to no account, so its account short name is empty.
    EXPECT_TRUE(items[0].ShortName.empty());
    EXPECT_TRUE(engine::DayDueItems(*db, "2024-06-15", "%", "YFH%", admin).empty());
    EXPECT_TRUE(engine::DayDueItems(*db, "2024-06-14", "%", "JCH%", admin).empty());

    // Due items accept only loan and open-item patterns; an expense pattern is refused.
    EXPECT_THROW(engine::DayDueItems(*db, "2024-06-15", "%", "XFH%", admin), engine::Error);
}

} // namespace
