// The month calendar control: grid filling, title and navigation, the Date
// rules with the one-time replacement of a restored date, selection, resizing,
// what each cell draws (lunar line, today, festivals, messages), the draw
// buffer and custom drawing, the gradient painters and HoverImage.
#include "ui/calendar/Gradients.h"
#include "ui/calendar/HoverImage.h"
#include "ui/calendar/MonthCalendar.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using ui::MonthCalendar;
using ui::DayCellContent;
using ui::DayMessageLine;

namespace {

// A calendar past its loading step, showing the month of `day`.
std::unique_ptr<MonthCalendar> calendarOn(const QDate& day, QSize size = QSize(700, 500))
{
    auto cal = std::make_unique<MonthCalendar>();
    cal->resize(size);
    // Marks the calendar as loaded before the first setDate. Before loading, the first date of
    // another month is replaced once by today, so without this step a test month other than the
    // current one would not be shown.
    cal->loaded();
    cal->setDate(day);
    return cal;
}

// Where a day number sits in the grid, or (-1, -1).
QPoint cellOfDay(const MonthCalendar& cal, int day)
{
    // Row 0 holds the weekday names, so only rows 1 to 6 are searched, and columns 0 to 6 run
    // Sunday to Saturday. Day numbers are unique within one month and empty cells have empty text,
    // so the first match is the only one.
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col <= 6; ++col)
            if (cal.cellText(col, row) == QString::number(day)) return {col, row};
    // Returned when the day is not in the shown month. contentOfDay passes it on unchecked, so
    // callers ask only for days of the shown month.
    return {-1, -1};
}

DayCellContent contentOfDay(const MonthCalendar& cal, int day)
{
    const QPoint cell = cellOfDay(cal, day);
    return cal.cellContent(cell.x(), cell.y());
}

// Visits every pixel once and counts those the predicate accepts. A 99 by 71 cell means 7029
// calls.
int countPixels(const QImage& image, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// The thresholds leave room for smoothed edges, so a pure red such as (255, 0, 0) counts. A grey
// such as (127, 127, 127) fails both tests, and so does the white of the header text.
bool isRed(QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; }
bool isBlue(QColor c) { return c.blue() > 180 && c.red() < 110 && c.green() < 110; }

// Finds the button by its object name. The result is used without a null check, so a renamed
// button makes the caller crash rather than fail a compare.
QToolButton* button(MonthCalendar& cal, const char* name) { return cal.findChild<QToolButton*>(QString::fromLatin1(name)); }

} // namespace

// QtTest runs the private slots in the order they are declared, and it runs each name_data slot
// first to supply that test's rows.
class TestMonthCalendar : public QObject {
    Q_OBJECT

private slots:
    void fillsTheGridFromTheWeekdayOfTheFirst_data();
    void fillsTheGridFromTheWeekdayOfTheFirst();
    void titleAndButtonCaptions();
    void navigationMovesByOneMonthAndClipsTheDay();
    void firstRestoredDateOfAnotherMonthShowsToday();
    void dateInTheShownMonthOnlyMovesTheSelection();
    void userSelectsOnlyDayCells();
    void resizingLaysOutTitleButtonsAndGrid();
    void cellTextsWithLunarLineFestivalsAndMessages();
    void lunarFestivalsNeedTheLunarLineAndAFormableDate();
    void todayMarkOnlyInTheCurrentMonth();
    void cellTextsFitWithoutOverlapping_data();
    void cellTextsFitWithoutOverlapping();
    void paintsBackgroundsGradientsAndTexts();
    void drawBufferRepaintsOnlyAfterAReset();
    void customDrawOfEmptyCellsCanReplaceTheFill();
    void dragImageIsTheSelectedCellWithFuchsiaTransparent();
    void gradientPainterBands();
    void blendPainterStyles();
    void mouseImageReportsEnterAndLeave();
    void screenshot();
};

// Cells follow from the weekday of the first day plus (day minus 1). For 2020-05 the first day is
// a Friday at (5, 1), and day 31 is 5 + 30 = 35 places on, at row 1 + 35 / 7 = 6, column 35 % 7 =
// 0.
void TestMonthCalendar::fillsTheGridFromTheWeekdayOfTheFirst_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QPoint>("firstCell");
    QTest::addColumn<QPoint>("lastCell");
    QTest::addColumn<int>("lastDay");
    // February 2015 begins on a Sunday and fills exactly rows 1 to 4.
    QTest::newRow("2015-02") << QDate(2015, 2, 10) << QPoint(0, 1) << QPoint(6, 4) << 28;
    QTest::newRow("2020-05 Friday") << QDate(2020, 5, 1) << QPoint(5, 1) << QPoint(0, 6) << 31;
    // For 2024-02 the first day is a Thursday at column 4, and day 29 is 4 + 28 = 32 places on,
    // giving (4, 5). For 2026-08 the first day is a Saturday, and 6 + 30 = 36 gives (1, 6).
    QTest::newRow("2024-02 leap") << QDate(2024, 2, 29) << QPoint(4, 1) << QPoint(4, 5) << 29;
    QTest::newRow("2026-08 Saturday") << QDate(2026, 8, 3) << QPoint(6, 1) << QPoint(1, 6) << 31;
}

