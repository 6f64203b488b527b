/*
 * Edits and paints DataGrid cells, asking the grid rather than the model for column types, pick
 * lists, editability and row colours. createEditor picks an editor by column: a pick list first,
 * else a money or date drop-down, else a plain line. setEditorData loads the cell's edit value
 * into that editor as text. setModelData parses the text back into a typed value, and every
 * rejection goes through the grid's refuseValue. On the current cell, paint draws a drop-down or
 * ellipsis button, and editorEvent opens the grid's popup when that button is clicked.
 */
#include "ui/kit/GridDelegate.h"

#include "ui/kit/DataGrid.h"
#include "ui/kit/GridEditors.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace ui {

namespace {

// Editor text for an amount: Money uses its plain format, and an invalid or empty value gives
// empty text. Any other value that converts to a number goes through Money::fromDouble; anything
// else is shown as it stands.
QString plainMoney(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<engine::Money>())
        return QString::fromStdString(v.value<engine::Money>().formatPlain());
    if (!v.isValid() || v.toString().isEmpty()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::fromStdString(engine::Money::fromDouble(d).formatPlain()) : v.toString();
}

QString editorText(QWidget* editor)
{
    // Returns an empty string for any editor that is none of these three kinds.
    if (auto* pick = qobject_cast<QComboBox*>(editor)) return pick->currentText();
    if (auto* drop = qobject_cast<DropDownEdit*>(editor)) return drop->text();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
    return {};
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // An invalid variant and an empty string count as the same value, so confirming an empty cell
    // writes nothing. Invalid against "0" is still a difference.
    if (!a.isValid() || !b.isValid()) {
        const bool aEmpty = !a.isValid() || (a.metaType().id() == QMetaType::QString && a.toString().isEmpty());
        const bool bEmpty = !b.isValid() || (b.metaType().id() == QMetaType::QString && b.toString().isEmpty());
        return aEmpty && bEmpty;
    }
    return a == b;
}

} // namespace

GridDelegate::GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

bool GridDelegate::hasButton(const QModelIndex& index) const
{
    // Only editable cells get a button: ellipsis or pick-list columns of any type, and money and
    // date columns.
    if (!index.isValid() || !m_grid->isCellEditable(index)) return false;
    const int c = index.column();
    if (m_grid->isEllipsisColumn(c) || !m_grid->pickList(c).isEmpty()) return true;
    const ColumnType t = m_grid->columnType(c);
    return t == ColumnType::Money || t == ColumnType::Date;
}

