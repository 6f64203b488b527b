// The chart panel of the query windows: what each show leaves on the chart
// (series, slices, bars, points, axes, legend), the empty chart, and the value
// marks that give way when the points are too close to read.
#include "ui/kit/ChartPanel.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QtTest>

#include <functional>

using namespace ui;

namespace {

// Drives a ChartPanel that is on screen through showPie, showBars, showLine and clear, and checks
// what its QChart holds after each call: the count of series and axes, the panel's itemCount and
// itemLabels, slice and point labels, colours and legend visibility. Each test shows the panel and
// waits for it to be exposed first, because the value-mark checks and the drawn-text checks depend
// on real geometry. Days(n) builds the labels "1" to "n". drawnTexts collects the visible text
// items of the panel's QGraphicsView scene, so a test sees what is painted rather than what the
// series objects hold.
QStringList Days(int n)
{
    QStringList labels;
    for (int i = 1; i <= n; ++i) labels << QString::number(i);
    return labels;
}

// The texts the panel's scene draws (titles, axis labels, slice labels).
QStringList drawnTexts(const ChartPanel& panel)
{
    QStringList texts;
    auto* view = panel.findChild<QGraphicsView*>();
    for (QGraphicsItem* item : view->scene()->items()) {
        // Hidden items are skipped so that only text actually on screen counts as drawn.
        if (!item->isVisible()) continue;
        // Both text item types are collected, so the list covers whichever one a chart element is
        // drawn with.
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) texts << text->toPlainText();
        else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) texts << simple->text();
    }
    return texts;
}

} // namespace

class TestChartPanel : public QObject {
    Q_OBJECT
private slots:
    void eachShowReplacesTheChart();
    void pieSlicesCarryLabelAndValue();
    void barsKeepCallerColoursAndLegendRule();
    void lineHasPointsAndNoLegendEntry();
    void emptyDataShowsAnEmptyChart();
    void valueMarksGiveWayWhenCrowded();
};

// Runs pie, bars, bars, line and pie in a row on one panel; after each call there must be exactly
// one series, of the kind just shown.
void TestChartPanel::eachShowReplacesTheChart()
{
    ChartPanel panel(QStringLiteral("支出"));
    panel.resize(640, 420);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    panel.showPie({{QStringLiteral("餐饮"), 30}, {QStringLiteral("交通"), 70}});
    QCOMPARE(panel.chart()->series().size(), 1);
    // A pie has no axes; the bars that follow must bring exactly two.
    QCOMPARE(panel.chart()->axes().size(), 0);

    panel.showBars({QStringLiteral("1月"), QStringLiteral("2月"), QStringLiteral("3月")},
                   {{QStringLiteral("支出"), Qt::red, {1, 2, 3}}});
    QCOMPARE(panel.chart()->series().size(), 1);
    QVERIFY(qobject_cast<QBarSeries*>(panel.chart()->series().first()));
    QCOMPARE(panel.chart()->axes().size(), 2);
    // For one bar series, itemCount follows the category labels: three months give three items.
    QCOMPARE(panel.itemCount(), 3);
    QCOMPARE(panel.itemLabels(), (QStringList{QStringLiteral("1月"), QStringLiteral("2月"), QStringLiteral("3月")}));

    // The same kind again: still one series and two axes, with the new data.
    panel.showBars({QStringLiteral("4月")}, {{QStringLiteral("支出"), Qt::red, {9}}});
    QCOMPARE(panel.chart()->series().size(), 1);
    QCOMPARE(panel.chart()->axes().size(), 2);
    QCOMPARE(panel.itemCount(), 1);
    auto* bars = qobject_cast<QBarSeries*>(panel.chart()->series().first());
    QCOMPARE(bars->barSets().first()->at(0), 9.0);

    panel.showLine({QStringLiteral("a"), QStringLiteral("b")}, {1, 2}, QStringLiteral("余额"));
    QCOMPARE(panel.chart()->series().size(), 1);
    QVERIFY(qobject_cast<QLineSeries*>(panel.chart()->series().first()));
    QCOMPARE(panel.chart()->axes().size(), 2);

    // Nothing of the line stays on the screen under a pie that follows it.
    QTRY_VERIFY2_WITH_TIMEOUT(drawnTexts(panel).contains(QStringLiteral("a")), qPrintable(drawnTexts(panel).join(QLatin1Char('|'))), 5000);
    panel.showPie({{QStringLiteral("餐饮"), 30}});
    // A pie label joins the slice name and value with one space: "餐饮" and 30 give "餐饮 30".
    QTRY_VERIFY_WITH_TIMEOUT(drawnTexts(panel).contains(QStringLiteral("餐饮 30")), 5000);
    // If an axis label of the previous line had stayed in the scene, "a" would still be found
    // here.
    QVERIFY2(!drawnTexts(panel).contains(QStringLiteral("a")), qPrintable(drawnTexts(panel).join(QLatin1Char('|'))));
}

