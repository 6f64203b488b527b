// Bank transfers and the change of a balance adjustment.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/AdjustmentVoucher.h"
#include "engine/ledger/BalanceChecker.h"

using namespace ledgertest;

namespace {

// Each test starts with the cash account and a card account opened with 1000 yuan.
class TransferTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        card = account("工资卡", true, yuan(1000));
    }
    // Fixes today's date to 2024-05-20, later in the same month as the May dates in these tests,
    // so the cross-month rule only applies where a test sets another date.
    engine::TransferSheet sheetOf(std::vector<engine::TransferLine> lines)
    {
        engine::TransferSheet s;
        s.lines = std::move(lines);
        s.today = "2024-05-20";
        s.nowTime = "09:00:00";
        return s;
    }
    std::string card;
    const std::string cash = engine::CashAccountId;
};

TEST_F(TransferTest, ATransferIsAPairPointingAtEachOther)
{
    // A single line gives two records, numbered one after the other: the outgoing one on cash and
    // the incoming one on the card.
    const auto numbers = engine::PostTransferSheet(*db, sheetOf({transfer(cash, card, yuan(100), admin.UserId, "2024-05-03")}), admin);
    ASSERT_EQ(numbers, (std::vector<std::string>{"BCK00000001", "BCK00000002"}));
    EXPECT_EQ(balance(cash), yuan(-100));
    EXPECT_EQ(balance(card), yuan(1100));
    // Reads the pair back in record order, so that the outgoing record comes first.
    auto q = db->prepare("select recordid,BankId,TreeNodeID,TypeId,RecordType,Rmoney from consume_record"
                         " where recordid like 'BCK%' order by recordid");
    // On each record TreeNodeID names the other account and TypeId holds the partner record's
    // number; the outgoing record holds the negative amount.
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(1), cash);
    EXPECT_EQ(q.text(2), card);
    EXPECT_EQ(q.text(3), "BCK00000002");
    EXPECT_EQ(q.text(4), "现金 转到 工资卡");
    EXPECT_EQ(q.money(5), yuan(-100));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(1), card);
    EXPECT_EQ(q.text(2), cash);
    EXPECT_EQ(q.text(3), "BCK00000001");
    EXPECT_EQ(q.money(5), yuan(100));

    // Loading the day shows the pair again as one line with account names rather than ids, and
    // marks the sheet as an edit of existing records.
    const auto loaded = engine::LoadTransferSheet(*db, "2024-05-03", admin);
    ASSERT_TRUE(loaded.Modifying);
    ASSERT_EQ(loaded.lines.size(), 1u);
    EXPECT_EQ(loaded.lines[0].frombank, "现金");
    EXPECT_EQ(loaded.lines[0].tobank, "工资卡");
    EXPECT_EQ(loaded.lines[0].Rmoney, yuan(100));
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

// Two pairs take the numbers 1 to 4; saving the loaded day takes all four back and writes new
// pairs starting at 5.
TEST_F(TransferTest, SavingALoadedDayUnchangedRenumbersThePairsOnly)
{
    engine::PostTransferSheet(*db, sheetOf({transfer(cash, card, yuan(100), admin.UserId, "2024-05-03"),
                                            transfer(card, cash, yuan(30), admin.UserId, "2024-05-03")}),
                              admin);
    auto loaded = engine::LoadTransferSheet(*db, "2024-05-03", admin);
    loaded.today = "2024-05-20";
    const auto numbers = engine::PostTransferSheet(*db, loaded, admin);
    EXPECT_EQ(numbers.front(), "BCK00000005");
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'BCK%'"), 4);
    // The balances do not change with the new numbers: cash is -100 + 30 = -70 and the card is
    // 1000 + 100 - 30 = 1070.
    EXPECT_EQ(balance(cash), yuan(-70));
    EXPECT_EQ(balance(card), yuan(1070));
}

TEST_F(TransferTest, OnePairFromTheFlowListReplacesOnlyThatPair)
{
    engine::PostTransferSheet(*db, sheetOf({transfer(cash, card, yuan(100), admin.UserId, "2024-05-03"),
                                            transfer(card, cash, yuan(30), admin.UserId, "2024-05-03")}),
                              admin);
    // Opened through the outgoing line of the second pair.
    auto one = engine::LoadTransferSheet(*db, "2024-05-03", admin, "BCK00000003");
    // Loading with a record number gives only that record's pair, here the second pair of 30.
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0].Rmoney, yuan(30));
    one.lines[0].Rmoney = yuan(50);
    one.today = "2024-05-20";
    engine::PostTransferSheet(*db, one, admin);
    // The first pair keeps its numbers, and only the pair that was opened is replaced: cash is
    // -100 + 50 = -50 and the card is 1000 + 100 - 50 = 1050.
    EXPECT_EQ(count("select count(*) from consume_record where recordid in ('BCK00000001','BCK00000002')"), 2);
    EXPECT_EQ(balance(cash), yuan(-50));
    EXPECT_EQ(balance(card), yuan(1050));
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

