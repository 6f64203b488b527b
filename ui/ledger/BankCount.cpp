/*
 * Builds the bank transfer sheet window: a toolbar, a header with the sheet date and an editable
 * person box, and a grid whose model reports each user edit back to the window. Choosing an
 * account in a line fills its hidden id and resets the line's recorder, person and date from the
 * header. Leaving a row runs checkRow, which refuses the move with the engine's message or queues
 * the row for removal when it holds nothing to keep. Saving first asks the grid to leave the
 * current row, then gathers the lines, lets the engine check and post them, and starts a new
 * sheet. ShowBankCountForEdit wraps one sheet in a modal dialog loaded for a single stored
 * transfer.
 */
#include "ui/ledger/BankCount.h"

#include "engine/Error.h"
#include "engine/store/TextRules.h"
#include "ui/kit/CalculatorLauncher.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/app/OpenWindows.h"
#include "ui/app/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// The sheet's model: tells the window about every value the user put into a
// cell (the grid's editors go through setData; the window's own filling uses
// setValue and is not reported).
class TransferModel : public GridModel {
public:
    using GridModel::GridModel;
    // Set by buildGrid to call the window's onCellEdited; while it is empty, edits are stored but
    // reported to nobody.
    std::function<void(int row, int column)> onEdited;

    // Reports only after the base model has accepted the value and only for EditRole, so a refused
    // value never marks the sheet unsaved or refills any ids.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!GridModel::setData(index, value, role)) return false;
        if (role == Qt::EditRole && onEdited) onEdited(index.row(), index.column());
        return true;
    }
};

// Zero-padded year-month-day text; m_loadedDate holds this form and it is what the engine is given
// as the sheet date.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }


// The header date picker shows year, month and day with Chinese markers and has a calendar popup;
// its range runs from 1900 to 9999.
QDateEdit* newHeaderDate(QWidget* parent)
{
    auto* date = new QDateEdit(parent);
    date->setObjectName(QStringLiteral("DateTimePicker1"));
    date->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    date->setCalendarPopup(true);
    date->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    date->setMinimumWidth(150);
    return date;
}

// Leaving the combo with a text that is none of its items puts the focus back
// (not when another window, a message box or a menu, merely takes the focus).
class KeepFocusUnlessListed : public QObject {
public:
    // Parents itself to the box, so it is destroyed with it, and filters the box's own events.
    explicit KeepFocusUnlessListed(QComboBox* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

    // Focus lost to another window or to a popup is ignored. For any other reason the check waits
    // one event-loop turn, so the focus has settled before it is tested. Returning false lets the
    // box handle every event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, m_box, [this] { check(); });
        }
        return false;
    }

private:
    void check()
    {
        // Nothing to do when the box is gone or hidden, or when the focus has already come back to
        // it.
        if (!m_box || !m_box->isVisible() || m_box->hasFocus()) return;
        // QComboBox::findText matches exactly and case-sensitively by default, so only a listed
        // name, compared after trimming, lets the focus go.
        if (m_box->findText(m_box->currentText().trimmed()) >= 0) return;
        m_box->setFocus(Qt::OtherFocusReason);
        if (m_box->lineEdit()) m_box->lineEdit()->selectAll();
    }

    // QPointer becomes null if the box is destroyed before a queued check runs.
    QPointer<QComboBox> m_box;
};

} // namespace

