/*
 * Lays out and draws a 7 x 7 grid whose cell sizes the owning MonthCalendar sets through setSizes,
 * and turns input into calls on that calendar. cellRect derives each cell's rectangle from those
 * sizes, and cellAt inverts it by search. paintEvent draws the background and grid lines itself,
 * then asks the calendar to paint every cell over them. A press selects a cell, a move past the
 * drag distance starts the calendar's drag, and drag-and-drop events leave as the dragOver and
 * dragDrop signals.
 */
#include "ui/calendar/MonthDayGrid.h"

#include "ui/calendar/MonthCalendar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

const QColor kSilver(192, 192, 192);

} // namespace

MonthDayGrid::MonthDayGrid(MonthCalendar* owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("Grid"));
    setFocusPolicy(Qt::StrongFocus);
    // The paint event fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MonthDayGrid::setSizes(int columnWidth, int headerHeight, int rowHeight)
{
    // Negative sizes become 0, so cellRect never yields a rectangle of negative size.
    m_columnWidth = std::max(0, columnWidth);
    m_headerHeight = std::max(0, headerHeight);
    m_rowHeight = std::max(0, rowHeight);
}

QRect MonthDayGrid::cellRect(int col, int row) const
{
    if (col < 0 || col > 6 || row < 0 || row > 6) return {};
    // One pixel of grid line follows every column and row.
    const int x = col * (m_columnWidth + 1);
    // Example: column width 46, header height 15 and row height 29 give cell (2, 3) x = 2 * 47 =
    // 94 and y = 15 + 1 + 2 * 30 = 76.
    const int y = row == 0 ? 0 : m_headerHeight + 1 + (row - 1) * (m_rowHeight + 1);
    return QRect(x, y, m_columnWidth, rowHeight(row));
}

QPoint MonthDayGrid::cellAt(const QPoint& pos) const
{
    // Linear search over all 49 rectangles; a point on a grid line lies in none and gives (-1,
    // -1).
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (cellRect(col, row).contains(pos)) return {col, row};
    return {-1, -1};
}

void MonthDayGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Grid lines and whatever the columns leave free.
    p.fillRect(rect(), m_owner->colors().window);
    p.setPen(kSilver);
    for (int col = 0; col < 7; ++col) {
        const QRect r = cellRect(col, 0);
        p.drawLine(r.right() + 1, 0, r.right() + 1, height());
    }
    for (int row = 0; row < 7; ++row) {
        const QRect r = cellRect(0, row);
        p.drawLine(0, r.bottom() + 1, width(), r.bottom() + 1);
    }
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) m_owner->paintCell(p, col, row);
}

void MonthDayGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    const QPoint cell = cellAt(m_pressPos);
    // A press on a grid line still arms a drag but selects nothing.
    if (cell.x() >= 0) m_owner->selectCell(cell.x(), cell.y());
}

void MonthDayGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton) && m_owner->dragEnabled()
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared so that one press starts at most one drag.
        m_pressed = false;
        m_owner->startDrag();
    }
}

void MonthDayGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit m_owner->doubleClicked();
}

void MonthDayGrid::keyPressEvent(QKeyEvent* event)
{
    QPoint target = m_owner->currentCell();
    switch (event->key()) {
    case Qt::Key_Left: target.rx() -= 1; break;
    case Qt::Key_Right: target.rx() += 1; break;
    case Qt::Key_Up: target.ry() -= 1; break;
    case Qt::Key_Down: target.ry() += 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // The target is passed on unchecked, even when it lies outside the 7 x 7 range or on the
    // weekday row.
    m_owner->selectCell(target.x(), target.y());
}

void MonthDayGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = m_owner->popupMenu()) menu->popup(event->globalPos());
}

void MonthDayGrid::dragEnterEvent(QDragEnterEvent* event)
{
    emit dragOver(event);
}

void MonthDayGrid::dragMoveEvent(QDragMoveEvent* event)
{
    emit dragOver(event);
}

void MonthDayGrid::dropEvent(QDropEvent* event)
{
    emit dragDrop(event);
}

} // namespace ui
