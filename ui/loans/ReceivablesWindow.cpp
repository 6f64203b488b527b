/*
 * Builds the read-only receivables window: two grid pages whose titles depend on the mode, a
 * filter strip where any change reloads, and a detail view per line. The frame calls loadRows,
 * which runs one engine query for both pages; it returns the upper rows and keeps the lower ones
 * in m_lowerRows for loadLowerRows. The column order in pageColumns must match the Column enum and
 * the field order in gridRows, because the footers, the detail lookup and the frame all index by
 * those enum values.
 */
#include "ui/loans/ReceivablesWindow.h"

#include "engine/shell/Session.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/loans/LoanDetailDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace ui {

namespace {

using engine::ReceivablesMode;

// The titles of one page: mode 1 lists loans on both pages, mode 2
// prepayments received (upper) or made (lower).
std::vector<GridColumn> pageColumns(ReceivablesMode mode, bool upper)
{
    // The loan titles serve both pages in loans mode. Otherwise the page chooses the received or
    // paid title; for example, title("借款金额", "预收金额", "预付金额") gives 预付金额 on the lower prepayments
    // page.
    const bool loans = mode == ReceivablesMode::LoansAndItems;
    auto title = [&](const char* loan, const char* received, const char* paid) {
        return QString::fromUtf8(loans ? loan : upper ? received : paid);
    };
    GridColumn paydate = GridColumn::date(QStringLiteral("Paydate"), QStringLiteral("计划还款日期"), 12);
    // The planned repayment day only applies to loans, so it is hidden on the prepayment pages.
    paydate.hidden = !loans;
    GridColumn linkman = GridColumn::text(QStringLiteral("Linkman"), QStringLiteral("客商名称"), 20);
    linkman.hidden = true;   // contacts are not kept in this edition
    return {GridColumn::text(QStringLiteral("recordid"), title("借款单号", "预收单号", "预付单号"), 12),
            GridColumn::text(QStringLiteral("recordtype"), title("借款类型", "预收类型", "预付类型"), 28),
            GridColumn::hiddenField(QStringLiteral("TypeId")),
            GridColumn::money(upper ? QStringLiteral("Rmoney1") : QStringLiteral("Rmoney"),
                              title("借款金额", "预收金额", "预付金额"), 12),
            GridColumn::money(QStringLiteral("Payje"), title("还款金额", "冲抵金额", "冲抵金额"), 12),
            GridColumn::money(upper ? QStringLiteral("Rye1") : QStringLiteral("Rye"), title("余额", "预收余额", "预付余额"), 12),
            GridColumn::hiddenField(QStringLiteral("BankId")),
            GridColumn::date(QStringLiteral("Rdate"), title("借款日期", "登记日期", "登记日期"), 12),
            paydate,
            GridColumn::hiddenField(QStringLiteral("userid")),
            GridColumn::hiddenField(QStringLiteral("Customer")),
            GridColumn::hiddenField(QStringLiteral("TreeNodeID")),
            GridColumn::text(QStringLiteral("remark"), QStringLiteral("备  注"), 28),
            linkman};
}

std::vector<QVariantList> gridRows(const std::vector<engine::ReceivableRow>& rows)
{
    std::vector<QVariantList> out;
    out.reserve(rows.size());
    // Values are pushed in Column enum order. Reordering this list without the columns would shift
    // every column the footers and the detail lookup read.
    for (const auto& r : rows)
        out.push_back({Utf8(r.recordid), Utf8(r.recordtype), Utf8(r.TypeId), QVariant::fromValue(r.amount),
                       QVariant::fromValue(r.Payje), QVariant::fromValue(r.balance), Utf8(r.BankId), Utf8(r.Rdate),
                       Utf8(r.Paydate), Utf8(r.userid), Utf8(r.Customer), Utf8(r.TreeNodeID), Utf8(r.remark),
                       Utf8(r.Linkman)});
    return out;
}

} // namespace

QString ReceivablesWindowName(ReceivablesMode mode)
{
    // The mode is cast to its integer. The same string is set as the window's object name in the
    // constructor and is used by the commands to find an open window, so the two uses must stay
    // identical.
    return QStringLiteral("FloanQuery%1").arg(static_cast<int>(mode));
}

