// Window tests of the monthly balance and the per-person analysis: opening
// from their commands, the year's arrow, the person and its tie re-running
// the query, the grid with its sums and the charts, the person rule, the
// month's detail from a double click, the date range of the shares, and
// export and print.
#include "support/Builders.h"
#include "support/PrintCapture.h"
#include "support/Windows.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/ChartPanel.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/RowSourceModel.h"
#include "ui/queries/FlowWindow.h"
#include "ui/queries/MonthlyBalanceWindow.h"
#include "ui/queries/MonthlyCommands.h"
#include "ui/queries/PersonSharesWindow.h"

#include <QAction>
#include <QChart>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::TestHome;
using testsupport::yuan;
using ui::MonthlyBalanceWindow;
using ui::PersonSharesWindow;
using ui::ScriptedAnswerer;

namespace {

// Only used to log in; makeHousehold adds no row for it, yet the person box lists 系统管理员 between 所有
// and 李娜, which the arrow steps below rely on.
const std::string kAdmin = "HRH00000001";
const std::string kLi = "HRH00000002";
const std::string kZhang = "HRH00000003";
const std::string kLiCard = "BAK00000101";
const std::string kZhangCard = "BAK00000102";

// The window starts on the current year; the household's lines lie in it and
// in the year before.
const int kThisYear = QDate::currentDate().year();
// Joins the year and a month-day text with a dash, so day(kThisYear, "01-05") gives the current
// year's fifth of January in yyyy-MM-dd form.
std::string day(int year, const char* monthDay) { return std::to_string(year) + "-" + monthDay; }
// Pads the month to two digits, so month(y, 3) puts "03" between 年 and 月, the same text as the
// grid's month column.
QString month(int year, int m) { return QStringLiteral("%1年%2月").arg(year).arg(m, 2, 10, QLatin1Char('0')); }

// li holds one card, zhang the other. This year: January income 1000 on li's
// card (by zhang) and 200 expenses on zhang's card (by li); March 50 expenses
// on li's card. Last year: May 300 income on zhang's card.
void makeHousehold(TestHome& home, bool liCanQuery = false)
{
    auto& db = home.db();
    // Clearing consume_record first makes every sum asserted below come from the lines added here
    // only.
    db.exec("delete from consume_record");
    testsupport::addPersonRow(db, {.id = kLi, .code = "li", .name = "李娜", .canQuery = liCanQuery});
    testsupport::addPersonRow(db, {.id = kZhang, .code = "zhang", .name = "张子涵"});
    testsupport::addAccountRow(db, {.id = kLiCard, .shortName = "李娜卡", .owner = kLi});
    testsupport::addAccountRow(db, {.id = kZhangCard, .shortName = "张卡", .owner = kZhang});
    // The grid places SRH in the income column, XFH in the expenses and BCK in the transfer
    // column; each line names the card it is booked on and then the person who booked it, and the
    // two can differ.
    testsupport::addLedgerLine(db, "SRH", day(kThisYear, "01-05"), yuan(1000), kLiCard, kZhang);
    testsupport::addLedgerLine(db, "XFH", day(kThisYear, "01-06"), yuan(200), kZhangCard, kLi);
    // This transfer appears only in the transfer column and leaves the balance alone: January's
    // balance is 1000 - 200 = 800, not 730.
    testsupport::addLedgerLine(db, "BCK", day(kThisYear, "01-07"), yuan(70), kLiCard, kLi);
    testsupport::addLedgerLine(db, "XFH", day(kThisYear, "03-09"), yuan(50), kLiCard, kLi);
    testsupport::addLedgerLine(db, "SRH", day(kThisYear - 1, "05-01"), yuan(300), kZhangCard, kZhang);
}

// The fixed size gives the grids and pies room enough for the width checks; the result tells
// whether the window really got exposed, so callers can QVERIFY it.
bool showOnScreen(QWidget& window)
{
    window.resize(1280, 800);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// The grid's rows as shown, one text per row with the cells joined by "|".
QStringList shownRows(const ui::DataGrid* grid)
{
    QStringList out;
    // Only rows the grid reports as visible count, in the order it returns them.
    for (int row : grid->visibleRows()) {
        QStringList cells;
        // Cell texts come from the grid model, so the compared values are its formatted texts,
        // e.g. "1000.00".
        for (int c = 0; c < grid->gridModel()->columnCount(); ++c) cells << grid->gridModel()->text(row, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void doubleClickCell(ui::DataGrid* grid, int row, int column)
{
    // visualRect gives the cell's place in viewport coordinates, which is where the mouse events
    // below are sent.
    const QRect cell = grid->visualRect(grid->gridModel()->index(row, column));
    // A single click comes before the double click, as with a real mouse, and leaves the cell
    // current for the detail button used later.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestMonthlyBalance : public QObject {
    Q_OBJECT
private slots:
    void commandsOpenOneWindowEach()
    {
        // Each test builds its own TestHome, so windows, logins and ledger lines never carry over
        // between slots.
        TestHome home;
        home.loginAs(kAdmin);
        // The answerer catches message boxes; every test ends by asserting it saw none, so a
        // silent error dialog would fail the test.
        ScriptedAnswerer answers;
        ui::RegisterMonthlyCommands(home.session());
        QVERIFY(ui::RunCommand(QStringLiteral("每月结余表"), QString()));
        QPointer<QWidget> monthly = ui::FindOpenForm(QStringLiteral("Fbalance"));
        QVERIFY(qobject_cast<MonthlyBalanceWindow*>(monthly.data()));
        QCOMPARE(monthly->windowTitle(), QStringLiteral("每月结余表"));
        // This second command must not open another Fbalance window; the count of one below checks
        // that it reuses the open one.
        QVERIFY(ui::RunCommand(QStringLiteral("每月费用"), QString()));   // the same window
        QVERIFY(ui::RunCommand(QStringLiteral("人员收支分析"), QString()));
        QPointer<QWidget> shares = ui::FindOpenForm(QStringLiteral("Fszperson"));
        QVERIFY(qobject_cast<PersonSharesWindow*>(shares.data()));
        QCOMPARE(shares->windowTitle(), QStringLiteral("收支比例分析"));
        QCOMPARE(testsupport::openWindowsNamed(QStringLiteral("Fbalance")), 1);
        // Deleted through the QPointer's raw pointer so nothing is left open for the next slot.
        delete monthly.data();
        delete shares.data();
        QVERIFY(answers.messages().empty());
    }

    void yearArrowPersonAndTieRerunTheQuery()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        MonthlyBalanceWindow w(home.session());
        QVERIFY(showOnScreen(w));
        QCOMPARE(w.yearBox()->value(), kThisYear);
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("所有"));
        QVERIFY(w.personBox()->isEnabled());
        // Columns are month, income, expenses, transfer and balance; January is 1000 income, 200
        // expenses, 70 transfer and 1000 - 200 = 800 balance.
        QCOMPARE(shownRows(w.grid()), (QStringList{month(kThisYear, 1) + "|1000.00|200.00|70.00|800.00",
                                                   month(kThisYear, 3) + "|0.00|50.00|0.00|-50.00"}));
        // Sums over both months: 1000, 200 + 50 = 250, 70, and 800 - 50 = 750.
        QCOMPARE(w.grid()->footerTexts().mid(0, 5),
                 (QStringList{QStringLiteral("合计:"), "1000.00", "250.00", "70.00", "750.00"}));
        // One bar for income and one for expenses per month: two months give four items, while the
        // line chart has one point per month.
        QCOMPARE(w.barChart()->itemCount(), 4);   // income and expenses of two months
        QCOMPARE(w.barChart()->itemLabels(), (QStringList{QStringLiteral("1月"), QStringLiteral("3月")}));
        QCOMPARE(w.lineChart()->itemCount(), 2);

        // The arrow down goes to last year at once; two years back nothing is booked.
        QTest::keyClick(w.yearBox(), Qt::Key_Down);
        QCOMPARE(shownRows(w.grid()), QStringList{month(kThisYear - 1, 5) + "|300.00|0.00|0.00|300.00"});
        QCOMPARE(w.lineChart()->itemLabels(), QStringList{QStringLiteral("5月")});
        // After a rerun each chart still has just two axes, so the earlier year's axes must be
        // removed rather than added to.
        QCOMPARE(w.lineChart()->chart()->axes().size(), 2);   // the last year's axes are gone
        QCOMPARE(w.barChart()->chart()->axes().size(), 2);
        QTest::keyClick(w.yearBox(), Qt::Key_Down);
        QVERIFY(shownRows(w.grid()).isEmpty());
        QCOMPARE(w.barChart()->itemCount(), 0);
        QCOMPARE(w.lineChart()->itemCount(), 0);
        // Two steps up bring the year back to the current one before the person is changed.
        QTest::keyClick(w.yearBox(), Qt::Key_Up);
        QTest::keyClick(w.yearBox(), Qt::Key_Up);

        // 李娜 as the holder: her card's income and March's expenses.
        w.personBox()->setFocus();
        // Each arrow press on the combo changes the person and reruns the query at once, with no
        // refresh button.
        QTest::keyClick(w.personBox(), Qt::Key_Down);
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("系统管理员"));
        QTest::keyClick(w.personBox(), Qt::Key_Down);
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("李娜"));
        // As holder, 李娜 gets the 1000 income booked on her card by 张子涵 but not the 200 expenses on
        // 张子涵's card, so January's balance is 1000.
        QCOMPARE(shownRows(w.grid()), (QStringList{month(kThisYear, 1) + "|1000.00|0.00|70.00|1000.00",
                                                   month(kThisYear, 3) + "|0.00|50.00|0.00|-50.00"}));
        // 李娜 as the lines' person: her own expenses only.
        QTest::mouseClick(w.findChild<QRadioButton*>(QStringLiteral("RBLinePerson")), Qt::LeftButton);
        // As the lines' person she loses the 1000 income booked by 张子涵 and gains the 200 expenses
        // she booked on the other card: 0 - 200 = -200.
        QCOMPARE(shownRows(w.grid()), (QStringList{month(kThisYear, 1) + "|0.00|200.00|70.00|-200.00",
                                                   month(kThisYear, 3) + "|0.00|50.00|0.00|-50.00"}));
        // A refresh keeps the current person and tie, so the same two months come back.
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("刷新(&R)")));
        QCOMPARE(shownRows(w.grid()).size(), 2);
        QVERIFY(answers.messages().empty());
    }

    void aUserWithoutRightsHasHisOwnLinesOnly_data()
    {
        // One row without and one with the query right, so both the enabled and disabled person
        // box are checked.
        QTest::addColumn<bool>("canQuery");
        QTest::newRow("no query right") << false;
        QTest::newRow("query right") << true;
    }

    void aUserWithoutRightsHasHisOwnLinesOnly()
    {
        QFETCH(bool, canQuery);
        TestHome home;
        // The household comes before loginAs here because 李娜's row, with or without her query
        // right, is only added by makeHousehold.
        makeHousehold(home, canQuery);
        home.loginAs(kLi);
        ScriptedAnswerer answers;
        MonthlyBalanceWindow w(home.session());
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("李娜"));
        // Without the query right the box is locked on her own name; with it she may pick others.
        QCOMPARE(w.personBox()->isEnabled(), canQuery);
        // The start is the holder view of her lines, the same January row as when the admin picks
        // her.
        QCOMPARE(shownRows(w.grid()).first(), month(kThisYear, 1) + "|1000.00|0.00|70.00|1000.00");
        QVERIFY(answers.messages().empty());
    }

    void detailOpensTheMonthsFlowOfTheColumnsKind_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("kinds");   // the flow's kind texts, in date order
        // Expenses open only expense lines, income only income lines; the balance column opens
        // both, in date order: the income of the fifth, then the expenses of the sixth.
        QTest::newRow("本月支出") << int(MonthlyBalanceWindow::ColExpense) << QStringList{QStringLiteral("支出")};
        QTest::newRow("本月收入") << int(MonthlyBalanceWindow::ColIncome) << QStringList{QStringLiteral("收入")};
        QTest::newRow("本月结余") << int(MonthlyBalanceWindow::ColBalance)
                              << QStringList{QStringLiteral("收入"), QStringLiteral("支出")};
    }

    void detailOpensTheMonthsFlowOfTheColumnsKind()
    {
        QFETCH(int, column);
        QFETCH(QStringList, kinds);
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        // A February line that must not show up: the January-only date check below would catch a
        // flow not limited to the month.
        testsupport::addLedgerLine(home.db(), "XFH", day(kThisYear, "02-01"), yuan(9), kLiCard, kLi);   // another month
        ScriptedAnswerer answers;
        MonthlyBalanceWindow w(home.session());
        QVERIFY(showOnScreen(w));
        QStringList shownKinds, days;
        QString person;
        bool byHolder = false;
        // The handler is set before the double click because the flow opens modally; it reads the
        // flow's rows, person and tie while it is shown.
        testsupport::whenModal<ui::FlowWindow>([&](ui::FlowWindow* flow) {
            for (int row : flow->grid()->visibleRows()) {
                shownKinds << flow->flowModel()->index(row, ui::FlowWindow::ColKind).data().toString();
                days << flow->flowModel()->index(row, ui::FlowWindow::ColRdate).data().toString();
            }
            person = flow->findChild<QComboBox*>(QStringLiteral("CBPerson"))->currentText();
            byHolder = flow->findChild<QRadioButton*>(QStringLiteral("RBHolder"))->isChecked();
        });
        doubleClickCell(w.grid(), 0, column);   // January
        // Waits up to five seconds for the handler to have run and filled the days.
        QTRY_VERIFY_WITH_TIMEOUT(!days.isEmpty(), 5000);
        QCOMPARE(shownKinds, kinds);
        for (const QString& d : days) QVERIFY2(d.startsWith(QString::fromStdString(day(kThisYear, "01"))), qPrintable(d));
        // The flow takes over the balance window's person, 所有, and its holder tie.
        QCOMPARE(person, QStringLiteral("所有"));
        QVERIFY(byHolder);
        QVERIFY(answers.messages().empty());
    }

    void monthAndTransferColumnsOpenNothing()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        MonthlyBalanceWindow w(home.session());
        QVERIFY(showOnScreen(w));
        // Neither a double click nor the detail button opens a window for the month or transfer
        // column; no modal widget may be active afterwards.
        for (int column : {int(MonthlyBalanceWindow::ColMonth), int(MonthlyBalanceWindow::ColTransfer)}) {
            doubleClickCell(w.grid(), 0, column);
            QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("查看明细(&M)")));
            QVERIFY(!QApplication::activeModalWidget());
        }
        QVERIFY(answers.messages().empty());
    }

    void exportAndPrintTheMonths()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        QTemporaryDir out;
        MonthlyBalanceWindow w(home.session());
        QVERIFY(showOnScreen(w));
        const QString file = out.filePath(QStringLiteral("months.xlsx"));
        // The queued path answers the save dialog, so the export writes there without a real
        // dialog.
        answers.queueFile(file);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("导出到Excel(&E)")));
        QVERIFY(QFileInfo(file).size() > 0);
        // The message counts the two month rows shown, January and March.
        QVERIFY(answers.lastText().startsWith(QStringLiteral("导出成功，共 2 条记录。")));

        // PrintCapture records the title, page texts and orientation of the next print instead of
        // sending it to a printer.
        testsupport::PrintCapture printed;
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("打印(&P)")));
        QCOMPARE(printed.title, QStringLiteral("每月结余表"));
        const QList<QStringList>& pages = printed.pages;
        const QPageLayout::Orientation orientation = printed.orientation;
        QCOMPARE(orientation, QPageLayout::Portrait);
        QVERIFY(!pages.isEmpty());
        // The page heading names the person and account filters, both 所有 here.
        QVERIFY(pages.first().contains(QStringLiteral("    人员：所有    帐户：所有")));
        QVERIFY(pages.first().contains(month(kThisYear, 3)));
        QVERIFY(answers.unanswered().isEmpty());
    }

    void sharesPerPersonWithPiesOverTheDates()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        // Dated before the default start of 2009-01-01, so it counts only once the start moves
        // back a year.
        testsupport::addLedgerLine(home.db(), "XFH", "2008-06-01", yuan(750), kLiCard, kZhang);   // before 2009
        ScriptedAnswerer answers;
        PersonSharesWindow w(home.session());
        QVERIFY(showOnScreen(w));
        QCOMPARE(w.startBox()->date(), QDate(2009, 1, 1));
        QCOMPARE(w.endBox()->date(), QDate::currentDate());
        // Income is grouped by the lines' person: 张子涵 booked both the 1000 and the 300, so 1300
        // makes up 100 percent.
        QCOMPARE(shownRows(w.grid()), (QStringList{"张子涵|1300.00|100.00"}));
        // 李娜 booked 200 + 50 = 250 of expenses, again all of them.
        QCOMPARE(shownRows(w.lowerGrid()), (QStringList{"李娜|250.00|100.00"}));
        QCOMPARE(w.incomePie()->itemCount(), 1);
        QCOMPARE(w.expensePie()->itemCount(), 1);
        // Each list stands beside its pie, both on the screen.
        for (QWidget* shown : {static_cast<QWidget*>(w.grid()), static_cast<QWidget*>(w.lowerGrid()),
                               static_cast<QWidget*>(w.incomePie()), static_cast<QWidget*>(w.expensePie())})
            QVERIFY(shown->isVisible() && shown->width() > 200);

        // One year earlier, the expenses of 2008 count too.
        w.startBox()->setFocus();
        // Picking the year section makes the arrow move the year, not the day or month.
        w.startBox()->setCurrentSection(QDateTimeEdit::YearSection);
        QTest::keyClick(w.startBox(), Qt::Key_Down);
        QCOMPARE(w.startBox()->date(), QDate(2008, 1, 1));
        // With 2008 included the expenses total 1000: 750 is 75 percent, 250 is 25 percent.
        QCOMPARE(shownRows(w.lowerGrid()), (QStringList{"张子涵|750.00|75.00", "李娜|250.00|25.00"}));
        QCOMPARE(w.lowerGrid()->footerTexts().mid(0, 3), (QStringList{QStringLiteral("合计:"), "1000.00", "100.00"}));
        QCOMPARE(w.expensePie()->itemCount(), 2);

        // A range without any line: empty lists and pies.
        w.endBox()->setFocus();
        // From the start of 2008 to March 2008 no line is booked, so both lists and pies must
        // empty.
        w.endBox()->setDate(QDate(2008, 3, 1));
        QVERIFY(shownRows(w.grid()).isEmpty());
        QVERIFY(shownRows(w.lowerGrid()).isEmpty());
        QCOMPARE(w.incomePie()->itemCount(), 0);
        QCOMPARE(w.expensePie()->itemCount(), 0);
        QVERIFY(answers.messages().empty());
    }

    void sharesExportAndPrintTheListTheMenuNames()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        QTemporaryDir out;
        PersonSharesWindow w(home.session());
        QVERIFY(showOnScreen(w));
        // Export and print each offer a menu of two entries; the income entry's text is checked as
        // it stands.
        QAction* exportExpenses = testsupport::toolbarMenuEntry(&w, QStringLiteral("导出到Excel(&E)"), QStringLiteral("导出支出比例"));
        QVERIFY(exportExpenses);
        QVERIFY(testsupport::toolbarMenuEntry(&w, QStringLiteral("导出到Excel(&E)"), QStringLiteral("导出收入比列")));
        const QString file = out.filePath(QStringLiteral("expenses.xlsx"));
        answers.queueFile(file);
        // Only 李娜 has expenses in the default range, so one record is exported.
        exportExpenses->trigger();
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(answers.lastText().startsWith(QStringLiteral("导出成功，共 1 条记录。")));

        QList<QStringList> pages;
        // The hook takes the page texts instead of showing a print dialog; it is cleared right
        // after so later prints are not caught.
        ui::PrintDocument::setDialogHook(
            [&](const ui::PrintDocument& doc, ui::PrintDocument::DialogKind) { pages = doc.pageTexts(); });
        QAction* printIncome = testsupport::toolbarMenuEntry(&w, QStringLiteral("打印(&P)"), QStringLiteral("打印收入比例"));
        QVERIFY(printIncome);
        QVERIFY(testsupport::toolbarMenuEntry(&w, QStringLiteral("打印(&P)"), QStringLiteral("打印支出比例")));
        printIncome->trigger();
        ui::PrintDocument::setDialogHook({});
        QVERIFY(!pages.isEmpty());
        const QString heading = QStringLiteral("    开始日期：2009-01-01    结束日期：") +
                                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(pages.first().contains(heading));
        // The income list holds only 张子涵, since every income line was booked by him.
        QVERIFY(pages.first().contains(QStringLiteral("张子涵")));
        QVERIFY(!pages.first().contains(QStringLiteral("李娜")));
        QVERIFY(answers.unanswered().isEmpty());
    }
};

// Builds the application object and runs each private slot, data-driven ones once per data row.
QTEST_MAIN(TestMonthlyBalance)
#include "test_monthly_balance.moc"
