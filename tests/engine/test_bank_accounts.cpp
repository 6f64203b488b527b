/*
 * Tests the bank-account master data: listing by mode and user, card checks and holders, duplicate
 * checks on new accounts, saving changed accounts, retiring or deleting, and balance adjustments.
 * Each test gets a fresh database in which the cash account BAK00000001 already exists, plus a
 * second user. Helpers create accounts through NewBankAccountCard and SaveBankAccount and read
 * stored columns back as raw text, so the tests see exactly what was written. Stored amounts use
 * 10000 units per yuan, so 1500000 is 150 yuan.
 */
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/masterdata/BankAccounts.h"
#include "engine/Edition.h"

using namespace engine;

namespace {

using testsupport::userOf;

// Members are initialised in declaration order, so tmp must come before db, whose file path it
// supplies.
class BankAccountsTest : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    const LoggedInUser admin = userOf(AdminUserId, true);

    void SetUp() override
    {
        // A non-admin user 张三 to act as account holder and as a logged-in user without rights.
        db->exec("insert into UserDoc(userid,UserCode,UserName,admin) values('HRH00000002','u2','张三',0)");
    }

    // The card from NewBankAccountCard already carries the next free id. An owner of "%" means all
    // people and is shown as 所有. Passing true saves it as a new account. A card that fails its
    // checks throws Error, which several tests rely on.
    std::string addAccount(const std::string& name, const std::string& shortName, const std::string& owner = "%",
                           bool payable = true)
    {
        BankAccountCard c = NewBankAccountCard(*db);
        c.BankName = name;
        c.ShortName = shortName;
        c.OwnerId = owner;
        c.OwnerName = owner == "%" ? "所有" : "someone";
        c.Iskzf = payable;
        SaveBankAccount(*db, c, true);
        return c.BankId;
    }

    std::string column(const std::string& id, const std::string& col)
    {
        Statement q(*db, "select " + col + " from BankType where BankId=:id");
        q.bind(":id", id);
        return q.step() ? q.text(0) : "<none>";
    }

    // Searches the admin's maintenance list; an account that is not listed fails the test and
    // yields an empty row.
    BankAccountRow rowOf(const std::string& id)
    {
        for (const auto& r : ListBankAccounts(*db, BankListMode::Maintenance, admin).rows)
            if (r.BankId == id) return r;
        ADD_FAILURE() << "not listed: " << id;
        return {};
    }

    std::vector<std::string> shortNames(BankListMode mode, const LoggedInUser& user)
    {
        std::vector<std::string> out;
        for (const auto& r : ListBankAccounts(*db, mode, user).rows) out.push_back(r.ShortName);
        return out;
    }
};

} // namespace

TEST_F(BankAccountsTest, ListsShowActiveAccountsWithHoldersAndSums)
{
    const std::string mine = addAccount("工行 6222", "工行卡", "HRH00000002");
    const std::string gone = addAccount("农行 6228", "农行卡");
    const std::string lost = addAccount("建行 6217", "建行卡", "HRH00000099");
    // Totals over the listed rows: 1500000 + 2500000 = 4000000 units = 400 yuan; Borrow 20000 = 2
    // yuan and Loan 30000 = 3 yuan. The retired 农行卡 adds nothing to them.
    db->exec("update BankType set RMoney=1500000, Borrow=20000, Loan=30000 where BankId='" + mine + "'");
    db->exec("update BankType set RMoney=2500000 where BankId='" + lost + "'");
    db->exec("update BankType set beactive=0 where BankId='" + gone + "'");

    const auto list = ListBankAccounts(*db, BankListMode::BalanceQuery, admin);
    ASSERT_EQ(list.rows.size(), 3u);
    // The retired account is missing here too. The remaining three come back in this order.
    EXPECT_EQ(shortNames(BankListMode::Maintenance, admin), (std::vector<std::string>{"工行卡", "建行卡", "现金"}));
    EXPECT_EQ(list.rows[0].OwnerName, "张三");
    EXPECT_EQ(list.rows[1].OwnerName, "所有");   // an owner that matches nobody
    EXPECT_EQ(list.rows[2].OwnerName, "所有");   // "%"
    EXPECT_EQ(list.totalRMoney, Money::fromYuan(400));
    EXPECT_EQ(list.totalBorrow, Money::fromYuan(2));
    EXPECT_EQ(list.totalLoan, Money::fromYuan(3));

    // In the balance query a user without viewing rights sees only what they
    // hold, not the accounts of all people; viewing rights show everything.
    EXPECT_EQ(shortNames(BankListMode::BalanceQuery, userOf("HRH00000002", false)),
              std::vector<std::string>{"工行卡"});
    EXPECT_EQ(shortNames(BankListMode::BalanceQuery, userOf("HRH00000002", false, true)).size(), 3u);
    EXPECT_EQ(shortNames(BankListMode::Maintenance, userOf("HRH00000002", false)).size(), 3u);
    // A user id containing quotes matches nothing instead of widening the filter.
    EXPECT_TRUE(shortNames(BankListMode::BalanceQuery, userOf("x' or '1'='1", false)).empty());
}

