/*
 * Shows a category tree either as the editable view inside CategoryTreeWindow or as a read-only
 * tree for other windows. Each item stores its CategoryNode's address under NodeRole, and nodeOf
 * reads it back. In the window's view, NodeDragTreeView's dragging asks canDropOn whether a target
 * is allowed and reports a finished drop to nodeDropped, which hands both nodes to the window.
 * Ctrl+arrow keys likewise call the window's move commands, so the view itself never changes the
 * tree.
 */
#include "ui/masterdata/CategoryTreeView.h"

#include "ui/masterdata/CategoryTreeWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace ui {

CategoryTreeView::CategoryTreeView(CategoryTreeWindow* form) : NodeDragTreeView(form), m_form(form)
{
    setObjectName(QStringLiteral("TreeView1"));
    // An item is renamed in place by clicking an already selected item or by pressing the
    // platform's edit key.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    enableNodeDragging();
    setToolTip(QStringLiteral("按Ctrl+上下左右、或鼠标拖拽都可移动分类顺序"));
}

CategoryTreeView::CategoryTreeView(QWidget* parent) : NodeDragTreeView(parent), m_form(nullptr)
{
    setObjectName(QStringLiteral("TreeView1"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CategoryTreeView::showReadOnly(const engine::CategoryTree& tree, const QString& allCaption)
{
    clear();
    QStyle* style = QApplication::style();
    // The lambda is held in a std::function so that it can call itself for each child.
    std::function<void(const engine::CategoryNode*, QTreeWidgetItem*)> add = [&](const engine::CategoryNode* node,
                                                                                QTreeWidgetItem* parentItem) {
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(node->text));
        item->setIcon(0, style->standardIcon(node->hasChildren() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
        item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
        for (const auto& child : node->children) add(child.get(), item);
    };
    QTreeWidgetItem* top = nullptr;
    // The caption item carries no NodeRole data, so nodeOf returns null for it.
    if (!allCaption.isEmpty()) {
        top = new QTreeWidgetItem(this);
        top->setText(0, allCaption);
        top->setIcon(0, style->standardIcon(QStyle::SP_DirIcon));
    }
    for (const auto& root : tree.roots()) add(root.get(), top);
    expandAll();
}

engine::CategoryNode* CategoryTreeView::nodeOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<engine::CategoryNode*>(item->data(0, NodeRole).value<quintptr>()) : nullptr;
}

void CategoryTreeView::setDraggedNode(engine::CategoryNode* node)
{
    QTreeWidgetItem* found = nullptr;
    // A linear scan over all items; a null node ends the loop at once and clears the dragged item.
    for (QTreeWidgetItemIterator it(this); node && *it && !found; ++it)
        if (nodeOf(*it) == node) found = *it;
    setDraggedItem(found);
}

bool CategoryTreeView::canDropOn(const QTreeWidgetItem* draggedAt, const QTreeWidgetItem* targetAt) const
{
    const engine::CategoryNode* dragged = nodeOf(draggedAt);
    const engine::CategoryNode* target = nodeOf(targetAt);
    if (!dragged) return false;
    // A target without a node, such as the empty area, is always accepted; the window treats a
    // null target as the end of the top level.
    if (!target) return true;
    return engine::CanDropNodeOn(dragged, target) && !engine::CategoryTree::isDescendantOf(target, dragged);
}

void CategoryTreeView::nodeDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (m_form) m_form->dropNode(nodeOf(dragged), nodeOf(target));
}

void CategoryTreeView::keyPressEvent(QKeyEvent* event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The Ctrl+arrow moves act only in the window's view and never while an item is being edited,
    // so the arrows still move the cursor inside the editor. The keypad modifier is masked off so
    // that the keypad arrows work too.
    if (m_form && modifiers == Qt::ControlModifier && state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Up: m_form->moveUp(); return;
        case Qt::Key_Down: m_form->moveDown(); return;
        case Qt::Key_Left: m_form->moveOut(); return;
        case Qt::Key_Right: m_form->moveIn(); return;
        default: break;
        }
    }
    NodeDragTreeView::keyPressEvent(event);
}

} // namespace ui
