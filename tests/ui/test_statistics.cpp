// Window tests of the statistics windows and their detail dialog: opening from
// the commands, the breakdown and pie of a clicked tree node, "跨类统计", the
// months and bars of the row the user moves to, the filters, the drill-down
// and the detail by double click, the person rule, refresh, export and print.
#include "support/Modal.h"
#include "support/PrintCapture.h"
#include "support/StatisticsLedger.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"

#include "engine/Edition.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/ChartPanel.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/masterdata/CategoryTreeView.h"
#include "ui/queries/CategoryLinesDialog.h"
#include "ui/queries/StatisticsWindow.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using engine::StatisticsKind;
using testsupport::TestHome;
using testsupport::yuan;
using ui::StatisticsWindow;

namespace {

// A test home over the statistics ledger with a user logged in.
struct LedgerHome : TestHome {
    explicit LedgerHome(const std::string& user = engine::AdminUserId)
    {
        testsupport::seedStatisticsLedger(db());
        loginAs(user);
    }
};

// Formats the current date as yyyy-MM-dd, the form the windows use for the default end date in
// headings and printed headers, so the expected texts stay right on whatever day the tests run.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The rows of a grid as "caption amount" (grid 1) or "month amount" (grid 2).
QStringList rowsOf(const ui::DataGrid* grid, int labelColumn, int amountColumn)
{
    // One entry per model row in model order, so comparing these lists also checks the grid's sort
    // order, not just its contents.
    QStringList out;
    for (int row = 0; row < grid->gridModel()->rowCount(); ++row)
        out << grid->gridModel()->text(row, labelColumn) + QLatin1Char(' ') + grid->gridModel()->text(row, amountColumn);
    return out;
}

// Grid 1 as "caption amount" strings; the breakdown is ordered by amount descending, for example
// 餐饮 165.60 before 交通 40.00.
QStringList breakdown(const StatisticsWindow& w)
{
    return rowsOf(w.grid(), StatisticsWindow::ColCaption, StatisticsWindow::ColAmount);
}

// Grid 2 as "month amount" strings for whatever row of grid 1 is current.
QStringList months(const StatisticsWindow& w)
{
    return rowsOf(w.monthGrid(), StatisticsWindow::ColMonth, StatisticsWindow::ColMonthAmount);
}

// Keeps the text before the first space of each row, so "餐饮 165.60" gives "餐饮"; used to compare
// the pie's labels with the breakdown captions in the same order.
QStringList captionsOf(const QStringList& rows)
{
    QStringList out;
    for (const QString& r : rows) out << r.section(QLatin1Char(' '), 0, 0);
    return out;
}

// A fixed size keeps the tree items and grid cells inside the window, so the mouse clicks below
// land on real rects; the result goes into QVERIFY by the callers.
bool showOnScreen(QWidget& window)
{
    window.resize(1280, 760);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Viewport coordinates of a model cell, as needed by the mouse events on the grid's viewport.
QRect cellRect(ui::DataGrid* grid, int row, int column)
{
    return grid->visualRect(grid->gridModel()->index(row, column));
}

void clickRow(ui::DataGrid* grid, int row)
{
    // Clicks through the view like a user does, so the window's handling of the current-row change
    // runs rather than a direct model call.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(grid, row, StatisticsWindow::ColCaption).center());
}

void doubleClickRow(ui::DataGrid* grid, int row, int column = StatisticsWindow::ColCaption)
{
    // The single click first makes the row current, so the double click acts on that row as it
    // would for a user.
    const QPoint at = cellRect(grid, row, column).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void clickTreeItem(ui::CategoryTreeView* tree, const QString& caption)
{
    // Exact and recursive, so a caption found more than once, or nowhere, fails with the caption
    // in the message instead of clicking the wrong node.
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY2(found.size() == 1, qPrintable(caption));
    // Scrolling first gives deep or low items a visible rect to click.
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
}

QString currentTreeText(const StatisticsWindow& w)
{
    // Returns an empty string when no item is current, so comparisons fail with a message instead
    // of dereferencing null.
    return w.tree()->currentItem() ? w.tree()->currentItem()->text(0) : QString();
}

int rowOf(const StatisticsWindow& w, const QString& caption)
{
    // Rows are looked up by caption because their positions depend on the amounts.
    return w.model()->findRow(StatisticsWindow::ColCaption, caption);
}

} // namespace

// Each slot builds its own LedgerHome, so every test starts from the freshly seeded ledger.
class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void commandsOpenOneWindowPerKind();
    void treeNodeGivesBreakdownPieAndMonths();
    void filtersRunTheBreakdownAgain();
    void doubleClickDrillsDownOrShowsTheLines();
    void personRuleForUsersWithoutRights();
    void refreshExportAndPrint();
};

void TestStatistics::commandsOpenOneWindowPerKind()
{
    LedgerHome home;
    ui::ScriptedAnswerer answers;

    QVERIFY(ui::RunCommand(QStringLiteral("支出分析"), QStringLiteral("Consume")));
    // The unique_ptr takes the opened window, so it is destroyed when the test ends; expense
    // analysis is found under FQuery_2, income under FQuery_1.
    std::unique_ptr<QWidget> expense(ui::FindOpenForm(QStringLiteral("FQuery_2")));
    auto* w = qobject_cast<StatisticsWindow*>(expense.get());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("支出统计分析"));
    QCOMPARE(w->titleLabel()->text(), QStringLiteral("支出统计分析"));
    QCOMPARE(w->startDate()->date(), QDate(2009, 1, 1));
    QCOMPARE(w->endDate()->date(), QDate::currentDate());
    QCOMPARE(w->pieChart()->title(), QStringLiteral("各支出类型比例图"));
    QCOMPARE(w->barChart()->title(), QStringLiteral("各月支出汇总比较"));
    // The whole tree is selected first: the top-level categories, every year.
    QCOMPARE(currentTreeText(*w), QStringLiteral("所有支出类型"));
    // The footer sums the rows: 165.60 + 40.00 + 9.00 + 7.00 = 221.60.
    QCOMPARE(breakdown(*w), (QStringList{"餐饮 165.60", "交通 40.00", "小写 9.00", "大写 7.00"}));
    QCOMPARE(w->grid()->footerText(StatisticsWindow::ColAmount), QStringLiteral("221.60"));
    QCOMPARE(w->grid()->footerText(StatisticsWindow::ColPercent), QStringLiteral("100.00"));
    QCOMPARE(w->pieChart()->itemLabels(), captionsOf(breakdown(*w)));
    // These are the months of the current row 餐饮: 100.00 + 30.30 + 35.30 = 165.60, its amount in
    // the breakdown.
    QCOMPARE(months(*w), (QStringList{"2023年12月 100.00", "2024年01月 30.30", "2024年02月 35.30"}));
    QCOMPARE(w->barChart()->itemCount(), 3);

