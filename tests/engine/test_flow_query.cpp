// The income and expense flow: signed amounts and the running balance, the
// kind toggles, the fixed month, the person rule, the borrowed and lent
// totals, and the check of an account's stored figures against its flow with
// the correction.
#include "support/LedgerBuilders.h"
#include "support/LoanBuilders.h"

#include "engine/Error.h"
#include "engine/queries/FlowQuery.h"

using namespace ledgertest;
using engine::FlowFilter;
using engine::FlowKind;

namespace {

class Flow : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        li = person("李娜");
        zhang = person("张子涵");
        bank = account("工资卡");
        food = leaf("餐饮");
        salary = leaf("工资", engine::SheetKind::Income, "职业收入");
    }

    // Posts a one-line expense sheet on the food category against the bank account, with the
    // line's person set to who while admin does the posting, and returns the first record id the
    // posting gives back (at throws if none).
    std::string expense(Money amount, const std::string& date, const engine::LoggedInUser& who)
    {
        return testsupport::postDay(*db, engine::SheetKind::Expense, {line(food, amount, bank, who.UserId, date)}, admin).at(0);
    }
    std::string income(Money amount, const std::string& date, const engine::LoggedInUser& who)
    {
        return testsupport::postDay(*db, engine::SheetKind::Income, {line(salary, amount, bank, who.UserId, date)}, admin).at(0);
    }

    // Only the account is set; every other field keeps FlowFilter's defaults, which each test then
    // narrows.
    FlowFilter ofAccount() const
    {
        FlowFilter f;
        f.accountKey = bank;
        return f;
    }
    engine::FlowResult run(const FlowFilter& f, const engine::LoggedInUser& by) { return engine::RunFlowQuery(*db, f, by); }

    // Record ids in result order, so one assertion checks both which lines are listed and their
    // order.
    static std::vector<std::string> ids(const engine::FlowResult& r)
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r.size(); ++i) out.emplace_back(r.recordId(i));
        return out;
    }

    engine::LoggedInUser li, zhang;
    std::string bank, food, salary;
};

// The income is dated a day before the expense though posted after it, so this order shows rows
// follow the date rather than the posting: balance 100, then 100 - 30 = 70.
TEST_F(Flow, ExpensesAreNegatedAndTheBalanceRunsInDateOrder)
{
    const std::string out = expense(yuan(30), "2024-05-21", li);
    const std::string in = income(yuan(100), "2024-05-20", zhang);

    const auto r = run(ofAccount(), admin);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.recordId(0), in);
    EXPECT_EQ(r.amount(0), yuan(100));
    EXPECT_EQ(r.balance(0), yuan(100));
    EXPECT_EQ(r.recordId(1), out);
    EXPECT_EQ(r.amount(1), yuan(-30));
    EXPECT_EQ(r.balance(1), yuan(70));
    EXPECT_EQ(r.endBalance(), yuan(70));

    EXPECT_EQ(r.row(0).kind, FlowKind::Income);
    EXPECT_EQ(r.row(1).kind, FlowKind::Expense);
    EXPECT_STREQ(engine::FlowKindData(r.row(1).kind).text, "支出");
    EXPECT_EQ(r.dateText(0), "2024-05-20");
    // 2024-05-20 is a Monday, so the weekday text comes from each line's own date.
    EXPECT_STREQ(r.weekdayText(0), "星期一");
    EXPECT_STREQ(r.weekdayText(1), "星期二");
    EXPECT_EQ(r.text(r.row(1).person), "李娜");
    EXPECT_EQ(r.text(r.row(1).account), "工资卡");
    EXPECT_EQ(r.text(r.row(1).recordType), "餐饮");
}

// The kind is judged from the record id's leading letters; an unknown prefix such as KCH and an id
// as short as XF both fall to Other.
TEST_F(Flow, KindOfRecordNumber)
{
    const std::pair<const char*, FlowKind> cases[] = {
        {"SRH001", FlowKind::Income},   {"XFH001", FlowKind::Expense},   {"BCK001", FlowKind::Transfer},
        {"BTZ001", FlowKind::Adjustment}, {"JCH001", FlowKind::LentOut}, {"HJC001", FlowKind::RepaidIn},
        {"JRH001", FlowKind::BorrowedIn}, {"HJR001", FlowKind::RepaidOut}, {"KCH001", FlowKind::Other},
        {"XF", FlowKind::Other},
    };
    for (const auto& [id, kind] : cases) EXPECT_EQ(engine::FlowKindOfRecord(id), kind) << id;
}

