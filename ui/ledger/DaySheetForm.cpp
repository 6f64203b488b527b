/*
 * Builds the day-sheet window for either kind and moves its lines between a GridModel and the
 * engine. The constructor lays out the toolbar, title, header row and grid. initialise must run
 * next: it loads the people and accounts that fill the pick lists and starts the first empty line.
 * onDataChanged sets m_editRow, m_editIsNew and m_editTouched, and postLine consumes them when the
 * grid leaves a row or when save stores the line in edit. save runs the engine's checks, the
 * budget questions and the posting in that order, and RunDaySheetForEdit shows one form modally in
 * its own event loop until it is destroyed.
 */
#include "ui/ledger/DaySheetForm.h"

#include "engine/Error.h"
#include "engine/store/TextRules.h"
#include "ui/kit/CalculatorLauncher.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/PrintPrompt.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/masterdata/ShowTypeTree.h"
#include "ui/app/OpenWindows.h"
#include "ui/app/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCloseEvent>
#include <QDateEdit>
#include <QEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// A function-local static holding the picker override; it is empty until SetCategoryPicker stores
// one.
CategoryPicker& pickerSlot()
{
    static CategoryPicker picker;
    return picker;
}

bool pickCategory(engine::CategoryKind kind, engine::CategoryChoice& choice, QWidget* parent, const QString& search)
{
    // An empty function fails the test, so the master data's SelectCategory is used instead.
    if (pickerSlot()) return pickerSlot()(kind, choice, parent, search);
    return SelectCategory(kind, choice, parent, search);
}

// The id carried by a name of a list; empty when the name is not in it.
std::string idOf(const std::vector<engine::NamedId>& list, const std::string& name)
{
    // A linear, exact search where the first match wins: with duplicate names the earlier entry's
    // id is returned. Callers must pass trimmed names, which lineAt does.
    for (const auto& entry : list)
        if (entry.name == name) return entry.id;
    return {};
}

QString saveFailed(const QString& reason)
{
    // The message for every failing step of save: a fixed heading, a line break, then the reason.
    return QStringLiteral("保存失败...") + QLatin1Char('\n') + reason;
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

void SetCategoryPicker(CategoryPicker picker)
{
    // Replaces any earlier picker. Moving an empty function in makes pickCategory fall back to
    // SelectCategory.
    pickerSlot() = std::move(picker);
}

// ---------------------------------------------------------------------------
// Wording of the two kinds of sheet.

struct DaySheetForm::Texts {
    QString caption;
    QString personLabel;
    QString category;
    QString amount;
    QString account;
    QString date;
    QString person;
    QString deleteQuestion;
    // The category tree pickCategory opens for this kind.
    engine::CategoryKind tree;
};

const DaySheetForm::Texts& DaySheetForm::texts() const
{
    // Built once per kind on the first call and shared by every form. Any kind other than Expense
    // gets the income wording.
    static const Texts expense{QStringLiteral("支出登记单"), QStringLiteral("支 出 人："), QStringLiteral("支出类型"),
                               QStringLiteral("支出金额"),   QStringLiteral("支出帐户"),   QStringLiteral("支出日期"),
                               QStringLiteral("支出人"),     QStringLiteral("确定删除当前记录吗？"),
                               engine::CategoryKind::Consume};
    static const Texts income{QStringLiteral("收入登记单"), QStringLiteral("收 入 人："), QStringLiteral("收入类型"),
                              QStringLiteral("收入金额"),   QStringLiteral("收入帐户"),   QStringLiteral("收入日期"),
                              QStringLiteral("收入人"),     QStringLiteral("确定删除当前记录？"),
                              engine::CategoryKind::Earning};
    return m_kind == engine::SheetKind::Expense ? expense : income;
}

// ---------------------------------------------------------------------------

DaySheetForm::DaySheetForm(engine::SheetKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // texts() depends only on m_kind, which the initialiser list has already set, so it can be
    // used inside the constructor.
    setWindowTitle(texts().caption);
    setFont(ProgramFont());

    buildToolBar();

    m_title = NewTitlePanel(texts().caption, this);

    buildHeader();
    buildGrid();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_title);
    // buildHeader keeps no member for its panel, so it is found by name. The object name set there
    // must stay "Panel1" for this lookup to succeed.
    auto* headerRow = findChild<QWidget*>(QStringLiteral("Panel1"));
    layout->addWidget(headerRow);
    layout->addWidget(m_grid, 1);

    setFocusProxy(m_grid);
}

DaySheetForm::~DaySheetForm() = default;

