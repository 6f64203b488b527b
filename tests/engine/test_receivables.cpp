// The receivables and payables lists, the detail of one document and the
// command-line list of loans: what each mode lists, the open-items, overdue,
// person and contact filters, the person rule for users without advanced
// rights, and the detail whose sum is what is still owed.
#include "support/LedgerBuilders.h"
#include "support/LoanBuilders.h"

#include "engine/Error.h"
#include "engine/loans/ReceivablesQuery.h"

#include <algorithm>

using namespace ledgertest;
using engine::ReceivablesMode;

namespace {

// Sets up two people and one account, and wraps the support builders so each test can write loans,
// repayments and open items owned by a given user. It then queries them with today fixed at
// 2024-06-15, so overdue results do not depend on the real date.
class Receivables : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // The UserId of li and zhang is what the builders store as the owner and what a personKey
        // filter is matched against.
        li = person("李娜");
        zhang = person("张子涵");
        bank = account("工资卡");
    }

    // The tests use the prefix JCH for money lent, which lands in the upper list, and JRH for
    // money borrowed, which lands in the lower list. The default linkId of a single space stands
    // for no contact. Returns the new record id.
    std::string loan(const char* prefix, const engine::LoggedInUser& who, Money amount, const std::string& date,
                     const std::string& paydate, const std::string& linkId = " ")
    {
        return testsupport::addLoan(*db, {prefix, who.UserId, amount, date, paydate, bank, linkId});
    }
    // Returns the repayment's record id, so the detail tests can check where each repayment is
    // placed.
    std::string repay(const std::string& loanId, Money amount, const std::string& date)
    {
        return testsupport::addRepayment(*db, loanId, amount, date);
    }
    // The caller chooses the id, and its prefix (YSH upper, YFH lower) decides the list. rest is
    // the amount still open. In the first test, 80 with a rest of 20 is listed as paid 60 and
    // balance 20.
    void openItem(const std::string& id, const engine::LoggedInUser& who, Money amount, Money rest,
                  const std::string& nextDate, const std::string& linkId = " ")
    {
        testsupport::addOpenItem(*db, id, who.UserId, amount, rest, nextDate, linkId);
    }

    // A value of "%" for personKey or linkKey means no restriction on person or contact.
    engine::ReceivablesLists query(ReceivablesMode mode, const engine::LoggedInUser& by, bool viewAll = false,
                                   bool overdue = false, const std::string& personKey = "%", const std::string& linkKey = "%")
    {
        engine::ReceivablesFilter f;
        f.mode = mode;
        f.viewAll = viewAll;
        f.overdueOnly = overdue;
        f.today = "2024-06-15";
        f.personKey = personKey;
        f.linkKey = linkKey;
        return engine::QueryReceivables(*db, f, by);
    }

    // Keeps the list order, so comparing with Ids checks the sort order as well as which documents
    // are listed.
    static std::vector<std::string> ids(const std::vector<engine::ReceivableRow>& rows)
    {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.recordid);
        return out;
    }

    // Throws instead of returning end(), so a missing row fails the test with the id rather than
    // dereferencing an invalid iterator.
    static const engine::ReceivableRow& row(const std::vector<engine::ReceivableRow>& rows, const std::string& id)
    {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.recordid == id; });
        if (it == rows.end()) throw std::runtime_error("not listed: " + id);
        return *it;
    }

    engine::LoggedInUser li, zhang;
    std::string bank;
};

using Ids = std::vector<std::string>;

