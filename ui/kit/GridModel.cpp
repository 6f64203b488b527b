/*
 * Holds a typed table for the grid in column-major form. Text columns keep a vector of strings;
 * every other column keeps a vector of 64-bit numbers plus a parallel vector of present flags,
 * each as long as the row count. Writes go through convert, which turns a QVariant into the
 * column's canonical type or refuses it, and then through store, which packs it into a number
 * (money units, Julian day, integer, 0 or 1); value and text unpack it again. setData adds the
 * editing rules on top of setValue's bare conversion. A bulk load wraps many row changes in one
 * model reset, and sort permutes all columns together and moves persistent indexes with their
 * rows.
 */
#include "ui/kit/GridModel.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace ui {

// Accepts a four-digit year, then a month and day of one or two digits, with -, / or . between
// them (each separator chosen on its own), or eight digits with no separators; surrounding blanks
// are trimmed. Any other shape, or a month or day out of range for that year, gives an invalid
// QDate.
QDate ParseGridDate(const QString& text)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch()) m = compact.match(t);
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d : QDate();
}

namespace {

// Only the integer meta types count here; bool, char and digit strings fall to other branches of
// convert.
bool isIntegral(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v)
{
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

bool isMoney(const QVariant& v) { return v.metaType() == QMetaType::fromType<engine::Money>(); }

} // namespace

// Returns false only to refuse the input; true with an invalid out means the cell becomes empty.
// Each type takes its canonical value, related typed values, or trimmed text parsed by that type's
// rule; a Text column accepts anything, and the other types refuse any other metatype.
bool GridModel::convert(ColumnType type, const QVariant& in, QVariant* out)
{
    *out = QVariant();
    // Both invalid and null input empty the cell, whatever the column type.
    if (!in.isValid() || in.isNull()) {
        // An invalid QVariant empties the cell; a null QString is an empty text.
        if (type == ColumnType::Text && in.metaType().id() == QMetaType::QString) *out = QString();
        return true;
    }
    const bool isText = in.metaType().id() == QMetaType::QString;
    // Only string input is trimmed; for other metatypes text stays empty and unused.
    const QString text = isText ? in.toString().trimmed() : QString();
    switch (type) {
    case ColumnType::Text:
        // Money and dates become text in the grid's own format; other types use QVariant's
        // toString.
        if (isMoney(in)) *out = FormatMoney(in.value<engine::Money>());
        else if (in.metaType().id() == QMetaType::QDate) *out = FormatDate(in.toDate());
        else *out = in.toString();
        return true;
    case ColumnType::Money:
        if (isMoney(in)) { *out = in; return true; }
        // Whole numbers go through fromYuan and doubles through fromDouble; the whole-cents check
        // is made later, in setData only.
        if (isIntegral(in)) { *out = QVariant::fromValue(engine::Money::fromYuan(in.toLongLong())); return true; }
        if (isFloating(in)) { *out = QVariant::fromValue(engine::Money::fromDouble(in.toDouble())); return true; }
        if (isText) {
            if (text.isEmpty()) return true;
            const auto m = engine::Money::parse(text.toStdString());
            if (!m) return false;
            *out = QVariant::fromValue(*m);
            return true;
        }
        return false;
    case ColumnType::Date:
        if (in.metaType().id() == QMetaType::QDate) {
            // An invalid QDate empties the cell instead of being refused.
            if (in.toDate().isValid()) *out = in;
            return true;
        }
        // A date-time keeps only its date part.
        if (in.metaType().id() == QMetaType::QDateTime) { *out = in.toDateTime().date(); return true; }
        if (isText) {
            if (text.isEmpty()) return true;
            const QDate d = ParseGridDate(text);
            if (!d.isValid()) return false;
            *out = d;
            return true;
        }
        return false;
    case ColumnType::Integer:
        if (isIntegral(in)) { *out = in.toLongLong(); return true; }
        if (isFloating(in)) {
            const double d = in.toDouble();
            // Doubles with a fraction are refused: 3.0 becomes 3, but 3.5 casts to 3, 3.0 differs
            // from 3.5, and the value fails.
            if (d != static_cast<double>(static_cast<qlonglong>(d))) return false;
            *out = static_cast<qlonglong>(d);
            return true;
        }
        if (isText) {
            if (text.isEmpty()) return true;
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!ok) return false;
            *out = n;
            return true;
        }
        return false;
    case ColumnType::Check:
        if (in.metaType().id() == QMetaType::Bool) { *out = in.toBool(); return true; }
        if (isIntegral(in)) { *out = in.toLongLong() != 0; return true; }   // yes/no columns hold -1 and 0
        if (isText) {
            // Text is matched against both lists ignoring case, so TRUE and False both work; blank
            // text unchecks, and text found in neither list is refused.
            static const QStringList yes = {QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("true"),
                                            QStringLiteral("是")};
            static const QStringList no = {QString(), QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("否")};
            if (yes.contains(text, Qt::CaseInsensitive)) { *out = true; return true; }
            if (no.contains(text, Qt::CaseInsensitive)) { *out = false; return true; }
        }
        return false;
    }
    return false;
}