void DaySheetForm::buildToolBar()
{
    m_toolBar = NewFormToolBar(this);

    QVector<QIcon> icons;
    // The indexes passed to add below are positions in this comma list. resize(7) keeps
    // icons[image] in range even if fewer images load; any missing one becomes a null icon.
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_MODIF,BMP_DEL,BMP_CITE,BMP_CALC,BMP_EXIT,BMP_NEW"));
    icons.resize(7);
    auto add = [this, &icons](const char* caption, int image, const char* name) {
        return AddFormAction(m_toolBar, this, QString::fromUtf8(caption), icons[image], QString::fromLatin1(name));
    };
    m_save = add("保存(&S)", 0, "ToolButton1");
    m_modify = add("修改(&U)", 1, "ToolButton6");
    m_deleteLine = add("删除行(&D)", 2, "ToolButton4");
    m_newLine = add("新增行(&N)", 6, "ToolButton8");
    m_toolBar->addSeparator();
    QAction* calc = add("计算器(&Q)", 4, "ToolButton5");
    QAction* close = add("关闭(&C)", 5, "ToolButton3");

    connect(m_save, &QAction::triggered, this, [this] { save(); });
    connect(m_modify, &QAction::triggered, this, [this] { loadForModification(); });
    connect(m_deleteLine, &QAction::triggered, this, &DaySheetForm::deleteLineCommand);
    connect(m_newLine, &QAction::triggered, this, &DaySheetForm::newLineCommand);
    connect(calc, &QAction::triggered, this, [this] { LaunchCalculator(this); });
    // Inside an MDI area the frame is closed. A form shown as its own window, as
    // RunDaySheetForEdit does, closes itself.
    connect(close, &QAction::triggered, this, [this] {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
        else QWidget::close();
    });
}

void DaySheetForm::buildHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 4, 16, 8);
    row->setSpacing(6);

    auto* dateLabel = new QLabel(QStringLiteral("日    期："), panel);
    m_date = new QDateEdit(QDate::currentDate(), panel);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    m_date->setMinimumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("2000年12月30日")) + 48);
    dateLabel->setBuddy(m_date);

    auto* personLabel = new QLabel(texts().personLabel, panel);
    m_person = new QComboBox(panel);
    m_person->setObjectName(QStringLiteral("ComboBox1"));
    // The box is editable for typing with completion, but NoInsert keeps typed names out of the
    // list. eventFilter pulls the focus back while the text matches no item.
    m_person->setEditable(true);
    m_person->setInsertPolicy(QComboBox::NoInsert);
    m_person->setMinimumWidth(m_person->fontMetrics().horizontalAdvance(QStringLiteral("系统管理员员员")) + 40);
    m_person->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Both the box and its line edit are filtered, since the focus-out event may arrive at either
    // one.
    m_person->installEventFilter(this);
    m_person->lineEdit()->installEventFilter(this);
    personLabel->setBuddy(m_person);

    row->addWidget(dateLabel);
    row->addWidget(m_date);
    row->addSpacing(40);
    row->addWidget(personLabel);
    row->addWidget(m_person);
    row->addStretch(1);
}

void DaySheetForm::setupColumns()
{
    const Texts& t = texts();
    // Builds a column that is carried from load to save but not shown; its type is Text unless
    // another is given.
    auto hidden = [](const char* key, ColumnType type = ColumnType::Text) {
        return GridColumn::hiddenField(QString::fromLatin1(key), type);
    };
    GridColumn usuf = hidden("usuf", ColumnType::Check);
    // Read-only, so only code sets usuf: false on a category pick, the stored value on load.
    usuf.readOnly = true;
    // The order here must match the Column enum, because every ColXxx value is used as a position
    // in this list.
    m_model = new GridModel({GridColumn::text(QStringLiteral("recordtype"), t.category, 20).withEllipsis(),
                             GridColumn::money(QStringLiteral("Rmoney"), t.amount, 12),
                             GridColumn::text(QStringLiteral("BankId"), t.account, 14),
                             GridColumn::date(QStringLiteral("Rdate"), t.date, 12),
                             GridColumn::text(QStringLiteral("Customer"), t.person, 12),
                             GridColumn::text(QStringLiteral("remark"), QStringLiteral("备  注"), 22),
                             hidden("recordid"), hidden("TypeId"), hidden("userid"), hidden("Linkman"),
                             hidden("TreeNodeID"), hidden("Stockid"), hidden("mlv", ColumnType::Integer),
                             hidden("Linkid"), hidden("piaohao"), usuf, hidden("djbh")},
                            this);
}

