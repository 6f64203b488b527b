// The expense budget: month keys and action texts as typed, a new budget of
// every leaf and person, copying, saving (which keeps what posting used
// meanwhile), deleting, and the expense sheet's check against these rows.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DemoData.h"
#include "engine/ledger/ExpenseBudget.h"
#include "engine/masterdata/CategoryTree.h"

#include <set>
#include <tuple>

using namespace ledgertest;
using engine::SheetKind;

namespace {

// Each typed text gives the expected result; nullptr: the text is refused.
template <typename Parse>
void expectReadings(const std::vector<std::pair<const char*, const char*>>& cases, Parse parse)
{
    // A non-null want must equal the parsed text; a null want means parse must return no value.
    // SCOPED_TRACE tags any failure with the typed text.
    for (const auto& [typed, want] : cases) {
        SCOPED_TRACE(typed);
        const std::optional<std::string> got = parse(typed);
        if (want) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, want);
        } else {
            // The streamed message is built only when the check fails, that is only when got holds
            // a value, so the dereference never meets an empty optional.
            EXPECT_FALSE(got.has_value()) << *got;
        }
    }
}

TEST(BudgetMonth, TypedMonthsGiveTheStoredKey)
{
    // The stored key is "YYYY年M月" with no leading zero. Blanks around it are trimmed and "YYYY-M"
    // is accepted. Month 0 or 13, a two-digit year, a missing 月, a full date, trailing letters and
    // a three-digit month are refused.
    expectReadings({
        {"2026年12月", "2026年12月"}, {"2026年01月", "2026年1月"}, {" 2026年3月 ", "2026年3月"}, {"2026-12", "2026年12月"},
        {"2026-1", "2026年1月"},      {"2026-13", nullptr},          {"2026年0月", nullptr},      {"26-12", nullptr},
        {"2026年12", nullptr},        {"2026-12-01", nullptr},       {"十二月", nullptr},         {"", nullptr},
        {"2026-1a", nullptr},         {"2026年123月", nullptr},
    }, [](const char* t) { return engine::ParseBudgetMonth(t); });
    // The date's following month is returned as a key, with December rolling into the next year.
    // An impossible date such as February 30 gives an empty string.
    EXPECT_EQ(engine::NextBudgetMonthKey("2026-12-13"), "2027年1月");
    EXPECT_EQ(engine::NextBudgetMonthKey("2026-01-31"), "2026年2月");
    EXPECT_EQ(engine::NextBudgetMonthKey("2026-02-30"), "");
}

TEST(BudgetAction, TypedTextIsCutAtTheFirstBlankAndMustBeOneOfThree)
{
    // The text before the first space or tab must be one of the three actions. Empty or blank
    // input gives an empty string. A longer word, or an action split by a blank, is refused.
    expectReadings({
        {"提示", "提示"}, {"拦截 超了就不让存", "拦截"}, {" 放过\t随便", "放过"}, {"", ""},
        {"   ", ""},      {"提示一下", nullptr},        {"warn", nullptr},       {"拦 截", nullptr},
    }, [](const char* t) { return engine::BudgetActionFromTyped(t); });
}

// Adds two people, a card account opened with 5000, two expense leaves and one income leaf. The
// income leaf must never receive budget rows.
class ExpenseBudgetTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        wife = person("李娜");
        son = person("张子涵");
        card = account("工资卡", true, yuan(5000));
        food = leaf("买菜");
        fruit = leaf("水果");
        salary = leaf("工资", SheetKind::Income, "职业");
    }

    void expectBalancesAgree()
    {
        const auto report = engine::CheckBalances(*db);
        // Each difference is reported as its own failure, so every mismatch shows at once.
        for (const auto& d : report.differences) ADD_FAILURE() << engine::DescribeDifference(d);
    }

    const engine::BudgetRow& rowOf(const std::vector<engine::BudgetRow>& rows, const std::string& type, const std::string& man)
    {
        for (const auto& r : rows)
            if (r.BdgType == type && r.BdgMan == man) return r;
        // A missing row throws instead of returning a reference, so the test stops at the lookup.
        throw std::runtime_error("no budget row for " + type + "/" + man);
    }

    std::vector<engine::BudgetRow> planned(const std::string& month, Money amount, const char* action)
    {
        // Starts from the month's stored rows and sets every plan and action, like a sheet edited
        // on screen before saving.
        auto rows = engine::LoadBudget(*db, month);
        for (auto& r : rows) {
            r.BdgJe = amount;
            r.Action = action;
        }
        return rows;
    }

    engine::LoggedInUser wife, son;
    std::string card, food, fruit, salary;
};

