// Window tests of the bank transfer sheet (entering, checks, loading a day and
// changing it, the modal sheet for one stored pair) and of the balance
// adjustment voucher.
//
// With QUORVANTA_SHOTS=<folder> set, the sheet with lines and the voucher are
// also saved as pictures there.
#include "support/TestHome.h"
#include "support/Typing.h"
#include "support/Builders.h"
#include "support/Events.h"
#include "support/Modal.h"
#include "support/Toolbar.h"

#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/TransferPosting.h"
#include "engine/store/TextRules.h"
#include "engine/masterdata/BankAccounts.h"
#include "engine/store/PasswordScrambler.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridEditors.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/ledger/AdjustmentVoucherDialog.h"
#include "ui/ledger/TransferCommands.h"
#include "ui/ledger/TransferSheet.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

using testsupport::TestHome;
using testsupport::whenModal;
using testsupport::yuan;
using ui::MessageAnswer;
using ui::ScriptedAnswerer;
using ui::TransferSheet;
using engine::Money;

namespace {

// 保存 pressed on the sheet's toolbar; true when the sheet was posted.
bool pressSave(TransferSheet* sheet)
{
    // The spy is created before the button is pressed so that the emission is caught; exactly one
    // posted signal counts as success, and a missing button or a refused save both give false.
    QSignalSpy posted(sheet, &TransferSheet::posted);
    return testsupport::pressToolbarButton(sheet, QStringLiteral("保存(&S)")) && posted.count() == 1;
}

// 修改 pressed on the sheet's toolbar; true when the header date's transfers were loaded.
bool pressModify(TransferSheet* sheet)
{
    // Success needs both the button press and the sheet's modifying state, so a day without
    // transfers returns false even though the button was found.
    return testsupport::pressToolbarButton(sheet, QStringLiteral("修改(&U)")) && sheet->modifying();
}

} // namespace