// Lent 100 with 40 repaid gives Payje 40 and balance 60. The settled loan (30 owed, 30 repaid) and
// YFH00000002 (rest zero) are left out unless viewAll is set.
TEST_F(Receivables, LoansAndOpenItemsWithAmountsPaidAndBalance)
{
    const std::string lent = loan("JCH", li, yuan(100), "2024-05-01", "2024-07-01");
    repay(lent, yuan(40), "2024-05-10");
    const std::string borrowed = loan("JRH", zhang, yuan(250.5), "2024-05-02", "2024-08-01");
    const std::string settled = loan("JCH", li, yuan(30), "2024-04-01", "2024-05-01");
    repay(settled, yuan(30), "2024-04-20");
    openItem("YSH00000001", li, yuan(80), yuan(20), "2024-09-01");
    openItem("YFH00000001", zhang, yuan(60), yuan(60), "2024-09-01");
    openItem("YFH00000002", zhang, yuan(10), Money(), "2024-09-01");

    // Without viewAll, only documents that still have something owed are listed.
    auto lists = query(ReceivablesMode::LoansAndItems, admin);
    EXPECT_EQ(ids(lists.upper), (Ids{"YSH00000001", lent}));   // by date: the item's 2024-03-01 first
    EXPECT_EQ(ids(lists.lower), (Ids{"YFH00000001", borrowed}));
    const auto& l = row(lists.upper, lent);
    EXPECT_EQ(l.amount, yuan(100));
    EXPECT_EQ(l.Payje, yuan(40));
    EXPECT_EQ(l.balance, yuan(60));
    EXPECT_EQ(l.Paydate, "2024-07-01");
    EXPECT_EQ(l.remark, "借给亲戚");
    const auto& item = row(lists.upper, "YSH00000001");
    EXPECT_EQ(item.Payje, yuan(60));
    EXPECT_EQ(item.balance, yuan(20));
    EXPECT_EQ(item.Paydate, "2024-09-01");
    // A borrowed loan with no repayment keeps its whole amount as the balance: 250.5.
    EXPECT_EQ(row(lists.lower, borrowed).balance, yuan(250.5));

    // Viewing all lists the settled loan and the settled item as well.
    lists = query(ReceivablesMode::LoansAndItems, admin, /*viewAll*/ true);
    // With viewAll, the settled loan dated 2024-04-01 comes before lent, dated 2024-05-01.
    EXPECT_EQ(ids(lists.upper), (Ids{"YSH00000001", settled, lent}));
    EXPECT_EQ(row(lists.upper, settled).Payje, yuan(30));
    EXPECT_TRUE(row(lists.upper, settled).balance.isZero());
    EXPECT_EQ(ids(lists.lower), (Ids{"YFH00000001", "YFH00000002", borrowed}));
}

// Against today 2024-06-15: liLoan (due 06-01) and late (due 06-14) are overdue, zhangLoan and
// dueToday (both due 06-15) are not, YSH00000001 (due 01-01) is overdue, and YFH00000001 has no
// due day.
TEST_F(Receivables, PersonRuleAndFilters)
{
    // Only this loan carries contact TXH00000001. The contact case below expects it alone, and
    // YSH00000001 is excluded because it is linked to TXH00000002.
    const std::string liLoan = loan("JCH", li, yuan(100), "2024-05-01", "2024-06-01", "TXH00000001");
    const std::string zhangLoan = loan("JCH", zhang, yuan(200), "2024-05-02", "2024-06-15");
    const std::string dueToday = loan("JRH", zhang, yuan(50), "2024-05-03", "2024-06-15");
    const std::string late = loan("JRH", li, yuan(70), "2024-05-04", "2024-06-14");
    openItem("YSH00000001", zhang, yuan(80), yuan(80), "2024-01-01", "TXH00000002");
    openItem("YFH00000001", li, yuan(80), yuan(80), " ");   // no due day: never overdue

    struct Case {
        const char* name;
        engine::LoggedInUser by;
        std::string personKey;
        bool overdue;
        std::string linkKey;
        Ids upper;
        Ids lower;
    };
    const Case cases[] = {
        {"administrator, everybody", admin, "%", false, "%", {"YSH00000001", liLoan, zhangLoan}, {"YFH00000001", dueToday, late}},
        {"administrator, one person", admin, zhang.UserId, false, "%", {"YSH00000001", zhangLoan}, {dueToday}},
        // A user without advanced rights sees only his own items, even when the
        // caller asks for everybody or for somebody else.
        {"own items only", li, "%", false, "%", {liLoan}, {"YFH00000001", late}},
        {"somebody else's key", li, zhang.UserId, false, "%", {liLoan}, {"YFH00000001", late}},
        // Overdue: the planned day before today; due today is not overdue yet.
        {"overdue", admin, "%", true, "%", {"YSH00000001", liLoan}, {late}},
        {"contact", admin, "%", false, "TXH00000001", {liLoan}, {}},
    };
    for (const auto& c : cases) {
        // Adds the case name to any failure message from the loop body.
        SCOPED_TRACE(c.name);
        const auto lists = query(ReceivablesMode::LoansAndItems, c.by, false, c.overdue, c.personKey, c.linkKey);
        EXPECT_EQ(ids(lists.upper), c.upper);
        EXPECT_EQ(ids(lists.lower), c.lower);
    }
}

