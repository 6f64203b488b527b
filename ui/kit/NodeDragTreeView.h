// NodeDragTreeView: a one-column tree whose nodes are moved with the mouse.
// A node dragged inside the view lands on another node (as its last child) or
// on empty space (as the last top-level node), never between two nodes. The
// view only carries the drag: a subclass says which targets take the dragged
// node (canDropOn) and moves it when the drop arrives (nodeDropped), so the
// items are changed by the window's own model and never by Qt's drop code.
// Drags from anywhere else are refused.
#pragma once
#include <QTreeWidget>

namespace ui {

class NodeDragTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // Header hidden, one column, one node selected at a time; dragging stays
    // off until enableNodeDragging().
    explicit NodeDragTreeView(QWidget* parent = nullptr);

    // The item being dragged (set while a drag runs, cleared once a drop has
    // been handed over).
    QTreeWidgetItem* draggedItem() const { return m_dragged; }
    void setDraggedItem(QTreeWidgetItem* item) { m_dragged = item; }
    // Whether the dragged item may land on target (nullptr: empty space);
    // false while nothing is dragged.
    bool acceptsDropOn(const QTreeWidgetItem* target) const;

    // Whether item is ancestor or lies under it: the nodes a node may not be
    // dropped onto.
    static bool isWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor);

    // Takes over the text of an open in-place editor.
    void finishEditing();
    // The item whose row text lies under pos (viewport coordinates); nullptr
    // over empty space, including the blank part of a row and its indentation.
    QTreeWidgetItem* nodeItemAt(const QPoint& pos) const;

protected:
    // Turns on moving nodes by dragging them inside the view.
    void enableNodeDragging();
    // Whether dragged may land on target (nullptr: empty space). Both are
    // items of this view; dragged is never nullptr.
    virtual bool canDropOn(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target) const = 0;
    // A drop of dragged on target (nullptr: empty space) that canDropOn took.
    virtual void nodeDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target) = 0;

    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* m_dragged = nullptr;
};

} // namespace ui