void TestMonthCalendar::fillsTheGridFromTheWeekdayOfTheFirst()
{
    QFETCH(QDate, month);
    QFETCH(QPoint, firstCell);
    QFETCH(QPoint, lastCell);
    QFETCH(int, lastDay);
    auto cal = calendarOn(month);
    QCOMPARE(cal->date(), month);
    QCOMPARE(cal->cellText(0, 0), QStringLiteral("星期日"));
    QCOMPARE(cal->cellText(6, 0), QStringLiteral("星期六"));
    QCOMPARE(cellOfDay(*cal, 1), firstCell);
    QCOMPARE(cellOfDay(*cal, lastDay), lastCell);
    int filled = 0;
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col <= 6; ++col) {
            const QString text = cal->cellText(col, row);
            if (text.isEmpty()) continue;
            ++filled;
            // Consecutive days run left to right, top to bottom.
            const int k = 7 * (row - 1) + col - (7 * (firstCell.y() - 1) + firstCell.x());
            QCOMPARE(text.toInt(), k + 1);
        }
    // Counting every non-empty cell also shows that no day appears twice and no cell is filled
    // past the month's end.
    QCOMPARE(filled, lastDay);
    // Only this row has a month that fits in exactly four rows, so only for it are rows 5 and 6
    // known to be empty.
    if (month == QDate(2015, 2, 10)) {
        for (int col = 0; col <= 6; ++col) {
            QVERIFY(cal->cellText(col, 5).isEmpty());
            QVERIFY(cal->cellText(col, 6).isEmpty());
        }
    }
}

void TestMonthCalendar::titleAndButtonCaptions()
{
    auto cal = calendarOn(QDate(2020, 5, 10));
    auto* title = cal->findChild<QLabel*>(QStringLiteral("Title"));
    QVERIFY(title);
    // The title pads the month to two digits, while the buttons show the neighbouring month
    // numbers without padding.
    QCOMPARE(title->text(), QStringLiteral("2020年05月"));
    QCOMPARE(button(*cal, "PreviousMonth")->text(), QStringLiteral("←4月"));
    QCOMPARE(button(*cal, "NextMonth")->text(), QStringLiteral("6月→"));
    QCOMPARE(button(*cal, "PreviousMonth")->toolTip(), QStringLiteral("显示上月"));
    QCOMPARE(button(*cal, "NextMonth")->toolTip(), QStringLiteral("显示下月"));

    cal->setShowCHCal(true);
    // With the lunar line on, the title gains the year's two-character name and its animal after
    // two spaces.
    QCOMPARE(title->text(), QStringLiteral("2020年05月  庚子 鼠年"));

    // The year name is that of the Gregorian year, even before the lunar new year.
    cal->setDate(QDate(2023, 1, 5));
    QCOMPARE(title->text(), QStringLiteral("2023年01月  癸卯 兔年"));
    QCOMPARE(button(*cal, "PreviousMonth")->text(), QStringLiteral("←12月"));
    QCOMPARE(button(*cal, "NextMonth")->text(), QStringLiteral("2月→"));
    // In December the next-month button wraps to 1 and the previous one shows 11.
    cal->setDate(QDate(2023, 12, 5));
    QCOMPARE(button(*cal, "PreviousMonth")->text(), QStringLiteral("←11月"));
    QCOMPARE(button(*cal, "NextMonth")->text(), QStringLiteral("1月→"));
}

void TestMonthCalendar::navigationMovesByOneMonthAndClipsTheDay()
{
    // 31 March is chosen so that going back must clip the day. February 2020 has 29 days, so the
    // date becomes the 29th.
    auto cal = calendarOn(QDate(2020, 3, 31));
    QSignalSpy months(cal.get(), &MonthCalendar::monthChanged);
    QSignalSpy dates(cal.get(), &MonthCalendar::dateChanged);

    QTest::mouseClick(button(*cal, "PreviousMonth"), Qt::LeftButton);
    QCOMPARE(cal->date(), QDate(2020, 2, 29));
    // The navigation buttons emit monthChanged but not dateChanged, even though the day itself
    // changed from 31 to 29.
    QCOMPARE(months.count(), 1);
    QCOMPARE(dates.count(), 0);
    QCOMPARE(cellOfDay(*cal, 1), QPoint(6, 1));   // 2020-02-01 is a Saturday
    QCOMPARE(cal->currentCell(), cellOfDay(*cal, 29));
    QCOMPARE(cal->titleText(), QStringLiteral("2020年02月"));

    cal->showNextMonth();
    cal->showNextMonth();
    // The clipped day is kept. Two steps forward give 29 April, not 31 March and then 30 April.
    QCOMPARE(cal->date(), QDate(2020, 4, 29));
    QCOMPARE(months.count(), 3);

    // Across the year's end.
    cal->setDate(QDate(2020, 12, 31));
    cal->showNextMonth();
    // 31 December plus one month is 31 January. Going back twice gives 31 December and then 30
    // November, where the day is clipped.
    QCOMPARE(cal->date(), QDate(2021, 1, 31));
    cal->showPreviousMonth();
    cal->showPreviousMonth();
    QCOMPARE(cal->date(), QDate(2020, 11, 30));
}