void DaySheetForm::buildGrid()
{
    setupColumns();
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setTitleSorting(false);
    // Down on the last row asks for a new row through newRowRequested; newLineCommand relies on
    // this.
    m_grid->setAppendRowsOnDown(true);
    m_grid->setQuietPickListRefusal(true);
    m_grid->setFooterText(ColRecordType, QStringLiteral("合计:"));
    m_grid->setFooterSum(ColRmoney);
    // The grid calls this before the cursor leaves a row; a false return keeps the cursor on that
    // row.
    m_grid->setRowLeaveGuard([this](int row) { return onRowLeave(row); });

    connect(m_grid, &DataGrid::ellipsisClicked, this, [this](int row, int column, const QString& typed) {
        if (column == ColRecordType) chooseCategory(row, typed);
    });
    connect(m_grid, &DataGrid::newRowRequested, this, [this] {
        // A loaded day can only be changed or thinned out.
        if (m_modifying || !m_newLine->isEnabled()) return;
        appendLine();
    });
    // storeLineInEdit clears this flag, commits the editor, then reads it to learn whether the
    // grid refused the value.
    connect(m_grid, &DataGrid::valueRefused, this, [this] { m_refused = true; });
    // Every model change the window does not make itself marks the sheet unsaved and puts its row
    // in edit.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DaySheetForm::onDataChanged);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // The input method is switched only when the cursor enters the remark column, not
                // on moves within it.
                if (current.column() == ColRemark && previous.column() != ColRemark) ActivatePreferredIme(m_grid);
            });

    m_popup = new QMenu(this);
    QAction* add = m_popup->addAction(QStringLiteral("增加"));
    add->setObjectName(QStringLiteral("N1"));
    QAction* remove = m_popup->addAction(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("N2"));
    connect(add, &QAction::triggered, this, [this] {
        // The same guards as the grid's new-row request, and an empty sheet adds nothing from this
        // menu.
        if (m_model->rowCount() == 0 || m_modifying || !m_newLine->isEnabled()) return;
        closeCellEditor(true);
        // The pending cell is committed first, and nothing is added while the current row may not
        // be left.
        if (!m_grid->canLeaveCurrentRow()) return;
        const int row = appendLine();
        m_grid->setCurrentIndex(m_model->index(row, ColRecordType));
        m_grid->scrollTo(m_grid->currentIndex());
    });
    connect(remove, &QAction::triggered, this, &DaySheetForm::deleteLineCommand);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

QAction* DaySheetForm::action(const QString& objectName) const
{
    // findChild searches recursively, so this finds the toolbar actions by their ToolButton names
    // and the menu entries "N1" and "N2". It returns null for an unknown name.
    return findChild<QAction*>(objectName);
}

QStringList DaySheetForm::accountNames() const
{
    QStringList names;
    // The names keep the order of m_banks, so the first name is the default account that
    // chooseCategory writes.
    for (const auto& b : m_banks) names << Utf8(b.name);
    return names;
}

bool DaySheetForm::initialise()
{
    auto& session = Sysvalue();
    try {
        // Both lists are loaded before any widget is filled, so a failure leaves the form
        // untouched for the caller to delete.
        m_people = engine::LoadSheetPeople(session.connection(), session.CurrentUser);
        m_banks = engine::LoadSheetAccounts(session.connection(), m_kind);
    } catch (const engine::Error& e) {
        MessageService::information(this, QStringLiteral("系统初始化时错...") + QLatin1Char('\n') + Utf8(e.what()));
        return false;
    }
    QStringList people;
    for (const auto& p : m_people) people << Utf8(p.name);
    m_person->clear();
    m_person->addItems(people);
    // Preselects the current user's trimmed name. indexOf gives -1 when the name is absent, and
    // the edit text is then cleared.
    m_person->setCurrentIndex(people.indexOf(Utf8(engine::Trimmed(session.CurrentUser.UserName))));
    if (m_person->currentIndex() < 0) m_person->setEditText(QString());
    m_model->setPickList(ColCustomer, people);

    // People are already in place here, but with no account the form still refuses to open.
    if (m_banks.empty()) {
        MessageService::information(this, Utf8(engine::NoUsableAccountMessage));
        return false;
    }
    m_model->setPickList(ColBankId, accountNames());
    resetSheet();
    return true;
}

// ---------------------------------------------------------------------------
// Lines