TEST_F(TransferTest, ALoadShowsPairsOnMissingAccountsAndASaveTakesBackOnlyWhatItShowed)
{
    // A second account, used here so it can be deleted later while transfers still point at it.
    const std::string passbook = account("旧存折");
    engine::PostTransferSheet(*db, sheetOf({transfer(cash, card, yuan(100), admin.UserId, "2024-05-03"),
                                            transfer(cash, passbook, yuan(50), admin.UserId, "2024-05-03")}),
                              admin);
    // The account's row is removed, but its transfer records stay.
    db->exec("delete from BankType where BankId='" + passbook + "'");
    // An outgoing line of the day whose partner is lost: no load shows it.
    db->exec("insert into consume_record(recordid,BankId,TreeNodeID,TypeId,RecordType,Rmoney,Rdate,userid,Customer,remark)"
             " values('BCK00000009','" + cash + "','" + card + "','BCK00000099','现金 转到 工资卡',-70000,'2024-05-03',"
             "'HRH00000001','HRH00000001',' ')");
    // The balance of cash is moved by the same amount, so the books stay consistent with the
    // hand-written record.
    db->exec("update BankType set RMoney=RMoney-70000 where BankId='" + cash + "'");

    auto loaded = engine::LoadTransferSheet(*db, "2024-05-03", admin);
    loaded.today = "2024-05-20";
    ASSERT_EQ(loaded.lines.size(), 2u);
    EXPECT_EQ(loaded.lines[1].frombank, "现金");
    // A pair whose account no longer exists is still shown: its name is the account id with the
    // suffix (帐户不存在), and the id is kept in tobankid.
    EXPECT_EQ(loaded.lines[1].tobank, passbook + "(帐户不存在)");
    EXPECT_EQ(loaded.lines[1].tobankid, passbook);
    EXPECT_EQ(loaded.lines[1].Rmoney, yuan(50));

    // Saved unchanged, the pair on the missing account is refused, not dropped.
    const auto before = snapshot();
    // Saving the sheet unchanged is refused as a whole, and the snapshot shows that nothing was
    // written.
    EXPECT_THROW(engine::PostTransferSheet(*db, loaded, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);

    // Without that line the save takes its pair back; the unseen line stays.
    loaded.lines.pop_back();
    // The sheet still shows both pairs that were loaded, so the save takes back records 1 to 4 and
    // writes only the remaining line, as records 5 and 6.
    engine::PostTransferSheet(*db, loaded, admin);
    // Cash is -100 for the new pair plus the amount of the unseen record 9, which stays; the card
    // is back at 1000 + 100.
    EXPECT_EQ(balance(cash), yuan(-107));
    EXPECT_EQ(balance(card), yuan(1100));
    EXPECT_EQ(db->scalarText("select group_concat(recordid) from (select recordid from consume_record"
                             " where recordid like 'BCK%' order by recordid)"),
              "BCK00000005,BCK00000006,BCK00000009");
}

TEST_F(TransferTest, TransferToItselfCancelsOutAndBadLinesRollBack)
{
    // Money going from the card to the card leaves its balance at 1000.
    engine::PostTransferSheet(*db, sheetOf({transfer(card, card, yuan(10), admin.UserId, "2024-05-03")}), admin);
    EXPECT_EQ(balance(card), yuan(1000));

    const auto before = snapshot();
    // The second line points at an account that does not exist, so the whole sheet has to fail and
    // the valid first line must not stay behind.
    auto bad = sheetOf({transfer(cash, card, yuan(5), admin.UserId, "2024-05-04"),
                        transfer(cash, "BAK99999999", yuan(5), admin.UserId, "2024-05-04")});
    EXPECT_THROW(engine::PostTransferSheet(*db, bad, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);

    // A line with an empty amount fails the amount check first; once an amount is set, the missing
    // target account is reported instead.
    engine::TransferLine zero = transfer(cash, card, Money(), admin.UserId, "2024-05-04");
    const auto problem = engine::CheckTransferLine(zero);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->message, "请填写金额！");
    zero.tobankid.clear();
    zero.Rmoney = yuan(3);
    EXPECT_EQ(engine::CheckTransferLine(zero)->message, "请填写转入帐户！");
    EXPECT_EQ(engine::NoTransfersMessage("2024-05-04"), "2024-05-04 您没有录入任何转帐记录。");
}

TEST_F(TransferTest, CrossMonthRuleAppliesToTransfers)
{
    const auto wife = person("李娜");
    // The transfer is entered by the person it belongs to, not by the admin, on 2024-04-03.
    engine::PostTransferSheet(*db, sheetOf({transfer(cash, card, yuan(10), wife.UserId, "2024-04-03")}), wife);
    auto loaded = engine::LoadTransferSheet(*db, "2024-04-03", wife);
    // A later date in another month makes the save of an April transfer fall under the cross-month
    // rule for this user.
    loaded.today = "2024-05-02";
    EXPECT_EQ(engine::CheckTransferSave(loaded, wife), std::optional<std::string>(engine::CrossMonthMessage));
    EXPECT_THROW(engine::PostTransferSheet(*db, loaded, wife), engine::Error);

    // Nor may a transfer of this month be moved into the last one.
    engine::PostTransferSheet(*db, sheetOf({transfer(cash, card, yuan(5), wife.UserId, "2024-05-01")}), wife);
    auto thisMonth = engine::LoadTransferSheet(*db, "2024-05-01", wife);
    thisMonth.today = "2024-05-02";
    // Moving the date of a May transfer back into April is refused in the same way, and nothing is
    // changed.
    thisMonth.lines[0].Rdate = "2024-04-30";
    const auto before = snapshot();
    EXPECT_EQ(engine::CheckTransferSave(thisMonth, wife), std::optional<std::string>(engine::CrossMonthMessage));
    EXPECT_THROW(engine::PostTransferSheet(*db, thisMonth, wife), engine::Error);
    EXPECT_EQ(snapshot(), before);
}

// One balance-adjustment case: the opening amount, the new amount, the new date, and the expected
// change of the balance, which is changed minus former.
struct AdjustCase {
    const char* name;
    double former, changed;
    const char* newDate;
    double balanceChange;
};

class AdjustmentTest : public LedgerFixture, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustmentTest, ChangeMovesTheBalanceByTheDifference)
{
    const auto c = GetParam();
    const std::string card = account("工资卡", true, yuan(c.former)); // opening line BTZ00000001
    const Money before = balance(card);
    // BTZ00000001 is the opening line written when the card account is created; the change has to
    // report success.
    ASSERT_TRUE(engine::ChangeBalanceAdjustment(*db, {"BTZ00000001", card, c.newDate, yuan(c.changed)}));
    EXPECT_EQ(balance(card) - before, yuan(c.balanceChange));
    EXPECT_EQ(db->scalarText("select Rdate from consume_record where recordid='BTZ00000001'"), c.newDate);
    // count() returns the first column of the row, so it compares the stored amount with the units
    // of the new amount.
    EXPECT_EQ(count("select Rmoney from consume_record where recordid='BTZ00000001'"), yuan(c.changed).units());
    EXPECT_TRUE(engine::CheckBalances(*db).ok());
}

