// The per-person shares of income and expenses over a range of days: totals
// per name, shares of the grand total that add up to 100, the range's
// boundaries, lines of people who are gone, an empty range and bad dates.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/queries/PersonShares.h"

#include <numeric>

using namespace ledgertest;

namespace {

class PersonShares : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        li = person("李娜");
        zhang = person("张子涵");
        wang1 = person("王芳");
        wang2 = person("王芳");
    }

    void line(const char* kind, const std::string& date, double amount, const std::string& customer)
    {
        testsupport::addLedgerLine(*db, kind, date, yuan(amount), "BAK00000001", customer);
    }

    static double percentSum(const engine::PersonShareList& list)
    {
        return std::accumulate(list.rows.begin(), list.rows.end(), 0.0,
                               [](double s, const engine::PersonShareRow& r) { return s + r.percent; });
    }

    engine::LoggedInUser li, zhang, wang1, wang2;
};

TEST_F(PersonShares, TotalsPerNameWithSharesOfTheGrandTotal)
{
    line("SRH", "2024-01-01", 100, li.UserId);      // the first day
    line("SRH", "2024-03-31", 200.01, li.UserId);   // the last day
    line("SRH", "2024-02-01", 100, zhang.UserId);
    line("SRH", "2024-02-02", 60, wang1.UserId);    // two people of one name: one row
    line("SRH", "2024-02-03", 40, wang2.UserId);
    line("XFH", "2024-02-03", 33.33, zhang.UserId);
    line("XFH", "2024-02-04", 66.67, li.UserId);
    line("BCK", "2024-02-05", 500, li.UserId);      // neither income nor expense
    line("SRH", "2023-12-31", 1000, li.UserId);     // outside the range
    line("SRH", "2024-04-01", 1000, zhang.UserId);

    const auto shares = engine::QueryPersonShares(*db, "2024-01-01", "2024-03-31");
    using Row = std::tuple<std::string, engine::Money>;
    std::vector<Row> income;
    for (const auto& r : shares.income.rows) income.emplace_back(r.name, r.amount);
    EXPECT_EQ(income, (std::vector<Row>{{"李娜", yuan(300.01)}, {"张子涵", yuan(100)}, {"王芳", yuan(100)}}));
    EXPECT_EQ(shares.income.total, yuan(500.01));
    EXPECT_NEAR(shares.income.rows[0].percent, 30001.0 / 500.01, 1e-9);
    EXPECT_NEAR(percentSum(shares.income), 100.0, 1e-9);

    ASSERT_EQ(shares.expense.rows.size(), 2u);
    EXPECT_EQ(shares.expense.rows[0].name, "李娜");
    EXPECT_NEAR(shares.expense.rows[0].percent, 66.67, 1e-9);
    EXPECT_NEAR(shares.expense.rows[1].percent, 33.33, 1e-9);
}

TEST_F(PersonShares, ARangeWithoutIncomeHasNoRowsAndLinesOfPeopleWhoAreGoneCountInTheTotal)
{
    line("XFH", "2024-02-04", 75, li.UserId);
    line("XFH", "2024-02-04", 25, "HRH99999999");   // nobody any more
    const auto shares = engine::QueryPersonShares(*db, "2024-02-01", "2024-02-29");
    EXPECT_TRUE(shares.income.rows.empty());
    EXPECT_TRUE(shares.income.total.isZero());
    EXPECT_EQ(shares.expense.total, yuan(100));
    ASSERT_EQ(shares.expense.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(shares.expense.rows[0].percent, 75.0);

    // Amounts that cancel out: a total of zero gives shares of 0, never a division by zero.
    line("SRH", "2024-02-05", 10, li.UserId);
    line("SRH", "2024-02-06", -10, zhang.UserId);
    for (const auto& r : engine::QueryPersonShares(*db, "2024-02-01", "2024-02-29").income.rows)
        EXPECT_EQ(r.percent, 0.0) << r.name;
}

TEST_F(PersonShares, RefusesDaysThatAreNoDaysAndARangeBackwards)
{
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"2024-02-30", "2024-03-01"}, {"2024-01-01", "明天"}, {"", "2024-01-01"}, {"2024-03-01", "2024-02-01"}}) {
        EXPECT_THROW(engine::QueryPersonShares(*db, from, to), engine::Error) << from << " " << to;
    }
    EXPECT_NO_THROW(engine::QueryPersonShares(*db, "2024-03-01", "2024-03-01"));
}

} // namespace