void TestMonthCalendar::firstRestoredDateOfAnotherMonthShowsToday()
{
    const QDate today = QDate::currentDate();
    // Five months back is always another month, so the one-time replacement applies to it.
    const QDate restored = today.addMonths(-5);
    {
        MonthCalendar cal;
        // A calendar that has not been loaded starts on today's date.
        QCOMPARE(cal.date(), today);
        QSignalSpy dates(&cal, &MonthCalendar::dateChanged);
        cal.setDate(restored);              // the stored value: replaced once
        QCOMPARE(cal.date(), today);
        // The replacement still emits one dateChanged.
        QCOMPARE(dates.count(), 1);
        cal.setDate(restored);              // from now on taken as given
        QCOMPARE(cal.date(), restored);
        // Row 1 at the first day's column reads "1", so the grid was refilled for the restored
        // month and not just relabelled.
        QCOMPARE(cal.cellText(cellOfDay(cal, 1).x(), 1), QStringLiteral("1"));
    }
    {
        // A date of the shown month does not use up the replacement.
        MonthCalendar cal;
        cal.setDate(QDate(today.year(), today.month(), 1));
        cal.setDate(restored);
        // The replacement is still pending after the same-month date, so the later date of another
        // month is swapped for today.
        QCOMPARE(cal.date(), today);
    }
    {
        // After loading, dates are taken as given.
        MonthCalendar cal;
        cal.loaded();
        QCOMPARE(cal.date(), today);
        // loaded() also selects today's cell.
        QCOMPARE(cal.currentCell(), cellOfDay(cal, today.day()));
        cal.setDate(restored);
        QCOMPARE(cal.date(), restored);
    }
    {
        // So after the user's first navigation.
        MonthCalendar cal;
        // One navigation step is enough to end the replacement window.
        cal.showPreviousMonth();
        cal.setDate(restored);
        QCOMPARE(cal.date(), restored);
    }
}

void TestMonthCalendar::dateInTheShownMonthOnlyMovesTheSelection()
{
    auto cal = calendarOn(QDate(2020, 5, 10));
    QSignalSpy dates(cal.get(), &MonthCalendar::dateChanged);
    QSignalSpy months(cal.get(), &MonthCalendar::monthChanged);
    // A date in the shown month emits dateChanged but not monthChanged.
    cal->setDate(QDate(2020, 5, 20));
    QCOMPARE(cal->date(), QDate(2020, 5, 20));
    QCOMPARE(cal->currentCell(), cellOfDay(*cal, 20));
    QCOMPARE(dates.count(), 1);
    QCOMPARE(months.count(), 0);

    // Moving to another month with setDate emits only dateChanged. monthChanged stays at 0, unlike
    // the navigation buttons.
    cal->setDate(QDate(2020, 7, 4));
    QCOMPARE(cal->currentCell(), cellOfDay(*cal, 4));
    QCOMPARE(cellOfDay(*cal, 1), QPoint(3, 1));   // 2020-07-01 is a Wednesday
    QCOMPARE(dates.count(), 2);
    QCOMPARE(months.count(), 0);

    cal->setDate(QDate());   // an invalid date changes nothing
    QCOMPARE(cal->date(), QDate(2020, 7, 4));
}

void TestMonthCalendar::userSelectsOnlyDayCells()
{
    // February 2015 leaves rows 5 and 6 empty, which gives empty cells to click at (3, 6) and (3,
    // 5).
    auto cal = calendarOn(QDate(2015, 2, 10));
    cal->show();
    // Waits until the window is on screen, so the cell rectangles are laid out before any click.
    QVERIFY(QTest::qWaitForWindowExposed(cal.get()));
    QSignalSpy dates(cal.get(), &MonthCalendar::dateChanged);
    auto* grid = cal->grid();

    const QPoint day20 = cellOfDay(*cal, 20);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(day20.x(), day20.y()).center());
    QCOMPARE(cal->date(), QDate(2015, 2, 20));
    QCOMPARE(cal->currentCell(), day20);
    QCOMPARE(dates.count(), 1);

    // Header and empty cells cannot be selected.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(3, 0).center());
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(3, 6).center());
    QCOMPARE(cal->date(), QDate(2015, 2, 20));
    QCOMPARE(dates.count(), 1);
    QVERIFY(!cal->selectCell(3, 5));
    // Column 7 is outside the grid, so selectCell refuses it just as it refuses an empty cell.
    QVERIFY(!cal->selectCell(7, 1));

    // Arrow keys move between days; not past the month.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(cal->date(), QDate(2015, 2, 21));
    QTest::keyClick(grid, Qt::Key_Down);
    // Down moves seven days, from 21 to 28. A second Down would leave February, so the date stays
    // on the 28th.
    QCOMPARE(cal->date(), QDate(2015, 2, 28));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(cal->date(), QDate(2015, 2, 28));

    QSignalSpy doubles(cal.get(), &MonthCalendar::doubleClicked);
    // In February 2015 the cell (1, 2) holds the 9th. A double click there emits doubleClicked
    // once.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 2).center());
    QCOMPARE(doubles.count(), 1);
}