// m_cells gets one Cells per column up front.
GridModel::GridModel(std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_cells(m_columns.size())
{
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

// Keys match ignoring case; the first match wins and -1 means none.
int GridModel::columnIndex(const QString& key) const
{
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].key.compare(key, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    return -1;
}

void GridModel::setPickList(int column, const QStringList& names)
{
    if (column < 0 || column >= columnCount()) return;
    m_columns[static_cast<std::size_t>(column)].pickList = names;
    // Pick lists are served through headerData, so a header change is what makes views re-read
    // them.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setColumnReadOnly(int column, bool readOnly)
{
    if (column < 0 || column >= columnCount()) return;
    m_columns[static_cast<std::size_t>(column)].readOnly = readOnly;
    // Read-only status shows in flags, so the whole column is reported changed to make views query
    // it again; with no rows there is nothing to report.
    if (m_rowCount > 0) emit dataChanged(index(0, column), index(m_rowCount - 1, column));
}

void GridModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= columnCount()) return;
    m_columns[static_cast<std::size_t>(column)].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_rowCount > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

bool GridModel::validIndex(int row, int column) const
{
    return row >= 0 && row < m_rowCount && column >= 0 && column < columnCount();
}

// Checks no bounds and sends no signals; callers check row and wrap the call in begin/end signals.
// Each column grows only the vectors its type uses, which keeps every used vector as long as
// m_rowCount.
void GridModel::insertBlank(int row, int count)
{
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        Cells& cells = m_cells[c];
        if (m_columns[c].type == ColumnType::Text) {
            cells.texts.insert(cells.texts.begin() + row, static_cast<std::size_t>(count), QString());
        } else {
            cells.numbers.insert(cells.numbers.begin() + row, static_cast<std::size_t>(count), 0);
            cells.present.insert(cells.present.begin() + row, static_cast<std::size_t>(count), 0);
        }
    }
    m_rowCount += count;
}

int GridModel::appendRow(const QVariantList& values)
{
    const int row = m_rowCount;
    // During a bulk load the surrounding reset covers the insert, so no row signals are sent.
    if (!m_bulk) beginInsertRows({}, row, row);
    insertBlank(row, 1);
    // Values past the last column are ignored, missing ones leave blanks, and a value convert
    // refuses leaves its cell blank without error. Example: three values for five columns fill
    // columns 0 to 2.
    for (int c = 0; c < std::min<int>(values.size(), columnCount()); ++c) {
        QVariant converted;
        if (convert(m_columns[static_cast<std::size_t>(c)].type, values[c], &converted)) store(row, c, converted);
    }
    if (!m_bulk) endInsertRows();
    return row;
}

bool GridModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // row may equal m_rowCount, which appends; a count of zero or less is refused.
    if (parent.isValid() || row < 0 || row > m_rowCount || count <= 0) return false;
    if (!m_bulk) beginInsertRows({}, row, row + count - 1);
    insertBlank(row, count);
    if (!m_bulk) endInsertRows();
    return true;
}

bool GridModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rowCount) return false;
    if (!m_bulk) beginRemoveRows({}, row, row + count - 1);
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        Cells& cells = m_cells[c];
        if (m_columns[c].type == ColumnType::Text) {
            cells.texts.erase(cells.texts.begin() + row, cells.texts.begin() + row + count);
        } else {
            cells.numbers.erase(cells.numbers.begin() + row, cells.numbers.begin() + row + count);
            cells.present.erase(cells.present.begin() + row, cells.present.begin() + row + count);
        }
    }
    m_rowCount -= count;
    if (!m_bulk) endRemoveRows();
    return true;
}