TEST_F(ExpenseBudgetTest, NewBudgetHasEveryLeafExpenseCategoryForEveryPerson)
{
    // The leaves as the category window sees them: folders and income leaves
    // get no row.
    engine::CategoryTree tree;
    engine::LoadCategoryTree(tree, *db, engine::CategoryKind::Consume);
    std::set<std::string> leaves;
    // Leaves are the consume tree's nodes without children. Folders and the income leaf are left
    // out.
    for (const auto* node : tree.nodesInOrder())
        if (!node->hasChildren()) leaves.insert(node->rec.NodeId);
    ASSERT_TRUE(leaves.count(food) && leaves.count(fruit) && !leaves.count(salary));
    const auto people = count("select count(*) from UserDoc");
    ASSERT_GE(people, 3);

    EXPECT_FALSE(engine::HasBudget(*db, "2024年6月"));
    // NewBudget accepts "2024-06" and makes one row per leaf per person: 2 leaves and 3 people
    // would give 6.
    EXPECT_EQ(engine::NewBudget(*db, "2024-06", admin), static_cast<int>(leaves.size() * people));
    EXPECT_TRUE(engine::HasBudget(*db, "2024年6月"));
    const auto rows = engine::LoadBudget(*db, "2024年6月");
    ASSERT_EQ(rows.size(), leaves.size() * people);
    // Every new row starts with zero plan and used amounts, the action 放过, and the creating user's
    // id.
    for (const auto& r : rows) {
        EXPECT_TRUE(leaves.count(r.BdgType)) << r.TreeNodeCaption;
        EXPECT_EQ(r.BdgMonth, "2024年6月");
        EXPECT_EQ(r.BdgJe, Money());
        EXPECT_EQ(r.UseJe, Money());
        EXPECT_EQ(r.Action, "放过");
        EXPECT_EQ(r.UserId, admin.UserId);
    }
    // Ordered by person name, then category code.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(std::make_pair(rows[i - 1].UserName, rows[i - 1].TreeNodeCode), std::make_pair(rows[i].UserName, rows[i].TreeNodeCode));
    EXPECT_EQ(rowOf(rows, food, wife.UserId).TreeNodeCaption, "买菜");
    EXPECT_EQ(rowOf(rows, food, wife.UserId).UserName, "李娜");

    // A month with rows gets no second set; another month is untouched by it.
    const auto before = snapshot();
    // A second NewBudget for the month throws, and the unchanged snapshot shows nothing was
    // written.
    EXPECT_THROW(engine::NewBudget(*db, "2024年6月", admin), engine::Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(engine::HasBudget(*db, "2024年7月"));
}

TEST_F(ExpenseBudgetTest, RowsMadeForAMonthWithExpensesStartFromThoseExpenses)
{
    // Expenses already entered for the month count as used at once, so the
    // stored used amounts stay the sum of the month's lines.
    testsupport::postDay(*db, SheetKind::Expense, {line(food, yuan(40), card, wife.UserId, "2024-06-03"),
                                                   line(food, yuan(2), card, wife.UserId, "2024-05-31"),
                                                   line(food, yuan(5), card, son.UserId, "2024-06-30")}, admin);
    // Only June's lines count: 40 for the wife and 5 for the son. The line of 2024-05-31 falls
    // outside the month.
    engine::NewBudget(*db, "2024年6月", admin);
    auto rows = engine::LoadBudget(*db, "2024年6月");
    EXPECT_EQ(rowOf(rows, food, wife.UserId).UseJe, yuan(40));
    EXPECT_EQ(rowOf(rows, food, son.UserId).UseJe, yuan(5));
    EXPECT_EQ(rowOf(rows, fruit, wife.UserId).UseJe, Money());
    expectBalancesAgree();

    // After the save, copy, delete and copy back, June's used amount is 40 again. This shows a
    // copy computes used amounts from the target month's lines, not from the source rows.
    engine::SaveBudget(*db, "2024年6月", planned("2024年6月", yuan(30), "提示"), admin);
    engine::CopyBudget(*db, "2024年7月", "2024年6月", admin);
    engine::DeleteBudget(*db, "2024年6月");
    engine::CopyBudget(*db, "2024年6月", "2024年7月", admin);
    EXPECT_EQ(rowOf(engine::LoadBudget(*db, "2024年6月"), food, wife.UserId).UseJe, yuan(40));
    expectBalancesAgree();
}

TEST_F(ExpenseBudgetTest, CopyTakesPlansAndActionsIntoAnEmptyMonthOnly)
{
    budget("2024年5月", food, wife.UserId, yuan(300), "提示", yuan(120));
    budget("2024年5月", fruit, son.UserId, yuan(50), "拦截", yuan(80));
    // The source month may be typed as "2024-05". The call returns the 2 copied rows and takes
    // their plans and actions. Used amounts restart from June's ledger, which is empty here,
    // instead of carrying May's 120 and 80. The copying user's id is stored.
    EXPECT_EQ(engine::CopyBudget(*db, "2024年6月", "2024-05", wife), 2);
    const auto rows = engine::LoadBudget(*db, "2024年6月");
    ASSERT_EQ(rows.size(), 2u);
    const auto& f = rowOf(rows, food, wife.UserId);
    EXPECT_EQ(f.BdgJe, yuan(300));
    EXPECT_EQ(f.Action, "提示");
    EXPECT_EQ(f.UseJe, Money());
    EXPECT_EQ(f.UserId, wife.UserId);
    const auto& g = rowOf(rows, fruit, son.UserId);
    EXPECT_EQ(g.BdgJe, yuan(50));
    EXPECT_EQ(g.Action, "拦截");
    EXPECT_EQ(g.UseJe, Money());

    // Onto a month that has a budget: refused, nothing changes.
    const auto before = snapshot();
    // The exact refusal text is checked here. ADD_FAILURE runs only if no exception was thrown.
    try {
        engine::CopyBudget(*db, "2024年6月", "2024年5月", admin);
        ADD_FAILURE() << "copied onto a month with a budget";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "如果要引用预算，必须先删除当前预算方案。");
    }
    EXPECT_EQ(snapshot(), before);
    // Months are listed in calendar order.
    EXPECT_EQ(engine::StoredBudgetMonths(*db), (std::vector<std::string>{"2024年5月", "2024年6月"}));
}

