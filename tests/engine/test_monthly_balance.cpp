// The monthly balance of a year: which months are listed and what they sum,
// the year's boundaries, the two ways a line belongs to a person, the person
// rule, and the breakdown by person of the command line.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/queries/MonthlyBalance.h"

using namespace ledgertest;
using engine::PersonTie;

namespace {

// Fixture with two people and two accounts: the card held by li, and the cash account whose owner
// is "%", which the tests treat as held by no single person.
class MonthlyBalance : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        li = person("李娜");
        zhang = person("张子涵");
        testsupport::addAccountRow(*db, {.id = "BAK00000101", .shortName = "李娜卡", .owner = li.UserId});
        testsupport::addAccountRow(*db, {.id = "BAK00000102", .shortName = "家用现金", .owner = "%"});
    }

    // Posts one ledger line of the given kind code on an account. customer is the person the line
    // is written for, and the LinePerson tie matches against it; the amount is converted through
    // yuan() first.
    void line(const char* kind, const std::string& date, double amount, const std::string& bank, const std::string& customer)
    {
        testsupport::addLedgerLine(*db, kind, date, yuan(amount), bank, customer);
    }

    // Queries as the fixture's admin; the defaults, key "%" with the AccountHolder tie, take every
    // line whatever its person.
    std::vector<engine::MonthlyBalanceRow> query(int year, const std::string& personKey = "%",
                                                 PersonTie tie = PersonTie::AccountHolder)
    {
        return query(year, personKey, tie, admin);
    }
    // Builds the filter from the three values and runs the query as the given user, so the rights
    // tests can pass a user without rights.
    std::vector<engine::MonthlyBalanceRow> query(int year, const std::string& personKey, PersonTie tie,
                                                 const engine::LoggedInUser& by)
    {
        engine::MonthlyBalanceFilter f;
        f.year = year;
        f.personKey = personKey;
        f.tie = tie;
        return engine::QueryMonthlyBalance(*db, f, by);
    }

    engine::LoggedInUser li, zhang;
    const std::string card = "BAK00000101";
    const std::string cash = "BAK00000102";
};

// month text, income, expense, balance, transfer
using Expected = std::tuple<std::string, double, double, double, double>;

// Flattens result rows to tuples of doubles, so a whole year compares in one EXPECT_EQ with
// readable output on failure.
std::vector<Expected> flat(const std::vector<engine::MonthlyBalanceRow>& rows)
{
    std::vector<Expected> out;
    for (const auto& r : rows)
        out.emplace_back(r.month, r.income.toDouble(), r.expense.toDouble(), r.balance.toDouble(), r.transfer.toDouble());
    return out;
}

TEST_F(MonthlyBalance, ListsMonthsWithIncomeOrExpensesInsideTheYear)
{
    line("SRH", "2024-01-05", 100, card, li.UserId);
    line("SRH", "2024-01-20", 20.5, cash, zhang.UserId);
    line("XFH", "2024-01-06", 30.25, card, li.UserId);
    line("BCK", "2024-01-07", 50, card, li.UserId);
    line("BCK", "2024-01-07", -50, cash, li.UserId);
    line("BCK", "2024-01-08", 12, cash, li.UserId);
    line("XFH", "2024-02-10", 20, cash, li.UserId);      // expenses only
    line("SRH", "2024-03-31", 7, card, li.UserId);       // income only
    line("BCK", "2024-04-02", 99, card, li.UserId);      // transfers only: not listed
    line("BTZ", "2024-05-02", 500, card, li.UserId);     // other kinds are not counted
    line("JCH", "2024-05-03", -40, card, li.UserId);
    line("XFH", "2024-12-31", 1, card, li.UserId);       // the year's last day
    line("SRH", "2023-12-31", 1000, card, li.UserId);    // the years around
    line("SRH", "2025-01-01", 1000, card, li.UserId);
    line("SRH", "2024-06-01", 1000, "BAK99999999", li.UserId);   // an account that is gone

    // January traced: income is 100 + 20.5 = 120.5 and expense is 30.25, so the balance is 120.5 -
    // 30.25 = 90.25. The transfer is 50 - 50 + 12 = 12, so transfer sums the signed BCK amounts.
    // April has only a transfer and May only other kinds, so neither is listed. June's line is on
    // an account missing from the account table and is not counted either.
    EXPECT_EQ(flat(query(2024)), (std::vector<Expected>{{"2024年01月", 120.5, 30.25, 90.25, 12},
                                                         {"2024年02月", 0, 20, -20, 0},
                                                         {"2024年03月", 7, 0, 7, 0},
                                                         {"2024年12月", 0, 1, -1, 0}}));
    // monthNumber carries the month as a number beside the month text; the second listed month is
    // February.
    EXPECT_EQ(query(2024)[1].monthNumber, 2);
}

TEST_F(MonthlyBalance, AnEmptyYearHasNoRowsAndAYearOutOfRangeIsRefused)
{
    line("SRH", "2024-01-05", 100, card, li.UserId);
    EXPECT_TRUE(query(2023).empty());
    // 1900 and 2100 lie inside the allowed range, so with no lines they give an empty result
    // rather than an error.
    EXPECT_EQ(query(1900).size(), 0u);
    EXPECT_EQ(query(2100).size(), 0u);
    // Years just outside the range, and zero, must throw engine::Error whose text names the range;
    // reaching ADD_FAILURE means the call returned instead.
    for (int year : {1899, 2101, 0}) {
        try {
            query(year);
            ADD_FAILURE() << year;
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find("1900 到 2100"), std::string::npos) << e.what();
        }
    }
}

