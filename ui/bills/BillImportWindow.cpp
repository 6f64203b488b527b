/*
 * Lets the user open a bill file, see the engine's import plan as a grid, adjust it and post it.
 * openBill reads the file into m_bill, and plan() asks the engine for m_plan using the two default
 * combos. reload() and showPlan() draw one grid row per plan row, and the hidden PlanIndex column
 * links each grid row back to its plan row. Cell edits, category picks and the check buttons go to
 * the engine's plan functions, and the grid is then redrawn from m_plan. m_drawing mutes the
 * change handler while the window writes cells itself, and post() hands the plan to the engine and
 * plans again.
 */
#include "ui/bills/BillImportWindow.h"

#include "engine/Error.h"
#include "engine/ledger/DaySheet.h"
#include "engine/masterdata/CategoryTree.h"
#include "engine/shell/Session.h"
#include "engine/store/TextRules.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/kit/SheetColumns.h"
#include "ui/kit/Text.h"
#include "ui/ledger/DaySheetWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace ui {

namespace {

using Window = BillImportWindow;

// The two texts of the 说明 pick list on a payment with refunds; rowOf writes one of them, and
// onCellChanged maps kSkipBoth to SkipBoth and any other text to Net.
const QString kNet = QStringLiteral("净额入账");
const QString kSkipBoth = QStringLiteral("都不记");

// rowOf returns its values in this same order, and showPlan writes values[column] into model
// column column, so the two lists must stay aligned.
std::vector<GridColumn> billColumns()
{
    return {GridColumn::check(QStringLiteral("Checked"), QStringLiteral("导入"), 4),
            GridColumn::text(QStringLiteral("Date"), QStringLiteral("日期"), 11).asReadOnly(),
            GridColumn::text(QStringLiteral("Direction"), QStringLiteral("收/支"), 8).asReadOnly(),
            GridColumn::money(QStringLiteral("Amount"), QStringLiteral("金额"), 10).asReadOnly(),
            GridColumn::text(QStringLiteral("Counterparty"), QStringLiteral("交易对方"), 16).asReadOnly(),
            GridColumn::text(QStringLiteral("Goods"), QStringLiteral("商品/备注"), 20).asReadOnly(),
            GridColumn::text(QStringLiteral("Category"), QStringLiteral("类别"), 12).withEllipsis(),
            GridColumn::text(QStringLiteral("Account"), QStringLiteral("帐户"), 12),
            GridColumn::text(QStringLiteral("Person"), QStringLiteral("人员"), 10),
            GridColumn::text(QStringLiteral("Reason"), QStringLiteral("说明"), 22),
            GridColumn::hiddenField(QStringLiteral("PlanIndex"), ColumnType::Integer)};
}

QString directionText(const engine::BillProposal& p)
{
    switch (p.row.direction) {
    case engine::BillDirection::Expense: return QStringLiteral("支出");
    case engine::BillDirection::Income: return QStringLiteral("收入");
    case engine::BillDirection::Neutral: break;
    }
    return QStringLiteral("不计收支");
}

// Joins goods and remark with " / ", leaving the remark out when it is empty, a lone "/", or
// already part of the goods; e.g. goods "Coffee" with remark "Coffee" gives "Coffee", and an empty
// goods with remark "Tip" gives "Tip".
QString goodsText(const engine::BillRow& row)
{
    const QString goods = Utf8(row.goods);
    const QString remark = Utf8(row.remark);
    if (remark.isEmpty() || remark == QStringLiteral("/") || goods.contains(remark)) return goods;
    return goods.isEmpty() ? remark : goods + QStringLiteral(" / ") + remark;
}

// Runs a choice on the plan; a refusal (a refund cannot be checked on its
// own, an unknown account) is said as the engine words it, and the grid is
// redrawn from the plan afterwards either way.
void choose(QWidget* parent, const std::function<void()>& change)
{
    try {
        change();
    } catch (const engine::Error& e) {
        MessageService::information(parent, Utf8(e.what()));
    }
}

// A payment with refunds carries the choice of how the pair is taken, unless
// there is nothing left to choose (imported before, or refunded in full).
bool hasRefundChoice(const engine::BillProposal& p)
{
    return !p.refunds.empty() && (p.skip == engine::BillSkip::None || p.skip == engine::BillSkip::PairSkipped);
}

} // namespace