    // Running the command again raises the same window.
    QVERIFY(ui::RunCommand(QStringLiteral("支出分析"), QStringLiteral("Consume")));
    // Comparing pointers shows the second run created no new window.
    QCOMPARE(ui::FindOpenForm(QStringLiteral("FQuery_2")), w);

    QVERIFY(ui::RunCommand(QStringLiteral("收入分析"), QStringLiteral("Earning")));
    std::unique_ptr<QWidget> income(ui::FindOpenForm(QStringLiteral("FQuery_1")));
    auto* in = qobject_cast<StatisticsWindow*>(income.get());
    QVERIFY(in);
    QCOMPARE(in->windowTitle(), QStringLiteral("收入统计分析"));
    QCOMPARE(in->grid()->gridModel()->column(StatisticsWindow::ColAmount).title, QStringLiteral("收入金额"));
    QCOMPARE(in->pieChart()->title(), QStringLiteral("各收入类型比例图"));
    QCOMPARE(breakdown(*in), (QStringList{"工资 5000.00", }));
    // Income bars are green, expense bars red.
    auto barColour = [](const StatisticsWindow* window) {
        // Takes the first bar set of the first series; an invalid QColor comes back if that series
        // is not a QBarSeries.
        auto* bars = qobject_cast<QBarSeries*>(window->barChart()->chart()->series().value(0));
        return bars ? bars->barSets().first()->color() : QColor();
    };
    QVERIFY(barColour(in).green() > barColour(in).red());
    QVERIFY(barColour(w).red() > barColour(w).green());
    // No message box was raised while opening either window.
    QVERIFY(answers.messages().empty());
}

