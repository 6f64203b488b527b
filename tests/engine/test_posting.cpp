// Day-sheet posting: what a new, modified, emptied and single-record sheet does
// to the ledger and to every stored balance, and that a failure changes nothing.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"

using namespace ledgertest;
using engine::SheetKind;

namespace {

// Each test starts from one person, the cash account, a payable account "工资卡" opening at 1000, two
// expense leaves, one income leaf and a May budget of 300 on "买菜" for that person in "提示" mode,
// which the budget test shows yields a Warn finding. Balances are then checked through the stored
// tables, so every expectation reads what PostDaySheet actually wrote.
class PostingTest : public LedgerFixture {
protected:
    // The base SetUp must run first because person, account, leaf and budget all write through the
    // fixture's database.
    void SetUp() override
    {
        LedgerFixture::SetUp();
        wife = person("李娜");
        card = account("工资卡", true, yuan(1000));
        food = leaf("买菜");
        fruit = leaf("水果");
        salary = leaf("工资", SheetKind::Income, "职业");
        budget("2024年5月", food, wife.UserId, yuan(300), "提示");
    }

    // Runs the full balance check over the database and adds one non-fatal failure per difference,
    // so a test goes on and lists every disagreeing balance instead of stopping at the first.
    void expectBalancesAgree()
    {
        const auto report = engine::CheckBalances(*db);
        for (const auto& d : report.differences) ADD_FAILURE() << engine::DescribeDifference(d);
    }

    engine::LoggedInUser wife;
    std::string card, food, fruit, salary;
    // The cash account starts at zero and may go negative: one expense of 12.5 leaves it at -12.5.
    const std::string cash = engine::CashAccountId;
};

TEST_F(PostingTest, NewExpenseSheetWritesLinesAndEveryBalance)
{
    auto s = sheet(SheetKind::Expense, {line(food, yuan(12.5), cash, wife.UserId, "2024-05-03", "早市"),
                                        line(fruit, yuan(30), card, wife.UserId, "2024-05-03")});
    // Numbers are handed out in line order from the XFH counter, which starts here at 1, and are
    // returned in that order.
    const auto numbers = engine::PostDaySheet(*db, s, admin);
    EXPECT_EQ(numbers, (std::vector<std::string>{"XFH00000001", "XFH00000002"}));
    // Expenses lower the account balances: cash 0 - 12.5 = -12.5 and card 1000 - 30 = 970; only
    // the "买菜" line counts against the budget, since "水果" has no May budget row.
    EXPECT_EQ(balance(cash), yuan(-12.5));
    EXPECT_EQ(balance(card), yuan(970));
    EXPECT_EQ(used("2024年5月", food, wife.UserId), yuan(12.5));

    // Reads the stored row column by column, so every field PostDaySheet writes is pinned,
    // including the placeholders for fields the line left empty.
    auto q = db->prepare("select recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,Rtime,TreeNodeID,TypeId,Stockid,"
                         "Linkid,usuf,djbh from consume_record where recordid='XFH00000001'");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), "买菜");
    EXPECT_EQ(q.money(1), yuan(12.5)); // stored with the sign as entered
    EXPECT_EQ(q.text(2), cash);
    // The remark is stored with one trailing space appended, "早市" becoming "早市 ".
    EXPECT_EQ(q.text(3), "早市 ");
    // userid holds whoever posted the sheet, while Customer (next) holds the line's person; the
    // two differ here because admin posts a line belonging to the wife.
    EXPECT_EQ(q.text(4), engine::AdminUserId); // recorder
    EXPECT_EQ(q.text(5), wife.UserId);         // whose line it is
    EXPECT_EQ(q.text(6), "2024-05-03");
    // The stored time comes from the sheet, not the line; the resave test sets the sheet's nowTime
    // and finds it in Rtime.
    EXPECT_EQ(q.text(7), "10:00:00");
    EXPECT_EQ(q.text(8), food);
    // Unset TypeId, Stockid, Linkid and djbh are each stored as a single space, and usuf as 0.
    EXPECT_EQ(q.text(9), " ");
    EXPECT_EQ(q.text(10), " ");
    EXPECT_EQ(q.text(11), " ");
    EXPECT_EQ(q.int64(12), 0);
    EXPECT_EQ(q.text(13), " ");
    expectBalancesAgree();
}

