// Window tests of the receivables window and the detail dialog: opening from
// the commands, the filters by clicking their boxes, the person rule for users
// without advanced rights, sorting by a title click, the detail by double
// click and by the toolbar, and export and print of either page.
#include "support/Builders.h"
#include "support/PrintCapture.h"
#include "support/Windows.h"
#include "support/Events.h"
#include "support/LoanBuilders.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"

#include "engine/loans/ReceivablesQuery.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"
#include "ui/loans/LoanDetailDialog.h"
#include "ui/loans/ReceivablesWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using engine::ReceivablesMode;
using testsupport::TestHome;
using testsupport::yuan;
using ui::ReceivablesWindow;
using ui::ScriptedAnswerer;

namespace {

// kAdmin is never added by makeHousehold; the tests only log in as it.
const std::string kAdmin = "HRH00000001";
const std::string kLi = "HRH00000002";
const std::string kZhang = "HRH00000003";
const std::string kBank = "BAK00000002";
// Planned repayment days far enough from the machine's clock to be overdue or
// not on any day the tests run.
const std::string kLongAgo = "2000-01-01";
// kLongAgo makes a loan overdue and kFarAhead keeps it not yet due, whatever day the tests run.
const std::string kFarAhead = "2999-01-01";

// Two people, an account, and the loans the tests look at:
//   li lent 100 (40 repaid, overdue), li lent 30 (settled),
//   zhang lent 500 (not due), zhang borrowed 80.
struct Household {
    std::string liOpen, liSettled, zhangLent, zhangBorrowed;
};

// Worked sums: li's open loan is 100 with 25 + 15 = 40 repaid, so 60 is owed. The 30 loan is
// repaid in full. Zhang's 500 "JCH" loan is not due, and the 80 "JRH" loan is what lands in the
// lower grid. liCanQuery sets li's viewing right.
Household makeHousehold(TestHome& home, bool liCanQuery = false)
{
    auto& db = home.db();
    testsupport::addPersonRow(db, {.id = kLi, .code = "li", .name = "李娜", .canQuery = liCanQuery});
    testsupport::addPersonRow(db, {.id = kZhang, .code = "zhang", .name = "张子涵"});
    testsupport::addAccountRow(db, {.id = kBank, .shortName = "工资卡"});
    Household h;
    h.liOpen = testsupport::addLoan(db, {"JCH", kLi, yuan(100), "2024-05-01", kLongAgo, kBank});
    testsupport::addRepayment(db, h.liOpen, yuan(25), "2024-05-10");
    testsupport::addRepayment(db, h.liOpen, yuan(15), "2024-05-20");
    h.liSettled = testsupport::addLoan(db, {"JCH", kLi, yuan(30), "2024-04-01", kLongAgo, kBank});
    testsupport::addRepayment(db, h.liSettled, yuan(30), "2024-04-20");
    h.zhangLent = testsupport::addLoan(db, {"JCH", kZhang, yuan(500), "2024-05-03", kFarAhead, kBank});
    h.zhangBorrowed = testsupport::addLoan(db, {"JRH", kZhang, yuan(80), "2024-05-04", kFarAhead, kBank});
    return h;
}

// Reads the record id of each visible row in display order, so the result reflects the current
// filters and sort.
QStringList ids(const ui::DataGrid* grid)
{
    QStringList out;
    for (int row : grid->visibleRows()) out << grid->gridModel()->text(row, ReceivablesWindow::ColRecordId);
    return out;
}

// Used where only membership is tested, not the order the window chose.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The first click makes this grid the current page and selects the row. Passing twice then adds
// the double click.
void clickCell(ui::DataGrid* grid, int row, int column, bool twice)
{
    const QRect cell = grid->visualRect(grid->gridModel()->index(row, column));
    // As a window system delivers a double click: press, release, double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    if (twice) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Clicks and toolbar presses reach only a window on the screen.
bool showOnScreen(QWidget& window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

class TestReceivables : public QObject {
    Q_OBJECT
private slots:
    // Maps caption and hint to the form name. With an empty hint the caption picks the mode, and
    // 借款欠款查询 opens the receivables form. When a hint is given it wins over the caption, as the
    // last row checks. Only the receivables form shows the overdue box.
    void commandsOpenOneWindowPerMode_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("overdueShown");
        QTest::newRow("receivables") << "应收应付查询" << "ysyf" << "FloanQuery1" << "应收应付查询" << true;
        QTest::newRow("prepayments") << "预收预付查询" << "usuf" << "FloanQuery2" << "预收预付查询" << false;
        QTest::newRow("loans, no hint") << "借款欠款查询" << "" << "FloanQuery1" << "应收应付查询" << true;
        QTest::newRow("prepayments, no hint") << "预收预付查询" << "" << "FloanQuery2" << "预收预付查询" << false;
        QTest::newRow("hint decides") << "应收应付查询" << "usuf" << "FloanQuery2" << "预收预付查询" << false;
    }

    // A second run of the same command must reuse the open window rather than add one. The window
    // is deleted before TestHome goes out of scope.
    void commandsOpenOneWindowPerMode()
    {
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(bool, overdueShown);
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        QVERIFY(ui::RunCommand(caption, hint));
        QPointer<QWidget> first = ui::FindOpenForm(name);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), title);
        auto* window = qobject_cast<ReceivablesWindow*>(first.data());
        QVERIFY(window);
        QCOMPARE(window->overdueBox()->isVisible(), overdueShown);
        QVERIFY(ui::RunCommand(caption, hint));
        QCOMPARE(testsupport::openWindowsNamed(name), 1);
        delete first.data();
        QVERIFY(answers.messages().empty());
    }

