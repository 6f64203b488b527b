// GridModel: the editable table behind entry and query grids. Columns are typed
// (text, money, date, integer, check), carry a title, a read-only flag, an
// optional pick list, an ellipsis flag and a display width; hidden columns carry
// fields that a window needs but does not show (record ids, tree node ids).
//
// Storage is by column and typed (money as ten-thousandths, dates as day
// numbers), so that query grids of many thousands of lines stay small. A cell may
// be empty (no value at all), which differs from 0 or from a blank text: the
// entry sheets tell "no amount" from "amount 0".
//
// Values through the model interface:
//   Qt::DisplayRole  shown text: money "0.00", dates "yyyy-mm-dd", integers,
//                    empty for check cells and empty cells;
//   Qt::EditRole     typed value: QString, engine::Money, QDate, qlonglong,
//                    bool; an invalid QVariant for an empty cell;
//   Qt::CheckStateRole for check columns.
// setData() accepts typed values and texts (parsed as the column's type) and
// refuses what does not fit: a text that is not a number in a money column, a
// name outside a pick list.
#pragma once
#include "ui/kit/GridColumn.h"

#include <QAbstractTableModel>
#include <QVariant>

#include <functional>
#include <vector>

namespace ui {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(std::vector<GridColumn> columns, QObject* parent = nullptr);

    // Columns.
    int columnCount(const QModelIndex& parent = {}) const override;
    const GridColumn& column(int column) const { return m_columns[static_cast<std::size_t>(column)]; }
    const std::vector<GridColumn>& columns() const { return m_columns; }
    // -1 when no column has that key (keys compare case-insensitively).
    int columnIndex(const QString& key) const;
    void setPickList(int column, const QStringList& names);
    void setColumnReadOnly(int column, bool readOnly);
    void setColumnTitle(int column, const QString& title);
    // The whole model read-only (query grids) or editable.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Narrows the editable columns row by row: a cell of a column that is not
    // read-only takes values only where lock(row, column) is false (a choice
    // that only some rows offer). An empty function unlocks every cell.
    void setCellLock(std::function<bool(int row, int column)> lock) { m_cellLock = std::move(lock); }

    // Rows.
    int rowCount(const QModelIndex& parent = {}) const override;
    // Appends a row (values in column order; missing ones stay empty); returns
    // its index.
    int appendRow(const QVariantList& values = {});
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    void clear();
    // Replaces every row at once (one model reset).
    void setRows(const std::vector<QVariantList>& rows);
    // Loading many rows: between begin and end, appendRow() and setValue() send
    // no signals; endBulkLoad() ends with one model reset.
    void beginBulkLoad();
    void endBulkLoad();

    // Cell access by row and column. setValue() converts like setData() but
    // ignores pick lists and read-only flags (the window's own code sets them);
    // it returns false when the value does not fit the column's type.
    QVariant value(int row, int column) const;
    bool setValue(int row, int column, const QVariant& value);
    bool isEmpty(int row, int column) const;
    QString text(int row, int column) const;         // as shown
    engine::Money money(int row, int column) const;  // 0 when empty
    QDate date(int row, int column) const;           // null when empty
    qlonglong integer(int row, int column) const;    // 0 when empty
    bool isChecked(int row, int column) const;
    QVariantList rowValues(int row) const;
    // True when no cell of the row holds a value (blank texts count as empty).
    bool isRowEmpty(int row) const;
    // The first row whose cell in column reads text (as shown, trimmed), or -1.
    int findRow(int column, const QString& text) const;

    // QAbstractItemModel.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorts by the column's type: money by value, integers and dates by number,
    // check cells unchecked first, texts by Chinese collation (pinyin); empty
    // cells first in ascending order. The sort is stable; a column of -1 leaves
    // the order alone.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Converts a value for a column of the given type; false when it does not
    // fit. An empty text or an invalid QVariant gives an empty cell.
    static bool convert(ColumnType type, const QVariant& in, QVariant* out);

private:
    struct Cells {
        std::vector<QString> texts;      // Text columns
        std::vector<qint64> numbers;     // other columns: money units, day numbers, integers, 0/1
        std::vector<char> present;       // other columns: 0 = empty
    };

    bool isTextColumn(int column) const { return m_columns[static_cast<std::size_t>(column)].type == ColumnType::Text; }
    void store(int row, int column, const QVariant& converted);
    void insertBlank(int row, int count);
    bool validIndex(int row, int column) const;

    std::vector<GridColumn> m_columns;
    std::vector<Cells> m_cells;
    int m_rowCount = 0;
    bool m_readOnly = false;
    bool m_bulk = false;
    std::function<bool(int row, int column)> m_cellLock;
};

} // namespace ui