TEST_F(PostingTest, IncomeRaisesTheAccountAndNeverTouchesTheBudget)
{
    // An account made with payable false starts at zero here, so the income of 8000 gives a
    // balance of exactly 8000.
    const std::string saving = account("定期", /*payable*/ false);
    // Even a blocking "拦截" budget on the income category produces no finding: CheckBudget looks at
    // expense sheets only, as this and the next lines show.
    budget("2024年5月", salary, wife.UserId, yuan(10), "拦截");
    auto s = sheet(SheetKind::Income, {line(salary, yuan(8000), saving, wife.UserId, "2024-05-10")});
    EXPECT_TRUE(engine::CheckBudget(*db, s).findings.empty());
    EXPECT_EQ(engine::PostDaySheet(*db, s, admin), std::vector<std::string>{"SRH00000001"});
    EXPECT_EQ(balance(saving), yuan(8000)); // a non-payable account takes income
    EXPECT_EQ(used("2024年5月", salary, wife.UserId), Money());
    expectBalancesAgree();
}

TEST_F(PostingTest, ExpenseOnANonPayableAccountIsRefused)
{
    const std::string saving = account("定期", /*payable*/ false);
    // The snapshot is taken before the attempt so that the equality check after it proves the
    // refused sheet wrote nothing at all.
    const auto before = snapshot();
    auto s = sheet(SheetKind::Expense, {line(food, yuan(5), saving, wife.UserId, "2024-05-03")});
    EXPECT_THROW(engine::PostDaySheet(*db, s, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PostingTest, SavingALoadedDayUnchangedKeepsNumbersAndBalances)
{
    // A copy of the person is used as the recorder of the first two postings, so the later resave
    // by admin can show the recorder being replaced.
    const auto lina = wife;
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, lina.UserId, "2024-05-03", "a"),
                                                         line(fruit, yuan(7), card, lina.UserId, "2024-05-03")}),
                         lina);
    // A second day is posted so the XFH counter stands at 3; the resave must not draw from it.
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(1), cash, lina.UserId, "2024-05-04")}), lina);
    const Money cashBefore = balance(cash), cardBefore = balance(card);
    const Money usedBefore = used("2024年5月", food, lina.UserId);

    // Loading a day that has lines sets Modifying and fills the display names, BankName and
    // CustomerName, from the stored ids.
    auto loaded = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", admin);
    ASSERT_TRUE(loaded.Modifying);
    ASSERT_EQ(loaded.lines.size(), 2u);
    EXPECT_EQ(loaded.lines[0].recordid, "XFH00000001");
    EXPECT_EQ(loaded.lines[0].BankName, "现金");
    EXPECT_EQ(loaded.lines[0].CustomerName, "李娜");
    EXPECT_EQ(loaded.lines[0].remark, "a");
    // today and nowTime change before the resave; the numbers and balances must stay the same even
    // so.
    loaded.today = "2024-05-20";
    loaded.nowTime = "11:11:11";
    // Posting a loaded sheet reverses its old lines and writes them again under their own numbers,
    // so the same two numbers come back.
    EXPECT_EQ(engine::PostDaySheet(*db, loaded, admin), (std::vector<std::string>{"XFH00000001", "XFH00000002"}));

    EXPECT_EQ(balance(cash), cashBefore);
    EXPECT_EQ(balance(card), cardBefore);
    EXPECT_EQ(used("2024年5月", food, lina.UserId), usedBefore);
    // recnum still 3 proves no new number was allocated for the rewritten lines.
    EXPECT_EQ(count("select recnum from MaxSn where biaoshi='XFH'"), 3);
    // The saving user becomes the recorder, the time is renewed, the remark does not grow.
    EXPECT_EQ(count("select count(*) from consume_record where Rdate='2024-05-03' and userid='HRH00000001'"
                    " and Rtime='11:11:11'"), 2);
    // The remark stays "a " after the resave: the trailing space is not added a second time.
    EXPECT_EQ(db->scalarText("select remark from consume_record where recordid='XFH00000001'"), "a ");
    expectBalancesAgree();
}

TEST_F(PostingTest, TheDateIsStoredTrimmedAsTheLineCheckReadsIt)
{
    // The date carries spaces on both sides, and the line also carries stock KCH00000001 with
    // margin 0.
    const auto padded = stocked(line(food, yuan(20), cash, wife.UserId, " 2024-05-03 "), "KCH00000001", 0);
    // The stock item must exist before posting; it is inserted only after the line is built.
    db->exec("insert into Stockpile(Stockid,StockName,mlv,cbje,kcje,beactive) values('KCH00000001','大米',0,0,0,-1)");
    // The line check accepts the padded date, so posting must store the same trimmed day the check
    // read.
    ASSERT_FALSE(engine::CheckDaySheetLine(SheetKind::Expense, padded).has_value());
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {padded}), admin);
    // Both consume_record and Stock_record receive "2024-05-03"; an untrimmed date would miss the
    // May budget below and the load by day.
    EXPECT_EQ(db->scalarText("select Rdate from consume_record where recordid like 'XFH%'"), "2024-05-03");
    EXPECT_EQ(db->scalarText("select RDate from Stock_record"), "2024-05-03");
    EXPECT_EQ(used("2024年5月", food, wife.UserId), yuan(20));
    EXPECT_EQ(engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", admin).lines.size(), 1u);
    expectBalancesAgree();
}

