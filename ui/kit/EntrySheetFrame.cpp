/*
 * Builds the shared frame of an entry sheet: the toolbar, the title panel, a header with a date
 * and an editable person box, and the grid with its footer. The frame also owns the
 * LineEditController that changes the grid's lines. Toolbar and grid-menu actions either call the
 * subclass's virtual save and loadForModification or go through that controller, and the line
 * commands close the cell editor first. startNewSheet, showLoadedLines, prepareRecordEdit and
 * beginLoad keep three pieces of state together: m_modifying, m_loadedDate and m_recordIdFilter.
 * The constructor stores the look in m_look, and later lambdas and commands read it from there.
 */
#include "ui/kit/EntrySheetFrame.h"

#include "ui/kit/CalculatorLauncher.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// Leaving the person box with a text that is none of its items puts the focus
// back (not when another window, a message box or the box's own list merely
// takes the focus).
class KeepFocusUnlessListed : public QObject {
public:
    // The filter is parented to the box, so it is destroyed with it. Both the box and its line
    // edit are watched, because either may hold the focus.
    explicit KeepFocusUnlessListed(QComboBox* box)
        : QObject(box), m_box(box), m_watchedBox(box), m_watchedEdit(box->lineEdit())
    {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

    // Compares plain object addresses only: a focus-out also arrives while the
    // box and its line edit are being destroyed, when neither may be used as
    // a combo box or line edit any more. The check runs later on this filter,
    // which dies with the box.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == m_watchedBox || watched == m_watchedEdit) && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A window change or a popup (such as the completer) is not a real leave. Other
            // focus-outs run check on a zero timer, so the focus has settled first, and the queued
            // call is dropped if this filter is gone by then.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, this, [this] { check(); });
        }
        // Returning false lets the focus event carry on normally.
        return false;
    }

private:
    void check()
    {
        // The QPointer is null once the box is destroyed. A hidden box, or one whose focus came
        // back to it (for instance from its own line edit), is left alone.
        if (!m_box || !m_box->isVisible() || m_box->hasFocus()) return;
        // The text is trimmed before it is looked up, so a listed name followed by a space counts
        // as listed.
        if (m_box->findText(m_box->currentText().trimmed()) >= 0) return;
        m_box->setFocus(Qt::OtherFocusReason);
        // Selecting the whole text lets the next keystroke replace the unlisted name.
        m_box->lineEdit()->selectAll();
    }

    QPointer<QComboBox> m_box;
    const QObject* m_watchedBox;
    const QObject* m_watchedEdit;
};

} // namespace

EntrySheetFrame::EntrySheetFrame(const EntrySheetLook& look, const std::vector<GridColumn>& columns, QWidget* parent)
    : QWidget(parent), m_look(look)
{
    setWindowTitle(look.title);
    setFont(look.font);
    buildToolBar(look);
    m_title = NewTitlePanel(look.title, this);
    buildHeader(look);

    m_model = new GridModel(columns, this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setQuietPickListRefusal(true);
    m_grid->setTitleSorting(look.titleSorting);
    // Down on the last line asks for a new one.
    m_grid->setAppendRowsOnDown(true);
    m_grid->setFooterText(look.firstColumn, QStringLiteral("合计:"));
    if (look.sumColumn >= 0) m_grid->setFooterSum(look.sumColumn);
    // The connection exists only when a column is given and the function is set. Only entering the
    // column from another column triggers it, so moving up and down inside the column does not
    // switch the input method again.
    if (look.imeColumn >= 0 && look.activateIme) {
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    if (current.column() == m_look.imeColumn && previous.column() != m_look.imeColumn)
                        m_look.activateIme(m_grid);
                });
    }
    // The controller is created after the model and grid it works on, and before buildGridMenu,
    // whose actions use it.
    m_lines = new LineEditController(m_grid, m_model, this);
    if (look.gridMenu) buildGridMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_title);
    layout->addWidget(m_header);
    layout->addWidget(m_grid, 1);
    // Giving the frame the focus puts it into the grid.
    setFocusProxy(m_grid);
}