void GridModel::clear()
{
    if (!m_bulk) beginResetModel();
    // Resetting each Cells keeps one entry per column, so the column count stays the same.
    for (auto& cells : m_cells) cells = Cells();
    m_rowCount = 0;
    if (!m_bulk) endResetModel();
}

void GridModel::setRows(const std::vector<QVariantList>& rows)
{
    // clear and appendRow see m_bulk set and skip their own signals, so views get one reset for
    // the whole load.
    beginBulkLoad();
    clear();
    for (const auto& r : rows) appendRow(r);
    endBulkLoad();
}

void GridModel::beginBulkLoad()
{
    // A second begin while a load is open is ignored, so loads do not nest and the first
    // endBulkLoad ends the reset.
    if (m_bulk) return;
    beginResetModel();
    m_bulk = true;
}

void GridModel::endBulkLoad()
{
    if (!m_bulk) return;
    m_bulk = false;
    endResetModel();
}

// Expects v already converted for this column and the row in range; it sends no signal.
void GridModel::store(int row, int column, const QVariant& v)
{
    Cells& cells = m_cells[static_cast<std::size_t>(column)];
    const auto r = static_cast<std::size_t>(row);
    switch (m_columns[static_cast<std::size_t>(column)].type) {
    case ColumnType::Text:
        cells.texts[r] = v.toString();
        // A null value that is not a string, such as the invalid QVariant of an emptied cell, is
        // kept as a null string.
        if (v.isNull() && v.metaType().id() != QMetaType::QString) cells.texts[r] = QString();
        return;
    case ColumnType::Money:
        cells.present[r] = v.isValid();
        // An empty cell stores present 0 and number 0; the number is ignored until present is set
        // again.
        cells.numbers[r] = v.isValid() ? v.value<engine::Money>().units() : 0;
        return;
    case ColumnType::Date:
        cells.present[r] = v.isValid();
        // Dates are stored as Julian day numbers, so comparing the numbers orders the dates.
        cells.numbers[r] = v.isValid() ? v.toDate().toJulianDay() : 0;
        return;
    case ColumnType::Integer:
        cells.present[r] = v.isValid();
        cells.numbers[r] = v.isValid() ? v.toLongLong() : 0;
        return;
    case ColumnType::Check:
        cells.present[r] = v.isValid();
        cells.numbers[r] = v.isValid() && v.toBool() ? 1 : 0;
        return;
    }
}

QVariant GridModel::value(int row, int column) const
{
    if (!validIndex(row, column)) return {};
    const Cells& cells = m_cells[static_cast<std::size_t>(column)];
    const auto r = static_cast<std::size_t>(row);
    const ColumnType type = m_columns[static_cast<std::size_t>(column)].type;
    if (type == ColumnType::Text) return cells.texts[r];
    // An empty check cell reads as false, never as an empty value; other empty cells give an
    // invalid QVariant.
    if (!cells.present[r]) return type == ColumnType::Check ? QVariant(false) : QVariant();
    const qint64 n = cells.numbers[r];
    switch (type) {
    case ColumnType::Money: return QVariant::fromValue(engine::Money::fromUnits(n));
    case ColumnType::Date: return QDate::fromJulianDay(n);
    case ColumnType::Integer: return static_cast<qlonglong>(n);
    case ColumnType::Check: return n != 0;
    case ColumnType::Text: break;
    }
    return {};
}

// The programmatic write ignores the read-only flags, the cell lock, the whole-cents rule and the
// pick list; it only needs convert to accept the value.
bool GridModel::setValue(int row, int column, const QVariant& v)
{
    if (!validIndex(row, column)) return false;
    QVariant converted;
    if (!convert(m_columns[static_cast<std::size_t>(column)].type, v, &converted)) return false;
    store(row, column, converted);
    if (!m_bulk) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
    return true;
}

bool GridModel::isEmpty(int row, int column) const
{
    if (!validIndex(row, column)) return true;
    const Cells& cells = m_cells[static_cast<std::size_t>(column)];
    // A text cell is empty only when its string is empty; spaces count as content here, unlike in
    // isRowEmpty.
    if (isTextColumn(column)) return cells.texts[static_cast<std::size_t>(row)].isEmpty();
    return !cells.present[static_cast<std::size_t>(row)];
}

