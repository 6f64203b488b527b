// DataGrid: the grid of every entry and query window. A QTableView with what the
// household ledger's grids need on top:
//
//  - a footer row under the rows, aligned with the columns (it follows resizing,
//    moving and horizontal scrolling), holding per column a sum, a row count, a
//    fixed text ("合计:") or a text computed by the window; it is recomputed
//    whenever the model changes;
//  - typed cell editors chosen from the model's column description (see
//    GridColumn.h): pick lists (an editable combo; a name outside the list is
//    refused with a message and the old value kept), a drop-down calculator for
//    money, a drop-down calendar for dates, an ellipsis button for columns that
//    are chosen through a picker (ellipsisClicked(), also on double-click and on
//    typing, with the typed text); a text that is not a number is refused with
//    "<text>"不是合法的数值！ and the old value kept;
//  - Enter moves to the next editable cell, at the end of a row to the first
//    editable cell of the next row, and after the last row asks the window for a
//    new line (newRowRequested());
//  - a click on a column title sorts by that column, a second click reverses
//    (the model's sort(): ui::GridModel sorts money by value, numbers
//    numerically, texts by pinyin);
//  - Ctrl+F opens a find bar that searches the shown cell texts from the current
//    cell onward, wrapping at the end; F3 finds the next match;
//  - hooks for row colours and for checking a row before the cursor leaves it;
//  - the grid font "宋体" 12 for cells, titles and footer;
//  - the current cell is kept across model resets where the row still exists.
//
// Columns may be hidden with setColumnHidden() (or GridColumn::hidden); hidden
// columns are skipped by Enter, find, footer texts and export.
#pragma once
#include "ui/kit/GridColumn.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace ui {

class GridDelegate;
class GridFindBar;
class GridFooter;
class GridModel;

