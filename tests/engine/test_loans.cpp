// Loans (JRH borrowed, JCH lent) and their repayments (HJR, HJC): the lines
// stored, the balances moved, the change of a loaded day, and the refusals.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/loans/LoanSheets.h"

#include <functional>

using namespace ledgertest;
using engine::LoanMode;

namespace {

// Fixture for loan and repayment sheets. Each test starts with one account named 工资卡 holding 1000
// and one contact, TXH00000001, whose four balance columns are all zero. Every amount asserted
// below is reckoned from those starting values.
class LoanTest : public LedgerFixture {
protected:
    // Runs the base setup first, so db and admin exist before the account and contact rows are
    // added.
    void SetUp() override
    {
        LedgerFixture::SetUp();
        card = account("工资卡", true, yuan(1000));
        db->exec("insert into AddressList(Linkid,LinkCode,Linkman,ysye,yfye,usye,ufye) values('TXH00000001','c1','老王',0,0,0,0)");
    }

    // Builds a valid sheet row on the fixture account with a fixed planned repayment day of
    // 2024-12-31. A test breaks one field of it to hit one check. The contact and person are
    // optional, so the same helper makes rows with and without a contact.
    engine::LoanLine loan(Money amount, const std::string& date = "2024-05-03", const std::string& linkId = {},
                          const std::string& personId = engine::AdminUserId)
    {
        engine::LoanLine l;
        l.Rmoney = amount;
        l.BankId = card;
        l.Rdate = date;
        l.Paydate = "2024-12-31";
        l.Customer = personId;
        l.Linkid = linkId;
        l.remark = "测试";
        return l;
    }
    // Wraps rows in a sheet whose save day is 2024-05-20. That is the same month as the 2024-05-03
    // loans, so the cross-month rule does not fire. Its time, 09:00:00, is what the stored Rtime
    // is checked against.
    engine::LoanSheet loans(LoanMode mode, std::vector<engine::LoanLine> lines)
    {
        engine::LoanSheet s;
        s.mode = mode;
        s.lines = std::move(lines);
        s.today = "2024-05-20";
        s.nowTime = "09:00:00";
        return s;
    }
    // Repays part of each loan (the whole rest when amount is empty), as a pick
    // and a typed amount do.
    std::vector<std::string> repay(LoanMode mode, std::vector<std::string> loanIds, std::optional<Money> amount = {},
                                   const engine::LoggedInUser* by = nullptr, const std::string& date = "2024-05-10")
    {
        // The pick fills each line's amount with the loan's whole outstanding rest. Overwriting
        // Rmoney afterwards turns the call into a partial repayment.
        auto s = engine::PickLoansForRepayment(*db, mode, loanIds, date);
        if (amount)
            for (auto& l : s.lines) l.Rmoney = *amount;
        s.today = "2024-05-20";
        s.nowTime = "10:00:00";
        return engine::PostRepaymentSheet(*db, s, by ? *by : admin);
    }
    // Stamps a loaded or picked sheet with the same save day as fresh sheets, at a different time.
    // This keeps the month checks quiet, and 477-488 change today on purpose to trigger them.
    template <typename Sheet>
    Sheet reloaded(Sheet s)
    {
        s.today = "2024-05-20";
        s.nowTime = "11:00:00";
        return s;
    }
    // Reads the stored integer units of one cell as Money. An amount asserted against a column is
    // therefore compared to the exact stored value.
    Money column(const std::string& sql) { return Money::fromUnits(db->scalarInt(sql)); }
    Money rye(const std::string& loanId) { return column("select Rye from consume_record where recordid='" + loanId + "'"); }
    Money bankColumn(const char* col) { return column(std::string("select ") + col + " from BankType where BankId='" + card + "'"); }
    Money contact(const char* col) { return column(std::string("select ") + col + " from AddressList where Linkid='TXH00000001'"); }
    // Recomputes every stored total with CheckBalances and turns each difference into its own
    // failure. A test can keep going after a mismatch and report all of them.
    void expectBalancesInStep()
    {
        const auto report = engine::CheckBalances(*db);
        for (const auto& d : report.differences) ADD_FAILURE() << engine::DescribeDifference(d);
    }