TEST_F(Flow, TogglesHideKindsAndSuppressTheBalanceCheck)
{
    income(yuan(100), "2024-05-20", li);
    expense(yuan(30), "2024-05-21", li);
    expense(yuan(5), "2024-05-22", li);

    FlowFilter f = ofAccount();
    f.hidden[static_cast<int>(FlowKind::Expense)] = true;
    const auto hiddenExpenses = run(f, admin);
    ASSERT_EQ(hiddenExpenses.size(), 1u);
    EXPECT_EQ(hiddenExpenses.row(0).kind, FlowKind::Income);
    // With a kind hidden the listed lines are not the whole flow, so no balance check is produced
    // at all.
    EXPECT_FALSE(engine::CheckFlowBalance(*db, f, admin, hiddenExpenses).has_value());

    f.hidden[static_cast<int>(FlowKind::Income)] = true;
    EXPECT_EQ(run(f, admin).size(), 0u);

    // Clearing the toggles brings back all three lines, and the flow balance 100 - 30 - 5 = 65
    // matches the account's stored figure.
    f.hidden = {};
    const auto all = run(f, admin);
    EXPECT_EQ(all.size(), 3u);
    const auto check = engine::CheckFlowBalance(*db, f, admin, all);
    ASSERT_TRUE(check.has_value());
    EXPECT_FALSE(check->differs()); // posting kept the account in step
    EXPECT_EQ(check->flowBalance, yuan(65));
}

TEST_F(Flow, FixedKindsListOnlyThose)
{
    income(yuan(100), "2024-05-20", li);
    const std::string out = expense(yuan(30), "2024-05-21", li);
    FlowFilter f = ofAccount();
    // Transfer is named but none exist, so only the expense line passes; the income is left out
    // even though nothing hides it.
    f.onlyKinds = {FlowKind::Expense, FlowKind::Transfer};
    EXPECT_EQ(ids(run(f, admin)), std::vector<std::string>{out});
}

TEST_F(Flow, BalanceCheckComparesCentsAndCorrects)
{
    income(yuan(100), "2024-05-20", li);
    expense(yuan(30), "2024-05-21", li);
    const auto lent = testsupport::addLoan(*db, {"JCH", li.UserId, yuan(20), "2024-05-22", "2024-06-01", bank});
    testsupport::addRepayment(*db, lent, yuan(8), "2024-05-23");
    testsupport::addLoan(*db, {"JRH", li.UserId, yuan(50), "2024-05-24", "2024-06-01", bank});

    const auto flow = run(ofAccount(), admin);
    // Loans are totalled apart from income and expense: lent 20 out and 8 repaid give -12, while
    // the borrowed 50 stands on its own.
    EXPECT_EQ(flow.lent(), yuan(-12));    // -20 lent out, +8 back
    EXPECT_EQ(flow.borrowed(), yuan(50));

    struct Case {
        const char* what;
        const char* column;
        std::int64_t offsetUnits;
        bool differs;
    };
    // Going by the first case's comment, a unit is a ten-thousandth of a yuan: 40 stays within the
    // same cent, 100 is a whole cent, and ±10000 is one yuan in the borrowed or lent column.
    const Case cases[] = {
        {"same cents in the balance", "RMoney", 40, false},   // 0.004 more rounds to the same cents
        {"a cent off in the balance", "RMoney", 100, true},
        {"borrowed differs", "Borrow", -10000, true},
        {"lent differs", "Loan", 10000, true},
    };
    // Taken before any tampering; a correction must bring the tables back to exactly this state.
    const std::string clean = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits BankType inside a savepoint and rolls it back, so the next case starts
        // from the clean figures and the flow computed once above stays valid.
        db->exec("savepoint s");
        auto upd = db->prepare(std::string("update BankType set ") + c.column + "=" + c.column + "+:d where BankId=:b");
        upd.bind(":d", c.offsetUnits).bind(":b", bank).exec();
        const auto check = engine::CheckFlowBalance(*db, ofAccount(), admin, flow);
        ASSERT_TRUE(check.has_value());
        EXPECT_EQ(check->differs(), c.differs);
        if (c.differs) {
            const std::string question = engine::FlowBalanceQuestion(*check);
            EXPECT_NE(question.find("当前帐户流水与帐户余额发生不一致。"), std::string::npos);
            EXPECT_NE(question.find("流水借入为 50.00"), std::string::npos) << question;
            // Writing the flow's figures back into the account must undo the offset, which the
            // unchanged snapshot proves.
            engine::CorrectAccountBalance(*db, *check);
            EXPECT_EQ(snapshot(), clean);
        }
        db->exec("rollback to s; release s");
    }
}