// Rows in consume_record with usuf -1 are the prepayments, and the row with usuf 0 stays out.
// Stored money is yuan times 10000 here: Rmoney 3000000 is listed as yuan(300).
TEST_F(Receivables, PrepaymentsModeListsPrepaymentsOnly)
{
    const std::string leafId = leaf("货款");
    const std::string received = engine::NextRecordNumber(*db, "SRH");
    const std::string paid = engine::NextRecordNumber(*db, "XFH");
    const std::string plain = engine::NextRecordNumber(*db, "XFH");
    db->exec("insert into consume_record(recordid,recordtype,Rmoney,Rye,BankId,userid,Customer,Rdate,TreeNodeID,remark,usuf,"
             "Paydate) values"
             "('" + received + "','预收',5000000,5000000,'" + bank + "','" + li.UserId + "','" + li.UserId + "','2024-05-01','" +
             leafId + "',' ',-1,'2024-01-01'),"
             "('" + paid + "','预付',3000000,1000000,'" + bank + "','" + zhang.UserId + "','" + zhang.UserId + "','2024-05-02','" +
             leafId + "',' ',-1,null),"
             "('" + plain + "','午餐',300000,null,'" + bank + "','" + zhang.UserId + "','" + zhang.UserId + "','2024-05-03','" +
             leafId + "',' ',0,null)");
    // This deduction of 2000000 (200 yuan) has TypeId set to paid, and is counted as already paid
    // against that prepayment: Payje 200, balance 300 minus 200, which is 100, the same as its Rye
    // of 1000000.
    db->exec("insert into fixedsz(fixedid,fixedtype,Rmoney,Customer,LastDate,TypeId) values"
             "('UFH00000001','抵扣',2000000,'" + zhang.UserId + "','2024-05-20','" + paid + "')");

    // The overdue box does not exist in this mode, so it filters nothing.
    const auto lists = query(ReceivablesMode::Prepayments, admin, false, /*overdue*/ true);
    EXPECT_EQ(ids(lists.upper), Ids{received});
    EXPECT_EQ(ids(lists.lower), Ids{paid});
    EXPECT_EQ(lists.lower[0].amount, yuan(300));
    EXPECT_EQ(lists.lower[0].Payje, yuan(200));
    EXPECT_EQ(lists.lower[0].balance, yuan(100));

    // hasPaydate is false because paid was stored with a null Paydate. The deduction is shown as a
    // negative line, so the lines add up to 300 minus 200, which is the list's balance of 100.
    const auto detail = engine::LoanDetail(*db, paid);
    EXPECT_FALSE(detail.hasPaydate);
    ASSERT_EQ(detail.lines.size(), 2u);
    EXPECT_EQ(detail.lines[0].djtype, "预付账款");
    EXPECT_EQ(detail.lines[1].djtype, "抵预付款");
    EXPECT_EQ(detail.lines[1].Rmoney, yuan(-200));
    EXPECT_EQ(detail.total(), lists.lower[0].balance);
}

