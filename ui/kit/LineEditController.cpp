#include "ui/kit/LineEditController.h"

#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"

#include <QTimer>

namespace ui {

LineEditController::LineEditController(DataGrid* grid, GridModel* model, QObject* parent)
    : QObject(parent), m_grid(grid), m_model(model)
{
    // The grid asks before it moves: what changes the rows or the cursor waits
    // until it has moved.
    m_grid->setRowLeaveGuard([this](int row) {
        if (!m_editRow.isValid() || m_editRow.row() != row) return true;
        return postLine(row, /*immediate*/ false);
    });
    m_grid->setValueGate([this](const QModelIndex& index, const QVariant& value) {
        return !accepts || accepts(index.row(), index.column(), value);
    });
        connect(m_grid, &DataGrid::newRowRequested, this, [this] {
        if (!mayAppend || mayAppend()) appendLine();
    });
    connect(m_grid, &DataGrid::valueRefused, this, [this] { m_refused = true; });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &LineEditController::onDataChanged);
}

int LineEditController::appendLine()
{
    m_filling = true;
    const int row = m_model->appendRow();
    m_filling = false;
    m_editRow = m_model->index(row, 0);
    m_editIsNew = true;
    m_editTouched = false;
    return row;
}

void LineEditController::fill(const std::vector<QVariantList>& rows)
{
    closeCellEditor(false);
    m_filling = true;
    m_model->setRows(rows);
    m_filling = false;
    clearEditState();
    m_unsaved = false;
}

void LineEditController::removeLine(int row)
{
    if (m_editRow.isValid() && m_editRow.row() == row) clearEditState();
    m_model->removeRow(row);
    m_unsaved = true;
}

void LineEditController::clearEditState()
{
    m_editRow = QPersistentModelIndex();
    m_editIsNew = false;
    m_editTouched = false;
}

bool LineEditController::isPendingBlank(int row) const
{
    return m_editRow.isValid() && m_editRow.row() == row && m_editIsNew && !m_editTouched;
}

int LineEditController::lineCount() const
{
    int n = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (!isPendingBlank(row)) ++n;
    return n;
}

void LineEditController::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (m_filling || !topLeft.isValid()) return;
    m_unsaved = true;
    if (!m_editRow.isValid() || m_editRow.row() != topLeft.row()) {
        m_editRow = m_model->index(topLeft.row(), 0);
        m_editIsNew = false;
    }
    m_editTouched = true;
    if (!edited || m_inEditHook) return;
    // What the hook writes into the line is the sheet's own filling.
    m_inEditHook = true;
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) edited(topLeft.row(), column);
    m_inEditHook = false;
}

void LineEditController::removeRowLater(int row)
{
    const QPersistentModelIndex gone = m_model->index(row, 0);
    QTimer::singleShot(0, this, [this, gone] {
        // Only once the cursor has left it.
        if (gone.isValid() && m_grid->currentIndex().row() != gone.row()) m_model->removeRow(gone.row());
    });
}

bool LineEditController::postLine(int row, bool immediate)
{
    if (m_editIsNew && !m_editTouched) {
        // An appended line that was never filled in is dropped once the cursor
        // leaves it; storing the sheet leaves it where it is, to type into.
        if (immediate) return true;
        clearEditState();
        removeRowLater(row);
        return true;
    }
    if (check) {
        if (const auto problem = check(row)) {
            MessageService::information(m_grid->window(), problem->message);
            const QPersistentModelIndex cell = m_model->index(row, problem->column);
            auto select = [this, cell] {
                if (!cell.isValid()) return;
                m_grid->setCurrentIndex(cell);
                m_grid->scrollTo(cell);
                m_grid->setFocus();
            };
            // The grid puts its cursor back into the row after a refused
            // leave; the column is chosen once it has done so.
            if (immediate) select();
            else QTimer::singleShot(0, this, select);
            return false;
        }
    }
    clearEditState();
    if (droppable && droppable(row)) {
        if (immediate) m_model->removeRow(row);
        else removeRowLater(row);
    }
    return true;
}

void LineEditController::closeCellEditor(bool commit)
{
    QWidget* editor = m_grid->activeEditor();
    if (!editor) return;
    QAbstractItemDelegate* delegate = m_grid->itemDelegate();
    // As the editor itself does on Enter or Escape; the grid shows a refusal.
    if (commit) emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool LineEditController::storeLineInEdit()
{
    m_refused = false;
    closeCellEditor(true);
    if (m_refused) return false;   // "... 不是合法的数值！" was shown; the cell keeps its old value
    if (!m_editRow.isValid()) return true;
    return postLine(m_editRow.row(), /*immediate*/ true);
}

} // namespace ui
