// Window tests of the income and expense flow: opening from the commands, the
// running balance and row colours, the legend toggles and the search, the
// balance question answered either way, "修改" opening the owner's sheet and
// the rights rule, and the account balance query's detail.
#include "support/Builders.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"
#include "support/Typing.h"
#include "support/Windows.h"

#include "engine/ledger/BalanceChecker.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/RowSourceModel.h"
#include "ui/ledger/ExpenseSheet.h"
#include "ui/masterdata/AccountListWindow.h"
#include "ui/queries/FlowWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using testsupport::TestHome;
using testsupport::yuan;
using ui::FlowWindow;
using ui::ScriptedAnswerer;

namespace {

const std::string kAdmin = "HRH00000001";
const std::string kLi = "HRH00000002";
const std::string kZhang = "HRH00000003";
const std::string kBank = "BAK00000009";

// An account "家用卡" with zhang's income of 100 on 05-20 and li's expense
// of 30 ("买菜") on 05-21.
struct Household {
    // These are the record ids returned by posting, so tests can search for a row or check which
    // record a sheet opened.
    std::string income, expense;
};

// liCanQuery decides whether li may view other people's records, which the rights test turns on.
Household makeHousehold(TestHome& home, bool liCanQuery = false)
{
    auto& db = home.db();
    testsupport::addPersonRow(db, {.id = kLi, .code = "li", .name = "李娜", .canQuery = liCanQuery});
    testsupport::addPersonRow(db, {.id = kZhang, .code = "zhang", .name = "张子涵"});
    testsupport::addAccountRow(db, {.id = kBank, .shortName = "家用卡"});
    const std::string food = testsupport::addLeaf(db, "买菜");
    const std::string pay = testsupport::addLeaf(db, "工资", engine::SheetKind::Income, "职业收入");
    engine::LoggedInUser admin;
    admin.UserId = kAdmin;
    admin.IsAdmin = true;
    Household h;
    // postDay returns the ids of the posted lines; at(0) takes the single one and throws if none
    // came back.
    h.income = testsupport::postDay(db, engine::SheetKind::Income,
                                    {testsupport::sheetLine(db, pay, yuan(100), kBank, kZhang, "2024-05-20")}, admin).at(0);
    h.expense = testsupport::postDay(db, engine::SheetKind::Expense,
                                     {testsupport::sheetLine(db, food, yuan(30), kBank, kLi, "2024-05-21", "早市")}, admin)
                    .at(0);
    return h;
}

// The shown rows' cells of one column, as the grid shows them.
QStringList column(const FlowWindow* w, int col)
{
    // Only visible rows are read, so rows hidden by toggles or the search are left out, and the
    // grid's displayed text is compared.
    QStringList out;
    for (int row : w->grid()->visibleRows()) out << w->flowModel()->index(row, col).data().toString();
    return out;
}

// Picks the entry text in a combo box with the keyboard, as a person does.
void choose(QComboBox* box, const QString& text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setFocus();
    // The direction is chosen once, and the arrow is repeated until the wanted entry is current.
    const Qt::Key key = at > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up;
    while (box->currentIndex() != at) QTest::keyClick(box, key);
}

FlowWindow* openFromMenu(const QString& caption, const QString& hint, const QString& name)
{
    // RunCommand failing, or a window of another type, both come back as nullptr.
    if (!ui::RunCommand(caption, hint)) return nullptr;
    auto* w = qobject_cast<FlowWindow*>(ui::FindOpenForm(name));
    // A window that never shows is as good as none to the caller's checks.
    if (w && !QTest::qWaitForWindowExposed(w)) return nullptr;
    return w;
}

// The menu's account flow, on "所有" until an account is chosen.
FlowWindow* accountFlow()
{
    return openFromMenu(QStringLiteral("帐户流水查询"), QStringLiteral("bank"), QStringLiteral("Fbalanced_0"));
}

void clickRow(FlowWindow* w, int row, bool twice)
{
    // The click lands on the record-type cell of the row.
    const QRect cell = w->grid()->visualRect(w->flowModel()->index(row, FlowWindow::ColRecordType));
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    if (twice) QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestFlow : public QObject {
    Q_OBJECT
private slots:
    // cleanup runs after every test function and deletes the flow windows, so the next test's
    // FindOpenForm cannot return a window left open by the one before.
    void cleanup() { testsupport::deleteOpenWindows<FlowWindow>(); }

    void accountFlowFromTheMenuShowsTheRunningBalance()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        FlowWindow* w = accountFlow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("按帐户查询收支流水"));
        QVERIFY(w->findChild<QComboBox*>(QStringLiteral("CBAccount"))->isVisible());
        QVERIFY(!w->findChild<QComboBox*>(QStringLiteral("CBPerson"))->isVisible());
        choose(w->findChild<QComboBox*>(QStringLiteral("CBAccount")), QStringLiteral("家用卡"));
        // The running balance: 100 in gives 100.00, and 30 out leaves 100 - 30 = 70.00.
        QCOMPARE(column(w, FlowWindow::ColRmoney), (QStringList{"100.00", "-30.00"}));
        QCOMPARE(column(w, FlowWindow::ColBalance), (QStringList{"100.00", "70.00"}));
        QCOMPARE(column(w, FlowWindow::ColKind), (QStringList{"收入", "支出"}));
        // 2024-05-20 fell on a Monday and 2024-05-21 on a Tuesday.
        QCOMPARE(column(w, FlowWindow::ColRweek), (QStringList{"星期一", "星期二"}));
        // Row 1 is the expense line, checked for its background colour.
        QCOMPARE(w->grid()->rowBackground(1), QColor(240, 220, 230));
        QVERIFY(answers.messages().empty()); // posting kept the account right: no question

        // The person flow is a window of its own, with the person choice.
        FlowWindow* p = openFromMenu(QStringLiteral("人员流水查询"), QStringLiteral("user"), QStringLiteral("Fbalanced_1"));
        // The person flow opens as a second window under its own name, not as the account flow
        // reused.
        QVERIFY(p && p != w);
        QCOMPARE(p->windowTitle(), QStringLiteral("按人员查询收支流水"));
        QVERIFY(!p->findChild<QComboBox*>(QStringLiteral("CBAccount"))->isVisible());
        // The person radio button is pressed before a person is chosen.
        QTest::mouseClick(p->findChild<QAbstractButton*>(QStringLiteral("RBLinePerson")), Qt::LeftButton);
        choose(p->findChild<QComboBox*>(QStringLiteral("CBPerson")), QStringLiteral("李娜"));
        QCOMPARE(column(p, FlowWindow::ColRmoney), QStringList{"-30.00"});
    }