TEST_F(BankAccountsTest, CardChecksAndHolders)
{
    // Each case leaves one required field blank and expects that field to get the focus, with its
    // message.
    struct Case {
        const char* name;
        const char* shortName;
        const char* owner;
        BankCardField focus;
        const char* message;
    };
    const std::vector<Case> cases = {
        {" ", "卡", "所有", BankCardField::BankName, "开户行帐户名称不能为空,请确定用户编号!"},
        {"行", "", "所有", BankCardField::ShortName, "帐户简称不能为空,请确定姓名!"},
        {"行", "卡", "", BankCardField::Owner, "持有人不能为空,请选择持有人!"},
    };
    for (const auto& c : cases) {
        BankAccountCard card;
        card.BankId = "BAK00000077";
        card.BankName = c.name;
        card.ShortName = c.shortName;
        card.OwnerName = c.owner;
        // Only the case with an empty holder name also has an empty owner id.
        card.OwnerId = *c.owner ? "%" : "";
        const auto check = CheckBankAccountCard(card);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.focus, c.focus);
        EXPECT_EQ(check.message, c.message);
        EXPECT_THROW(SaveBankAccount(*db, card, true), Error);
    }
    // None of the refused saves stored the card.
    EXPECT_EQ(column("BAK00000077", "BankId"), "<none>");

    const auto holders = ListAccountHolders(*db);
    // The holder list starts with the "%" entry named 所有, and 张三 sits at index 2.
    ASSERT_EQ(holders.size(), 3u);
    EXPECT_EQ(holders[0].id, "%");
    EXPECT_EQ(holders[0].name, "所有");
    EXPECT_EQ(holders[2].name, "张三");
    EXPECT_EQ(HolderIdForName(holders, "所有"), "%");
    EXPECT_EQ(HolderIdForName(holders, "张三"), "HRH00000002");
}

TEST_F(BankAccountsTest, NewAccountsAreCheckedForDuplicatesAndStoredActive)
{
    const std::string id = addAccount("招行 6225", "招行卡", "HRH00000002", false);
    // The cash account holds 00000001, so the first added account gets 00000002.
    EXPECT_EQ(id, "BAK00000002");
    EXPECT_EQ(column(id, "beactive"), "1");
    EXPECT_EQ(column(id, "Borrow"), "0");
    EXPECT_EQ(column(id, "BankCard"), " ");
    EXPECT_EQ(column(id, "Owner"), "HRH00000002");
    EXPECT_EQ(column(id, "Iskzf"), "0");

    // Surrounding spaces are ignored when names are compared, and an empty short name gives no
    // message.
    EXPECT_EQ(CheckNewBankName(*db, " 招行 6225 "), "当前帐户出现重复!请重新填写.");
    EXPECT_EQ(CheckNewBankName(*db, "招行 0000"), "");
    EXPECT_EQ(CheckNewShortName(*db, "招行卡"), "当前帐户简称出现重复!请重新填写.");
    EXPECT_EQ(CheckNewShortName(*db, ""), "");
    EXPECT_THROW(addAccount("招行 6225", "别的卡"), Error);
    EXPECT_THROW(addAccount("别的行", "招行卡"), Error);
    // Only the cash account and the first 招行 account exist; both duplicate saves stored nothing.
    EXPECT_EQ(db->scalarInt("select count(*) from BankType"), 2);
}