    std::string card;
};

// Runs lending and borrowing against the same database. Each kind draws numbers from its own
// prefix and moves its own account and contact columns, so both cases start at number 00000001 and
// zero totals.
TEST_F(LoanTest, ALoanStoresItsLineAndMovesAccountAndContact)
{
    struct Case {
        LoanMode mode;
        const char* number;
        Money rmoney;
        const char* recordtype;
        const char* totalColumn;
        const char* contactColumn;
    };
    for (const Case& c : {Case{LoanMode::Lend, "JCH00000001", yuan(-100), "借出:从工资卡借出", "Loan", "ysye"},
                          Case{LoanMode::Borrow, "JRH00000001", yuan(100), "借入:借入到工资卡", "Borrow", "yfye"}}) {
        SCOPED_TRACE(c.number);
        const Money balanceBefore = balance(card);
        // Posts 100 with the contact and 20 without. The account moves by 120, but the contact
        // column moves only by the 100 that names it.
        const auto numbers = engine::PostLoanSheet(*db, loans(c.mode, {loan(yuan(100), "2024-05-03", "TXH00000001"),
                                                                       loan(yuan(20))}), admin);
        ASSERT_EQ(numbers.size(), 2u);
        EXPECT_EQ(numbers[0], c.number);
        // A lent amount is stored negative and a borrowed one positive. Rye, the outstanding rest,
        // starts equal to Rmoney.
        auto q = db->prepare("select recordtype,Rmoney,Rye,BankId,Paydate,TreeNodeID,Linkid,remark,userid,Rtime"
                             " from consume_record where recordid=:id");
        q.bind(":id", numbers[0]);
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.text(0), c.recordtype);
        EXPECT_EQ(q.money(1), c.rmoney);
        EXPECT_EQ(q.money(2), c.rmoney);
        EXPECT_EQ(q.text(3), card);
        EXPECT_EQ(q.text(4), "2024-12-31");
        // A loan has no parent, so TreeNodeID holds a single blank. Repayments put their loan's
        // number there, as 371 and 522 check. The remark is expected back with a trailing space
        // added.
        EXPECT_EQ(q.text(5), " ");
        EXPECT_EQ(q.text(6), "TXH00000001");
        EXPECT_EQ(q.text(7), "测试 ");
        EXPECT_EQ(q.text(8), admin.UserId);
        EXPECT_EQ(q.text(9), "09:00:00");
        // The row without a contact stores a blank and moves no contact.
        EXPECT_EQ(db->scalarText("select Linkid from consume_record where recordid='" + numbers[1] + "'"), " ");

        // For Lend, the expected figures are: balance down 120, Loan column -120, and ysye +100,
        // because the contact column counts the lent amount as positive.
        const Money moved = c.mode == LoanMode::Borrow ? yuan(120) : yuan(-120);
        EXPECT_EQ(balance(card), balanceBefore + moved);
        EXPECT_EQ(bankColumn(c.totalColumn), moved);
        EXPECT_EQ(contact(c.contactColumn), yuan(100));
        expectBalancesInStep();
    }
}