void TestMonthCalendar::resizingLaysOutTitleButtonsAndGrid()
{
    // Worked layout for 700 by 500. The grid starts at y 30, which leaves 470. Columns are (700 -
    // 6) / 7 = 99 wide. The header row is (470 - 6) / 12 = 38 high. Day rows are (470 - 38 - 6) /
    // 6 = 71 high. So a day cell image is 99 by 71.
    auto cal = calendarOn(QDate(2020, 5, 10), QSize(700, 500));
    QCOMPARE(cal->findChild<QLabel*>(QStringLiteral("Title"))->geometry().width(), 670);
    QCOMPARE(cal->findChild<QLabel*>(QStringLiteral("Title"))->geometry().topLeft(), QPoint(10, 8));
    QCOMPARE(button(*cal, "PreviousMonth")->geometry(), QRect(0, 2, 45, 26));
    QCOMPARE(button(*cal, "NextMonth")->geometry(), QRect(650, 2, 45, 26));
    QCOMPARE(cal->grid()->geometry(), QRect(0, 30, 700, 470));
    QCOMPARE(cal->grid()->columnWidth(), (700 - 6) / 7);
    QCOMPARE(cal->grid()->rowHeight(0), (470 - 6) / 12);
    QCOMPARE(cal->grid()->rowHeight(1), (470 - 38 - 6) / 6);
    QCOMPARE(cal->cellImage(2, 3, false).size(), QSize(99, 71));

    cal->show();
    cal->resize(329, 225);   // the size of a new control
    // At 329 by 225 the next button sits 50 pixels from the right, at 279. The grid is 195 high,
    // so the header row is 189 / 12 = 15 and a day row is 174 / 6 = 29.
    QCOMPARE(button(*cal, "NextMonth")->geometry().left(), 279);
    QCOMPARE(cal->grid()->columnWidth(), 46);
    QCOMPARE(cal->grid()->rowHeight(0), 15);
    QCOMPARE(cal->grid()->rowHeight(6), 29);
    QCOMPARE(cal->cellImage(2, 3, false).size(), QSize(46, 29));
    // A new calendar starts at 329 by 225.
    QCOMPARE(MonthCalendar().size(), QSize(329, 225));
}

void TestMonthCalendar::cellTextsWithLunarLineFestivalsAndMessages()
{
    auto cal = calendarOn(QDate(2020, 5, 10));
    cal->setShowCHCal(true);
    // Keys starting with S are solar festivals given as month-day, and keys starting with M are
    // lunar ones. Keys like 2020-05-04 carry day lines of the form name=value, and an empty value
    // makes a note without a value. Two entries for the same date add up, in the order they were
    // given.
    cal->setMessages({
        {QStringLiteral("S05-04"), {QStringLiteral("青年节=")}},
        {QStringLiteral("2020-05-04"), {QStringLiteral("收入=100.00"), QStringLiteral("支出=25.5")}},
        {QStringLiteral("M04-12"), {QStringLiteral("家宴=")}},               // 2020-05-04 is lunar 4-12
        {QStringLiteral("2020-05-04"), {QStringLiteral("开会=")}},           // a note: no value
        {QStringLiteral("2020-06-04"), {QStringLiteral("收入=9.00")}},       // another month
        {QStringLiteral("X05-04"), {QStringLiteral("无效=")}},              // six characters, no festival
        {QStringLiteral("S05-01"), {QStringLiteral("劳动节=")}},
        {QStringLiteral("M04-01"), {QStringLiteral("初一=")}},               // leap 4th month: 2020-05-23
    });

    const DayCellContent may4 = contentOfDay(*cal, 4);
    QCOMPARE(may4.day, 4);
    QCOMPARE(may4.dayText, QStringLiteral("4"));
    QCOMPARE(may4.lunarText, QStringLiteral("四月十二"));
    QCOMPARE(may4.festivals, (QStringList{QStringLiteral("青年节"), QStringLiteral("家宴")}));
    const QList<DayMessageLine> lines = {
        {QStringLiteral("收入"), QStringLiteral("100.00")},
        {QStringLiteral("支出"), QStringLiteral("25.5")},
        {QStringLiteral("开会"), QString()},
    };
    QCOMPARE(may4.lines, lines);

    QCOMPARE(contentOfDay(*cal, 1).festivals, QStringList{QStringLiteral("劳动节")});
    // On the day of a solar term, the lunar line shows the term instead of the lunar day.
    QCOMPARE(contentOfDay(*cal, 5).lunarText, QStringLiteral("立 夏"));   // solar term
    QCOMPARE(contentOfDay(*cal, 23).festivals, QStringList{QStringLiteral("初一")});
    QVERIFY(contentOfDay(*cal, 3).festivals.isEmpty());
    QVERIFY(contentOfDay(*cal, 3).lines.isEmpty());

    // Another month shows none of May's entries, June's line appears.
    cal->setDate(QDate(2020, 6, 4));
    QVERIFY(contentOfDay(*cal, 4).festivals.isEmpty());
    QCOMPARE(contentOfDay(*cal, 4).lines, (QList<DayMessageLine>{{QStringLiteral("收入"), QStringLiteral("9.00")}}));

    // Header and empty cells draw no texts.
    QCOMPARE(cal->cellContent(0, 0).day, -1);
    QVERIFY(cal->cellContent(0, 1).dayText.isEmpty());
}

