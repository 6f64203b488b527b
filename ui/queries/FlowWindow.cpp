/*
 * Builds the flow window. The header's person or account, period and kind toggles become an
 * engine::FlowFilter, which runQuery passes to RunFlowQuery. The grid reads the shared result
 * lazily through FlowRows, and each row is coloured by its kind. Header changes re-run the query
 * only after m_ready has been set by the first runQuery, so the constructor, fixMonth and
 * fixAccount can set choices without querying. "修改" and double-click open the entry form for the
 * row's kind, subject to a permission check, then re-query and keep the row position. In Account
 * mode every query is followed by a balance check that may offer a correction.
 */
#include "ui/queries/FlowWindow.h"

#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/kit/RowSourceModel.h"
#include "ui/kit/Text.h"
#include "ui/ledger/AdjustmentVoucherDialog.h"
#include "ui/ledger/ExpenseSheet.h"
#include "ui/ledger/IncomeSheet.h"
#include "ui/ledger/TransferSheet.h"
#include "ui/loans/LoanCommands.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::FlowKind;

// The column order must match the Column enum, because FlowRows::value and plainText switch on
// those enum values to fill each column.
std::vector<GridColumn> flowColumns()
{
    // Takes a copy and marks it hidden, so the column stays in the model (and in the search) but
    // is not displayed.
    auto hidden = [](GridColumn c) {
        c.hidden = true;
        return c;
    };
    // The record number, counterparty and ticket number are not shown in this
    // edition; they are still searched.
    return {GridColumn::text(QStringLiteral("Rweek"), QStringLiteral("星期"), 10),
            hidden(GridColumn::text(QStringLiteral("RecordId"), QStringLiteral("单号"), 14)),
            GridColumn::date(QStringLiteral("Rdate"), QStringLiteral("日期"), 12),
            GridColumn::text(QStringLiteral("sztype"), QStringLiteral("收/支"), 10),
            GridColumn::text(QStringLiteral("RecordType"), QStringLiteral("收支类型"), 28),
            GridColumn::money(QStringLiteral("Rmoney"), QStringLiteral("收支金额"), 10),
            GridColumn::money(QStringLiteral("jcje"), QStringLiteral("结存金额"), 10),
            GridColumn::text(QStringLiteral("ShortName"), QStringLiteral("帐户"), 12),
            GridColumn::text(QStringLiteral("Remark"), QStringLiteral("备  注"), 30),
            GridColumn::text(QStringLiteral("UserName"), QStringLiteral("收支人"), 10),
            hidden(GridColumn::text(QStringLiteral("Linkman"), QStringLiteral("客商名称"), 20)),
            hidden(GridColumn::text(QStringLiteral("piaohao"), QStringLiteral("票号"), 16)),
            GridColumn::hiddenField(QStringLiteral("TypeId")),
            GridColumn::hiddenField(QStringLiteral("BankId"))};
}

// Passes the view's length explicitly, so the text needs no terminating zero, and trims
// surrounding spaces from the stored text.
QString trimmedText(std::string_view t)
{
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).trimmed();
}

// The grid's view of a flow result: cells are made when they are drawn.
class FlowRows : public GridRowSource {
public:
    // Shares ownership of the result, so the rows remain valid for as long as the model holds this
    // source, even after the window's m_result is replaced.
    explicit FlowRows(std::shared_ptr<const engine::FlowResult> flow) : m_flow(std::move(flow)) {}

    int rowCount() const override { return static_cast<int>(m_flow->size()); }

