/*
 * Builds a one-row month grid of daily totals for one kind of record, with year, month, person and
 * tie filters above it and a line chart below. Every filter change calls runSummary, which
 * remembers the current day column, has the frame reload through loadRows, and then calls showDays
 * to hide the columns past the month's length, size the rest and redraw the chart. The shared
 * state is m_days: loadRows fills it, and its size (dayCount) bounds the visible columns, the
 * restored selection and the days showDetail accepts.
 */
#include "ui/queries/DailySummaryWindow.h"

#include "engine/shell/Session.h"
#include "ui/kit/ChartPanel.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/queries/DayDetailDialog.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

namespace ui {

namespace {

// The years offered: 2004 to 2030, and this year when it lies outside them,
// so that the window always opens on the current month.
constexpr int kFirstYear = 2004;
constexpr int kLastYear = 2030;

// The model always has 32 columns, the hidden id plus days 1 to 31, each six characters wide; a
// shorter month hides columns instead of changing the model's shape.
std::vector<GridColumn> dayColumns()
{
    std::vector<GridColumn> columns{GridColumn::hiddenField(QStringLiteral("id"))};
    for (int d = 1; d <= DailySummaryWindow::MaxDays; ++d)
        columns.push_back(GridColumn::money(QString::number(d), QStringLiteral("%1日").arg(d), 6));
    return columns;
}

} // namespace

QString DailySummaryWindowName(engine::DailyKind kind)
{
    // The kind's integer value goes into the name, which serves both as the object name and as the
    // key OpenOrRaise looks windows up by.
    return QStringLiteral("Fdayxf%1").arg(static_cast<int>(kind));
}

DailySummaryWindow::DailySummaryWindow(engine::Session& session, engine::DailyKind kind, QWidget* parent)
    : ListWindowFrame(dayColumns(), ColId, 1, parent), m_session(session), m_kind(kind)
{
    setObjectName(DailySummaryWindowName(kind));
    setWindowTitle(Utf8(engine::DailySummaryCaption(kind)));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_QUERY,BMP_CALC,BMP_ADJUST,BMP_EXCEL,BMP_PRINT,BMP_EXIT"));
    // Padded to six so icons[0] to icons[5] always exist, even when fewer images load.
    icons.resize(6);
    addToolAction(QStringLiteral("刷新(&R)"), icons[0], QStringLiteral("TBRefresh"), [this] { runSummary(); });
    addCalculatorAction(icons[1]);
    addToolAction(QStringLiteral("查看明细(&M)"), icons[2], QStringLiteral("TBDetail"), [this] { showDetail(); });
    addExportAction(icons[3]);
    addPrintAction(icons[4], QPageLayout::Landscape);
    addCloseAction(icons[5]);
    showTitlePanel();
    buildFilters();

    // One row: the grid is as high as its titles, the row and its scroll bar;
    // the chart takes the rest.
    DataGrid* g = grid();
    g->setToolTip(QStringLiteral("鼠标双击察看明细"));
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setFixedHeight(g->horizontalHeader()->sizeHint().height() + g->verticalHeader()->defaultSectionSize() +
                      g->horizontalScrollBar()->sizeHint().height() + g->frameWidth() * 2 + 2);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { showDetail(); });

    m_chart = new ChartPanel(QStringLiteral("每日收支曲线"), this);
    m_chart->setObjectName(QStringLiteral("DayChart"));
    addPanelBelowGrid(m_chart);

    // The heading reads the boxes when it is printed, not now, so it names the filters in force at
    // that time.
    setPrintHeading([this] {
        return QStringLiteral("    %1%2    人员：%3").arg(m_year->currentText(), m_month->currentText(), m_person->currentText());
    });
    // Runs last, once the filters and m_chart exist, because loadRows reads the boxes and showDays
    // draws on the chart.
    runSummary();
}