void EntrySheetFrame::buildToolBar(const EntrySheetLook& look)
{
    m_toolBar = NewFormToolBar(this);
    QVector<QIcon> icons = look.icons;
    // Padding the copy to six entries lets a look with fewer icons work: with four icons, 计算器 and
    // 关闭 get empty icons instead of indexing past the end.
    icons.resize(6);
    auto add = [this, &icons](const char* caption, int image, const char* name) {
        return AddFormAction(m_toolBar, this, QString::fromUtf8(caption), icons[image], QString::fromLatin1(name));
    };
    QAction* saveAction = add("保存(&S)", 0, "ToolButton1");
    QAction* modify = add("修改(&U)", 1, "ToolButton6");
    QAction* remove = add("删除行(&D)", 2, "ToolButton4");
    QAction* append = add("新增行(&N)", 3, "ToolButton8");
    // m_ownActionsBefore becomes the separator when there is one before 计算器, else 计算器 itself.
    // Sheet buttons therefore always land right after 新增行.
    if (look.separatorBeforeCalculator) m_ownActionsBefore = m_toolBar->addSeparator();
    QAction* calc = add("计算器(&Q)", 4, "ToolButton5");
    if (!m_ownActionsBefore) m_ownActionsBefore = calc;
    // With no separator before the calculator, one goes between 计算器 and 关闭 instead.
    if (!look.separatorBeforeCalculator) m_toolBar->addSeparator();
    QAction* close = add("关闭(&C)", 5, "ToolButton3");

    connect(saveAction, &QAction::triggered, this, [this] { save(); });
    connect(modify, &QAction::triggered, this, [this] { loadForModification(); });
    connect(remove, &QAction::triggered, this, &EntrySheetFrame::deleteLineCommand);
    connect(append, &QAction::triggered, this, &EntrySheetFrame::newLineCommand);
    connect(calc, &QAction::triggered, this, [this] { LaunchCalculator(this); });
    connect(close, &QAction::triggered, this, &EntrySheetFrame::closeWindow);
}

QAction* EntrySheetFrame::addSheetAction(const QString& caption, const QIcon& icon, const QString& objectName)
{
    QAction* added = AddFormAction(m_toolBar, this, caption, icon, objectName);
    // The action is taken out wherever AddFormAction put it and inserted before the fixed anchor.
    // Buttons added one after another keep their order: A then B gives A, B, anchor.
    m_toolBar->removeAction(added);
    m_toolBar->insertAction(m_ownActionsBefore, added);
    return added;
}

void EntrySheetFrame::buildHeader(const EntrySheetLook& look)
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 4, 16, 8);
    row->setSpacing(6);

    auto* dateLabel = new QLabel(QStringLiteral("日    期："), m_header);
    m_date = new QDateEdit(QDate::currentDate(), m_header);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    // The date's default width is that of a long sample date in the sheet's font plus 48.
    m_date->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    m_date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    m_date->setMinimumWidth(look.dateWidth > 0
                                ? look.dateWidth
                                : m_date->fontMetrics().horizontalAdvance(QStringLiteral("2000年12月30日")) + 48);
    dateLabel->setBuddy(m_date);

    auto* personLabel = new QLabel(look.personLabel, m_header);
    m_person = new QComboBox(m_header);
    m_person->setObjectName(QStringLiteral("ComboBox1"));
    m_person->setEditable(true);
    // NoInsert keeps typed names from becoming items, so the list holds only what offerPeople put
    // in.
    m_person->setInsertPolicy(QComboBox::NoInsert);
    if (look.personChars > 0) {
        m_person->setMinimumContentsLength(look.personChars);
        m_person->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    } else {
        m_person->setMinimumWidth(m_person->fontMetrics().horizontalAdvance(QStringLiteral("系统管理员员员")) + 40);
    }
    m_person->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // The filter is parented to the box, so nothing keeps this pointer.
    new KeepFocusUnlessListed(m_person);
    personLabel->setBuddy(m_person);

    row->addWidget(dateLabel);
    row->addWidget(m_date);
    row->addSpacing(40);
    row->addWidget(personLabel);
    row->addWidget(m_person);
    row->addStretch(1);
}

void EntrySheetFrame::buildGridMenu()
{
    m_gridMenu = new QMenu(this);
    QAction* add = m_gridMenu->addAction(QStringLiteral("增加"));
    add->setObjectName(QStringLiteral("N1"));
    QAction* remove = m_gridMenu->addAction(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("N2"));
    connect(add, &QAction::triggered, this, [this] {
        // An empty grid never gets a line from 增加. mayAppend is checked for being set before it is
        // called, and a false result also stops the add.
        if (m_model->rowCount() == 0 || (m_lines->mayAppend && !m_lines->mayAppend())) return;
        m_lines->closeCellEditor(true);
        // The new line is appended only when the grid lets the cursor leave the current row.
        if (!m_grid->canLeaveCurrentRow()) return;
        startNewLine();
        m_grid->scrollTo(m_grid->currentIndex());
    });
    connect(remove, &QAction::triggered, this, &EntrySheetFrame::deleteLineCommand);
    // The menu pops up at the click, mapped from viewport coordinates to global ones.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

void EntrySheetFrame::setLineCommandsEnabled(bool enabled)
{
    action(QStringLiteral("ToolButton4"))->setEnabled(enabled);
    action(QStringLiteral("ToolButton8"))->setEnabled(enabled);
    if (m_gridMenu)
        for (QAction* a : m_gridMenu->actions()) a->setEnabled(enabled);
}

QAction* EntrySheetFrame::action(const QString& objectName) const
{
    // findChild searches all descendants by object name and returns null when none matches.
    return findChild<QAction*>(objectName);
}

QString EntrySheetFrame::headerDateText() const
{
    return m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool EntrySheetFrame::selectPerson(const QString& name)
{
    const int i = m_person->findText(name.trimmed());
    if (i < 0) return false;
    m_person->setCurrentIndex(i);
    return true;
}

void EntrySheetFrame::focusGrid()
{
    m_grid->setFocus();
    // A current cell is set only when there is none and the grid has rows; an existing position is
    // kept.
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, m_look.firstColumn));
}