// The order matters: buildGrid creates m_model before loadLists fills its pick lists, and the
// person box exists before loadLists selects a person in it.
TFBankCount::TFBankCount(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(Str(379));
    setFont(ProgramFont());

    m_toolBar = NewFormToolBar(this);
    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_MODIF,BMP_DEL,BMP_CALC,BMP_EXIT,BMP_NEW"));
    // Pads the list to six entries, so the indexes 0 to 5 used below stay valid even when fewer
    // images were loaded; the missing ones are null icons.
    icons.resize(6);
    // Each action gets an object name that action() looks up later; ShowBankCountForEdit disables
    // ToolButton6 this way.
    auto add = [this, &icons](const char* caption, int image, const char* name) {
        return AddFormAction(m_toolBar, this, QString::fromUtf8(caption), icons[image],
                                         QString::fromLatin1(name));
    };
    QAction* save = add("保存(&S)", 0, "ToolButton1");
    QAction* modify = add("修改(&U)", 1, "ToolButton6");
    QAction* remove = add("删除行(&D)", 2, "ToolButton4");
    QAction* append = add("新增行(&N)", 5, "ToolButton8");
    QAction* calc = add("计算器(&Q)", 3, "ToolButton5");
    m_toolBar->addSeparator();
    QAction* close = add("关闭(&C)", 4, "ToolButton3");

    m_title = NewTitlePanel(QStringLiteral("银行转账单"), this);

    m_date = newHeaderDate(this);
    m_person = new QComboBox(this);
    m_person->setObjectName(QStringLiteral("ComboBox1"));
    m_person->setEditable(true);
    m_person->setInsertPolicy(QComboBox::NoInsert);
    m_person->setMinimumContentsLength(10);
    m_person->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A name that is not in the box keeps the focus in it.
    new KeepFocusUnlessListed(m_person);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 16, 8);
    header->setSpacing(6);
    header->addWidget(new QLabel(QStringLiteral("日    期："), this));
    header->addWidget(m_date);
    header->addSpacing(40);
    header->addWidget(new QLabel(QStringLiteral("经 手 人："), this));
    header->addWidget(m_person);
    header->addStretch(1);

    buildGrid();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_title);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);

    connect(save, &QAction::triggered, this, [this] { saveSheet(); });
    connect(modify, &QAction::triggered, this, [this] { loadForModification(); });
    connect(remove, &QAction::triggered, this, &TFBankCount::deleteCurrentLine);
    connect(append, &QAction::triggered, this, &TFBankCount::newLine);
    connect(calc, &QAction::triggered, this, [this] { LaunchCalculator(this); });
    connect(close, &QAction::triggered, this, &TFBankCount::closeWindow);

    loadLists();
    setHeaderDate(QDate::currentDate());
    // Focus given to the window goes on to the grid.
    setFocusProxy(m_grid);
}