QString GridModel::text(int row, int column) const
{
    if (!validIndex(row, column)) return {};
    const ColumnType type = m_columns[static_cast<std::size_t>(column)].type;
    if (type == ColumnType::Text) return m_cells[static_cast<std::size_t>(column)].texts[static_cast<std::size_t>(row)];
    if (isEmpty(row, column)) return {};
    const QVariant v = value(row, column);
    switch (type) {
    case ColumnType::Money: return FormatMoney(v.value<engine::Money>());
    case ColumnType::Date: return FormatDate(v.toDate());
    case ColumnType::Integer: return QString::number(v.toLongLong());
    case ColumnType::Check: return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case ColumnType::Text: break;
    }
    return {};
}

// Empty cells, non-money columns and out-of-range cells all give a default Money.
engine::Money GridModel::money(int row, int column) const
{
    const QVariant v = value(row, column);
    if (isMoney(v)) return v.value<engine::Money>();
    return {};
}

QDate GridModel::date(int row, int column) const
{
    const QVariant v = value(row, column);
    return v.metaType().id() == QMetaType::QDate ? v.toDate() : QDate();
}

qlonglong GridModel::integer(int row, int column) const
{
    // Checking isEmpty first makes an empty or out-of-range cell give 0.
    return isEmpty(row, column) ? 0 : value(row, column).toLongLong();
}

bool GridModel::isChecked(int row, int column) const
{
    return value(row, column).toBool();
}

QVariantList GridModel::rowValues(int row) const
{
    QVariantList out;
    for (int c = 0; c < columnCount(); ++c) out << value(row, c);
    return out;
}

int GridModel::findRow(int column, const QString& text) const
{
    // Compares the trimmed cell text with text exactly as passed, case-sensitively; returns the
    // first matching row, or -1.
    for (int row = 0; row < rowCount(); ++row)
        if (this->text(row, column).trimmed() == text) return row;
    return -1;
}