// Each case breaks two fields at once, where both could fail. The expected message shows which
// check runs first: amount, then account, then date, then planned repayment day, then person.
TEST_F(LoanTest, TheRowChecksComeInTheirOrder)
{
    struct Case {
        std::function<void(engine::LoanLine&)> spoil;
        const char* message;
        engine::SheetColumn column;
    };
    // A zero amount is refused like a missing one. A lone blank in an id or date field counts as
    // empty. 2024-02-30 is treated as a missing date, not a date that rolls over.
    const Case cases[] = {
        {[](auto& l) { l.Rmoney.reset(); l.BankId.clear(); }, "请填写借款金额！", engine::SheetColumn::Amount},
        {[](auto& l) { l.Rmoney = Money(); }, "请填写借款金额！", engine::SheetColumn::Amount},
        {[](auto& l) { l.Rmoney = yuan(-5); }, "借款金额不能为负数！", engine::SheetColumn::Amount},
        {[](auto& l) { l.BankId = " "; l.Rdate.clear(); }, "请选择帐户！", engine::SheetColumn::Account},
        {[](auto& l) { l.Rdate = "2024-02-30"; }, "请选择日期！", engine::SheetColumn::Date},
        {[](auto& l) { l.Paydate = " "; l.Customer.clear(); }, "请选择计划还款日期！", engine::SheetColumn::PayDate},
        {[](auto& l) { l.Customer = " "; }, "请选择人员！", engine::SheetColumn::Person},
    };
    EXPECT_FALSE(engine::CheckLoanLine(loan(yuan(1))));
    for (const auto& c : cases) {
        auto l = loan(yuan(10));
        c.spoil(l);
        const auto problem = engine::CheckLoanLine(l);
        ASSERT_TRUE(problem) << c.message;
        EXPECT_EQ(problem->message, c.message);
        EXPECT_EQ(problem->column, c.column);
        // The posting repeats the check and names the row.
        const std::string before = snapshot();
        // A good first row goes before the broken one. The message must carry the 1-based row
        // number, and the unchanged snapshot shows the good row was not kept either.
        try {
            engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(1)), l}), admin);
            ADD_FAILURE() << "saved: " << c.message;
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("第2行：") + c.message);
        }
        EXPECT_EQ(snapshot(), before);
    }
    // A sheet with no rows is refused before anything is written.
    EXPECT_EQ(engine::CheckLoanSave(loans(LoanMode::Borrow, {}), admin), "没有可以保存的记录！");
}

TEST_F(LoanTest, ModifyingAPartlyRepaidLoanKeepsTheRepaidPart)
{
    const auto ids = engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(100), "2024-05-03", "TXH00000001")}), admin);
    const auto repayment = repay(LoanMode::Borrow, ids, yuan(40));
    // The repayment of 40 leaves 60 outstanding. The later edits are weighed against these 40.
    ASSERT_EQ(rye(ids[0]), yuan(60));

    // The loaded row shows the original amount, 100, rather than the rest. It also shows the part
    // already repaid and the contact's name looked up from its id.
    auto sheet = reloaded(engine::LoadLoanSheet(*db, LoanMode::Borrow, "2024-05-03", admin));
    ASSERT_TRUE(sheet.Modifying);
    ASSERT_EQ(sheet.lines.size(), 1u);
    EXPECT_EQ(sheet.lines[0].Rmoney, yuan(100));
    EXPECT_EQ(sheet.lines[0].repaid, yuan(40));
    EXPECT_EQ(sheet.lines[0].Linkman, "老王");

    sheet.lines[0].Rmoney = yuan(150);
    EXPECT_EQ(engine::PostLoanSheet(*db, sheet, admin), ids);
    // Raising the loan to 150 keeps the 40 already repaid, so the rest is 150 - 40 = 110. The
    // account shows 1000 + 150 - 40 = 1110, and the Borrow total and the contact both follow the
    // rest.
    EXPECT_EQ(rye(ids[0]), yuan(110));
    EXPECT_EQ(balance(card), yuan(1000 + 150 - 40));
    EXPECT_EQ(bankColumn("Borrow"), yuan(110));
    EXPECT_EQ(contact("yfye"), yuan(110));
    EXPECT_EQ(db->scalarText("select TreeNodeID from consume_record where recordid='" + repayment[0] + "'"), ids[0]);
    expectBalancesInStep();

    // Neither below the repaid part nor left out: the repayment would lose its loan.
    const std::string before = snapshot();
    // lowered is reused at 385. That works only because the refused post at 378 changed nothing.
    auto lowered = reloaded(engine::LoadLoanSheet(*db, LoanMode::Borrow, "2024-05-03", admin));
    lowered.lines[0].Rmoney = yuan(30);
    EXPECT_THROW(engine::PostLoanSheet(*db, lowered, admin), engine::Error);
    auto emptied = reloaded(engine::LoadLoanSheet(*db, LoanMode::Borrow, "2024-05-03", admin));
    emptied.lines.clear();
    EXPECT_THROW(engine::PostLoanSheet(*db, emptied, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);

    // Down to exactly the repaid part settles the loan.
    lowered.lines[0].Rmoney = yuan(40);
    // Setting 40, exactly the repaid part, leaves a rest of zero. The repayment keeps its loan.
    engine::PostLoanSheet(*db, lowered, admin);
    EXPECT_EQ(rye(ids[0]), Money());
    expectBalancesInStep();
}