TEST_F(Receivables, DetailListsTheDocumentThenWhatWasBookedAgainstIt)
{
    const std::string lent = loan("JCH", li, yuan(1000), "2024-05-01", "2024-07-01");
    // This repayment is written before first but dated later, so the order checked below proves
    // the detail sorts by date and not by insertion.
    const std::string second = repay(lent, yuan(250), "2024-06-01");
    const std::string first = repay(lent, yuan(300), "2024-05-15");
    const auto detail = engine::LoanDetail(*db, lent);
    ASSERT_EQ(detail.lines.size(), 3u);
    EXPECT_TRUE(detail.hasPaydate);
    EXPECT_EQ(detail.lines[0].recordid, lent);
    EXPECT_EQ(detail.lines[0].djtype, "借出单");
    EXPECT_EQ(detail.lines[0].Rmoney, yuan(1000));
    EXPECT_EQ(detail.lines[0].BankId, "工资卡");
    EXPECT_EQ(detail.lines[0].username, "李娜");
    EXPECT_EQ(detail.lines[0].paydate, "2024-07-01");
    // The repayments follow by date, each negative.
    EXPECT_EQ(detail.lines[1].recordid, first);
    EXPECT_EQ(detail.lines[2].recordid, second);
    EXPECT_EQ(detail.lines[1].djtype, "借出还款");
    EXPECT_EQ(detail.lines[2].Rmoney, yuan(-250));
    // The sum is what is still owed.
    EXPECT_EQ(detail.total(), yuan(450));
    // The same figure is reached two ways: the list's balance and the sum of the detail lines must
    // agree.
    EXPECT_EQ(row(query(ReceivablesMode::LoansAndItems, admin).upper, lent).balance, detail.total());

    const std::string borrowed = loan("JRH", zhang, yuan(90), "2024-05-01", "2024-07-01");
    repay(borrowed, yuan(90), "2024-05-15");
    const auto repaid = engine::LoanDetail(*db, borrowed);
    ASSERT_EQ(repaid.lines.size(), 2u);
    EXPECT_EQ(repaid.lines[0].djtype, "借入单");
    EXPECT_EQ(repaid.lines[1].djtype, "借入还款");
    // A loan of 90 repaid with 90 sums to zero.
    EXPECT_TRUE(repaid.total().isZero());

    // An open item with a day-sheet line that paid part of it.
    openItem("YFH00000001", zhang, yuan(500), yuan(500), "2024-09-01");
    // Posts an expense day sheet whose single line settles 200 against YFH00000001, and takes the
    // id of the first stored record. The item's detail then shows 500 minus 200, which is 300.
    const std::string payment = testsupport::postDay(*db, engine::SheetKind::Expense,
                                        {settling(line(leaf("货款"), yuan(200), bank, zhang.UserId, "2024-05-05"),
                                                  "YFH00000001", " ")},
                                        admin)[0];
    const auto item = engine::LoanDetail(*db, "YFH00000001");
    ASSERT_EQ(item.lines.size(), 2u);
    EXPECT_EQ(item.lines[0].djtype, "应付款");
    EXPECT_EQ(item.lines[0].paydate, "2024-09-01");
    EXPECT_EQ(item.lines[1].recordid, payment);
    EXPECT_EQ(item.lines[1].djtype, "付应付款");
    EXPECT_EQ(item.total(), yuan(300));

    // An id that does not exist, or one with an unrelated prefix, gives an empty detail and no
    // error.
    EXPECT_TRUE(engine::LoanDetail(*db, "JCH99999999").lines.empty());
    EXPECT_TRUE(engine::LoanDetail(*db, "BAK00000001").lines.empty());
}

TEST_F(Receivables, PeopleBoxAndModes)
{
    // The administrator's box starts with the "%" entry named "所有", which the list queries take as
    // everybody.
    const auto all = engine::LoadReceivablesPeople(*db, admin);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].id, "%");
    EXPECT_EQ(all[0].name, "所有");
    EXPECT_EQ(all[2].name, "李娜");
    // A user without advanced rights gets only himself, which matches the person rule the lists
    // apply.
    const auto own = engine::LoadReceivablesPeople(*db, li);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].id, li.UserId);

    EXPECT_EQ(engine::ReceivablesModeFromHint("usuf"), ReceivablesMode::Prepayments);
    EXPECT_EQ(engine::ReceivablesModeFromHint("ysyf"), ReceivablesMode::LoansAndItems);
    // Both "ysyf" and an empty hint give LoansAndItems, and only "usuf" selects prepayments.
    EXPECT_EQ(engine::ReceivablesModeFromHint(""), ReceivablesMode::LoansAndItems);
}

