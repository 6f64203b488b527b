// The demonstration household: believable, consistent and repeatable.
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DemoData.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/Login.h"
#include "engine/store/SchemaUpgrade.h"

namespace {

// Joins into one string the ledger's row count, money sum, highest record id and total remark
// length, plus every account's id and balance in id order. Equal digests are taken to mean the two
// fills produced the same data.
std::string ledgerDigest(engine::Database& db)
{
    return db.scalarText("select count(*)||'/'||sum(Rmoney)||'/'||max(recordid)||'/'||sum(length(remark)) from consume_record") + "|" +
           db.scalarText("select group_concat(BankId||':'||RMoney,',') from (select BankId,RMoney from BankType order by BankId)");
}

TEST(DemoData, FillsAConsistentRepeatableHousehold)
{
    testsupport::TempFolder folder;
    // Two fresh databases filled with the same options must give equal digests, so the fill
    // depends only on its options.
    auto first = testsupport::makeDatabase(folder.file("a.mdb"));
    auto second = testsupport::makeDatabase(folder.file("b.mdb"));
    engine::DemoOptions options;
    options.years = 1;
    options.endDate = "2024-05-31";
    const auto summary = engine::FillDemoData(*first, options);
    engine::FillDemoData(*second, options);

    EXPECT_EQ(ledgerDigest(*first), ledgerDigest(*second));
    EXPECT_TRUE(engine::CheckBalances(*first).ok());
    // With one year ending 2024-05-31, history starts on the first of the month one year before
    // the end month: 2023-05-01.
    EXPECT_EQ(summary.firstDate, "2023-05-01");
    EXPECT_EQ(summary.ledgerLines, first->scalarInt("select count(*) from consume_record"));
    EXPECT_GT(summary.ledgerLines, 2000);
    // Each listed record prefix must occur at least once in the ledger.
    for (const char* kind : {"XFH", "SRH", "BCK", "BTZ"})
        EXPECT_GT(first->scalarInt(std::string("select count(*) from consume_record where recordid like '") + kind + "%'"), 0) << kind;
    EXPECT_GT(first->scalarInt("select count(*) from ZCbudget where UseJe<>0"), 0);
    // Loans both ways: settled, partly repaid, overdue and still open, some with a contact.
    for (const char* kind : {"JRH", "JCH", "HJR", "HJC"})
        EXPECT_GT(first->scalarInt(std::string("select count(*) from consume_record where recordid like '") + kind + "%'"), 0) << kind;
    // Loan lines have ids starting with J. The four conditions cover, in order: settled (Rye 0),
    // partly repaid (Rye differs from Rmoney), due before the end date, and due after it.
    for (const char* loans : {"Rye=0", "Rye<>0 and Rye<>Rmoney", "Rye<>0 and Paydate<'2024-05-31'", "Rye<>0 and Paydate>'2024-05-31'"})
        EXPECT_GT(first->scalarInt(std::string("select count(*) from consume_record where substr(recordid,1,1)='J' and ") + loans), 0)
            << loans;
    // The address list must carry both kinds of open balance, yfye and ysye.
    EXPECT_GT(first->scalarInt("select count(*) from AddressList where yfye<>0"), 0);
    EXPECT_GT(first->scalarInt("select count(*) from AddressList where ysye<>0"), 0);
    // Loan lines belong to more than one person.
    EXPECT_GT(first->scalarInt("select count(distinct userid) from consume_record where substr(recordid,1,1)='J'"), 1);
    // Every demo person logs in with the documented password, and only the head of the household has advanced rights.
    ASSERT_EQ(summary.logins.size(), 4u);
    for (const auto& login : summary.logins) {
        // Each login in the summary must succeed with "123", and its admin flag must match the one
        // the summary reports.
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
    // Only the seed changes, yet the digest must differ.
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
    // The line count is a target: anything strictly between 27000 and 33000 (±10%) passes, and
    // balances must still agree.
    options.lines = 30000;
    options.endDate = "2024-05-31";
    const auto summary = engine::FillDemoData(*db, options);
    EXPECT_GT(summary.ledgerLines, 27000);
    EXPECT_LT(summary.ledgerLines, 33000);
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

} // namespace

TEST(DemoData, TheCalendarHasNotesOfBothKindsAndTheFamilysFestivals)
{
    testsupport::TempFolder folder;
    auto db = testsupport::makeDatabase(folder.file("a.mdb"));
    // The upgrade runs first so FeastSun exists with its seeded rows. That count is the baseline
    // the demo must grow.
    ASSERT_TRUE(engine::RunSchemaUpgrade(*db).ok);
    const auto seeded = db->scalarInt("select count(*) from FeastSun");
    engine::DemoOptions options;
    options.years = 1;
    options.endDate = "2024-05-31";
    engine::FillDemoData(*db, options);

    EXPECT_GT(db->scalarInt("select count(*) from FeastSun"), seeded);
    // No FDate and FLunar pair may occur twice, so the demo's festivals never duplicate seeded
    // ones.
    EXPECT_EQ(db->scalarInt("select count(*) from (select FDate, FLunar from FeastSun group by 1, 2 having count(*) > 1)"), 0);
    // With every hint kind on, the last day's month shows amounts and notes.
    engine::CalendarKindSettings kinds;
    // All six hint kinds are switched on, so notes and amounts can both reach CalMsg.
    for (const char* label : {engine::CalendarIncome, engine::CalendarExpense, engine::CalendarTransfer,
                              engine::CalendarLentDue, engine::CalendarBorrowedDue, engine::CalendarNotes})
        kinds.push_back({label, true});
    const auto head = engine::FindUserByCode(*db, "zhangwei");
    const auto daughter = engine::FindUserByCode(*db, "zihan");
    // Both users must be found before the lambdas dereference them.
    ASSERT_TRUE(head && daughter);
    // Each sees the public notes and his own private ones, not another's.
    const auto privateOf = [&](const engine::LoggedInUser& writer) {
        // Subject of one private note written by that person; an empty string means there is none.
        return db->scalarText("select NSubject from Notepad where NType='私有' and NUserId='" + writer.UserId + "' limit 1");
    };
    // CalMsg is rebuilt for the given user on every call, so each check sees only that user's
    // view. Note rows are the ones with a null MValue, matched by subject in MType within 2024.
    const auto shows = [&](const engine::LoggedInUser& user, const std::string& subject) {
        engine::RebuildCalendarMessages(*db, kinds, user);
        return db->scalarInt("select count(*) from CalMsg where MValue is null and MDate like '2024-%' and MType='" +
                             subject + "'") > 0;
    };
    const std::string publicNote = db->scalarText("select NSubject from Notepad where NType='公开' limit 1");
    ASSERT_FALSE(publicNote.empty());
    ASSERT_FALSE(privateOf(*head).empty());
    ASSERT_FALSE(privateOf(*daughter).empty());
    EXPECT_TRUE(shows(*head, publicNote));
    EXPECT_TRUE(shows(*daughter, publicNote));
    EXPECT_TRUE(shows(*head, privateOf(*head)));
    // The daughter's rebuilt calendar must not contain the head's private note.
    EXPECT_FALSE(shows(*daughter, privateOf(*head)));
    EXPECT_TRUE(shows(*daughter, privateOf(*daughter)));
    // Amounts reach the calendar too.
    EXPECT_GT(db->scalarInt("select count(*) from CalMsg where MType='支出' and MDate like '2024-05-%'"), 0);
}
