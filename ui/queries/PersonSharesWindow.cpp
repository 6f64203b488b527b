/*
 * Shows income and expense totals per person for a date range: an upper and a lower list, each
 * with a share column, a totals footer and a pie beside it. One engine query in loadRows yields
 * both lists. The income rows are returned to the frame, and the expense rows are kept in
 * m_expenseRows, which loadLowerRows hands back. The helper fill turns a list into grid rows and
 * redraws its pie. Either date change reloads through reloadAndSelect.
 */
#include "ui/queries/PersonSharesWindow.h"

#include "engine/queries/PersonShares.h"
#include "engine/shell/Session.h"
#include "ui/kit/ChartPanel.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace ui {

namespace {

// The income flag only swaps column captions; both lists use the same fields, so fill serves both
// pages.
std::vector<GridColumn> shareColumns(bool income)
{
    return {GridColumn::text(QStringLiteral("UserName"), QStringLiteral("姓名"), 16),
            GridColumn::money(QStringLiteral("Rmoney"), income ? QStringLiteral("收入汇总") : QStringLiteral("支出汇总"), 12),
            GridColumn::money(QStringLiteral("moneyPercent"),
                              income ? QStringLiteral("占总收入比例") : QStringLiteral("占总支出比例"), 12)};
}

// The rows of one list and the slices of its pie.
std::vector<QVariantList> fill(const engine::PersonShareList& list, ChartPanel* pie)
{
    std::vector<QVariantList> rows;
    std::vector<ChartPanel::Slice> slices;
    for (const auto& r : list.rows) {
        // The share is shown and summed with the amounts' two decimals.
        rows.push_back({Utf8(r.name), QVariant::fromValue(r.amount), QVariant::fromValue(engine::Money::fromDouble(r.percent))});
        slices.push_back({Utf8(r.name), r.amount.toDouble()});
    }
    // Each person becomes one slice, sized by the amount rather than the percent.
    pie->showPie(slices);
    return rows;
}

// Dates show in the long format of the Chinese locale, whatever the system locale is.
QDateEdit* dateBox(QWidget* parent, const char* name, const QDate& date)
{
    auto* box = new QDateEdit(date, parent);
    box->setObjectName(QString::fromLatin1(name));
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    box->setLocale(chinese);
    box->setDisplayFormat(chinese.dateFormat(QLocale::LongFormat));
    box->setCalendarPopup(true);
    return box;
}

} // namespace

QString PersonSharesWindowName()
{
    return QStringLiteral("Fszperson");
}

PersonSharesWindow::PersonSharesWindow(engine::Session& session, QWidget* parent)
    : ListWindowFrame(shareColumns(true), ColName, ColName, parent), m_session(session)
{
    setObjectName(PersonSharesWindowName());
    setWindowTitle(QStringLiteral("收支比例分析"));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_QUERY,BMP_CALC,BMP_EXCEL,BMP_PRINT,BMP_EXIT"));
    // Padded to five so each indexed icon exists even if fewer images load.
    icons.resize(5);
    addToolAction(QStringLiteral("刷新(&R)"), icons[0], QStringLiteral("TBRefresh"), [this] { reloadAndSelect(currentId()); });
    addCalculatorAction(icons[1]);
    addPagesExportAction(icons[2], QStringLiteral("导出收入比列"), QStringLiteral("导出支出比例"));
    addPagesPrintAction(icons[3], QStringLiteral("打印收入比例"), QStringLiteral("打印支出比例"), QPageLayout::Portrait);
    addCloseAction(icons[4]);
    showTitlePanel();
    buildFilters();
    // Adds the lower page with the expense captions from shareColumns.
    addLowerPage(shareColumns(false), QStringLiteral("收入比例："), QStringLiteral("支出比例："));
    // Both grids get the same footer: the label under the name column and sums of amounts and
    // shares.
    for (DataGrid* g : {grid(), lowerGrid()}) SetTotalsFooter(g, ColName, {ColAmount, ColPercent});

    m_incomePie = new ChartPanel(QStringLiteral("各成员收入比例"), this);
    m_incomePie->setObjectName(QStringLiteral("DBChart1"));
    m_expensePie = new ChartPanel(QStringLiteral("各成员支出比例"), this);
    m_expensePie->setObjectName(QStringLiteral("DBChart2"));
    addPanelBeside(grid(), m_incomePie, 560);
    addPanelBeside(lowerGrid(), m_expensePie, 560);

    setPrintHeading([this] {
        return QStringLiteral("    开始日期：") + m_start->date().toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral("    结束日期：") + m_end->date().toString(QStringLiteral("yyyy-MM-dd"));
    });
    // Runs after both pies exist because loadRows clears them before querying.
    reload();
}

void PersonSharesWindow::buildFilters()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("FilterStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    auto* startLabel = new QLabel(QStringLiteral("开始日期："), strip);
    m_start = dateBox(strip, "DEStart", QDate(2009, 1, 1));
    startLabel->setBuddy(m_start);
    auto* endLabel = new QLabel(QStringLiteral("结束日期："), strip);
    m_end = dateBox(strip, "DEEnd", QDate::currentDate());
    endLabel->setBuddy(m_end);
    row->addWidget(startLabel);
    row->addWidget(m_start);
    row->addSpacing(16);
    row->addWidget(endLabel);
    row->addWidget(m_end);
    row->addStretch(1);
    addHeader(strip);
    auto refresh = [this] { reloadAndSelect(currentId()); };
    // Each date change reloads, keeping the current row through currentId.
    connect(m_start, &QDateEdit::dateChanged, this, refresh);
    connect(m_end, &QDateEdit::dateChanged, this, refresh);
}

std::vector<QVariantList> PersonSharesWindow::loadRows()
{
    // A range that cannot be read leaves both lists and pies empty.
    m_expenseRows.clear();
    m_incomePie->clear();
    m_expensePie->clear();
    // Dates go to the engine as yyyy-MM-dd text; the single result carries both the income and the
    // expense list.
    const auto shares = engine::QueryPersonShares(m_session.connection(), Std(m_start->date().toString(QStringLiteral("yyyy-MM-dd"))),
                                                  Std(m_end->date().toString(QStringLiteral("yyyy-MM-dd"))));
    // The expense rows are stored before the income rows are returned, so loadLowerRows finds them
    // filled by this same query.
    m_expenseRows = fill(shares.expense, m_expensePie);
    return fill(shares.income, m_incomePie);
}

} // namespace ui