void TestChartPanel::pieSlicesCarryLabelAndValue()
{
    ChartPanel panel(QStringLiteral("支出构成"));
    panel.resize(500, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // A negative and a zero value have no share of a pie, so only 餐饮 and 交通 are expected to
    // remain, giving 2 items.
    panel.showPie({{QStringLiteral("餐饮"), 1234.5},
                   {QStringLiteral("退款"), -20},
                   {QStringLiteral("空"), 0},
                   {QStringLiteral("交通"), 300}});
    // Only the slices with a share are drawn, in the caller's order.
    QCOMPARE(panel.itemCount(), 2);
    QCOMPARE(panel.itemLabels(), (QStringList{QStringLiteral("餐饮"), QStringLiteral("交通")}));
    auto* pie = qobject_cast<QPieSeries*>(panel.chart()->series().first());
    QVERIFY(pie);
    QCOMPARE(pie->count(), 2);
    // 1234.5 keeps its one decimal, and 300 is written without trailing zeros.
    QCOMPARE(pie->slices().at(0)->label(), QStringLiteral("餐饮 1234.5"));
    QCOMPARE(pie->slices().at(1)->label(), QStringLiteral("交通 300"));
    QVERIFY(pie->slices().at(0)->isLabelVisible());
    QVERIFY(pie->slices().at(1)->isLabelVisible());
    QVERIFY(panel.valueMarksShown());
    // The caller gives no colours for slices, yet neighbouring slices must still differ.
    QVERIFY(pie->slices().at(0)->brush().color() != pie->slices().at(1)->brush().color());
    // The slices carry their own labels; the pie's legend stays hidden.
    QVERIFY(!panel.chart()->legend()->isVisible());
}

void TestChartPanel::barsKeepCallerColoursAndLegendRule()
{
    ChartPanel panel(QStringLiteral("收支"));
    panel.resize(700, 420);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    const QColor green(0, 160, 0), red(200, 0, 0);
    const QStringList months{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
    // The final true asks for a legend; the 支出 series has two values for three months.
    panel.showBars(months, {{QStringLiteral("收入"), green, {100, 200, 300}}, {QStringLiteral("支出"), red, {50, 60}}},
                   true);
    // Two series times three months gives 6 items; the short series is counted after padding.
    QCOMPARE(panel.itemCount(), 6);
    auto* bars = qobject_cast<QBarSeries*>(panel.chart()->series().first());
    QCOMPARE(bars->barSets().size(), 2);
    QCOMPARE(bars->barSets().at(0)->color(), green);
    QCOMPARE(bars->barSets().at(1)->color(), red);
    // A short series is filled with zeros so every label has its bar.
    QCOMPARE(bars->barSets().at(1)->count(), 3);
    QCOMPARE(bars->barSets().at(1)->at(2), 0.0);
    QVERIFY(bars->isLabelsVisible());
    QVERIFY(panel.chart()->legend()->isVisible());

    // One series: no legend even when asked.
    panel.showBars(months, {{QStringLiteral("支出"), red, {1, 2, 3}}}, true);
    QVERIFY(!panel.chart()->legend()->isVisible());
}

void TestChartPanel::lineHasPointsAndNoLegendEntry()
{
    ChartPanel panel(QStringLiteral("余额走势"));
    panel.resize(700, 420);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    const QColor blue(0, 0, 200);
    // A negative and a fractional value check that the points keep the exact y values, with 30.25
    // not rounded.
    panel.showLine(Days(5), {10, -20, 30.25, 40, 50}, QStringLiteral("余额"), blue);
    QCOMPARE(panel.itemCount(), 5);
    QCOMPARE(panel.itemLabels(), Days(5));
    auto* line = qobject_cast<QLineSeries*>(panel.chart()->series().first());
    QVERIFY(line);
    QCOMPARE(line->count(), 5);
    QCOMPARE(line->at(1).y(), -20.0);
    QCOMPARE(line->at(2).y(), 30.25);
    QCOMPARE(line->color(), blue);
    QVERIFY(line->pointLabelsVisible());
    // A single line shows no legend even though it has a series name.
    QVERIFY(!panel.chart()->legend()->isVisible());
}

void TestChartPanel::emptyDataShowsAnEmptyChart()
{
    ChartPanel panel(QStringLiteral("收入构成"));
    panel.resize(500, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    panel.showBars(Days(3), {{QStringLiteral("收入"), Qt::green, {1, 2, 3}}});
    QCOMPARE(panel.itemCount(), 3);

    // Each case pairs a name, used in the failure message, with an action that must leave the
    // chart empty.
    struct Case {
        const char* name;
        std::function<void()> show;
    };
    const std::vector<Case> cases{
        {"pie", [&] { panel.showPie({}); }},
        {"bars without labels", [&] { panel.showBars({}, {{QStringLiteral("收入"), Qt::green, {}}}); }},
        {"bars without series", [&] { panel.showBars(Days(3), {}); }},
        {"line", [&] { panel.showLine({}, {}, QStringLiteral("余额")); }},
        {"clear", [&] { panel.clear(); }},
    };
    for (const Case& c : cases) {
        // Every case starts from the same filled bar chart, so an empty result proves this action
        // emptied it, not the case before.
        panel.showBars(Days(3), {{QStringLiteral("收入"), Qt::green, {1, 2, 3}}});
        c.show();
        QVERIFY2(panel.chart()->series().isEmpty(), c.name);
        QVERIFY2(panel.chart()->axes().isEmpty(), c.name);
        QVERIFY2(panel.itemCount() == 0, c.name);
        QVERIFY2(panel.itemLabels().isEmpty(), c.name);
        // Emptying the chart must keep the title given at construction.
        QVERIFY2(panel.title() == QStringLiteral("收入构成"), c.name);
    }
}

void TestChartPanel::valueMarksGiveWayWhenCrowded()
{
    ChartPanel panel(QStringLiteral("每日支出"));
    panel.resize(600, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // 12345.67 makes a wide label: four of them fit a 600-pixel panel, while 200 must not.
    std::vector<double> few(4, 12345.67), many(200, 12345.67);
    panel.showBars(Days(4), {{QStringLiteral("支出"), Qt::red, few}});
    QVERIFY(panel.valueMarksShown());
    panel.showBars(Days(200), {{QStringLiteral("支出"), Qt::red, many}});
    QVERIFY(!panel.valueMarksShown());
    QVERIFY(!qobject_cast<QBarSeries*>(panel.chart()->series().first())->isLabelsVisible());

    panel.showLine(Days(4), few, QStringLiteral("余额"));
    QVERIFY(panel.valueMarksShown());
    panel.showLine(Days(200), many, QStringLiteral("余额"));
    QVERIFY(!panel.valueMarksShown());
    QVERIFY(!qobject_cast<QLineSeries*>(panel.chart()->series().first())->pointLabelsVisible());

    // Thirty-one days are crowded in a narrow panel and readable in a wide one.
    panel.showLine(Days(31), std::vector<double>(31, 12345.67), QStringLiteral("余额"));
    // Only the size changes here, with no new data, so the marks must be decided again on resize;
    // QTRY waits for the layout to settle.
    panel.resize(3000, 400);
    QTRY_VERIFY_WITH_TIMEOUT(panel.valueMarksShown(), 5000);
    panel.resize(300, 400);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.valueMarksShown(), 5000);

    // A pie of many thin slices keeps the labels of its big slices only.
    std::vector<ChartPanel::Slice> slices{{QStringLiteral("大"), 1000}};
    for (int i = 0; i < 20; ++i) slices.push_back({QStringLiteral("小%1").arg(i), 1});
    panel.showPie(slices);
    auto* pie = qobject_cast<QPieSeries*>(panel.chart()->series().first());
    QVERIFY(pie->slices().at(0)->isLabelVisible());
    QVERIFY(!pie->slices().at(1)->isLabelVisible());
}

QTEST_MAIN(TestChartPanel)
#include "test_chart_panel.moc"
