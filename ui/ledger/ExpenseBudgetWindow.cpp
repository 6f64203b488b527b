/*
 * Runs the expense budget window in one of two modes: Sheet edits one month's budget, and the
 * other mode queries a chosen month and also shows the used amounts. Rows come from the engine for
 * the month in m_month and go into the list frame's model. The category tree and the person box
 * then hide every row whose category code or person id does not start with the chosen one. Each
 * action that changes the store (save, new, delete, copy) ends with load, which reloads, filters
 * again and, in Sheet mode, sets New and Delete by whether the month has rows.
 */
#include "ui/ledger/ExpenseBudgetWindow.h"

#include "engine/Error.h"
#include "engine/ledger/DaySheet.h"
#include "engine/ledger/ExpenseBudget.h"
#include "engine/shell/Session.h"
#include "engine/store/TextRules.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/masterdata/BudgetMonthPickerDialog.h"
#include "ui/masterdata/CategoryTreeView.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {

// The column order must match the header's Column enum and the values loadRows gives. The action
// column offers the engine's action texts.
std::vector<GridColumn> budgetColumns(ExpenseBudgetWindow::Mode mode)
{
    QStringList actions;
    for (const auto& a : engine::BudgetActionTexts()) actions << Utf8(a);
    GridColumn used = GridColumn::money(QStringLiteral("UseJe"), QStringLiteral("使用金额"), 10).asReadOnly();
    // The used amount is hidden in Sheet mode.
    used.hidden = mode == ExpenseBudgetWindow::Mode::Sheet;
    return {GridColumn::text(QStringLiteral("BdgMonth"), QStringLiteral("预算月"), 12).asReadOnly(),
            GridColumn::text(QStringLiteral("TreeNodeCaption"), QStringLiteral("支出类型"), 22).asReadOnly(),
            GridColumn::text(QStringLiteral("UserName"), QStringLiteral("支出人"), 10).asReadOnly(),
            GridColumn::money(QStringLiteral("BdgJe"), QStringLiteral("预算金额"), 10),
            used,
            GridColumn::text(QStringLiteral("Action"), QStringLiteral("超预算处理"), 12).withPickList(actions),
            GridColumn::text(QStringLiteral("Remark"), QStringLiteral("备  注"), 30),
            GridColumn::hiddenField(QStringLiteral("BdgType")),
            GridColumn::hiddenField(QStringLiteral("TreeNodeCode")),
            GridColumn::hiddenField(QStringLiteral("BdgMan")),
            GridColumn::hiddenField(QStringLiteral("UserId")),
            GridColumn::hiddenField(QStringLiteral("RowKey"))};
}

// The id the person box carries for "所有": every person.
const QString kEveryone = QStringLiteral("%");

} // namespace

ExpenseBudgetWindow::ExpenseBudgetWindow(engine::Session& session, Mode mode, QWidget* parent)
    : ListWindowFrame(budgetColumns(mode), ColKey, ColBdgJe, parent), m_session(session), m_mode(mode)
{
    const bool sheet = mode == Mode::Sheet;
    setWindowTitle(sheet ? QStringLiteral("支出预算单") : QStringLiteral("预算支出查询"));
    setFont(ProgramFont());

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_NEW,BMP_DEL,BMP_CITE,BMP_CALC,BMP_EXIT,BMP_QUERY,BMP_PRINT,"
                                                 "BMP_EXCEL"));
    // resize(9) keeps every index used below valid even if fewer images load.
    icons.resize(9);
    if (sheet) {
        addToolAction(QStringLiteral("保存预算(&S)"), icons[0], QStringLiteral("TBSave"), [this] { saveBudget(); });
        m_new = addToolAction(QStringLiteral("新建预算(&X)"), icons[1], QStringLiteral("TBNew"), [this] { newBudget(); });
        m_delete = addToolAction(QStringLiteral("删除预算(&D)"), icons[2], QStringLiteral("TBDelete"),
                                 [this] { deleteBudget(); });
        addToolAction(QStringLiteral("引用预算(&T)"), icons[3], QStringLiteral("TBCite"), [this] { copyBudget(); });
    } else {
        addToolAction(QStringLiteral("刷新预算(&S)"), icons[6], QStringLiteral("TBRefresh"), [this] { load(); });
        addExportAction(icons[8]);
        addPrintAction(icons[7]);
        // The heading reads m_month at print time, so it shows the month that is in the field
        // then.
        setPrintHeading([this] { return QStringLiteral("    预算月：") + m_month->text(); });
    }
    addCalculatorAction(icons[4]);
    addCloseAction(icons[5]);
    showTitlePanel();
    buildHeader();

    m_tree = new CategoryTreeView(static_cast<QWidget*>(this));
    setSidePanel(m_tree, 200);
    setGridEditable(sheet);
    grid()->setQuietPickListRefusal(true);
    grid()->setButtonAlwaysShown(ColAction, true);
    // Text typed into the action column is turned into a listed action by the engine. nullopt
    // refuses it, and because of the quiet refusal set above no message appears.
    grid()->setPickListReader(ColAction, [](const QString& typed) -> std::optional<QString> {
        const auto action = engine::BudgetActionFromTyped(Std(typed));
        if (!action) return std::nullopt;
        return Utf8(*action);
    });
    // Sheet mode sums only the budget; the query also sums the used amount.
    setFooterSums(ColMonth, QStringLiteral("合计:"), sheet ? std::vector<int>{ColBdgJe} : std::vector<int>{ColBdgJe, ColUseJe});
    // A row that used more than was planned.
    grid()->setRowBackground([this](int row) {
        // Example: a row with budget 100 and used 120 gets the overrun colour with black text; an
        // empty QColor keeps the grid's default.
        return model()->money(row, ColUseJe) > model()->money(row, ColBdgJe) ? OverrunColour : QColor();
    });
    grid()->setRowForeground([this](int row) {
        return model()->money(row, ColUseJe) > model()->money(row, ColBdgJe) ? QColor(Qt::black) : QColor();
    });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Fires only on entering the remark column from another column, not on moving
                // within it.
                if (current.column() == ColRemark && previous.column() != ColRemark) ActivatePreferredIme(grid());
            });

    // Tree and people are filled before their signals are connected, so filling runs no filter on
    // an empty model. load then filters once.
    fillTree();
    fillPeople();
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { applyFilter(); });
    connect(m_person, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    load();
    if (m_tree->topLevelItemCount() > 0) {
        // Selecting the top item fires currentItemChanged, which filters again for that item.
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        m_tree->setFocus();
    }
}