void TFBankCount::buildGrid()
{
    // The columns must stay in the order of the Column enum, because every read and write
    // addresses them by those enum values.
    auto* model = new TransferModel(
        {GridColumn::text(QStringLiteral("frombank"), QStringLiteral("转出帐户"), 18),
         GridColumn::text(QStringLiteral("tobank"), QStringLiteral("转入帐户"), 18),
         GridColumn::hiddenField(QStringLiteral("frombankid")), GridColumn::hiddenField(QStringLiteral("tobankid")),
         GridColumn::hiddenField(QStringLiteral("RecordType")),
         GridColumn::money(QStringLiteral("Rmoney"), QStringLiteral("存取金额"), 14),
         GridColumn::date(QStringLiteral("Rdate"), QStringLiteral("存取日期"), 14),
         GridColumn::hiddenField(QStringLiteral("UserId")),
         GridColumn::text(QStringLiteral("Customer"), QStringLiteral("存取人"), 16),
         GridColumn::text(QStringLiteral("remark"), QStringLiteral("备  注"), 40),
         GridColumn::hiddenField(QStringLiteral("CustomerId"))},
        this);
    model->onEdited = [this](int row, int column) { onCellEdited(row, column); };
    m_model = model;

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setQuietPickListRefusal(true);
    // Down on the last row makes the grid ask for a new row, which the newRowRequested connection
    // below appends; newLine relies on this.
    m_grid->setAppendRowsOnDown(true);
    m_grid->setFooterText(ColFromBank, QStringLiteral("合计:"));
    m_grid->setFooterSum(ColRmoney);
    // Before the cursor leaves a row the grid asks checkRow; false keeps the cursor in that row.
    m_grid->setRowLeaveGuard([this](int row) { return checkRow(row); });
    connect(m_grid, &DataGrid::newRowRequested, this, [this] { m_model->appendRow(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Entering the remark column switches to the preferred input method for free text.
                if (current.isValid() && current.column() == ColRemark) ActivatePreferredIme(m_grid);
            });
}

// Looks the action up by object name; null when no child has that name.
QAction* TFBankCount::action(const QString& name) const { return findChild<QAction*>(name); }

void TFBankCount::loadLists()
{
    auto& s = Sysvalue();
    // If a load throws, the message is shown but the pick lists are still rebuilt below from
    // whatever the vectors hold. That is the previous list when that call threw, or the new
    // accounts with the old people when only the second call threw.
    try {
        m_accounts = engine::LoadTransferAccounts(s.connection());
        m_people = engine::LoadSheetPeople(s.connection(), s.CurrentUser);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    const QStringList accounts = accountNames();
    m_model->setPickList(ColFromBank, accounts);
    m_model->setPickList(ColToBank, accounts);

    QStringList people;
    for (const auto& p : m_people) people << Utf8(p.name);
    m_model->setPickList(ColCustomer, people);

    // Keeps the person chosen before the reload when that name is still listed. Otherwise it falls
    // back on the logged-in user's name. If neither is listed, the box stays on its first item,
    // which is where adding to an emptied QComboBox leaves it.
    const QString keep = m_person->currentText();
    m_person->clear();
    for (const auto& p : m_people) m_person->addItem(Utf8(p.name), Utf8(p.id));
    if (keep.isEmpty() || !selectPerson(keep)) selectPerson(Utf8(s.CurrentUser.UserName).trimmed());
}

QStringList TFBankCount::accountNames() const
{
    QStringList names;
    for (const auto& a : m_accounts) names << Utf8(a.name);
    return names;
}

void TFBankCount::setHeaderDate(const QDate& date)
{
    if (date.isValid()) m_date->setDate(date);
}

bool TFBankCount::selectPerson(const QString& name)
{
    // Matches the trimmed name exactly against the box's items.
    const int i = m_person->findText(name.trimmed());
    if (i < 0) return false;
    m_person->setCurrentIndex(i);
    return true;
}

// Linear search on the trimmed name: the first account with that name wins, and an unknown name
// gives an empty id. personId works the same way over the people list.
QString TFBankCount::accountId(const QString& name) const
{
    const std::string wanted = Std(name.trimmed());
    for (const auto& a : m_accounts)
        if (a.name == wanted) return Utf8(a.id);
    return {};
}

QString TFBankCount::personId(const QString& name) const
{
    const std::string wanted = Std(name.trimmed());
    for (const auto& p : m_people)
        if (p.name == wanted) return Utf8(p.id);
    return {};
}

// Clears the modify state and reloads the lists, so a sheet started after a save offers current
// accounts and people.
void TFBankCount::resetSheet()
{
    m_modifying = false;
    m_recordIdFilter.clear();
    m_loadedDate.clear();
    loadLists();
    // A transfer needs a from and a to account, so with fewer than two the user is warned, but the
    // sheet still opens.
    if (m_accounts.size() < 2) MessageService::information(this, QString::fromUtf8(engine::TooFewAccountsMessage));
    // A new sheet opens with one blank line to type into; a blank line is
    // never saved and goes away when the cursor leaves it.
    m_model->clear();
    m_model->appendRow();
    setHeaderDate(QDate::currentDate());
    m_grid->setCurrentIndex(m_model->index(0, ColFromBank));
    m_unsaved = false;
}

// Writes through setValue, which TransferModel does not report, so these writes do not re-enter
// onCellEdited. The person id is empty when the header box holds a name that is not listed.
void TFBankCount::fillLineDefaults(int row)
{
    m_model->setValue(row, ColUserId, Utf8(Sysvalue().CurrentUser.UserId));
    const QString person = m_person->currentText().trimmed();
    m_model->setValue(row, ColCustomer, person);
    m_model->setValue(row, ColCustomerId, personId(person));
    m_model->setValue(row, ColRdate, m_date->date());
}

// Any reported edit marks the sheet unsaved, including one that only clears a cell.
void TFBankCount::onCellEdited(int row, int column)
{
    m_unsaved = true;
    if (column == ColFromBank || column == ColToBank) {
        const int idColumn = column == ColFromBank ? ColFromBankId : ColToBankId;
        const QString name = m_model->text(row, column).trimmed();
        // Clearing an account name clears only its id; the other columns keep their values.
        if (name.isEmpty()) {
            m_model->setValue(row, idColumn, QString());
            return;
        }
        // A name not in the account list gets an empty id.
        m_model->setValue(row, idColumn, accountId(name));
        // Every account choice puts the recorder, the person and the date back
        // to the sheet's defaults.
        fillLineDefaults(row);
        // On to the next column, unless the grid has already moved (Enter).
        const QPersistentModelIndex from(m_model->index(row, column));
        // Queued, so it runs after the grid has finished its own handling of the commit. It moves
        // only when the cursor is still on the edited cell and no editor is open. With the visible
        // columns 0, 1, 5, 6, 8 and 9, an edit in column 1 moves to column 5; an edit in the last
        // visible column wraps to the first.
        QTimer::singleShot(0, this, [this, from] {
            if (!from.isValid() || m_grid->currentIndex() != from || m_grid->activeEditor()) return;
            const QList<int> columns = m_grid->visibleColumns();
            const int pos = columns.indexOf(from.column());
            const int next = columns.value(pos + 1 < columns.size() ? pos + 1 : 0);
            m_grid->setCurrentIndex(m_model->index(from.row(), next));
        });
    } else if (column == ColCustomer) {
        // A typed person name gets its id, or an empty id when the name is not listed.
        m_model->setValue(row, ColCustomerId, personId(m_model->text(row, ColCustomer)));
    }
}

namespace {

// Reads one grid row into the engine's form. Customer takes the hidden id column and CustomerName
// the visible name. The amount stays unset when its cell is empty, so an empty amount is told
// apart from zero. The date and remark text are not trimmed.
engine::TransferLine lineOf(const GridModel& m, int row)
{
    using C = TFBankCount::Column;
    engine::TransferLine line;
    line.frombank = Std(m.text(row, C::ColFromBank).trimmed());
    line.tobank = Std(m.text(row, C::ColToBank).trimmed());
    line.frombankid = Std(m.text(row, C::ColFromBankId).trimmed());
    line.tobankid = Std(m.text(row, C::ColToBankId).trimmed());
    line.RecordType = Std(m.text(row, C::ColRecordType).trimmed());
    if (!m.isEmpty(row, C::ColRmoney)) line.Rmoney = m.money(row, C::ColRmoney);
    line.Rdate = Std(m.text(row, C::ColRdate));
    line.UserId = Std(m.text(row, C::ColUserId).trimmed());
    line.Customer = Std(m.text(row, C::ColCustomerId).trimmed());
    line.CustomerName = Std(m.text(row, C::ColCustomer).trimmed());
    line.remark = Std(m.text(row, C::ColRemark));
    return line;
}

// An account problem points at the from column when the from id is blank and at the to column
// otherwise; any other or unknown kind falls back on the from column.
int columnOfProblem(const engine::TransferLine& line, const engine::LineProblem& problem)
{
    switch (problem.column) {
    case engine::SheetColumn::Account:
        return engine::IsBlank(line.frombankid) ? TFBankCount::ColFromBank : TFBankCount::ColToBank;
    case engine::SheetColumn::Amount: return TFBankCount::ColRmoney;
    case engine::SheetColumn::Date: return TFBankCount::ColRdate;
    case engine::SheetColumn::Person: return TFBankCount::ColCustomer;
    default: return TFBankCount::ColFromBank;
    }
}

} // namespace

bool TFBankCount::checkRow(int row)
{
    // A row outside the model, or an entirely empty row, always lets the cursor go; the empty one
    // is queued for removal.
    if (row < 0 || row >= m_model->rowCount()) return true;
    if (m_model->isRowEmpty(row)) {
        dropRowLater(row);
        return true;
    }
    const engine::TransferLine line = lineOf(*m_model, row);
    if (const auto problem = engine::CheckTransferLine(line)) {
        MessageService::information(this, Utf8(problem->message));
        // The grid puts its cursor back into the row after this guard; the
        // column is chosen once it has done so.
        const QPersistentModelIndex target(m_model->index(row, columnOfProblem(line, *problem)));
        // Queued, because the grid puts its cursor back into the row only after this guard returns
        // false; the persistent index skips the move if the row has gone meanwhile.
        QTimer::singleShot(0, this, [this, target] {
            if (target.isValid()) m_grid->setCurrentIndex(target);
        });
        return false;
    }
    // A droppable line may leave, and dropRowLater decides later whether to remove it.
    if (engine::IsDroppableTransferLine(line)) dropRowLater(row);
    return true;
}

void TFBankCount::dropRowLater(int row)
{
    // A persistent index follows the row through insertions and removals, and becomes invalid once
    // the row itself is gone.
    const QPersistentModelIndex index(m_model->index(row, 0));
    QTimer::singleShot(0, this, [this, index] {
        if (!index.isValid()) return;
        const int r = index.row();
        // Only when it is still a line without accounts and the cursor has left it.
        if (m_grid->currentIndex().row() == r) return;
        const engine::TransferLine line = lineOf(*m_model, r);
        // Removed when empty, or when droppable without an amount; a droppable line that received
        // an amount in the meantime stays.
        if (m_model->isRowEmpty(r) || (engine::IsDroppableTransferLine(line) && !line.Rmoney))
            m_model->removeRows(r, 1);
    });
}

engine::TransferSheet TFBankCount::gatherSheet() const
{
    // The modify state goes along with the lines, so the engine knows whether to replace the
    // loaded day, or only the filtered pair, or to add new transfers.
    engine::TransferSheet sheet;
    sheet.Modifying = m_modifying;
    sheet.LoadedDate = Std(m_loadedDate);
    sheet.RecordIdFilter = Std(m_recordIdFilter);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->isRowEmpty(row)) continue;
        engine::TransferLine line = lineOf(*m_model, row);
        // A line without accounts or amount is no transfer: it is dropped as
        // soon as it is stored, so it is never written either.
        if (engine::IsDroppableTransferLine(line) && !line.Rmoney) continue;
        sheet.lines.push_back(std::move(line));
    }
    return sheet;
}