void TestMonthCalendar::lunarFestivalsNeedTheLunarLineAndAFormableDate()
{
    // Two lunar festival keys are on consecutive days. One names a day that exists in lunar 2024,
    // and the other names lunar 2-30, which the shown comments say is no date.
    auto cal = calendarOn(QDate(2024, 4, 1));
    cal->setMessages({
        {QStringLiteral("M02-29"), {QStringLiteral("二十九=")}},   // 2024-04-07
        {QStringLiteral("M02-30"), {QStringLiteral("三十=")}},     // 2024-04-08: lunar 2024-2-30 is no date
        {QStringLiteral("S04-07"), {QStringLiteral("阳历节=")}},
    });
    // Without the lunar line: no lunar text and no lunar festivals.
    QVERIFY(contentOfDay(*cal, 7).lunarText.isEmpty());
    // Without the lunar line, only the solar festival is found.
    QCOMPARE(contentOfDay(*cal, 7).festivals, QStringList{QStringLiteral("阳历节")});

    cal->setShowCHCal(true);
    QCOMPARE(contentOfDay(*cal, 7).festivals, (QStringList{QStringLiteral("二十九"), QStringLiteral("阳历节")}));
    // The lunar line still shows 二月三十 for the 8th, yet its festival key does not match.
    QCOMPARE(contentOfDay(*cal, 8).lunarText, QStringLiteral("二月三十"));
    QVERIFY(contentOfDay(*cal, 8).festivals.isEmpty());
    QCOMPARE(cal->titleText(), QStringLiteral("2024年04月  甲辰 龙年"));
}

void TestMonthCalendar::todayMarkOnlyInTheCurrentMonth()
{
    const QDate today = QDate::currentDate();
    // Depends on the clock. The loop checks every day of the current month, and exactly one cell
    // must carry the mark.
    auto cal = calendarOn(today);
    int marked = 0;
    for (int day = 1; day <= today.daysInMonth(); ++day) {
        const bool mark = contentOfDay(*cal, day).today;
        marked += mark ? 1 : 0;
        QCOMPARE(mark, day == today.day());
    }
    QCOMPARE(marked, 1);
    // One month on is always another month, so no cell there may carry the mark.
    cal->setDate(today.addMonths(1));
    for (int day = 1; day <= cal->date().daysInMonth(); ++day) QVERIFY(!contentOfDay(*cal, day).today);
}

void TestMonthCalendar::cellTextsFitWithoutOverlapping_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("points");
    // The three rows cover the default size with 9 and 12 point fonts and a larger control. The
    // larger font is the case most likely to make the boxes touch.
    QTest::newRow("default size") << QSize(329, 225) << 9;
    QTest::newRow("default size, large font") << QSize(329, 225) << 12;
    QTest::newRow("larger control") << QSize(720, 480) << 9;
}

void TestMonthCalendar::cellTextsFitWithoutOverlapping()
{
    // Day number, lunar line, "今天" and the festivals each keep to a box of
    // their own inside the cell, and the painting keeps to those boxes.
    QFETCH(QSize, size);
    QFETCH(int, points);
    const QDate today = QDate::currentDate();
    // Shows today's month with a festival on today and on the 1st. This way one cell has number,
    // lunar line, mark and festival together, and another has a festival without the mark.
    auto cal = calendarOn(today, size);
    cal->setFont(QFont(QStringLiteral("Noto Sans CJK SC"), points));
    cal->setShowCHCal(true);
    const QString mmdd = today.toString(QStringLiteral("MM-dd"));
    cal->setMessages({{QStringLiteral("S") + mmdd, {QStringLiteral("纪念日=")}},
                      {QStringLiteral("S") + QDate(today.year(), today.month(), 1).toString(QStringLiteral("MM-dd")),
                       {QStringLiteral("节=")}}});
    for (int day = 1; day <= today.daysInMonth(); ++day) {
        const QPoint at = cellOfDay(*cal, day);
        // The rectangle is moved to the origin because cellLayout and cellImage use coordinates
        // local to the cell.
        const QRect cell(QPoint(0, 0), cal->grid()->cellRect(at.x(), at.y()).size());
        const ui::DayCellLayout layout = cal->cellLayout(at.x(), at.y());
        QList<QRect> boxes = {layout.number, layout.lunar};
        QVERIFY2(!layout.number.isEmpty() && !layout.lunar.isEmpty(), qPrintable(QString::number(day)));
        QCOMPARE(layout.today.isEmpty(), day != today.day());
        if (!layout.today.isEmpty()) boxes << layout.today;
        boxes << layout.festivalRects;
        for (int i = 0; i < boxes.size(); ++i) {
            // Each box must lie inside the cell and must not touch any box that comes after it in
            // the list.
            QVERIFY2(cell.contains(boxes[i]), qPrintable(QStringLiteral("day %1 box %2").arg(day).arg(i)));
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(QStringLiteral("day %1 boxes %2 %3").arg(day).arg(i).arg(j)));
        }
        // Black text (number, lunar line) only in its boxes; the blue mark only
        // in its own (a pixel of smoothing allowed around each).
        const QImage image = cal->cellImage(at.x(), at.y(), false);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const QPoint p(x, y);
                // A pixel whose brightest channel is under 110 counts as black text. It may appear
                // only within one pixel of the number or lunar box.
                if (std::max({c.red(), c.green(), c.blue()}) < 110)
                    QVERIFY2(layout.number.adjusted(-1, -1, 1, 1).contains(p) || layout.lunar.adjusted(-1, -1, 1, 1).contains(p),
                             qPrintable(QStringLiteral("day %1 dark pixel at %2,%3").arg(day).arg(x).arg(y)));
                if (isBlue(c))
                    QVERIFY2(layout.today.adjusted(-1, -1, 1, 1).contains(p),
                             qPrintable(QStringLiteral("day %1 blue pixel at %2,%3").arg(day).arg(x).arg(y)));
            }
    }
    // The festival of today stands between the number and the mark when there
    // is room for it, else it is left out rather than drawn over them.
    const ui::DayCellLayout todayLayout = cal->cellLayout(cellOfDay(*cal, today.day()).x(), cellOfDay(*cal, today.day()).y());
    // Each festival box ends left of the today mark.
    for (const QRect& r : todayLayout.festivalRects) QVERIFY(r.right() < todayLayout.today.left());
}

