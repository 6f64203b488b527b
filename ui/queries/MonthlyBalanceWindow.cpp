/*
 * Shows one year of month rows (income, expenses, transfers, balance) in a grid, draws two charts
 * from the same query, and opens a month's flow lines for the chosen cell. The constructor builds
 * the toolbar, filter strip, footer and charts, then calls reload, which reaches loadRows.
 * loadRows reads the year, person, tie and account controls into an engine filter, fills the grid
 * rows and redraws both charts. Filter changes and the refresh action go through reloadAndSelect
 * with the current id, and showDetail maps the current column to line kinds.
 */
#include "ui/queries/MonthlyBalanceWindow.h"

#include "engine/shell/Session.h"
#include "ui/kit/ChartPanel.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/queries/FlowOpeners.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui {

namespace {

// Column order must match the Column enum, ColMonth through ColBalance, because loadRows pushes
// each row's values in this order and the footer and showDetail address cells by those enum
// values.
std::vector<GridColumn> monthColumns()
{
    return {GridColumn::text(QStringLiteral("yue1"), QStringLiteral("月份"), 12),
            GridColumn::money(QStringLiteral("shouru"), QStringLiteral("本月收入"), 12),
            GridColumn::money(QStringLiteral("zhichu"), QStringLiteral("本月支出"), 12),
            GridColumn::money(QStringLiteral("zhuanz"), QStringLiteral("本月转入/出"), 12),
            GridColumn::money(QStringLiteral("jieyu"), QStringLiteral("本月结余"), 12)};
}

} // namespace

// The window's object name, set in the constructor and passed to OpenOrRaise by the command
// registration.
QString MonthlyBalanceWindowName()
{
    return QStringLiteral("Fbalance");
}

// showDetail stops on an empty list, so a double click on any other column does nothing.
QStringList MonthlyDetailKinds(int column)
{
    switch (column) {
    case MonthlyBalanceWindow::ColBalance: return {QStringLiteral("SRH"), QStringLiteral("XFH")};
    case MonthlyBalanceWindow::ColIncome: return {QStringLiteral("SRH")};
    case MonthlyBalanceWindow::ColExpense: return {QStringLiteral("XFH")};
    default: return {};
    }
}

MonthlyBalanceWindow::MonthlyBalanceWindow(engine::Session& session, QWidget* parent)
    : ListWindowFrame(monthColumns(), ColMonth, ColMonth, parent), m_session(session)
{
    setObjectName(MonthlyBalanceWindowName());
    setWindowTitle(QStringLiteral("每月结余表"));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_QUERY,BMP_CALC,BMP_ADJUST,BMP_EXCEL,BMP_PRINT,BMP_EXIT"));
    // Padding to six keeps icons[0] to icons[5] valid even if fewer images load; any missing ones
    // become null icons.
    icons.resize(6);
    addToolAction(QStringLiteral("刷新(&R)"), icons[0], QStringLiteral("TBRefresh"), [this] { reloadAndSelect(currentId()); });
    addCalculatorAction(icons[1]);
    addToolAction(QStringLiteral("查看明细(&M)"), icons[2], QStringLiteral("TBDetail"), [this] { showDetail(); });
    addExportAction(icons[3]);
    addPrintAction(icons[4], QPageLayout::Portrait);
    addCloseAction(icons[5]);
    showTitlePanel();
    buildFilters();

    SetTotalsFooter(grid(), ColMonth, {ColIncome, ColExpense, ColTransfer, ColBalance});
    grid()->setToolTip(QStringLiteral("鼠标双击察看明细"));
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this] { showDetail(); });

    auto* charts = new QWidget(this);
    charts->setObjectName(QStringLiteral("Charts"));
    auto* column = new QVBoxLayout(charts);
    column->setContentsMargins(0, 0, 0, 0);
    m_bars = new ChartPanel(QStringLiteral("各月收支对照表"), charts);
    m_bars->setObjectName(QStringLiteral("DBChart1"));
    m_line = new ChartPanel(QStringLiteral("月结余曲线"), charts);
    m_line->setObjectName(QStringLiteral("DBChart2"));
    column->addWidget(m_bars, 1);
    column->addWidget(m_line, 1);
    addPanelBeside(grid(), charts, 640);

    // A lambda, so the heading reads the person and account texts at print time, not at
    // construction.
    setPrintHeading([this] {
        return QStringLiteral("    人员：") + m_person->currentText() + QStringLiteral("    帐户：") + m_account->currentText();
    });
    // Runs last because loadRows reads every filter control and clears both charts. buildFilters
    // connects the filters' signals only after their start values are set, so setup triggers no
    // extra reloads.
    reload();
}

