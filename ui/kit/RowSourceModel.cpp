/*
 * Presents rows held by a GridRowSource as a read-only Qt table, fetching each cell from the
 * source only when the view asks for it. setSource and setFilterText both reset the model around
 * rebuildShown, which scans every source row once. After that, sourceRow maps a shown row either
 * to itself or through m_shown. data formats the typed value by column type for display and passes
 * it through unchanged for editing, while headerData reports each column's settings through the
 * grid roles.
 */
#include "ui/kit/RowSourceModel.h"

namespace ui {

namespace {

QString displayText(ColumnType type, const QVariant& v)
{
    // An invalid value is an empty cell and shows as blank in every column type.
    if (!v.isValid()) return {};
    switch (type) {
    case ColumnType::Money: return FormatMoney(v.value<engine::Money>());
    case ColumnType::Date: return FormatDate(v.toDate());
    // A check column shows no text for any value.
    case ColumnType::Check: return {};
    case ColumnType::Integer:
    case ColumnType::Text: return v.toString();
    }
    return {};
}

} // namespace

QString GridRowSource::plainText(int row, int column) const
{
    const QVariant v = value(row, column);
    // Money is matched through formatPlain rather than FormatMoney, so the filter compares against
    // the plain number.
    if (v.canConvert<engine::Money>() && v.userType() == qMetaTypeId<engine::Money>())
        return QString::fromStdString(v.value<engine::Money>().formatPlain());
    if (v.userType() == QMetaType::QDate) return FormatDate(v.toDate());
    return v.toString();
}

RowSourceModel::RowSourceModel(std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RowSourceModel::setSource(std::shared_ptr<const GridRowSource> source)
{
    beginResetModel();
    m_source = std::move(source);
    rebuildShown();
    endResetModel();
}

void RowSourceModel::setFilterText(const QString& text)
{
    // The trimmed text is compared, so adding only spaces to an unchanged filter causes no reset
    // and no rescan.
    if (text.trimmed() == m_filter) return;
    beginResetModel();
    m_filter = text.trimmed();
    rebuildShown();
    endResetModel();
}

void RowSourceModel::rebuildShown()
{
    m_shown.clear();
    // Filtering is off for a blank filter or when there is no source; then m_shown stays empty and
    // shown rows map to themselves.
    m_filtered = !m_filter.isEmpty() && m_source;
    if (!m_filtered) return;
    const int rows = m_source->rowCount();
    // Every model column is tested, hidden ones included, and the break stops at the first match
    // so each row is added once.
    const int columns = columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (m_source->plainText(r, c).contains(m_filter, Qt::CaseInsensitive)) {
                m_shown.push_back(r);
                break;
            }
}

int RowSourceModel::sourceRow(int row) const
{
    // rowCount already counts only the shown rows, so this bound keeps the m_shown index in range.
    if (row < 0 || row >= rowCount()) return -1;
    return m_filtered ? m_shown[static_cast<std::size_t>(row)] : row;
}

int RowSourceModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_source) return 0;
    return m_filtered ? static_cast<int>(m_shown.size()) : m_source->rowCount();
}

int RowSourceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RowSourceModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, which sourceRow returns as -1, so the check below rejects it.
    const int row = sourceRow(index.row());
    if (!index.isValid() || row < 0 || index.column() >= columnCount()) return {};
    const ColumnType type = column(index.column()).type;
    switch (role) {
    case Qt::DisplayRole: return displayText(type, m_source->value(row, index.column()));
    case Qt::EditRole: return m_source->value(row, index.column());
    case Qt::TextAlignmentRole:
        if (type == ColumnType::Money || type == ColumnType::Integer) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (type == ColumnType::Date || type == ColumnType::Check) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant RowSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers number shown positions from 1, so after filtering they read 1, 2, 3 rather than
    // the source row numbers.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount()) return {};
    const GridColumn& col = column(section);
    switch (role) {
    case Qt::DisplayRole: return col.title;
    case GridRole::ColumnType: return static_cast<int>(col.type);
    case GridRole::PickList: return QStringList();
    case GridRole::Ellipsis: return false;
    case GridRole::WidthChars: return col.widthChars;
    case GridRole::Hidden: return col.hidden;
    default: return {};
    }
}

Qt::ItemFlags RowSourceModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but are never editable.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace ui