bool TFBankCount::loadForModification()
{
    auto& s = Sysvalue();
    // The loaded date is taken from the header before the load and stays set even when the load
    // fails; on a failure the grid keeps its rows.
    m_loadedDate = dateText(m_date->date());
    engine::TransferSheet sheet;
    try {
        sheet = engine::LoadTransferSheet(s.connection(), Std(m_loadedDate), s.CurrentUser, Std(m_recordIdFilter));
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return false;
    }
    std::vector<QVariantList> rows;
    for (const auto& line : sheet.lines) {
        QVariantList values(ColumnCount);
        values[ColFromBank] = Utf8(line.frombank);
        values[ColToBank] = Utf8(line.tobank);
        values[ColFromBankId] = Utf8(line.frombankid);
        values[ColToBankId] = Utf8(line.tobankid);
        values[ColRecordType] = Utf8(line.RecordType);
        // A line without an amount leaves the cell empty.
        if (line.Rmoney) values[ColRmoney] = QVariant::fromValue(*line.Rmoney);
        values[ColRdate] = ParseGridDate(Utf8(line.Rdate));
        values[ColUserId] = Utf8(line.UserId);
        values[ColCustomer] = Utf8(line.CustomerName);
        values[ColRemark] = Utf8(line.remark);
        values[ColCustomerId] = Utf8(line.Customer);
        rows.push_back(values);
    }
    // The loaded rows replace the whole grid, so the sheet counts as saved afterwards.
    m_model->setRows(rows);
    m_unsaved = false;
    // The engine's Modifying flag tells whether anything was found. When nothing was, the sheet
    // stays a new one with a blank line to type into, and the user is told.
    if (!sheet.Modifying) {
        m_modifying = false;
        m_model->appendRow();
        m_grid->setCurrentIndex(m_model->index(0, ColFromBank));
        MessageService::ask(this, Str(82), Utf8(engine::NoTransfersMessage(Std(m_loadedDate))), MessageIcon::Question,
                            MessageButtons::Ok);
        return false;
    }
    m_modifying = true;
    m_grid->setCurrentIndex(m_model->index(0, ColFromBank));
    m_grid->setFocus();
    return true;
}