void TestStatistics::treeNodeGivesBreakdownPieAndMonths()
{
    LedgerHome home;
    StatisticsWindow w(home.session(), StatisticsKind::Expense);
    QVERIFY(showOnScreen(w));

    clickTreeItem(w.tree(), QStringLiteral("餐饮"));
    // The node's children plus a row under the node's own caption for lines booked on 餐饮 itself;
    // 110.10 + 50.50 + 5.00 = 165.60, the node's top-level total.
    QCOMPARE(breakdown(w), (QStringList{"早餐 110.10", "午餐 50.50", "餐饮 5.00"}));
    QCOMPARE(w.pieChart()->itemLabels(), (QStringList{"早餐", "午餐", "餐饮"}));
    QCOMPARE(w.pieChart()->itemCount(), 3);
    // The first row is current and its months are shown.
    QCOMPARE(w.grid()->currentIndex().row(), 0);
    // The months of 早餐, the first row: 100.00 + 10.10 = 110.10.
    QCOMPARE(months(w), (QStringList{"2023年12月 100.00", "2024年01月 10.10"}));
    QCOMPARE(w.barChart()->itemLabels(), (QStringList{"2023年12月", "2024年01月"}));

    // Moving to another row shows that row's months, with what lies below it.
    clickRow(w.grid(), rowOf(w, QStringLiteral("午餐")));
    // 午餐's months include its child 工作餐: the 20.20 of January is 工作餐's line and the 30.30 of
    // February is 午餐's own, adding up to 50.50.
    QCOMPARE(months(w), (QStringList{"2024年01月 20.20", "2024年02月 30.30"}));
    QCOMPARE(w.barChart()->itemCount(), 2);
    QCOMPARE(w.monthGrid()->footerText(StatisticsWindow::ColMonthAmount), QStringLiteral("50.50"));
    // The pie stays with the breakdown.
    QCOMPARE(w.pieChart()->itemCount(), 3);

    // Across levels: every booked category under the node on its own row.
    QTest::mouseClick(w.acrossBox(), Qt::LeftButton);
    QVERIFY(w.acrossBox()->isChecked());
    // With the box checked 工作餐 gets its own row and 午餐 keeps only its own 30.30; the total stays
    // 165.60, so the percentages still add up to 100.00.
    QCOMPARE(breakdown(w), (QStringList{"早餐 110.10", "午餐 30.30", "工作餐 20.20", "餐饮 5.00"}));
    QCOMPARE(w.pieChart()->itemCount(), 4);
    QCOMPARE(w.grid()->footerText(StatisticsWindow::ColPercent), QStringLiteral("100.00"));
    clickRow(w.grid(), rowOf(w, QStringLiteral("工作餐")));
    QCOMPARE(months(w), (QStringList{"2024年01月 20.20"}));

    // A node whose codes differ from another's only in case.
    QTest::mouseClick(w.acrossBox(), Qt::LeftButton);
    clickTreeItem(w.tree(), QStringLiteral("大写"));
    // 大写 shows only its own 7.00; 小写's 9.00 is not mixed in although their codes differ only in
    // case.
    QCOMPARE(breakdown(w), (QStringList{"大写 7.00"}));
    QCOMPARE(months(w), (QStringList{"2024年02月 7.00"}));
}