TEST_F(PostingTest, EmptiedDayRemovesItsLinesAndRestoresBalances)
{
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, wife.UserId, "2024-05-03"),
                                                         line(food, yuan(30), card, wife.UserId, "2024-05-03")}),
                         admin);
    auto loaded = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", admin);
    // Clearing the lines of a loaded sheet turns the save into a deletion of that day's lines.
    loaded.lines.clear();
    // An empty sheet passes only because it was loaded; a new empty sheet is refused, as
    // SaveChecksOfTheSheet shows.
    EXPECT_FALSE(engine::CheckDaySheetSave(loaded, admin).has_value()); // a loaded day may be saved empty
    engine::PostDaySheet(*db, loaded, admin);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'XFH%'"), 0);
    // Cash returns to 0 and card to its opening 1000, so the reversal undoes exactly what the two
    // lines took.
    EXPECT_EQ(balance(cash), Money());
    EXPECT_EQ(balance(card), yuan(1000));
    EXPECT_EQ(used("2024年5月", food, wife.UserId), Money());
}

TEST_F(PostingTest, SingleRecordFilterReversesOnlyThatRecord)
{
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, wife.UserId, "2024-05-03"),
                                                         line(fruit, yuan(30), cash, wife.UserId, "2024-05-03")}),
                         admin);
    // The fifth argument restricts the load to one record, so the resave may reverse only
    // XFH00000002 and must leave XFH00000001 in place.
    auto one = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", admin, "XFH00000002");
    ASSERT_EQ(one.lines.size(), 1u);
    one.lines[0].Rmoney = yuan(35);
    one.today = "2024-05-20";
    engine::PostDaySheet(*db, one, admin);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'XFH%'"), 2);
    // count returns the first column as an integer, and Rmoney is stored in the units of Money,
    // hence the comparison with units().
    EXPECT_EQ(count("select Rmoney from consume_record where recordid='XFH00000001'"), yuan(20).units());
    EXPECT_EQ(count("select Rmoney from consume_record where recordid='XFH00000002'"), yuan(35).units());
    // Cash ends at -20 - 35 = -55: the old 30 was reversed and the new 35 booked.
    EXPECT_EQ(balance(cash), yuan(-55));
    expectBalancesAgree();
}

TEST_F(PostingTest, ChangingTheDateMovesTheLineUnderItsNumber)
{
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, wife.UserId, "2024-04-30")}), admin);
    auto loaded = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-04-30", admin);
    // Only the date changes; the record keeps XFH00000001 while it moves from April to May.
    loaded.lines[0].Rdate = "2024-05-02";
    loaded.today = "2024-05-20";
    engine::PostDaySheet(*db, loaded, admin);
    EXPECT_EQ(db->scalarText("select Rdate from consume_record where recordid='XFH00000001'"), "2024-05-02");
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'XFH%'"), 1);
    // The budget follows the line into May.
    EXPECT_EQ(used("2024年5月", food, wife.UserId), yuan(20));
    expectBalancesAgree();
}

TEST_F(PostingTest, ExpenseAndIncomeOfOneDayAreIndependent)
{
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, wife.UserId, "2024-05-03")}), admin);
    engine::PostDaySheet(*db, sheet(SheetKind::Income, {line(salary, yuan(500), cash, wife.UserId, "2024-05-03")}), admin);
    auto income = engine::LoadDaySheet(*db, SheetKind::Income, "2024-05-03", admin);
    ASSERT_EQ(income.lines.size(), 1u);
    income.lines.clear();
    // Emptying the income sheet of the day removes only SRH lines; the expense sheet of the same
    // day is a separate set.
    engine::PostDaySheet(*db, income, admin);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'XFH%'"), 1);
    // Cash is back to -20: the 500 of income is reversed, the expense of 20 stays.
    EXPECT_EQ(balance(cash), yuan(-20));
}

