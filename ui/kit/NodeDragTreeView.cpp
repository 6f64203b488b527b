#include "ui/kit/NodeDragTreeView.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace ui {

NodeDragTreeView::NodeDragTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void NodeDragTreeView::enableNodeDragging()
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A drop lands on a node (or on empty space), never between two.
    setDragDropOverwriteMode(true);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}

bool NodeDragTreeView::isWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    for (const QTreeWidgetItem* p = item; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

bool NodeDragTreeView::acceptsDropOn(const QTreeWidgetItem* target) const
{
    return m_dragged && canDropOn(m_dragged, target);
}

void NodeDragTreeView::finishEditing()
{
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QTreeWidgetItem* NodeDragTreeView::nodeItemAt(const QPoint& pos) const
{
    QTreeWidgetItem* item = itemAt(pos);
    if (!item || !visualItemRect(item).contains(pos)) return nullptr;
    return item;
}

void NodeDragTreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    m_dragged = item;
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData({currentIndex()}));
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    // The subclass moves the node when the drop arrives; the view itself never
    // removes the dragged item.
    drag->exec(Qt::MoveAction);
    m_dragged = nullptr;
}

void NodeDragTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag this view started (startDrag sets m_dragged) can end here.
    if (!m_dragged) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    // Whether a place takes the node is decided as the drag moves over it.
    event->acceptProposedAction();
}

void NodeDragTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDropOn(nodeItemAt(event->position().toPoint()))) {
        setDropIndicatorShown(false);
        viewport()->update();
        event->ignore();
        return;
    }
    setDropIndicatorShown(true);
    QTreeWidget::dragMoveEvent(event);
    // Empty space is a valid target too: the node becomes the last top-level one.
    if (!event->isAccepted()) event->acceptProposedAction();
}

void NodeDragTreeView::dropEvent(QDropEvent* event)
{
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    QTreeWidgetItem* target = nodeItemAt(event->position().toPoint());
    if (!acceptsDropOn(target)) {
        event->ignore();
        viewport()->update();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The move may rebuild the items, the dragged one included: forget it first.
    QTreeWidgetItem* dragged = m_dragged;
    m_dragged = nullptr;
    nodeDropped(dragged, target);
    viewport()->update();
}

} // namespace ui