TEST_F(ExpenseBudgetTest, SaveKeepsWhatWasPostedWhileTheBudgetWasOpen)
{
    engine::NewBudget(*db, "2024年6月", admin);
    // The sheet is loaded, then the wife posts an expense before it is saved.
    auto onScreen = planned("2024年6月", yuan(100), "放过");
    // The 35 is posted after onScreen was loaded, so the screen's used amount is out of date at
    // zero.
    testsupport::postDay(*db, SheetKind::Expense, {line(food, yuan(35), card, wife.UserId, "2024-06-02")}, wife, "2024-06-02");
    for (auto& r : onScreen) {
        if (r.BdgType == food && r.BdgMan == wife.UserId) {
            r.BdgJe = yuan(300);
            // Text after the first blank is dropped, and the action is stored as 拦截.
            r.Action = "拦截 多了不许";
            r.Remark = "一家人的菜";
        }
    }
    // Plan, action and remark come from the screen. The used amount comes from the stored 35, and
    // the saver's id replaces the row's.
    engine::SaveBudget(*db, "2024年6月", onScreen, son);

    const auto rows = engine::LoadBudget(*db, "2024年6月");
    EXPECT_EQ(rows.size(), onScreen.size());
    const auto& f = rowOf(rows, food, wife.UserId);
    EXPECT_EQ(f.UseJe, yuan(35));
    EXPECT_EQ(f.BdgJe, yuan(300));
    EXPECT_EQ(f.Action, "拦截");
    EXPECT_EQ(f.Remark, "一家人的菜");
    EXPECT_EQ(f.UserId, son.UserId);
    // The stored remark carries one trailing blank that LoadBudget does not return. A second save
    // of the loaded rows must not add another.
    EXPECT_EQ(db->scalarText("select Remark from ZCbudget where BdgType='" + food + "' and BdgMan='" + wife.UserId + "'"),
              "一家人的菜 ");
    // Rows that were not edited keep the 100 planned for all.
    EXPECT_EQ(rowOf(rows, fruit, son.UserId).BdgJe, yuan(100));
    expectBalancesAgree();

    // Saving the same rows again does not grow the remark.
    engine::SaveBudget(*db, "2024年6月", rows, son);
    EXPECT_EQ(db->scalarText("select Remark from ZCbudget where BdgType='" + food + "' and BdgMan='" + wife.UserId + "'"),
              "一家人的菜 ");

    // The month was deleted elsewhere and an expense posted: the save takes
    // the used amount from the ledger, not from the screen.
    engine::DeleteBudget(*db, "2024年6月");
    testsupport::postDay(*db, SheetKind::Expense, {line(food, yuan(5), card, wife.UserId, "2024-06-03")}, wife, "2024-06-03");
    engine::SaveBudget(*db, "2024年6月", rows, son);
    EXPECT_EQ(rowOf(engine::LoadBudget(*db, "2024年6月"), food, wife.UserId).UseJe, yuan(40));
    expectBalancesAgree();
}