    void togglesHideKindsAndTheSearchFiltersEveryColumn()
    {
        TestHome home;
        home.loginAs(kAdmin);
        const Household h = makeHousehold(home);
        ScriptedAnswerer answers;
        FlowWindow* w = accountFlow();
        QVERIFY(w);
        // Before an account is chosen, the flow on 所有 already shows both lines.
        QCOMPARE(w->grid()->visibleRows().size(), 2);

        auto* expenses = w->findChild<QAbstractButton*>(QStringLiteral("TGXFH"));
        // One press of the expense toggle hides expense rows, and a second press brings them back.
        QTest::mouseClick(expenses, Qt::LeftButton);
        QCOMPARE(column(w, FlowWindow::ColKind), QStringList{"收入"});
        QTest::mouseClick(expenses, Qt::LeftButton);
        QCOMPARE(column(w, FlowWindow::ColKind), (QStringList{"收入", "支出"}));

        auto* find = w->findChild<QLineEdit*>(QStringLiteral("EDFind"));
        QTest::keyClicks(find, QStringLiteral("-30"));  // the amount as a plain number
        QCOMPARE(column(w, FlowWindow::ColKind), QStringList{"支出"});
        // After each clear the filter is lifted and both rows are shown again.
        find->clear();
        QCOMPARE(w->grid()->visibleRows().size(), 2);
        QTest::keyClicks(find, QString::fromStdString(h.income)); // the hidden record number
        QCOMPARE(column(w, FlowWindow::ColKind), QStringList{"收入"});
        find->clear();
        QTest::keyClicks(find, QStringLiteral("xfh")); // letters in either case
        QCOMPARE(column(w, FlowWindow::ColKind), QStringList{"支出"});
        find->clear();
        // Search text of spaces alone filters nothing.
        QTest::keyClicks(find, QStringLiteral("   "));
        QCOMPARE(w->grid()->visibleRows().size(), 2);
        testsupport::typeText(find, QStringLiteral("无此文字"));
        QCOMPARE(w->grid()->visibleRows().size(), 0);
        QVERIFY(answers.messages().empty());
    }