int DaySheetForm::appendLine()
{
    // m_filling keeps onDataChanged from treating the appended row as a user edit.
    m_filling = true;
    const int row = m_model->appendRow();
    m_filling = false;
    // The new row becomes the line in edit, marked new and untouched. Until something is typed,
    // postLine drops it and lineCount and sheetOf skip it.
    m_editRow = m_model->index(row, 0);
    m_editIsNew = true;
    m_editTouched = false;
    return row;
}

void DaySheetForm::clearEditState()
{
    m_editRow = QPersistentModelIndex();
    m_editIsNew = false;
    m_editTouched = false;
}

void DaySheetForm::onDataChanged(const QModelIndex& topLeft, const QModelIndex&)
{
    // Only the top-left row counts, so a change that spans several rows puts just its first row in
    // edit.
    if (m_filling || !topLeft.isValid()) return;
    m_unsaved = true;
    // A change in another row moves the edit there. That row counts as an existing line, even if
    // it was appended earlier.
    if (!m_editRow.isValid() || m_editRow.row() != topLeft.row()) {
        m_editRow = m_model->index(topLeft.row(), 0);
        m_editIsNew = false;
    }
    m_editTouched = true;
}

bool DaySheetForm::onRowLeave(int row)
{
    // Rows other than the line in edit pass without any check.
    if (!m_editRow.isValid() || m_editRow.row() != row) return true;
    // The grid asks before it moves: what changes the rows or the cursor waits
    // until it has moved.
    return postLine(row, /*immediate*/ false);
}

void DaySheetForm::removeRowLater(int row)
{
    // A persistent index follows the row when earlier rows are removed and becomes invalid once
    // the row is gone. The timer therefore removes the right row or none at all.
    const QPersistentModelIndex gone = m_model->index(row, 0);
    QTimer::singleShot(0, this, [this, gone] {
        if (gone.isValid()) m_model->removeRow(gone.row());
    });
}

bool DaySheetForm::postLine(int row, bool immediate)
{
    if (m_editIsNew && !m_editTouched) {
        // An appended line that was never filled in is dropped.
        clearEditState();
        if (immediate) m_model->removeRow(row);
        else removeRowLater(row);
        return true;
    }
    // With placeholders, names that are not in the lists count as present for the engine's line
    // check; checkKnownNames refuses them at save.
    const engine::DaySheetLine line = lineAt(row, /*placeholders*/ true);
    if (const auto problem = engine::CheckDaySheetLine(m_kind, line)) {
        MessageService::information(this, Utf8(problem->message));
        // The cell is persistent, so a deferred select skips it if its row has vanished in the
        // meantime.
        const QPersistentModelIndex cell = m_model->index(row, columnOf(problem->column));
        auto select = [this, cell] {
            if (!cell.isValid()) return;
            m_grid->setCurrentIndex(cell);
            m_grid->scrollTo(cell);
            m_grid->setFocus();
        };
        if (immediate) select();
        else QTimer::singleShot(0, this, select);
        // Returning false keeps the grid on this row.
        return false;
    }
    clearEditState();
    // A stored line without a category has nothing to say: it goes at once.
    if (engine::IsDroppableLine(line)) {
        if (immediate) m_model->removeRow(row);
        else removeRowLater(row);
    }
    return true;
}

int DaySheetForm::columnOf(engine::SheetColumn column) const
{
    // Maps the engine's column to the grid's column. None, and any value not listed, fall back to
    // the category column.
    switch (column) {
    case engine::SheetColumn::Category: return ColRecordType;
    case engine::SheetColumn::Amount: return ColRmoney;
    case engine::SheetColumn::Account: return ColBankId;
    case engine::SheetColumn::Date: return ColRdate;
    case engine::SheetColumn::Person: return ColCustomer;
    case engine::SheetColumn::None: break;
    }
    return ColRecordType;
}