// Repaying with no amount pays the whole rest. The first loan's Rye becomes zero, and the day's
// load no longer shows it.
TEST_F(LoanTest, AChangedDayTakesOutOnlyTheOpenLoansItShowed)
{
    // Two loans of one day; the first is repaid in full.
    const auto ids = engine::PostLoanSheet(*db, loans(LoanMode::Lend, {loan(yuan(100), "2024-05-03", "TXH00000001"),
                                                                       loan(yuan(50), "2024-05-03", "TXH00000001")}), admin);
    repay(LoanMode::Lend, {ids[0]});
    EXPECT_EQ(rye(ids[0]), Money());

    auto one = engine::LoadLoanSheet(*db, LoanMode::Lend, "2024-05-03", admin);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0].recordid, ids[1]);
    one = reloaded(one);
    // Saving the loaded day with its rows removed deletes only the loan the load showed. The
    // repaid loan stays: one JCH row remains, and the totals drop to zero.
    one.lines.clear();
    engine::PostLoanSheet(*db, one, admin);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'JCH%'"), 1);
    EXPECT_EQ(rye(ids[0]), Money());
    EXPECT_EQ(bankColumn("Loan"), Money());
    EXPECT_EQ(contact("ysye"), Money());
    expectBalancesInStep();

    // Now every loan of the day is repaid: nothing loads, and a save of that
    // sheet takes nothing out.
    const auto none = engine::LoadLoanSheet(*db, LoanMode::Lend, "2024-05-03", admin);
    EXPECT_FALSE(none.Modifying);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(engine::NoLoansMessage("2024-05-03"), "2024-05-03 您没有录入任何记录；或欠款已经还清，不能修改。");
    const std::string before = snapshot();
    engine::PostLoanSheet(*db, reloaded(none), admin);
    EXPECT_EQ(snapshot(), before);
}

// A kept row returns its own number. An appended row draws the next number, JRH00000002, and no
// row is left with an empty or blank record id.
TEST_F(LoanTest, RowsOfAChangedSheetKeepOrDrawNumbers)
{
    const auto ids = engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(100))}), admin);
    auto sheet = reloaded(engine::LoadLoanSheet(*db, LoanMode::Borrow, "2024-05-03", admin));
    sheet.lines.push_back(loan(yuan(30)));
    const auto numbers = engine::PostLoanSheet(*db, sheet, admin);
    EXPECT_EQ(numbers, (std::vector<std::string>{ids[0], "JRH00000002"}));
    EXPECT_EQ(count("select count(*) from consume_record where trim(coalesce(recordid,''))=''"), 0);

    // A number the load did not show, or one used twice, is not this sheet's.
    auto foreign = reloaded(engine::LoadLoanSheet(*db, LoanMode::Borrow, "2024-05-03", admin, ids[0]));
    // The one-record load showed only ids[0]. Pointing its row at JRH00000002, which exists but
    // was not shown, is refused, as is a duplicate number. Neither attempt adds or removes a row.
    foreign.lines[0].recordid = "JRH00000002";
    EXPECT_THROW(engine::PostLoanSheet(*db, foreign, admin), engine::Error);
    auto twice = reloaded(engine::LoadLoanSheet(*db, LoanMode::Borrow, "2024-05-03", admin));
    twice.lines[1].recordid = twice.lines[0].recordid;
    EXPECT_THROW(engine::PostLoanSheet(*db, twice, admin), engine::Error);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'JRH%'"), 2);
    expectBalancesInStep();
}