void MonthlyBalanceWindow::buildFilters()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("FilterStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);

    auto* yearLabel = new QLabel(QStringLiteral("选择查询年："), strip);
    m_year = new QSpinBox(strip);
    m_year->setObjectName(QStringLiteral("SEYear"));
    // setValue clamps to this range, so a current year outside the engine's bounds starts on the
    // nearest bound.
    m_year->setRange(engine::MonthlyFirstYear, engine::MonthlyLastYear);
    m_year->setGroupSeparatorShown(false);
    m_year->setValue(QDate::currentDate().year());
    yearLabel->setBuddy(m_year);

    auto* personLabel = new QLabel(QStringLiteral("选择人员："), strip);
    m_person = new QComboBox(strip);
    m_person->setObjectName(QStringLiteral("CBPerson"));
    m_person->setMinimumContentsLength(8);
    personLabel->setBuddy(m_person);
    // Item text is the name and item data the id; loadRows sends the id as personKey, while the
    // print heading and showDetail use the shown name.
    for (const auto& p : engine::LoadQueryPeople(m_session.connection()))
        m_person->addItem(Utf8(p.name), Utf8(p.id));
    // An administrator starts on everybody, anybody else on himself; the list
    // is fixed for a user without the query right (the engine holds him to
    // his own lines in any case).
    const engine::PersonChoice start = engine::StartingPersonChoice(m_session.CurrentUser);
    // findText yields -1 when the starting name is not in the list, and qMax turns that into the
    // first entry.
    m_person->setCurrentIndex(qMax(0, m_person->findText(Utf8(start.name))));
    m_person->setEnabled(start.changeable);

    m_linePerson = new QRadioButton(QStringLiteral("按收支填写人查询"), strip);
    m_linePerson->setObjectName(QStringLiteral("RBLinePerson"));
    m_holder = new QRadioButton(QStringLiteral("按帐户对应人查询"), strip);
    m_holder->setObjectName(QStringLiteral("RBHolder"));
    m_holder->setChecked(true);
    // A QButtonGroup is exclusive by default, so only one tie is checked at a time; the holder tie
    // starts checked.
    auto* ties = new QButtonGroup(strip);
    ties->addButton(m_linePerson);
    ties->addButton(m_holder);

    // Every account counts: the account choice exists but stays hidden on "所有".
    auto* accountLabel = new QLabel(QStringLiteral("选择帐户："), strip);
    m_account = new QComboBox(strip);
    m_account->setObjectName(QStringLiteral("CBAccount"));
    // This is the only entry, so currentData is always engine::AllKey and the account filter never
    // narrows the query.
    m_account->addItem(Utf8(engine::AllName), QString::fromLatin1(engine::AllKey));
    accountLabel->hide();
    m_account->hide();

    row->addWidget(yearLabel);
    row->addWidget(m_year);
    row->addSpacing(16);
    row->addWidget(personLabel);
    row->addWidget(m_person);
    row->addSpacing(16);
    row->addWidget(m_linePerson);
    row->addWidget(m_holder);
    row->addWidget(accountLabel);
    row->addWidget(m_account);
    row->addStretch(1);
    addHeader(strip);

    auto refresh = [this] { reloadAndSelect(currentId()); };
    connect(m_year, &QSpinBox::valueChanged, this, refresh);
    connect(m_person, &QComboBox::currentIndexChanged, this, refresh);
    // Switching the radio pair emits buttonToggled twice, once for the button turning off and once
    // for the one turning on; only the second reloads.
    connect(ties, &QButtonGroup::buttonToggled, this, [refresh](QAbstractButton*, bool on) {
        if (on) refresh();
    });
}

std::vector<QVariantList> MonthlyBalanceWindow::loadRows()
{
    // A query that fails leaves empty charts, never the last year's.
    m_bars->clear();
    m_line->clear();
    // The year, the person id, the tie chosen by the radio pair and the account key make up the
    // filter; the session's current user goes to the query alongside it.
    engine::MonthlyBalanceFilter filter;
    filter.year = m_year->value();
    filter.personKey = Std(m_person->currentData().toString());
    filter.tie = m_holder->isChecked() ? engine::PersonTie::AccountHolder : engine::PersonTie::LinePerson;
    filter.accountKey = Std(m_account->currentData().toString());
    const auto months = engine::QueryMonthlyBalance(m_session.connection(), filter, m_session.CurrentUser);

    std::vector<QVariantList> rows;
    QStringList labels;
    std::vector<double> income, expense, balance;
    for (const auto& m : months) {
        // Each month adds one grid row in Column order, and the labels and three series grow in
        // step, so chart index i matches grid row i; for example, monthNumber 3 gives the label
        // "3月".
        rows.push_back({Utf8(m.month), QVariant::fromValue(m.income), QVariant::fromValue(m.expense),
                        QVariant::fromValue(m.transfer), QVariant::fromValue(m.balance)});
        // The year stands in the year box: the charts name the month alone,
        // so that twelve labels fit under the bars.
        labels << QStringLiteral("%1月").arg(m.monthNumber);
        income.push_back(m.income.toDouble());
        expense.push_back(m.expense.toDouble());
        balance.push_back(m.balance.toDouble());
    }
    m_bars->showBars(labels, {{QStringLiteral("收 入"), QColor(0, 160, 0), income},
                              {QStringLiteral("支 出"), QColor(210, 0, 0), expense}},
                     true);
    m_line->showLine(labels, balance, QStringLiteral("结 余"));
    return rows;
}

void MonthlyBalanceWindow::showDetail()
{
    const QModelIndex current = grid()->currentIndex();
    // Nothing happens without a current cell or with an empty grid.
    if (!current.isValid() || model()->rowCount() == 0) return;
    const QStringList kinds = MonthlyDetailKinds(current.column());
    if (kinds.isEmpty()) return;
    // The flow opens for the row's month text, the person's shown name, whether the holder tie is
    // on, and the column's kinds.
    ShowFlowModal(m_session, FlowMode::Month, model()->text(current.row(), ColMonth), m_person->currentText(),
                  m_holder->isChecked(), kinds, QString(), this);
}

} // namespace ui