void DailySummaryWindow::buildFilters()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("FilterStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);

    const QDate today = QDate::currentDate();
    m_year = new QComboBox(strip);
    m_year->setObjectName(QStringLiteral("CBYear"));
    std::vector<int> years;
    for (int y = kFirstYear; y <= kLastYear; ++y) years.push_back(y);
    // Today's year goes in front or at the end when it lies outside the range: in 2031 the list
    // runs from 2004 to 2030, then 2031.
    if (today.year() < kFirstYear) years.insert(years.begin(), today.year());
    if (today.year() > kLastYear) years.push_back(today.year());
    for (int y : years) m_year->addItem(QStringLiteral("%1年").arg(y), y);
    // findData always finds today's year, since the list was just made to contain it.
    m_year->setCurrentIndex(m_year->findData(today.year()));
    m_month = new QComboBox(strip);
    m_month->setObjectName(QStringLiteral("CBMonth"));
    for (int m = 1; m <= 12; ++m) m_month->addItem(QStringLiteral("%1月").arg(m), m);
    m_month->setCurrentIndex(today.month() - 1);

    auto* personLabel = new QLabel(QStringLiteral("选择人员："), strip);
    m_person = new QComboBox(strip);
    m_person->setObjectName(QStringLiteral("CBPerson"));
    m_person->setMinimumContentsLength(10);
    // Each item shows the person's name and carries the person's id as data; the filter uses the
    // id.
    for (const auto& p : engine::LoadQueryPeople(m_session.connection())) m_person->addItem(Utf8(p.name), Utf8(p.id));
    // Everybody for an administrator; the user himself otherwise, the list
    // fixed unless he may look at other people's records.
    const engine::PersonChoice start = engine::StartingPersonChoice(m_session.CurrentUser);
    // findText returns -1 when the starting name is not listed; qMax turns that into the first
    // item.
    m_person->setCurrentIndex(qMax(0, m_person->findText(Utf8(start.name))));
    m_person->setEnabled(start.changeable);
    personLabel->setBuddy(m_person);
    m_byLinePerson = new QRadioButton(QStringLiteral("按收支填写人查询"), strip);
    m_byLinePerson->setObjectName(QStringLiteral("RBLinePerson"));
    m_byHolder = new QRadioButton(QStringLiteral("按帐户对应人查询"), strip);
    m_byHolder->setObjectName(QStringLiteral("RBAccountHolder"));
    m_byHolder->setChecked(true);

    row->addWidget(m_year);
    row->addWidget(m_month);
    row->addSpacing(16);
    row->addWidget(personLabel);
    row->addWidget(m_person);
    row->addSpacing(16);
    row->addWidget(m_byLinePerson);
    row->addWidget(m_byHolder);
    row->addStretch(1);
    addHeader(strip);

    // The connections come only after every box has its starting index, so filling the boxes
    // starts no summary before m_chart exists.
    auto refresh = [this] { runSummary(); };
    connect(m_year, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_month, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_person, &QComboBox::currentIndexChanged, this, refresh);
    // Either button's toggle fires for both; the one turned on runs it.
    connect(m_byLinePerson, &QRadioButton::toggled, this, [this](bool on) { if (on) runSummary(); });
    connect(m_byHolder, &QRadioButton::toggled, this, [this](bool on) { if (on) runSummary(); });
}

engine::PersonTie DailySummaryWindow::tie() const
{
    return m_byLinePerson->isChecked() ? engine::PersonTie::LinePerson : engine::PersonTie::AccountHolder;
}

std::vector<QVariantList> DailySummaryWindow::loadRows()
{
    m_days.clear();   // a month that cannot be read shows no stale days
    engine::DailySummaryFilter filter;
    // The filter takes the boxes' item data (the numbers and the person id), not their display
    // text.
    filter.year = m_year->currentData().toInt();
    filter.month = m_month->currentData().toInt();
    filter.kind = m_kind;
    filter.personKey = Std(m_person->currentData().toString());
    filter.tie = tie();
    m_days = engine::QueryDailySummary(m_session.connection(), filter, m_session.CurrentUser);
    // The row's hidden id is "1", followed by exactly as many day values as the query returned.
    QVariantList row{QStringLiteral("1")};
    for (engine::Money day : m_days) row << QVariant::fromValue(day);
    return {row};
}

void DailySummaryWindow::runSummary()
{
    // Column 1 (day 1) is the default when nothing is current yet.
    const int column = grid()->currentIndex().isValid() ? grid()->currentIndex().column() : 1;
    reload();
    showDays();
    // Stay on the same day, or on the month's last one when it has fewer.
    if (model()->rowCount() > 0)
        grid()->setCurrentIndex(model()->index(0, qBound(1, column, qMax(1, dayCount()))));
}

void DailySummaryWindow::showDays()
{
    QStringList labels;
    std::vector<double> values;
    for (int d = 1; d <= MaxDays; ++d) {
        // With no days read, every day column is hidden.
        grid()->setColumnHidden(d, d > dayCount());
        if (d > dayCount()) continue;
        // At least six characters wide, wider where a total needs it.
        grid()->setColumnWidthChars(d, 6);
        const int narrowest = grid()->columnWidth(d);
        grid()->resizeColumnToContents(d);
        if (grid()->columnWidth(d) < narrowest) grid()->setColumnWidth(d, narrowest);
        labels << QStringLiteral("%1日").arg(d);
        // The index d - 1 is in range because d never exceeds dayCount here.
        values.push_back(m_days[static_cast<std::size_t>(d - 1)].toDouble());
    }
    const QColor colour = m_kind == engine::DailyKind::Income ? QColor(0, 128, 0) : QColor(192, 0, 0);
    // An empty month clears the chart instead of drawing a line with no points.
    if (labels.isEmpty()) m_chart->clear();
    else m_chart->showLine(labels, values, QStringLiteral("结 余"), colour);
}

void DailySummaryWindow::showDetail()
{
    const QModelIndex current = grid()->currentIndex();
    // Rejects the hidden id column and any column past the month's last day.
    if (!current.isValid() || current.column() < 1 || current.column() > dayCount()) return;
    // Gives unpadded text such as "2024-3-5"; ShowDayLines normalizes it for the heading and
    // passes it unchanged to the query.
    const QString day = QStringLiteral("%1-%2-%3")
                            .arg(m_year->currentData().toInt())
                            .arg(m_month->currentData().toInt())
                            .arg(current.column());
    ShowDayLines(m_session, day, m_person->currentData().toString(), tie(),
                 QString::fromLatin1(engine::DailyKindPrefix(m_kind)) + QLatin1Char('%'), this);
}

} // namespace ui
