// CategoryTreeView: the tree view of the category maintenance window. A drag
// moves a category through the window's model (never by itself); Ctrl+arrow
// keys run the window's move commands. Made without a maintenance window it is
// a read-only view that other windows use to narrow their rows by category.
#pragma once
#include "engine/masterdata/CategoryTree.h"
#include "ui/kit/NodeDragTreeView.h"

namespace ui {

class CategoryTreeWindow;

class CategoryTreeView : public NodeDragTreeView {
    Q_OBJECT
public:
    explicit CategoryTreeView(CategoryTreeWindow* form);
    // A read-only view (no editing, no dragging), whole rows selected.
    explicit CategoryTreeView(QWidget* parent);
    // Shows tree read-only, every node open. With allCaption, the categories
    // hang under one top item of that text that carries no node (all of them).
    void showReadOnly(const engine::CategoryTree& tree, const QString& allCaption = {});

    // Each item carries the address of its node under this role.
    static constexpr int NodeRole = Qt::UserRole + 1;
    static engine::CategoryNode* nodeOf(const QTreeWidgetItem* item);
    engine::CategoryNode* currentNode() const { return nodeOf(currentItem()); }

    // The node being dragged (set while a drag runs).
    engine::CategoryNode* draggedNode() const { return nodeOf(draggedItem()); }
    void setDraggedNode(engine::CategoryNode* node);

protected:
    // A category takes the dragged one where the tree's rules allow it and it
    // is not the dragged category or one of its descendants.
    bool canDropOn(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target) const override;
    // The window moves the category in its model and rebuilds the view.
    void nodeDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CategoryTreeWindow* m_form;
};

} // namespace ui