void DaySheetForm::closeCellEditor(bool commit)
{
    QWidget* editor = m_grid->activeEditor();
    if (!editor) return;
    QAbstractItemDelegate* delegate = m_grid->itemDelegate();
    // As the editor itself does on Enter or Escape; the grid shows a refusal.
    if (commit) emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool DaySheetForm::storeLineInEdit()
{
    // Cleared first, so only a refusal from this commit counts.
    m_refused = false;
    closeCellEditor(true);
    if (m_refused) return false;   // "... 不是合法的数值！" was shown; the cell keeps its old value
    if (!m_editRow.isValid()) return true;
    // Done at once: save needs the outcome and any row removal before it gathers the lines.
    return postLine(m_editRow.row(), /*immediate*/ true);
}

engine::DaySheetLine DaySheetForm::lineAt(int row, bool placeholders) const
{
    // Gives the trimmed text of a column; only remark is read untrimmed, below.
    auto text = [this, row](int column) { return Std(m_model->text(row, column).trimmed()); };
    engine::DaySheetLine line;
    line.recordid = text(ColRecordId);
    line.recordtype = text(ColRecordType);
    line.TypeId = text(ColTypeId);
    // An empty amount cell leaves Rmoney unset rather than zero, so a missing amount stays
    // distinct from zero.
    if (!m_model->isEmpty(row, ColRmoney)) line.Rmoney = m_model->money(row, ColRmoney);
    line.BankName = text(ColBankId);
    // The id is looked up from the trimmed name; a name not in the list gives an empty id.
    line.BankId = idOf(m_banks, line.BankName);
    line.Rdate = text(ColRdate);
    line.userid = text(ColUserId);
    line.CustomerName = text(ColCustomer);
    line.Customer = idOf(m_people, line.CustomerName);
    if (placeholders) {
        // For the checks that only ask whether a value is there.
        if (line.BankId.empty()) line.BankId = line.BankName;
        if (line.Customer.empty()) line.Customer = line.CustomerName;
    }
    line.Linkman = text(ColLinkman);
    line.TreeNodeID = text(ColTreeNodeID);
    // The remark is kept exactly as typed; reportOf trims it for printing.
    line.remark = Std(m_model->text(row, ColRemark));
    line.Stockid = text(ColStockid);
    line.mlv = static_cast<int>(m_model->integer(row, ColMlv));
    line.Linkid = text(ColLinkid);
    line.piaohao = text(ColPiaohao);
    line.usuf = m_model->isChecked(row, ColUsuf);
    line.djbh = text(ColDjbh);
    return line;
}

int DaySheetForm::lineCount() const
{
    int n = m_model->rowCount();
    // Only the untouched new line is left out. For example, 3 rows whose last was just appended
    // and left empty count as 2.
    if (m_editRow.isValid() && m_editIsNew && !m_editTouched) --n;
    return n;
}

engine::DaySheet DaySheetForm::gatherSheet() const
{
    // Real ids only: here an unknown name leaves its id empty.
    return sheetOf(false);
}

engine::DaySheet DaySheetForm::sheetOf(bool placeholders) const
{
    engine::DaySheet sheet;
    sheet.kind = m_kind;
    // The header state goes with the lines: whether this is a load for change, of which day and of
    // which record.
    sheet.Modifying = m_modifying;
    sheet.LoadedDate = Std(m_loadedDate);
    sheet.RecordIdFilter = Std(m_recordIdFilter);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Uses the same skip rule as lineCount, so the number of sheet lines always equals
        // lineCount().
        if (m_editRow.isValid() && m_editRow.row() == row && m_editIsNew && !m_editTouched) continue;
        sheet.lines.push_back(lineAt(row, placeholders));
    }
    return sheet;
}

void DaySheetForm::fillRows(const engine::DaySheet& sheet)
{
    std::vector<QVariantList> rows;
    rows.reserve(sheet.lines.size());
    for (const auto& l : sheet.lines) {
        // Holds one value per model column, indexed by the Column enum; columns that are not set
        // stay null.
        QVariantList v(ColumnCount);
        v[ColRecordType] = Utf8(l.recordtype);
        // A missing amount stays a null cell, so it shows empty rather than zero.
        if (l.Rmoney) v[ColRmoney] = QVariant::fromValue(*l.Rmoney);
        v[ColBankId] = Utf8(l.BankName);
        v[ColRdate] = ParseGridDate(Utf8(l.Rdate));
        v[ColCustomer] = Utf8(l.CustomerName);
        v[ColRemark] = Utf8(l.remark);
        v[ColRecordId] = Utf8(l.recordid);
        v[ColTypeId] = Utf8(l.TypeId);
        v[ColUserId] = Utf8(l.userid);
        v[ColLinkman] = Utf8(l.Linkman);
        v[ColTreeNodeID] = Utf8(l.TreeNodeID);
        v[ColStockid] = Utf8(l.Stockid);
        v[ColMlv] = static_cast<qlonglong>(l.mlv);
        v[ColLinkid] = Utf8(l.Linkid);
        v[ColPiaohao] = Utf8(l.piaohao);
        v[ColUsuf] = l.usuf;
        v[ColDjbh] = Utf8(l.djbh);
        rows.push_back(std::move(v));
    }
    // The open editor is dropped without committing, so its text cannot land in the new rows.
    closeCellEditor(false);
    // m_filling keeps the refill from marking the sheet unsaved or putting a row in edit; the edit
    // state is reset afterwards.
    m_filling = true;
    m_model->setRows(rows);
    m_filling = false;
    clearEditState();
}