QRect GridDelegate::buttonRect(const QRect& cell)
{
    // Button width is the cell height capped at 22, minus one, with a one-pixel margin. A 100×20
    // cell at x 0..99 gets x 80, width 19, height 18; a 30-high cell gets width 21.
    const int w = std::min(cell.height(), 22);
    return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int c = index.column();
    // Ellipsis columns get no editor; they are filled through the grid's ellipsis button instead.
    if (m_grid->isEllipsisColumn(c)) return nullptr;
    QWidget* editor = nullptr;
    const QStringList names = m_grid->pickList(c);
    const ColumnType type = m_grid->columnType(c);
    // Check cells get no editor; the base editorEvent toggles them.
    if (type == ColumnType::Check) return nullptr;
    // A pick list wins over the column type, so a money column with a pick list gets a combo, not
    // a calculator.
    if (!names.isEmpty()) {
        auto* pick = new PickListEdit(names, parent);
        connect(pick, &PickListEdit::chosen, this, [this, pick] {
            // Choosing from the drop-down commits and closes right away. The const_cast is needed
            // because createEditor is const and the signals are not.
            emit const_cast<GridDelegate*>(this)->commitData(pick);
            emit const_cast<GridDelegate*>(this)->closeEditor(pick, QAbstractItemDelegate::NoHint);
        });
        editor = pick;
    } else if (type == ColumnType::Money || type == ColumnType::Date) {
        DropDownEdit* drop = type == ColumnType::Money ? static_cast<DropDownEdit*>(new MoneyEdit(parent))
                                                       : static_cast<DropDownEdit*>(new DateEdit(parent));
        connect(drop, &DropDownEdit::chosen, this, [this, drop] {
            emit const_cast<GridDelegate*>(this)->commitData(drop);
            emit const_cast<GridDelegate*>(this)->closeEditor(drop, QAbstractItemDelegate::NoHint);
        });
        editor = drop;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        if (type == ColumnType::Integer) line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = line;
    }
    editor->setFont(option.font);
    editor->setAutoFillBackground(true);
    // Lets the grid know about each editor it opens.
    m_grid->editorOpened(editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    QString text;
    switch (m_grid->columnType(index.column())) {
    // Amounts are edited in their plain form, not as the grid displays them.
    case ColumnType::Money: text = plainMoney(v); break;
    case ColumnType::Date: text = v.metaType().id() == QMetaType::QDate ? FormatDate(v.toDate()) : v.toString(); break;
    default: text = v.toString(); break;
    }
    if (auto* pick = qobject_cast<QComboBox*>(editor)) {
        const int i = pick->findText(text);
        // When the text is not in the list, findText gives -1 and the selection is cleared;
        // setEditText then still shows the cell's text.
        pick->setCurrentIndex(i);
        pick->setEditText(text);
        if (pick->lineEdit()) pick->lineEdit()->selectAll();
    } else if (auto* drop = qobject_cast<DropDownEdit*>(editor)) {
        drop->setText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        // Selecting everything lets the first key typed replace the old value.
        line->selectAll();
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const int c = index.column();
    const QString typed = editorText(editor);
    const QString trimmed = typed.trimmed();
    const ColumnType type = m_grid->columnType(c);
    const QStringList names = m_grid->pickList(c);
    QVariant value;

    if (!names.isEmpty()) {
        // The grid maps the typed text to one of the allowed names. An unknown name is refused,
        // and the grid decides whether the refusal is quiet.
        const std::optional<QString> name = m_grid->readPickListText(c, typed);
        if (!name) {
            m_grid->refuseValue(index, QStringLiteral("\"%1\"不在可选列表中，请从下拉列表中选择！").arg(trimmed),
                                m_grid->quietPickListRefusal());
            return;
        }
        value = *name;
    } else {
        switch (type) {
        case ColumnType::Money:
            if (!trimmed.isEmpty()) {
                // An empty amount, integer or date leaves value invalid, which clears the cell.
                const auto m = engine::Money::parseEntry(trimmed.toStdString());
                if (!m) {
                    // A stored amount of four decimals, left as it was shown
                    // in the editor, is no new entry.
                    const auto stored = engine::Money::parse(trimmed.toStdString());
                    // When the unchanged text equals the current value, the edit is dropped
                    // without a message.
                    if (stored && sameValue(index.data(Qt::EditRole), QVariant::fromValue(*stored))) return;
                    m_grid->refuseValue(index, QStringLiteral("\"%1\"不是合法的数值！").arg(typed), false);
                    return;
                }
                value = QVariant::fromValue(*m);
            }
            break;
        case ColumnType::Integer:
            if (!trimmed.isEmpty()) {
                bool ok = false;
                // Any non-digit text, such as "12a", fails toLongLong and is refused.
                const qlonglong n = trimmed.toLongLong(&ok);
                if (!ok) {
                    m_grid->refuseValue(index, QStringLiteral("\"%1\"不是合法的数值！").arg(typed), false);
                    return;
                }
                value = n;
            }
            break;
        case ColumnType::Date:
            if (!trimmed.isEmpty()) {
                const QDate d = ParseGridDate(trimmed);
                if (!d.isValid()) {
                    m_grid->refuseValue(index, QStringLiteral("\"%1\"不是合法的日期！请按 yyyy-mm-dd 填写。").arg(typed),
                                        false);
                    return;
                }
                value = d;
            }
            break;
        case ColumnType::Text:
        case ColumnType::Check:
            // Text is stored untrimmed, so leading and trailing spaces are kept.
            value = typed;
            break;
        }
    }

    // An editor left without a change writes nothing: the window sees a change
    // of the line only when something changed.
    if (sameValue(index.data(Qt::EditRole), value)) return;
    // The grid may veto the value; any message for that comes from acceptsValue itself.
    if (!m_grid->acceptsValue(index, value)) return;
    if (!model->setData(index, value, Qt::EditRole)) {
        // A model of another kind may want plain numbers for amounts.
        if (value.metaType() == QMetaType::fromType<engine::Money>() &&
            model->setData(index, value.value<engine::Money>().toDouble(), Qt::EditRole))
            return;
        // Reached when the model refuses the value and the double retry, which only amounts get,
        // also fails.
        m_grid->refuseValue(index, QStringLiteral("\"%1\"不能填入此栏！").arg(typed), false);
    }
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The editor covers the whole cell, including the strip where the button was painted.
    editor->setGeometry(option.rect);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // An invalid colour from the grid keeps the style's own colour for that row.
    const QColor bg = m_grid->rowBackground(index.row());
    if (bg.isValid()) option->backgroundBrush = bg;
    const QColor fg = m_grid->rowForeground(index.row());
    if (fg.isValid()) {
        option->palette.setColor(QPalette::Text, fg);
        option->palette.setColor(QPalette::WindowText, fg);
    }
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The button is shown on the current cell, or on every cell of columns the grid marks, but
    // only where hasButton allows.
    const bool button =
        (index == m_grid->currentIndex() || m_grid->buttonAlwaysShown(index.column())) && hasButton(index);
    if (!button) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect br = buttonRect(option.rect);
    QStyleOptionViewItem rest(option);
    // The cell's content is painted left of the button, so its text never runs underneath it.
    rest.rect.setRight(br.left() - 1);
    QStyledItemDelegate::paint(painter, rest, index);

    // The strip behind the button takes the cell's look.
    QStyleOptionViewItem strip(option);
    initStyleOption(&strip, index);
    strip.rect = QRect(br.left(), option.rect.top(), option.rect.right() - br.left() + 1, option.rect.height());
    // With text, check box and icon removed, only the background and selection are drawn in the
    // strip.
    strip.text.clear();
    strip.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    strip.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyle* style = m_grid->style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &strip, painter, m_grid);

    QStyleOptionButton bo;
    bo.initFrom(m_grid);
    bo.rect = br;
    bo.state = QStyle::State_Enabled | QStyle::State_Raised;
    style->drawControl(QStyle::CE_PushButtonBevel, &bo, painter, m_grid);
    if (m_grid->isEllipsisColumn(index.column())) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::ButtonText));
        painter->drawText(br, Qt::AlignCenter, QStringLiteral("…"));
        painter->restore();
    } else {
        QStyleOption arrow;
        arrow.initFrom(m_grid);
        // The arrow is half the button's shorter side: a 19×18 button gets a 9×9 arrow.
        const int s = std::min(br.width(), br.height()) / 2;
        arrow.rect = QRect(br.center().x() - s / 2, br.center().y() - s / 2 + 1, s, s);
        arrow.state = QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, m_grid);
    }
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Button width for a square cell of the hint's height: a height of 20 adds 19 pixels.
    if (hasButton(index)) s.rwidth() += buttonRect(QRect(0, 0, s.height(), s.height())).width();
    return s;
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index == m_grid->currentIndex() && hasButton(index)) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && buttonRect(option.rect).contains(me->position().toPoint())) {
            // Opening an editor from inside the view's mouse handling is left to
            // the event loop.
            const QPersistentModelIndex target(index);
            // A persistent index becomes invalid if the row goes away before the timer fires, and
            // the popup is then skipped.
            QTimer::singleShot(0, m_grid, [grid = m_grid, target] {
                if (target.isValid()) grid->openCellPopup(target);
            });
            // Consuming the release keeps the base class from acting on the same click.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace ui