TEST_F(BankAccountsTest, ChangingAnAccountKeepsItsBalancesAndTheCashAccountStaysPayable)
{
    const std::string id = addAccount("中行 4563", "中行卡");
    const BankAccountRow row = rowOf(id);
    // Postings and loans change the stored amounts while the card is open.
    db->exec("update BankType set RMoney=880000, Borrow=10000, Loan=20000 where BankId='" + id + "'");
    // The card comes from the row read before the update, so it holds the old amounts. The checks
    // below show that saving a change leaves the stored balances alone.
    BankAccountCard card = BankAccountCardFromRow(row);
    card.Remark = "工资卡";
    card.OwnerId = "HRH00000002";
    card.OwnerName = "张三";
    SaveBankAccount(*db, card, false);
    EXPECT_EQ(column(id, "RMoney"), "880000");
    EXPECT_EQ(column(id, "Borrow"), "10000");
    EXPECT_EQ(column(id, "Loan"), "20000");
    EXPECT_EQ(column(id, "beactive"), "1");
    EXPECT_EQ(column(id, "Remark"), "工资卡 ");
    EXPECT_EQ(column(id, "Owner"), "HRH00000002");

    // Another active account's short name is refused; a retired one's is not.
    card.ShortName = "现金";
    // A refused save leaves the stored short name unchanged.
    EXPECT_THROW(SaveBankAccount(*db, card, false), Error);
    EXPECT_EQ(column(id, "ShortName"), "中行卡");
    // Retiring the cash account frees its short name. It is made active again so the later steps
    // find it.
    db->exec("update BankType set beactive=0 where BankId='BAK00000001'");
    SaveBankAccount(*db, card, false);
    EXPECT_EQ(column(id, "ShortName"), "现金");
    db->exec("update BankType set beactive=1 where BankId='BAK00000001'");

    BankAccountCard cash = BankAccountCardFromRow(rowOf(CashAccountId));
    ASSERT_EQ(cash.BankId, CashAccountId);
    cash.Iskzf = false;
    cash.ShortName = "零钱";
    SaveBankAccount(*db, cash, false);
    // Even though the card asked for false, the cash account is stored as payable (-1).
    EXPECT_EQ(column(CashAccountId, "Iskzf"), "-1");
    db->exec("update BankType set Iskzf=0 where BankId='BAK00000001'");
    // Even with 0 written into the column, reading the cash account still yields a payable card.
    EXPECT_TRUE(BankAccountCardFromRow(rowOf(CashAccountId)).Iskzf);
}

TEST_F(BankAccountsTest, AccountsWithLedgerLinesAreRetiredNeverDeleted)
{
    const std::string spent = addAccount("甲行", "甲卡");
    const std::string even = addAccount("乙行", "乙卡");
    const std::string partner = addAccount("丁行", "丁卡");
    const std::string empty = addAccount("丙行", "丙卡");
    // 甲卡: an expense of 200 and an adjustment of -200: balance -400, though
    // the stored amounts sum to 0. 乙卡: an expense of 100 after an adjustment
    // of +100: balance 0. 丁卡 is named only as the other account of a
    // transfer line.
    db->exec("insert into consume_record(recordid,BankId,TreeNodeID,Rmoney) values"
             "('XFH00000001','" + spent + "',' ',2000000),('BTZ00000001','" + spent + "',' ',-2000000),"
             "('BTZ00000002','" + even + "',' ',1000000),('XFH00000002','" + even + "',' ',1000000),"
             "('BCK00000001','BAK00000001','" + partner + "',-10000)");
    // The stored balances are set to what the lines imply, so CheckBalances passes before any
    // deletion.
    db->exec("update BankType set RMoney=-4000000 where BankId='" + spent + "'");
    db->exec("update BankType set RMoney=-10000 where BankId='BAK00000001'");
    ASSERT_TRUE(CheckBalances(*db).ok());

    for (const auto& id : {spent, even, partner}) {
        SCOPED_TRACE(id);
        // Every account named by a line, even as the other side of a transfer, asks first. With
        // confirmation it is only retired: beactive and Iskzf become 0 and the row stays.
        auto r = DeleteBankAccount(*db, id, false);
        EXPECT_EQ(r.outcome, BankDeleteOutcome::NeedsQuestion);
        EXPECT_EQ(r.message, "当前帐户存在余额,如果删除将无法再使用此帐户,是否要真的删除?");
        EXPECT_EQ(column(id, "beactive"), "1");
        EXPECT_EQ(DeleteBankAccount(*db, id, true).outcome, BankDeleteOutcome::Retired);
        EXPECT_EQ(column(id, "beactive"), "0");
        EXPECT_EQ(column(id, "Iskzf"), "0");
    }
    // Their lines and balances stay, and still agree.
    EXPECT_EQ(column(spent, "RMoney"), "-4000000");
    EXPECT_EQ(db->scalarInt("select count(*) from consume_record"), 5);
    EXPECT_TRUE(CheckBalances(*db).ok());

    // An account no line refers to goes at once, without a question.
    EXPECT_EQ(DeleteBankAccount(*db, empty, false).outcome, BankDeleteOutcome::Deleted);
    EXPECT_EQ(column(empty, "BankId"), "<none>");
    // After three accounts are retired and one is deleted, both list modes show only cash.
    EXPECT_EQ(shortNames(BankListMode::Maintenance, admin), std::vector<std::string>{"现金"});
    EXPECT_EQ(shortNames(BankListMode::BalanceQuery, admin), std::vector<std::string>{"现金"});

    // The cash account is neither deleted nor retired.
    for (bool confirmed : {false, true}) {
        const auto r = DeleteBankAccount(*db, CashAccountId, confirmed);
        EXPECT_EQ(r.outcome, BankDeleteOutcome::Refused);
        EXPECT_EQ(r.message, "现金帐户是系统帐户，不能删除。");
    }
    EXPECT_EQ(column(CashAccountId, "beactive"), "1");
    EXPECT_EQ(column(CashAccountId, "Iskzf"), "-1");
}

