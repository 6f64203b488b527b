#include "ui/masterdata/CategoryTreeView.h"

#include "ui/masterdata/CategoryTreeWindow.h"

#include <QApplication>
#include <QDrag>
#include <QStyle>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>

namespace ui {

CategoryTreeView::CategoryTreeView(CategoryTreeWindow* form) : QTreeWidget(form), m_form(form)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A drop lands on a category (or on empty space), never between two.
    setDragDropOverwriteMode(true);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setToolTip(QStringLiteral("按Ctrl+上下左右、或鼠标拖拽都可移动分类顺序"));
}

CategoryTreeView::CategoryTreeView(QWidget* parent) : QTreeWidget(parent), m_form(nullptr)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CategoryTreeView::showReadOnly(const engine::CategoryTree& tree, const QString& allCaption)
{
    clear();
    QStyle* style = QApplication::style();
    std::function<void(const engine::CategoryNode*, QTreeWidgetItem*)> add = [&](const engine::CategoryNode* node,
                                                                                QTreeWidgetItem* parentItem) {
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(node->text));
        item->setIcon(0, style->standardIcon(node->hasChildren() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
        item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
        for (const auto& child : node->children) add(child.get(), item);
    };
    QTreeWidgetItem* top = nullptr;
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

bool CategoryTreeView::acceptsDropOn(const engine::CategoryNode* target) const
{
    if (!m_dragged) return false;
    if (!target) return true;
    return engine::CanDropNodeOn(m_dragged, target) && !engine::CategoryTree::isDescendantOf(target, m_dragged);
}

void CategoryTreeView::finishEditing()
{
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

engine::CategoryNode* CategoryTreeView::targetAt(const QPoint& pos) const
{
    QTreeWidgetItem* item = itemAt(pos);
    if (!item || !visualItemRect(item).contains(pos)) return nullptr;
    return nodeOf(item);
}

void CategoryTreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    m_dragged = nodeOf(item);
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData({currentIndex()}));
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    // The window moves the node in its model when the drop arrives; the view
    // itself never removes the dragged item.
    drag->exec(Qt::MoveAction);
    m_dragged = nullptr;
}

void CategoryTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag this view started (m_dragged is set by startDrag) can end here.
    if (!m_dragged) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void CategoryTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDropOn(targetAt(event->position().toPoint()))) {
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

void CategoryTreeView::dropEvent(QDropEvent* event)
{
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    engine::CategoryNode* dragged = m_dragged;
    engine::CategoryNode* target = targetAt(event->position().toPoint());
    if (!acceptsDropOn(target)) {
        event->ignore();
        viewport()->update();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (m_form) m_form->dropNode(dragged, target);
    viewport()->update();
}

void CategoryTreeView::keyPressEvent(QKeyEvent* event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (m_form && modifiers == Qt::ControlModifier && state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Up: m_form->moveUp(); return;
        case Qt::Key_Down: m_form->moveDown(); return;
        case Qt::Key_Left: m_form->moveOut(); return;
        case Qt::Key_Right: m_form->moveIn(); return;
        default: break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace ui