namespace {

// kCash is never opened by these tests: the pick lists and balances below show it already exists
// in each fresh TestHome, starting from zero.
const std::string kAdmin = "HRH00000001";
const std::string kCash = "BAK00000001";
const std::string kCard = "BAK00000002";

// An account whose opening balance comes from an adjustment line, so that the
// stored balance is what the ledger implies.
void openAccount(engine::Database& db, const std::string& id, const char* shortName, std::int64_t balance)
{
    // The opening balance is posted as a dated adjustment by an admin user rather than written
    // into the row, so CheckBalances finds the stored balance and the ledger in agreement.
    testsupport::addAccountRow(db, {.id = id, .shortName = shortName});
    engine::LoggedInUser admin;
    admin.UserId = kAdmin;
    admin.IsAdmin = true;
    engine::PostBalanceAdjustment(db, {id, yuan(balance), "2000-01-01"}, admin);
}

// Reads the stored RMoney of one account; a missing account yields -1 units, which no test
// expects, so such a lookup fails the comparison instead of passing silently.
Money balance(engine::Database& db, const std::string& bankId)
{
    engine::Statement q(db, "select RMoney from BankType where BankId=:id");
    q.bind(":id", bankId);
    return q.step() ? q.money(0) : Money::fromUnits(-1);
}

// Runs a single-value query; -1 marks an empty result so it cannot be mistaken for a real count of
// zero.
std::int64_t count(engine::Database& db, const std::string& sql)
{
    engine::Statement q(db, sql);
    return q.step() ? q.int64(0) : -1;
}

// Transfer records are numbered BCK followed by zero-padded digits, so ordering by the text also
// orders them by number, e.g. BCK00000009 before BCK00000010.
QStringList transferNumbers(engine::Database& db)
{
    QStringList out;
    engine::Statement q(db, "select recordid from consume_record where recordid like 'BCK%' order by recordid");
    while (q.step()) out << QString::fromStdString(q.text(0));
    return out;
}

// Each difference found by CheckBalances is described on its own line of the failure message, so a
// failed check names every account whose stored balance and ledger disagree.
void expectBalancesAgree(engine::Database& db)
{
    const auto report = engine::CheckBalances(db);
    QStringList problems;
    for (const auto& d : report.differences) problems << QString::fromStdString(engine::DescribeDifference(d));
    QVERIFY2(report.ok(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// One transfer for postTransfers, with the amount in whole yuan.
struct Move {
    std::string from;
    std::string to;
    std::int64_t yuan;
};

// Posts transfers through the engine, as an earlier session would have.
void postTransfers(engine::Database& db, const engine::LoggedInUser& user, const std::string& date,
                   const std::vector<Move>& lines)
{
    // This is the engine's sheet type, not the window: posting it writes the records directly,
    // with no window or messages involved.
    engine::TransferSheet sheet;
    for (const Move& move : lines) {
        engine::TransferLine t;
        t.frombankid = move.from;
        t.tobankid = move.to;
        // Every line takes the given date and the posting user as its customer, so a call posts
        // one day's transfers for one person.
        t.Rmoney = Money::fromYuan(move.yuan);
        t.Rdate = date;
        t.Customer = user.UserId;
        sheet.lines.push_back(t);
    }
    engine::PostTransferSheet(db, sheet, user);
}

// The same yyyy-MM-dd form as stored Rdate values, so it can be passed to postTransfers and
// compared with stored dates.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

using testsupport::editorLine;
using testsupport::typeText;

// Opens the cell's editor, types text over its content and presses Enter.
void typeInto(TransferSheet& w, int row, int column, const QString& text)
{
    // Makes the cell current before opening its editor, so the editor belongs to that cell and the
    // grid's after-commit moves start from it.
    ui::DataGrid* grid = w.grid();
    const QModelIndex index = w.model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    QWidget* editor = grid->activeEditor();
    QVERIFY(editor);
    QLineEdit* line = editorLine(editor);
    QVERIFY(line);
    // Selecting all and deleting clears the old content first; with empty text the cell is left
    // cleared, which the check tests use for missing fields.
    line->selectAll();
    line->del();
    if (!text.isEmpty()) typeText(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    // Waiting until the editor is gone ensures the value has been committed to the model before
    // the caller looks at it.
    QTRY_VERIFY(grid->activeEditor() == nullptr);
}

// A shown, active sheet made by the menu command.
TransferSheet* openSheetByCommand(TestHome& home)
{
    // The commands must be registered before RunCommand can find them; registering again in each
    // test goes with the fresh session each TestHome brings.
    ui::RegisterTransferCommands(home.session());
    ui::RunCommand(ui::Str(16), QString());
    // The sheet is found by its form name; any step that fails returns nullptr, which the callers'
    // QVERIFY(w) turns into a test failure.
    auto* w = qobject_cast<TransferSheet*>(ui::FindOpenForm(QStringLiteral("FBankCount")));
    if (!w) return nullptr;
    w->resize(1100, 520);
    if (!QTest::qWaitForWindowExposed(w)) return nullptr;
    // An active window is needed because the tests send key clicks and move focus, which reach
    // only the active window.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) return nullptr;
    return w;
}

// Enters one complete transfer line through the grid's editors.
void enterLine(TransferSheet& w, int row, const QString& from, const QString& to, const QString& amount)
{
    // Source, target, amount in that order, each typed and committed through its own editor.
    typeInto(w, row, TransferSheet::ColFromBank, from);
    typeInto(w, row, TransferSheet::ColToBank, to);
    typeInto(w, row, TransferSheet::ColRmoney, amount);
}

void shot(QWidget* w, const QString& name)
{
    // Without the variable nothing is shown or saved, so ordinary runs are unaffected.
    const QString folder = qEnvironmentVariable("QUORVANTA_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Pending events are processed so that layout and painting are finished before the window is
    // grabbed.
    testsupport::drainEvents();
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestTransferAdjust : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests: resources and the program font are set up so that icons and text
    // appear as in the program.
    void initTestCase()
    {
        ui::InitResources();
        QApplication::setFont(ui::ProgramFont());
    }

    // Runs after each test, whether it passed or not.
    void cleanup()
    {
        // Each test opens its own sheet over its own data folder.
        QList<QPointer<QWidget>> sheets;
        // QPointer turns null when a widget is destroyed by deleting another, so deleting it then
        // is a harmless delete of nullptr.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TransferSheet*>(w)) sheets << w;
        for (const auto& w : sheets) delete w.data();
    }

    // ------------------------------------------------------------ the sheet

    void commandOpensOneSheetWithItsControls()
    {
        // Each test gets its own TestHome and so its own database; nothing carries over between
        // tests.
        TestHome home;
        home.loginAs(kAdmin);
        openAccount(home.db(), kCard, "工资卡", 1000);
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("银行存取"));
        QVERIFY(answers.messages().empty());   // two accounts: no warning

        // The menu brings the open sheet forward instead of making a second.
        ui::RunCommand(ui::Str(16), QString());
        int sheets = 0;
        for (QWidget* t : QApplication::topLevelWidgets()) sheets += qobject_cast<TransferSheet*>(t) ? 1 : 0;
        QCOMPARE(sheets, 1);

        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LTitle"))->text(), QStringLiteral("银行转账单"));
        // The person box starts at the logged-in user's name, and the date at today.
        QCOMPARE(w->personBox()->currentText(), QStringLiteral("系统管理员"));
        QCOMPARE(w->dateEdit()->date(), QDate::currentDate());
        const QStringList buttons = {QStringLiteral("ToolButton1"), QStringLiteral("ToolButton6"),
                                     QStringLiteral("ToolButton4"), QStringLiteral("ToolButton8"),
                                     QStringLiteral("ToolButton5"), QStringLiteral("ToolButton3")};
        const QStringList captions = {QStringLiteral("保存(&S)"), QStringLiteral("修改(&U)"),
                                      QStringLiteral("删除行(&D)"), QStringLiteral("新增行(&N)"),
                                      QStringLiteral("计算器(&Q)"), QStringLiteral("关闭(&C)")};
        // Each toolbar action is looked up by object name and must have its caption and a non-null
        // icon; the two lists are paired by index.
        for (int i = 0; i < buttons.size(); ++i) {
            QAction* a = w->action(buttons[i]);
            QVERIFY2(a, qPrintable(buttons[i]));
            QCOMPARE(a->text(), captions[i]);
            QVERIFY(!a->icon().isNull());
        }

        ui::DataGrid* grid = w->grid();
        QStringList titles;
        // Only visible columns are compared, so hidden id columns such as ColFromBankId are not
        // among these titles.
        for (int c : grid->visibleColumns()) titles << w->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{QStringLiteral("转出帐户"), QStringLiteral("转入帐户"), QStringLiteral("存取金额"),
                                      QStringLiteral("存取日期"), QStringLiteral("存取人"), QStringLiteral("备  注")}));
        QCOMPARE(grid->pickList(TransferSheet::ColFromBank), (QStringList{QStringLiteral("工资卡"), QStringLiteral("现金")}));
        QCOMPARE(grid->footerText(TransferSheet::ColFromBank), QStringLiteral("合计:"));
    }

    void closingWithUnsavedTransfersAsksFirst()
    {
        TestHome home;
        home.loginAs(kAdmin);
        openAccount(home.db(), kCard, "工资卡", 1000);
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        QVERIFY(!w->hasUnsavedChanges());
        enterLine(*w, 0, QStringLiteral("现金"), QStringLiteral("工资卡"), QStringLiteral("50"));
        QVERIFY(w->hasUnsavedChanges());
        // The queued Cancel answers the close question, so close() returns false and the sheet
        // stays open with its line.
        answers.queueAnswer(ui::MessageAnswer::Cancel);
        QVERIFY(!w->close());
        QCOMPARE(answers.lastText(), QStringLiteral("当前表单还没有保存，是否确定退出？"));
        QVERIFY(pressSave(w));
        QVERIFY(!w->hasUnsavedChanges());
        // After saving, closing must ask nothing: the number of messages stays as it was.
        const auto asked = answers.messages().size();
        QVERIFY(w->close());
        QCOMPARE(answers.messages().size(), asked);
    }

    void enterAndSaveATransfer()
    {
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        ui::GridModel* m = w->model();

        // Choosing the source account fills the line's defaults and moves on.
        w->dateEdit()->setDate(QDate::currentDate().addDays(-1));
        const QModelIndex from = m->index(0, TransferSheet::ColFromBank);
        w->grid()->setCurrentIndex(from);
        // setData is called directly rather than through an editor; with the current index on that
        // cell, the move to the target column can be observed afterwards.
        QVERIFY(m->setData(from, QStringLiteral("现金")));
        QCOMPARE(m->text(0, TransferSheet::ColFromBankId), QString::fromStdString(kCash));
        QCOMPARE(m->text(0, TransferSheet::ColCustomer), QStringLiteral("系统管理员"));
        QCOMPARE(m->text(0, TransferSheet::ColCustomerId), QString::fromStdString(kAdmin));
        QCOMPARE(m->date(0, TransferSheet::ColRdate), QDate::currentDate().addDays(-1));
        QTRY_COMPARE(w->grid()->currentIndex().column(), int(TransferSheet::ColToBank));

        typeInto(*w, 0, TransferSheet::ColToBank, QStringLiteral("工资卡"));
        QCOMPARE(m->text(0, TransferSheet::ColToBankId), QString::fromStdString(kCard));
        typeInto(*w, 0, TransferSheet::ColRmoney, QStringLiteral("100"));
        typeInto(*w, 0, TransferSheet::ColRemark, QStringLiteral("存入工资卡"));
        // Enter after the last cell asks for a new line; a second line.
        QTRY_COMPARE(m->rowCount(), 2);
        enterLine(*w, 1, QStringLiteral("工资卡"), QStringLiteral("现金"), QStringLiteral("30.5"));
        // The footer sums the amount column: 100 + 30.5 = 130.50.
        QCOMPARE(w->grid()->footerText(TransferSheet::ColRmoney), QStringLiteral("130.50"));
        QVERIFY(answers.messages().empty());

        QVERIFY(pressSave(w));
        QCOMPARE(answers.lastText(), QStringLiteral("记录保存成功！"));
        // Money units are 1/10000 yuan: 30.5 yuan is 305000 units, as 200 yuan is stored as
        // 2000000 below. Cash started at 0, gave 100 and got 30.5; the card gave 30.5 of its 1100.
        QCOMPARE(balance(db, kCash), yuan(-100) + Money::fromUnits(305000));
        QCOMPARE(balance(db, kCard), yuan(1100) - Money::fromUnits(305000));
        // Each transfer line is stored as two records, so two lines give four numbers, BCK00000001
        // to BCK00000004.
        QCOMPARE(transferNumbers(db), (QStringList{QStringLiteral("BCK00000001"), QStringLiteral("BCK00000002"),
                                                   QStringLiteral("BCK00000003"), QStringLiteral("BCK00000004")}));
        engine::Statement q(db, "select remark, Rdate, Customer from consume_record where recordid='BCK00000002'");
        QVERIFY(q.step());
        // The stored remark of the incoming record is expected with a trailing space, so this
        // comparison is exact about that padding.
        QCOMPARE(QString::fromStdString(q.text(0)), QStringLiteral("存入工资卡 "));
        QCOMPARE(QString::fromStdString(q.text(1)), QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        QCOMPARE(q.text(2), kAdmin);
        expectBalancesAgree(db);

        // A new sheet again: one blank line, today.
        QVERIFY(!w->modifying());
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(m->isRowEmpty(0));
        QCOMPARE(w->dateEdit()->date(), QDate::currentDate());
    }

    void linesAndSavesAreChecked_data()
    {
        // Each row leaves out one field, or gives a zero amount, and names the expected message
        // and the column the cursor must be put on.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("column");
        QTest::newRow("no amount") << "现金" << "工资卡" << "" << "请填写金额！" << int(TransferSheet::ColRmoney);
        QTest::newRow("amount 0") << "现金" << "工资卡" << "0" << "请填写金额！" << int(TransferSheet::ColRmoney);
        QTest::newRow("no source") << "" << "工资卡" << "20" << "请填写转出帐户！" << int(TransferSheet::ColFromBank);
        QTest::newRow("no target") << "现金" << "" << "20" << "请填写转入帐户！" << int(TransferSheet::ColToBank);
    }

    void linesAndSavesAreChecked()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(int, column);
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        if (!to.isEmpty()) typeInto(*w, 0, TransferSheet::ColToBank, to);
        if (!from.isEmpty()) typeInto(*w, 0, TransferSheet::ColFromBank, from);
        if (!amount.isEmpty()) typeInto(*w, 0, TransferSheet::ColRmoney, amount);
        QVERIFY(answers.messages().empty());

        // Saving stores the line first: the check stops it and points at the column.
        QVERIFY(!pressSave(w));
        QCOMPARE(answers.lastText(), message);
        QTRY_COMPARE(w->grid()->currentIndex().column(), column);
        QCOMPARE(w->grid()->currentIndex().row(), 0);
        // Leaving the line is refused the same way.
        answers.clear();
        // Moving down from the incomplete line runs the same check: the message repeats, the
        // cursor stays on row 0 and no line is added.
        QTest::keyClick(w->grid()->viewport(), Qt::Key_Down);
        QCOMPARE(answers.lastText(), message);
        QCOMPARE(w->grid()->currentIndex().row(), 0);
        QCOMPARE(w->model()->rowCount(), 1);
        // Nothing is written: no transfer records exist and the card keeps its 1000 opening
        // balance.
        QCOMPARE(count(db, "select count(*) from consume_record where recordid like 'BCK%'"), 0);
        QCOMPARE(balance(db, kCard), yuan(1000));
    }

    void typedValuesAreRefused()
    {
        TestHome home;
        home.loginAs(kAdmin);
        openAccount(home.db(), kCard, "工资卡", 1000);
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        ui::GridModel* m = w->model();

        // An account name that is not in the list: refused without a message.
        typeInto(*w, 0, TransferSheet::ColFromBank, QStringLiteral("不存在的卡"));
        // The unknown name leaves both the shown name and the hidden id empty.
        QCOMPARE(m->text(0, TransferSheet::ColFromBank), QString());
        QCOMPARE(m->text(0, TransferSheet::ColFromBankId), QString());
        QVERIFY(answers.messages().empty());
        // So is a person who is not in the box.
        typeInto(*w, 0, TransferSheet::ColFromBank, QStringLiteral("现金"));
        typeInto(*w, 0, TransferSheet::ColCustomer, QStringLiteral("路人甲"));
        // The unknown person is refused and the cell keeps the default filled in when the source
        // was chosen.
        QCOMPARE(m->text(0, TransferSheet::ColCustomer), QStringLiteral("系统管理员"));
        QVERIFY(answers.messages().empty());
        // An amount that is no number: the message, the old value kept.
        typeInto(*w, 0, TransferSheet::ColRmoney, QStringLiteral("12"));
        typeInto(*w, 0, TransferSheet::ColRmoney, QStringLiteral("12a"));
        // Waited for, so that a message shown after the editor closes is also caught.
        QTRY_COMPARE(answers.lastText(), QStringLiteral("\"12a\"不是合法的数值！"));
        QCOMPARE(m->money(0, TransferSheet::ColRmoney), yuan(12));
        // Too many decimal places is refused the same way as a non-number.
        typeInto(*w, 0, TransferSheet::ColRmoney, QStringLiteral("1.23456"));
        QTRY_COMPARE(answers.lastText(), QStringLiteral("\"1.23456\"不是合法的数值！"));
        QCOMPARE(m->money(0, TransferSheet::ColRmoney), yuan(12));

        // Leaving the person box with a name it does not hold puts the focus back.
        QComboBox* person = w->personBox();
        // The box must have focus before its text is set, so that moving the focus to the grid
        // counts as leaving it.
        person->setFocus(Qt::OtherFocusReason);
        person->setEditText(QStringLiteral("路人甲"));
        w->grid()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(person->hasFocus());
        person->setEditText(QStringLiteral("系统管理员"));
        w->grid()->setFocus(Qt::TabFocusReason);
        // The focus must stay: let the person box's deferred check run, then look.
        testsupport::drainEvents();
        QVERIFY(w->grid()->hasFocus());
    }

    void sheetLevelRefusals()
    {
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        {
            // Only the cash account: the warning, and the sheet stays usable.
            ScriptedAnswerer answers;
            TransferSheet* w = openSheetByCommand(home);
            QVERIFY(w);
            // Exactly one message: the warning when no account besides cash exists, and the pick
            // list then holds only cash.
            QCOMPARE(answers.texts(), QStringList{QStringLiteral("当前还没有银行账户信息，请先添加银行帐户！")});
            QCOMPARE(w->accountNames(), QStringList{QStringLiteral("现金")});
            // An empty new sheet has nothing to save.
            answers.clear();
            // A new sheet whose only line is blank has nothing to post, so save is refused with a
            // message.
            QVERIFY(!pressSave(w));
            QCOMPARE(answers.lastText(), QStringLiteral("没有可以保存的记录！"));
            // A transfer from an account to itself is accepted; it moves nothing.
            enterLine(*w, 0, QStringLiteral("现金"), QStringLiteral("现金"), QStringLiteral("50"));
            QVERIFY(pressSave(w));
            // A self-transfer of 50 still writes its two records, but cash goes out and back in,
            // leaving the balance at zero.
            QCOMPARE(balance(db, kCash), Money());
            QCOMPARE(transferNumbers(db).size(), 2);
            expectBalancesAgree(db);
            // Deleted so that the next command opens a fresh sheet for the new login and account
            // list, instead of bringing this one forward.
            delete w;
        }
        // A user without advanced rights cannot change a day of an earlier month.
        openAccount(db, kCard, "工资卡", 1000);
        testsupport::addPersonRow(db, {.id = "HRH00000002", .code = "0002", .name = "小明"});
        home.loginAs("HRH00000002");
        const QDate lastMonth = QDate::currentDate().addMonths(-1);
        // The earlier-month transfer is posted as the new user, so it is that user's own day that
        // is later loaded.
        postTransfers(db, home.session().CurrentUser, lastMonth.toString(Qt::ISODate).toStdString(),
                      {{kCash, kCard, 10}});
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        QCOMPARE(w->personBox()->count(), 1);   // only the user's own name
        w->dateEdit()->setDate(lastMonth);
        // Loading the old day is allowed; only saving it is refused.
        QVERIFY(pressModify(w));
        QVERIFY(!pressSave(w));
        QCOMPARE(answers.lastText(), QStringLiteral("此笔记录已跨月，不能再修改！请用高级用户登陆修改。"));
        // 1000 opening plus the 10 transferred last month; the refused save changed nothing.
        QCOMPARE(balance(db, kCard), yuan(1010));
    }

    void newLineAndDeleteLine()
    {
        TestHome home;
        home.loginAs(kAdmin);
        openAccount(home.db(), kCard, "工资卡", 1000);
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        ui::GridModel* m = w->model();
        enterLine(*w, 0, QStringLiteral("现金"), QStringLiteral("工资卡"), QStringLiteral("5"));
        w->grid()->setCurrentIndex(m->index(0, TransferSheet::ColRmoney));
        // 新增行 on the last line appends one and keeps the column.
        w->action(QStringLiteral("ToolButton8"))->trigger();
        QTRY_COMPARE(m->rowCount(), 2);
        QCOMPARE(w->grid()->currentIndex().row(), 1);
        // Going back up drops the blank line at once, without a question.
        QTest::keyClick(w->grid()->viewport(), Qt::Key_Up);
        QTRY_COMPARE(m->rowCount(), 1);
        QVERIFY(answers.messages().empty());

        // 删除行 asks; Cancel keeps the line, OK removes it.
        answers.queueAnswer(MessageAnswer::Cancel);
        // ToolButton4 is the delete-line action; it asks before removing, and the queued answers
        // decide each time.
        w->action(QStringLiteral("ToolButton4"))->trigger();
        QCOMPARE(answers.lastText(), QStringLiteral("确定删除当前记录？"));
        QCOMPARE(m->rowCount(), 1);
        answers.queueAnswer(MessageAnswer::Ok);
        w->action(QStringLiteral("ToolButton4"))->trigger();
        QCOMPARE(m->rowCount(), 0);
        // Both queued answers were used, so each trigger asked exactly once.
        QVERIFY(answers.unanswered().isEmpty());
    }

    void loadADayAndChangeIt()
    {
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        const std::string day = today().toStdString();
        // Two transfers today and one on another day, so loading today must leave the 2001-01-02
        // pair alone.
        postTransfers(db, home.session().CurrentUser, day, {{kCash, kCard, 100}, {kCard, kCash, 30}});
        postTransfers(db, home.session().CurrentUser, "2001-01-02", {{kCard, kCash, 7}});
        // 1000 opening, +100 in, -30 out today, -7 out on the other day: 1063.
        QCOMPARE(balance(db, kCard), yuan(1000 + 100 - 30 - 7));

        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        ui::GridModel* m = w->model();

        // A day without transfers: the message with a question mark, still a new sheet.
        w->dateEdit()->setDate(QDate(2001, 1, 3));
        // A day with no transfers makes pressModify return false: the message appears and the
        // sheet stays a new one.
        QVERIFY(!pressModify(w));
        QCOMPARE(answers.lastText(), QStringLiteral("2001-01-03 您没有录入任何转帐记录。"));
        QCOMPARE(answers.messages().back().icon, ui::MessageIcon::Question);
        QVERIFY(!w->modifying());

        // Today: one line per transfer, read from the incoming lines.
        w->dateEdit()->setDate(QDate::currentDate());
        QVERIFY(pressModify(w));
        QVERIFY(w->modifying());
        // One line per transfer, not two records per transfer.
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->text(0, TransferSheet::ColFromBank), QStringLiteral("现金"));
        QCOMPARE(m->text(0, TransferSheet::ColToBank), QStringLiteral("工资卡"));
        QCOMPARE(m->money(0, TransferSheet::ColRmoney), yuan(100));
        QCOMPARE(m->text(1, TransferSheet::ColFromBank), QStringLiteral("工资卡"));
        // The footer sums the loaded amounts: 100 + 30 = 130.00.
        QCOMPARE(w->grid()->footerText(TransferSheet::ColRmoney), QStringLiteral("130.00"));

        // 100 becomes 60, the second transfer goes, a new one is added.
        typeInto(*w, 0, TransferSheet::ColRmoney, QStringLiteral("60"));
        w->grid()->setCurrentIndex(m->index(1, TransferSheet::ColFromBank));
        answers.queueAnswer(MessageAnswer::Ok);
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("删除行(&D)")));
        QCOMPARE(m->rowCount(), 1);
        w->grid()->setCurrentIndex(m->index(0, TransferSheet::ColFromBank));
        // Down from the last row appends a new blank line.
        QTest::keyClick(w->grid()->viewport(), Qt::Key_Down);
        QCOMPARE(m->rowCount(), 2);
        enterLine(*w, 1, QStringLiteral("工资卡"), QStringLiteral("现金"), QStringLiteral("1"));
        QVERIFY(pressSave(w));
        QCOMPARE(answers.lastText(), QStringLiteral("记录保存成功！"));

        // Cash: -60 to the card, +1 back, +7 from the other day, giving -52. Card: 1000 + 60 - 1 -
        // 7 = 1052.
        QCOMPARE(balance(db, kCash), yuan(-60 + 1 + 7));
        QCOMPARE(balance(db, kCard), yuan(1000 + 60 - 1 - 7));
        // The day's pairs have new numbers; the other day's pair is untouched.
        QCOMPARE(transferNumbers(db), (QStringList{QStringLiteral("BCK00000005"), QStringLiteral("BCK00000006"),
                                                   QStringLiteral("BCK00000007"), QStringLiteral("BCK00000008"),
                                                   QStringLiteral("BCK00000009"), QStringLiteral("BCK00000010")}));
        expectBalancesAgree(db);

        // Saving the loaded day unchanged moves nothing and renumbers it.
        w->dateEdit()->setDate(QDate::currentDate());
        QVERIFY(pressModify(w));
        QVERIFY(pressSave(w));
        QCOMPARE(balance(db, kCard), yuan(1000 + 60 - 1 - 7));
        QCOMPARE(transferNumbers(db).last(), QStringLiteral("BCK00000014"));
        QCOMPARE(count(db, "select count(*) from consume_record where recordid like 'BCK%'"), 6);
        expectBalancesAgree(db);
    }