TEST_F(ExpenseBudgetTest, AFailedSaveLeavesTheMonthAsItWas)
{
    engine::NewBudget(*db, "2024年6月", admin);
    engine::SaveBudget(*db, "2024年6月", planned("2024年6月", yuan(10), "提示"), admin);
    const auto before = snapshot();

    auto bad = planned("2024年6月", yuan(20), "提示");
    bad[2].Action = "看情况";
    try {
        engine::SaveBudget(*db, "2024年6月", bad, admin);
        ADD_FAILURE() << "an unknown action was saved";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("第3行"), std::string::npos) << e.what();
    }
    EXPECT_EQ(snapshot(), before);

    // The database refuses one row half-way through the inserts: the delete
    // before them is undone too.
    db->exec("create trigger refuse_big before insert on ZCbudget when new.BdgJe > 150000"
             " begin select raise(abort, '预算金额过大'); end");
    auto late = planned("2024年6月", yuan(10), "提示");
    late.back().BdgJe = yuan(20);
    // The save deletes the month's rows and then inserts new ones. The abort at the end must undo
    // the delete as well, so the snapshot is unchanged.
    EXPECT_THROW(engine::SaveBudget(*db, "2024年6月", late, admin), engine::Error);
    EXPECT_EQ(snapshot(), before);
    // An impossible month key is refused.
    EXPECT_THROW(engine::SaveBudget(*db, "2024年13月", late, admin), engine::Error);
}

TEST_F(ExpenseBudgetTest, TheExpenseSheetChecksAgainstRowsMadeHere)
{
    engine::NewBudget(*db, "2024年6月", admin);
    auto rows = engine::LoadBudget(*db, "2024年6月");
    for (auto& r : rows) {
        if (r.BdgMan != wife.UserId) continue;
        // Only the wife's rows change: food gets 100 with 拦截 and fruit 30 with 提示. Every other row
        // keeps 0 and 放过.
        if (r.BdgType == food) r.BdgJe = yuan(100), r.Action = "拦截";
        if (r.BdgType == fruit) r.BdgJe = yuan(30), r.Action = "提示";
    }
    engine::SaveBudget(*db, "2024年6月", rows, admin);

    // The posted 60 leaves 40 of the wife's food plan.
    testsupport::postDay(*db, SheetKind::Expense, {line(food, yuan(60), card, wife.UserId, "2024-06-01")}, admin);
    auto s = sheet(SheetKind::Expense, {line(food, yuan(40), card, wife.UserId, "2024-06-02"),    // exactly what is left
                                        line(food, yuan(41), card, wife.UserId, "2024-06-02"),
                                        line(fruit, yuan(31), card, wife.UserId, "2024-06-02"),
                                        line(fruit, yuan(31), card, son.UserId, "2024-06-02")});   // planned 0, "放过"
    const auto check = engine::CheckBudget(*db, s);
    ASSERT_EQ(check.findings.size(), 2u);
    EXPECT_EQ(check.findings[0].line, 1);
    EXPECT_EQ(check.findings[0].outcome, engine::BudgetOutcome::Block);
    EXPECT_EQ(check.findings[0].available, yuan(40));
    EXPECT_EQ(check.findings[1].line, 2);
    EXPECT_EQ(check.findings[1].outcome, engine::BudgetOutcome::Warn);

    // Posting raises the rows this unit made; re-posting the day lowers them again.
    s.lines.erase(s.lines.begin() + 1);
    // Without the 41 line, posting raises the wife's food to 60 + 40 = 100 and the son's fruit to
    // 31.
    engine::PostDaySheet(*db, s, admin);
    EXPECT_EQ(used("2024年6月", food, wife.UserId), yuan(100));
    EXPECT_EQ(used("2024年6月", fruit, son.UserId), yuan(31));
    auto loaded = engine::LoadDaySheet(*db, SheetKind::Expense, "2024-06-02", admin);
    loaded.lines.pop_back();
    loaded.today = "2024-06-02";
    // The reloaded day is posted again without its last line. This replaces the day's earlier
    // amounts, so the son's fruit usage drops back to zero.
    engine::PostDaySheet(*db, loaded, admin);
    EXPECT_EQ(used("2024年6月", fruit, son.UserId), Money());
    expectBalancesAgree();
}