void ExpenseBudgetWindow::buildHeader()
{
    const bool sheet = m_mode == Mode::Sheet;
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 6);

    auto* monthLabel = new QLabel(QStringLiteral("预 算 月："), header);
    m_month = new QLineEdit(header);
    m_month->setObjectName(QStringLiteral("Edit1"));
    // The month starts as the engine's key for the month after today's date.
    m_month->setText(Utf8(engine::NextBudgetMonthKey(engine::CurrentDateText())));
    m_month->setReadOnly(sheet);
    // The field is sized to a sample month text plus a margin.
    m_month->setMaximumWidth(m_month->fontMetrics().horizontalAdvance(QStringLiteral("2026年12月 ")) + 24);
    monthLabel->setBuddy(m_month);
    if (sheet)
        m_month->setToolTip(QStringLiteral("只能制作下个月的支出预算，\n下月预算在本月底前制作完成。\n"
                                           "下月1日起开始执行此预算方案，\n一旦执行后则不能再修改此预算。"));
    row->addWidget(monthLabel);
    row->addWidget(m_month);
    // Only the query can pick another month, with the button or with Return in the field.
    if (!sheet) {
        m_monthButton = new QPushButton(QStringLiteral("..."), header);
        m_monthButton->setObjectName(QStringLiteral("BMonth"));
        m_monthButton->setToolTip(QStringLiteral("选择预算月"));
        m_monthButton->setFixedWidth(m_monthButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        connect(m_monthButton, &QPushButton::clicked, this, [this] { chooseMonth(); });
        connect(m_month, &QLineEdit::returnPressed, this, [this] { load(); });
        row->addWidget(m_monthButton);
    }
    row->addSpacing(24);
    auto* personLabel = new QLabel(QStringLiteral("支 出 人："), header);
    m_person = new QComboBox(header);
    m_person->setObjectName(QStringLiteral("ComboBoxUser"));
    m_person->setMinimumContentsLength(8);
    personLabel->setBuddy(m_person);
    row->addWidget(personLabel);
    row->addWidget(m_person);
    row->addStretch(1);
    addHeader(header);
}

void ExpenseBudgetWindow::fillPeople()
{
    m_person->clear();
    try {
        // Advanced rights see everybody's rows, others their own.
        if (m_session.CurrentUser.IsAdmin) m_person->addItem(QStringLiteral("所有"), kEveryone);
        for (const auto& p : engine::LoadSheetPeople(m_session.connection(), m_session.CurrentUser))
            m_person->addItem(Utf8(p.name), Utf8(p.id));
    } catch (const engine::Error& e) {
        // A load error is shown, and the box keeps the items added before it.
        MessageService::information(this, Utf8(e.what()));
    }
    if (m_person->count() > 0) m_person->setCurrentIndex(0);
}