    // Cells are built on demand from the result; the row index is taken as a result row, so
    // callers must map grid rows through flowRow first.
    QVariant value(int row, int column) const override
    {
        const auto i = static_cast<std::size_t>(row);
        const engine::FlowRow& r = m_flow->row(i);
        switch (column) {
        case FlowWindow::ColRweek: return QString::fromUtf8(m_flow->weekdayText(i));
        case FlowWindow::ColRecordId: return trimmedText(m_flow->recordId(i));
        case FlowWindow::ColRdate:
            // r.date packs yyyymmdd into one number: 20090315 gives 20090315/10000 = 2009,
            // 200903%100 = 3 and 15, which is 2009-03-15. A zero date gives an empty cell.
            return r.date ? QVariant(QDate(r.date / 10000, r.date / 100 % 100, r.date % 100)) : QVariant();
        case FlowWindow::ColKind: return QString::fromUtf8(engine::FlowKindData(r.kind).text);
        case FlowWindow::ColRecordType: return trimmedText(m_flow->text(r.recordType));
        case FlowWindow::ColRmoney: return QVariant::fromValue(m_flow->amount(i));
        case FlowWindow::ColBalance: return QVariant::fromValue(m_flow->balance(i));
        case FlowWindow::ColShortName: return trimmedText(m_flow->text(r.account));
        case FlowWindow::ColRemark: return trimmedText(m_flow->text(r.remark));
        case FlowWindow::ColUserName: return trimmedText(m_flow->text(r.person));
        case FlowWindow::ColLinkman: return trimmedText(m_flow->text(r.linkman));
        case FlowWindow::ColPiaohao: return trimmedText(m_flow->text(r.piaohao));
        case FlowWindow::ColTypeId: return trimmedText(m_flow->text(r.typeId));
        case FlowWindow::ColBankId: return trimmedText(m_flow->text(r.bankId));
        default: return {};
        }
    }

    // The money and date columns use the engine's own text forms instead of the variant's string
    // conversion. Every other column falls back to value().
    QString plainText(int row, int column) const override
    {
        const auto i = static_cast<std::size_t>(row);
        if (column == FlowWindow::ColRmoney) return QString::fromStdString(m_flow->amount(i).formatPlain());
        if (column == FlowWindow::ColBalance) return QString::fromStdString(m_flow->balance(i).formatPlain());
        if (column == FlowWindow::ColRdate) return QString::fromStdString(m_flow->dateText(i));
        return value(row, column).toString();
    }

private:
    std::shared_ptr<const engine::FlowResult> m_flow;
};

// A kind whose red component is negative has no colour. The invalid QColor then leaves the grid's
// default background, and the foreground lambda leaves the default text colour.
QColor kindColour(FlowKind kind)
{
    const engine::FlowKindInfo& k = engine::FlowKindData(kind);
    return k.red < 0 ? QColor() : QColor(k.red, k.green, k.blue);
}

// Placeholder bounds for the date pickers while the period box is off. currentFilter ignores the
// pickers in that state.
const QDate kFarPast(1900, 1, 1);
const QDate kFarFuture(2100, 1, 1);

} // namespace

// For example, FlowMode::Person (value 1) gives "Fbalanced_1". The window's object name and
// OpenOrRaise both use this name.
QString FlowWindowName(FlowMode mode)
{
    return QStringLiteral("Fbalanced_%1").arg(static_cast<int>(mode));
}

// flowColumns() is built twice: once for the frame and once for the row-source model installed
// below, and both must describe the same columns.
FlowWindow::FlowWindow(engine::Session& session, FlowMode mode, QWidget* parent)
    : ListWindowFrame(flowColumns(), ColRecordId, ColRdate, parent), m_session(session), m_mode(mode)
{
    setObjectName(FlowWindowName(mode));
    setWindowTitle(mode == FlowMode::Person || mode == FlowMode::Month ? QStringLiteral("按人员查询收支流水")
                                                                        : QStringLiteral("按帐户查询收支流水"));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_QUERY,BMP_MODIF,BMP_CALC,BMP_EXCEL,BMP_PRINT,BMP_EXIT"));
    // Padding to six makes icons[0..5] valid even when fewer images were loaded; a missing image
    // becomes an empty icon.
    icons.resize(6);
    addToolAction(QStringLiteral("刷新(&R)"), icons[0], QStringLiteral("TBRefresh"), [this] { runQuery(); });
    addToolAction(QStringLiteral("修改(&M)"), icons[1], QStringLiteral("TBModify"), [this] { modifyCurrent(); });
    addCalculatorAction(icons[2]);
    addExportAction(icons[3]);
    addPrintAction(icons[4]);
    addCloseAction(icons[5]);
    showTitlePanel();
    titleLabel()->setText(QStringLiteral("收支流水查询"));
    buildHeader();

    m_flowModel = new RowSourceModel(flowColumns(), this);
    grid()->setModel(m_flowModel);
    grid()->setTitleSorting(false); // the running balance only reads in date order
    grid()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Grid rows can be filtered by the search text, so each grid row is mapped back to its result
    // row. A result of -1 (no query yet) gives the default colour.
    grid()->setRowBackground([this](int row) {
        const int r = flowRow(row);
        return r < 0 ? QColor() : kindColour(m_result->row(static_cast<std::size_t>(r)).kind);
    });
    // Text turns black only on rows that carry a kind colour; uncoloured rows keep the default
    // text colour.
    grid()->setRowForeground([this](int row) {
        const int r = flowRow(row);
        return r < 0 || !kindColour(m_result->row(static_cast<std::size_t>(r)).kind).isValid() ? QColor()
                                                                                             : QColor(Qt::black);
    });
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this] { modifyCurrent(); });
    // The print heading names the account or the person, depending on which panel the mode shows.
    setPrintHeading([this] {
        return m_accountPanel->isVisible() ? QStringLiteral("    帐户：") + m_account->currentText()
                                           : QStringLiteral("    人员：") + m_person->currentText();
    });
}

