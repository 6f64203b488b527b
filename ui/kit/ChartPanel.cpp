// ChartPanel: one Qt Charts view under a title. Every show starts from an
// empty chart (no series, no axes), so nothing of an earlier query survives.
// Value marks (slice labels, bar and point values) are only drawn while they
// fit next to each other at the panel's current width; the panel re-decides
// this whenever it is resized.
#include "ui/kit/ChartPanel.h"

#include <QBarCategoryAxis>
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
// of at least kSmallestLabelledShare of the whole keep theirs.
constexpr int kPieAllLabels = 12;
constexpr double kSmallestLabelledShare = 0.03;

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

// The labels along the bottom, the values up the left side from 0 (or from
// the lowest value below 0), with room beyond the extreme values for their
// marks.
void AddAxes(QChart* chart, QAbstractSeries* series, const QStringList& labels, double low, double high)
{
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    const double pad = (high - low) * 0.12;
    y->setRange(low < 0 ? low - pad : 0.0, high > 0 ? high + pad : (low < 0 ? 0.0 : 1.0));
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

} // namespace

ChartPanel::ChartPanel(const QString& title, QWidget* parent) : QWidget(parent)
{
    m_chart = new QChart;
    m_chart->setTitle(title);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->setBackgroundRoundness(0);
    m_chart->legend()->setVisible(false);
    m_chart->setAnimationOptions(QChart::NoAnimation);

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
    m_chart->removeAllSeries();
    const auto axes = m_chart->axes();
    for (QAbstractAxis* axis : axes) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_chart->legend()->setVisible(false);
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
    for (const Slice& s : slices) {
        // A slice is a share of the whole: nothing to draw for a value that
        // is not positive.
        if (!(s.value > 0)) continue;
        QPieSlice* slice = series->append(s.label + QLatin1Char(' ') + MarkText(Rounded(s.value)), s.value);
        slice->setLabelArmLengthFactor(0.08);
        m_labels << s.label;
    }
    series->setPieSize(0.62);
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
    bars->setLabelsPrecision(14);
    m_chart->addSeries(bars);

    AddAxes(m_chart, bars, labels, low, high);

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

    AddAxes(m_chart, line, labels, low, high);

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
    const QFontMetrics metrics(font());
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

    if (m_kind == Kind::Bars) {
        auto* bars = static_cast<QBarSeries*>(all.first());
        int widest = 0;
        for (QBarSet* set : bars->barSets())
            for (int i = 0; i < set->count(); ++i)
                widest = std::max(widest, metrics.horizontalAdvance(MarkText(set->at(i))));
        const double perBar = m_items > 0 ? double(usable) / m_items : 0.0;
        // Upright marks where they fit across a bar, turned marks where only
        // their height does, none where not even that fits.
        if (perBar >= widest + 4) {
            bars->setLabelsAngle(0);
            m_marksShown = true;
        } else if (perBar >= metrics.height() + 2) {
            bars->setLabelsAngle(-90);
            m_marksShown = true;
        } else {
            m_marksShown = false;
        }
        bars->setLabelsVisible(m_marksShown);
        return;
    }

    auto* line = static_cast<QLineSeries*>(all.first());
    int widest = 0;
    for (const QPointF& p : line->points()) widest = std::max(widest, metrics.horizontalAdvance(MarkText(p.y())));
    const double perPoint = m_items > 0 ? double(usable) / m_items : 0.0;
    m_marksShown = perPoint >= widest + 6;
    line->setPointLabelsVisible(m_marksShown);
}

} // namespace ui
