// Stored balances stay exact: a posting that would carry any of them past the
// 64-bit integer range (where SQLite would silently store a floating-point
// value) is refused with a readable message, and nothing of it is stored.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/CsvImport.h"
#include "engine/masterdata/BankAccounts.h"

#include <limits>

using namespace ledgertest;
using engine::SheetKind;

namespace {

constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();

class BalanceGuardTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        wife = person("李娜");
        card = account("工资卡");
        food = leaf("菜场");
        salary = leaf("工资", SheetKind::Income, "职业");
    }

    void setColumn(const std::string& sql, std::int64_t value)
    {
        auto st = db->prepare(sql);
        st.bind(":v", value).exec();
    }

    // Runs a posting that must be refused naming the balance; nothing may change.
    template <typename Post>
    void expectRefused(Post post, const std::string& balanceName)
    {
        const auto before = snapshot();
        try {
            post();
            ADD_FAILURE() << "the posting was stored";
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), engine::BalanceOutOfRangeMessage(balanceName));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(count("select count(*) from BankType where typeof(RMoney) not in ('integer','null')"), 0);
    }

    engine::LoggedInUser wife;
    std::string card, food, salary;
    const std::string cash = engine::CashAccountId;
};

TEST_F(BalanceGuardTest, DaySheetsTransfersAndAdjustmentsStopAtTheEdgeOfTheRange)
{
    // Income up to the very top is exact and allowed; one unit more is refused.
    setColumn("update BankType set RMoney=:v where BankId='" + card + "'", kTop - 10000);
    engine::PostDaySheet(*db, sheet(SheetKind::Income, {line(salary, yuan(1), card, wife.UserId, "2024-05-03")}), admin);
    EXPECT_EQ(balance(card).units(), kTop);
    expectRefused([&] {
        engine::PostDaySheet(*db, sheet(SheetKind::Income, {line(salary, Money::fromUnits(1), card, wife.UserId, "2024-05-04")}), admin);
    }, "帐户余额");

    // Expenses past the bottom, also when only the last line of a sheet crosses.
    setColumn("update BankType set RMoney=:v where BankId='" + cash + "'", kBottom + 15000);
    expectRefused([&] {
        engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(1), cash, wife.UserId, "2024-05-03"),
                                                             line(food, yuan(1), cash, wife.UserId, "2024-05-03")}), admin);
    }, "帐户余额");

    // A transfer into the full account, and an adjustment of it.
    engine::TransferSheet transfers;
    transfers.today = "2024-05-20";
    transfers.nowTime = "10:00:00";
    transfers.lines = {transfer(cash, card, yuan(0.01), wife.UserId, "2024-05-03")};
    expectRefused([&] { engine::PostTransferSheet(*db, transfers, admin); }, "帐户余额");
    expectRefused([&] { engine::PostBalanceAdjustment(*db, {card, yuan(0.01), "2024-05-03"}, admin); }, "帐户余额");
}

TEST_F(BalanceGuardTest, TheBudgetsUsedAmountIsGuardedToo)
{
    budget("2024年5月", food, wife.UserId, yuan(100), "提示", Money::fromUnits(kTop - 5000));
    expectRefused([&] {
        engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(1), cash, wife.UserId, "2024-05-03")}), admin);
    }, "预算的已用金额");
}

TEST_F(BalanceGuardTest, ImportRefusesTheFileThatWouldOverflowAndStoresNothing)
{
    engine::CsvImportOptions options;
    options.user = admin;
    options.kind = SheetKind::Income;
    options.today = "2024-05-20";
    options.nowTime = "08:00:00";
    // 9,999,999,999 yuan is the largest amount a line may hold: the balance
    // is one such line away from the top of the range.
    setColumn("update BankType set RMoney=:v where BankId='" + card + "'", kTop - 99'999'999'990'000 + 1);
    expectRefused([&] {
        engine::ImportDaySheetsCsv(*db, std::string(engine::CsvHeader) + "\n2024-05-02,工资,5,工资卡,李娜,\n"
                                                                            "2024-05-03,工资,9999999999,工资卡,李娜,\n",
                                   options);
    }, "帐户余额");
}

TEST_F(BalanceGuardTest, AnOlderDatabaseGetsTheGuardAtItsNextStart)
{
    // A database from before the guard: no triggers, so the sum turns into a
    // floating-point balance.
    db->exec("begin");
    auto q = db->prepare("select name from sqlite_master where type='trigger' and name like 'guard\\_%' escape '\\'");
    std::vector<std::string> guards;
    while (q.step()) guards.push_back(q.text(0));
    ASSERT_GE(guards.size(), 12u); // at least one per balance column
    for (const auto& name : guards) db->exec("drop trigger " + name);
    setColumn("update BankType set RMoney=:v where BankId='" + card + "'", kTop);
    db->exec("update BankType set RMoney=RMoney+1 where BankId='" + card + "'");
    EXPECT_EQ(db->scalarText("select typeof(RMoney) from BankType where BankId='" + card + "'"), "real");
    db->exec("rollback");

    for (const auto& name : guards) db->exec("drop trigger " + name);
    const auto result = engine::RunSchemaUpgrade(*db);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(std::find(result.stepsRun.begin(), result.stepsRun.end(), "29"), result.stepsRun.end());
    EXPECT_EQ(count("select count(*) from sqlite_master where type='trigger' and name like 'guard\\_%' escape '\\'"),
              static_cast<std::int64_t>(guards.size()));
    setColumn("update BankType set RMoney=:v where BankId='" + card + "'", kTop);
    expectRefused([&] {
        engine::PostDaySheet(*db, sheet(SheetKind::Income, {line(salary, yuan(1), card, wife.UserId, "2024-05-03")}), admin);
    }, "帐户余额");
}

} // namespace