QString DaySheetForm::headerDateText() const
{
    return dayText(m_date->date());
}

void DaySheetForm::setLineCommandsEnabled(bool enabled)
{
    m_deleteLine->setEnabled(enabled);
    m_newLine->setEnabled(enabled);
    // The popup entries follow the line commands, while save, modify, calculator and close stay
    // enabled.
    for (QAction* a : m_popup->actions()) a->setEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Commands

bool DaySheetForm::chooseCategory(int row, const QString& typed)
{
    // The row is checked before the picker opens and again after it returns, because rows may have
    // been removed while the modal picker ran.
    if (row < 0 || row >= m_model->rowCount()) return false;
    engine::CategoryChoice choice;
    if (!pickCategory(texts().tree, choice, this, typed)) return false;
    if (row >= m_model->rowCount()) return false;
    // The line goes into edit; account, person and date start again from the
    // sheet's defaults, also on a line that had others.
    m_model->setValue(row, ColRecordType, Utf8(choice.Caption));
    m_model->setValue(row, ColTreeNodeID, Utf8(choice.NodeId));
    m_model->setValue(row, ColStockid, Utf8(choice.StockId));
    m_model->setValue(row, ColMlv, static_cast<qlonglong>(choice.MarginRate));
    // The first account in list order is the default. The empty case cannot arise after a
    // successful initialise.
    m_model->setValue(row, ColBankId, m_banks.empty() ? QString() : Utf8(m_banks.front().name));
    m_model->setValue(row, ColUserId, Utf8(Sysvalue().CurrentUser.UserId));
    m_model->setValue(row, ColCustomer, m_person->currentText().trimmed());
    m_model->setValue(row, ColRdate, m_date->date());
    m_model->setValue(row, ColUsuf, false);

    // On to the column after the category (after the last, the first).
    const QList<int> shown = m_grid->visibleColumns();
    // For example, with visible columns 0 to 5, category at 0 moves to 1, and a category shown
    // last wraps to the first column. If category is not shown, the amount column is used.
    int next = ColRmoney;
    const int at = shown.indexOf(ColRecordType);
    if (at >= 0 && !shown.isEmpty()) next = shown[(at + 1) % shown.size()];
    m_grid->setCurrentIndex(m_model->index(row, next));
    m_grid->setFocus();
    return true;
}

void DaySheetForm::newLineCommand()
{
    // The pending cell is committed first, so the key press moves on from a stored value.
    closeCellEditor(true);
    m_grid->setFocus();
    // As a Down key: a new line after the last, elsewhere one line down.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the grid's row-leave check and any new row
    // happen before this returns.
    QCoreApplication::sendEvent(m_grid, &down);
}

void DaySheetForm::deleteLineCommand()
{
    if (m_model->rowCount() == 0) return;
    closeCellEditor(true);
    if (!MessageService::confirm(this, texts().deleteQuestion, Str(82), MessageIcon::Question)) return;
    int row = m_grid->currentIndex().row();
    // When there is no current row, or it is out of range, the last row is deleted.
    if (row < 0 || row >= m_model->rowCount()) row = m_model->rowCount() - 1;
    // Deleting the line in edit ends the edit, so no check later runs for a row that no longer
    // exists.
    if (m_editRow.isValid() && m_editRow.row() == row) clearEditState();
    // removeRow emits no dataChanged, so the unsaved flag is set here by hand.
    m_model->removeRow(row);
    m_unsaved = true;
    m_grid->setFocus();
}

void DaySheetForm::resetSheet()
{
    // The open editor is discarded rather than committed, so the old sheet's text is not kept.
    closeCellEditor(false);
    m_modifying = false;
    m_recordIdFilter.clear();
    m_loadedDate.clear();
    fillRows(engine::DaySheet{});
    m_date->setDate(QDate::currentDate());
    setLineCommandsEnabled(true);
    // One empty line to type into; left untouched, it is dropped again.
    const int row = appendLine();
    m_grid->setCurrentIndex(m_model->index(row, ColRecordType));
    // Set last, after appendLine and the date change, so the fresh sheet counts as saved.
    m_unsaved = false;
}

bool DaySheetForm::loadForModification()
{
    m_refused = false;
    closeCellEditor(true);
    // Asks whenever any line holds something, whether or not it has been saved.
    if (lineCount() > 0 &&
        !MessageService::confirm(this, QStringLiteral("当前表单还没有保存，是否确定要放弃此表单？"), Str(82),
                                 MessageIcon::Question))
        return false;

    // Keeps the header date as it was at load time; later changes to the header do not move the
    // loaded day.
    m_loadedDate = headerDateText();
    auto& session = Sysvalue();
    engine::DaySheet loaded;
    // kind is preset, so if loading throws, an empty sheet of the right kind is still filled in
    // below.
    loaded.kind = m_kind;
    try {
        loaded = engine::LoadDaySheet(session.connection(), m_kind, Std(m_loadedDate), session.CurrentUser,
                                      Std(m_recordIdFilter));
    } catch (const engine::Error& e) {
        MessageService::information(this, QStringLiteral("修改记录打开时失败...") + QLatin1Char('\n') + Utf8(e.what()));
    }
    // Runs even after a failure, leaving the grid with no lines.
    fillRows(loaded);
    m_unsaved = false;
    setLineCommandsEnabled(true);
    // Lines made by a goods voucher are that voucher's: none may be added or removed here.
    if (!loaded.lines.empty() && !engine::IsBlank(loaded.lines.front().djbh)) setLineCommandsEnabled(false);

    // No lines found: the form returns to the new-sheet state with one empty line, but
    // m_loadedDate keeps the day that was tried.
    if (loaded.lines.empty()) {
        MessageService::information(this, Utf8(engine::NoLinesMessage(m_kind, Std(m_loadedDate))));
        m_modifying = false;
        const int row = appendLine();
        m_grid->setCurrentIndex(m_model->index(row, ColRecordType));
        return false;
    }
    m_modifying = true;
    m_grid->setCurrentIndex(m_model->index(0, ColRecordType));
    return true;
}

void DaySheetForm::closeEvent(QCloseEvent* event)
{
    // Commits first, so a half-typed cell is counted by lineCount and m_unsaved.
    closeCellEditor(true);
    // Asks only when something changed and at least one line holds a value; ignoring the event
    // keeps the window open.
    if (m_unsaved && lineCount() > 0 &&
        !MessageService::confirm(this, QStringLiteral("当前表单还没有保存，是否确定退出？"), Str(82), MessageIcon::Question)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool DaySheetForm::budgetAllows(const engine::DaySheet& sheet)
{
    // Income sheets pass without any budget check.
    if (m_kind != engine::SheetKind::Expense) return true;
    engine::BudgetCheck check;
    try {
        check = engine::CheckBudget(Sysvalue().connection(), sheet);
    } catch (const engine::Error& e) {
        MessageService::information(this, saveFailed(Utf8(e.what())));
        return false;
    }
    // Every line that goes beyond its budget is named, also after a refusal.
    bool allowed = true;
    // A Warn finding asks yes or no, and a single No refuses the save. A Block finding is shown
    // and refuses. Any other outcome passes silently.
    for (const auto& finding : check.findings) {
        const QString text = Utf8(finding.message);
        if (finding.outcome == engine::BudgetOutcome::Warn) {
            if (!MessageService::askYesNo(this, text, Str(82))) allowed = false;
        } else if (finding.outcome == engine::BudgetOutcome::Block) {
            MessageService::information(this, text, Str(82));
            allowed = false;
        }
    }
    return allowed;
}

void DaySheetForm::checkKnownNames(const engine::DaySheet& sheet) const
{
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const auto& line = sheet.lines[i];
        // Line labels are one-based, so the first line reads "第1行：".
        const std::string label = "第" + std::to_string(i + 1) + "行：";
        // Names are looked up again without placeholders. The first unknown account, checked
        // before the person on each line, throws and ends the loop.
        if (idOf(m_banks, line.BankName).empty())
            throw engine::Error(label + "帐户“" + line.BankName + "”不在帐户列表中");
        if (idOf(m_people, line.CustomerName).empty())
            throw engine::Error(label + "人员“" + line.CustomerName + "”不在人员列表中");
    }
}

DaySheetReport DaySheetForm::reportOf(const engine::DaySheet& sheet) const
{
    DaySheetReport report;
    report.kind = m_kind == engine::SheetKind::Expense ? DaySheetKind::Expense : DaySheetKind::Income;
    report.date = headerDateText();
    report.person = m_person->currentText().trimmed();
    // The recorder is the logged-in user, while the person comes from the header box.
    report.recorder = Utf8(engine::Trimmed(Sysvalue().CurrentUser.UserName));
    for (const auto& l : sheet.lines) {
        ui::DaySheetLine line;
        line.category = Utf8(l.recordtype);
        // A line with no amount prints as a default-constructed Money.
        line.amount = l.Rmoney.value_or(engine::Money());
        line.account = Utf8(l.BankName);
        line.date = Utf8(l.Rdate);
        line.person = Utf8(l.CustomerName);
        line.remark = Utf8(engine::Trimmed(l.remark));
        report.lines.push_back(std::move(line));
    }
    return report;
}

bool DaySheetForm::save()
{
    // A refused value or a failed line check stops the save, with its message already shown.
    if (!storeLineInEdit()) return false;

    auto& session = Sysvalue();
    const engine::TuserLog& user = session.CurrentUser;
    // Unknown names count as given for these checks; they are refused just below.
    if (const auto problem = engine::CheckDaySheetSave(sheetOf(/*placeholders*/ true), user)) {
        MessageService::information(this, Utf8(*problem));
        return false;
    }
    // This placeholder-free sheet is the one that is checked for names, budgeted, posted and
    // printed.
    const engine::DaySheet sheet = gatherSheet();
    try {
        checkKnownNames(sheet);
    } catch (const engine::Error& e) {
        MessageService::information(this, saveFailed(Utf8(e.what())));
        return false;
    }
    // The budget is checked before posting, so a refusal leaves the sheet open for change.
    if (!budgetAllows(sheet)) return false;
    try {
        // Nothing is reset on failure, so the lines stay for another try.
        engine::PostDaySheet(session.connection(), sheet, user);
    } catch (const engine::Error& e) {
        MessageService::information(this, saveFailed(Utf8(e.what())));
        return false;
    }
    emit posted();
    // reportOf reads the header date, which resetSheet sets back to today, so the report is built
    // before the reset.
    OfferDaySheetPrint(this, reportOf(sheet), Utf8(session.dataFolder()));
    resetSheet();
    return true;
}

void DaySheetForm::prepareRecordEdit(const QString& dateText, const QString& personName, const QString& recordId)
{
    // An unparseable date or an unknown person name leaves that header field as it was.
    const QDate day = ParseGridDate(dateText.trimmed());
    if (day.isValid()) m_date->setDate(day);
    const int person = m_person->findText(personName.trimmed());
    if (person >= 0) m_person->setCurrentIndex(person);
    // Trims the record id and limits the load to that one record.
    setRecordIdFilter(recordId);
    loadForModification();
    // 修改 is switched off whether or not the load found any lines.
    m_modify->setEnabled(false);
}

void DaySheetForm::focusGrid()
{
    m_grid->setFocus();
    // With no current cell, the cursor starts at the first line's category.
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, ColRecordType));
}