void TestStatistics::filtersRunTheBreakdownAgain()
{
    LedgerHome home;
    // An account with no ledger lines, used below for an empty result.
    testsupport::addAccountRow(home.db(), {.id = "BAK00000003", .shortName = "信用卡"});
    StatisticsWindow w(home.session(), StatisticsKind::Expense);
    QVERIFY(showOnScreen(w));
    clickTreeItem(w.tree(), QStringLiteral("餐饮"));

    // The start date's year up to 2024: the 2023 breakfast drops out.
    w.startDate()->setFocus(Qt::TabFocusReason);
    // Key clicks go to the focused widget, and focus can arrive later, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(w.startDate()->hasFocus(), 5000);
    QTest::keyClick(w.startDate(), Qt::Key_Home);
    // Home puts the cursor at the first section and each Up steps it; fifteen steps take 2009 to
    // 2024, as the next check confirms.
    for (int year = 2009; year < 2024; ++year) QTest::keyClick(w.startDate(), Qt::Key_Up);
    QCOMPARE(w.startDate()->date(), QDate(2024, 1, 1));
    // Breakfast drops from 110.10 to 10.10 by losing the 100.00 of December 2023, so 午餐 now leads
    // and is the current row.
    QCOMPARE(breakdown(w), (QStringList{"午餐 50.50", "早餐 10.10", "餐饮 5.00"}));
    QCOMPARE(months(w), (QStringList{"2024年01月 20.20", "2024年02月 30.30"}));

    // One account: 现金 (the first after "所有"), then one without lines.
    QTest::keyClick(w.accountBox(), Qt::Key_Down);
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("现金"));
    // Only 现金's lines remain: 午餐 falls from 50.50 to 30.30, so its other 20.20 is booked on
    // another account.
    QCOMPARE(breakdown(w), (QStringList{"午餐 30.30", "早餐 10.10", "餐饮 5.00"}));
    QTest::keyClick(w.accountBox(), Qt::Key_Down);
    QTest::keyClick(w.accountBox(), Qt::Key_Down);
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("信用卡"));
    // An empty result: empty grids, an empty pie and no bars.
    QVERIFY(breakdown(w).isEmpty());
    QCOMPARE(w.pieChart()->itemCount(), 0);
    // The empty pie holds no series at all, not a series without slices.
    QVERIFY(w.pieChart()->chart()->series().isEmpty());
    QVERIFY(months(w).isEmpty());
    QCOMPARE(w.barChart()->itemCount(), 0);

    // One person.
    QTest::keyClick(w.accountBox(), Qt::Key_Home);
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("所有"));
    w.personBox()->setFocus();
    QTest::keyClick(w.personBox(), Qt::Key_End);
    QCOMPARE(w.personBox()->currentText(), QStringLiteral("李四"));
    // 李四's only expense line from 2024 under 餐饮 is the 20.20 lunch.
    QCOMPARE(breakdown(w), (QStringList{"午餐 20.20"}));
}

