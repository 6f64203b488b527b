// The demonstration household: believable, consistent and repeatable.
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DemoData.h"
#include "engine/shell/Login.h"

namespace {

std::string ledgerDigest(engine::Database& db)
{
    return db.scalarText("select count(*)||'/'||sum(Rmoney)||'/'||max(recordid)||'/'||sum(length(remark)) from consume_record") + "|" +
           db.scalarText("select group_concat(BankId||':'||RMoney,',') from (select BankId,RMoney from BankType order by BankId)");
}

TEST(DemoData, FillsAConsistentRepeatableHousehold)
{
    testsupport::TempFolder folder;
    auto first = testsupport::makeDatabase(folder.file("a.mdb"));
    auto second = testsupport::makeDatabase(folder.file("b.mdb"));
    engine::DemoOptions options;
    options.years = 1;
    options.endDate = "2024-05-31";
    const auto summary = engine::FillDemoData(*first, options);
    engine::FillDemoData(*second, options);

    EXPECT_EQ(ledgerDigest(*first), ledgerDigest(*second));
    EXPECT_TRUE(engine::CheckBalances(*first).ok());
    EXPECT_EQ(summary.firstDate, "2023-05-01");
    EXPECT_EQ(summary.ledgerLines, first->scalarInt("select count(*) from consume_record"));
    EXPECT_GT(summary.ledgerLines, 2000);
    for (const char* kind : {"XFH", "SRH", "BCK", "BTZ"})
        EXPECT_GT(first->scalarInt(std::string("select count(*) from consume_record where recordid like '") + kind + "%'"), 0) << kind;
    EXPECT_GT(first->scalarInt("select count(*) from ZCbudget where UseJe<>0"), 0);
    // Loans both ways: settled, partly repaid, overdue and still open, some with a contact.
    for (const char* kind : {"JRH", "JCH", "HJR", "HJC"})
        EXPECT_GT(first->scalarInt(std::string("select count(*) from consume_record where recordid like '") + kind + "%'"), 0) << kind;
    for (const char* loans : {"Rye=0", "Rye<>0 and Rye<>Rmoney", "Rye<>0 and Paydate<'2024-05-31'", "Rye<>0 and Paydate>'2024-05-31'"})
        EXPECT_GT(first->scalarInt(std::string("select count(*) from consume_record where substr(recordid,1,1)='J' and ") + loans), 0)
            << loans;
    EXPECT_GT(first->scalarInt("select count(*) from AddressList where yfye<>0"), 0);
    EXPECT_GT(first->scalarInt("select count(*) from AddressList where ysye<>0"), 0);
    EXPECT_GT(first->scalarInt("select count(distinct userid) from consume_record where substr(recordid,1,1)='J'"), 1);
    // Every demo person logs in with the documented password, and only the head of the household has advanced rights.
    ASSERT_EQ(summary.logins.size(), 4u);
    for (const auto& login : summary.logins) {
        const auto check = engine::CheckLogin(*first, login.code, "123");
        EXPECT_EQ(check.outcome, engine::LoginOutcome::Ok) << login.code;
        EXPECT_EQ(check.user.IsAdmin, login.isAdmin) << login.code;
    }
    // Cash and the cards stay believable: the household does not live in debt.
    EXPECT_GE(first->scalarInt("select min(RMoney) from BankType where ShortName<>'招行信用卡'"), 0);

    // A database with lines is not filled again.
    EXPECT_THROW(engine::FillDemoData(*first, options), engine::Error);

    // Another seed gives another household.
    auto third = testsupport::makeDatabase(folder.file("c.mdb"));
    options.seed = 7;
    engine::FillDemoData(*third, options);
    EXPECT_NE(ledgerDigest(*first), ledgerDigest(*third));
}

TEST(DemoData, ScalesToTheRequestedNumberOfLines)
{
    testsupport::TempFolder folder;
    auto db = testsupport::makeDatabase(folder.file("a.mdb"));
    engine::DemoOptions options;
    options.years = 2;
    options.lines = 30000;
    options.endDate = "2024-05-31";
    const auto summary = engine::FillDemoData(*db, options);
    EXPECT_GT(summary.ledgerLines, 27000);
    EXPECT_LT(summary.ledgerLines, 33000);
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

} // namespace
