// ChartPanel: one Qt Charts view under a title. Every show starts from an
// empty chart (no series, no axes), so nothing of an earlier query survives.
// Value marks (slice labels, bar and point values) are only drawn while they
// fit next to each other at the panel's current width; the panel re-decides
// this whenever it is resized.
#include "ui/kit/ChartPanel.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A pie keeps every label up to this many slices; with more, only the slices
// of at least kSmallestLabelledShare of the whole keep theirs (thin slices
// side by side would write their labels over each other).
constexpr int kPieAllLabels = 2;
constexpr double kSmallestLabelledShare = 0.04;

// Values with two decimals, without a tail of zeros ("12.5", "300").
QString MarkText(double value)
{
    QString text = QString::number(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QStringLiteral("-0")) text = QStringLiteral("0");
    return text;
}

double Rounded(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The axes of bars and lines: item i stands at x = i; the labels along the
// bottom are placed by the marks (every label, or every second, third, ...
// where they do not fit side by side); the values go up the left side.
void AddAxes(QChart* chart, QAbstractSeries* series, int count)
{
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setRange(-0.5, count - 0.5);
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

QChart* NewChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    chart->legend()->setVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// A step of 1, 2 or 5 times a power of ten that divides span into at most
// about five parts.
double NiceStep(double span)
{
    if (!(span > 0)) return 1;
    const double rough = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough) return factor * power;
    return 10 * power;
}

} // namespace

