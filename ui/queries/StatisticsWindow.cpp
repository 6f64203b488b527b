/*
 * Analyses income or expenses by category. A read-only category tree picks a node, the breakdown
 * grid lists that node's categories with amounts and shares, and a month grid below lists the
 * current row's monthly amounts; a pie and a bar chart mirror the two grids. runBreakdown calls
 * reload, which reaches loadRows and keeps the result in m_breakdown for the pie, then calls
 * runMonths once; m_filling stops the breakdown grid's row changes from running the months while
 * it is refilled. All queries, the detail and the print heading take their dates, person and
 * account from the same filter controls.
 */
#include "ui/queries/StatisticsWindow.h"

#include "engine/shell/Session.h"
#include "ui/kit/ChartPanel.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/masterdata/CategoryTreeView.h"
#include "ui/queries/CategoryLinesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::StatisticsKind;

const QColor kIncomeColour(0, 150, 0);
const QColor kExpenseColour(210, 0, 0);
// Default start of the date range in the filter strip.
const QDate kFirstDay(2009, 1, 1);

// Picks the income or expense text by kind; the literals are read as UTF-8.
QString kindText(StatisticsKind kind, const char* income, const char* expense)
{
    return QString::fromUtf8(kind == StatisticsKind::Income ? income : expense);
}

std::vector<GridColumn> breakdownColumns(StatisticsKind kind)
{
    // The hidden fields keep the category id and tree code in each row, where openDetail reads the
    // id and runMonths reads the code; the order matches the rows loadRows builds.
    return {GridColumn::hiddenField(QStringLiteral("typeid")),
            GridColumn::text(QStringLiteral("recordtype"), kindText(kind, "收入项目", "支出项目"), 20),
            GridColumn::hiddenField(QStringLiteral("TreeNodeCode")),
            GridColumn::money(QStringLiteral("Rmoney"), kindText(kind, "收入金额", "支出金额"), 12),
            // Shares in percent, shown "0.00" like the amounts.
            GridColumn::money(QStringLiteral("moneyPercent"), QStringLiteral("比例"), 8)};
}

std::vector<GridColumn> monthColumns(StatisticsKind kind)
{
    return {GridColumn::text(QStringLiteral("month"), QStringLiteral("月份"), 20),
            GridColumn::money(QStringLiteral("Rmoney"), kindText(kind, "收入金额", "支出金额"), 12)};
}

// "合计:" under the label column and the sums on the information colour.
void setFooter(DataGrid* grid, int labelColumn, const std::vector<int>& sumColumns)
{
    grid->setFooterText(labelColumn, QStringLiteral("合计:"));
    for (int column : sumColumns) grid->setFooterSum(column);
    QWidget* footer = grid->footerWidget();
    QPalette palette = footer->palette();
    // The footer's button colour is replaced by the palette's tooltip background colour.
    palette.setColor(QPalette::Button, palette.color(QPalette::ToolTipBase));
    footer->setPalette(palette);
}

QDateEdit* newDateBox(const char* name, const QDate& date, QWidget* parent)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    // Year, month and day with Chinese unit characters, and months and days without leading zeros.
    edit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    return edit;
}

} // namespace

QString StatisticsWindowName(StatisticsKind kind)
{
    return QStringLiteral("FQuery_%1").arg(static_cast<int>(kind));
}