// Lower: 150 - 200 = -50. Date only: the amount stays the same, so the change is 0. Sign change:
// 20 - (-80) = +100.
INSTANTIATE_TEST_SUITE_P(Cases, AdjustmentTest,
                         ::testing::Values(AdjustCase{"lower", 200, 150, "2024-01-01", -50},
                                           AdjustCase{"date only", 200, 200, "2024-02-15", 0},
                                           AdjustCase{"sign change", -80, 20, "2024-01-01", 100}),
                         [](const auto& info) { return std::string(info.param.name[0] == 'l' ? "Lower" : info.param.name[0] == 'd' ? "DateOnly" : "SignChange"); });

TEST_F(TransferTest, AdjustmentChangeRefusesOtherLinesAndBadInput)
{
    engine::PostTransferSheet(*db, sheetOf({transfer(cash, card, yuan(10), admin.UserId, "2024-05-03")}), admin);
    const auto before = snapshot();
    // A transfer record is not a balance adjustment, so the call returns false instead of
    // throwing.
    EXPECT_FALSE(engine::ChangeBalanceAdjustment(*db, {"BCK00000001", cash, "2024-05-03", yuan(99)}));
    // A month that does not exist, the adjustment line paired with the wrong account, and a record
    // number that does not exist each have to throw, and none of them may change anything.
    EXPECT_THROW(engine::ChangeBalanceAdjustment(*db, {"BTZ00000001", card, "2024-13-01", yuan(5)}), engine::Error);
    EXPECT_THROW(engine::ChangeBalanceAdjustment(*db, {"BTZ00000001", cash, "2024-05-01", yuan(5)}), engine::Error);
    EXPECT_THROW(engine::ChangeBalanceAdjustment(*db, {"BTZ00000077", card, "2024-05-01", yuan(5)}), engine::Error);
    EXPECT_EQ(snapshot(), before);
}

} // namespace
