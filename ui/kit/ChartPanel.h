// ChartPanel: the charts of the query windows, on Qt Charts. One panel shows
// one chart at a time under its title: a pie of labelled slices (shares), bars
// with value marks (one or more series over the same labels), or a line with
// value marks. Every show replaces what was there; an empty list shows an
// empty chart (the title and no series), never a stale one. The panel fits
// the space its window gives it and keeps labels readable by leaving out the
// value marks when there are too many points to read them.
#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QResizeEvent;

namespace ui {

class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(const QString& title, QWidget* parent = nullptr);

    struct Slice {
        QString label;
        double value = 0;
    };
    struct BarSeries {
        QString name;
        QColor color;                // invalid: the theme's colour
        std::vector<double> values;  // one per label
    };

    void setTitle(const QString& title);
    QString title() const;

    // Slices in the given order, labelled "label value" with automatic colours;
    // no axes, no zoom. A slice without a positive value has no share to draw
    // and is left out (it is not counted among the items either).
    void showPie(const std::vector<Slice>& slices);
    // One group of bars per label; value marks on each bar; a legend only when
    // asked (and only with more than one series).
    void showBars(const QStringList& labels, const std::vector<BarSeries>& series, bool legend = false);
    // One point per label, in order, with value marks; the series has no
    // legend entry.
    void showLine(const QStringList& labels, const std::vector<double>& values, const QString& seriesName,
                  const QColor& color = QColor());
    void clear();

    // What is shown, for tests and screenshots: the number of slices, bars
    // (over all series) or points; and the labels in order.
    int itemCount() const;
    QStringList itemLabels() const;
    // The chart of the last show: every show draws on a new chart, so a
    // pointer kept from an earlier show is stale.
    QChart* chart() const;
    // Whether value marks are drawn at the panel's current size (they are
    // left out when the points are too close together to read them).
    bool valueMarksShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Kind { Empty, Pie, Bars, Line };
    void updateMarks();

    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    int m_items = 0;
    QStringList m_labels;
    Kind m_kind = Kind::Empty;
    double m_pieTotal = 0;
    double m_low = 0;    // the lowest and highest value of bars or a line
    double m_high = 0;
    bool m_marksShown = false;
};

} // namespace ui