void FlowWindow::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(8, 2, 8, 4);
    auto* choices = new QHBoxLayout;
    rows->addLayout(choices);

    // Both combo boxes are always filled, though only one panel is visible. currentFilter reads
    // both keys whatever the mode.
    const engine::LoggedInUser& user = m_session.CurrentUser;
    engine::Database& db = m_session.connection();

    m_personPanel = new QWidget(header);
    auto* personRow = new QHBoxLayout(m_personPanel);
    personRow->setContentsMargins(0, 0, 0, 0);
    auto* personLabel = new QLabel(QStringLiteral("选择人员："), m_personPanel);
    m_person = new QComboBox(m_personPanel);
    m_person->setObjectName(QStringLiteral("CBPerson"));
    m_person->setMinimumContentsLength(8);
    // Each item shows the name and stores the id as its data, and currentFilter sends that data as
    // the key.
    for (const auto& p : engine::LoadQueryPeople(db)) m_person->addItem(Utf8(p.name), Utf8(p.id));
    const engine::PersonChoice start = engine::StartingPersonChoice(user);
    // findText returns -1 when the starting name is absent, and qMax then falls back to the first
    // item.
    m_person->setCurrentIndex(qMax(0, m_person->findText(Utf8(start.name))));
    m_person->setEnabled(start.changeable);
    personLabel->setBuddy(m_person);
    m_byLine = new QRadioButton(QStringLiteral("按收支填写人查询"), m_personPanel);
    m_byLine->setObjectName(QStringLiteral("RBLinePerson"));
    m_byHolder = new QRadioButton(QStringLiteral("按帐户对应人查询"), m_personPanel);
    m_byHolder->setObjectName(QStringLiteral("RBHolder"));
    // Lines are tied to persons through their account's holder unless the user picks the line's
    // own person.
    m_byHolder->setChecked(true);
    auto* tie = new QButtonGroup(m_personPanel);
    tie->addButton(m_byLine);
    tie->addButton(m_byHolder);
    personRow->addWidget(personLabel);
    personRow->addWidget(m_person);
    personRow->addWidget(m_byLine);
    personRow->addWidget(m_byHolder);

    m_accountPanel = new QWidget(header);
    auto* accountRow = new QHBoxLayout(m_accountPanel);
    accountRow->setContentsMargins(0, 0, 0, 0);
    auto* accountLabel = new QLabel(QStringLiteral("选择帐户："), m_accountPanel);
    m_account = new QComboBox(m_accountPanel);
    m_account->setObjectName(QStringLiteral("CBAccount"));
    m_account->setMinimumContentsLength(10);
    for (const auto& a : engine::LoadQueryAccounts(db)) m_account->addItem(Utf8(a.name), Utf8(a.id));
    accountLabel->setBuddy(m_account);
    accountRow->addWidget(accountLabel);
    accountRow->addWidget(m_account);
    accountRow->addWidget(new QLabel(QStringLiteral("分帐户查询"), m_accountPanel));

    // AccountDetail shares the account panel with Account; Person and Month show the person panel.
    const bool byAccount = m_mode == FlowMode::Account || m_mode == FlowMode::AccountDetail;
    m_personPanel->setVisible(!byAccount);
    m_accountPanel->setVisible(byAccount);

    m_period = new QCheckBox(QStringLiteral("分时间段查询"), header);
    m_period->setObjectName(QStringLiteral("CBPeriod"));
    // Pickers start disabled and are enabled only by setPeriod. The kFarPast minimum lets the
    // placeholder date be accepted.
    auto dateEdit = [header](const char* name, const QDate& date) {
        auto* e = new QDateEdit(date, header);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        e->setMinimumDate(kFarPast);
        e->setEnabled(false);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 44);
        return e;
    };
    m_start = dateEdit("DEStart", kFarPast);
    m_end = dateEdit("DEEnd", kFarFuture);
    auto* startLabel = new QLabel(QStringLiteral("开始日期："), header);
    auto* endLabel = new QLabel(QStringLiteral("结束日期："), header);
    startLabel->setObjectName(QStringLiteral("LStart"));
    endLabel->setObjectName(QStringLiteral("LEnd"));

    choices->addWidget(m_personPanel);
    choices->addWidget(m_accountPanel);
    choices->addSpacing(16);
    choices->addWidget(m_period);
    choices->addWidget(startLabel);
    choices->addWidget(m_start);
    choices->addWidget(endLabel);
    choices->addWidget(m_end);
    choices->addStretch(1);

    auto* legend = new QHBoxLayout;
    rows->addLayout(legend);
    // Each toggle is stored at index static_cast(kind) in m_toggles. currentFilter dereferences
    // every slot, so the legend kinds must fill indexes 0 to FlowToggleCount-1.
    for (FlowKind kind : engine::FlowLegendKinds()) {
        const engine::FlowKindInfo& k = engine::FlowKindData(kind);
        auto* b = new QToolButton(header);
        b->setObjectName(QStringLiteral("TG") + QString::fromLatin1(k.prefix));
        b->setText(QString::fromUtf8(k.legend));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolTip(QStringLiteral("按下后不显示“%1”").arg(QString::fromUtf8(k.text)));
        // The colour of the kind's rows; a pressed toggle is struck through and
        // greyed, its rows are hidden.
        b->setStyleSheet(QStringLiteral("QToolButton{background:%1;color:black;border:1px solid #a0a0a0;padding:2px 6px;}"
                                        "QToolButton:checked{background:#d0d0d0;color:#808080;text-decoration:line-through;}")
                             .arg(kindColour(kind).name()));
        m_toggles[static_cast<std::size_t>(kind)] = b;
        legend->addWidget(b);
        // Before the first query, toggling only records the state; the first runQuery then reads
        // it.
        connect(b, &QToolButton::toggled, this, [this] { if (m_ready) runQuery(); });
    }
    legend->addSpacing(16);
    auto* findLabel = new QLabel(QStringLiteral("查  找:"), header);
    m_find = new QLineEdit(header);
    m_find->setObjectName(QStringLiteral("EDFind"));
    m_find->setClearButtonEnabled(true);
    findLabel->setBuddy(m_find);
    legend->addWidget(findLabel);
    legend->addWidget(m_find, 1);
    addHeader(header);

    // The same m_ready guard keeps the fix* calls and setPeriod from triggering queries while they
    // set choices.
    auto rerun = [this] { if (m_ready) runQuery(); };
    connect(m_person, &QComboBox::currentIndexChanged, this, rerun);
    connect(m_account, &QComboBox::currentIndexChanged, this, rerun);
    // Switching the tie toggles both radio buttons, and only the one being turned on re-runs, so a
    // switch costs one query rather than two.
    connect(m_byLine, &QRadioButton::toggled, this, [this](bool on) { if (on && m_ready) runQuery(); });
    connect(m_byHolder, &QRadioButton::toggled, this, [this](bool on) { if (on && m_ready) runQuery(); });
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) { setPeriod(on); });
    connect(m_start, &QDateEdit::dateChanged, this, rerun);
    connect(m_end, &QDateEdit::dateChanged, this, rerun);
    // The search filters the current rows inside the model without running a new query.
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString& text) { m_flowModel->setFilterText(text); });
}

