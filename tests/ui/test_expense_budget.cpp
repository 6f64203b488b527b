// Window tests of the expense budget: the sheet (new, typed amounts and
// actions, save, delete, copy through the month picker), the narrowing by the
// category tree and the person, and the query with its overrun colour, month
// picker and print.
#include "support/Builders.h"
#include "support/PrintCapture.h"
#include "support/Events.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"
#include "support/Typing.h"
#include "support/Windows.h"

#include "engine/Edition.h"
#include "engine/ledger/ExpenseBudget.h"
#include "engine/store/TextRules.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/ledger/ExpenseBudgetWindow.h"
#include "ui/masterdata/BudgetMonthPickerDialog.h"
#include "ui/masterdata/CategoryTreeView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using engine::Money;
using testsupport::TestHome;
using testsupport::whenModal;
using testsupport::yuan;
using ui::ExpenseBudgetWindow;
using ui::ScriptedAnswerer;

namespace {

// Person ids that serve as BdgMan values and as the second half of the row keys rowOf builds;
// kAdmin is also the id Scene logs in with and adminUser hands to the engine.
const std::string kAdmin = engine::AdminUserId;
const std::string kWife = "HRH00000002";
const std::string kSon = "HRH00000003";

// Two people beside the administrator, an account, and a category of the
// test's own with two leaves (the tree of a new database has its own too).
struct Household {
    // Ids the builders return: food and fruit are the two test leaves, used as BdgType, and card
    // is the account the posted expenses draw on.
    std::string food, fruit, card;
    explicit Household(engine::Database& db)
    {
        testsupport::addPersonRow(db, {.id = kWife, .code = "lina", .name = "李娜"});
        testsupport::addPersonRow(db, {.id = kSon, .code = "zihan", .name = "张子涵"});
        // Both leaves sit under the same parent 家用, so clicking that item later shows exactly
        // these two leaves for each of the three people, six rows.
        food = testsupport::addLeaf(db, "菜金", engine::SheetKind::Expense, "家用");
        fruit = testsupport::addLeaf(db, "鲜果", engine::SheetKind::Expense, "家用");
        card = testsupport::addAccount(db, "工资卡", true, yuan(5000));
    }
};

// A data folder with that household, the administrator logged in, and the
// messages answered by script.
struct Scene {
    // Members are built in declaration order, so home must come before house, whose initializer
    // reads home.db(); the structured bindings in the tests also rely on this order of the three
    // members.
    TestHome home;
    ScriptedAnswerer answers;
    Household house{home.db()};
    Scene() { home.loginAs(kAdmin); }
};

// A user record for the engine calls made directly, outside any window, by planBudget and the
// expense postings; only the id and the admin flag are set.
engine::LoggedInUser adminUser()
{
    engine::LoggedInUser u;
    u.UserId = kAdmin;
    u.IsAdmin = true;
    return u;
}

// The window a menu command opens, shown and active.
ExpenseBudgetWindow* openByCommand(int caption, const QString& hint, const QString& name)
{
    // Runs the menu command by its caption number and hint, then finds the form by object name; a
    // missing form or one never exposed gives null, which every caller checks with QVERIFY.
    ui::RunCommand(ui::Str(caption), hint);
    auto* w = qobject_cast<ExpenseBudgetWindow*>(ui::FindOpenForm(name));
    if (!w) return nullptr;
    w->resize(1200, 640);
    if (!QTest::qWaitForWindowExposed(w)) return nullptr;
    w->activateWindow();
    return w;
}

int rowOf(ExpenseBudgetWindow* w, const std::string& type, const std::string& man)
{
    // The key column holds the type and person joined by a slash, e.g. the food leaf id, "/", then
    // kWife; callers treat a negative result as no such row.
    return w->model()->findRow(ExpenseBudgetWindow::ColKey, ui::Utf8(type + "/" + man));
}

// Model row numbers the grid currently shows after narrowing by tree and person, so comparisons
// with rowOf values work whatever the sort order.
QList<int> shownRows(ExpenseBudgetWindow* w) { return w->grid()->visibleRows(); }

// Opens the cell's editor as F2 does, types text over its content and presses Enter.
void typeInto(ExpenseBudgetWindow* w, int row, int column, const QString& text)
{
    // A failing QVERIFY here returns from this helper only; the failure is still recorded against
    // the running test.
    ui::DataGrid* grid = w->grid();
    grid->setCurrentIndex(w->model()->index(row, column));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = grid->activeEditor();
    QVERIFY(editor);
    QLineEdit* line = testsupport::editorLine(editor);
    QVERIFY(line);
    // Selecting all and deleting clears the old content, so the typed text replaces it instead of
    // being appended, and an empty text leaves the field blank before Enter.
    line->selectAll();
    line->del();
    if (!text.isEmpty()) testsupport::typeText(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    // Waits until the editor has closed, which means the value was committed, before the caller
    // reads the model.
    QTRY_VERIFY(grid->activeEditor() == nullptr);
}

// Clicks the tree item captioned caption, as a person does.
void clickTreeItem(ExpenseBudgetWindow* w, const QString& caption)
{
    // MatchRecursive finds the caption at any depth; the item is scrolled into view first so its
    // rectangle lies in the viewport when clicked, and the last check proves the click landed on
    // it.
    ui::CategoryTreeView* tree = w->treeView();
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!found.isEmpty());
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QCOMPARE(tree->currentItem(), found.first());
}

// Chooses a person in the drop-down list with the keyboard.
void choosePerson(ExpenseBudgetWindow* w, const QString& name)
{
    // Moves one step per key press toward the target index; the check inside the loop stops it
    // from running forever if a press no longer changes the index.
    QComboBox* box = w->personBox();
    const int target = box->findText(name);
    QVERIFY(target >= 0);
    box->setFocus();
    while (box->currentIndex() != target) {
        const int before = box->currentIndex();
        QTest::keyClick(box, before < target ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(box->currentIndex() != before);
    }
}

Money storedPlan(engine::Database& db, const std::string& month, const std::string& type, const std::string& man,
                 const char* column)
{
    // The column name is pasted into the SQL text, so only the literal names the tests pass belong
    // here; a missing row yields -1 units, which differs from a stored zero equal to Money().
    auto q = db.prepare(std::string("select ") + column + " from ZCbudget where BdgMonth=:m and BdgType=:t and BdgMan=:p");
    q.bind(":m", month).bind(":t", type).bind(":p", man);
    return q.step() ? q.money(0) : Money::fromUnits(-1);
}

// A new budget of the month with the planned amounts plan(row) gives.
void planBudget(engine::Database& db, const std::string& month, const std::function<Money(const engine::BudgetRow&)>& plan)
{
    // New creates the month's rows, the load reads them back, plan sets each planned amount, and
    // the save stores them, all as the administrator.
    engine::NewBudget(db, month, adminUser());
    auto rows = engine::LoadBudget(db, month);
    for (auto& r : rows) r.BdgJe = plan(r);
    engine::SaveBudget(db, month, rows, adminUser());
}

} // namespace

class TestExpenseBudget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before all tests, so every window is built with the program's resources and
        // font.
        ui::InitResources();
        QApplication::setFont(ui::ProgramFont());
    }

    // Runs after each test; removing the windows keeps FindOpenForm in the next test from
    // returning a window left over from an earlier one.
    void cleanup() { testsupport::deleteOpenWindows<ExpenseBudgetWindow>(); }

    void sheetMakesSavesDeletesAndCopiesABudget()
    {
        Scene scene;
        auto& [home, answers, house] = scene;
        // The sheet opens on the budget month after today's date, so this key must equal what the
        // month box shows.
        const std::string month = engine::NextBudgetMonthKey(engine::CurrentDateText());
        ExpenseBudgetWindow* w = openByCommand(23, QStringLiteral("zcysd"), QStringLiteral("FZCbudget1"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("支出预算单"));
        QCOMPARE(w->monthBox()->text(), ui::Utf8(month));
        QVERIFY(w->monthBox()->isReadOnly());
        // Three line breaks mean the tooltip has four lines.
        QCOMPARE(w->monthBox()->toolTip().count(QLatin1Char('\n')), 3);
        QVERIFY(w->grid()->isColumnHidden(ExpenseBudgetWindow::ColUseJe));
        QCOMPARE(w->model()->rowCount(), 0);
        // Delete must fail to press while the sheet is still empty.
        QVERIFY(!testsupport::pressToolbarButton(w, QStringLiteral("删除预算(&D)")));   // nothing to delete yet

        // Copying while no month is stored only says so.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("引用预算(&T)")));
        QCOMPARE(answers.lastText(), QStringLiteral("没有可引用的预算！"));
        QVERIFY(!QApplication::activeModalWidget());

        // New: every leaf for each of the three people, amount 0, "放过".
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("新建预算(&X)")));
        // Three people: the administrator and the two Household adds; the count of rows in
        // consume_type with HasChildren='否' includes the default tree's leaves as well as the two
        // test leaves.
        const int people = 3;
        QCOMPARE(static_cast<long long>(w->model()->rowCount()),
                 people * home.db().scalarInt("select count(*) from TreeStruMx where TreeCode='consume_type' and HasChildren='否'"));
        QVERIFY(!w->action(QStringLiteral("TBNew"))->isEnabled());
        QVERIFY(w->action(QStringLiteral("TBDelete"))->isEnabled());
        const int row = rowOf(w, house.food, kWife);
        QVERIFY(row >= 0);
        QCOMPARE(w->model()->text(row, ExpenseBudgetWindow::ColAction), QStringLiteral("放过"));
        QCOMPARE(w->model()->text(row, ExpenseBudgetWindow::ColCaption), QStringLiteral("菜金"));

        // Typing: an amount, an action followed by words (kept alone), an
        // action that is no action (refused without a word), a remark.
        typeInto(w, row, ExpenseBudgetWindow::ColBdgJe, QStringLiteral("250"));
        typeInto(w, row, ExpenseBudgetWindow::ColAction, QStringLiteral("拦截 超了不许存"));
        QCOMPARE(w->model()->text(row, ExpenseBudgetWindow::ColAction), QStringLiteral("拦截"));
        // 随便 is no action, so the cell keeps 拦截; the only message so far is the earlier notice
        // that there was nothing to copy, which proves the refusal added none.
        typeInto(w, row, ExpenseBudgetWindow::ColAction, QStringLiteral("随便"));
        QCOMPARE(w->model()->text(row, ExpenseBudgetWindow::ColAction), QStringLiteral("拦截"));
        typeInto(w, row, ExpenseBudgetWindow::ColRemark, QStringLiteral("一家人的菜"));
        QVERIFY(answers.messages().size() == 1);   // the refusal said nothing
        // Every other row still plans 0, so the footer total is just the 250 typed.
        QCOMPARE(w->grid()->footerText(ExpenseBudgetWindow::ColBdgJe), QStringLiteral("250.00"));

        // Meanwhile the wife's expense of next month is posted elsewhere.
        const QString nextMonthDay = QDate::currentDate().addMonths(1).toString(QStringLiteral("yyyy-MM-05"));
        testsupport::postDay(home.db(), engine::SheetKind::Expense,
                             {testsupport::sheetLine(home.db(), house.food, yuan(30), house.card, kWife, ui::Std(nextMonthDay))},
                             adminUser());

        // A save the database refuses says why, keeps what was typed and
        // changes nothing.
        home.db().exec("create trigger refuse_save before insert on ZCbudget begin select raise(abort, '磁盘已满'); end");
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("保存预算(&S)")));
        QCOMPARE(answers.lastText(), QStringLiteral("保存失败...\n磁盘已满"));
        QCOMPARE(w->model()->money(row, ExpenseBudgetWindow::ColBdgJe), yuan(250));
        QCOMPARE(storedPlan(home.db(), month, house.food, kWife, "BdgJe"), Money());
        home.db().exec("drop trigger refuse_save");

        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("保存预算(&S)")));
        QCOMPARE(answers.lastText(), QStringLiteral("记录保存成功！"));
        QCOMPARE(storedPlan(home.db(), month, house.food, kWife, "BdgJe"), yuan(250));
        // The 30 yuan posted while the sheet was open survives the save instead of being
        // overwritten with the sheet's zero.
        QCOMPARE(storedPlan(home.db(), month, house.food, kWife, "UseJe"), yuan(30));   // not lost
        // The stored remark ends with one space, as the expected text shows.
        QCOMPARE(ui::Utf8(home.db().scalarText("select Action||'|'||Remark from ZCbudget where BdgType='" + house.food +
                                               "' and BdgMan='" + kWife + "'")),
                 QStringLiteral("拦截|一家人的菜 "));

        // Delete: the month is empty again, and new is offered.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("删除预算(&D)")));
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(home.db().scalarInt("select count(*) from ZCbudget"), 0);
        QVERIFY(w->action(QStringLiteral("TBNew"))->isEnabled());

        // Copy a stored month through the picker.
        home.db().exec("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark) values('2024年3月','" +
                       house.fruit + "','" + kSon + "',888000,12000,'提示','" + kAdmin + "',' ')");
        home.db().exec("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe,Action,UserId,Remark) values('2023年12月','" +
                       house.food + "','" + kSon + "',10000,0,'放过','" + kAdmin + "',' ')");
        QStringList offered;
        // The handler is registered before the press, because the picker runs modally and blocks
        // until it is answered; item 1 of the list is 2024年3月.
        whenModal<ui::BudgetMonthPickerDialog>([&](ui::BudgetMonthPickerDialog* picker) {
            QCOMPARE(picker->windowTitle(), QStringLiteral("选择预算月"));
            QListWidget* list = picker->monthList();
            for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
            const QRect item = list->visualItemRect(list->item(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            // The first click selects the item and the double click chooses it and closes the
            // picker.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());   // a double click chooses
        });
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("引用预算(&T)")));
        QCOMPARE(offered, (QStringList{QStringLiteral("2023年12月"), QStringLiteral("2024年3月")}));
        QCOMPARE(w->model()->rowCount(), 1);
        const int copied = rowOf(w, house.fruit, kSon);
        QCOMPARE(w->model()->money(copied, ExpenseBudgetWindow::ColBdgJe), yuan(88.8));
        // The source row stored 12000 units used, yet the copy starts at zero used.
        QCOMPARE(w->model()->money(copied, ExpenseBudgetWindow::ColUseJe), Money());
        QCOMPARE(w->model()->text(copied, ExpenseBudgetWindow::ColAction), QStringLiteral("提示"));

        // A month with a budget is not copied over.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("引用预算(&T)")));
        QCOMPARE(answers.lastText(), QStringLiteral("如果要引用预算，必须先删除当前预算方案。"));
        QCOMPARE(w->model()->rowCount(), 1);
        QVERIFY(answers.unanswered().isEmpty());
    }

    void treeAndPersonNarrowTheRows()
    {
        Scene scene;
        auto& [home, answers, house] = scene;
        const std::string month = engine::NextBudgetMonthKey(engine::CurrentDateText());
        // Food plans 100, fruit 10 and every other leaf 1, so totals show which rows are shown.
        planBudget(home.db(), month, [&](const engine::BudgetRow& r) {
            return r.BdgType == house.food ? yuan(100) : r.BdgType == house.fruit ? yuan(10) : yuan(1);
        });

        ExpenseBudgetWindow* w = openByCommand(23, QStringLiteral("zcysd"), QStringLiteral("FZCbudget1"));
        QVERIFY(w);
        // "所有" and the top of the tree: every row.
        QCOMPARE(w->personBox()->currentText(), QStringLiteral("所有"));
        QCOMPARE(shownRows(w).size(), w->model()->rowCount());

        clickTreeItem(w, QStringLiteral("家用"));   // a category: its leaves for everybody
        // Two leaves for three people; the footer is 3 × 100 + 3 × 10 = 330.
        QCOMPARE(shownRows(w).size(), 6);
        QCOMPARE(w->grid()->footerText(ExpenseBudgetWindow::ColBdgJe), QStringLiteral("330.00"));
        choosePerson(w, QStringLiteral("李娜"));
        QCOMPARE(shownRows(w), (QList<int>{rowOf(w, house.food, kWife), rowOf(w, house.fruit, kWife)}));
        clickTreeItem(w, QStringLiteral("鲜果"));   // a leaf
        QCOMPARE(shownRows(w), QList<int>{rowOf(w, house.fruit, kWife)});
        QCOMPARE(w->grid()->footerText(ExpenseBudgetWindow::ColBdgJe), QStringLiteral("10.00"));

        // Sorting by a title keeps the same rows shown.
        w->grid()->sortByTitle(ExpenseBudgetWindow::ColBdgJe);
        QCOMPARE(shownRows(w), QList<int>{rowOf(w, house.fruit, kWife)});

        // A user without advanced rights chooses only their own name, yet a
        // new budget still has rows for everybody.
        delete w;
        engine::DeleteBudget(home.db(), month);
        home.loginAs(kWife);
        w = openByCommand(23, QStringLiteral("zcysd"), QStringLiteral("FZCbudget1"));
        QVERIFY(w);
        // Without advanced rights the list holds only her own name, not 所有.
        QCOMPARE(w->personBox()->count(), 1);
        QCOMPARE(w->personBox()->currentText(), QStringLiteral("李娜"));
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("新建预算(&X)")));
        QVERIFY(rowOf(w, house.food, kSon) >= 0);
        QVERIFY(!w->isRowShown(rowOf(w, house.food, kSon)));
        QVERIFY(w->isRowShown(rowOf(w, house.food, kWife)));
        // Three people per leaf, so she sees exactly a third of the rows.
        QCOMPARE(shownRows(w).size() * 3, w->model()->rowCount());
        QVERIFY(answers.unanswered().isEmpty());
    }

    void queryShowsOverrunsOfAChosenMonthAndPrintsThem()
    {
        Scene scene;
        auto& [home, answers, house] = scene;
        // Both months plan 50 yuan for every row, so any posting above 50 is an overrun.
        for (const char* month : {"2024年5月", "2024年6月"})
            planBudget(home.db(), month, [](const engine::BudgetRow&) { return yuan(50); });
        // In May the wife spends 80 on food, over the 50 planned, and exactly 50 on fruit.
        testsupport::postDay(home.db(), engine::SheetKind::Expense,
                             {testsupport::sheetLine(home.db(), house.food, yuan(80), house.card, kWife, "2024-05-03"),
                              testsupport::sheetLine(home.db(), house.fruit, yuan(50), house.card, kWife, "2024-05-03")},
                             adminUser());

        ExpenseBudgetWindow* w = openByCommand(39, QStringLiteral("yscx"), QStringLiteral("FZCbudget2"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("预算支出查询"));
        QVERIFY(!w->monthBox()->isReadOnly());
        // The query window has no copy button and shows the used column the sheet hides.
        QVERIFY(!testsupport::toolbarAction(w, QStringLiteral("引用预算(&T)")));
        QVERIFY(!w->grid()->isColumnHidden(ExpenseBudgetWindow::ColUseJe));

        whenModal<ui::BudgetMonthPickerDialog>([](ui::BudgetMonthPickerDialog* picker) {
            QListWidget* list = picker->monthList();
            const auto found = list->findItems(QStringLiteral("2024年5月"), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QVERIFY(testsupport::pressOk(picker));
        });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BMonth")), Qt::LeftButton);
        QCOMPARE(w->monthBox()->text(), QStringLiteral("2024年5月"));
        const int over = rowOf(w, house.food, kWife);
        const int exact = rowOf(w, house.fruit, kWife);
        QVERIFY(over >= 0 && exact >= 0);
        // The overrun row gets the overrun colour with black text, while a use equal to the plan
        // and a person with no spending stay uncoloured.
        QCOMPARE(w->grid()->rowBackground(over), ExpenseBudgetWindow::OverrunColour);
        QCOMPARE(w->grid()->rowForeground(over), QColor(Qt::black));
        QVERIFY(!w->grid()->rowBackground(exact).isValid());   // used exactly what was planned
        QVERIFY(!w->grid()->rowBackground(rowOf(w, house.food, kSon)).isValid());
        // Used total for May is 80 + 50 = 130.
        QCOMPARE(w->grid()->footerText(ExpenseBudgetWindow::ColUseJe), QStringLiteral("130.00"));

        // Read-only: F2 opens no editor.
        w->grid()->setCurrentIndex(w->model()->index(over, ExpenseBudgetWindow::ColBdgJe));
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_F2);
        QVERIFY(!w->grid()->activeEditor());

        // A month typed either way is read; a text that is no month says so.
        w->monthBox()->setFocus();
        w->monthBox()->selectAll();
        // A month typed as year-dash-month is shown in the box's own form; June has no expenses,
        // so nothing is coloured.
        QTest::keyClicks(w->monthBox(), QStringLiteral("2024-06"));
        QTest::keyClick(w->monthBox(), Qt::Key_Return);
        QCOMPARE(w->monthBox()->text(), QStringLiteral("2024年6月"));
        QVERIFY(!w->grid()->rowBackground(rowOf(w, house.food, kWife)).isValid());
        w->monthBox()->selectAll();
        // Month 13 is refused with a message quoting the typed text, and the grid is emptied.
        QTest::keyClicks(w->monthBox(), QStringLiteral("2024-13"));
        QTest::keyClick(w->monthBox(), Qt::Key_Return);
        QCOMPARE(answers.lastText(), QStringLiteral("预算月不正确：2024-13"));
        QCOMPARE(w->model()->rowCount(), 0);

        // Print: the caption above, the month as the text before the grid,
        // the page counter below.
        w->monthBox()->selectAll();
        // Typed without Enter; the refresh button reads the box and reloads May.
        QTest::keyClicks(w->monthBox(), QStringLiteral("2024-05"));
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("刷新预算(&S)")));
        QCOMPARE(w->grid()->rowBackground(rowOf(w, house.food, kWife)), ExpenseBudgetWindow::OverrunColour);
        // Collects the title and page texts of the print started by the following press.
        testsupport::PrintCapture printed;
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("打印(&P)")));
        QVERIFY(!printed.pages.isEmpty());
        const QString& title = printed.title;
        const QStringList firstPage = printed.pages.first();
        QCOMPARE(title, QStringLiteral("预算支出查询"));
        // The month line is printed with four leading spaces.
        QVERIFY(firstPage.contains(QStringLiteral("    预算月：2024年5月")));
        QVERIFY(firstPage.join(QLatin1Char('|')).contains(QStringLiteral("第1页 共")));

        // Export writes the rows shown.
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("budget.xlsx"));
        answers.queueFile(file);
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("导出到Excel(&E)")));
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(answers.unanswered().isEmpty());
    }
};

// QTEST_MAIN builds the QApplication and runs the private slots; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestExpenseBudget)
#include "test_expense_budget.moc"