TEST_F(PostingTest, UserWithoutRightsLoadsAndReplacesOnlyOwnLines)
{
    // The person without rights posts first and so gets XFH00000001; admin's line of the same day
    // gets XFH00000002.
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, wife.UserId, "2024-05-03")}), wife);
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(40), cash, admin.UserId, "2024-05-03")}), admin);
    // Loading as that person returns only the lines she owns, so her empty save below cannot
    // delete admin's line.
    auto own = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", wife);
    ASSERT_EQ(own.lines.size(), 1u);
    EXPECT_EQ(own.lines[0].recordid, "XFH00000001");
    own.lines.clear();
    own.today = "2024-05-20";
    engine::PostDaySheet(*db, own, wife);
    EXPECT_EQ(count("select count(*) from consume_record where recordid like 'XFH%'"), 1);
    // Only admin's 40 remains on cash.
    EXPECT_EQ(balance(cash), yuan(-40));

    // Nor can such a user book a line on somebody else.
    auto other = sheet(SheetKind::Expense, {line(food, yuan(1), cash, admin.UserId, "2024-05-03")});
    // A line whose Customer is another person is refused at posting for a user without rights.
    EXPECT_THROW(engine::PostDaySheet(*db, other, wife), engine::Error);
    // Such a user is offered just one person to pick on the sheet.
    EXPECT_EQ(engine::LoadSheetPeople(*db, wife).size(), 1u);
}

TEST_F(PostingTest, CrossMonthRuleStopsUsersWithoutRights)
{
    // The line belongs to April; the save below happens with today in May.
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, wife.UserId, "2024-04-28")}), wife);
    auto loaded = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-04-28", wife);
    loaded.today = "2024-05-02";
    const auto before = snapshot();
    // The save check and the posting report the same message, so a caller may run either and show
    // the result unchanged.
    EXPECT_EQ(engine::CheckDaySheetSave(loaded, wife), std::optional<std::string>(engine::CrossMonthMessage));
    try {
        engine::PostDaySheet(*db, loaded, wife);
        ADD_FAILURE() << "posting across months succeeded";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), engine::CrossMonthMessage);
    }
    // The refused posting leaves the database exactly as before, snapshot for snapshot.
    EXPECT_EQ(snapshot(), before);

    // Moving the line into this month does not get round the rule either.
    loaded.lines[0].Rdate = "2024-05-02";
    EXPECT_TRUE(engine::CheckDaySheetSave(loaded, wife).has_value());

    // Nor may a line of this month be moved into the last one.
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(9), cash, wife.UserId, "2024-05-01")}, "2024-05-02"), wife);
    auto thisMonth = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-01", wife);
    thisMonth.today = "2024-05-02";
    // Moving a line of the current month back into April is refused just like modifying an April
    // day.
    thisMonth.lines[0].Rdate = "2024-04-30";
    const auto beforeMove = snapshot();
    EXPECT_EQ(engine::CheckDaySheetSave(thisMonth, wife), std::optional<std::string>(engine::CrossMonthMessage));
    EXPECT_THROW(engine::PostDaySheet(*db, thisMonth, wife), engine::Error);
    EXPECT_EQ(snapshot(), beforeMove);

    // An advanced user may change it; a new sheet of an old month is no change.
    auto byAdmin = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-04-28", admin);
    byAdmin.today = "2024-05-02";
    // Admin passes the same cross-month check that stopped the other user, and the posting
    // succeeds.
    EXPECT_FALSE(engine::CheckDaySheetSave(byAdmin, admin).has_value());
    EXPECT_NO_THROW(engine::PostDaySheet(*db, byAdmin, admin));
    // A new sheet dated April by the restricted user passes, because only a loaded sheet being
    // modified is checked across months.
    auto fresh = sheet(SheetKind::Expense, {line(food, yuan(3), cash, wife.UserId, "2024-04-01")}, "2024-05-02");
    EXPECT_FALSE(engine::CheckDaySheetSave(fresh, wife).has_value());
}