// Loading with a record id shows only that loan. Saving it deletes nothing else from the day:
// ids[0] keeps 100, and the total is 100 + 35 = 135.
TEST_F(LoanTest, OneRecordFromTheFlowListReplacesOnlyThatLoan)
{
    const auto ids = engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(100)), loan(yuan(30))}), admin);
    auto one = reloaded(engine::LoadLoanSheet(*db, LoanMode::Borrow, "2024-05-03", admin, ids[1]));
    ASSERT_EQ(one.lines.size(), 1u);
    one.lines[0].Rmoney = yuan(35);
    engine::PostLoanSheet(*db, one, admin);
    EXPECT_EQ(rye(ids[0]), yuan(100));
    EXPECT_EQ(rye(ids[1]), yuan(35));
    EXPECT_EQ(bankColumn("Borrow"), yuan(135));
    expectBalancesInStep();
}

// Two ordinary users each lend on their own behalf. Their view is limited to their own rows, while
// admin sees both.
TEST_F(LoanTest, UsersWithoutRightsSeeAndChangeOnlyTheirOwnLoansOfThisMonth)
{
    const auto zhang = person("张三");
    const auto li = person("李四");
    engine::PostLoanSheet(*db, loans(LoanMode::Lend, {loan(yuan(10), "2024-05-03", {}, zhang.UserId)}), zhang);
    engine::PostLoanSheet(*db, loans(LoanMode::Lend, {loan(yuan(20), "2024-05-03", {}, li.UserId)}), li);

    const auto open = engine::LoadOpenLoans(*db, "JCH", zhang);
    ASSERT_EQ(open.size(), 1u);
    // A lent loan's rest is negative, like its amount.
    EXPECT_EQ(open[0].Rye, yuan(-10));
    EXPECT_EQ(open[0].CustomerName, "张三");
    EXPECT_EQ(engine::LoadOpenLoans(*db, "JCH", admin).size(), 2u);
    EXPECT_TRUE(engine::LoadOpenLoans(*db, "JRH", admin).empty());
    EXPECT_EQ(engine::LoadLoanSheet(*db, LoanMode::Lend, "2024-05-03", zhang).lines.size(), 1u);
    EXPECT_EQ(engine::LoadLoanPeople(*db, zhang).size(), 1u);

    // Nor book a loan on somebody else, nor repay somebody else's.
    EXPECT_THROW(engine::PostLoanSheet(*db, loans(LoanMode::Lend, {loan(yuan(5), "2024-05-03", {}, li.UserId)}), zhang),
                 engine::Error);
    // li may not repay a loan that belongs to zhang, even when it is picked by its number.
    EXPECT_THROW(repay(LoanMode::Lend, {open[0].recordid}, {}, &li), engine::Error);

    // A changed sheet of an earlier month, or with a row moved into one.
    auto sheet = engine::LoadLoanSheet(*db, LoanMode::Lend, "2024-05-03", zhang);
    sheet.today = "2024-06-02";
    EXPECT_EQ(engine::CheckLoanSave(sheet, zhang), engine::CrossMonthMessage);
    EXPECT_THROW(engine::PostLoanSheet(*db, sheet, zhang), engine::Error);
    sheet.today = "2024-05-20";
    // A row dated in April moves it into an earlier month. That is refused for zhang but passes
    // for admin, whose check returns nothing.
    sheet.lines[0].Rdate = "2024-04-30";
    EXPECT_EQ(engine::CheckLoanSave(sheet, zhang), engine::CrossMonthMessage);
    EXPECT_FALSE(engine::CheckLoanSave(sheet, admin));
    // zhang repays his own loan in full on 2024-05-10. The same month rule is then checked on the
    // loaded repayment sheet.
    auto repayments = reloaded(engine::PickLoansForRepayment(*db, LoanMode::Lend, {open[0].recordid}, "2024-05-10"));
    engine::PostRepaymentSheet(*db, repayments, zhang);
    auto changed = engine::LoadRepaymentSheet(*db, LoanMode::Lend, "2024-05-10", zhang);
    changed.today = "2024-06-01";
    EXPECT_EQ(engine::CheckRepaymentSave(changed, zhang), engine::CrossMonthMessage);
    EXPECT_FALSE(engine::CheckRepaymentSave(changed, admin));
    expectBalancesInStep();
}

