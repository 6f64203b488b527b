// GridColumn: what the data grid needs to know about a column, and the item
// roles through which a model tells it.
//
// A model shown in ui::DataGrid describes its columns through headerData() with
// the roles below (ui::GridModel does so from its GridColumn list; any other
// model may do the same). Cell values come through Qt::EditRole in their typed
// form (QString, engine::Money, QDate, qlonglong, bool) and through
// Qt::DisplayRole as shown text (money "0.00", dates "yyyy-mm-dd").
#pragma once
#include "engine/store/Money.h"

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringList>

Q_DECLARE_METATYPE(engine::Money)

namespace ui {

enum class ColumnType {
    Text,
    Money,     // engine::Money, shown "0.00", right-aligned, drop-down calculator
    Date,      // QDate, shown "yyyy-mm-dd", drop-down calendar
    Integer,   // qlonglong, right-aligned
    Check,     // bool, a check box
};

namespace GridRole {
enum : int {
    // headerData, horizontal: int(ColumnType).
    ColumnType = Qt::UserRole + 200,
    // headerData, horizontal: QStringList of the names a cell may hold; empty
    // for a free column.
    PickList,
    // headerData, horizontal: bool, the column is chosen through an ellipsis
    // button (DataGrid::ellipsisClicked) instead of typed.
    Ellipsis,
    // headerData, horizontal: int, the column width in characters of the grid
    // font (0: leave it to the grid).
    WidthChars,
    // headerData, horizontal: bool, the column starts hidden.
    Hidden,
    // data: a value to sort by (money as units, dates as day numbers).
    SortKey,
};
}

struct GridColumn {
    QString key;          // field name, e.g. "Rmoney"
    QString title;        // column title, e.g. "支出金额"
    ColumnType type = ColumnType::Text;
    int widthChars = 0;   // display width in characters; 0 = automatic
    bool readOnly = false;
    bool hidden = false;  // carried but not shown (record ids and the like)
    QStringList pickList; // allowed names; empty = free text
    bool ellipsis = false;

    // Shorthands for column lists.
    static GridColumn make(QString key, QString title, ColumnType type, int widthChars = 0)
    {
        GridColumn c;
        c.key = std::move(key);
        c.title = std::move(title);
        c.type = type;
        c.widthChars = widthChars;
        return c;
    }
    static GridColumn text(QString key, QString title, int widthChars = 0)
    {
        return make(std::move(key), std::move(title), ColumnType::Text, widthChars);
    }
    static GridColumn money(QString key, QString title, int widthChars = 0)
    {
        return make(std::move(key), std::move(title), ColumnType::Money, widthChars);
    }
    static GridColumn date(QString key, QString title, int widthChars = 0)
    {
        return make(std::move(key), std::move(title), ColumnType::Date, widthChars);
    }
    static GridColumn integer(QString key, QString title, int widthChars = 0)
    {
        return make(std::move(key), std::move(title), ColumnType::Integer, widthChars);
    }
    static GridColumn check(QString key, QString title, int widthChars = 0)
    {
        return make(std::move(key), std::move(title), ColumnType::Check, widthChars);
    }
    // A field carried but not shown.
    static GridColumn hiddenField(QString key, ColumnType type = ColumnType::Text)
    {
        GridColumn c = make(std::move(key), QString(), type);
        c.hidden = true;
        return c;
    }
    GridColumn& withPickList(QStringList names) { pickList = std::move(names); return *this; }
    GridColumn& withEllipsis() { ellipsis = true; return *this; }
    GridColumn& asReadOnly() { readOnly = true; return *this; }
};

// Display texts shared by the model, the editors and the export.
inline QString FormatMoney(engine::Money m) { return QString::fromStdString(m.format()); }
inline QString FormatDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// A typed day: "yyyy-mm-dd", also with one-digit month or day, "/" or "." as
// separators, or the eight digits "yyyymmdd". An invalid date gives a null QDate.
QDate ParseGridDate(const QString& text);

} // namespace ui