bool GridModel::isRowEmpty(int row) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (isTextColumn(c)) {
            // Text made only of blanks counts as empty here.
            if (!text(row, c).trimmed().isEmpty()) return false;
        } else if (!isEmpty(row, c)) {
            return false;
        }
    }
    return true;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !validIndex(index.row(), index.column())) return {};
    const int row = index.row();
    const int col = index.column();
    const ColumnType type = m_columns[static_cast<std::size_t>(col)].type;
    switch (role) {
    case Qt::DisplayRole:
        // Check cells show no text, only the box from CheckStateRole.
        return type == ColumnType::Check ? QVariant() : QVariant(text(row, col));
    case Qt::EditRole:
        return value(row, col);
    case Qt::CheckStateRole:
        if (type != ColumnType::Check) return {};
        return isChecked(row, col) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        switch (type) {
        case ColumnType::Money:
        case ColumnType::Integer: return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColumnType::Date:
        case ColumnType::Check: return int(Qt::AlignCenter);
        case ColumnType::Text: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    case GridRole::SortKey:
        // Typed columns give their raw stored number (money units, Julian day, 0 or 1), and empty
        // cells give an invalid value.
        if (type == ColumnType::Text) return text(row, col);
        if (isEmpty(row, col)) return {};
        return static_cast<qlonglong>(m_cells[static_cast<std::size_t>(col)].numbers[static_cast<std::size_t>(row)]);
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& v, int role)
{
    if (!index.isValid() || !validIndex(index.row(), index.column())) return false;
    const GridColumn& col = m_columns[static_cast<std::size_t>(index.column())];
    // A read-only model or column, or a cell the lock callback reports as locked, refuses every
    // edit.
    if (m_readOnly || col.readOnly) return false;
    if (m_cellLock && m_cellLock(index.row(), index.column())) return false;
    if (role == Qt::CheckStateRole) {
        if (col.type != ColumnType::Check) return false;
        // The check state becomes a bool before setValue, which converts the value and signals the
        // change.
        return setValue(index.row(), index.column(), v.toInt() == Qt::Checked);
    }
    if (role != Qt::EditRole) return false;
    QVariant converted;
    if (!convert(col.type, v, &converted)) return false;
    // An amount a person enters has at most two decimals, the cents shown.
    if (col.type == ColumnType::Money && isMoney(converted) && !converted.value<engine::Money>().isWholeCents()) return false;
    if (col.type == ColumnType::Text && !col.pickList.isEmpty()) {
        const QString name = converted.toString().trimmed();
        // The trimmed name must match a list entry exactly; an empty name is allowed and clears
        // the cell, and the trimmed name is what gets stored.
        if (!name.isEmpty() && !col.pickList.contains(name)) return false;
        converted = name;
    }
    store(index.row(), index.column(), converted);
    if (!m_bulk) emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& col = m_columns[static_cast<std::size_t>(index.column())];
    if (m_readOnly || col.readOnly) return f;
    if (m_cellLock && m_cellLock(index.row(), index.column())) return f;
    // Check cells toggle through the check state and never open an editor.
    if (col.type == ColumnType::Check) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row headers count from 1.
        if (role == Qt::DisplayRole) return section + 1;
        return {};
    }
    if (section < 0 || section >= columnCount()) return {};
    const GridColumn& col = m_columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return col.title;
    case GridRole::ColumnType: return static_cast<int>(col.type);
    case GridRole::PickList: return col.pickList;
    case GridRole::Ellipsis: return col.ellipsis;
    case GridRole::WidthChars: return col.widthChars;
    case GridRole::Hidden: return col.hidden;
    default: return {};
    }
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // With fewer than two rows there is nothing to reorder, and no layout signals are sent.
    if (column < 0 || column >= columnCount() || m_rowCount < 2) return;
    const auto c = static_cast<std::size_t>(column);
    const Cells& cells = m_cells[c];
    // perm[i] is the old row that ends up at row i; stable sorting keeps tied rows in their old
    // order.
    std::vector<int> perm(static_cast<std::size_t>(m_rowCount));
    std::iota(perm.begin(), perm.end(), 0);
    const bool descending = order == Qt::DescendingOrder;

    if (m_columns[c].type == ColumnType::Text) {
        // A sort key is made once per row, so comparisons do not collate the strings again.
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(perm.size());
        for (const QString& t : cells.texts) keys.push_back(collator.sortKey(t));
        auto less = [&](int a, int b) {
            const bool ea = cells.texts[static_cast<std::size_t>(a)].isEmpty();
            const bool eb = cells.texts[static_cast<std::size_t>(b)].isEmpty();
            // Empty texts sort before all others in ascending order; descending swaps the
            // arguments, which puts them last.
            if (ea != eb) return ea;
            if (ea) return false;
            return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
        };
        if (descending) std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return less(b, a); });
        else std::stable_sort(perm.begin(), perm.end(), less);
    } else {
        auto less = [&](int a, int b) {
            const bool pa = cells.present[static_cast<std::size_t>(a)];
            const bool pb = cells.present[static_cast<std::size_t>(b)];
            if (pa != pb) return !pa;
            if (!pa) return false;
            // Numbers compare as stored: money by units, dates by day number, and check cells
            // unchecked before checked.
            return cells.numbers[static_cast<std::size_t>(a)] < cells.numbers[static_cast<std::size_t>(b)];
        };
        if (descending) std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return less(b, a); });
        else std::stable_sort(perm.begin(), perm.end(), less);
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (auto& col : m_cells) {
        // Every column is permuted by the same perm so rows stay together; vectors a column does
        // not use are empty and are skipped.
        if (!col.texts.empty()) {
            std::vector<QString> t(col.texts.size());
            for (std::size_t i = 0; i < perm.size(); ++i) t[i] = std::move(col.texts[static_cast<std::size_t>(perm[i])]);
            col.texts = std::move(t);
        }
        if (!col.numbers.empty()) {
            std::vector<qint64> n(col.numbers.size());
            std::vector<char> p(col.present.size());
            for (std::size_t i = 0; i < perm.size(); ++i) {
                n[i] = col.numbers[static_cast<std::size_t>(perm[i])];
                p[i] = col.present[static_cast<std::size_t>(perm[i])];
            }
            col.numbers = std::move(n);
            col.present = std::move(p);
        }
    }
    std::vector<int> newRowOf(perm.size());
    // newRowOf inverts perm. Example: perm [2,0,1] gives newRowOf [1,2,0], so an index on old row
    // 0 moves to row 1.
    for (std::size_t i = 0; i < perm.size(); ++i) newRowOf[static_cast<std::size_t>(perm[i])] = static_cast<int>(i);
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(old.size());
    for (const QModelIndex& i : old) moved << index(newRowOf[static_cast<std::size_t>(i.row())], i.column());
    // Persistent indexes, such as the selection's, follow their rows to the new positions.
    changePersistentIndexList(old, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ui