// Two borrowed loans and one lent loan of 7. The account ends at 1000 + 160.5 - 160.5 - 7 = 993.
TEST_F(LoanTest, PickedLoansSettledByOneSaveLeaveTheOpenList)
{
    const auto ids = engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(100), "2024-05-03", "TXH00000001"),
                                                                         loan(yuan(60.5))}), admin);
    const auto lent = engine::PostLoanSheet(*db, loans(LoanMode::Lend, {loan(yuan(7))}), admin);
    // Unknown numbers and loans of the other kind are left out of the pick.
    auto sheet = engine::PickLoansForRepayment(*db, LoanMode::Borrow, {ids[1], ids[0], lent[0], "JRH99999999"}, "2024-05-10");
    // Only the two borrowed loans are picked. ids[0] comes first although ids[1] was passed first,
    // so the line order does not follow the order of the ids passed.
    ASSERT_EQ(sheet.lines.size(), 2u);
    EXPECT_FALSE(sheet.Modifying);
    EXPECT_EQ(sheet.lines[0].LoanId, ids[0]);
    EXPECT_EQ(sheet.lines[0].Rmoney, yuan(100));
    EXPECT_EQ(sheet.lines[0].outstanding, yuan(100));
    EXPECT_EQ(sheet.lines[0].Linkid, "TXH00000001");
    EXPECT_EQ(sheet.lines[1].Rmoney, yuan(60.5));
    EXPECT_EQ(sheet.lines[1].Rdate, "2024-05-10");

    // Repayment numbers start at HJR00000001, independent of the loan numbers. Paying each full
    // rest empties the open list and zeroes the Borrow total, while the Loan total keeps the -7.
    const auto numbers = engine::PostRepaymentSheet(*db, reloaded(sheet), admin);
    EXPECT_EQ(numbers, (std::vector<std::string>{"HJR00000001", "HJR00000002"}));
    EXPECT_TRUE(engine::LoadOpenLoans(*db, "JRH", admin).empty());
    EXPECT_EQ(rye(ids[0]), Money());
    EXPECT_EQ(bankColumn("Borrow"), Money());
    EXPECT_EQ(bankColumn("Loan"), yuan(-7));
    EXPECT_EQ(balance(card), yuan(993));
    EXPECT_EQ(contact("yfye"), Money());
    auto q = db->prepare("select recordtype,Rmoney,TreeNodeID,Linkid from consume_record where recordid='HJR00000001'");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), "借入还款:从工资卡还出");
    // Repaying borrowed money moves it out, so the amount is stored negative. TreeNodeID and
    // Linkid are copied from the loan.
    EXPECT_EQ(q.money(1), yuan(-100));
    EXPECT_EQ(q.text(2), ids[0]);
    EXPECT_EQ(q.text(3), "TXH00000001");
    expectBalancesInStep();
}