TEST_F(ExpenseBudgetTest, DeleteRemovesOnlyThatMonth)
{
    engine::NewBudget(*db, "2024年10月", admin);
    engine::NewBudget(*db, "2024年2月", admin);
    engine::CopyBudget(*db, "2025年1月", "2024年2月", admin);
    // The order is by calendar. Plain text order would put "2024年10月" before "2024年2月".
    EXPECT_EQ(engine::StoredBudgetMonths(*db), (std::vector<std::string>{"2024年2月", "2024年10月", "2025年1月"}));
    const auto februaryRows = engine::LoadBudget(*db, "2024年2月").size();
    // Delete accepts the dash form of the month, leaves other months' rows as they were, and
    // throws on text that is no month.
    engine::DeleteBudget(*db, "2024-10");
    EXPECT_FALSE(engine::HasBudget(*db, "2024年10月"));
    EXPECT_EQ(engine::LoadBudget(*db, "2024年2月").size(), februaryRows);
    EXPECT_EQ(engine::StoredBudgetMonths(*db), (std::vector<std::string>{"2024年2月", "2025年1月"}));
    EXPECT_THROW(engine::DeleteBudget(*db, "下个月"), engine::Error);
}

} // namespace

namespace {

// The demonstration household plans its current and next month; the current
// month has overruns to show even when the history ends on its first day.
TEST(DemoBudgets, CurrentAndNextMonthWithOverrunsAndEveryAction)
{
    // One end date closes May. The other falls on the first of December, so the current month has
    // a single day and the next month lies in the next year.
    for (const auto& [end, current, next] : {std::tuple{"2024-05-31", "2024年5月", "2024年6月"},
                                             std::tuple{"2024-12-01", "2024年12月", "2025年1月"}}) {
        SCOPED_TRACE(end);
        testsupport::TempFolder folder;
        auto db = testsupport::makeDatabase(folder.file("demo.mdb"));
        engine::DemoOptions options;
        options.years = 1;
        options.endDate = end;
        engine::FillDemoData(*db, options);

        const auto months = engine::StoredBudgetMonths(*db);
        ASSERT_GE(months.size(), 2u);
        // The last two stored months must be the current one and the next.
        EXPECT_EQ(months[months.size() - 2], current);
        EXPECT_EQ(months.back(), next);
        for (const char* month : {current, next}) {
            std::set<std::string> actions;
            for (const auto& r : engine::LoadBudget(*db, month)) actions.insert(r.Action);
            // Each of the two months uses all three actions.
            EXPECT_EQ(actions, (std::set<std::string>{"放过", "提示", "拦截"})) << month;
        }
        int overruns = 0;
        // A row whose left() is below zero counts as an overrun, and the current month needs
        // between 3 and 20 of them.
        for (const auto& r : engine::LoadBudget(*db, current)) overruns += r.left() < Money() ? 1 : 0;
        EXPECT_GE(overruns, 3);
        EXPECT_LE(overruns, 20);
        // The next month is a whole budget sheet: every leaf and person.
        EXPECT_EQ(static_cast<std::int64_t>(engine::LoadBudget(*db, next).size()),
                  db->scalarInt("select count(*) from TreeStruMx where TreeCode='consume_type' and HasChildren='否'") *
                      db->scalarInt("select count(*) from UserDoc"));
        const auto report = engine::CheckBalances(*db);
        for (const auto& d : report.differences) ADD_FAILURE() << engine::DescribeDifference(d);
    }
}

} // namespace