    // Footers: the upper grid holds li's open 100 and zhang's 500, so amount 600, paid 40 and
    // balance 560. The lower grid holds only the borrowed 80.
    void checkBoxesFilterTheLists()
    {
        TestHome home;
        home.loginAs(kAdmin);
        const Household h = makeHousehold(home);
        ScriptedAnswerer answers;
        ReceivablesWindow w(home.session(), ReceivablesMode::LoansAndItems);
        QVERIFY(showOnScreen(w));
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("所有"));
        QVERIFY(w.personBox()->isEnabled());
        QCOMPARE(sorted(ids(w.grid())), sorted({QString::fromStdString(h.liOpen), QString::fromStdString(h.zhangLent)}));
        QCOMPARE(ids(w.lowerGrid()), QStringList{QString::fromStdString(h.zhangBorrowed)});
        QCOMPARE(w.grid()->footerText(ReceivablesWindow::ColRecordId), QStringLiteral("合计:"));
        QCOMPARE(w.grid()->footerText(ReceivablesWindow::ColAmount), QStringLiteral("600.00"));
        QCOMPARE(w.grid()->footerText(ReceivablesWindow::ColPayje), QStringLiteral("40.00"));
        QCOMPARE(w.grid()->footerText(ReceivablesWindow::ColBalance), QStringLiteral("560.00"));
        QCOMPARE(w.lowerGrid()->footerText(ReceivablesWindow::ColBalance), QStringLiteral("80.00"));

        // Viewing all lists the settled loan too; unticking hides it again.
        QTest::mouseClick(w.viewAllBox(), Qt::LeftButton);
        QVERIFY(ids(w.grid()).contains(QString::fromStdString(h.liSettled)));
        QCOMPARE(ids(w.grid()).size(), 3);
        // Paid becomes 70: the 40 on li's open loan plus the 30 that settled the other one.
        QCOMPARE(w.grid()->footerText(ReceivablesWindow::ColPayje), QStringLiteral("70.00"));
        QTest::mouseClick(w.viewAllBox(), Qt::LeftButton);
        QVERIFY(!ids(w.grid()).contains(QString::fromStdString(h.liSettled)));

        // Overdue: only li's open loan is past its day; nothing below is.
        QTest::mouseClick(w.overdueBox(), Qt::LeftButton);
        QCOMPARE(ids(w.grid()), QStringList{QString::fromStdString(h.liOpen)});
        QVERIFY(ids(w.lowerGrid()).isEmpty());
        QTest::mouseClick(w.overdueBox(), Qt::LeftButton);
        QCOMPARE(ids(w.grid()).size(), 2);