StatisticsWindow::StatisticsWindow(engine::Session& session, StatisticsKind kind, QWidget* parent)
    : ListWindowFrame(breakdownColumns(kind), ColTypeId, ColCaption, parent), m_session(session), m_kind(kind)
{
    setObjectName(StatisticsWindowName(kind));
    setWindowTitle(Utf8(engine::StatisticsCaption(kind)));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_QUERY,BMP_CALC,BMP_EXCEL,BMP_PRINT,BMP_EXIT"));
    icons.resize(5);
    // Refresh reruns the whole breakdown rather than reloadAndSelect, so the month grid and both
    // charts follow.
    addToolAction(QStringLiteral("刷新(&R)"), icons[0], QStringLiteral("TBRefresh"), [this] { runBreakdown(); });
    addCalculatorAction(icons[1]);
    addExportAction(icons[2]);
    addPrintAction(icons[3], QPageLayout::Portrait);
    addCloseAction(icons[4]);
    setPrintHeading([this] { return printHeading(); });
    showTitlePanel();

    buildFilters();
    buildTree();
    setSidePanel(m_treeView, 190);
    // buildGridArea creates the month grid and the check box, so the footers and connections below
    // must come after this call.
    surroundGrid([this](DataGrid* g) { return buildGridArea(g); });
    // Tree, grids and charts share a window of 1280 pixels as 190 : 560 : 530.
    if (auto* sides = findChild<QSplitter*>(QStringLiteral("Splitter1"))) sides->setSizes({190, 1090});
    if (auto* area = findChild<QSplitter*>(QStringLiteral("AreaSplitter"))) area->setSizes({560, 530});
    setFooter(grid(), ColCaption, {ColAmount, ColPercent});
    setFooter(m_monthGrid, ColMonth, {ColMonthAmount});

    // Row changes in the breakdown grid rerun the months, except while runBreakdown is refilling
    // it.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_filling) runMonths();
    });
    for (DataGrid* g : {grid(), m_monthGrid}) {
        g->setToolTip(QStringLiteral("鼠标双击察看明细"));
        // Both grids open the detail of the breakdown grid's current row; the month grid's own
        // current row is not read.
        connect(g, &QAbstractItemView::doubleClicked, this, [this] { openDetail(); });
    }
    // Picking a tree node, changing a date, person or account, or toggling 跨类统计 reruns the
    // breakdown.
    connect(m_treeView, &QTreeWidget::currentItemChanged, this, [this] { runBreakdown(); });
    auto rerun = [this] { runBreakdown(); };
    connect(m_start, &QDateEdit::dateChanged, this, rerun);
    connect(m_end, &QDateEdit::dateChanged, this, rerun);
    connect(m_person, &QComboBox::currentIndexChanged, this, rerun);
    connect(m_account, &QComboBox::currentIndexChanged, this, rerun);
    connect(m_across, &QCheckBox::toggled, this, rerun);

    // The first node (the whole tree) is selected, which runs the breakdown.
    if (m_treeView->topLevelItemCount() > 0) m_treeView->setCurrentItem(m_treeView->topLevelItem(0));
    m_treeView->setFocus();
}

void StatisticsWindow::buildFilters()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("FilterStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    // Adds a buddy label, the field and a 12-pixel gap to the row.
    auto labelled = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, strip);
        label->setBuddy(field);
        row->addWidget(label);
        row->addWidget(field);
        row->addSpacing(12);
    };
    m_start = newDateBox("DTStart", kFirstDay, strip);
    m_end = newDateBox("DTEnd", QDate::currentDate(), strip);

    engine::Database& db = m_session.connection();
    m_person = new QComboBox(strip);
    m_person->setObjectName(QStringLiteral("CBPerson"));
    m_person->setMinimumContentsLength(8);
    for (const auto& p : engine::LoadQueryPeople(db)) m_person->addItem(Utf8(p.name), Utf8(p.id));
    // Everybody for an administrator; anybody else starts on himself, fixed
    // unless he has the query right (the engine holds the same rule).
    const engine::PersonChoice start = engine::StartingPersonChoice(m_session.CurrentUser);
    // findText gives -1 when the starting name is missing, and qMax falls back to the first entry.
    m_person->setCurrentIndex(qMax(0, m_person->findText(Utf8(start.name))));
    m_person->setEnabled(start.changeable);

    m_account = new QComboBox(strip);
    m_account->setObjectName(QStringLiteral("CBAccount"));
    m_account->setMinimumContentsLength(8);
    // Item data holds the account id, which currentFilter sends as accountKey.
    for (const auto& a : engine::LoadQueryAccounts(db)) m_account->addItem(Utf8(a.name), Utf8(a.id));

    labelled(QStringLiteral("开始日期："), m_start);
    labelled(QStringLiteral("结束日期："), m_end);
    labelled(QStringLiteral("选择人员："), m_person);
    labelled(QStringLiteral("选择帐户："), m_account);
    row->addStretch(1);
    addHeader(strip);
}