ReceivablesWindow::ReceivablesWindow(engine::Session& session, ReceivablesMode mode, QWidget* parent)
    : ListWindowFrame(pageColumns(mode, true), ColRecordId, ColRecordId, parent), m_session(session), m_mode(mode)
{
    const bool loans = mode == ReceivablesMode::LoansAndItems;
    setObjectName(ReceivablesWindowName(mode));
    setWindowTitle(Utf8(engine::ReceivablesCaption(mode)));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_QUERY,BMP_CALC,BMP_ADJUST,BMP_EXCEL,BMP_PRINT,BMP_EXIT"));
    // Resizing to six keeps icons[0] to icons[5] valid even if fewer pictures load; any missing
    // one is a null icon.
    icons.resize(6);
    // Refresh reloads and then reselects the record that was current, so the selection survives
    // when that record is still listed.
    addToolAction(QStringLiteral("刷新(&R)"), icons[0], QStringLiteral("TBRefresh"), [this] { reloadAndSelect(currentId()); });
    addCalculatorAction(icons[1]);
    addToolAction(QStringLiteral("查看明细(&M)"), icons[2], QStringLiteral("TBDetail"), [this] { showDetail(activeGrid()); });
    const QString upperPage = loans ? QStringLiteral("应收欠款") : QStringLiteral("预收账款");
    const QString lowerPage = loans ? QStringLiteral("应付欠款") : QStringLiteral("预付账款");
    addPagesExportAction(icons[3], QStringLiteral("导出") + upperPage, QStringLiteral("导出") + lowerPage);
    addPagesPrintAction(icons[4], QStringLiteral("打印") + upperPage, QStringLiteral("打印") + lowerPage);
    addCloseAction(icons[5]);
    showTitlePanel();
    buildFilters();
    // The lower page must exist before the loops below, which reach it through lowerGrid().
    addLowerPage(pageColumns(mode, false), upperPage, lowerPage);
    for (DataGrid* g : {grid(), lowerGrid()})
        SetTotalsFooter(g, ColRecordId, {ColAmount, ColPayje, ColBalance});
    // The heading is built at print time, so it names the person the filter shows at that moment.
    setPrintHeading([this] { return QStringLiteral("    登记人：") + m_person->currentText(); });
    for (DataGrid* g : {grid(), lowerGrid()})
        connect(g, &QAbstractItemView::doubleClicked, this, [this, g] { showDetail(g); });
    // The filters are built before this first load, because loadRows reads every filter widget.
    reload();
}

void ReceivablesWindow::buildFilters()
{
    const bool loans = m_mode == ReceivablesMode::LoansAndItems;
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("FilterStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    auto* personLabel = new QLabel(loans ? QStringLiteral("借 款 人：") : QStringLiteral("填写人："), strip);
    m_person = new QComboBox(strip);
    m_person->setObjectName(QStringLiteral("CBPerson"));
    m_person->setMinimumContentsLength(10);
    const auto& user = m_session.CurrentUser;
    for (const auto& p : engine::LoadReceivablesPeople(m_session.connection(), user))
        m_person->addItem(Utf8(p.name), Utf8(p.id));
    // Everybody for an administrator; the user himself otherwise, the box fixed
    // unless he may view other people's records.
    m_person->setCurrentIndex(user.IsAdmin ? 0 : qMax(0, m_person->findData(Utf8(user.UserId))));
    m_person->setEnabled(user.IsAdmin || user.CanQuery);
    personLabel->setBuddy(m_person);

    // Contacts are not kept in this edition: the box holds "所有" and stays hidden.
    auto* linkLabel = new QLabel(QStringLiteral("客商名称："), strip);
    m_link = new QComboBox(strip);
    m_link->setObjectName(QStringLiteral("CBLink"));
    // AllKey is the only choice, so the query always receives it as the link key.
    m_link->addItem(QStringLiteral("所有"), QString::fromLatin1(engine::AllKey));
    linkLabel->hide();
    m_link->hide();

    m_overdue = new QCheckBox(QStringLiteral("过滤已逾期"), strip);
    m_overdue->setObjectName(QStringLiteral("CBOverdue"));
    // In prepayment mode the overdue box is hidden and stays unchecked, so loadRows passes false.
    m_overdue->setVisible(loans);
    m_viewAll = new QCheckBox(QStringLiteral("查看所有"), strip);
    m_viewAll->setObjectName(QStringLiteral("CBViewAll"));

    row->addWidget(personLabel);
    row->addWidget(m_person);
    row->addSpacing(16);
    row->addWidget(linkLabel);
    row->addWidget(m_link);
    row->addWidget(m_overdue);
    row->addSpacing(16);
    row->addWidget(m_viewAll);
    row->addStretch(1);
    addHeader(strip);

    // Each filter change reloads and keeps the selected record where possible. These connections
    // are made after the person box gets its starting index, so that first selection triggers no
    // reload before the lower page exists.
    auto refresh = [this] { reloadAndSelect(currentId()); };
    connect(m_person, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_link, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_overdue, &QCheckBox::toggled, this, refresh);
    connect(m_viewAll, &QCheckBox::toggled, this, refresh);
}

std::vector<QVariantList> ReceivablesWindow::loadRows()
{
    m_lowerRows.clear();   // a list that cannot be read keeps no stale rows below either
    engine::ReceivablesFilter filter;
    filter.mode = m_mode;
    filter.viewAll = m_viewAll->isChecked();
    filter.overdueOnly = m_overdue->isChecked();
    filter.personKey = Std(m_person->currentData().toString());
    filter.linkKey = Std(m_link->currentData().toString());
    const auto lists = engine::QueryReceivables(m_session.connection(), filter, m_session.CurrentUser);
    // loadLowerRows only returns this copy, so the lower page always reflects the latest loadRows
    // call.
    m_lowerRows = gridRows(lists.lower);
    return gridRows(lists.upper);
}

void ReceivablesWindow::showDetail(DataGrid* grid)
{
    // Nothing opens without a current cell or with a blank number. The id is trimmed, so a number
    // made only of spaces counts as none.
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return;
    const QString id = grid->gridModel()->text(current.row(), ColRecordId).trimmed();
    if (id.isEmpty()) return;
    ShowLoanDetail(m_session, id, this);
}

} // namespace ui