// Makes "宋体" (and the other Windows font names the program uses) resolve to an
// installed CJK font. Idempotent; leaves substitutions made elsewhere alone.
void EnsureCjkFontSubstitutes();
// The grid font: "宋体" at 12 points.
QFont GridFont();

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel* model) override;
    // The model as a GridModel, or nullptr when it is another model.
    GridModel* gridModel() const;

    // ---- Columns (from the model's column description) ----
    ColumnType columnType(int column) const;
    QStringList pickList(int column) const;
    bool isEllipsisColumn(int column) const;
    bool isCellEditable(const QModelIndex& index) const;
    // Column width in characters of the grid font (at least the title's width).
    void setColumnWidthChars(int column, int chars);
    // Applies widths and hidden flags of the model's column description; done by
    // setModel().
    void applyColumnSettings();
    // Model columns that are shown, in the order the user sees them.
    QList<int> visibleColumns() const;
    // Model rows that are shown, in the order the user sees them.
    QList<int> visibleRows() const;

    // ---- Footer ----
    enum class FooterKind { None, Text, Sum, Count, Custom };
    void setFooterText(int column, const QString& text);
    // Sum of a money or number column over the shown rows, formatted "0.00".
    void setFooterSum(int column);
    // Number of shown rows.
    void setFooterCount(int column);
    void setFooterFunction(int column, std::function<QString()> text);
    void clearFooter();
    bool hasFooter() const { return !m_footer.empty(); }
    FooterKind footerKind(int column) const;
    QString footerText(int column) const;
    // Per model column (index = model column): the footer text shown, "" for
    // hidden columns and columns without a footer. The grid printer takes this.
    QStringList footerTexts() const;
    // The footer texts of the shown columns, in the order the user sees them.
    QStringList visibleFooterTexts() const;
    QWidget* footerWidget() const;
    // Forces the footer to recompute now (it does so by itself on model changes).
    void refreshFooter();

    // ---- Row colours (invalid QColor: the grid's own colour) ----
    using RowColour = std::function<QColor(int row)>;
    void setRowBackground(RowColour colour);
    void setRowForeground(RowColour colour);
    QColor rowBackground(int row) const;
    QColor rowForeground(int row) const;

    // ---- Entry behaviour ----
    // Called with the current row before the cursor leaves it (keys, mouse,
    // Enter, find); returning false keeps the cursor in the row. The window's
    // line check goes here; it may show its own message.
    void setRowLeaveGuard(std::function<bool(int row)> guard);
    // Runs the guard for the current row (a window's save does so first).
    bool canLeaveCurrentRow();
    // Asked before a typed value (already parsed for its column) is stored;
    // returning false drops it without a message and the cell keeps its old
    // value (an amount that may not go beyond what a line allows).
    void setValueGate(std::function<bool(const QModelIndex& index, const QVariant& value)> gate)
    {
        m_valueGate = std::move(gate);
    }
    bool acceptsValue(const QModelIndex& index, const QVariant& value) const
    {
        return !m_valueGate || m_valueGate(index, value);
    }
    // Moves to the next editable cell as Enter does; false when there is none.
    bool moveToNextEditableCell();
    // Down on the last row (or in an empty grid) asks for a new line through
    // newRowRequested(), as an entry sheet's "new line" command does. Off by
    // default (query grids).
    void setAppendRowsOnDown(bool on) { m_appendOnDown = on; }
    bool appendRowsOnDown() const { return m_appendOnDown; }
    // Pick-list cells refuse unknown names without a message (the refusal itself
    // stays).
    void setQuietPickListRefusal(bool quiet) { m_quietPickList = quiet; }
    bool quietPickListRefusal() const { return m_quietPickList; }
    // How a text typed into a pick-list column becomes one of its names: the
    // reader gives the name ("" clears the cell), or nothing to refuse the text
    // as an unknown name is refused. Without a reader the trimmed text must be
    // a name itself (or empty).
    using PickListReader = std::function<std::optional<QString>(const QString& typed)>;
    void setPickListReader(int column, PickListReader read);
    std::optional<QString> readPickListText(int column, const QString& typed) const;
    // The column's drop-down button is drawn in every row, not only in the
    // current cell.
    void setButtonAlwaysShown(int column, bool shown);
    bool buttonAlwaysShown(int column) const { return m_buttonColumns.count(column) != 0; }
    // Starts editing the cell and opens its drop-down (list, calendar,
    // calculator); for an ellipsis column raises ellipsisClicked(). False when
    // the cell cannot be edited.
    bool openCellPopup(const QModelIndex& index);
    // The editor open in the grid, or nullptr.
    QWidget* activeEditor() const;

    // ---- Sorting by title click ----
    void setTitleSorting(bool enabled);
    bool titleSorting() const { return m_titleSorting; }
    // As a click on the column's title: ascending, or reversed when the grid is
    // already sorted by that column.
    void sortByTitle(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // ---- Find ----
    // Searches the shown cells for text (case-insensitive), from the cell after
    // the current one (or from the current one), row by row, wrapping once;
    // moves there and returns true when found.
    bool findText(const QString& text, bool includeCurrent = false);
    void showFindBar();
    QWidget* findBar() const;

    using QTableView::edit;

signals:
    // typed: the text typed into the cell that opened the picker ("" for a
    // click, a double-click or F2).
    void ellipsisClicked(int row, int column, const QString& typed = QString());
    // Enter was pressed in the last editable cell of the last row (or Down on
    // the last row, see setAppendRowsOnDown); a window that adds lines appends
    // one now, and the grid moves into it.
    void newRowRequested();
    // A typed value was refused (the message is shown unless quiet).
    void valueRefused(int row, int column, const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void updateGeometries() override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;
    void scrollContentsBy(int dx, int dy) override;

public:
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    friend class GridDelegate;
    friend class GridFooter;

    struct FooterSpec {
        FooterKind kind = FooterKind::None;
        QString text;
        std::function<QString()> function;
    };

    // Called by the delegate.
    void refuseValue(const QModelIndex& index, const QString& message, bool quiet);
    void editorOpened(QWidget* editor) { m_editor = editor; }

    QVariant columnHeader(int column, int role) const;
    bool allowLeave(int fromRow);
    int footerHeight() const;
    void layoutFooter();
    void markFooterDirty();
    QString computeFooter(int column) const;
    void flushRefusal();
    void onModelAboutToBeReset();
    void onModelReset();
    void onHeaderClicked(int section);
    bool isColumnEditable(int row, int column) const;
    int firstEditableColumn(int row) const;
    bool requestNewRow(int preferredColumn);

    GridDelegate* m_delegate = nullptr;
    GridFooter* m_footerWidget = nullptr;
    GridFindBar* m_findBar = nullptr;
    QPointer<QWidget> m_editor;
    std::map<int, FooterSpec> m_footer;
    mutable QStringList m_footerCache;
    mutable bool m_footerDirty = true;
    std::map<int, int> m_widthChars;

    RowColour m_background;
    RowColour m_foreground;
    std::function<bool(int)> m_leaveGuard;
    std::function<bool(const QModelIndex&, const QVariant&)> m_valueGate;
    bool m_inGuard = false;
    bool m_quietPickList = false;
    std::map<int, PickListReader> m_pickReaders;
    std::set<int> m_buttonColumns;
    bool m_appendOnDown = false;

    bool m_titleSorting = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    QString m_pendingRefusal;
    bool m_refusalPending = false;
    QPersistentModelIndex m_refusedIndex;

    int m_savedRow = -1;
    int m_savedColumn = -1;
    QList<QMetaObject::Connection> m_modelConnections;
    // Context of the connections from the headers, scroll bars and model;
    // destroyed first, so nothing reaches a half-destroyed grid.
    QObject m_alive;
};

} // namespace ui