void ExpenseBudgetWindow::fillTree()
{
    try {
        // On a load error, the tree still shows m_categories as it stands.
        engine::LoadCategoryTree(m_categories, m_session.connection(), engine::CategoryKind::Consume);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    m_tree->showReadOnly(m_categories, QStringLiteral("所有支出类型"));
}

std::vector<QVariantList> ExpenseBudgetWindow::loadRows()
{
    std::vector<QVariantList> rows;
    for (const auto& r : engine::LoadBudget(m_session.connection(), Std(m_month->text()))) {
        // The values follow budgetColumns' order. RowKey joins BdgType and BdgMan with "/"; for
        // example, type T1 and person P1 give T1/P1.
        rows.push_back({Utf8(r.BdgMonth), Utf8(r.TreeNodeCaption), Utf8(r.UserName), QVariant::fromValue(r.BdgJe),
                        QVariant::fromValue(r.UseJe), Utf8(r.Action), Utf8(r.Remark), Utf8(r.BdgType),
                        Utf8(r.TreeNodeCode), Utf8(r.BdgMan), Utf8(r.UserId), Utf8(r.BdgType + "/" + r.BdgMan)});
    }
    return rows;
}

void ExpenseBudgetWindow::load()
{
    // A month typed in the query is shown as it is stored.
    if (const auto key = engine::ParseBudgetMonth(Std(m_month->text()))) m_month->setText(Utf8(*key));
    reload();
    applyFilter();
    // m_new is set only in Sheet mode. An empty month may be created, and a filled one deleted.
    if (m_new) {
        const bool empty = model()->rowCount() == 0;
        m_new->setEnabled(empty);
        m_delete->setEnabled(!empty);
    }
}

bool ExpenseBudgetWindow::isRowShown(int row) const
{
    QString code;
    // With no node for the current item, the code stays empty.
    if (const engine::CategoryNode* node = CategoryTreeView::nodeOf(m_tree->currentItem()))
        code = Utf8(node->rec.Code);
    QString person = m_person->currentData().toString();
    if (person == kEveryone) person.clear();
    // Both tests are prefix matches. An empty code or the everyone id gives an empty prefix, which
    // every row passes; node code 01 shows codes 01, 0102 and so on.
    return model()->text(row, ColBdgMan).startsWith(person) && model()->text(row, ColCode).startsWith(code);
}

void ExpenseBudgetWindow::applyFilter()
{
    for (int r = 0; r < model()->rowCount(); ++r) grid()->setRowHidden(r, !isRowShown(r));
    // The footer is refreshed after the rows are hidden.
    grid()->refreshFooter();
}

void ExpenseBudgetWindow::saveBudget()
{
    grid()->canLeaveCurrentRow();   // takes over the cell being typed
    std::vector<engine::BudgetRow> rows;
    // Every model row is saved, hidden ones included, so a filter never drops rows from the save.
    for (int r = 0; r < model()->rowCount(); ++r) {
        engine::BudgetRow row;
        row.BdgType = Std(model()->text(r, ColBdgType));
        row.BdgMan = Std(model()->text(r, ColBdgMan));
        row.BdgJe = model()->money(r, ColBdgJe);
        row.UseJe = model()->money(r, ColUseJe);
        row.Action = Std(model()->text(r, ColAction));
        row.Remark = Std(model()->text(r, ColRemark));
        rows.push_back(std::move(row));
    }
    const std::string month = Std(m_month->text());
    // On failure the month is not reloaded, so the edits stay in the grid.
    if (!RunEngineAction(this, [&] { engine::SaveBudget(m_session.connection(), month, rows, m_session.CurrentUser); }))
        return;
    MessageService::information(this, QStringLiteral("记录保存成功！"));
    load();
}

void ExpenseBudgetWindow::newBudget()
{
    // The result is ignored; load runs either way, so the grid shows what the store now holds.
    RunEngineAction(this, [this] { engine::NewBudget(m_session.connection(), Std(m_month->text()), m_session.CurrentUser); },
                    QStringLiteral("新建预算失败..."));
    load();
}

void ExpenseBudgetWindow::deleteBudget()
{
    RunEngineAction(this, [this] { engine::DeleteBudget(m_session.connection(), Std(m_month->text())); },
                    QStringLiteral("删除失败..."));
    load();
}

void ExpenseBudgetWindow::copyBudget()
{
    // Copying goes only onto an empty month; load enables m_new exactly when the month had no
    // rows.
    if (!m_new->isEnabled()) {
        MessageService::information(this, Utf8(engine::CopyOntoExistingBudgetMessage));
        return;
    }
    QString from;
    bool chosen = false;
    // from receives the source month the user chose.
    RunEngineAction(this, [&] { chosen = SelectBudgetMonth(m_session.connection(), from, this); },
                    QStringLiteral("读取预算月失败..."));
    if (chosen)
        RunEngineAction(this, [&] {
            engine::CopyBudget(m_session.connection(), Std(m_month->text()), Std(from), m_session.CurrentUser);
        }, QStringLiteral("引用预算失败..."));
    load();
}

void ExpenseBudgetWindow::chooseMonth()
{
    QString month;
    bool chosen = false;
    RunEngineAction(this, [&] { chosen = SelectBudgetMonth(m_session.connection(), month, this); },
                    QStringLiteral("读取预算月失败..."));
    // On cancel or error, the month field and the rows stay as they were.
    if (!chosen) return;
    m_month->setText(month);
    load();
}

} // namespace ui
