// CategoryTreeWindow: the maintenance window of one category tree (income or expense
// categories). Every edit acts on the window's CategoryTree model and the view
// is redrawn from it; the table changes only when the user saves, and then in
// one step through the engine.
#pragma once
#include "engine/masterdata/CategoryTree.h"
#include "ui/masterdata/CategoryTreeView.h"

#include <QHash>
#include <QTreeWidget>
#include <QVector>
#include <QWidget>

class QAction;
class QLabel;
class QToolBar;

namespace engine {
class Session;
}

namespace ui {

class CategoryTreeWindow : public QWidget {
    Q_OBJECT
public:
    CategoryTreeWindow(engine::Session& session, engine::CategoryKind kind, QWidget* parent = nullptr);

    engine::CategoryKind kind() const { return m_kind; }
    engine::CategoryTree& tree() { return m_tree; }
    CategoryTreeView* treeView() const { return m_view; }
    QTreeWidgetItem* itemOf(const engine::CategoryNode* node) const { return m_items.value(node); }
    engine::CategoryNode* findNode(const QString& caption) const;
    // The toolbar actions by object name: "TBSave", "TBDelete", "TBRename",
    // "TBNew", "TBNewChild", "TBUp", "TBDown", "TBOut", "TBIn", "TBClose".
    QAction* action(const QString& name) const;
    bool isModified() const { return m_tree.modified(); }

    // The commands (they act on the selected node).
    void save();
    void deleteCurrent();
    void renameCurrent();
    void addNode(bool asChild);
    void moveUp();
    void moveDown();
    void moveOut();
    void moveIn();
    // A drop: node under target (nullptr: the last top-level category).
    bool dropNode(engine::CategoryNode* node, engine::CategoryNode* target);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void rebuildView(engine::CategoryNode* select);
    // Brings this window forward with the focus on node's item.
    void refocusOn(engine::CategoryNode* node);
    QTreeWidgetItem* addItem(engine::CategoryNode* node, QTreeWidgetItem* parentItem);
    void onItemChanged(QTreeWidgetItem* item, int column);
    void runMove(bool (*move)(engine::CategoryTree&, engine::CategoryNode*));

    engine::Session& m_session;
    engine::CategoryKind m_kind;
    engine::CategoryTree m_tree;
    CategoryTreeView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QHash<const engine::CategoryNode*, QTreeWidgetItem*> m_items;
    bool m_rebuilding = false;
};

} // namespace ui