BillImportWindow::BillImportWindow(engine::Session& session, QWidget* parent)
    : ListWindowFrame(billColumns(), ColIndex, ColCheck, parent), m_session(session)
{
    setObjectName(QStringLiteral("FBillImport"));
    setWindowTitle(QStringLiteral("导入账单"));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_DOWN,BMP_NEW,BMP_DEL,BMP_SAVE,BMP_EXIT"));
    // Guarantees five entries even if fewer images load, so icons[0] to icons[4] below stay in
    // range; any missing entries are null icons.
    icons.resize(5);
    addToolAction(QStringLiteral("打开账单…(&O)"), icons[0], QStringLiteral("TBOpen"), [this] { chooseFile(); });
    addToolAction(QStringLiteral("全选(&A)"), icons[1], QStringLiteral("TBCheckAll"), [this] { setAllChecked(true); });
    addToolAction(QStringLiteral("全不选(&N)"), icons[2], QStringLiteral("TBCheckNone"), [this] { setAllChecked(false); });
    addToolAction(QStringLiteral("过账(&P)"), icons[3], QStringLiteral("TBPost"), [this] { post(); });
    QAction* quit = addCloseAction(icons[4]);
    quit->setText(QStringLiteral("退出(&X)"));
    // The shortcut comes from the & letter of the new text, giving Alt+X.
    quit->setShortcut(QKeySequence::mnemonic(quit->text()));
    showTitlePanel();
    buildHeader();

    setGridEditable(true);
    grid()->setQuietPickListRefusal(true);
    grid()->setTitleSorting(false);
    grid()->setButtonAlwaysShown(ColCategory, true);
    // The refund choice is a cell only on a payment with refunds; other rows
    // show why they stay out and cannot be typed into.
    model()->setCellLock([this](int row, int column) {
        if (column != ColReason) return false;
        const std::size_t index = planIndex(row);
        // A grid row with no plan row behind it (planIndex returns the plan size) is locked as
        // well.
        return index >= m_plan.rows.size() || !hasRefundChoice(m_plan.rows[index]);
    });
    model()->setPickList(ColReason, {kNet, kSkipBoth});
    // A row left out is shown grey.
    grid()->setRowForeground([this](int row) {
        return model()->isChecked(row, ColCheck) ? QColor() : QColor(Qt::darkGray);
    });
    // The grid sits above the m_counts label, which showPlan fills with the plan's counts; the
    // grid takes all spare height through stretch 1.
    surroundGrid([this](DataGrid* dataGrid) {
        auto* area = new QWidget(this);
        auto* box = new QVBoxLayout(area);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        box->addWidget(dataGrid, 1);
        m_counts = new QLabel(area);
        m_counts->setObjectName(QStringLiteral("LCounts"));
        m_counts->setContentsMargins(8, 2, 8, 4);
        box->addWidget(m_counts);
        return area;
    });

    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft) {
                // m_drawing is set while plan() and showPlan() write cells, so only the user's
                // edits reach onCellChanged; only the top-left index of the change is looked at.
                if (!m_drawing) onCellChanged(topLeft);
            });
    connect(grid(), &DataGrid::ellipsisClicked, this, [this](int row, int column, const QString& typed) {
        // Only the category column's ellipsis opens the picker; no rule field is passed, so
        // chooseCategory offers a counterparty rule afterwards.
        if (column == ColCategory) chooseCategory(row, typed, std::nullopt);
    });
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, &Window::showRowMenu);

    // Must run after buildHeader and surroundGrid, which create the combos filled here and the
    // m_counts label set below.
    fillLists();
    m_counts->setText(QStringLiteral("请打开支付宝、微信支付或银行导出的账单文件。"));
}