void TestMonthCalendar::paintsBackgroundsGradientsAndTexts()
{
    auto cal = calendarOn(QDate(2020, 5, 10));
    cal->setSkinSta(QColor(10, 20, 200));
    cal->setSkinEnd(QColor(200, 220, 240));

    // Header: silver line on top, then the gradient from SkinSta downwards.
    const QImage header = cal->cellImage(2, 0, false);
    QCOMPARE(header.pixelColor(header.width() - 1, 0), QColor(192, 192, 192));
    // The header gradient runs from SkinSta to SkinEnd over the rows below the silver line. At 700
    // by 500 the header is 38 high, so row 1 has blue 200 + 40 / 37 = 201 in integer arithmetic.
    QCOMPARE(header.pixelColor(0, 1).blue(), 200 + 1 * (240 - 200) / (header.height() - 1));
    QCOMPARE(header.pixelColor(0, header.height() - 1), QColor(200, 220, 240));
    QVERIFY(countPixels(header, [](QColor c) { return c == QColor(Qt::white); }) > 0);   // weekday name

    // Selected cell: gradient from SkinEnd to (242, 247, 251); others plain.
    const QPoint selected = cal->currentCell();
    // The selected flag draws the same cell in its selected look, whatever the current selection
    // is.
    const QImage sel = cal->cellImage(selected.x(), selected.y(), true);
    QCOMPARE(sel.pixelColor(sel.width() - 1, 0), QColor(200, 220, 240));
    QCOMPARE(sel.pixelColor(sel.width() - 1, sel.height() - 1), QColor(242, 247, 251));
    const QImage plain = cal->cellImage(selected.x(), selected.y(), false);
    QCOMPARE(plain.pixelColor(plain.width() - 1, plain.height() - 1), cal->colors().window);
    // (0, 1) has no day in May 2020 and is filled with light grey.
    QCOMPARE(cal->cellImage(0, 1, false).pixelColor(5, 5), QColor(245, 245, 245));   // no day

    // Festivals red, message lines and their rules blue.
    const QPoint may4 = cellOfDay(*cal, 4);
    const QImage before = cal->cellImage(may4.x(), may4.y(), false);
    QCOMPARE(countPixels(before, isRed), 0);
    QCOMPARE(countPixels(before, isBlue), 0);
    cal->setMessages({{QStringLiteral("S05-04"), {QStringLiteral("青年节=")}},
                      {QStringLiteral("2020-05-04"), {QStringLiteral("收入=100.00")}}});
    const QImage after = cal->cellImage(may4.x(), may4.y(), false);
    QVERIFY(countPixels(after, isRed) > 10);
    // Blue counts both the text of the message line and the rule under it.
    QVERIFY(countPixels(after, isBlue) > 40);
    // The rule under the line runs from x 2 to 2 pixels before the right edge.
    int ruleRow = -1;
    // Scans upward from the bottom for the first row that is blue at both x 2 and width - 3. The
    // pixels just outside that row must not be blue, which pins the rule to those ends.
    for (int y = after.height() - 1; y >= 0 && ruleRow < 0; --y)
        if (isBlue(after.pixelColor(2, y)) && isBlue(after.pixelColor(after.width() - 3, y))) ruleRow = y;
    QVERIFY(ruleRow > 0);
    QVERIFY(!isBlue(after.pixelColor(1, ruleRow)));
    QVERIFY(!isBlue(after.pixelColor(after.width() - 2, ruleRow)));
}

void TestMonthCalendar::drawBufferRepaintsOnlyAfterAReset()
{
    auto cal = calendarOn(QDate(2020, 5, 10));
    QList<int> days;
    // The callback runs only when a cell bitmap is really drawn. Counting its days shows when the
    // buffer served a stored image instead.
    cal->setOnCustomDrawCell([&](QPainter&, int, int, int day, const QRect& rect, bool, bool&) {
        days << day;
        QVERIFY(!rect.isEmpty());
    });
    const QPoint may4 = cellOfDay(*cal, 4);
    cal->cellImage(may4.x(), may4.y(), false);
    // The second request for the same cell and state comes from the buffer, so days still holds
    // only one entry.
    cal->cellImage(may4.x(), may4.y(), false);
    QCOMPARE(days, QList<int>{4});
    cal->cellImage(may4.x(), may4.y(), true);   // the selected state has its own bitmap
    QCOMPARE(days.size(), 2);

    // A new message list shows only after a refresh; refresh repaints.
    cal->addMessage(QStringLiteral("2020-05-04"), {QStringLiteral("支出=3.00")});
    // The stored bitmap still shows no line after addMessage alone.
    QCOMPARE(countPixels(cal->cellImage(may4.x(), may4.y(), false), isBlue), 0);
    cal->refresh();
    QVERIFY(countPixels(cal->cellImage(may4.x(), may4.y(), false), isBlue) > 0);
    QCOMPARE(days.size(), 3);

    // A resize resets the buffer too.
    cal->resize(720, 520);
    cal->cellImage(may4.x(), may4.y(), false);
    // The cell is drawn again after the resize, so the count reaches 4.
    QCOMPARE(days.size(), 4);
}