TEST_F(Flow, MonthCoversItsFirstToLastDay)
{
    // 2009 is not a leap year, so February ends on the 28th; the lines on 01-31 and 03-01 lie just
    // outside the month.
    income(yuan(1), "2009-01-31", li);
    const auto first = income(yuan(2), "2009-02-01", li);
    const auto last = income(yuan(3), "2009-02-28", li);
    income(yuan(4), "2009-03-01", li);

    FlowFilter f = ofAccount();
    f.month = "2009年02月";
    const auto r = run(f, admin);
    EXPECT_EQ(ids(r), (std::vector<std::string>{first, last}));
    // The running balance starts from zero within the month: 2 + 3 = 5, without January's 1.
    EXPECT_EQ(r.balance(1), yuan(5)); // the month's own running balance
    EXPECT_FALSE(engine::FlowIsWholeAccount(f, admin));

    // The month must be written as yyyy年mm月; the dash form raises Error instead of matching
    // anything.
    f.month = "2009-02";
    EXPECT_THROW(run(f, admin), engine::Error);
}

TEST_F(Flow, PeriodLimitsTheDays)
{
    income(yuan(1), "2024-05-01", li);
    const auto inside = income(yuan(2), "2024-05-10", li);
    income(yuan(3), "2024-05-11", li);
    FlowFilter f = ofAccount();
    f.from = "2024-05-02";
    f.to = "2024-05-10";
    // Both ends are inclusive: 05-10 is listed while 05-01 and 05-11 are not.
    EXPECT_EQ(ids(run(f, admin)), std::vector<std::string>{inside});
    f.to = "2024-5-10'";
    EXPECT_THROW(run(f, admin), engine::Error);
}

TEST_F(Flow, UserWithoutQueryRightSeesOnlyOwnLines)
{
    const auto own = income(yuan(100), "2024-05-20", li);
    income(yuan(50), "2024-05-21", zhang);
    engine::LoggedInUser plain = li; // neither administrator nor query right

    FlowFilter f = ofAccount(); // "所有" asked for
    f.tie = engine::PersonTie::LinePerson;
    // Without query rights the line-person tie is narrowed to the user's own lines, even though
    // the filter asks for everyone.
    EXPECT_EQ(ids(run(f, plain)), std::vector<std::string>{own});
    EXPECT_FALSE(engine::FlowIsWholeAccount(f, plain)); // a part of the books is no ground for a correction

    engine::LoggedInUser querying = li;
    querying.CanQuery = true;
    // Query rights lift that narrowing, so both people's lines show, and personKey then picks out
    // one of them.
    EXPECT_EQ(run(f, querying).size(), 2u);
    f.personKey = zhang.UserId;
    EXPECT_EQ(run(f, querying).size(), 1u);
}

TEST_F(Flow, PersonByAccountHolderAndMissingPeopleOrAccounts)
{
    const std::string held = account("李娜的卡");
    db->exec(("update BankType set Owner='" + li.UserId + "' where BankId='" + held + "'").c_str());
    const auto onHeld = testsupport::postDay(*db, engine::SheetKind::Income, {line(salary, yuan(9), held, zhang.UserId, "2024-05-20")},
                                             admin).at(0);
    const auto lis = income(yuan(100), "2024-05-20", li);

    FlowFilter f;
    f.personKey = li.UserId;
    f.tie = engine::PersonTie::AccountHolder;
    // AccountHolder matches lines on accounts the person owns, whatever the line's person, while
    // LinePerson matches the line's own person; each finds only one of the two postings.
    EXPECT_EQ(ids(run(f, admin)), std::vector<std::string>{onHeld});
    f.tie = engine::PersonTie::LinePerson;
    EXPECT_EQ(ids(run(f, admin)), std::vector<std::string>{lis});

    // A line whose person or account is gone is not listed.
    db->exec(("delete from UserDoc where userid='" + zhang.UserId + "'").c_str());
    db->exec(("delete from BankType where BankId='" + bank + "'").c_str());
    // The line on the held account loses its person and li's line loses its account, so an empty
    // filter lists neither.
    EXPECT_TRUE(run(FlowFilter{}, admin).empty());
}

} // namespace