// m_ready is cleared while both dates change, so the two dateChanged signals do not each run a
// query. The saved value is restored and one query runs. Turning the period on gives 2009-01-01 to
// today.
void FlowWindow::setPeriod(bool on)
{
    const bool ready = m_ready;
    m_ready = false;
    m_start->setDate(on ? QDate(2009, 1, 1) : kFarPast);
    m_end->setDate(on ? QDate::currentDate() : kFarFuture);
    m_start->setEnabled(on);
    m_end->setEnabled(on);
    m_ready = ready;
    if (m_ready) runQuery();
}

// Meant to be called before the first runQuery, while m_ready is still false, so these changes run
// no query. An unknown person name leaves the starting choice in place. The disabled panel keeps
// the person, tie and kinds fixed.
void FlowWindow::fixMonth(const QString& monthText, const QString& personName, bool byHolder, const QStringList& kinds)
{
    m_fixedMonth = monthText;
    const int at = m_person->findText(personName.trimmed());
    if (at >= 0) m_person->setCurrentIndex(at);
    (byHolder ? m_byHolder : m_byLine)->setChecked(true);
    m_personPanel->setEnabled(false);
    m_fixedKinds.clear();
    // Each kind code, for example "SRH", is mapped to its FlowKind. The filter's onlyKinds then
    // limits the lines to those kinds.
    for (const QString& k : kinds) m_fixedKinds.push_back(engine::FlowKindOfRecord(Std(k.trimmed())));
}