void TestMonthCalendar::customDrawOfEmptyCellsCanReplaceTheFill()
{
    auto cal = calendarOn(QDate(2020, 5, 10));   // (0, 1) .. (4, 1) are empty
    QList<QPair<QPoint, int>> calls;
    // The callback receives the painter, column, row, day (-1 for a cell without one), the cell
    // rectangle and the selected state. Setting handled to true keeps the calendar's own fill from
    // being drawn.
    cal->setOnCustomDrawCell([&](QPainter& canvas, int x, int y, int day, const QRect& rect, bool selected, bool& handled) {
        calls << qMakePair(QPoint(x, y), day);
        // Checks that no empty cell is ever drawn as selected.
        QVERIFY(!selected || day > 0);
        // Only column 1 takes over the drawing. Column 2 must keep the calendar's grey fill.
        if (day == -1 && x == 1) {
            canvas.fillRect(rect, Qt::green);
            handled = true;
        }
    });
    QCOMPARE(cal->cellImage(1, 1, false).pixelColor(3, 3), QColor(Qt::green));
    QCOMPARE(cal->cellImage(2, 1, false).pixelColor(3, 3), QColor(245, 245, 245));
    QVERIFY(calls.contains(qMakePair(QPoint(1, 1), -1)));
    QVERIFY(calls.contains(qMakePair(QPoint(2, 1), -1)));
}

void TestMonthCalendar::dragImageIsTheSelectedCellWithFuchsiaTransparent()
{
    auto cal = calendarOn(QDate(2020, 5, 10));
    // Paints a 4 by 4 fuchsia square in the corner of the selected cell. The drag image turns that
    // colour see-through.
    cal->setOnCustomDrawCell([](QPainter& canvas, int, int, int day, const QRect&, bool selected, bool&) {
        if (day > 0 && selected) canvas.fillRect(QRect(0, 0, 4, 4), QColor(255, 0, 255));
    });
    const QPoint current = cal->currentCell();
    // The drag image has the size of the current cell.
    const QPixmap picture = cal->dragImage();
    QCOMPARE(picture.size(), cal->grid()->cellRect(current.x(), current.y()).size());
    const QImage mask = picture.mask().toImage();
    QVERIFY(!mask.isNull());
    // Pixel (1, 1) is in the fuchsia corner and pixel (10, 10) is outside it, so the two mask
    // values differ.
    QVERIFY(mask.pixelIndex(1, 1) != mask.pixelIndex(10, 10));   // fuchsia corner is see-through
    // The bottom-right pixel keeps the end colour of the selected gradient, so the image is drawn
    // in the selected state.
    QCOMPARE(picture.toImage().pixelColor(picture.width() - 1, picture.height() - 1), QColor(242, 247, 251));
}

void TestMonthCalendar::gradientPainterBands()
{
    QImage image(10, 10, QImage::Format_RGB32);
    // FillGradient takes the painter, rectangle, start colour, band count, direction and end
    // colour. The red fill beforehand makes any unpainted pixel show up.
    auto paint = [&](const QRect& rect, int bands, int direction) {
        image.fill(Qt::red);
        QPainter p(&image);
        ui::FillGradient(p, rect, Qt::black, bands, direction, Qt::white);
    };
    paint(image.rect(), 256, 0);   // bands clipped to the height: one per pixel row
    // With one band per row, row y gets y * 255 / 9. For example, row 4 gets 1020 / 9 = 113.
    for (int y = 0; y < 10; ++y) QCOMPARE(image.pixelColor(5, y).red(), y * 255 / 9);
    paint(image.rect(), 256, 1);
    // Direction 1 runs from the bottom upwards, 2 from left to right, and 3 from right to left.
    QCOMPARE(image.pixelColor(5, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 9), QColor(Qt::black));
    paint(image.rect(), 256, 2);
    QCOMPARE(image.pixelColor(0, 5), QColor(Qt::black));
    QCOMPARE(image.pixelColor(9, 5), QColor(Qt::white));
    paint(image.rect(), 256, 3);
    QCOMPARE(image.pixelColor(0, 5), QColor(Qt::white));

    paint(image.rect(), 3, 0);   // 3 bands of 3 rows, the last row is left over
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    // The middle band is halfway between black and white: 255 / 2 = 127.
    QCOMPARE(image.pixelColor(0, 3), QColor(127, 127, 127));
    QCOMPARE(image.pixelColor(0, 8), QColor(Qt::white));
    // The leftover tenth row takes the end colour and is not left red.
    QCOMPARE(image.pixelColor(0, 9), QColor(Qt::white));

    paint(image.rect(), 1, 0);   // fewer than 2 bands: the first colour
    QCOMPARE(image.pixelColor(5, 9), QColor(Qt::black));
    paint(QRect(2, 2, 0, 5), 10, 0);   // empty: nothing painted
    // All 100 pixels stay red after the empty rectangle, so nothing was drawn at all.
    QCOMPARE(countPixels(image, [](QColor c) { return c == QColor(Qt::red); }), 100);
}