TEST_F(MonthlyBalance, ALineBelongsToItsPersonOrToItsAccountsHolder)
{
    line("SRH", "2024-03-01", 100, card, zhang.UserId);   // zhang's line on li's card
    line("SRH", "2024-03-02", 10, cash, zhang.UserId);    // zhang's line on the shared cash
    line("XFH", "2024-03-03", 1, cash, li.UserId);
    struct Case {
        PersonTie tie;
        std::string key;
        double income;
        double expense;
    };
    // Three March lines: zhang's 100 on li's card, zhang's 10 on the shared cash, and li's expense
    // of 1 on the cash. LinePerson follows the customer, so zhang gets 110. AccountHolder follows
    // the account's owner, so li gets only the 100 on his card, and zhang, who holds no account,
    // gets nothing. An income of -1 marks a case that expects no rows.
    const std::vector<Case> cases = {
        {PersonTie::LinePerson, zhang.UserId, 110, 0},
        {PersonTie::LinePerson, li.UserId, 0, 1},
        {PersonTie::AccountHolder, li.UserId, 100, 0},   // the shared cash is held by nobody in particular
        {PersonTie::AccountHolder, zhang.UserId, -1, -1},
        {PersonTie::AccountHolder, "%", 110, 1},
        {PersonTie::LinePerson, "%", 110, 1},
    };
    for (const auto& c : cases) {
        const auto rows = query(2024, c.key, c.tie);
        SCOPED_TRACE(c.key + (c.tie == PersonTie::LinePerson ? " line" : " holder"));
        if (c.income < 0) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].income, yuan(c.income));
        EXPECT_EQ(rows[0].expense, yuan(c.expense));
    }
}

TEST_F(MonthlyBalance, AUserWhoMayNotQueryOthersSeesOnlyHisOwnLines)
{
    line("SRH", "2024-03-01", 100, cash, zhang.UserId);
    line("SRH", "2024-03-02", 10, cash, li.UserId);
    engine::LoggedInUser own = li;   // neither advanced rights nor the query right
    // Without rights, the "%" key is narrowed to the user's own lines: only li's 10 of the 110.
    auto rows = query(2024, "%", PersonTie::LinePerson, own);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].income, yuan(10));
    // Asking for another person also yields the user's own 10, not an error and not zhang's 100.
    rows = query(2024, zhang.UserId, PersonTie::LinePerson, own);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].income, yuan(10));
    // With the query right, the same "%" query covers both lines: 100 + 10 = 110.
    own.CanQuery = true;
    EXPECT_EQ(query(2024, "%", PersonTie::LinePerson, own)[0].income, yuan(110));
}

TEST_F(MonthlyBalance, BreaksTheYearDownByPerson)
{
    // person() here makes a second user with zhang's name; the breakdown groups by name, so both
    // appear as one person.
    const auto namesake = person("张子涵");   // the same name as zhang: one person in the list
    testsupport::addAccountRow(*db, {.id = "BAK00000103", .shortName = "张卡", .owner = zhang.UserId});
    testsupport::addAccountRow(*db, {.id = "BAK00000104", .shortName = "张卡二", .owner = namesake.UserId});
    line("SRH", "2024-03-01", 100, card, zhang.UserId);
    line("XFH", "2024-03-02", 10, cash, li.UserId);
    line("SRH", "2024-03-03", 5, "BAK00000103", li.UserId);
    line("SRH", "2024-04-03", 6, "BAK00000104", li.UserId);
    line("BCK", "2024-05-03", 6, "BAK00000104", li.UserId);   // transfers only: no row

    // By account owner: account 103 (zhang) gives March 5 and account 104 (namesake) gives April
    // 6, both under the shared name. The cash, owned by "%", is listed as 所有 with the expense of
    // 10. li's card carries zhang's 100 under li, and the transfer on 104 adds no row.
    auto rows = engine::QueryMonthlyBalanceByPerson(*db, 2024, PersonTie::AccountHolder, admin);
    std::vector<std::tuple<std::string, std::string, double, double>> got;
    for (const auto& r : rows) got.emplace_back(r.person, r.row.month, r.row.income.toDouble(), r.row.expense.toDouble());
    using T = std::tuple<std::string, std::string, double, double>;
    EXPECT_EQ(got, (std::vector<T>{{"张子涵", "2024年03月", 5, 0},
                                   {"张子涵", "2024年04月", 6, 0},
                                   {"所有", "2024年03月", 0, 10},
                                   {"李娜", "2024年03月", 100, 0}}));

    // By line person, li sees only his own lines: March with income 5 and expense 10, then April
    // with income 6, so two rows.
    rows = engine::QueryMonthlyBalanceByPerson(*db, 2024, PersonTie::LinePerson, li);   // li sees only himself
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].person, "李娜");
    EXPECT_EQ(rows[0].row.income, yuan(5));
    EXPECT_EQ(rows[0].row.expense, yuan(10));
}

} // namespace