void BillImportWindow::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 6);
    m_file = new QLabel(QStringLiteral("（未打开账单）"), header);
    m_file->setObjectName(QStringLiteral("LFile"));
    m_source = new QLabel(header);
    m_source->setObjectName(QStringLiteral("LSource"));
    row->addWidget(new QLabel(QStringLiteral("账单文件："), header));
    row->addWidget(m_file);
    row->addSpacing(16);
    row->addWidget(m_source);
    row->addStretch(1);

    auto* accountLabel = new QLabel(QStringLiteral("默认帐户："), header);
    m_account = new QComboBox(header);
    m_account->setObjectName(QStringLiteral("ComboBoxBank"));
    m_account->setMinimumContentsLength(10);
    accountLabel->setBuddy(m_account);
    auto* personLabel = new QLabel(QStringLiteral("默认人员："), header);
    m_person = new QComboBox(header);
    m_person->setObjectName(QStringLiteral("ComboBoxUser"));
    m_person->setMinimumContentsLength(6);
    personLabel->setBuddy(m_person);
    row->addWidget(accountLabel);
    row->addWidget(m_account);
    row->addSpacing(12);
    row->addWidget(personLabel);
    row->addWidget(m_person);
    addHeader(header);
}

// Loads people and accounts through the engine, fills both combos and the grid's pick lists, and
// remembers the starting indices that defaultsChanged compares against. If loading throws, the
// error is shown and the lists keep whatever was loaded before the throw.
void BillImportWindow::fillLists()
{
    std::string firstPayable;
    RunEngineAction(this, [this, &firstPayable] {
        engine::Database& db = m_session.connection();
        m_people = engine::LoadSheetPeople(db, m_session.CurrentUser);
        // A bill holds both payments and receipts: every account (the income
        // sheet's list) may be chosen, and the first that may pay is the default.
        m_banks = engine::LoadSheetAccounts(db, engine::SheetKind::Income);
        const auto payable = engine::LoadSheetAccounts(db, engine::SheetKind::Expense);
        if (!payable.empty()) firstPayable = payable.front().id;
    }, QStringLiteral("系统初始化时错..."));
    for (const auto& b : m_banks) m_account->addItem(Utf8(b.name), Utf8(b.id));
    // findData gives -1 when no account may pay or its id is not listed, and the combo then keeps
    // the first item it selected when items were added.
    if (const int payer = m_account->findData(Utf8(firstPayable)); payer >= 0) m_account->setCurrentIndex(payer);
    for (const auto& p : m_people) m_person->addItem(Utf8(p.name), Utf8(p.id));
    const int self = m_person->findData(Utf8(m_session.CurrentUser.UserId));
    if (self >= 0) m_person->setCurrentIndex(self);
    model()->setPickList(ColAccount, NamesOf(m_banks));
    model()->setPickList(ColPerson, NamesOf(m_people));
    // The connects come only after this, so the index changes made while items were being added
    // never reach defaultsChanged.
    m_accountIndex = m_account->currentIndex();
    m_personIndex = m_person->currentIndex();
    // A new default applies to the rows the bill has not placed otherwise.
    connect(m_account, &QComboBox::currentIndexChanged, this, [this] { defaultsChanged(m_account, m_accountIndex); });
    connect(m_person, &QComboBox::currentIndexChanged, this, [this] { defaultsChanged(m_person, m_personIndex); });
}

// previous is the member holding the combo's last accepted index. If the user has already edited
// the plan and then declines the confirmation, the old index is put back with the combo's signals
// blocked, so this handler does not run again. Otherwise the new index is kept and the plan is
// rebuilt, which drops those edits.
void BillImportWindow::defaultsChanged(QComboBox* box, int& previous)
{
    if (box->currentIndex() == previous) return;
    if (hasPlan() && m_choicesMade &&
        !MessageService::confirm(this, QStringLiteral("改变默认值会重新生成导入方案，已经选择的类别、帐户和人员将不再保留。\n是否继续？"))) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(previous);
        return;
    }
    previous = box->currentIndex();
    if (hasPlan()) plan();
}