    void balanceQuestionCancelKeepsOkCorrects()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        // The stored balance and loan are pushed away from the flow. The question then shows
        // 193.00 against the flow's 70.00 and 5.00 against 0.00, so the added 1230000 and 50000
        // appear as 123.00 and 5.00.
        home.db().exec("update BankType set RMoney=RMoney+1230000,Loan=50000 where BankId='" + kBank + "'");
        ScriptedAnswerer answers;
        FlowWindow* w = accountFlow();
        QVERIFY(w);
        // Cancel is queued first because choosing the account asks the question at once.
        answers.queueAnswer(ui::MessageAnswer::Cancel);
        choose(w->findChild<QComboBox*>(QStringLiteral("CBAccount")), QStringLiteral("家用卡"));
        QCOMPARE(answers.messages().size(), std::size_t(1));
        const auto question = answers.messages().back();
        QCOMPARE(question.buttons, ui::MessageButtons::OkCancelSafe);
        QCOMPARE(question.icon, ui::MessageIcon::Information);
        QVERIFY(question.text.startsWith(QStringLiteral("当前帐户流水与帐户余额发生不一致。是否要将该帐户余额调整正确？\n")));
        QVERIFY(question.text.contains(QStringLiteral("流水金额为 70.00    结存金额为 193.00")));
        QVERIFY(question.text.contains(QStringLiteral("流水借出为 0.00    结存借出为 5.00")));
        // Cancel leaves the stored balance as it was, so the check still reports a difference.
        QVERIFY(!engine::CheckBalances(home.db()).ok());

