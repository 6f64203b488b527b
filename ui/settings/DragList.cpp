/*
 * Lists that only report drags and leave the moving to their dialog. A drag carries nothing but
 * the object name of the list it started in, under a format of its own. A receiving list turns
 * that name back into a DragList of the same window, refuses anything else at enter, and on each
 * move and on the drop passes that list and the row under the mouse to the handlers the dialog
 * set. moveCurrentTo is the one move the list makes itself, inside one list.
 */
#include "ui/settings/DragList.h"

#include <QDrag>
#include <algorithm>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace ui {

namespace {
// The only format these lists accept; a drag carrying anything else is refused when it enters.
const QString kMimeType = QStringLiteral("application/x-quorvanta-list-items");
} // namespace

DragList::DragList(const QString& objectName, QWidget* parent) : QListWidget(parent)
{
    setObjectName(objectName);
    setDragEnabled(true);
    setAcceptDrops(true);
    // An item view gets its drops through the viewport, so the viewport must accept them as well.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}

QMimeData* DragList::dragData() const
{
    auto* data = new QMimeData;
    // Only the name travels, not the items; the receiver finds the list by it in sourceOf.
    data->setData(kMimeType, objectName().toUtf8());
    return data;
}

bool DragList::moveCurrentTo(int row)
{
    const int from = currentRow();
    if (from < 0) return false;
    // from >= 0 means there is at least one item, so the range is not empty. With 4 items, row 4
    // (below the last item, from rowAt) becomes 3.
    row = std::clamp(row, 0, count() - 1);
    if (row == from) return false;
    // After the take the list is one shorter, so the clamped row may equal the new count: with 4
    // items, from 1, row 3 puts the item last.
    QListWidgetItem* item = takeItem(from);
    insertItem(row, item);
    setCurrentItem(item);
    return true;
}

void DragList::startDrag(Qt::DropActions)
{
    if (!currentItem()) return;
    // The dialog moves the items itself when they are dropped; the view must
    // not remove anything after the drag as it does for a move of its own.
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData());
    // exec runs until the drop or a cancel; its result is not looked at.
    drag->exec(Qt::MoveAction);
}

DragList* DragList::sourceOf(const QMimeData* data) const
{
    if (!data || !data->hasFormat(kMimeType)) return nullptr;
    const QString name = QString::fromUtf8(data->data(kMimeType));
    // A drag inside this same list resolves to this list without a search.
    if (name == objectName()) return const_cast<DragList*>(this);
    // A name that matches no DragList of this window gives nullptr, and the drag is refused.
    return window()->findChild<DragList*>(name);
}

int DragList::rowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    // A point on no item (below the last one, or in an empty list) counts as count(), the end.
    return index.isValid() ? index.row() : count();
}

void DragList::dragEnterEvent(QDragEnterEvent* event)
{
    // Refusing here means Qt sends this list no move or drop events for the drag.
    if (!sourceOf(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void DragList::dragMoveEvent(QDragMoveEvent* event)
{
    DragList* from = sourceOf(event->mimeData());
    if (!from) {
        event->ignore();
        return;
    }
    if (m_onMove) m_onMove(from, rowAt(event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void DragList::dropEvent(QDropEvent* event)
{
    DragList* from = sourceOf(event->mimeData());
    if (!from) {
        event->ignore();
        return;
    }
    if (m_onDrop) m_onDrop(from, rowAt(event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

} // namespace ui