        // Choosing a person lists that person's items.
        w.personBox()->setFocus();
        // Two Down presses move from 所有 to 李娜; with li chosen, zhang's loans drop out of both
        // grids.
        QTest::keyClick(w.personBox(), Qt::Key_Down);
        QTest::keyClick(w.personBox(), Qt::Key_Down);
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("李娜"));
        QCOMPARE(ids(w.grid()), QStringList{QString::fromStdString(h.liOpen)});
        QVERIFY(ids(w.lowerGrid()).isEmpty());

        // A loan written meanwhile shows after 刷新.
        testsupport::addLoan(home.db(), {"JCH", kLi, yuan(7), "2024-05-05", kFarAhead, kBank});
        // The grid still shows one row because the window does not re-query by itself. After 刷新
        // the new 7 loan joins li's open one, making 2.
        QCOMPARE(ids(w.grid()).size(), 1);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("刷新(&R)")));
        QCOMPARE(ids(w.grid()).size(), 2);
        QVERIFY(answers.messages().empty());
    }

    // Checks li, who has the viewing right, and 王五, who has none. Each sees a box holding only
    // himself, and the right only decides whether the box is enabled. With everything shown, li
    // sees his two loans and 王五 none. Neither has borrowed anything, so the lower grid is empty.
    void userWithoutRightsSeesOnlyHisOwnItems()
    {
        TestHome home;
        const Household h = makeHousehold(home, /*liCanQuery*/ true);
        testsupport::addPersonRow(home.db(), {.id = "HRH00000004", .code = "wang", .name = "王五"});
        for (const auto& [who, enabled] : {std::pair{kLi, true}, std::pair{std::string("HRH00000004"), false}}) {
            home.loginAs(who);
            ReceivablesWindow w(home.session(), ReceivablesMode::LoansAndItems);
            QCOMPARE(w.personBox()->count(), 1);
            QCOMPARE(w.personBox()->itemData(0).toString(), QString::fromStdString(who));
            QCOMPARE(w.personBox()->isEnabled(), enabled);   // the viewing right unlocks the box
            QTest::mouseClick(w.viewAllBox(), Qt::LeftButton);
            if (who == kLi)
                QCOMPARE(sorted(ids(w.grid())),
                         sorted({QString::fromStdString(h.liOpen), QString::fromStdString(h.liSettled)}));
            else
                QVERIFY(ids(w.grid()).isEmpty());
            QVERIFY(ids(w.lowerGrid()).isEmpty());
        }
    }

    void titleClickSortsEitherWay()
    {
        TestHome home;
        home.loginAs(kAdmin);
        const Household h = makeHousehold(home);
        ReceivablesWindow w(home.session(), ReceivablesMode::LoansAndItems);
        QVERIFY(showOnScreen(w));
        QTest::mouseClick(w.viewAllBox(), Qt::LeftButton);
        auto* header = w.grid()->horizontalHeader();
        // Clicks 5 px into the balance title, at half the header's height.
        const QPoint title(header->sectionViewportPosition(ReceivablesWindow::ColBalance) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        // Ascending by balance: the settled loan at 0, li's open loan at 60, zhang's at 500. The
        // second click reverses this.
        QCOMPARE(ids(w.grid()), (QStringList{QString::fromStdString(h.liSettled), QString::fromStdString(h.liOpen),
                                             QString::fromStdString(h.zhangLent)}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(ids(w.grid()), (QStringList{QString::fromStdString(h.zhangLent), QString::fromStdString(h.liOpen),
                                             QString::fromStdString(h.liSettled)}));
    }

    // whenModal registers its handler before the double click opens the dialog. The handler runs
    // inside the modal loop, so results are copied out to locals and the test waits on shown.
    void detailOpensByDoubleClickAndToolbar()
    {
        TestHome home;
        home.loginAs(kAdmin);
        const Household h = makeHousehold(home);
        ScriptedAnswerer answers;
        ReceivablesWindow w(home.session(), ReceivablesMode::LoansAndItems);
        QVERIFY(showOnScreen(w));
        const int row = w.model()->findRow(ReceivablesWindow::ColRecordId, QString::fromStdString(h.liOpen));
        QVERIFY(row >= 0);

        // The loan repaid in two parts: three lines whose sum is what is still owed.
        QStringList types;
        QString total, count;
        bool shown = false;
        testsupport::whenModal<ui::LoanDetailDialog>([&](ui::LoanDetailDialog* d) {
            shown = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("查询明细"));
            for (int r = 0; r < d->model()->rowCount(); ++r) types << d->model()->text(r, ui::LoanDetailDialog::ColType);
            total = d->grid()->footerText(ui::LoanDetailDialog::ColAmount);
            count = d->grid()->footerText(ui::LoanDetailDialog::ColSummary);
            // Escape must close the dialog from its grid.
            QTest::keyClick(d->grid(), Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        });
        clickCell(w.grid(), row, ReceivablesWindow::ColRecordType, /*twice*/ true);
        QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
        QCOMPARE(types, (QStringList{QStringLiteral("借出单"), QStringLiteral("借出还款"), QStringLiteral("借出还款")}));
        // The total is 60 = 100 - 25 - 15, so the repayment lines count against the loan amount in
        // the footer sum.
        QCOMPARE(total, QStringLiteral("60.00"));
        QCOMPARE(count, QStringLiteral("共3条记录"));

        // "查看明细" takes the line of the page the user is in: the lower one.
        QString first;
        testsupport::whenModal<ui::LoanDetailDialog>([&](ui::LoanDetailDialog* d) {
            first = d->model()->text(0, ui::LoanDetailDialog::ColRecordId);
            d->accept();
        });
        // A single click makes the lower grid the current page. The toolbar button then opens the
        // detail of its selected row, zhang's borrowed loan.
        clickCell(w.lowerGrid(), 0, ReceivablesWindow::ColRecordType, false);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("查看明细(&M)")));
        QTRY_COMPARE_WITH_TIMEOUT(first, QString::fromStdString(h.zhangBorrowed), 5000);
        QVERIFY(answers.messages().empty());
    }

    // With no rows, the clicks, the double click and the toolbar button must neither open a dialog
    // nor show a message. An unknown record id makes ShowLoanDetail return false.
    void emptyListsOpenNoDetail()
    {
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        ReceivablesWindow w(home.session(), ReceivablesMode::Prepayments);
        QVERIFY(showOnScreen(w));
        QCOMPARE(w.model()->rowCount(), 0);
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("查看明细(&M)")));
        // Processes queued events so a dialog posted late would already be open before the check.
        testsupport::drainEvents();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!ui::ShowLoanDetail(home.session(), QStringLiteral("JCH99999999"), &w));
        QVERIFY(answers.messages().empty());
    }

    void exportAndPrintEitherPage()
    {
        TestHome home;
        home.loginAs(kAdmin);
        const Household h = makeHousehold(home);
        ScriptedAnswerer answers;
        QTemporaryDir out;
        ReceivablesWindow w(home.session(), ReceivablesMode::LoansAndItems);
        QVERIFY(showOnScreen(w));

        // Both export entries must exist. The lower one ("应付") writes the single payable, and
        // queueFile answers the save dialog with the temporary path.
        QAction* exportLower = testsupport::toolbarMenuEntry(&w, QStringLiteral("导出到Excel(&E)"), QStringLiteral("导出应付欠款"));
        QVERIFY(exportLower);
        QVERIFY(testsupport::toolbarMenuEntry(&w, QStringLiteral("导出到Excel(&E)"), QStringLiteral("导出应收欠款")));
        const QString file = out.filePath(QStringLiteral("payables.xlsx"));
        answers.queueFile(file);
        exportLower->trigger();
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(answers.lastText().startsWith(QStringLiteral("导出成功，共 1 条记录。")));

        // The references follow the capture, so each read below sees the most recent print.
        testsupport::PrintCapture printed;
        const QString& title = printed.title;
        const QList<QStringList>& pages = printed.pages;
        const QPageLayout::Orientation& orientation = printed.orientation;
        QAction* printUpper = testsupport::toolbarMenuEntry(&w, QStringLiteral("打印(&P)"), QStringLiteral("打印应收欠款"));
        QVERIFY(printUpper);
        printUpper->trigger();
        QCOMPARE(title, QStringLiteral("应收应付查询"));
        QCOMPARE(orientation, QPageLayout::Landscape);
        QVERIFY(!pages.isEmpty());
        // The page heading carries the person filter, which is still 所有.
        QVERIFY(pages.first().contains(QStringLiteral("    登记人：所有")));
        QVERIFY(pages.first().contains(QString::fromStdString(h.zhangLent)));
        QVERIFY(!pages.first().contains(QString::fromStdString(h.zhangBorrowed)));

        // The button itself prints the page the user worked in last.
        clickCell(w.lowerGrid(), 0, ReceivablesWindow::ColRecordType, false);
        // After the click in the lower grid, the plain button prints that page, replacing the
        // captured pages.
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("打印(&P)")));
        QVERIFY(pages.first().contains(QString::fromStdString(h.zhangBorrowed)));
        QVERIFY(!pages.first().contains(QString::fromStdString(h.zhangLent)));
        // Every queued answer, including the export file, was used up.
        QVERIFY(answers.unanswered().isEmpty());
    }
};

QTEST_MAIN(TestReceivables)
#include "test_receivables.moc"