        // A toggle pressed: the flow is not the whole account, no question.
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("TGSRH")), Qt::LeftButton);
        QCOMPARE(answers.messages().size(), std::size_t(1));
        answers.queueAnswer(ui::MessageAnswer::Ok);
        // Releasing the toggle shows the whole account again, so the question comes back and the
        // queued Ok adjusts the balance.
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("TGSRH")), Qt::LeftButton);
        QCOMPARE(answers.messages().size(), std::size_t(2));
        const auto report = engine::CheckBalances(home.db());
        // On failure, the message names the first difference found.
        QVERIFY2(report.ok(), report.differences.empty() ? "" : engine::DescribeDifference(report.differences[0]).c_str());

        // Once right, 刷新 asks nothing.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("刷新(&R)")));
        QCOMPARE(answers.messages().size(), std::size_t(2));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void modifyOpensTheSheetOfTheRow()
    {
        TestHome home;
        home.loginAs(kAdmin);
        const Household h = makeHousehold(home);
        ScriptedAnswerer answers;
        FlowWindow* w = accountFlow();
        QVERIFY(w);
        choose(w->findChild<QComboBox*>(QStringLiteral("CBAccount")), QStringLiteral("家用卡"));
        // Row 1 is the expense line of 05-21, the record the sheet must open.
        clickRow(w, 1, false);
        QString name, record;
        testsupport::whenModal<ui::ExpenseSheet>([&](ui::ExpenseSheet* sheet) {
            name = sheet->objectName();
            record = sheet->recordIdFilter();
        });
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("修改(&M)")));
        // The sheet may open after the toolbar press has returned, so QTRY polls for up to five
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(name, QStringLiteral("FConsumeEdit"), 5000);
        QCOMPARE(record, QString::fromStdString(h.expense));
        // The test waits until the sheet has closed, after which the flow queries again.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        QCOMPARE(w->grid()->visibleRows().size(), 2); // queried again
    }

    void anotherPersonsRowMayNotBeModified()
    {
        TestHome home;
        makeHousehold(home, /*liCanQuery*/ true);
        home.loginAs(kLi);
        ScriptedAnswerer answers;
        FlowWindow* w = openFromMenu(QStringLiteral("人员流水查询"), QStringLiteral("user"), QStringLiteral("Fbalanced_1"));
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("RBLinePerson")), Qt::LeftButton);
        choose(w->findChild<QComboBox*>(QStringLiteral("CBPerson")), QStringLiteral("所有"));
        // Because li may query, 所有 shows zhang's income above li's own expense.
        QCOMPARE(column(w, FlowWindow::ColUserName), (QStringList{"张子涵", "李娜"}));
        // A double click on zhang's row is refused with a message, and no sheet opens.
        clickRow(w, 0, true);
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("您没有修改此数据的权限！")});
        QVERIFY(!QApplication::activeModalWidget());
    }

    void monthDetailIsFixedToItsMonthPersonAndKinds()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        engine::LoggedInUser admin;
        admin.UserId = kAdmin;
        admin.IsAdmin = true;
        // The expense leaf is found by its caption to post one more line.
        const std::string food = home.db().scalarText("select TreeNodeID from TreeStruMx where TreeNodeCaption='买菜'");
        // A June expense of 5 for li must stay out of the May detail below.
        testsupport::postDay(home.db(), engine::SheetKind::Expense,
                             {testsupport::sheetLine(home.db(), food, yuan(5), kBank, kLi, "2024-06-01")}, admin);
        ScriptedAnswerer answers;
        QString title;
        QStringList amounts;
        bool personFixed = false, periodShown = true;
        testsupport::whenModal<FlowWindow>([&](FlowWindow* flow) {
            title = flow->windowTitle();
            amounts = column(flow, FlowWindow::ColRmoney);
            personFixed = !flow->findChild<QComboBox*>(QStringLiteral("CBPerson"))->isEnabled();
            periodShown = flow->findChild<QWidget*>(QStringLiteral("CBPeriod"))->isVisible();
        });
        // The detail is shown modally for May 2024, person 李娜 and kind XFH only; it returns 1
        // here.
        QCOMPARE(ui::ShowFlowModal(home.session(), ui::FlowMode::Month, QStringLiteral("2024年05月"), QStringLiteral("李娜"),
                                   /*byHolder*/ false, {QStringLiteral("XFH")}, QString()),
                 1);
        QCOMPARE(title, QStringLiteral("按人员查询收支流水"));
        QCOMPARE(amounts, QStringList{"-30.00"}); // not June's 5, not zhang's income
        QVERIFY(personFixed);
        QVERIFY(!periodShown);
        QVERIFY(answers.messages().empty());
    }

    void periodBoxSetsAndClearsTheDates()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        FlowWindow* w = accountFlow();
        QVERIFY(w);
        auto* start = w->findChild<QDateEdit*>(QStringLiteral("DEStart"));
        auto* end = w->findChild<QDateEdit*>(QStringLiteral("DEEnd"));
        // The date edits stay disabled until the period box is checked.
        QVERIFY(!start->isEnabled());
        QTest::mouseClick(w->findChild<QCheckBox*>(QStringLiteral("CBPeriod")), Qt::LeftButton);
        QVERIFY(start->isEnabled() && end->isEnabled());
        // Checking the box sets the range to 2009-01-01 through today, which still covers both May
        // 2024 lines.
        QCOMPARE(start->date(), QDate(2009, 1, 1));
        QCOMPARE(end->date(), QDate::currentDate());
        QCOMPARE(w->grid()->visibleRows().size(), 2);
        QTest::mouseClick(w->findChild<QCheckBox*>(QStringLiteral("CBPeriod")), Qt::LeftButton);
        QVERIFY(!start->isEnabled());
        // Unchecking it disables the dates again and widens them to 1900-01-01 through 2100-01-01.
        QCOMPARE(start->date(), QDate(1900, 1, 1));
        QCOMPARE(end->date(), QDate(2100, 1, 1));
    }

    void accountBalanceQueryDetailOpensTheAccountsFlow()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        QVERIFY(ui::RunCommand(QStringLiteral("帐户余额查询"), QStringLiteral("BankQry")));
        auto* list = qobject_cast<ui::AccountListWindow*>(ui::FindOpenForm(QStringLiteral("FBankDoc_2")));
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // selectId makes the account current, and the detail then opens on that account.
        QVERIFY(list->selectId(QString::fromStdString(kBank)));
        QString account;
        QStringList balances;
        bool accountFixed = true, periodShown = true;
        testsupport::whenModal<FlowWindow>([&](FlowWindow* flow) {
            account = flow->findChild<QComboBox*>(QStringLiteral("CBAccount"))->currentText();
            accountFixed = !flow->findChild<QComboBox*>(QStringLiteral("CBAccount"))->isEnabled();
            periodShown = flow->findChild<QWidget*>(QStringLiteral("CBPeriod"))->isVisible();
            balances = column(flow, FlowWindow::ColBalance);
        });
        // The flow opens modally from the press, so QTRY waits for the handler to fill in account.
        QVERIFY(testsupport::pressToolbarButton(list, QStringLiteral("查看明细(&M)")));
        QTRY_COMPARE_WITH_TIMEOUT(account, QStringLiteral("家用卡"), 5000);
        QCOMPARE(balances, (QStringList{"100.00", "70.00"}));
        QVERIFY(!accountFixed); // an administrator may choose another account
        QVERIFY(!periodShown);
        // cleanup deletes only FlowWindow instances, so the account list is deleted here.
        delete list;
    }
};

// QTEST_MAIN creates the application and runs the slots, with cleanup after each one.
QTEST_MAIN(TestFlow)
#include "test_flow.moc"