void TestStatistics::doubleClickDrillsDownOrShowsTheLines()
{
    // The answerer supplies the export file name and records the message texts checked after the
    // dialog.
    LedgerHome home;
    ui::ScriptedAnswerer answers;
    QTemporaryDir out;
    StatisticsWindow w(home.session(), StatisticsKind::Expense);
    QVERIFY(showOnScreen(w));

    // 交通 has no lines of its own: the tree moves to it, one level deeper.
    doubleClickRow(w.grid(), rowOf(w, QStringLiteral("交通")));
    // A row without lines of its own drills down: the tree moves to 交通 and the breakdown shows its
    // children.
    QCOMPARE(currentTreeText(w), QStringLiteral("交通"));
    QCOMPARE(breakdown(w), (QStringList{"公交 40.00"}));

    // A leaf: the dialog with its lines.
    bool shown = false;
    QList<QStringList> pages;
    QString printTitle;
    // The dialog is modal, so its checks run in this handler while it is open, and the outer code
    // resumes only after it closes.
    testsupport::whenModal<ui::CategoryLinesDialog>([&](ui::CategoryLinesDialog* d) {
        shown = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("查询明细"));
        QCOMPARE(d->heading()->text(),
                 QStringLiteral("支出类型：公交，从2009-01-01到") + today() + QStringLiteral("的查询明细"));
        QCOMPARE(d->heading()->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(d->model()->rowCount(), 1);
        QCOMPARE(d->model()->text(0, ui::CategoryLinesDialog::ColDate), QStringLiteral("2024-03-01"));
        QCOMPARE(d->model()->text(0, ui::CategoryLinesDialog::ColAccount), QStringLiteral("工资卡"));
        QCOMPARE(d->model()->text(0, ui::CategoryLinesDialog::ColPerson), QStringLiteral("李四"));
        QCOMPARE(d->grid()->footerText(ui::CategoryLinesDialog::ColDate), QStringLiteral("合计:"));
        QCOMPARE(d->grid()->footerText(ui::CategoryLinesDialog::ColType), QStringLiteral("共1条记录"));
        QCOMPARE(d->grid()->footerText(ui::CategoryLinesDialog::ColAmount), QStringLiteral("40.00"));
        // The linkman column is hidden exactly when the edition level is 1 or lower.
        QVERIFY(d->grid()->isColumnHidden(ui::CategoryLinesDialog::ColLinkman) == (engine::EditionLevel <= 1));

        const QString file = out.filePath(QStringLiteral("lines.xlsx"));
        // The queued file is the path the export's file prompt receives.
        answers.queueFile(file);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BExport")), Qt::LeftButton);
        QVERIFY(QFileInfo(file).size() > 0);
        // The hook stands in for the print dialog and captures the document's title and page
        // texts; it is reset right after so later prints are not captured.
        ui::PrintDocument::setDialogHook([&](const ui::PrintDocument& doc, ui::PrintDocument::DialogKind) {
            printTitle = doc.documentTitle();
            pages = doc.pageTexts();
        });
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BPrint")), Qt::LeftButton);
        ui::PrintDocument::setDialogHook({});
        // Esc closes the dialog.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    doubleClickRow(w.grid(), 0);
    // The handler runs only while the dialog is open, so the test waits for its flag before
    // checking what it stored.
    QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
    QCOMPARE(printTitle, QStringLiteral("查询明细"));
    QVERIFY(!pages.isEmpty());
    QVERIFY(pages.first().join(QLatin1Char('|')).contains(QStringLiteral("支出类型：公交，从2009-01-01到")));
    // The export's message counts the dialog's one line.
    QVERIFY(answers.lastText().startsWith(QStringLiteral("导出成功，共 1 条记录。")));
    // The tree stays where it was.
    QCOMPARE(currentTreeText(w), QStringLiteral("交通"));

    // A double click on the months grid acts on grid 1's current row too: 餐饮
    // at the top has a line of its own, so its dialog opens.
    clickTreeItem(w.tree(), QStringLiteral("所有支出类型"));
    QCOMPARE(w.grid()->currentIndex().row(), rowOf(w, QStringLiteral("餐饮")));
    int lineCount = -1;
    // -1 can never be a row count, so the check below passes only if this handler ran.
    testsupport::whenModal<ui::CategoryLinesDialog>([&](ui::CategoryLinesDialog* d) { lineCount = d->model()->rowCount(); });
    doubleClickRow(w.monthGrid(), 0, StatisticsWindow::ColMonth);
    // 餐饮 has its 5.00 line booked on itself, so the dialog opens instead of a drill-down, and
    // lists that one line.
    QTRY_COMPARE_WITH_TIMEOUT(lineCount, 1, 5000);
    QCOMPARE(currentTreeText(w), QStringLiteral("所有支出类型"));
}

void TestStatistics::personRuleForUsersWithoutRights()
{
    // The block scope destroys this first window before the user's rights change.
    LedgerHome home(testsupport::kLi);
    {
        StatisticsWindow w(home.session(), StatisticsKind::Expense);
        QVERIFY(showOnScreen(w));
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("李四"));
        QVERIFY(!w.personBox()->isEnabled());
        // Without the right, the person box is fixed to the logged-in person and disabled, so only
        // his lines count: 交通 40.00 and 餐饮 20.20.
        QCOMPARE(breakdown(w), (QStringList{"交通 40.00", "餐饮 20.20"}));
    }
    // With the query right he starts on himself and may choose everybody.
    home.db().exec("update UserDoc set query=-1 where userid='" + testsupport::kLi + "'");
    // Logging in again makes the session read the changed rights.
    home.loginAs(testsupport::kLi);
    StatisticsWindow w(home.session(), StatisticsKind::Expense);
    QVERIFY(showOnScreen(w));
    QCOMPARE(w.personBox()->currentText(), QStringLiteral("李四"));
    QVERIFY(w.personBox()->isEnabled());
    QCOMPARE(breakdown(w), (QStringList{"交通 40.00", "餐饮 20.20"}));
    w.personBox()->setFocus();
    QTest::keyClick(w.personBox(), Qt::Key_Home);
    QCOMPARE(w.personBox()->currentText(), QStringLiteral("所有"));
    // With 所有 chosen he sees the same totals as the administrator.
    QCOMPARE(breakdown(w), (QStringList{"餐饮 165.60", "交通 40.00", "小写 9.00", "大写 7.00"}));
}

void TestStatistics::refreshExportAndPrint()
{
    LedgerHome home;
    ui::ScriptedAnswerer answers;
    QTemporaryDir out;
    StatisticsWindow w(home.session(), StatisticsKind::Expense);
    QVERIFY(showOnScreen(w));

    // A line booked elsewhere meanwhile shows after "刷新".
    testsupport::addLedgerLine(home.db(), "XFH", "2024-04-01", "公交", yuan(60), testsupport::kLi, testsupport::kCard);
    // 交通 is the second row because 餐饮's 165.60 stays the largest; after the refresh 40.00 + 60.00
    // = 100.00.
    QCOMPARE(breakdown(w).at(1), QStringLiteral("交通 40.00"));
    QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("刷新(&R)")));
    QCOMPARE(breakdown(w).at(1), QStringLiteral("交通 100.00"));

    const QString file = out.filePath(QStringLiteral("statistics.xlsx"));
    answers.queueFile(file);
    QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("导出到Excel(&E)")));
    QVERIFY(QFileInfo(file).size() > 0);
    // The four records are the four rows of the top-level breakdown.
    QVERIFY(answers.lastText().startsWith(QStringLiteral("导出成功，共 4 条记录。")));

    // Captures the printed title, pages and orientation while it lives.
    testsupport::PrintCapture printCapture;
    QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("打印(&P)")));
    const QString& title = printCapture.title;
    const QList<QStringList>& pages = printCapture.pages;
    const QPageLayout::Orientation orientation = printCapture.orientation;
    QCOMPARE(title, QStringLiteral("支出统计分析"));
    QCOMPARE(orientation, QPageLayout::Portrait);
    QVERIFY(!pages.isEmpty());
    const QString printed = pages.first().join(QLatin1Char('|'));
    // The print header repeats the date range and the person and account filters.
    QVERIFY2(printed.contains(QStringLiteral("    开始日期：2009-01-01    结束日期：") + today() +
                              QStringLiteral("    人员：所有    帐户：所有")),
             qPrintable(printed));
    QVERIFY(printed.contains(QStringLiteral("餐饮")));
    // The queued export file was taken, so no scripted answer is left over.
    QVERIFY(answers.unanswered().isEmpty());
}

// Creates the application object the widgets need and runs the slots in the order they are
// declared.
QTEST_MAIN(TestStatistics)
#include "test_statistics.moc"
