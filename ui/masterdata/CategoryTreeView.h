// CategoryTreeView: the tree view of the category maintenance window. A drag
// moves a category through the window's model (never by itself); Ctrl+arrow
// keys run the window's move commands. Made without a maintenance window it is
// a read-only view that other windows use to narrow their rows by category.
#pragma once
#include "engine/masterdata/CategoryTree.h"

#include <QTreeWidget>

namespace ui {

class CategoryTreeWindow;

class CategoryTreeView : public QTreeWidget {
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
    engine::CategoryNode* draggedNode() const { return m_dragged; }
    void setDraggedNode(engine::CategoryNode* node) { m_dragged = node; }
    // Whether the dragged node may be dropped over target (nullptr: empty space).
    bool acceptsDropOn(const engine::CategoryNode* target) const;

    // Takes over the text of an open in-place editor.
    void finishEditing();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    engine::CategoryNode* targetAt(const QPoint& pos) const;

    CategoryTreeWindow* m_form;
    engine::CategoryNode* m_dragged = nullptr;
};

} // namespace ui
