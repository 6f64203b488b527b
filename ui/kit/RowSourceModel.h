// RowSourceModel: a read-only grid model over rows that live elsewhere, for
// query results too large to copy into a GridModel (the flow of an account
// over many years). The grid asks for a cell only when it draws or reads it;
// the model holds no copy of the rows, only the list of rows shown.
//
// The source gives each cell's typed value (QString, engine::Money, QDate,
// qlonglong) as GridModel's EditRole does; the model shows it as GridModel
// does (money "0.00", dates "yyyy-mm-dd") and describes its columns through the
// same header roles, so DataGrid, its footer, find, export and print treat it
// like any grid.
//
// A filter text keeps the rows in which it occurs in any column, hidden ones
// included, read as plain text (amounts as plain numbers: "-30", "12.5").
#pragma once
#include "ui/kit/GridColumn.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace ui {

class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual int rowCount() const = 0;
    // The typed value of a cell; an invalid QVariant for an empty one.
    virtual QVariant value(int row, int column) const = 0;
    // The cell read as plain text for the filter; by default from value().
    virtual QString plainText(int row, int column) const;
};

class RowSourceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowSourceModel(std::vector<GridColumn> columns, QObject* parent = nullptr);

    const GridColumn& column(int column) const { return m_columns[static_cast<std::size_t>(column)]; }
    // Shows the rows of source (one model reset), filtered by the filter text.
    void setSource(std::shared_ptr<const GridRowSource> source);
    const GridRowSource* source() const { return m_source.get(); }
    // Keeps the rows that contain text (case-insensitive, trimmed); a blank
    // text shows every row.
    void setFilterText(const QString& text);
    QString filterText() const { return m_filter; }
    // The source row behind a shown row, or -1.
    int sourceRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuildShown();

    std::vector<GridColumn> m_columns;
    std::shared_ptr<const GridRowSource> m_source;
    QString m_filter;
    bool m_filtered = false;
    std::vector<int> m_shown; // source rows, when filtered
};

} // namespace ui