void EntrySheetFrame::prepareRecordEdit(const QString& dateText, const QString& personName, const QString& recordId)
{
    // An unreadable date leaves the header's date as it was, and an unlisted name leaves the
    // person box as it was. The filter is stored before loadForModification runs, so the load can
    // read it.
    const QDate day = ParseGridDate(dateText.trimmed());
    if (day.isValid()) m_date->setDate(day);
    selectPerson(personName);
    setRecordIdFilter(recordId);
    loadForModification();
    action(QStringLiteral("ToolButton6"))->setEnabled(false);
}

void EntrySheetFrame::startNewSheet()
{
    m_modifying = false;
    m_recordIdFilter.clear();
    m_loadedDate.clear();
    // Filling with an empty list clears every line before the fresh one is appended.
    m_lines->fill({});
    m_date->setDate(QDate::currentDate());
    // Left untouched, the line is dropped again.
    startNewLine();
}

bool EntrySheetFrame::showLoadedLines(const std::vector<QVariantList>& rows, bool found, int column)
{
    m_lines->fill(rows);
    // When nothing was found, the sheet becomes new with one line to type into, and the focus is
    // not moved.
    m_modifying = found;
    if (!found) {
        startNewLine();
        return false;
    }
    m_grid->setCurrentIndex(m_model->index(0, column));
    m_grid->setFocus();
    return true;
}

void EntrySheetFrame::offerPeople(const std::vector<engine::NamedId>& people, const QString& userName, int personColumn)
{
    QStringList names;
    for (const auto& p : people) names << QString::fromStdString(p.name);
    m_model->setPickList(personColumn, names);
    // The person shown before the refill is looked up again in the new list. If it is missing,
    // userName's entry is selected; if that is missing too, the edit text is cleared. Example: "A"
    // was shown, the new list lacks it and holds userName "B", so "B" is selected.
    const QString keep = m_person->currentText();
    m_person->clear();
    // Each item carries the person's id as its data, next to the shown name.
    for (const auto& p : people) m_person->addItem(QString::fromStdString(p.name), QString::fromStdString(p.id));
    if (keep.isEmpty() || !selectPerson(keep))
        if (!selectPerson(userName)) m_person->setEditText(QString());
}

void EntrySheetFrame::startNewLine()
{
    const int row = m_lines->appendLine();
    m_grid->setCurrentIndex(m_model->index(row, m_look.firstColumn));
}

int EntrySheetFrame::columnAfter(int column) const
{
    const QList<int> shown = m_grid->visibleColumns();
    const int at = shown.indexOf(column);
    // Example with shown columns 0, 2 and 5: after 2 comes 5, after 5 comes 0, and column 3, which
    // is not shown, is returned unchanged.
    if (at < 0 || shown.isEmpty()) return column;
    return shown[(at + 1) % shown.size()];
}

void EntrySheetFrame::newLineCommand()
{
    m_lines->closeCellEditor(true);
    m_grid->setFocus();
    // As a Down key: a new line after the last, elsewhere one line down.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(m_grid, &down);
}

void EntrySheetFrame::deleteLineCommand()
{
    // With no lines there is nothing to delete, and no question is asked.
    if (m_model->rowCount() == 0) return;
    m_lines->closeCellEditor(true);
    if (!MessageService::confirm(this, m_look.deleteQuestion)) return;
    int row = m_grid->currentIndex().row();
    // Without a valid current row, the last line is deleted: with 5 lines and no current cell, row
    // 4 is removed.
    if (row < 0 || row >= m_model->rowCount()) row = m_model->rowCount() - 1;
    m_lines->removeLine(row);
    m_grid->setFocus();
}

void EntrySheetFrame::closeEvent(QCloseEvent* event)
{
    // The cell editor is closed before the check. The question is asked only when there are
    // unsaved changes and hasLinesToKeep agrees; a "no" ignores the event, so the window stays
    // open.
    m_lines->closeCellEditor(true);
    if (m_lines->hasUnsavedChanges() && hasLinesToKeep() &&
        !MessageService::confirm(this, QStringLiteral("当前表单还没有保存，是否确定退出？"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void EntrySheetFrame::closeWindow()
{
    // Inside an MDI sub-window, that frame is closed. Otherwise the top-level window holding the
    // sheet is closed.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
    else window()->close();
}

} // namespace ui