TEST_F(BankAccountsTest, AdjustmentPostsTheLineAndTheBalanceTogether)
{
    // Cash starts at 200 yuan.
    db->exec("update BankType set RMoney=2000000 where BankId='BAK00000001'");
    // The change is parsed from text: -50 on 200 gives 150 yuan, and text that is not a number
    // gives nullopt.
    EXPECT_EQ(BalanceAfterAdjustment(Money::fromYuan(200), "-50"), Money::fromYuan(150));
    EXPECT_EQ(BalanceAfterAdjustment(Money::fromYuan(200), "abc"), std::nullopt);

    const LoggedInUser user = userOf("HRH00000002", false);
    // The first adjustment takes serial BTZ00000001. Cash goes from 200 to 150 yuan, which is
    // 1500000 units.
    const std::string no = PostBalanceAdjustment(*db, {CashAccountId, Money::fromYuan(-50), "2009-03-15"}, user);
    EXPECT_EQ(no, "BTZ00000001");
    EXPECT_EQ(column(CashAccountId, "RMoney"), "1500000");
    Statement q(*db, "select BankId,RecordType,Rmoney,Rdate,UserId,Customer,remark from consume_record"
                     " where recordid=:id");
    q.bind(":id", no);
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), CashAccountId);
    EXPECT_EQ(q.text(1), "现金余额调整");
    EXPECT_EQ(q.money(2), Money::fromYuan(-50));
    EXPECT_EQ(q.text(3), "2009-03-15");
    EXPECT_EQ(q.text(4), "HRH00000002");
    // The posting user is stored both as UserId and as Customer.
    EXPECT_EQ(q.text(5), "HRH00000002");
    EXPECT_EQ(q.text(6), " ");

    // Zero writes nothing, not even a number.
    EXPECT_EQ(PostBalanceAdjustment(*db, {CashAccountId, Money(), "2009-03-15"}, user), "");
    EXPECT_EQ(db->scalarInt("select count(*) from consume_record"), 1);
    EXPECT_EQ(db->scalarInt("select recnum from MaxSn where biaoshi='BTZ'"), 1);
    EXPECT_EQ(column(CashAccountId, "RMoney"), "1500000");
}

TEST_F(BankAccountsTest, AFailedAdjustmentChangesNothing)
{
    // This trigger makes the balance update fail after the adjustment has started, to show that
    // its line is not kept.
    db->exec("create trigger no_update before update on BankType begin select raise(abort,'locked'); end");
    EXPECT_THROW(PostBalanceAdjustment(*db, {CashAccountId, Money::fromYuan(10), "2009-03-15"}, admin), Error);
    db->exec("drop trigger no_update");
    // An unknown account and an impossible date (February 30) are refused as well.
    EXPECT_THROW(PostBalanceAdjustment(*db, {"BAK00000099", Money::fromYuan(10), "2009-03-15"}, admin), Error);
    EXPECT_THROW(PostBalanceAdjustment(*db, {CashAccountId, Money::fromYuan(10), "2009-02-30"}, admin), Error);
    EXPECT_EQ(db->scalarInt("select count(*) from consume_record"), 0);
    // No serial was taken by any of the failed attempts.
    EXPECT_EQ(db->scalarInt("select recnum from MaxSn where biaoshi='BTZ'"), 0);
    EXPECT_EQ(column(CashAccountId, "RMoney"), "0");
    // Each failure leaves no transaction open behind it.
    EXPECT_FALSE(db->inTransaction());
}
