// LineEditController: the one line-editing state of an entry sheet's grid.
//
// A line is "in edit" from its first change (or from being appended) until the
// cursor leaves it or the sheet is saved; only then is it checked, as a data
// set checks a record when it is posted. The sheet supplies the check (a
// message and the column to put the cursor on) and says which stored lines are
// dropped at once; the controller keeps the line new/loaded/touched, refuses
// the leave with the message and keeps the cursor on the named column. An
// appended line left untouched is dropped without a word.
#pragma once
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace ui {

class DataGrid;
class GridModel;

// A refused line: the message shown and the grid column the cursor goes to.
struct RowProblem {
    QString message;
    int column = 0;
};

class LineEditController : public QObject {
    Q_OBJECT
public:
    LineEditController(DataGrid* grid, GridModel* model, QObject* parent);

    // The check of a line that is being stored.
    std::function<std::optional<RowProblem>(int row)> check;
    // A stored line that has nothing to say and goes at once.
    std::function<bool(int row)> droppable;
    // A value was put into a cell by the user (not by fill()).
    std::function<void(int row, int column)> edited;
    // Whether the grid may add a line at the end (Down on the last line).
    std::function<bool()> mayAppend;
    // Whether a value typed into a cell may be stored; a refused one is
    // dropped without a word and the cell keeps its value.
    std::function<bool(int row, int column, const QVariant& value)> accepts;

    // Appends a new, untouched line and makes it the line in edit.
    int appendLine();
    // Replaces the rows (a loaded day or a new sheet); nothing is in edit.
    void fill(const std::vector<QVariantList>& rows);
    // Removes a line (the sheet has asked).
    void removeLine(int row);
    // Stores the line in edit as 保存 does: commits the open cell editor and
    // checks the line. False when a typed value or the line was refused.
    bool storeLineInEdit();
    // Commits (or drops) the open cell editor's value and closes it.
    void closeCellEditor(bool commit);

    // The appended line nobody has typed into: it is no line of the sheet.
    bool isPendingBlank(int row) const;
    // Lines that hold something.
    int lineCount() const;

    // Lines were typed, changed or removed since the last fill or markSaved.
    bool hasUnsavedChanges() const { return m_unsaved; }
    void markSaved() { m_unsaved = false; }

private:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    bool postLine(int row, bool immediate);
    void removeRowLater(int row);
    void clearEditState();

    DataGrid* m_grid;
    GridModel* m_model;
    QPersistentModelIndex m_editRow;
    bool m_editIsNew = false;
    bool m_editTouched = false;
    bool m_filling = false;     // the sheet itself is writing rows
    bool m_inEditHook = false;  // edited() is running
    bool m_refused = false;     // a typed value was refused while storing
    bool m_unsaved = false;
};

} // namespace ui