TEST_F(PostingTest, FailureOnTheThirdLineLeavesEverythingAsItWas)
{
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {line(food, yuan(20), cash, wife.UserId, "2024-05-03")}), admin);
    const auto before = snapshot();

    auto loaded = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", admin);
    loaded.today = "2024-05-20";
    // An account id that does not exist; BankName is set so the error message can name it.
    auto bad = line(food, yuan(5), "BAK99999999", wife.UserId, "2024-05-03");
    bad.BankName = "不存在的卡";
    loaded.lines.push_back(line(fruit, yuan(5), cash, wife.UserId, "2024-05-03"));
    // The sheet now has the reloaded line, a valid "水果" line and the bad line, in that order.
    loaded.lines.push_back(bad);
    try {
        engine::PostDaySheet(*db, loaded, admin);
        ADD_FAILURE() << "a line with an unknown account was posted";
    } catch (const engine::Error& e) {
        // The message names the line by its position counted from 1, "第3行", and by the account's
        // display name.
        EXPECT_NE(std::string(e.what()).find("第3行"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("不存在的卡"), std::string::npos) << e.what();
    }
    // The reload, the valid second line and the reversal of the first are all rolled back
    // together.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PostingTest, FailingNumberAllocationRollsBackEarlierNumbers)
{
    // The counter is near its end: the second line cannot get a number.
    db->exec("update MaxSn set recnum=99999998 where biaoshi='XFH'");
    const auto before = snapshot();
    auto s = sheet(SheetKind::Expense, {line(food, yuan(1), cash, wife.UserId, "2024-05-03"),
                                        line(food, yuan(2), cash, wife.UserId, "2024-05-03")});
    EXPECT_THROW(engine::PostDaySheet(*db, s, admin), engine::Error);
    // The first line's number and row are undone with the failure, leaving recnum at 99999998.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PostingTest, StockLinesMoveStockAndAMarginOf100RollsBack)
{
    // "大米" has margin 20 and "礼品" margin 100; both start with cbje and kcje at zero.
    db->exec("insert into Stockpile(Stockid,StockName,mlv,cbje,kcje,beactive) values('KCH00000001','大米',20,0,0,-1),"
             "('KCH00000002','礼品',100,0,0,-1)");
    auto rice = line(food, yuan(80), cash, wife.UserId, "2024-05-03");
    rice.Stockid = "KCH00000001";
    rice.mlv = 20;
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {rice}), admin);
    // An expense of 80 at margin 20 adds 80 to cbje and 80 / (1 - 20/100) = 100 to kcje, and the
    // stock record carries the same 100.
    EXPECT_EQ(count("select cbje from Stockpile where Stockid='KCH00000001'"), yuan(80).units());
    EXPECT_EQ(count("select kcje from Stockpile where Stockid='KCH00000001'"), yuan(100).units());
    EXPECT_EQ(count("select kcje from Stock_record where RecordId='XFH00000001'"), yuan(100).units());

    auto sale = line(salary, yuan(50), cash, wife.UserId, "2024-05-03");
    sale.Stockid = "KCH00000001";
    sale.mlv = 20;
    engine::PostDaySheet(*db, sheet(SheetKind::Income, {sale}), admin);
    // A sale of 50 at margin 20 takes 50 off kcje (100 → 50) and 50 × (1 - 0.2) = 40 off cbje (80
    // → 40), recording ml as 50 - 40 = 10.
    EXPECT_EQ(count("select cbje from Stockpile where Stockid='KCH00000001'"), yuan(40).units());
    EXPECT_EQ(count("select kcje from Stockpile where Stockid='KCH00000001'"), yuan(50).units());
    EXPECT_EQ(count("select ml from Stock_record where RecordId='SRH00000001'"), yuan(10).units());

    // Emptying both days gives the stock back exactly.
    for (auto kind : {SheetKind::Expense, SheetKind::Income}) {
        auto day = engine::LoadDaySheet(*db, kind, "2024-05-03", admin);
        day.lines.clear();
        engine::PostDaySheet(*db, day, admin);
    }
    EXPECT_EQ(count("select cbje from Stockpile where Stockid='KCH00000001'"), 0);
    EXPECT_EQ(count("select kcje from Stockpile where Stockid='KCH00000001'"), 0);
    EXPECT_EQ(count("select count(*) from Stock_record"), 0);

    // A margin of 100 would divide by zero: nothing of the sheet is kept.
    const auto before = snapshot();
    auto gift = line(food, yuan(10), cash, wife.UserId, "2024-05-04");
    gift.Stockid = "KCH00000002";
    gift.mlv = 100;
    // The gift is the second line, so the first, valid line must be rolled back with the failure
    // too.
    auto s = sheet(SheetKind::Expense, {line(fruit, yuan(3), cash, wife.UserId, "2024-05-04"), gift});
    EXPECT_THROW(engine::PostDaySheet(*db, s, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);
    // The item's own margin counts too, whatever the line carries.
    s.lines[1].mlv = 0;
    EXPECT_THROW(engine::PostDaySheet(*db, s, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PostingTest, OpenItemsAndPrepaymentsFollowTheirLines)
{
    // yfye is given as 5000000, the stored form of 500 in these tables: one unit of money here is
    // a ten-thousandth.
    db->exec("insert into AddressList(Linkid,LinkCode,Linkman,ysye,yfye,usye,ufye,beactive) values('TXH00000001','01','王老板',0,5000000,0,0,-1)");
    db->exec("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,userid,Customer,Linkid) values('YFH00000001','欠款',500,500,'HRH00000001','HRH00000001','TXH00000001')");
    // The open item is inserted with 500 and then set to 5000000, so Rmoney and Rye both hold 500
    // in stored units.
    db->exec("update fixedsz set Rmoney=5000000,Rye=5000000");
    auto pay = line(food, yuan(200), cash, wife.UserId, "2024-05-03");
    // TypeId pointing at the open item makes this line a settlement: Rye drops by 200 from 500 to
    // 300, and yfye falls the same way.
    pay.TypeId = "YFH00000001";
    pay.Linkid = "TXH00000001";
    auto advance = line(fruit, yuan(100), cash, wife.UserId, "2024-05-03");
    // usuf marks the line as a prepayment: ufye rises by 100 and the line's own Rye records the
    // 100 not yet used.
    advance.usuf = true;
    advance.Linkid = "TXH00000001";
    engine::PostDaySheet(*db, sheet(SheetKind::Expense, {pay, advance}), admin);
    EXPECT_EQ(count("select Rye from fixedsz"), yuan(300).units());
    EXPECT_EQ(count("select yfye from AddressList"), yuan(300).units());
    EXPECT_EQ(count("select ufye from AddressList"), yuan(100).units());
    EXPECT_EQ(count("select Rye from consume_record where recordid='XFH00000002'"), yuan(100).units());
    expectBalancesAgree();

    auto day = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", admin);
    EXPECT_EQ(day.lines[0].Linkman, "王老板");
    // Emptying the day reverses both: Rye and yfye return to 500 and ufye to 0.
    day.lines.clear();
    engine::PostDaySheet(*db, day, admin);
    EXPECT_EQ(count("select Rye from fixedsz"), yuan(500).units());
    EXPECT_EQ(count("select yfye from AddressList"), yuan(500).units());
    EXPECT_EQ(count("select ufye from AddressList"), 0);
    expectBalancesAgree();
}

TEST_F(PostingTest, OpenItemsAndPrepaymentsMoveTheBalancesOfTheirKind)
{
    struct Case {
        SheetKind kind;
        const char* openItem;     // the open item a line settles
        const char* contact;      // yfye/ysye/ufye/usye afterwards (from 500/300/0/0)
        const char* usePrefix;    // open items that use up a prepayment of the kind
    };
    // Expense: yfye 500 - 120 = 380 and ufye 0 + 100 = 100. Income: ysye 300 - 120 = 180 and usye
    // 0 + 100 = 100.
    const Case cases[] = {
        // An expense settles a payable and prepays; an income collects a
        // receivable and is received in advance.
        {SheetKind::Expense, "YFH00000001", "3800000/3000000/1000000/0", "UFH"},
        {SheetKind::Income, "YSH00000001", "5000000/1800000/0/1000000", "USH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.openItem);
        // Each case runs inside its own transaction and rolls it back at the end, so both cases
        // start from the same contact and open items.
        engine::Transaction tx(*db);
        db->exec("insert into AddressList(Linkid,LinkCode,Linkman,ysye,yfye,usye,ufye,beactive)"
                 " values('TXH00000001','01','王老板',3000000,5000000,0,0,-1)");
        db->exec("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,Linkid) values"
                 "('YFH00000001','欠款',5000000,5000000,'TXH00000001'),('YSH00000001','应收',3000000,3000000,'TXH00000001')");
        const std::string category = c.kind == SheetKind::Expense ? food : salary;
        const auto numbers = engine::PostDaySheet(
            *db, sheet(c.kind, {settling(line(category, yuan(120), cash, wife.UserId, "2024-05-03"), c.openItem, "TXH00000001"),
                                prepaying(line(category, yuan(100), cash, wife.UserId, "2024-05-03"), "TXH00000001")}),
            admin);
        EXPECT_EQ(db->scalarText("select yfye||'/'||ysye||'/'||ufye||'/'||usye from AddressList"), c.contact);
        EXPECT_EQ(count(std::string("select Rmoney-Rye from fixedsz where fixedid='") + c.openItem + "'"), yuan(120).units());
        // The sum over every open item is 120, so only the settled item changed.
        EXPECT_EQ(count("select sum(Rmoney-Rye) from fixedsz"), yuan(120).units());

        // 30 of the prepayment used up by an open item of its kind: a save of
        // the day leaves the rest on the line.
        const std::string prepayment = numbers[1];
        // Inserts an open item of 30 (300000) of the case's prefix whose TypeId points at the
        // prepayment, as if part of it had been used.
        db->exec(std::string("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,TypeId,Linkid) values('") + c.usePrefix +
                 "00000001','冲预付',300000,0,'" + prepayment + "','TXH00000001')");
        auto day = engine::LoadDaySheet(*db, c.kind, "2024-05-03", admin);
        day.today = "2024-05-20";
        engine::PostDaySheet(*db, day, admin);
        // The resave writes the prepayment's Rye as 100 - 30 = 70 instead of resetting it to the
        // full 100.
        EXPECT_EQ(count("select Rye from consume_record where recordid='" + prepayment + "'"), yuan(70).units());
        // The contact balances after the resave match the first posting, so the reversal and
        // rebooking cancel out exactly.
        EXPECT_EQ(db->scalarText("select yfye||'/'||ysye||'/'||ufye||'/'||usye from AddressList"), c.contact);
        expectBalancesAgree();
        tx.rollback();
    }
}

TEST_F(PostingTest, ModifiedLineMustKeepItsKind)
{
    engine::PostDaySheet(*db, sheet(SheetKind::Income, {line(salary, yuan(10), cash, wife.UserId, "2024-05-03")}), admin);
    auto fake = sheet(SheetKind::Expense, {line(food, yuan(10), cash, wife.UserId, "2024-05-03")});
    fake.Modifying = true;
    fake.LoadedDate = "2024-05-03";
    // An expense sheet claims the number of a stored income line; posting must refuse it rather
    // than overwrite the income as an expense.
    fake.lines[0].recordid = "SRH00000001";
    const auto before = snapshot();
    EXPECT_THROW(engine::PostDaySheet(*db, fake, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);
}

TEST(DaySheetLineCheck, ChecksRunInOrderWithTheSheetsMessages)
{
    using engine::SheetColumn;
    // A line that passes every check; each case below changes one or two fields of a copy of it.
    engine::DaySheetLine full;
    full.TreeNodeID = "TID00000002";
    full.recordtype = "早餐";
    full.Rmoney = Money::fromYuan(5);
    full.BankId = "BAK00000001";
    full.Rdate = "2024-05-03";
    full.Customer = "HRH00000001";

    struct Case {
        const char* name;
        void (*change)(engine::DaySheetLine&);
        SheetKind kind;
        const char* message;
        SheetColumn column;
    };
    // The cases pin the order of the checks: category, then amount, then account, then date, then
    // person; the last case blanks both account and person and gets the account message.
    const Case cases[] = {
        {"amount without category", [](auto& l) { l.TreeNodeID.clear(); l.recordtype.clear(); }, SheetKind::Expense, "请填写支出类型！", SheetColumn::Category},
        {"income wording", [](auto& l) { l.TreeNodeID.clear(); l.recordtype.clear(); }, SheetKind::Income, "请填写收入类型！", SheetColumn::Category},
        {"category without amount", [](auto& l) { l.Rmoney.reset(); }, SheetKind::Expense, "请填写支出金额！", SheetColumn::Amount},
        {"amount zero", [](auto& l) { l.Rmoney = Money(); }, SheetKind::Income, "请填写收入金额！", SheetColumn::Amount},
        {"blank account", [](auto& l) { l.BankId = "  "; }, SheetKind::Expense, "请选择帐户！", SheetColumn::Account},
        {"no date", [](auto& l) { l.Rdate = " "; }, SheetKind::Expense, "请选择日期！", SheetColumn::Date},
        {"not a day", [](auto& l) { l.Rdate = "2024-02-30"; }, SheetKind::Expense, "请选择日期！", SheetColumn::Date},
        {"blank person", [](auto& l) { l.Customer = ""; }, SheetKind::Expense, "请选择人员！", SheetColumn::Person},
        {"account before person", [](auto& l) { l.Customer = ""; l.BankId = ""; }, SheetKind::Expense, "请选择帐户！", SheetColumn::Account},
    };
    // The unchanged line must pass, or every case below would fail for the wrong reason.
    EXPECT_FALSE(engine::CheckDaySheetLine(SheetKind::Expense, full).has_value());
    for (const auto& c : cases) {
        auto l = full;
        c.change(l);
        // Each case's own kind is used, so the income case gets the income wording for the same
        // missing category.
        const auto problem = engine::CheckDaySheetLine(c.kind, l);
        ASSERT_TRUE(problem.has_value()) << c.name;
        EXPECT_EQ(problem->message, c.message) << c.name;
        EXPECT_EQ(problem->column, c.column) << c.name;
    }
    // A line with neither category nor amount passes and is then dropped.
    auto empty = full;
    empty.TreeNodeID.clear();
    empty.recordtype.clear();
    empty.Rmoney.reset();
    EXPECT_FALSE(engine::CheckDaySheetLine(SheetKind::Expense, empty).has_value());
    EXPECT_TRUE(engine::IsDroppableLine(empty));
}

TEST_F(PostingTest, SaveChecksOfTheSheet)
{
    auto empty = sheet(SheetKind::Expense, {});
    // A new sheet with no lines is refused, unlike the empty loaded sheet in
    // EmptiedDayRemovesItsLinesAndRestoresBalances.
    EXPECT_EQ(engine::CheckDaySheetSave(empty, admin), std::optional<std::string>("没有可以保存的记录！"));
    auto noPerson = sheet(SheetKind::Expense, {line(food, yuan(1), cash, "", "2024-05-03")});
    EXPECT_EQ(engine::CheckDaySheetSave(noPerson, admin), std::optional<std::string>("请选择一个人员！"));
    auto voucher = sheet(SheetKind::Expense, {line(food, yuan(1), cash, wife.UserId, "2024-05-03")});
    voucher.Modifying = true;
    voucher.LoadedDate = "2024-05-03";
    // A djbh voucher number on a line of a loaded sheet makes the save refused.
    voucher.lines[0].djbh = "XSH00000001";
    EXPECT_EQ(engine::CheckDaySheetSave(voucher, admin), std::optional<std::string>("此单据为商品进销收支，不能修改！"));
    // The message puts the date first, followed by a space and the sheet kind's wording.
    EXPECT_EQ(engine::NoLinesMessage(SheetKind::Income, "2024-05-03"), "2024-05-03 您没有录入任何收入记录。");
    auto none = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-05-03", admin);
    // Loading a day without lines leaves Modifying false, so its save counts as a new sheet.
    EXPECT_FALSE(none.Modifying);
    EXPECT_EQ(engine::LoadSheetAccounts(*db, SheetKind::Expense).size(), 2u);
}

TEST_F(PostingTest, BudgetCheckWarnsBlocksAndPassesTheExactAmount)
{
    // "水果" gets a blocking budget of 100 with 40.5 already used, leaving 59.5; "零食" gets 10 in
    // "放过" mode.
    budget("2024年5月", fruit, wife.UserId, yuan(100), "拦截", yuan(40.5));
    const std::string other = leaf("零食");
    budget("2024年5月", other, wife.UserId, yuan(10), "放过");

    auto s = sheet(SheetKind::Expense, {line(food, yuan(300), cash, wife.UserId, "2024-05-03"),   // exactly what is left
                                        line(food, yuan(300.01), cash, wife.UserId, "2024-05-03"), // one cent more
                                        line(fruit, yuan(60), cash, wife.UserId, "2024-05-03"),
                                        line(other, yuan(99), cash, wife.UserId, "2024-05-03"),
                                        line(fruit, yuan(10), cash, wife.UserId, "2024-06-03")});  // no row for June
    s.lines[1].CustomerName = "李娜";
    const auto check = engine::CheckBudget(*db, s);
    // Only two findings, and their line fields are the zero-based positions 1 and 2 on the sheet.
    ASSERT_EQ(check.findings.size(), 2u);
    EXPECT_EQ(check.findings[0].line, 1);
    EXPECT_EQ(check.findings[0].outcome, engine::BudgetOutcome::Warn);
    EXPECT_EQ(check.findings[0].message, "预算类型：买菜、支出人：李娜 的可用预算不足。\n当前可用预算为：300元。是否要继续存盘？");
    EXPECT_EQ(check.findings[1].line, 2);
    EXPECT_EQ(check.findings[1].outcome, engine::BudgetOutcome::Block);
    // availableText writes 59.5 without trailing zeros, and the same text appears inside the
    // message.
    EXPECT_EQ(check.findings[1].availableText, "59.5");
    EXPECT_EQ(check.findings[1].message, "预算类型：水果、支出人：李娜 的可用预算不足。\n当前可用预算为：59.5元。已被拦截，请修改后再存盘!");
    // With one Warn and one Block both flags are true here.
    EXPECT_TRUE(check.blocked());
    EXPECT_TRUE(check.needsQuestion());
}

} // namespace