bool TFBankCount::saveSheet()
{
    // The line being edited is stored first; its check may stop the save.
    if (!m_grid->canLeaveCurrentRow()) return false;
    const engine::TransferSheet sheet = gatherSheet();
    auto& s = Sysvalue();
    // The engine checks the whole sheet for the current user; its refusal text is shown as it is.
    if (const auto refusal = engine::CheckTransferSave(sheet, s.CurrentUser)) {
        MessageService::information(this, Utf8(*refusal));
        return false;
    }
    try {
        engine::PostTransferSheet(s.connection(), sheet, s.CurrentUser);
    } catch (const engine::Error& e) {
        MessageService::information(this, QStringLiteral("保存失败...") + QLatin1Char('\n') + Utf8(e.what()));
        return false;
    }
    // Listeners hear of the post before the success message and before the sheet is reset.
    emit posted();
    MessageService::information(this, QStringLiteral("记录保存成功！"));
    resetSheet();
    return true;
}

void TFBankCount::deleteCurrentLine()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()) return;
    // A persistent index, because the confirmation box runs an event loop in which queued row
    // removals may shift or delete the row.
    const QPersistentModelIndex row(current);
    if (!MessageService::confirm(this, QStringLiteral("确定删除当前记录？"))) return;
    if (row.isValid()) m_model->removeRows(row.row(), 1);
    m_unsaved = true;
    m_grid->setFocus();
}