void StatisticsWindow::buildTree()
{
    m_treeView = new CategoryTreeView(static_cast<QWidget*>(this));
    m_treeView->setMinimumWidth(140);
    // Loads this kind's category tree into m_categories, which the view then shows read-only with
    // a kind-specific caption.
    engine::LoadCategoryTree(m_categories, m_session.connection(), engine::StatisticsTree(m_kind));
    m_treeView->showReadOnly(m_categories, kindText(m_kind, "所有收入类型", "所有支出类型"));
    // The first two levels open, deeper ones closed.
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it) {
        const engine::CategoryNode* node = CategoryTreeView::nodeOf(*it);
        // A code longer than four characters, such as one of six, collapses; a code of four or
        // fewer keeps the state showReadOnly gave it.
        if (node && node->rec.Code.size() > 4) (*it)->setExpanded(false);
    }
}

// Places the breakdown grid above the month grid in one vertical splitter and the pie above the
// bars in another, with the two side by side in AreaSplitter, whose sizes the constructor sets by
// name.
QWidget* StatisticsWindow::buildGridArea(DataGrid* breakdownGrid)
{
    m_monthModel = new GridModel(monthColumns(m_kind), this);
    m_monthModel->setReadOnly(true);
    m_monthGrid = new DataGrid(this);
    m_monthGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_monthGrid->setModel(m_monthModel);
    m_monthGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_monthGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The month grid is fed only by runMonths through m_monthModel and is never edited.
    m_monthGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* checkStrip = new QWidget(this);
    auto* checkRow = new QHBoxLayout(checkStrip);
    checkRow->setContentsMargins(6, 2, 6, 2);
    m_across = new QCheckBox(QStringLiteral("跨类统计"), checkStrip);
    m_across->setObjectName(QStringLiteral("CBAcross"));
    checkRow->addWidget(m_across);
    checkRow->addStretch(1);

    auto* middle = new QWidget(this);
    auto* middleBox = new QVBoxLayout(middle);
    middleBox->setContentsMargins(0, 0, 0, 0);
    middleBox->setSpacing(0);
    auto* grids = new QSplitter(Qt::Vertical, middle);
    grids->setObjectName(QStringLiteral("GridSplitter"));
    grids->setChildrenCollapsible(false);
    auto* lower = new QWidget(grids);
    auto* lowerBox = new QVBoxLayout(lower);
    lowerBox->setContentsMargins(0, 0, 0, 0);
    lowerBox->setSpacing(0);
    lowerBox->addWidget(checkStrip);
    lowerBox->addWidget(m_monthGrid, 1);
    grids->addWidget(breakdownGrid);
    grids->addWidget(lower);
    grids->setStretchFactor(0, 1);
    grids->setStretchFactor(1, 1);
    middleBox->addWidget(grids);

    m_pie = new ChartPanel(kindText(m_kind, "各收入类型比例图", "各支出类型比例图"), this);
    m_pie->setObjectName(QStringLiteral("PieChart"));
    m_bars = new ChartPanel(kindText(m_kind, "各月收入汇总比较", "各月支出汇总比较"), this);
    m_bars->setObjectName(QStringLiteral("BarChart"));
    auto* charts = new QSplitter(Qt::Vertical, this);
    charts->setObjectName(QStringLiteral("ChartSplitter"));
    charts->setChildrenCollapsible(false);
    charts->addWidget(m_pie);
    charts->addWidget(m_bars);

    auto* area = new QSplitter(Qt::Horizontal, this);
    area->setObjectName(QStringLiteral("AreaSplitter"));
    area->setChildrenCollapsible(false);
    area->addWidget(middle);
    area->addWidget(charts);
    area->setStretchFactor(0, 1);
    area->setStretchFactor(1, 1);
    breakdownGrid->show();
    return area;
}

engine::StatisticsFilter StatisticsWindow::currentFilter() const
{
    engine::StatisticsFilter filter;
    filter.kind = m_kind;
    // Dates go to the engine as yyyy-MM-dd text; person and account go as the ids held in the
    // combo boxes' item data.
    filter.from = Std(m_start->date().toString(QStringLiteral("yyyy-MM-dd")));
    filter.to = Std(m_end->date().toString(QStringLiteral("yyyy-MM-dd")));
    filter.personKey = Std(m_person->currentData().toString());
    filter.accountKey = Std(m_account->currentData().toString());
    return filter;
}