TEST_F(Receivables, CommandLineListOfLoans)
{
    const std::string lent = loan("JCH", li, yuan(100), "2024-05-01", "2024-06-01");
    repay(lent, yuan(40), "2024-05-10");
    const std::string borrowed = loan("JRH", zhang, yuan(80), "2024-05-02", "2024-07-01");
    const std::string settled = loan("JRH", li, yuan(30), "2024-04-01", "2024-05-01");
    repay(settled, yuan(30), "2024-04-20");
    // This open item is overdue against 2024-06-15, yet no list below includes it, because
    // ListLoans returns loans only.
    openItem("YSH00000001", li, yuan(80), yuan(80), "2024-01-01");   // an open item is no loan

    auto list = [&](bool all, bool overdue, const std::string& name) {
        engine::LoanListFilter f;
        f.all = all;
        f.overdueOnly = overdue;
        f.today = "2024-06-15";
        f.personName = name;
        Ids out;
        for (const auto& r : engine::ListLoans(*db, f)) out.push_back(r.recordid);
        return out;
    };
    // By default only loans with something left are listed, in date order: lent (05-01), then
    // borrowed (05-02).
    EXPECT_EQ(list(false, false, ""), (Ids{lent, borrowed}));
    EXPECT_EQ(list(true, false, ""), (Ids{settled, lent, borrowed}));
    // Only lent is due before 2024-06-15. borrowed is due 07-01, and the settled loan is excluded
    // because all is off.
    EXPECT_EQ(list(false, true, ""), Ids{lent});
    // The name with spaces around it still matches 李娜, and selects her lent and borrowed loans,
    // including the settled one.
    EXPECT_EQ(list(true, false, " 李娜 "), (Ids{settled, lent}));

    // A default filter lists the two open loans. The rows carry kind, person and account as text,
    // with amount, repaid and remaining, where 100 minus 40 gives 60.
    const auto rows = engine::ListLoans(*db, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, "借出");
    EXPECT_EQ(rows[0].person, "李娜");
    EXPECT_EQ(rows[0].account, "工资卡");
    EXPECT_EQ(rows[0].amount, yuan(100));
    EXPECT_EQ(rows[0].repaid, yuan(40));
    EXPECT_EQ(rows[0].remaining, yuan(60));
    EXPECT_EQ(rows[1].kind, "借入");

    // A name that matches nobody is an error, not an empty list.
    engine::LoanListFilter nobody;
    nobody.personName = "王五";
    try {
        engine::ListLoans(*db, nobody);
        FAIL() << "an unknown person was accepted";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "没有名为“王五”的人员。");
    }
}

// The command reads the fixture's data folder, whose database is the one the
// loans were written to.
TEST_F(Receivables, LoansCommandPrintsTabSeparatedLines)
{
    // The due days lie far in the past or far in the future, so the overdue case gives the same
    // result whatever day the command takes as today.
    const std::string lent = loan("JCH", li, yuan(100), "2024-05-01", "2000-06-01");
    // 40.5 is printed with two decimals as 40.50, and the remaining amount as 100 minus 40.50,
    // which is 59.50.
    repay(lent, yuan(40.5), "2024-05-10");
    const std::string borrowed = loan("JRH", zhang, yuan(80), "2024-05-02", "2999-07-01");
    // The tab inside the remark and its trailing space must not break the columns: the expected
    // line prints the remark as "房 租".
    db->exec("update consume_record set remark='房\t租 ' where recordid='" + borrowed + "'");
    const std::string settled = loan("JRH", li, yuan(30), "2024-04-01", "2000-05-01");
    repay(settled, yuan(30), "2024-04-20");

    // --home points the command at the fixture's folder, and the quotes keep a path with spaces as
    // one argument.
    const std::string cli = std::string(QUORVANTA_CLI_PATH) + " loans --home '" + folder.path() + "'";
    const std::string header = "recordid\tkind\tdate\tpaydate\tperson\taccount\tamount\trepaid\tremaining\tremark\n";
    const std::string lentLine = lent + "\t借出\t2024-05-01\t2000-06-01\t李娜\t工资卡\t100.00\t40.50\t59.50\t借给亲戚\n";
    const std::string borrowedLine = borrowed + "\t借入\t2024-05-02\t2999-07-01\t张子涵\t工资卡\t80.00\t0.00\t80.00\t房 租\n";
    const std::string settledLine = settled + "\t借入\t2024-04-01\t2000-05-01\t李娜\t工资卡\t30.00\t30.00\t0.00\t借给亲戚\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", header + lentLine + borrowedLine},
        {" --all", header + settledLine + lentLine + borrowedLine},
        {" --overdue", header + lentLine},
        {" --all --overdue --person 李娜", header + settledLine + lentLine},
        {" --person 张子涵", header + borrowedLine},
    };
    for (const auto& [options, expected] : cases) {
        SCOPED_TRACE(options);
        const auto r = testsupport::runCommand(cli + options);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output, expected);
    }

    // Usage errors exit with 2: an unknown person, a repeated option, and --person without a
    // value.
    auto r = testsupport::runCommand(cli + " --person 王五");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, "没有名为“王五”的人员。\n");
    r = testsupport::runCommand(cli + " --all --all");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("选项重复: --all"), std::string::npos) << r.output;
    r = testsupport::runCommand(cli + " --person");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("缺少参数"), std::string::npos) << r.output;
}

} // namespace
