/*
 * Connects the menu tree's dragging and right clicks to its maintenance window. The view only
 * decides whether a drop may land, and it passes each accepted drop to the window's dropItem.
 */
#include "ui/settings/MenuTreeView.h"

#include "ui/settings/MenuMaintenanceWindow.h"

#include <QMouseEvent>

namespace ui {

MenuTreeView::MenuTreeView(MenuMaintenanceWindow* form) : NodeDragTreeView(form), m_form(form)
{
    setObjectName(QStringLiteral("TreeView1"));
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    enableNodeDragging();
    setContextMenuPolicy(Qt::CustomContextMenu);
}

bool MenuTreeView::canDropOn(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target) const
{
    // A null target means empty space and is always accepted. Otherwise the drop is refused when
    // target lies within dragged, so a node cannot become its own descendant.
    return !target || !isWithin(target, dragged);
}

void MenuTreeView::nodeDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    m_form->dropItem(dragged, target);
}

void MenuTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The node is made current before the base handler runs, so the custom context menu that
        // follows acts on the node that was clicked.
        if (QTreeWidgetItem* item = nodeItemAt(event->position().toPoint())) setCurrentItem(item);
    }
    NodeDragTreeView::mousePressEvent(event);
}

} // namespace ui
