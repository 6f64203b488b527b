// Window tests of the loan sheet, the repayment sheet and the document picker:
// typing and saving loans in both modes, the line checks, changing a loaded
// day, choosing loans in the picker and settling them, the amount limit of a
// new repayment sheet, the modal windows for one stored record and the menu
// commands. Every save is checked against the stored balances.
#include "support/Builders.h"
#include "support/Events.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"
#include "support/Typing.h"

#include "engine/ledger/BalanceChecker.h"
#include "engine/loans/LoanSheets.h"
#include "engine/masterdata/BankAccounts.h"
#include "engine/store/Database.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridDelegate.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/loans/LoanCommands.h"
#include "ui/loans/LoanSheet.h"
#include "ui/loans/RepaymentSheet.h"
#include "ui/masterdata/DocumentPickerDialog.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using engine::LoanMode;
using engine::Money;
using testsupport::TestHome;
using testsupport::whenModal;
using testsupport::yuan;
using ui::DocumentPickerDialog;
using ui::LoanSheet;
using ui::RepaymentSheet;
using ui::ScriptedAnswerer;

namespace {

// Drives the loan and repayment windows as a person would, then reads the stored rows back. Each
// test gets a fresh TestHome logged in as kAdmin, with one account kCard that starts at 1000
// through a balance adjustment. A ScriptedAnswerer records every message a window shows, so tests
// can check its text and icon. Windows open through the same menu commands the program runs. Tests
// type into grid cells and press toolbar buttons, then compare BankType and consume_record against
// the expected sums. cleanup deletes every open entry sheet so the next test starts with none.
const std::string kAdmin = "HRH00000001";
const std::string kCard = "BAK00000002";
const QString kAdminName = QStringLiteral("系统管理员");

// Formats the current day the way the sheets and the engine store dates, for example 2030-01-31,
// so it can be compared with stored text or passed as a loan day.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The three balance columns of one BankType row. In the lending case below, borrow stays zero and
// loan goes negative.
struct AccountState {
    Money rmoney, borrow, loan;
};

AccountState accountOf(engine::Database& db, const std::string& bankId)
{
    engine::Statement q(db, "select RMoney, Borrow, Loan from BankType where BankId=:id");
    q.bind(":id", bankId);
    // A missing account gives rmoney minus one unit, which no expected balance matches, so a wrong
    // id fails the comparison instead of reading as zero.
    if (!q.step()) return {Money::fromUnits(-1), {}, {}};
    return {q.money(0), q.money(1), q.money(2)};
}

// The fields of one consume_record row. loanId comes from TreeNodeID, which links a repayment to
// the loan it pays.
struct StoredLine {
    Money rmoney, rye;
    std::string bankId, customer, paydate, remark, loanId;
};

StoredLine stored(engine::Database& db, const std::string& recordId)
{
    engine::Statement q(db, "select Rmoney, Rye, BankId, Customer, Paydate, remark, TreeNodeID from consume_record"
                            " where recordid=:id");
    q.bind(":id", recordId);
    // A missing record gives minus one unit in both money fields, so checks on it fail rather than
    // passing as zero.
    if (!q.step()) return {Money::fromUnits(-1), Money::fromUnits(-1), {}, {}, {}, {}, {}};
    return {q.money(0), q.money(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)};
}

// The amount a loan still owes. The test that settles loans expects zero once it is paid in full.
Money rye(engine::Database& db, const std::string& loanId) { return stored(db, loanId).rye; }

std::int64_t count(engine::Database& db, const std::string& sql)
{
    engine::Statement q(db, sql);
    // Minus one means the query returned no row, which a count of zero never equals.
    return q.step() ? q.int64(0) : -1;
}

void expectBalancesAgree(engine::Database& db)
{
    // Every difference the checker finds is described on its own line, so a failure message lists
    // all of them at once.
    const auto report = engine::CheckBalances(db);
    QStringList problems;
    for (const auto& d : report.differences) problems << QString::fromStdString(engine::DescribeDifference(d));
    QVERIFY2(report.ok(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Loans entered in an earlier session, through the engine as the sheet posts them.
std::vector<std::string> postLoans(engine::Database& db, const engine::LoggedInUser& user, LoanMode mode,
                                   const std::vector<int>& amounts, const std::string& date)
{
    // This is the engine's LoanSheet, not the window class with the same short name imported
    // above.
    engine::LoanSheet sheet;
    sheet.mode = mode;
    for (int amount : amounts) {
        engine::LoanLine l;
        l.Rmoney = yuan(amount);
        l.BankId = kCard;
        l.Rdate = date;
        l.Paydate = "2030-06-30";
        l.Customer = user.UserId;
        sheet.lines.push_back(l);
    }
    return engine::PostLoanSheet(db, sheet, user);
}

void typeInto(ui::EntrySheetFrame& w, int row, int column, const QString& text)
{
    testsupport::typeIntoCell(w.grid(), row, column, text);
}

// The spy is made before the press so a posted signal sent during it is counted. The result is
// true only if the button was found and exactly one post happened, so a refused save returns
// false.
bool pressSave(ui::EntrySheetFrame* sheet)
{
    QSignalSpy posted(sheet, &ui::EntrySheetFrame::posted);
    return testsupport::pressToolbarButton(sheet, QStringLiteral("保存(&S)")) && posted.count() == 1;
}

bool pressModify(ui::EntrySheetFrame* sheet)
{
    // A press counts as success only if the sheet then is in modifying mode. When a day has
    // nothing to load, the sheet stays new and this returns false.
    return testsupport::pressToolbarButton(sheet, QStringLiteral("修改(&U)")) && sheet->modifying();
}

// Clicks the button drawn at the right of the current cell (the ellipsis).
void pressCellButton(ui::DataGrid* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    // The cell is made current and focused first, so the delegate draws its button on this cell
    // before the click lands on it.
    grid->setCurrentIndex(index);
    grid->setFocus();
    const QRect cell = grid->visualRect(index);
    // The click goes to the centre of the button rectangle that GridDelegate derives from the
    // cell, not to the cell's own centre.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, ui::GridDelegate::buttonRect(cell).center());
}

QStringList shownTitles(ui::EntrySheetFrame* w)
{
    QStringList titles;
    // Only columns the grid shows are read, in shown order, so hidden columns do not appear in the
    // list being compared.
    for (int c : w->grid()->visibleColumns()) titles << w->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Clicks a row of the picker, with Ctrl to add it to the choice.
void clickPickerRow(DocumentPickerDialog* picker, int row, Qt::KeyboardModifiers modifiers = {})
{
    ui::DataGrid* grid = picker->grid();
    // The click lands in the record id column of the row. A plain click makes it the only choice;
    // Ctrl adds it to the rows already chosen.
    const QRect cell = grid->visualRect(grid->model()->index(row, DocumentPickerDialog::ColRecordId));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

QStringList pickerIds(DocumentPickerDialog* picker)
{
    QStringList ids;
    // Ids are read in model order, so comparisons also check the order the picker offers loans in.
    for (int row = 0; row < picker->grid()->model()->rowCount(); ++row)
        ids << picker->grid()->model()->index(row, DocumentPickerDialog::ColRecordId).data().toString();
    return ids;
}

} // namespace

class TestLoans : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Created in init after the home and reset in cleanup before it. Tests read lastText, messages
    // and clear from it.
    std::unique_ptr<ScriptedAnswerer> m_answers;

    engine::Database& db() { return m_home->db(); }
    const engine::LoggedInUser& user() { return m_home->session().CurrentUser; }

    // The window a menu command opens, shown and active.
    template <typename Sheet>
    Sheet* open(int caption, const QString& hint, const QString& name)
    {
        // RunCommand opens or raises the window; FindOpenForm then finds it by object name. If any
        // later step fails, null is returned, which the caller's QVERIFY turns into a failure.
        ui::RunCommand(ui::Str(caption), hint);
        auto* w = qobject_cast<Sheet*>(ui::FindOpenForm(name));
        if (!w) return nullptr;
        // A fixed size keeps visualRect and the button rectangles the clicks aim at the same on
        // every run.
        w->resize(1100, 520);
        if (!QTest::qWaitForWindowExposed(w)) return nullptr;
        // The window is made active and the wait repeated, because key clicks sent to the grid
        // need an active window.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w)) return nullptr;
        return w;
    }
    LoanSheet* openLoans(LoanMode mode)
    {
        // Each mode has its own caption number and object name, matching the four windows in
        // commandsOpenOneWindowPerMode.
        return mode == LoanMode::Borrow ? open<LoanSheet>(19, QStringLiteral("borrow"), QStringLiteral("Fborrowloan_1"))
                                        : open<LoanSheet>(17, QStringLiteral("loan"), QStringLiteral("Fborrowloan_2"));
    }
    RepaymentSheet* openRepayments(LoanMode mode)
    {
        return mode == LoanMode::Borrow ? open<RepaymentSheet>(20, QStringLiteral("borrow"), QStringLiteral("Fpayoff_1"))
                                        : open<RepaymentSheet>(18, QStringLiteral("loan"), QStringLiteral("Fpayoff_2"));
    }

private slots:
    void initTestCase()
    {
        // Run once for the whole case: resources and the program font are set before any window is
        // built.
        ui::InitResources();
        QApplication::setFont(ui::ProgramFont());
    }

    void init()
    {
        // A new home for each test, so record ids restart at 00000001 and balances at the 1000 set
        // below.
        m_home = std::make_unique<TestHome>();
        m_home->loginAs(kAdmin);
        testsupport::addAccountRow(db(), {.id = kCard, .shortName = "工资卡"});
        // The card's 1000 is what every later balance check starts from, for example 1000 + 100
        // after a borrowed 100.
        engine::PostBalanceAdjustment(db(), {kCard, yuan(1000), "2000-01-01"}, user());
        m_answers = std::make_unique<ScriptedAnswerer>();
    }

    void cleanup()
    {
        // The sheets are gathered as QPointers first. If deleting one also destroys another, its
        // pointer becomes null, and deleting a null pointer does nothing.
        QList<QPointer<QWidget>> sheets;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::EntrySheetFrame*>(w)) sheets << w;
        for (const auto& w : sheets) delete w.data();
        // Answers are dropped before the home they were made after.
        m_answers.reset();
        m_home.reset();
    }

    // ------------------------------------------------------------ loans

    void loanIsTypedAndSaved_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("recordId");
        // sign is +1 for borrowing and -1 for lending; the test multiplies expected stored amounts
        // and balances by it.
        QTest::addColumn<int>("sign");
        QTest::newRow("borrowing") << int(LoanMode::Borrow) << "借入登记单"
                                   << QStringList{"借入金额", "借入帐户", "借入日期", "计划还款日期", "借入人", "备  注"}
                                   << "JRH00000001" << 1;
        QTest::newRow("lending") << int(LoanMode::Lend) << "借出登记单"
                                 << QStringList{"借出金额", "借出帐户", "借出日期", "计划还款日期", "借出人", "备  注"}
                                 << "JCH00000001" << -1;
    }

    void loanIsTypedAndSaved()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QStringList, titles);
        QFETCH(QString, recordId);
        QFETCH(int, sign);
        LoanSheet* w = openLoans(LoanMode(mode));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LTitle"))->text(), title);
        QCOMPARE(shownTitles(w), titles);
        // The account column offers the added card and one more entry, in that order.
        QCOMPARE(w->grid()->pickList(LoanSheet::ColBankId), (QStringList{"工资卡", "现金"}));

        // A typed amount that is no number is refused with its message.
        typeInto(*w, 0, LoanSheet::ColRmoney, QStringLiteral("12a"));
        QTRY_COMPARE(m_answers->lastText(), QStringLiteral("\"12a\"不是合法的数值！"));
        QVERIFY(w->model()->isEmpty(0, LoanSheet::ColRmoney));

        typeInto(*w, 0, LoanSheet::ColRmoney, QStringLiteral("100"));
        typeInto(*w, 0, LoanSheet::ColBankId, QStringLiteral("工资卡"));
        typeInto(*w, 0, LoanSheet::ColPaydate, QStringLiteral("2030-01-31"));
        typeInto(*w, 0, LoanSheet::ColRemark, QStringLiteral("买房"));
        // The day and the person come from the sheet's header.
        QCOMPARE(w->model()->date(0, LoanSheet::ColRdate), QDate::currentDate());
        QCOMPARE(w->model()->text(0, LoanSheet::ColCustomer), kAdminName);
        // The footer sums the amount column, here the one line of 100 with two decimals.
        QCOMPARE(w->grid()->footerText(LoanSheet::ColRmoney), QStringLiteral("100.00"));

        QVERIFY(pressSave(w));
        QCOMPARE(m_answers->lastText(), QStringLiteral("记录保存成功！"));
        const StoredLine line = stored(db(), recordId.toStdString());
        // Stored amounts carry the sign: lending 100 stores -100 as both amount and amount still
        // owed.
        QCOMPARE(line.rmoney, yuan(100 * sign));
        QCOMPARE(line.rye, yuan(100 * sign));
        QCOMPARE(line.bankId, kCard);
        QCOMPARE(line.customer, kAdmin);
        QCOMPARE(line.paydate, std::string("2030-01-31"));
        // The remark comes back with one trailing space after the typed text.
        QCOMPARE(QString::fromStdString(line.remark), QStringLiteral("买房 "));
        const AccountState card = accountOf(db(), kCard);
        // Borrowing 100 gives the card 1100; lending 100 gives 900.
        QCOMPARE(card.rmoney, yuan(1000 + 100 * sign));
        // The matching balance column moves: borrow +100 when borrowing, loan -100 when lending;
        // the other stays zero, as the next line checks.
        QCOMPARE(sign > 0 ? card.borrow : card.loan, yuan(100 * sign));
        QCOMPARE(sign > 0 ? card.loan : card.borrow, Money());
        expectBalancesAgree(db());
        // A new sheet again.
        QVERIFY(!w->modifying());
        QCOMPARE(w->model()->rowCount(), 1);
        QVERIFY(w->model()->isRowEmpty(0));
    }