void TFBankCount::closeEvent(QCloseEvent* event)
{
    // Asks only when something was edited and the sheet would still write lines; a sheet holding
    // only blank or droppable lines closes without asking.
    if (m_unsaved && !gatherSheet().lines.empty() &&
        !MessageService::confirm(this, QStringLiteral("当前表单还没有保存，是否确定退出？"), Str(82), MessageIcon::Question)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFBankCount::newLine()
{
    m_grid->setFocus();
    // Posted as a real key press, so the grid handles it through its own key handling and appends
    // a row when the cursor is on the last line.
    QApplication::postEvent(m_grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
}

void TFBankCount::closeWindow()
{
    // Inside an MDI sub-window the frame is closed; otherwise the top-level window is, such as the
    // dialog of ShowBankCountForEdit.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
    else window()->close();
}

int ShowBankCountForEdit(const QString& dateText, const QString& personName, const QString& recordId, QWidget* parent)
{
    // Without a parent, the dialog sits over the main MDI area's window when there is one.
    if (!parent && MainMdiArea()) parent = MainMdiArea()->window();
    QDialog dialog(parent);
    // Not "FBankCount": the menu's sheet is a different window.
    dialog.setObjectName(QStringLiteral("FBankCountEdit"));
    dialog.setWindowTitle(Str(379));
    dialog.setFont(ProgramFont());
    dialog.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sheet = new TFBankCount(&dialog);
    layout->addWidget(sheet);
    dialog.resize(1000, 640);

    // Date, person and record filter are set before the load, because loadForModification reads
    // the header date and the filter. Its result is not checked; when nothing is found, the sheet
    // shows its own message.
    sheet->setHeaderDate(ParseGridDate(dateText.trimmed()));
    sheet->selectPerson(personName);
    sheet->setRecordIdFilter(recordId);
    sheet->loadForModification();
    // With 修改 disabled, the filtered load just above is the only one this window makes.
    if (QAction* modify = sheet->action(QStringLiteral("ToolButton6"))) modify->setEnabled(false);
    dialog.setWindowState(Qt::WindowMaximized);
    sheet->setFocus();
    // Blocks until the dialog is closed; the sheet, a child of the stack dialog, is destroyed with
    // it.
    dialog.exec();
    return 1;
}

} // namespace ui