// Borrowing 100 and repaying 40 leaves a rest of 60. A changed repayment is saved against that
// rest plus what it took before.
TEST_F(LoanTest, ChangingARepaymentFirstGivesBackWhatItTook)
{
    const auto ids = engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(100), "2024-05-03", "TXH00000001")}), admin);
    const auto paid = repay(LoanMode::Borrow, ids, yuan(40));
    EXPECT_EQ(rye(ids[0]), yuan(60));

    auto sheet = reloaded(engine::LoadRepaymentSheet(*db, LoanMode::Borrow, "2024-05-10", admin));
    ASSERT_TRUE(sheet.Modifying);
    ASSERT_EQ(sheet.lines.size(), 1u);
    EXPECT_EQ(sheet.lines[0].LoanId, ids[0]);
    EXPECT_EQ(sheet.lines[0].Rmoney, yuan(40));
    // A changed sheet takes any amount; the save weighs it against the loan.
    EXPECT_TRUE(engine::AcceptsRepaymentAmount(sheet.lines[0], yuan(150), true));
    sheet.lines[0].Rmoney = yuan(30);
    // Lowering the repayment to 30 returns the same number. The rest becomes 100 - 30 = 70, and
    // the account shows 1000 + 100 - 30 = 1070.
    EXPECT_EQ(engine::PostRepaymentSheet(*db, sheet, admin), paid);
    EXPECT_EQ(rye(ids[0]), yuan(70));
    EXPECT_EQ(balance(card), yuan(1070));
    EXPECT_EQ(bankColumn("Borrow"), yuan(70));
    EXPECT_EQ(contact("yfye"), yuan(70));
    expectBalancesInStep();

    // The whole 100 fits once the loaded 30 is given back; an appended row on
    // the same loan then finds nothing left to pay.
    auto full = reloaded(engine::LoadRepaymentSheet(*db, LoanMode::Borrow, "2024-05-10", admin));
    full.lines[0].Rmoney = yuan(100);
    const std::string before = snapshot();
    auto extra = full;
    extra.lines.push_back(extra.lines[0]);
    extra.lines[1].recordid.clear();
    extra.lines[1].Rmoney = yuan(1);
    // 100 + 1 exceeds the 100 that is free once the loaded 30 is given back, so the whole save is
    // refused.
    EXPECT_THROW(engine::PostRepaymentSheet(*db, extra, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);
    engine::PostRepaymentSheet(*db, full, admin);
    EXPECT_EQ(rye(ids[0]), Money());

    // Appended rows of a changed sheet draw a fresh number.
    const auto more = engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(10))}), admin);
    auto appended = reloaded(engine::LoadRepaymentSheet(*db, LoanMode::Borrow, "2024-05-10", admin));
    auto picked = engine::PickLoansForRepayment(*db, LoanMode::Borrow, more, "2024-05-10");
    appended.lines.push_back(picked.lines.at(0));
    // The kept repayment returns its number, and the appended one draws HJR00000002.
    const auto numbers = engine::PostRepaymentSheet(*db, appended, admin);
    EXPECT_EQ(numbers, (std::vector<std::string>{paid[0], "HJR00000002"}));
    EXPECT_EQ(count("select count(*) from consume_record where trim(coalesce(recordid,''))=''"), 0);
    expectBalancesInStep();
}

// Repaying 40 and 20 leaves rests of -60 and -30. Changing only the second repayment to 50 settles
// ids[1] and leaves ids[0] at -60, with no repayment row added or removed.
TEST_F(LoanTest, OneRepaymentFromTheFlowListReplacesOnlyThatRepayment)
{
    const auto ids = engine::PostLoanSheet(*db, loans(LoanMode::Lend, {loan(yuan(100)), loan(yuan(50))}), admin);
    auto picked = engine::PickLoansForRepayment(*db, LoanMode::Lend, ids, "2024-05-10");
    picked.lines[0].Rmoney = yuan(40);
    picked.lines[1].Rmoney = yuan(20);
    const auto paid = engine::PostRepaymentSheet(*db, reloaded(picked), admin);

    auto one = reloaded(engine::LoadRepaymentSheet(*db, LoanMode::Lend, "2024-05-10", admin, paid[1]));
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0].LoanId, ids[1]);
    one.lines[0].Rmoney = yuan(50);
    engine::PostRepaymentSheet(*db, one, admin);
    EXPECT_EQ(rye(ids[0]), yuan(-60));
    EXPECT_EQ(rye(ids[1]), Money());
    EXPECT_EQ(bankColumn("Loan"), yuan(-60));
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'HJC%'"), 2);
    expectBalancesInStep();
}

