// SheetColumns: the column table of an entry sheet. Each entry ties one grid
// column to one field of the engine's line type: how the grid shows it (title,
// width, editor: pick list, date, calculator or category picker), which of the
// engine's line checks points at it, and how a cell is read into the line and
// a stored line written back into the row. A sheet declares its table once;
// reading the grid, filling it from a loaded day and selecting the column a
// refused check names all come from it.
#pragma once
#include "engine/ledger/DaySheet.h"
#include "ui/kit/GridColumn.h"
#include "ui/kit/GridModel.h"

#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

template <typename Line>
struct SheetField {
    GridColumn grid;
    // The engine's check column that selects this grid column.
    engine::SheetColumn checked = engine::SheetColumn::None;
    std::function<QVariant(const Line&)> read;                          // line -> cell
    std::function<void(Line&, const GridModel&, int row, int column)> write;   // cell -> line
};

// Field kinds. A text field is stored trimmed unless asked otherwise (a remark
// keeps what was typed).
template <typename Line>
SheetField<Line> TextField(GridColumn grid, std::string Line::*member,
                           engine::SheetColumn checked = engine::SheetColumn::None, bool trimmed = true)
{
    return {std::move(grid), checked,
            [member](const Line& l) { return QVariant(QString::fromStdString(l.*member)); },
            [member, trimmed](Line& l, const GridModel& m, int row, int column) {
                const QString text = m.text(row, column);
                l.*member = (trimmed ? text.trimmed() : text).toStdString();
            }};
}

// A text the line carries and the grid does not show (ids, stored numbers).
template <typename Line>
SheetField<Line> HiddenTextField(const char* key, std::string Line::*member)
{
    return TextField<Line>(GridColumn::hiddenField(QString::fromLatin1(key)), member);
}

// A day kept by the engine as "yyyy-mm-dd", edited with the drop-down calendar.
template <typename Line>
SheetField<Line> DateField(GridColumn grid, std::string Line::*member,
                           engine::SheetColumn checked = engine::SheetColumn::None)
{
    return {std::move(grid), checked,
            [member](const Line& l) { return QVariant(ParseGridDate(QString::fromStdString(l.*member))); },
            [member](Line& l, const GridModel& m, int row, int column) {
                l.*member = m.text(row, column).trimmed().toStdString();
            }};
}

// An amount, edited with the drop-down calculator; an empty cell is no amount.
template <typename Line>
SheetField<Line> MoneyField(GridColumn grid, std::optional<engine::Money> Line::*member,
                            engine::SheetColumn checked = engine::SheetColumn::None)
{
    return {std::move(grid), checked,
            [member](const Line& l) { return (l.*member) ? QVariant::fromValue(*(l.*member)) : QVariant(); },
            [member](Line& l, const GridModel& m, int row, int column) {
                if (!m.isEmpty(row, column)) l.*member = m.money(row, column);
            }};
}

// An amount the line always has (0 when the cell is empty): a carried sum
// such as the part of a loan already repaid.
template <typename Line>
SheetField<Line> MoneyValueField(GridColumn grid, engine::Money Line::*member)
{
    return {std::move(grid), engine::SheetColumn::None,
            [member](const Line& l) { return QVariant::fromValue(l.*member); },
            [member](Line& l, const GridModel& m, int row, int column) { l.*member = m.money(row, column); }};
}

template <typename Line>
SheetField<Line> IntegerField(GridColumn grid, int Line::*member)
{
    return {std::move(grid), engine::SheetColumn::None,
            [member](const Line& l) { return QVariant(static_cast<qlonglong>(l.*member)); },
            [member](Line& l, const GridModel& m, int row, int column) {
                l.*member = static_cast<int>(m.integer(row, column));
            }};
}

template <typename Line>
SheetField<Line> CheckField(GridColumn grid, bool Line::*member)
{
    return {std::move(grid), engine::SheetColumn::None, [member](const Line& l) { return QVariant(l.*member); },
            [member](Line& l, const GridModel& m, int row, int column) { l.*member = m.isChecked(row, column); }};
}

// The id carried by a name of a list; empty when the name is not in it.
inline std::string IdOfName(const std::vector<engine::NamedId>& list, const std::string& name)
{
    for (const auto& entry : list)
        if (entry.name == name) return entry.id;
    return {};
}

inline QStringList NamesOf(const std::vector<engine::NamedId>& list)
{
    QStringList names;
    for (const auto& entry : list) names << QString::fromStdString(entry.name);
    return names;
}

// The table: grid columns in model order, and the reading and writing of lines.
template <typename Line>
class SheetTable {
public:
    explicit SheetTable(std::vector<SheetField<Line>> fields) : m_fields(std::move(fields)) {}

    std::vector<GridColumn> gridColumns() const
    {
        std::vector<GridColumn> columns;
        for (const auto& f : m_fields) columns.push_back(f.grid);
        return columns;
    }

    Line lineAt(const GridModel& model, int row) const
    {
        Line line;
        for (int c = 0; c < static_cast<int>(m_fields.size()); ++c) m_fields[c].write(line, model, row, c);
        return line;
    }

    std::vector<QVariantList> rowsOf(const std::vector<Line>& lines) const
    {
        std::vector<QVariantList> rows;
        rows.reserve(lines.size());
        for (const Line& line : lines) {
            QVariantList row;
            for (const auto& f : m_fields) row << f.read(line);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The first grid column the engine's check column points at, else fallback.
    int columnFor(engine::SheetColumn checked, int fallback) const
    {
        for (int c = 0; c < static_cast<int>(m_fields.size()); ++c)
            if (checked != engine::SheetColumn::None && m_fields[c].checked == checked) return c;
        return fallback;
    }

private:
    std::vector<SheetField<Line>> m_fields;
};

} // namespace ui