std::vector<QVariantList> StatisticsWindow::loadRows()
{
    // Cleared first, so a query that throws leaves none of the previous node's rows for
    // runBreakdown's pie.
    m_breakdown = {};
    const engine::CategoryNode* node = m_treeView ? m_treeView->currentNode() : nullptr;
    // The current tree node's code, the 跨类统计 box and the current user go to the engine with the
    // filter.
    m_breakdown = engine::QueryCategoryBreakdown(m_session.connection(), currentFilter(), node ? node->rec.Code : "",
                                                 m_across->isChecked(), m_session.CurrentUser);
    std::vector<QVariantList> rows;
    rows.reserve(m_breakdown.rows.size());
    // Rows follow breakdownColumns' order, with the percent stored as Money.
    for (const auto& r : m_breakdown.rows)
        rows.push_back({Utf8(r.typeId), Utf8(r.caption), Utf8(r.code), QVariant::fromValue(r.amount),
                        QVariant::fromValue(engine::Money::fromDouble(r.percent))});
    return rows;
}

void StatisticsWindow::runBreakdown()
{
    // While grid 1 is refilled its row changes run nothing; then its first
    // row becomes current and the months run once for it.
    m_filling = true;
    reload();
    std::vector<ChartPanel::Slice> slices;
    for (const auto& r : m_breakdown.rows) slices.push_back({Utf8(r.caption), r.amount.toDouble()});
    // The pie shows one slice per breakdown row, sized by the amount.
    m_pie->showPie(slices);
    // When there are rows, the first becomes current and selected before runMonths reads it.
    if (model()->rowCount() > 0) {
        grid()->setCurrentIndex(model()->index(0, ColCaption));
        grid()->selectRow(0);
    }
    m_filling = false;
    runMonths();
}

void StatisticsWindow::runMonths()
{
    const QModelIndex current = grid()->currentIndex();
    std::vector<engine::MonthAmount> months;
    // Without a current cell the month list stays empty, so the month grid and bar chart are
    // cleared.
    if (current.isValid()) {
        const std::string code = Std(model()->text(current.row(), ColCode));
        try {
            months = engine::QueryCategoryMonths(m_session.connection(), currentFilter(), code, m_session.CurrentUser);
        } catch (const std::exception& e) {
            // A failing month query is reported and leaves the month side empty instead of showing
            // the previous row's months.
            MessageService::information(this, Utf8(e.what()));
        }
    }
    std::vector<QVariantList> rows;
    QStringList labels;
    std::vector<double> values;
    for (const auto& m : months) {
        rows.push_back({Utf8(m.month), QVariant::fromValue(m.amount)});
        labels << Utf8(m.month);
        values.push_back(m.amount.toDouble());
    }
    m_monthModel->setRows(rows);
    const bool income = m_kind == StatisticsKind::Income;
    // One series over the month texts, green for income and red for expenses.
    m_bars->showBars(labels, {{kindText(m_kind, "收入", "支出"), income ? kIncomeColour : kExpenseColour, values}});
}

void StatisticsWindow::openDetail()
{
    const QModelIndex current = grid()->currentIndex();
    if (!current.isValid()) return;
    // A row with a blank caption opens nothing.
    const QString caption = model()->text(current.row(), ColCaption).trimmed();
    if (caption.isEmpty()) return;
    const QString typeId = model()->text(current.row(), ColTypeId).trimmed();
    // When ShowCategoryLines reports true the detail is done; otherwise the tree is searched.
    if (ShowCategoryLines(m_session, currentFilter(), typeId, caption, this)) return;
    // No lines of its own: a category with sub-categories, shown one level deeper.
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it) {
        const engine::CategoryNode* node = CategoryTreeView::nodeOf(*it);
        if (node && Utf8(node->rec.NodeId) == typeId) {
            // Making the node current fires currentItemChanged, which reruns the breakdown for it;
            // if no node matches the id, nothing changes.
            m_treeView->setCurrentItem(*it);
            m_treeView->scrollToItem(*it);
            return;
        }
    }
}

QString StatisticsWindow::printHeading() const
{
    // Dates as yyyy-MM-dd, then the shown person and account names.
    return QStringLiteral("    开始日期：") + m_start->date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("    结束日期：") + m_end->date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("    人员：") + m_person->currentText() + QStringLiteral("    帐户：") + m_account->currentText();
}

} // namespace ui