// The outstanding rest limits a fresh pick: 150 is refused against 100, and exactly 100 is
// accepted.
TEST_F(LoanTest, ARepaymentIsRefusedWithTheLoanItNames)
{
    const auto borrowed = engine::PostLoanSheet(*db, loans(LoanMode::Borrow, {loan(yuan(100))}), admin);
    const auto lent = engine::PostLoanSheet(*db, loans(LoanMode::Lend, {loan(yuan(50))}), admin);
    auto row = engine::PickLoansForRepayment(*db, LoanMode::Borrow, borrowed, "2024-05-10").lines.at(0);
    EXPECT_FALSE(engine::AcceptsRepaymentAmount(row, yuan(150), false));
    EXPECT_TRUE(engine::AcceptsRepaymentAmount(row, yuan(100), false));

    struct Case {
        std::string loanId;
        Money amount;
        std::string expected;
    };
    // Row 1 repays 1 of the loan first, so the rest left for row 2 is 100 - 1 = 99.00. An amount
    // of 99.01 exceeds it by one cent, and the message quotes that rest.
    for (const Case& c : {Case{"JRH00000099", yuan(10), "JRH00000099 不存在"}, Case{lent[0], yuan(10), lent[0] + " 不是借入单"},
                          Case{borrowed[0], yuan(99.01), borrowed[0] + " 尚欠 99.00"}}) {
        auto r = row;
        r.LoanId = c.loanId;
        r.Rmoney = c.amount;
        engine::RepaymentSheet sheet;
        sheet.mode = LoanMode::Borrow;
        // A good row first: the refusal of the second undoes it too.
        sheet.lines = {row, r};
        sheet.lines[0].Rmoney = yuan(1);
        const std::string before = snapshot();
        try {
            engine::PostRepaymentSheet(*db, reloaded(sheet), admin);
            ADD_FAILURE() << "saved " << c.loanId;
        } catch (const engine::Error& e) {
            // Checks only that the message contains the row prefix and the loan text. Any words
            // around them may vary.
            EXPECT_NE(std::string(e.what()).find(std::string("第2行：借款单 ") + c.expected), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(), before);
    }

    struct LineCase {
        std::function<void(engine::RepaymentLine&)> spoil;
        const char* message;
    };
    // As with loans, a missing loan is reported before a missing amount, and a zero amount counts
    // as missing.
    for (const LineCase& c : {LineCase{[](auto& l) { l.LoanId.clear(); l.Rmoney.reset(); }, "请选择借款单！"},
                              LineCase{[](auto& l) { l.Rmoney = Money(); }, "请填写还款金额！"},
                              LineCase{[](auto& l) { l.Rmoney = yuan(-1); }, "还款金额不能为负数！"}}) {
        auto l = row;
        c.spoil(l);
        const auto problem = engine::CheckRepaymentLine(l);
        ASSERT_TRUE(problem) << c.message;
        EXPECT_EQ(problem->message, c.message);
    }
    // A row whose loan id is only a blank is droppable even though it still holds an amount. A
    // complete row is not.
    auto loose = row;
    loose.LoanId = " ";
    EXPECT_TRUE(engine::IsDroppableRepaymentLine(loose));
    EXPECT_FALSE(engine::IsDroppableRepaymentLine(row));
    EXPECT_EQ(engine::NoRepaymentsMessage("2024-05-01"), "2024-05-01 您没有录入任何借款记录。");
    expectBalancesInStep();
}

} // namespace
