// Window tests of the daily summaries and the day detail: opening from the
// commands, choosing the year, month, person and tie as a user does (a column
// per day of the month, the chart's points), the person rule, the detail of a
// day by double click and by the toolbar (none for a day without lines), the
// due loans of a day, and export and print.
#include "support/Builders.h"
#include "support/PrintCapture.h"
#include "support/Windows.h"
#include "support/Events.h"
#include "support/LoanBuilders.h"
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
#include "ui/queries/DailySummaryWindow.h"
#include "ui/queries/DayDetailDialog.h"

#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using engine::DailyKind;
using testsupport::TestHome;
using testsupport::yuan;
using ui::DailySummaryWindow;
using ui::DayDetailDialog;
using ui::ScriptedAnswerer;

namespace {

// Exercises the daily summary window and the day detail dialog through user-like input: commands
// run from the registry, arrow keys on the year, month and person lists, mouse clicks on day
// columns, and toolbar buttons found by caption. makeHousehold posts three sheets into the
// TestHome database. Each test then checks grid cells, chart points, the contents of the detail
// dialog and the messages collected by a ScriptedAnswerer. readDetail arms a whenModal handler
// before the action that opens the dialog. NoDetailExpected covers the opposite case by rejecting
// any detail dialog that appears.
const std::string kAdmin = "HRH00000001";
const std::string kLi = "HRH00000002";
const std::string kZhang = "HRH00000003";
const std::string kCash = "BAK00000002";
const std::string kCard = "BAK00000003";

// li and zhang; the cash belongs to the household, the card to zhang.
//   2024-02-29: li 12.50 cash
//   2024-03-05: li 10.25 cash, zhang 19.75 card
//   2024-03-05: li earns 800 on the card
void makeHousehold(TestHome& home, bool liCanQuery = false)
{
    auto& db = home.db();
    testsupport::addPersonRow(db, {.id = kLi, .code = "li", .name = "李娜", .canQuery = liCanQuery});
    testsupport::addPersonRow(db, {.id = kZhang, .code = "zhang", .name = "张子涵"});
    testsupport::addAccountRow(db, {.id = kCash, .shortName = "现金"});
    // The card has zhang as owner while the cash has none; this split makes the account-holder and
    // line-person ties give different totals.
    testsupport::addAccountRow(db, {.id = kCard, .shortName = "工资卡", .owner = kZhang});
    const std::string food = testsupport::addLeaf(db, "买菜");
    const std::string pay = testsupport::addLeaf(db, "工资", engine::SheetKind::Income, "职业");
    const engine::LoggedInUser admin = testsupport::loanRecorder();
    // The 2024-02-29 line puts a value in the leap day's column.
    testsupport::postDay(db, engine::SheetKind::Expense, {testsupport::sheetLine(db, food, yuan(12.5), kCash, kLi, "2024-02-29")},
                         admin);
    // Two lines on 2024-03-05, on different accounts and people: 10.25 + 19.75 = 30.00 when all
    // people are shown.
    testsupport::postDay(db, engine::SheetKind::Expense,
                         {testsupport::sheetLine(db, food, yuan(10.25), kCash, kLi, "2024-03-05"),
                          testsupport::sheetLine(db, food, yuan(19.75), kCard, kZhang, "2024-03-05")},
                         admin);
    // An income line on the same day, on zhang's card with li as person; the expense window must
    // not count it, and the income window must show it alone.
    testsupport::postDay(db, engine::SheetKind::Income, {testsupport::sheetLine(db, pay, yuan(800), kCard, kLi, "2024-03-05")},
                         admin);
}

bool showOnScreen(QWidget& window)
{
    // Every test gets the same window size, so column positions and value-mark decisions repeat
    // from run to run.
    window.resize(1280, 760);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Picks an entry of a closed list with the arrow keys, as a user does.
bool choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for an absent entry, and a user cannot change a disabled box, so both
    // count as failure.
    const int target = box->findText(text);
    if (target < 0 || !box->isEnabled()) return false;
    box->setFocus();
    while (box->currentIndex() != target) {
        const int before = box->currentIndex();
        // Moves one entry toward the target per key press, as a user would, so the box goes
        // through each index on the way.
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        // If a key press leaves the index unchanged, the loop could never end; returning false
        // stops it.
        if (box->currentIndex() == before) return false;
    }
    return true;
}

bool chooseMonth(DailySummaryWindow& w, int year, int month)
{
    // The month is chosen only if the year was found: 2024 and 2 look for "2024年", then "2月".
    return choose(w.yearBox(), QStringLiteral("%1年").arg(year)) && choose(w.monthBox(), QStringLiteral("%1月").arg(month));
}

QStringList visibleTitles(const ui::DataGrid* grid)
{
    QStringList titles;
    for (int c : grid->visibleColumns()) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QString day(const DailySummaryWindow& w, int d)
{
    // Day d is read from column d of the first row, so day 5 is column 5.
    return w.model()->text(0, d);
}

void clickDay(ui::DataGrid* grid, int d, bool twice)
{
    // Scrolls first because late days of a long month can lie outside the viewport, where
    // visualRect would not give a point to click.
    grid->scrollTo(grid->gridModel()->index(0, d));
    const QPoint at = grid->visualRect(grid->gridModel()->index(0, d)).center();
    // The single click makes the day the current cell, which 查看明细 relies on; the double click then
    // opens the detail.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

struct Detail {
    bool shown = false;
    QString heading, total, count, sumLabel;
    QStringList amounts, people;
};

// Reads the detail dialog once it opens and closes it with Esc.
void readDetail(Detail& out)
{
    // The footers are read by column: the sum label under ColDate, the total under ColAmount and
    // the record count under ColType.
    testsupport::whenModal<DayDetailDialog>([&out](DayDetailDialog* d) {
        out.shown = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("查询明细"));
        out.heading = d->heading()->text();
        for (int r = 0; r < d->model()->rowCount(); ++r) {
            out.amounts << d->model()->text(r, DayDetailDialog::ColAmount);
            out.people << d->model()->text(r, DayDetailDialog::ColPerson);
        }
        out.sumLabel = d->grid()->footerText(DayDetailDialog::ColDate);
        out.total = d->grid()->footerText(DayDetailDialog::ColAmount);
        out.count = d->grid()->footerText(DayDetailDialog::ColType);
        // Esc must close the dialog; the visibility check straight after proves the key did it.
        QTest::keyClick(d->grid(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
}

// Watches for a detail dialog that should not open: one that does is noted
// and closed, so the test fails instead of waiting on it.
class NoDetailExpected {
public:
    NoDetailExpected()
    {
        // Polls every 10 ms for an active modal DayDetailDialog.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<DayDetailDialog*>(QApplication::activeModalWidget())) {
                m_opened = true;
                // Rejecting ends the dialog's modal loop, so a wrongly opened dialog cannot hang
                // the test.
                d->reject();
            }
        });
        m_timer.start();
    }
    bool opened()
    {
        // drainEvents runs first, so a dialog opened by the last action has a chance to be caught
        // before the answer is read.
        testsupport::drainEvents();
        return m_opened;
    }

private:
    QTimer m_timer;
    bool m_opened = false;
};

} // namespace

class TestDailySummary : public QObject {
    Q_OBJECT
private slots:
    void commandsOpenOneWindowPerKind_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // Each row gives a command caption and hint, the object name of the form it opens, and the
        // expected title; the third row checks that an empty hint opens the same income window.
        QTest::newRow("income") << "每日收入表" << "Earning" << "Fdayxf1" << "每日收入汇总";
        QTest::newRow("expenses") << "每日支出表" << "payout" << "Fdayxf2" << "每日支出汇总";
        QTest::newRow("income, no hint") << "每日收入表" << "" << "Fdayxf1" << "每日收入汇总";
    }

    void commandsOpenOneWindowPerKind()
    {
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, name);
        QFETCH(QString, title);
        TestHome home;
        home.loginAs(kAdmin);
        ScriptedAnswerer answers;
        QVERIFY(ui::RunCommand(caption, hint));
        QPointer<QWidget> first = ui::FindOpenForm(name);
        QVERIFY(first);
        auto* w = qobject_cast<DailySummaryWindow*>(first.data());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->titleLabel()->text(), title);
        // It opens on this month: a column per day, a point per day.
        const QDate today = QDate::currentDate();
        QCOMPARE(w->yearBox()->currentText(), QStringLiteral("%1年").arg(today.year()));
        QCOMPARE(w->monthBox()->currentText(), QStringLiteral("%1月").arg(today.month()));
        // The window starts on today's month, so the column and point counts follow its length,
        // for example 31 in March.
        QCOMPARE(w->grid()->visibleColumns().size(), today.daysInMonth());
        QCOMPARE(w->chart()->itemCount(), today.daysInMonth());
        QCOMPARE(w->personBox()->currentText(), QStringLiteral("所有"));
        QVERIFY(w->accountHolderButton()->isChecked());
        // Running the command again must reuse the window: still one open window with that name.
        QVERIFY(ui::RunCommand(caption, hint));
        QCOMPARE(testsupport::openWindowsNamed(name), 1);
        // The command opened the window, not the test, so the test deletes it through the
        // QPointer.
        delete first.data();
        QVERIFY(answers.messages().empty());
    }

    void choosingTheMonthPersonAndTieListsItAfresh()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        DailySummaryWindow w(home.session(), DailyKind::Expense);
        QVERIFY(showOnScreen(w));

        // A leap February: 29 days, the last one with its line.
        QVERIFY(chooseMonth(w, 2024, 2));
        // 2024 is a leap year, so February has 29 day columns.
        QCOMPARE(w.dayCount(), 29);
        QCOMPARE(visibleTitles(w.grid()).size(), 29);
        QCOMPARE(visibleTitles(w.grid()).first(), QStringLiteral("1日"));
        QCOMPARE(visibleTitles(w.grid()).last(), QStringLiteral("29日"));
        QCOMPARE(day(w, 29), QStringLiteral("12.50"));
        QCOMPARE(w.chart()->itemCount(), 29);
        QCOMPARE(w.chart()->itemLabels().last(), QStringLiteral("29日"));

        // The year before: 28 days and nothing booked, a flat line of 28 points.
        QVERIFY(choose(w.yearBox(), QStringLiteral("2023年")));
        QCOMPARE(visibleTitles(w.grid()).size(), 28);
        QCOMPARE(w.chart()->itemCount(), 28);
        for (int d = 1; d <= 28; ++d) QCOMPARE(day(w, d), QStringLiteral("0.00"));

        // March 2024: two accounts on the 5th.
        QVERIFY(chooseMonth(w, 2024, 3));
        QCOMPARE(visibleTitles(w.grid()).size(), 31);
        QCOMPARE(w.chart()->itemCount(), 31);
        // 10.25 cash plus 19.75 card, summed over both accounts.
        QCOMPARE(day(w, 5), QStringLiteral("30.00"));
        // Each month replaces the chart: one line on one pair of axes.
        QCOMPARE(w.chart()->chart()->series().size(), 1);
        QCOMPARE(w.chart()->chart()->axes().size(), 2);

        // zhang holds the card: as the account holder he has its 19.75; as the
        // line's person the 19.75 he spent himself, and li the cash line.
        QVERIFY(choose(w.personBox(), QStringLiteral("张子涵")));
        QCOMPARE(day(w, 5), QStringLiteral("19.75"));
        QVERIFY(choose(w.personBox(), QStringLiteral("李娜")));
        QCOMPARE(day(w, 5), QStringLiteral("0.00"));
        QTest::mouseClick(w.linePersonButton(), Qt::LeftButton);
        QVERIFY(w.linePersonButton()->isChecked());
        QCOMPARE(day(w, 5), QStringLiteral("10.25"));

        // A line written meanwhile shows after 刷新.
        const std::string food = home.db().scalarText("select TreeNodeID from TreeStruMx where TreeNodeCaption='买菜'");
        testsupport::postDay(home.db(), engine::SheetKind::Expense,
                             {testsupport::sheetLine(home.db(), food, yuan(1), kCard, kLi, "2024-03-05")},
                             testsupport::loanRecorder());
        // The window does not reload by itself: the new 1.00 line appears only after the refresh.
        QCOMPARE(day(w, 5), QStringLiteral("10.25"));
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("刷新(&R)")));
        // The new line is li's, so under the line-person tie still in force 10.25 + 1 = 11.25.
        QCOMPARE(day(w, 5), QStringLiteral("11.25"));
        QVERIFY(answers.messages().empty());
    }

    void userWithoutRightsSeesOnlyHisOwnDays()
    {
        TestHome home;
        makeHousehold(home);
        // zhang was added without canQuery, so the window must fix the person to himself.
        home.loginAs(kZhang);
        DailySummaryWindow w(home.session(), DailyKind::Expense);
        QVERIFY(showOnScreen(w));
        QCOMPARE(w.personBox()->currentText(), QStringLiteral("张子涵"));
        QVERIFY(!w.personBox()->isEnabled());
        QVERIFY(chooseMonth(w, 2024, 3));
        QTest::mouseClick(w.linePersonButton(), Qt::LeftButton);
        QCOMPARE(day(w, 5), QStringLiteral("19.75"));
        // His detail holds his line alone.
        Detail detail;
        readDetail(detail);
        clickDay(w.grid(), 5, /*twice*/ true);
        QTRY_VERIFY_WITH_TIMEOUT(detail.shown, 5000);
        // Under the line-person tie, his detail holds only his own 19.75 line.
        QCOMPARE(detail.people, QStringList{QStringLiteral("张子涵")});
    }

    void aDayWithLinesOpensItsDetail()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        DailySummaryWindow w(home.session(), DailyKind::Expense);
        QVERIFY(showOnScreen(w));
        QVERIFY(chooseMonth(w, 2024, 3));

        // Double click: the day's lines of every account.
        Detail detail;
        readDetail(detail);
        clickDay(w.grid(), 5, /*twice*/ true);
        QTRY_VERIFY_WITH_TIMEOUT(detail.shown, 5000);
        QCOMPARE(detail.heading, QStringLiteral("2024-03-05 明细"));
        QCOMPARE(detail.amounts, (QStringList{QStringLiteral("10.25"), QStringLiteral("19.75")}));
        QCOMPARE(detail.sumLabel, QStringLiteral("合计："));
        QCOMPARE(detail.total, QStringLiteral("30.00"));
        // The count footer states the two lines of the day.
        QCOMPARE(detail.count, QStringLiteral("共2条记录"));

        // "查看明细" opens the day the cursor is on; for income only the income line.
        DailySummaryWindow income(home.session(), DailyKind::Income);
        QVERIFY(showOnScreen(income));
        QVERIFY(chooseMonth(income, 2024, 3));
        Detail earned;
        readDetail(earned);
        // A single click only sets the current cell; the toolbar button opens the detail of that
        // day.
        clickDay(income.grid(), 5, false);
        QVERIFY(testsupport::pressToolbarButton(&income, QStringLiteral("查看明细(&M)")));
        QTRY_VERIFY_WITH_TIMEOUT(earned.shown, 5000);
        // Only the 800 income line; the day's expense lines stay out.
        QCOMPARE(earned.amounts, QStringList{QStringLiteral("800.00")});

        // A day without lines opens nothing.
        NoDetailExpected none;
        // 2024-03-06 has no lines, so neither the double click nor the toolbar may open a dialog.
        clickDay(w.grid(), 6, /*twice*/ true);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("查看明细(&M)")));
        QVERIFY(!none.opened());
        QVERIFY(answers.messages().empty());
    }

    void dueLoansOfADay()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        // A 100 loan to li, due 2024-06-15, with 40 repaid later: 60 is still owed and shows as
        // -60.00.
        const std::string lent = testsupport::addLoan(home.db(), {"JCH", kLi, yuan(100), "2024-03-01", "2024-06-15", kCard});
        testsupport::addRepayment(home.db(), lent, yuan(40), "2024-04-01");
        // zhang's loan falls due a day later, so it must not appear on 2024-06-15.
        testsupport::addLoan(home.db(), {"JCH", kZhang, yuan(5), "2024-03-01", "2024-06-16", kCard});
        ScriptedAnswerer answers;

        Detail detail;
        readDetail(detail);
        // "%" matches every person; the date is given without zero padding, and the heading still
        // reads 2024-06-15.
        QVERIFY(ui::ShowDayDueItems(home.session(), QStringLiteral("2024-6-15"), QStringLiteral("%"),
                                    QStringLiteral("JCH%")));
        QVERIFY(detail.shown);
        QCOMPARE(detail.heading, QStringLiteral("2024-06-15 明细"));
        QCOMPARE(detail.amounts, QStringList{QStringLiteral("-60.00")});   // what is still owed
        QCOMPARE(detail.people, QStringList{QStringLiteral("李娜")});
        QCOMPARE(detail.count, QStringLiteral("共1条记录"));

        // Nothing due: no dialog, false.
        NoDetailExpected none;
        // Only zhang is asked for, and he has nothing due that day: the call returns false and
        // opens no dialog.
        QVERIFY(!ui::ShowDayDueItems(home.session(), QStringLiteral("2024-6-15"), QString::fromStdString(kZhang),
                                     QStringLiteral("JCH%")));
        QVERIFY(!none.opened());
        QVERIFY(answers.messages().empty());
        // A day that is none says so.
        QVERIFY(!ui::ShowDayLines(home.session(), QStringLiteral("2024-2-30"), QStringLiteral("%"),
                                  engine::PersonTie::LinePerson, QStringLiteral("XFH%")));
        QCOMPARE(answers.lastText(), QStringLiteral("日期不正确：2024-2-30"));
    }

    void exportAndPrintTheMonth()
    {
        TestHome home;
        home.loginAs(kAdmin);
        makeHousehold(home);
        ScriptedAnswerer answers;
        QTemporaryDir out;
        DailySummaryWindow w(home.session(), DailyKind::Expense);
        QVERIFY(showOnScreen(w));
        QVERIFY(chooseMonth(w, 2024, 2));

        const QString file = out.filePath(QStringLiteral("daily.xlsx"));
        // The queued path answers the save-file question that the export asks.
        answers.queueFile(file);
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("导出到Excel(&E)")));
        QVERIFY(QFileInfo(file).size() > 0);
        // The month exports as a single record: the one summary row of the grid.
        QVERIFY(answers.lastText().startsWith(QStringLiteral("导出成功，共 1 条记录。")));

        // PrintCapture records the title, orientation and page texts of the print.
        testsupport::PrintCapture printed;
        QVERIFY(testsupport::pressToolbarButton(&w, QStringLiteral("打印(&P)")));
        const QString& title = printed.title;
        const QList<QStringList>& pages = printed.pages;
        const QPageLayout::Orientation orientation = printed.orientation;
        QCOMPARE(title, QStringLiteral("每日支出汇总"));
        // A month of day columns is printed in landscape.
        QCOMPARE(orientation, QPageLayout::Landscape);
        QVERIFY(!pages.isEmpty());
        QVERIFY(pages.first().contains(QStringLiteral("    2024年2月    人员：所有")));
        QVERIFY(pages.first().contains(QStringLiteral("29日")));
        // The page lines are joined so that no text anywhere on the page may name a 30日 column for
        // February.
        QVERIFY(!pages.first().join(QString()).contains(QStringLiteral("30日")));
        QVERIFY(pages.first().contains(QStringLiteral("12.50")));
        // Every queued answer must have been used.
        QVERIFY(answers.unanswered().isEmpty());
    }
};

QTEST_MAIN(TestDailySummary)
#include "test_daily_summary.moc"