    void loanLinesAreChecked_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("paydate");
        // A column the sheet fills by default; typing empty text into it clears it, so its check
        // can fail.
        QTest::addColumn<int>("cleared");   // a defaulted column the person empties, or -1
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("column");
        QTest::newRow("no amount") << "" << "工资卡" << "2030-01-31" << -1 << "请填写借款金额！"
                                   << int(LoanSheet::ColRmoney);
        // Zero is refused with the same message as no amount.
        QTest::newRow("amount 0") << "0" << "工资卡" << "2030-01-31" << -1 << "请填写借款金额！"
                                  << int(LoanSheet::ColRmoney);
        QTest::newRow("no account") << "50" << "" << "2030-01-31" << -1 << "请选择帐户！" << int(LoanSheet::ColBankId);
        QTest::newRow("no date") << "50" << "工资卡" << "2030-01-31" << int(LoanSheet::ColRdate) << "请选择日期！"
                                 << int(LoanSheet::ColRdate);
        QTest::newRow("no repayment date") << "50" << "工资卡" << "" << -1 << "请选择计划还款日期！"
                                           << int(LoanSheet::ColPaydate);
        QTest::newRow("no person") << "50" << "工资卡" << "2030-01-31" << int(LoanSheet::ColCustomer) << "请选择人员！"
                                   << int(LoanSheet::ColCustomer);
    }

    void loanLinesAreChecked()
    {
        QFETCH(QString, amount);
        QFETCH(QString, account);
        QFETCH(QString, paydate);
        QFETCH(int, cleared);
        QFETCH(QString, message);
        QFETCH(int, column);
        LoanSheet* w = openLoans(LoanMode::Borrow);
        QVERIFY(w);
        // Only non-empty values are typed, so each row leaves exactly one needed field blank.
        if (!amount.isEmpty()) typeInto(*w, 0, LoanSheet::ColRmoney, amount);
        if (!account.isEmpty()) typeInto(*w, 0, LoanSheet::ColBankId, account);
        if (!paydate.isEmpty()) typeInto(*w, 0, LoanSheet::ColPaydate, paydate);
        if (cleared >= 0) typeInto(*w, 0, cleared, QString());
        // Typing alone must not trigger a check; the message must come only when the line is
        // stored.
        QVERIFY(m_answers->messages().empty());

        // Saving stores the line first: its check stops the save and points at the column.
        QVERIFY(!pressSave(w));
        QCOMPARE(m_answers->lastText(), message);
        // QTRY waits because the grid may move to the failing column after the message returns.
        QTRY_COMPARE(w->grid()->currentIndex().column(), column);
        // Leaving the line is refused the same way.
        m_answers->clear();
        // Moving down runs the same line check as saving, so the same message appears and the grid
        // stays on row 0.
        QTest::keyClick(w->grid(), Qt::Key_Down);
        QCOMPARE(m_answers->lastText(), message);
        QCOMPARE(w->grid()->currentIndex().row(), 0);
        // Nothing was stored and the card still holds its starting 1000.
        QCOMPARE(count(db(), "select count(*) from consume_record where recordid like 'JRH%'"), 0);
        QCOMPARE(accountOf(db(), kCard).rmoney, yuan(1000));
    }

    void loadedDayIsChangedKeepingWhatWasRepaid()
    {
        // A loan of 200 today, of which 50 is repaid below, so 150 is still owed when the window
        // loads it.
        const auto loans = postLoans(db(), user(), LoanMode::Borrow, {200}, today().toStdString());
        // 50 of it already paid back.
        engine::RepaymentSheet repayment = engine::PickLoansForRepayment(db(), LoanMode::Borrow, loans, today().toStdString());
        // Only the amount of the picked line is changed; the rest comes from
        // PickLoansForRepayment.
        repayment.lines.at(0).Rmoney = yuan(50);
        engine::PostRepaymentSheet(db(), repayment, user());

        LoanSheet* w = openLoans(LoanMode::Borrow);
        QVERIFY(w);
        // A day without open loans loads nothing.
        w->dateEdit()->setDate(QDate::currentDate().addDays(-1));
        QVERIFY(!pressModify(w));
        QCOMPARE(m_answers->lastText(), QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) +
                                            QStringLiteral(" 您没有录入任何记录；或欠款已经还清，不能修改。"));

        w->dateEdit()->setDate(QDate::currentDate());
        QVERIFY(pressModify(w));
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->model()->money(0, LoanSheet::ColRmoney), yuan(200));
        QCOMPARE(w->model()->text(0, LoanSheet::ColBankId), QStringLiteral("工资卡"));
        // Raising 200 to 300 edits the loaded loan; no second loan is made.
        typeInto(*w, 0, LoanSheet::ColRmoney, QStringLiteral("300"));
        QVERIFY(pressSave(w));
        QCOMPARE(m_answers->lastText(), QStringLiteral("记录保存成功！"));

        // The same loan, raised by 100; the 50 repaid stay repaid.
        QCOMPARE(count(db(), "select count(*) from consume_record where recordid like 'JRH%'"), 1);
        QCOMPARE(stored(db(), loans[0]).rmoney, yuan(300));
        // Still owed is the new 300 minus the 50 repaid, 250.
        QCOMPARE(rye(db(), loans[0]), yuan(250));
        const AccountState card = accountOf(db(), kCard);
        // The card is 1000 + 300 borrowed - 50 repaid = 1250, and borrow holds the 250 still owed.
        QCOMPARE(card.rmoney, yuan(1000 + 300 - 50));
        QCOMPARE(card.borrow, yuan(300 - 50));
        expectBalancesAgree(db());
    }

    // ------------------------------------------------------- repayments

    void pickerChoosesTwoLoansAndTheRepaymentSettlesThem()
    {
        // Three lent loans with ids JCH00000001 to JCH00000003; the card drops to 1000 - 600 =
        // 400.
        const auto loans = postLoans(db(), user(), LoanMode::Lend, {100, 200, 300}, today().toStdString());
        RepaymentSheet* w = openRepayments(LoanMode::Lend);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("借出还款登记单"));
        QCOMPARE(shownTitles(w), (QStringList{"调用借款单", "借出还款金额", "借出还款帐户", "借出还款日期",
                                              "借出还款人", "备  注"}));

        QStringList offered;
        // The callback works on the picker while it is shown; offered is read outside after the
        // window closes.
        whenModal<DocumentPickerDialog>([&](DocumentPickerDialog* picker) {
            QCOMPARE(picker->windowTitle(), QStringLiteral("单据提取"));
            offered = pickerIds(picker);
            clickPickerRow(picker, 0);
            // Ctrl adds row 2 to row 0, so two loans are chosen and row 1 is left out.
            clickPickerRow(picker, 2, Qt::ControlModifier);
            QTest::mouseClick(picker->okButton(), Qt::LeftButton);
            QCOMPARE(picker->chosenIds(), (QStringList{"JCH00000001", "JCH00000003"}));
            // The picker sums what is still owed as stored: lending makes 100 + 300 a total of
            // -400.
            QCOMPARE(picker->chosenTotal(), yuan(-400));   // what they still owe, as stored
        });
        pressCellButton(w->grid(), 0, RepaymentSheet::ColLoan);
        // Choosing two loans turns the one empty line into two; QTRY waits for the picker to close
        // and the lines to fill.
        QTRY_COMPARE(w->model()->rowCount(), 2);
        QCOMPARE(offered, (QStringList{"JCH00000001", "JCH00000002", "JCH00000003"}));

        // One line per chosen loan, each for all it still owes.
        ui::GridModel* m = w->model();
        QCOMPARE(m->text(0, RepaymentSheet::ColLoan), QStringLiteral("JCH00000001"));
        QCOMPARE(m->text(1, RepaymentSheet::ColLoan), QStringLiteral("JCH00000003"));
        // The sheet shows positive amounts, though the lent loans store them as negatives.
        QCOMPARE(m->money(0, RepaymentSheet::ColRmoney), yuan(100));
        QCOMPARE(m->money(1, RepaymentSheet::ColRmoney), yuan(300));
        QCOMPARE(m->text(1, RepaymentSheet::ColBankId), QStringLiteral("工资卡"));
        QCOMPARE(m->text(1, RepaymentSheet::ColCustomer), kAdminName);
        QCOMPARE(m->date(1, RepaymentSheet::ColRdate), QDate::currentDate());
        QCOMPARE(w->grid()->footerText(RepaymentSheet::ColRmoney), QStringLiteral("400.00"));
        // Account and person are the loan's.
        QVERIFY(!w->grid()->isCellEditable(m->index(0, RepaymentSheet::ColBankId)));
        QVERIFY(!w->grid()->isCellEditable(m->index(0, RepaymentSheet::ColCustomer)));

        QVERIFY(pressSave(w));
        QCOMPARE(m_answers->lastText(), QStringLiteral("记录保存成功！"));
        // Loans 1 and 3 are settled; loan 2 still owes its full -200.
        QCOMPARE(rye(db(), loans[0]), Money());
        QCOMPARE(rye(db(), loans[1]), yuan(-200));
        QCOMPARE(rye(db(), loans[2]), Money());
        // The second repayment line stores its loan id in TreeNodeID, with a positive amount of
        // 300.
        QCOMPARE(stored(db(), "HJC00000002").loanId, std::string("JCH00000003"));
        QCOMPARE(stored(db(), "HJC00000002").rmoney, yuan(300));
        const AccountState card = accountOf(db(), kCard);
        // The card gets back the 400 repaid: 1000 - 600 + 400 = 800; loan falls in size to -200.
        QCOMPARE(card.rmoney, yuan(1000 - 600 + 400));
        QCOMPARE(card.loan, yuan(-600 + 400));
        expectBalancesAgree(db());

        // The settled loans are no longer offered; a double click takes the one left.
        whenModal<DocumentPickerDialog>([&](DocumentPickerDialog* picker) {
            offered = pickerIds(picker);
            // Only the first row is clicked, which must be the one loan left.
            const QRect cell = picker->grid()->visualRect(picker->grid()->model()->index(0, 0));
            // As a window system delivers a double click: press, release, double click.
            QTest::mouseClick(picker->grid()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(picker->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        });
        // The grid is made current and focused on the loan cell so the typed key goes to it.
        w->grid()->setCurrentIndex(m->index(0, RepaymentSheet::ColLoan));
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), 'j');   // typing into the loan column opens the picker
        QTRY_COMPARE(m->text(0, RepaymentSheet::ColLoan), QStringLiteral("JCH00000002"));
        // Settled loans leave the picker, so only JCH00000002 is offered.
        QCOMPARE(offered, QStringList{"JCH00000002"});
        // The sheet was new again after the save, so the pick fills its single line with the 200
        // still owed.
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->money(0, RepaymentSheet::ColRmoney), yuan(200));
    }

    void newSheetKeepsTheAmountWithinTheLoan()
    {
        const auto loans = postLoans(db(), user(), LoanMode::Borrow, {100}, today().toStdString());
        RepaymentSheet* w = openRepayments(LoanMode::Borrow);
        QVERIFY(w);
        // OK is pressed with no row clicked; the test expects the sheet then to hold the one loan
        // offered.
        whenModal<DocumentPickerDialog>([](DocumentPickerDialog* picker) { QTest::mouseClick(picker->okButton(), Qt::LeftButton); });
        pressCellButton(w->grid(), 0, RepaymentSheet::ColLoan);
        QTRY_COMPARE(w->model()->text(0, RepaymentSheet::ColLoan), QString::fromStdString(loans[0]));

        // More than the loan owes is dropped without a word in a new sheet.
        typeInto(*w, 0, RepaymentSheet::ColRmoney, QStringLiteral("150"));
        // Events are drained so any handling after the typing has finished before the amount is
        // read.
        testsupport::drainEvents();
        // In a new sheet 150 is cut to the 100 the loan owes, and no message is shown.
        QCOMPARE(w->model()->money(0, RepaymentSheet::ColRmoney), yuan(100));
        QVERIFY(m_answers->messages().empty());
        typeInto(*w, 0, RepaymentSheet::ColRmoney, QStringLiteral("40"));
        QCOMPARE(w->model()->money(0, RepaymentSheet::ColRmoney), yuan(40));
        QVERIFY(pressSave(w));
        // 40 repaid leaves 100 - 40 = 60 owed.
        QCOMPARE(rye(db(), loans[0]), yuan(60));

        // Loaded for change, any amount may be typed; the save checks it
        // against the loan after giving back the 40.
        QVERIFY(pressModify(w));
        QCOMPARE(w->model()->money(0, RepaymentSheet::ColRmoney), yuan(40));
        typeInto(*w, 0, RepaymentSheet::ColRmoney, QStringLiteral("150"));
        QCOMPARE(w->model()->money(0, RepaymentSheet::ColRmoney), yuan(150));
        // 150 is more than the 60 still owed plus the 40 given back, 100, so the save fails.
        QVERIFY(!pressSave(w));
        QVERIFY2(m_answers->lastText().startsWith(QStringLiteral("保存失败...")), qPrintable(m_answers->lastText()));
        // The failed save changed nothing: 60 is still owed and the sheet is still in modifying
        // mode.
        QCOMPARE(rye(db(), loans[0]), yuan(60));
        QVERIFY(w->modifying());

        typeInto(*w, 0, RepaymentSheet::ColRmoney, QStringLiteral("30"));
        QVERIFY(pressSave(w));
        // Replacing 40 with 30 leaves 100 - 30 = 70 owed; the repayment record is replaced, not
        // added to.
        QCOMPARE(rye(db(), loans[0]), yuan(70));
        QCOMPARE(count(db(), "select count(*) from consume_record where recordid like 'HJR%'"), 1);
        const AccountState card = accountOf(db(), kCard);
        // The card holds 1000 + 100 borrowed - 30 repaid = 1070.
        QCOMPARE(card.rmoney, yuan(1000 + 100 - 30));
        QCOMPARE(card.borrow, yuan(70));
        expectBalancesAgree(db());

        // A day without repayments: the message with a question mark.
        w->dateEdit()->setDate(QDate::currentDate().addDays(-1));
        QVERIFY(!pressModify(w));
        QCOMPARE(m_answers->lastText(), QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) +
                                            QStringLiteral(" 您没有录入任何借款记录。"));
        // Unlike the loan sheet's message for an empty day, this one carries the Question icon.
        QCOMPARE(m_answers->messages().back().icon, ui::MessageIcon::Question);
    }

    void lineWithoutALoanIsRefusedOrDropped()
    {
        RepaymentSheet* w = openRepayments(LoanMode::Borrow);
        QVERIFY(w);
        // With no open loan the picker does not even open.
        bool pickerShown = false;
        // Every 10 ms any modal dialog is recorded and rejected, so an unexpected picker cannot
        // block the test.
        QTimer guard;
        connect(&guard, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                pickerShown = true;
                d->reject();
            }
        });
        guard.start(10);
        pressCellButton(w->grid(), 0, RepaymentSheet::ColLoan);
        // Events are drained while the guard is running so a picker opened by the click would be
        // seen.
        testsupport::drainEvents();
        guard.stop();
        QVERIFY(!pickerShown);

        // A line with neither a loan nor an amount is refused when it is left
        // (Enter after the remark); a new sheet takes no amount without a loan.
        typeInto(*w, 0, RepaymentSheet::ColRmoney, QStringLiteral("10"));
        // A new sheet drops an amount typed on a line with no loan.
        QVERIFY(w->model()->isEmpty(0, RepaymentSheet::ColRmoney));
        // Entering the remark and pressing Enter leaves the line, which runs the check that wants
        // a loan.
        typeInto(*w, 0, RepaymentSheet::ColRemark, QStringLiteral("x"));
        QCOMPARE(m_answers->lastText(), QStringLiteral("请选择借款单！"));
        QTRY_COMPARE(w->grid()->currentIndex().column(), int(RepaymentSheet::ColLoan));

        // A line appended to a loaded day takes an amount, and without a loan
        // it goes as soon as it is left; the save keeps the loaded repayment.
        const auto loans = postLoans(db(), user(), LoanMode::Borrow, {100}, today().toStdString());
        engine::RepaymentSheet repayment =
            engine::PickLoansForRepayment(db(), LoanMode::Borrow, loans, today().toStdString());
        repayment.lines.at(0).Rmoney = yuan(40);
        engine::PostRepaymentSheet(db(), repayment, user());
        QVERIFY(pressModify(w));
        // The added line goes after the loaded one, so rowCount becomes 2.
        QVERIFY(testsupport::pressToolbarButton(w, QStringLiteral("新增行(&N)")));
        QCOMPARE(w->model()->rowCount(), 2);
        m_answers->clear();
        // On a loaded day the new line keeps an amount even though it has no loan.
        typeInto(*w, 1, RepaymentSheet::ColRmoney, QStringLiteral("10"));
        QCOMPARE(w->model()->money(1, RepaymentSheet::ColRmoney), yuan(10));
        // Leaving the line upward removes it quietly: one row is left and no message is shown.
        QTest::keyClick(w->grid(), Qt::Key_Up);
        QTRY_COMPARE(w->model()->rowCount(), 1);
        QVERIFY(m_answers->messages().empty());
        QVERIFY(pressSave(w));
        // The save still holds just the one loaded repayment, and 100 - 40 = 60 is still owed.
        QCOMPARE(count(db(), "select count(*) from consume_record where recordid like 'HJR%'"), 1);
        QCOMPARE(rye(db(), loans[0]), yuan(60));
        expectBalancesAgree(db());
    }

    // ------------------------------------------- commands and modal windows

    void commandsOpenOneWindowPerMode()
    {
        struct Case {
            int caption;
            QString hint, name, title;
        };
        const QList<Case> cases = {{19, "borrow", "Fborrowloan_1", "借入登记单"},
                                   {17, "loan", "Fborrowloan_2", "借出登记单"},
                                   {20, "borrow", "Fpayoff_1", "借入还款登记单"},
                                   {18, "loan", "Fpayoff_2", "借出还款登记单"}};
        // Counts top-level entry sheets, to show that running a command again reuses its window.
        auto openSheets = [] {
            int n = 0;
            for (QWidget* t : QApplication::topLevelWidgets()) n += qobject_cast<ui::EntrySheetFrame*>(t) ? 1 : 0;
            return n;
        };
        // The first round passes each hint and opens four windows; the second passes none and must
        // still find the same four, so the count stays 4.
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                // Without a hint the caption names the mode.
                ui::RunCommand(ui::Str(c.caption), round == 0 ? c.hint : QString());
                QWidget* w = ui::FindOpenForm(c.name);
                QVERIFY2(w, qPrintable(c.name));
                QCOMPARE(w->objectName(), c.name);
                QCOMPARE(w->windowTitle(), c.title);
            }
            QCOMPARE(openSheets(), 4);
        }
    }

    void oneStoredRecordOpensInAModalWindow()
    {
        // Two lent loans, 100 and 250, stored as negatives.
        const auto loans = postLoans(db(), user(), LoanMode::Lend, {100, 250}, today().toStdString());
        // The first settled, 50 of the second paid back.
        engine::RepaymentSheet repayment = engine::PickLoansForRepayment(db(), LoanMode::Lend, loans, today().toStdString());
        // The first line keeps the full 100 picked, so that loan is settled; the second pays only
        // 50 of 250.
        repayment.lines.at(1).Rmoney = yuan(50);
        const auto repayments = engine::PostRepaymentSheet(db(), repayment, user());

        int loaded = 0;
        QString name;
        bool modifyEnabled = true;
        engine::Money amount;
        // The callback stores what it reads into variables checked after EditLoanRecord returns.
        whenModal<LoanSheet>([&](LoanSheet* w) {
            loaded = w->modifying() ? w->model()->rowCount() : -1;
            name = w->objectName();
            // The toolbar action with this object name is expected to be disabled in the modal
            // window.
            modifyEnabled = w->action(QStringLiteral("ToolButton6"))->isEnabled();
            amount = w->model()->money(0, LoanSheet::ColRmoney);
        });
        // The call returns 1, and the modal window holds only the named loan with its 250.
        QCOMPARE(ui::EditLoanRecord(m_home->session(), QStringLiteral("loan"), today(), kAdminName,
                                    QString::fromStdString(loans[1])),
                 1);
        QCOMPARE(loaded, 1);
        QCOMPARE(amount, yuan(250));
        // The modal window has its own object name, not the one the menu window uses.
        QCOMPARE(name, QStringLiteral("FborrowloanEdit_2"));
        QVERIFY(!modifyEnabled);

        QString loan;
        whenModal<RepaymentSheet>([&](RepaymentSheet* w) {
            loaded = w->modifying() ? w->model()->rowCount() : -1;
            loan = w->model()->text(0, RepaymentSheet::ColLoan);
            amount = w->model()->money(0, RepaymentSheet::ColRmoney);
            // Changed in the modal window and saved there.
            typeInto(*w, 0, RepaymentSheet::ColRmoney, QStringLiteral("200"));
            QVERIFY(pressSave(w));
        });
        QCOMPARE(ui::EditRepaymentRecord(m_home->session(), QStringLiteral("loan"), today(), kAdminName,
                                         QString::fromStdString(repayments[1])),
                 1);
        QCOMPARE(loaded, 1);
        QCOMPARE(loan, QString::fromStdString(loans[1]));
        QCOMPARE(amount, yuan(50));
        // The second loan owed -250; repaying 200 instead of 50 leaves -50, while the first stays
        // settled.
        QCOMPARE(rye(db(), loans[1]), yuan(-50));
        QCOMPARE(rye(db(), loans[0]), Money());
        expectBalancesAgree(db());
    }
};

QTEST_MAIN(TestLoans)
#include "test_loans.moc"
