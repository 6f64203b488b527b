// ListDialogFrame: what every small modal list dialog is made of (a note list,
// the festival list, the lines of a calendar day). A read-only grid of records
// with whole-row selection, optional panels above and below it, and a row of
// buttons at the bottom right; a double click or Enter on a row runs the
// dialog's row action. A dialog supplies its columns, its rows (reload) and
// its buttons.
#pragma once
#include "ui/kit/GridColumn.h"

#include <QDialog>
#include <QVariantList>

#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace ui {

class DataGrid;
class GridModel;

class ListDialogFrame : public QDialog {
    Q_OBJECT
public:
    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    // The current row; -1 when the list is empty.
    int currentRow() const;
    // A button of the bottom row by object name.
    QPushButton* button(const QString& objectName) const;

protected:
    ListDialogFrame(std::vector<GridColumn> columns, QWidget* parent = nullptr);

    // Replaces the rows (in column order) and makes row `current` (clamped)
    // the current one.
    void setRows(const std::vector<QVariantList>& rows, int current = 0);
    // A widget above the grid (search fields, a heading), or below it (a memo
    // with the current row's description).
    void addAbove(QWidget* widget);
    void addBelow(QWidget* widget, int stretch = 0);
    // A button at the bottom right, in the order added; the first one added
    // with isDefault answers Enter outside the grid.
    QPushButton* addButton(const QString& caption, const QString& objectName, std::function<void()> run,
                           bool isDefault = false);
    // A widget at the left end of the button row (a hint, a check box).
    void addBesideButtons(QWidget* widget);
    // Double click or Enter on a row.
    void setRowAction(std::function<void()> run) { m_rowAction = std::move(run); }
    // Runs whenever the current row changes (row -1: none).
    void setCurrentRowChanged(std::function<void(int row)> changed) { m_rowChanged = std::move(changed); }
    // Width to show every visible column (at most 90% of the screen), and a height.
    void fitToColumns(int height);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    int m_aboveCount = 0;
    std::function<void()> m_rowAction;
    std::function<void(int)> m_rowChanged;
};

} // namespace ui