bool DaySheetForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_person || watched == m_person->lineEdit()) && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window or the box's own list taking the focus is no leave.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Deferred so the focus change finishes first. The box then takes the focus back and
            // selects its text, but only while it is visible, lacks focus and its text matches no
            // item exactly.
            QTimer::singleShot(0, this, [this] {
                if (!m_person->isVisible() || m_person->hasFocus()) return;
                if (m_person->findText(m_person->currentText(), Qt::MatchExactly) >= 0) return;
                m_person->setFocus(Qt::OtherFocusReason);
                m_person->lineEdit()->selectAll();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

int RunDaySheetForEdit(DaySheetForm* form, const QString& dateText, const QString& personName, const QString& recordId,
                       QWidget* parent)
{
    // With no parent given, the top-level window of the main MDI area is used when there is one.
    if (!parent && MainMdiArea()) parent = MainMdiArea()->window();
    // On failure initialise has already said why; the form was never shown, so it is deleted here.
    if (!form->initialise()) {
        delete form;
        return 0;
    }
    // A window of its own over the program, not an MDI child.
    form->setParent(parent, Qt::Window);
    form->setObjectName(form->kind() == engine::SheetKind::Expense ? QStringLiteral("FConsumeEdit")
                                                                  : QStringLiteral("FearningEdit"));
    // Closing deletes the form, and its destroyed signal then ends the loop below.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    // Runs after initialise has filled the person box, so prepareRecordEdit can find the given
    // name.
    form->prepareRecordEdit(dateText, personName, recordId);
    QEventLoop loop;
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->showMaximized();
    form->focusGrid();
    // Blocks here, processing events, until the form is destroyed. The 1 returned means the window
    // was shown, not that anything was saved.
    loop.exec(QEventLoop::DialogExec);
    return 1;
}

} // namespace ui