    void aPairOnADeletedAccountIsShownAndNotDroppedBySaving()
    {
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        openAccount(db, "BAK00000003", "旧存折", 0);
        postTransfers(db, home.session().CurrentUser, today().toStdString(), {{kCash, kCard, 100}, {kCash, "BAK00000003", 50}});
        // The account row is deleted straight from the table, leaving stored records that name an
        // account that no longer exists.
        db.exec("delete from BankType where BankId='BAK00000003'");

        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        ui::GridModel* m = w->model();
        // ToolButton6 is the modify action; the header date is today, so today's two transfers are
        // loaded.
        w->action(QStringLiteral("ToolButton6"))->trigger();
        QVERIFY(w->modifying());
        QCOMPARE(m->rowCount(), 2);
        // A line on a missing account shows the account id with a marker text instead of a name,
        // and keeps its amount.
        QCOMPARE(m->text(1, TransferSheet::ColToBank), QStringLiteral("BAK00000003(帐户不存在)"));
        QCOMPARE(m->money(1, TransferSheet::ColRmoney), yuan(50));

        // Saved as loaded: refused with the reason, nothing moves.
        w->action(QStringLiteral("ToolButton1"))->trigger();
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("保存失败...")) &&
                     answers.lastText().contains(QStringLiteral("BAK00000003")),
                 qPrintable(answers.lastText()));
        // Cash still shows both original payments, 100 + 50, and all four records remain.
        QCOMPARE(balance(db, kCash), yuan(-150));
        QCOMPARE(count(db, "select count(*) from consume_record where recordid like 'BCK%'"), 4);

        // The line deleted from the sheet: its pair is taken back on saving.
        w->grid()->setCurrentIndex(m->index(1, TransferSheet::ColFromBank));
        answers.queueAnswer(MessageAnswer::Ok);
        w->action(QStringLiteral("ToolButton4"))->trigger();
        QCOMPARE(m->rowCount(), 1);
        // With that line gone, saving succeeds and the 50 transfer is taken back: cash -100, card
        // 1100, two records left.
        w->action(QStringLiteral("ToolButton1"))->trigger();
        QCOMPARE(answers.lastText(), QStringLiteral("记录保存成功！"));
        QCOMPARE(balance(db, kCash), yuan(-100));
        QCOMPARE(balance(db, kCard), yuan(1100));
        QCOMPARE(count(db, "select count(*) from consume_record where recordid like 'BCK%'"), 2);
        expectBalancesAgree(db);
        // The one queued OK was used by the delete question.
        QVERIFY(answers.unanswered().isEmpty());
    }

    void modalSheetForOneStoredPair()
    {
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        const std::string day = today().toStdString();
        postTransfers(db, home.session().CurrentUser, day, {{kCash, kCard, 100}, {kCard, kCash, 30}});
        ScriptedAnswerer answers;

        bool seen = false;
        // The callback runs against the modal sheet that EditTransferRecord opens; seen confirms
        // it ran at all.
        whenModal<TransferSheet>([&](TransferSheet* sheet) {
            seen = true;
            QCOMPARE(sheet->objectName(), QStringLiteral("FBankCountEdit"));
            QCOMPARE(sheet->windowTitle(), QStringLiteral("银行存取"));
            // The modal sheet has its own object name and is not found as the FBankCount form;
            // modify is disabled because it already holds one stored pair.
            QVERIFY(ui::FindOpenForm(QStringLiteral("FBankCount")) == nullptr);
            QVERIFY(!sheet->action(QStringLiteral("ToolButton6"))->isEnabled());
            QVERIFY(sheet->modifying());
            // BCK00000003 is the outgoing record of the second transfer, since the first transfer
            // took numbers 1 and 2.
            QCOMPARE(sheet->recordIdFilter(), QStringLiteral("BCK00000003"));
            // Only the pair of the outgoing line BCK00000003.
            QCOMPARE(sheet->model()->rowCount(), 1);
            QCOMPARE(sheet->model()->money(0, TransferSheet::ColRmoney), yuan(30));
            // The amount is set in the model directly, without an editor, and must still be saved.
            sheet->model()->setValue(0, TransferSheet::ColRmoney, QVariant::fromValue(yuan(45)));
            QVERIFY(pressSave(sheet));
            // 关闭 closes the window.
            sheet->action(QStringLiteral("ToolButton3"))->trigger();
            QVERIFY(!sheet->isVisible());
        });
        // EditTransferRecord is expected to return 1 after the sheet is saved and closed.
        QCOMPARE(ui::EditTransferRecord(home.session(), today(), QStringLiteral("系统管理员"), QStringLiteral("BCK00000003")), 1);
        QVERIFY(seen);
        QCOMPARE(answers.lastText(), QStringLiteral("记录保存成功！"));
        // The other pair of the day kept its numbers.
        QCOMPARE(transferNumbers(db), (QStringList{QStringLiteral("BCK00000001"), QStringLiteral("BCK00000002"),
                                                   QStringLiteral("BCK00000005"), QStringLiteral("BCK00000006")}));
        // The 30 transfer became 45: cash -100 + 45, card 1000 + 100 - 45.
        QCOMPARE(balance(db, kCash), yuan(-100 + 45));
        QCOMPARE(balance(db, kCard), yuan(1000 + 100 - 45));
        expectBalancesAgree(db);
    }

    void sheetPicture()
    {
        // Picture tests are skipped unless a folder is given, so they add nothing to ordinary
        // runs.
        if (qEnvironmentVariableIsEmpty("QUORVANTA_SHOTS")) QSKIP("pictures only with QUORVANTA_SHOTS");
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        openAccount(db, "BAK00000003", "招商银行信用卡", 0);
        postTransfers(db, home.session().CurrentUser, today().toStdString(),
                      {{kCash, kCard, 500}, {kCard, "BAK00000003", 1280}, {"BAK00000003", kCash, 66}});
        ScriptedAnswerer answers;
        TransferSheet* w = openSheetByCommand(home);
        QVERIFY(w);
        QVERIFY(pressModify(w));
        // The current cell is put on the second line so the picture shows a selection inside the
        // loaded day.
        w->grid()->setCurrentIndex(w->model()->index(1, TransferSheet::ColToBank));
        w->showNormal();
        w->resize(1180, 520);
        shot(w, QStringLiteral("transfer-sheet"));
    }

    // ------------------------------------------------------------ the voucher

    void adjustmentVoucherChangesDateAndAmount_data()
    {
        // stored is the adjustment posted before the voucher opens, typed the new amount entered,
        // days how far the date moves, and balanceMove the expected change of the account's
        // balance in yuan.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("balanceMove");
        // Going from +200 to +150 lowers the balance by 50; from -80 to +20 raises it by 100; the
        // same amount on another date leaves it alone.
        QTest::newRow("+200 to +150") << 200 << "150" << 0 << -50;
        QTest::newRow("-80 to +20") << -80 << "20" << 0 << 100;
        QTest::newRow("date only") << 200 << "200.00" << 3 << 0;
    }

    void adjustmentVoucherChangesDateAndAmount()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(int, days);
        QFETCH(int, balanceMove);
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        // The returned string is the adjustment's record id, which the voucher and the query below
        // use.
        const std::string id =
            engine::PostBalanceAdjustment(db, {kCard, yuan(stored), "2024-03-05"}, home.session().CurrentUser);
        const Money before = balance(db, kCard);
        ScriptedAnswerer answers;

        // The voucher is given the stored date, record id, the former amount as text, and the
        // account name and id.
        ui::AdjustmentVoucherDialog v(home.session(), QStringLiteral("2024-03-05"), QString::fromStdString(id), QString::number(stored) + ".00",
                           QStringLiteral("工资卡"), QString::fromStdString(kCard));
        QCOMPARE(v.windowTitle(), QStringLiteral("余额调整单"));
        QCOMPARE(v.accountLabel()->text(), QStringLiteral("帐户名称：工资卡"));
        // The former date and amount are shown but cannot be changed; the new date and amount
        // start from them.
        QVERIFY(!v.formerDate()->isEnabled());
        QCOMPARE(v.formerDate()->date(), QDate(2024, 3, 5));
        QCOMPARE(v.newDate()->date(), QDate(2024, 3, 5));
        QVERIFY(v.formerAmount()->isReadOnly());
        QCOMPARE(v.newAmount()->text(), QString::number(stored) + ".00");

        v.newDate()->setDate(QDate(2024, 3, 5).addDays(days));
        v.newAmount()->setText(typed);
        // Clicking OK directly; the dialog is not executed, so result() shows how it finished.
        QTest::mouseClick(v.okButton(), Qt::LeftButton);
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QVERIFY(answers.messages().empty());
        // before already holds 1000 opening plus stored, so only the difference between the new
        // and the old amount moves the balance.
        QCOMPARE(balance(db, kCard), before + yuan(balanceMove));
        engine::Statement q(db, "select Rdate, Rmoney from consume_record where recordid=:id");
        q.bind(":id", id);
        QVERIFY(q.step());
        QCOMPARE(QString::fromStdString(q.text(0)), QDate(2024, 3, 5).addDays(days).toString(Qt::ISODate));
        // The stored amount must equal the typed text parsed the engine's way, so 200.00 and 200
        // compare alike.
        QCOMPARE(q.money(1), *Money::parse(typed.toStdString()));
        expectBalancesAgree(db);
    }

    void adjustmentVoucherRefusesBadInput()
    {
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        const std::string id =
            engine::PostBalanceAdjustment(db, {kCard, yuan(200), "2024-03-05"}, home.session().CurrentUser);
        ScriptedAnswerer answers;
        // 1200 is 1000 opening plus the 200 adjustment; Rmoney 2000000 is 200 yuan in units, so
        // one record must still have its old date and amount.
        auto unchanged = [&] {
            QCOMPARE(balance(db, kCard), yuan(1200));
            QCOMPARE(count(db, "select count(*) from consume_record where Rdate='2024-03-05' and Rmoney=2000000"), 1);
        };

        // An amount that is no number: the message, the voucher stays open.
        ui::AdjustmentVoucherDialog v(home.session(), QStringLiteral("2024-03-05"), QString::fromStdString(id), QStringLiteral("200.00"),
                           QStringLiteral("工资卡"), QString::fromStdString(kCard));
        v.show();
        v.newAmount()->setText(QStringLiteral("1x0"));
        // pressOk returns false when the voucher stays open after the click.
        QVERIFY(!testsupport::pressOk(&v));
        QCOMPARE(answers.lastText(), QStringLiteral("\"1x0\"不是合法的数值！"));
        QVERIFY(v.isVisible());
        unchanged();
        // Nor is an amount below the cent, which could not be shown.
        v.newAmount()->setText(QStringLiteral("150.005"));
        QTest::mouseClick(v.okButton(), Qt::LeftButton);
        QCOMPARE(answers.lastText(), QStringLiteral("\"150.005\"不是合法的数值！"));
        QVERIFY(v.isVisible());
        unchanged();

        // A line whose date is no real day: no date is shown and none is taken.
        ui::AdjustmentVoucherDialog bad(home.session(), QStringLiteral("2024-02-30"), QString::fromStdString(id), QStringLiteral("200.00"),
                             QStringLiteral("工资卡"), QString::fromStdString(kCard));
        // 2024-02-30 is no real day, so the new date shows nothing and OK asks for a date.
        QCOMPARE(bad.newDate()->text().trimmed(), QString());
        bad.newAmount()->setText(QStringLiteral("150"));
        QVERIFY(!testsupport::pressOk(&bad));
        QCOMPARE(answers.lastText(), QStringLiteral("请选择日期！"));
        unchanged();

        // A record of another account: the engine refuses, nothing changes.
        ui::AdjustmentVoucherDialog other(home.session(), QStringLiteral("2024-03-05"), QString::fromStdString(id), QStringLiteral("200.00"),
                               QStringLiteral("现金"), QString::fromStdString(kCash));
        other.newAmount()->setText(QStringLiteral("150"));
        QVERIFY(!testsupport::pressOk(&other));
        QVERIFY(answers.lastText().startsWith(QStringLiteral("保存失败...\n")));
        unchanged();

        // A record that is no adjustment closes the voucher without writing.
        ui::AdjustmentVoucherDialog transfer(home.session(), QStringLiteral("2024-03-05"), QStringLiteral("BCK00000001"), QStringLiteral("5.00"),
                                  QStringLiteral("工资卡"), QString::fromStdString(kCard));
        transfer.newAmount()->setText(QStringLiteral("150"));
        QVERIFY(testsupport::pressOk(&transfer));
        QCOMPARE(transfer.result(), int(QDialog::Accepted));
        unchanged();
    }

    void adjustmentVoucherIsModal()
    {
        TestHome home;
        home.loginAs(kAdmin);
        auto& db = home.db();
        openAccount(db, kCard, "工资卡", 1000);
        const std::string id =
            engine::PostBalanceAdjustment(db, {kCard, yuan(-80), "2024-03-05"}, home.session().CurrentUser);
        ScriptedAnswerer answers;
        bool seen = false;
        // The callback works on the modal voucher: an optional picture, then the amount changed
        // from -80 to 20 and OK clicked.
        whenModal<ui::AdjustmentVoucherDialog>([&](ui::AdjustmentVoucherDialog* v) {
            seen = true;
            shot(v, QStringLiteral("adjust-voucher"));
            v->newAmount()->setText(QStringLiteral("20"));
            QTest::mouseClick(v->okButton(), Qt::LeftButton);
        });
        // EditBalanceAdjustment is expected to return 1 once the voucher was accepted.
        QCOMPARE(ui::EditBalanceAdjustment(home.session(), QStringLiteral("2024-03-05"), QStringLiteral("系统管理员"),
                                           QString::fromStdString(id), QStringLiteral("-80.00"),
                                           QStringLiteral("工资卡"), QString::fromStdString(kCard)),
                 1);
        QVERIFY(seen);
        // The adjustment moves from -80 to +20, so the balance rises by 100 from 920 to 1020.
        QCOMPARE(balance(db, kCard), yuan(1000 - 80 + 100));
        expectBalancesAgree(db);
    }
};

// QTEST_MAIN makes the application object and runs every private slot as a test, with initTestCase
// first and cleanup after each.
QTEST_MAIN(TestTransferAdjust)
#include "test_transfer_adjust.moc"