void TestMonthCalendar::blendPainterStyles()
{
    const QColor first(0, 0, 0);
    const QColor second(255, 255, 255);
    QImage image(64, 48, QImage::Format_RGB32);
    // PaintBlend takes the painter, style number, first colour, rectangle and second colour. The
    // red fill shows any pixel a style fails to cover.
    auto paint = [&](int style) {
        image.fill(Qt::red);
        QPainter p(&image);
        ui::PaintBlend(p, style, first, image.rect(), second);
    };
    for (int style = 0; style <= 12; ++style) {
        paint(style);
        QCOMPARE(countPixels(image, [](QColor c) { return c == QColor(Qt::red); }), 0);
        // Every style spans (nearly) the whole blend.
        int darkest = 255;
        int lightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                darkest = std::min(darkest, image.pixelColor(x, y).red());
                lightest = std::max(lightest, image.pixelColor(x, y).red());
            }
        // Under 16 and over 200 allow for styles whose end bands do not reach pure black or white.
        QVERIFY2(darkest < 16 && lightest > 200, qPrintable(QStringLiteral("style %1").arg(style)));
    }
    paint(0);
    // Style 0 gets lighter from left to right, and style 1 gets lighter from top to bottom.
    QVERIFY(image.pixelColor(0, 20).red() < image.pixelColor(32, 20).red());
    QVERIFY(image.pixelColor(32, 20).red() < image.pixelColor(63, 20).red());
    paint(1);
    QVERIFY(image.pixelColor(30, 0).red() < image.pixelColor(30, 47).red());
    paint(3);   // rectangles shrink towards a light centre
    QVERIFY(image.pixelColor(0, 0).red() < image.pixelColor(32, 24).red());
    paint(4);   // mirrored: both edges dark, the middle light
    QVERIFY(image.pixelColor(10, 0).red() < 16 && image.pixelColor(10, 47).red() < 16);
    QVERIFY(image.pixelColor(10, 24).red() > 200);
}

void TestMonthCalendar::mouseImageReportsEnterAndLeave()
{
    ui::HoverImage picture;
    picture.resize(100, 60);
    QSignalSpy entered(&picture, &ui::HoverImage::mouseEntered);
    QSignalSpy left(&picture, &ui::HoverImage::mouseLeft);
    QSignalSpy clicked(&picture, &ui::HoverImage::clicked);
    // The enter event takes local, window and screen positions, all set to the same point.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&picture, &enter);
    QCOMPARE(entered.count(), 1);
    QVERIFY(picture.isMouseInside());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&picture, &leave);
    QCOMPARE(left.count(), 1);
    QVERIFY(!picture.isMouseInside());
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicked.count(), 1);
    // The clicked signal carries the click position as its first argument.
    QCOMPARE(clicked.first().first().toPoint(), QPoint(20, 20));

    // canvas() gives write access to the image the widget paints, and grab() shows the filled
    // colour in the middle.
    picture.canvas() = QImage(100, 60, QImage::Format_RGB32);
    picture.canvas().fill(QColor(245, 245, 245));
    QCOMPARE(picture.grab().toImage().pixelColor(50, 30), QColor(245, 245, 245));
}

void TestMonthCalendar::screenshot()
{
    // The control as the start desktop shows it: lunar dates, festivals and
    // the day's messages. QUORVANTA_SHOTS names a folder to save it in.
    const QDate today = QDate::currentDate();
    auto cal = calendarOn(today, QSize(980, 660));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(11);
    cal->setFont(font);
    cal->setShowCHCal(true);
    // Builds the yyyy-MM-dd key for a day of today's month.
    auto day = [&](int d) { return QDate(today.year(), today.month(), d).toString(QStringLiteral("yyyy-MM-dd")); };
    cal->setMessages({
        {day(3), {QStringLiteral("收入=5200.00"), QStringLiteral("支出=86.50")}},
        {day(8), {QStringLiteral("支出=320.00"), QStringLiteral("借出到期=-1000.00")}},
        {day(15), {QStringLiteral("记事本="), QStringLiteral("转账=2000.00")}},
        {day(today.daysInMonth()), {QStringLiteral("应付到期=450.00")}},
        {QStringLiteral("S01-01"), {QStringLiteral("元旦=")}},
        {QStringLiteral("S05-01"), {QStringLiteral("劳动节=")}},
        {QStringLiteral("S10-01"), {QStringLiteral("国庆节=")}},
        {QStringLiteral("S12-25"), {QStringLiteral("圣诞节=")}},
        {QStringLiteral("M01-01"), {QStringLiteral("春节=")}},
        {QStringLiteral("M08-15"), {QStringLiteral("中秋节=")}},
        {QStringLiteral("M11-06"), {QStringLiteral("家宴=")}},
        {QStringLiteral("M12-08"), {QStringLiteral("腊八节=")}},
        {QStringLiteral("S") + today.toString(QStringLiteral("MM-dd")), {QStringLiteral("纪念日=")}},
    });
    cal->move(200, 200);   // keep the navigation buttons away from the pointer
    cal->show();
    QVERIFY(QTest::qWaitForWindowExposed(cal.get()));
    const QImage shot = cal->grab().toImage();
    // grab() returns exactly the widget's 980 by 660 pixels.
    QCOMPARE(shot.size(), QSize(980, 660));
    QVERIFY(countPixels(shot, isRed) > 50);
    QVERIFY(countPixels(shot, isBlue) > 200);
    // Files are saved only when the variable names a folder. The folder is created first, and a
    // second picture at the default size with a 9 point font is saved next to the first.
    const QString folder = qEnvironmentVariable("QUORVANTA_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("obcalendar.png"))));
        cal->resize(329, 225);
        cal->setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
        QVERIFY(cal->grab().save(QDir(folder).filePath(QStringLiteral("obcalendar-small.png"))));
    }
}

// QTEST_MAIN provides main for this test class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestMonthCalendar)
#include "test_month_calendar.moc"