// Example: postedWord 将导入 with posted 3, alreadyImported 1, neutral 2, refundsNetted 0 and skipped
// 4 reads "将导入 3 笔；已导入过 1 笔，不计收支 2 笔，退款并入 0 笔，不导入 4 笔。".
QString BillImportWindow::CountsText(const engine::BillImportCounts& c, const QString& postedWord)
{
    return QStringLiteral("%1 %2 笔；已导入过 %3 笔，不计收支 %4 笔，退款并入 %5 笔，不导入 %6 笔。")
        .arg(postedWord).arg(c.posted).arg(c.alreadyImported).arg(c.neutral).arg(c.refundsNetted).arg(c.skipped);
}

void BillImportWindow::chooseFile()
{
    const QString path = MessageService::openFile(this, QStringLiteral("打开账单"),
                                                  QStringLiteral("账单文件(*.csv *.xlsx);;所有文件(*)"));
    if (!path.isEmpty()) openBill(path);
}

bool BillImportWindow::openBill(const QString& path)
{
    engine::BillFile bill;
    // The bill is read into a local first, so a file that fails to read leaves the current bill,
    // plan and labels untouched.
    if (!RunEngineAction(this, [&] { bill = engine::ReadBillFile(Std(path)); }, QStringLiteral("账单读取失败..."))) return false;
    m_bill = std::move(bill);
    m_file->setText(QFileInfo(path).fileName());
    m_file->setToolTip(path);
    m_source->setText(Utf8(engine::BillSourceCaption(m_bill->source)) + QStringLiteral("账单"));
    // plan() takes its defaults from the combos, so a newly opened bill is planned with the
    // defaults currently shown.
    plan();
    return true;
}

void BillImportWindow::plan()
{
    if (!m_bill) return;
    engine::BillImportDefaults defaults;
    defaults.bankId = Std(m_account->currentData().toString());
    defaults.personId = Std(m_person->currentData().toString());
    engine::BillImportPlan planned;
    // On an engine refusal, the previous plan and grid stay as they were.
    if (!RunEngineAction(this, [&] {
            planned = engine::PlanBillImport(m_session.connection(), *m_bill, m_session.CurrentUser, defaults);
        }, QStringLiteral("账单读取失败...")))
        return;
    m_plan = std::move(planned);
    // A fresh plan carries no user edits; m_drawing stays set through reload, so the cells it
    // writes are not taken for edits.
    m_choicesMade = false;
    m_drawing = true;
    reload();
    m_drawing = false;
    showPlan();
}

std::vector<QVariantList> BillImportWindow::loadRows()
{
    std::vector<QVariantList> rows;
    for (std::size_t i = 0; i < m_plan.rows.size(); ++i) rows.push_back(rowOf(i));
    return rows;
}

QVariantList BillImportWindow::rowOf(std::size_t index) const
{
    const engine::BillProposal& p = m_plan.rows[index];
    QString reason = Utf8(p.reason);
    // A payment with refunds shows its current refund choice as one of the two pick-list texts
    // instead of the engine's reason.
    if (hasRefundChoice(p)) reason = p.refundChoice == engine::RefundChoice::Net ? kNet : kSkipBoth;
    // A checked row cannot be posted without a category: say so before 过账 does.
    else if (p.checked && p.categoryId.empty() && reason.isEmpty()) reason = QStringLiteral("请选择类别");
    // The amount column shows the plan's amount for rows that are checked or carry a refund
    // choice, and the bill row's own amount for the rest.
    return {p.checked,
            Utf8(p.row.date),
            directionText(p),
            QVariant::fromValue(p.checked || hasRefundChoice(p) ? p.amount : p.row.amount),
            Utf8(p.row.counterparty),
            goodsText(p.row),
            Utf8(p.categoryCaption),
            Utf8(p.bankName),
            Utf8(p.personName),
            reason,
            static_cast<qlonglong>(index)};
}

// Searches the hidden index column row by row and returns -1 when no grid row shows that plan row.
int BillImportWindow::gridRowOf(std::size_t index) const
{
    for (int row = 0; row < model()->rowCount(); ++row)
        if (static_cast<std::size_t>(model()->integer(row, ColIndex)) == index) return row;
    return -1;
}