ChartPanel::ChartPanel(const QString& title, QWidget* parent) : QWidget(parent)
{
    m_chart = NewChart(title);

    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setMinimumSize(120, 90);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartPanel::setTitle(const QString& title)
{
    m_chart->setTitle(title);
}

QString ChartPanel::title() const
{
    return m_chart->title();
}

void ChartPanel::clear()
{
    // A chart of its own for every show: axes taken off a chart stay drawn
    // until the chart is laid out anew, so nothing is reused.
    QChart* old = m_chart;
    m_chart = NewChart(old->title());
    m_view->setChart(m_chart);
    delete old;
    m_kind = Kind::Empty;
    m_items = 0;
    m_labels.clear();
    m_marksShown = false;
}

void ChartPanel::showPie(const std::vector<Slice>& slices)
{
    clear();
    double total = 0;
    for (const Slice& s : slices)
        if (s.value > 0) total += s.value;
    if (!(total > 0)) return;
    auto* series = new QPieSeries;
    double thinShare = 0;
    for (const Slice& s : slices) {
        // A slice is a share of the whole: nothing to draw for a value that
        // is not positive.
        if (!(s.value > 0)) continue;
        QPieSlice* slice = series->append(s.label + QLatin1Char(' ') + MarkText(Rounded(s.value)), s.value);
        // Thin slices side by side take turns with short and long arms, so
        // that their labels stand apart.
        const bool thin = s.value / total < 0.1;
        if (thin) thinShare += s.value / total;
        slice->setLabelArmLengthFactor(thin && m_labels.size() % 2 == 1 ? 0.3 : 0.08);
        m_labels << s.label;
    }
    series->setPieSize(0.62);
    // The thin slices, which come last when the caller sorts by size, lie
    // around three o'clock, where their labels stack up and down instead of
    // crowding each other sideways.
    series->setPieStartAngle(90 + thinShare * 180);
    series->setPieEndAngle(450 + thinShare * 180);
    m_chart->addSeries(series);
    m_kind = Kind::Pie;
    m_items = int(m_labels.size());
    m_pieTotal = total;
    updateMarks();
}

void ChartPanel::showBars(const QStringList& labels, const std::vector<BarSeries>& series, bool legend)
{
    clear();
    if (labels.isEmpty() || series.empty()) return;
    auto* bars = new QBarSeries;
    double low = 0, high = 0;
    for (const BarSeries& s : series) {
        auto* set = new QBarSet(s.name);
        if (s.color.isValid()) {
            set->setColor(s.color);
            set->setBorderColor(s.color.darker(120));
        }
        // The marks stand above the bars, on the chart's background.
        set->setLabelColor(palette().color(QPalette::WindowText));
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const double v = i < qsizetype(s.values.size()) ? Rounded(s.values[size_t(i)]) : 0.0;
            set->append(v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        bars->append(set);
        m_items += int(labels.size());
    }
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value"));
    m_chart->addSeries(bars);

    AddAxes(m_chart, bars, int(labels.size()));
    m_low = low;
    m_high = high;

    m_chart->legend()->setVisible(legend && series.size() > 1);
    m_kind = Kind::Bars;
    m_labels = labels;
    updateMarks();
}

void ChartPanel::showLine(const QStringList& labels, const std::vector<double>& values, const QString& seriesName,
                          const QColor& color)
{
    clear();
    if (labels.isEmpty()) return;
    auto* line = new QLineSeries;
    line->setName(seriesName);
    if (color.isValid()) line->setColor(color);
    double low = 0, high = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const double v = i < qsizetype(values.size()) ? Rounded(values[size_t(i)]) : 0.0;
        line->append(double(i), v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    line->setPointsVisible(true);
    line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    line->setPointLabelsClipping(false);
    m_chart->addSeries(line);

    AddAxes(m_chart, line, int(labels.size()));
    m_low = low;
    m_high = high;

    // A single line: the title says what it is, so it has no legend entry.
    m_chart->legend()->setVisible(false);
    m_kind = Kind::Line;
    m_items = int(labels.size());
    m_labels = labels;
    updateMarks();
}

int ChartPanel::itemCount() const
{
    return m_items;
}

QStringList ChartPanel::itemLabels() const
{
    return m_labels;
}

QChart* ChartPanel::chart() const
{
    return m_chart;
}

bool ChartPanel::valueMarksShown() const
{
    return m_marksShown;
}

void ChartPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMarks();
}

void ChartPanel::updateMarks()
{
    const auto all = m_chart->series();
    if (all.isEmpty()) {
        m_marksShown = false;
        return;
    }
    // The width the plot may use: the panel less the value axis and margins.
    const int usable = std::max(0, m_view->width() - 70);

    if (m_kind == Kind::Pie) {
        auto* pie = static_cast<QPieSeries*>(all.first());
        const bool every = pie->count() <= kPieAllLabels;
        bool any = false;
        for (QPieSlice* slice : pie->slices()) {
            const bool show = every || (m_pieTotal > 0 && slice->value() / m_pieTotal >= kSmallestLabelledShare);
            slice->setLabelVisible(show);
            any = any || show;
        }
        m_marksShown = any;
        return;
    }

    // Bars and lines: the labels along the bottom, every one where they fit
    // side by side, else every second, third, ... one.
    auto* x = qobject_cast<QCategoryAxis*>(m_chart->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QValueAxis*>(m_chart->axes(Qt::Vertical).value(0));
    if (!x || !y) return;
    const QFontMetrics axisMetrics(x->labelsFont());
    int widestLabel = 0;
    for (const QString& label : m_labels) widestLabel = std::max(widestLabel, axisMetrics.horizontalAdvance(label));
    const double perLabel = m_labels.isEmpty() ? 0.0 : double(usable) / m_labels.size();
    const int every = perLabel > 0 ? std::max(1, int(std::ceil((widestLabel + 24) / perLabel))) : 1;
    for (const QString& old : x->categoriesLabels()) x->remove(old);
    for (qsizetype i = 0; i < m_labels.size(); i += every) x->append(m_labels[i], double(i));
    const int axisHeight = axisMetrics.height() + 8;

    // Value marks over the bars or points where they fit side by side.
    int markRoom = 0;   // pixels needed above the highest value
    if (m_kind == Kind::Bars) {
        auto* bars = static_cast<QBarSeries*>(all.first());
        const QFontMetrics metrics(bars->barSets().value(0) ? bars->barSets().first()->labelFont() : font());
        int widest = 0, widestWhole = 0;
        double largest = 0;
        for (QBarSet* set : bars->barSets())
            for (int i = 0; i < set->count(); ++i) {
                widest = std::max(widest, metrics.horizontalAdvance(MarkText(set->at(i))));
                widestWhole = std::max(widestWhole, metrics.horizontalAdvance(MarkText(std::round(set->at(i)))));
                largest = std::max(largest, std::abs(set->at(i)));
            }
        const double perBar = m_items > 0 ? double(usable) / m_items : 0.0;
        // The exact values where they fit, else the values in whole yuan
        // (as many significant digits as the largest has), else none.
        m_marksShown = true;
        if (perBar >= widest + 4) {
            bars->setLabelsPrecision(14);
        } else if (perBar >= widestWhole + 4) {
            bars->setLabelsPrecision(std::max(1, int(std::floor(std::log10(std::max(1.0, largest)))) + 1));
        } else {
            m_marksShown = false;
        }
        bars->setLabelsVisible(m_marksShown);
        markRoom = m_marksShown ? metrics.height() + 6 : 6;
    } else {
        auto* line = static_cast<QLineSeries*>(all.first());
        const QFontMetrics metrics(line->pointLabelsFont());
        int widest = 0;
        for (const QPointF& p : line->points()) widest = std::max(widest, metrics.horizontalAdvance(MarkText(p.y())));
        const double perPoint = m_items > 0 ? double(usable) / m_items : 0.0;
        m_marksShown = perPoint >= widest + 6;
        line->setPointLabelsVisible(m_marksShown);
        markRoom = m_marksShown ? metrics.height() + 8 : 6;
    }

    // The value range with the marks' room beyond the extremes, in steps of
    // 1, 2 or 5 from 0.
    const int plotHeight = std::max(40, m_view->height() - axisHeight - 60);
    const int room = std::min(markRoom, plotHeight / 2);
    const double span = m_high - m_low > 0 ? m_high - m_low : 1.0;
    const double pad = span * room / double(plotHeight - room);
    const double top = m_high > 0 ? m_high + pad : 0.0;
    const double bottom = m_low < 0 ? m_low - pad : 0.0;
    const double step = NiceStep(top - bottom > 0 ? top - bottom : 1.0);
    y->setRange(bottom, top > bottom ? top : bottom + step);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(step);
}

} // namespace ui