// An unknown short name keeps the current account, and only admins may change the account
// afterwards.
void FlowWindow::fixAccount(const QString& shortName)
{
    const int at = m_account->findText(shortName.trimmed());
    if (at >= 0) m_account->setCurrentIndex(at);
    m_accountPanel->setEnabled(m_session.CurrentUser.IsAdmin);
}

// The two labels are found by the object names buildHeader gave them, so buildHeader must already
// have run, as the constructor ensures.
void FlowWindow::hidePeriod()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_period, m_start, m_end, findChild<QLabel*>(QStringLiteral("LStart")),
                                                      findChild<QLabel*>(QStringLiteral("LEnd"))})
        w->hide();
}

// Returns -1 before any result exists. Otherwise the model maps the visible (search-filtered) row
// to the result's row.
int FlowWindow::flowRow(int gridRow) const
{
    return m_result ? m_flowModel->sourceRow(gridRow) : -1;
}

// from and to are set only while the period box is checked. month stays empty except after
// fixMonth.
engine::FlowFilter FlowWindow::currentFilter() const
{
    engine::FlowFilter f;
    f.personKey = Std(m_person->currentData().toString());
    f.accountKey = Std(m_account->currentData().toString());
    f.tie = m_byLine->isChecked() ? engine::PersonTie::LinePerson : engine::PersonTie::AccountHolder;
    f.onlyKinds = m_fixedKinds;
    for (std::size_t k = 0; k < m_toggles.size(); ++k) f.hidden[k] = m_toggles[k]->isChecked();
    if (m_period->isChecked()) {
        f.from = Std(m_start->date().toString(QStringLiteral("yyyy-MM-dd")));
        f.to = Std(m_end->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    f.month = Std(m_fixedMonth);
    return f;
}

void FlowWindow::runQuery()
{
    // Set first, so every later header change re-runs the query, including changes made by the
    // result's own handling.
    m_ready = true;
    const engine::FlowFilter filter = currentFilter();
    // The rows shown go before the new ones are read: a flow of a busy
    // account is large, and two of them at once would double the memory.
    m_flowModel->setSource(nullptr);
    m_result.reset();
    auto result = std::make_shared<engine::FlowResult>();
    try {
        *result = engine::RunFlowQuery(m_session.connection(), filter, m_session.CurrentUser);
    } catch (const std::exception& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    m_result = result;
    m_flowModel->setSource(std::make_shared<FlowRows>(m_result));
    // The first row is selected only when there is no current index, so a re-run does not move an
    // existing selection.
    if (m_flowModel->rowCount() > 0 && !grid()->currentIndex().isValid())
        grid()->setCurrentIndex(m_flowModel->index(0, ColRdate));
    if (m_mode == FlowMode::Account) checkBalance(filter);
}

// The menu's account flow on one account with every person and kind and no
// period is the account's books: when they disagree with the account's
// stored figures the user may have them corrected.
void FlowWindow::checkBalance(const engine::FlowFilter& filter)
{
    // CheckFlowBalance may return no check; that case, or a check that agrees, ends here silently.
    std::optional<engine::FlowBalanceCheck> check;
    try {
        check = engine::CheckFlowBalance(m_session.connection(), filter, m_session.CurrentUser, *m_result);
    } catch (const std::exception& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    if (!check || !check->differs()) return;
    // Any answer other than Ok leaves the stored figures untouched.
    if (MessageService::ask(this, QStringLiteral("信息提示:"), Utf8(engine::FlowBalanceQuestion(*check)),
                            MessageIcon::Information, MessageButtons::OkCancelSafe) != MessageAnswer::Ok)
        return;
    // A failed correction is reported with "保存失败", and the grid is not re-read either way.
    try {
        engine::CorrectAccountBalance(m_session.connection(), *check);
    } catch (const std::exception& e) {
        MessageService::information(this, QStringLiteral("保存失败...\n") + Utf8(e.what()));
    }
}

void FlowWindow::modifyCurrent()
{
    const QModelIndex current = grid()->currentIndex();
    const int r = current.isValid() ? flowRow(current.row()) : -1;
    if (r < 0) return;
    const auto i = static_cast<std::size_t>(r);
    const engine::FlowRow& row = m_result->row(i);
    const QString person = trimmedText(m_result->text(row.person));
    const engine::LoggedInUser& user = m_session.CurrentUser;
    // A non-admin may edit only rows whose person matches their own user name, with both sides
    // trimmed.
    if (!user.IsAdmin && person != Utf8(user.UserName).trimmed()) {
        MessageService::information(this, QStringLiteral("您没有修改此数据的权限！"));
        return;
    }
    const QString date = QString::fromStdString(m_result->dateText(i));
    const QString id = trimmedText(m_result->recordId(i));
    switch (row.kind) {
    case FlowKind::Expense: EditExpenseRecord(m_session, date, person, id, this); break;
    case FlowKind::Income: EditIncomeRecord(m_session, date, person, id, this); break;
    // Transfers are opened by their typeId text rather than by record id.
    case FlowKind::Transfer:
        EditTransferRecord(m_session, date, person, trimmedText(m_result->text(row.typeId)), this);
        break;
    // Adjustments also pass the amount as plain text and the account and bank id, all taken from
    // the result row.
    case FlowKind::Adjustment:
        EditBalanceAdjustment(m_session, date, person, id, QString::fromStdString(m_result->amount(i).formatPlain()),
                              trimmedText(m_result->text(row.account)), trimmedText(m_result->text(row.bankId)), this);
        break;
    case FlowKind::LentOut: EditLoanRecord(m_session, QStringLiteral("loan"), date, person, id, this); break;
    case FlowKind::BorrowedIn: EditLoanRecord(m_session, QStringLiteral("borrow"), date, person, id, this); break;
    case FlowKind::RepaidIn: EditRepaymentRecord(m_session, QStringLiteral("loan"), date, person, id, this); break;
    case FlowKind::RepaidOut: EditRepaymentRecord(m_session, QStringLiteral("borrow"), date, person, id, this); break;
    // Rows of another kind have no entry form, and nothing is re-queried.
    case FlowKind::Other: return;
    }
    // The old grid row is restored, clamped to the new row count: row 7 with 5 rows left selects
    // row 4.
    const int keep = current.row();
    runQuery();
    if (m_flowModel->rowCount() > 0)
        grid()->setCurrentIndex(m_flowModel->index(qMin(keep, m_flowModel->rowCount() - 1), ColRdate));
}

// The order matters. hidePeriod and the fix call run while m_ready is false and so cause no query,
// and runQuery then reads every fixed choice at once. The function returns 1 whatever the window
// did.
int ShowFlowModal(engine::Session& session, FlowMode mode, const QString& monthText, const QString& personName,
                  bool byHolder, const QStringList& kinds, const QString& accountName, QWidget* parent)
{
    auto* window = new FlowWindow(session, mode);
    window->hidePeriod();
    if (mode == FlowMode::Month) window->fixMonth(monthText, personName, byHolder, kinds);
    if (mode == FlowMode::AccountDetail) window->fixAccount(accountName);
    window->runQuery();
    RunModalWindow(window, FlowWindowName(mode), parent, true);
    return 1;
}

} // namespace ui