std::size_t BillImportWindow::planIndex(int gridRow) const
{
    // An out-of-range grid row maps to m_plan.rows.size(), which callers test for before touching
    // the plan.
    if (gridRow < 0 || gridRow >= model()->rowCount()) return m_plan.rows.size();
    return static_cast<std::size_t>(model()->integer(gridRow, ColIndex));
}

void BillImportWindow::showPlan()
{
    m_drawing = true;
    // A changed row count needs a full reload; otherwise only the cells whose value differs are
    // written, one at a time.
    if (model()->rowCount() != static_cast<int>(m_plan.rows.size())) {
        reload();
    } else {
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QVariantList values = rowOf(planIndex(row));
            for (int column = 0; column < values.size(); ++column)
                if (model()->value(row, column) != values[column]) model()->setValue(row, column, values[column]);
        }
    }
    m_drawing = false;
    m_counts->setText(CountsText(engine::CountBillPlan(m_plan), QStringLiteral("将导入")));
    // Repaints every visible row, because a row's grey foreground depends only on its check cell.
    grid()->viewport()->update();
}

void BillImportWindow::onCellChanged(const QModelIndex& index)
{
    const std::size_t i = planIndex(index.row());
    if (i >= m_plan.rows.size()) return;
    engine::Database& db = m_session.connection();
    const QString text = model()->text(index.row(), index.column()).trimmed();
    switch (index.column()) {
    case ColCheck:
        choose(this, [&] { engine::SetBillRowChecked(m_plan, i, model()->isChecked(index.row(), ColCheck)); });
        break;
    case ColAccount:
        // A name not in the list gives an empty id, and the edit is not passed on; the queued
        // showPlan then writes the plan's value back into the cell.
        if (const std::string id = IdOfName(m_banks, Std(text)); !id.empty())
            choose(this, [&] { engine::AssignBillAccount(db, m_plan, i, id); });
        break;
    case ColPerson:
        if (const std::string id = IdOfName(m_people, Std(text)); !id.empty())
            choose(this, [&] { engine::AssignBillPerson(db, m_plan, i, id); });
        break;
    case ColReason:
        // The reason cell is a choice only on payments with refunds; text in it on any other row
        // is dropped the same way.
        if (hasRefundChoice(m_plan.rows[i]))
            choose(this, [&] {
                engine::SetRefundChoice(m_plan, i, text == kSkipBoth ? engine::RefundChoice::SkipBoth
                                                                     : engine::RefundChoice::Net);
            });
        break;
    default:
        break;
    }
    // Any edit, even a refused one, counts as a choice made, so a later change of default asks
    // first.
    m_choicesMade = true;
    // Whatever the engine made of it (a method mapped for every row, a refused
    // check) is what the grid shows.
    QMetaObject::invokeMethod(this, [this] { showPlan(); }, Qt::QueuedConnection);
}

// An empty field means a pick from the cell; Keyword asks for the keyword first, and Counterparty
// uses the row's counterparty as the rule pattern.
void BillImportWindow::chooseCategory(int gridRow, const QString& typed, std::optional<engine::BillRuleField> field)
{
    const std::size_t i = planIndex(gridRow);
    if (i >= m_plan.rows.size()) return;
    const engine::BillProposal& p = m_plan.rows[i];
    const QString counterparty = Utf8(p.row.counterparty);
    QString pattern;
    if (field == engine::BillRuleField::Keyword) {
        bool ok = false;
        pattern = QInputDialog::getText(this, QStringLiteral("按商品关键字记住类别"),
                                        QStringLiteral("商品说明中含有这个关键字的账目，以后都记为所选的类别："),
                                        QLineEdit::Normal, Utf8(p.row.goods), &ok)
                      .trimmed();
        // Cancelling or clearing the keyword drops the whole pick before the category picker
        // opens.
        if (!ok || pattern.isEmpty()) return;
    }
    engine::CategoryChoice choice;
    // Expense rows pick from the consume tree, and every other kind picks from the earning tree.
    const engine::CategoryKind tree =
        p.kind == engine::SheetKind::Expense ? engine::CategoryKind::Consume : engine::CategoryKind::Earning;
    if (!PickSheetCategory(m_session, tree, choice, this, typed)) return;
    // With no field given, the rule field becomes Counterparty, but the pattern stays empty unless
    // the user agrees to remember the counterparty; the question itself says that 否 changes only
    // this row.
    if (!field) {
        // A category chosen in the cell is offered as a rule for the counterparty.
        field = engine::BillRuleField::Counterparty;
        if (!counterparty.isEmpty() &&
            MessageService::askYesNo(this, QStringLiteral("以后交易对方“%1”的账目都记为“%2”吗？\n"
                                                          "（选“否”只改这一笔）")
                                               .arg(counterparty, Utf8(choice.Caption))))
            pattern = counterparty;
    } else if (*field == engine::BillRuleField::Counterparty) {
        pattern = counterparty;
    }
    choose(this, [&] {
        engine::AssignBillCategory(m_session.connection(), m_plan, i, choice.NodeId, *field, Std(pattern));
    });
    m_choicesMade = true;
    showPlan();
}

