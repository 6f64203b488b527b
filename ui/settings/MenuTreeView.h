// MenuTreeView: the tree of the menu maintenance window. Dragging a node onto
// another makes it that node's last child, onto empty space the last top-level
// node; the window moves it. A right click selects the node under the mouse
// before its menu opens.
#pragma once
#include "ui/kit/NodeDragTreeView.h"

namespace ui {

class MenuMaintenanceWindow;

class MenuTreeView : public NodeDragTreeView {
    Q_OBJECT
public:
    explicit MenuTreeView(MenuMaintenanceWindow* form);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Any node takes the dragged one except itself and its own descendants.
    bool canDropOn(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target) const override;
    void nodeDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target) override;

private:
    MenuMaintenanceWindow* m_form;
};

} // namespace ui