void BillImportWindow::showRowMenu(const QPoint& position)
{
    const QModelIndex index = grid()->indexAt(position);
    // A click outside the rows, or on a row without a plan row, opens no menu.
    if (!index.isValid() || planIndex(index.row()) >= m_plan.rows.size()) return;
    grid()->setCurrentIndex(model()->index(index.row(), ColCategory));
    QMenu menu(this);
    QAction* byCounterparty = menu.addAction(QStringLiteral("按交易对方记住类别…"));
    byCounterparty->setObjectName(QStringLiteral("PMRuleCounterparty"));
    // Remembering by counterparty needs a counterparty, so the action is disabled on rows that
    // have none.
    byCounterparty->setEnabled(!m_plan.rows[planIndex(index.row())].row.counterparty.empty());
    QAction* byKeyword = menu.addAction(QStringLiteral("按商品关键字记住类别…"));
    byKeyword->setObjectName(QStringLiteral("PMRuleKeyword"));
    // The grid row is captured by value; menu.exec below runs modally, so the row still points at
    // the same plan row when an action fires.
    const int row = index.row();
    connect(byCounterparty, &QAction::triggered, this,
            [this, row] { chooseCategory(row, QString(), engine::BillRuleField::Counterparty); });
    connect(byKeyword, &QAction::triggered, this,
            [this, row] { chooseCategory(row, QString(), engine::BillRuleField::Keyword); });
    menu.exec(grid()->viewport()->mapToGlobal(position));
}

// Does nothing before a bill is planned; the engine sets the checks, and the grid is then redrawn
// from the plan.
void BillImportWindow::setAllChecked(bool checked)
{
    if (!hasPlan()) return;
    engine::SetAllBillRowsChecked(m_plan, checked);
    m_choicesMade = true;
    showPlan();
}

void BillImportWindow::post()
{
    if (!hasPlan()) {
        MessageService::information(this, QStringLiteral("请先打开要导入的账单文件。"));
        return;
    }
    if (engine::CountBillPlan(m_plan).posted == 0) {
        MessageService::information(this, QStringLiteral("没有勾选要导入的账目。"));
        return;
    }
    engine::BillPostResult result;
    // The engine calls this with a budget finding; its message is put to the user as a yes/no
    // question, and the answer is returned.
    const auto question = [this](const engine::BillProposal&, const engine::BudgetFinding& finding) {
        return MessageService::askYesNo(this, Utf8(finding.message));
    };
    if (!RunEngineAction(this, [&] {
            result = engine::PostBillImport(m_session.connection(), m_plan, m_session.CurrentUser, question);
        }, QStringLiteral("导入失败...")))
        return;
    // A cancelled post leaves the plan and the grid as they were.
    if (result.cancelled) {
        MessageService::information(this, QStringLiteral("导入已取消，没有记入任何账目。"));
        return;
    }
    MessageService::information(this, CountsText(result.counts, QStringLiteral("已导入")));
    // The rows just posted now read 已导入.
    plan();
}

} // namespace ui
