// MenuMaintenanceWindow ("菜单维护"): edits the main menu of one person as a
// tree. Choosing a person loads that person's menu (a person without one gets a
// copy of the default menu at once); functions are inserted from the default
// menu through the function picker, nodes are moved with Alt+arrows or by
// dragging, and the whole tree is saved in one step. The main window shows the
// saved menu at its next start.
#pragma once
#include "engine/shell/MenuModel.h"
#include "ui/settings/MenuTreeView.h"

#include <QString>
#include <QWidget>

#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;

namespace engine {
class Session;
}

namespace ui {

class MenuMaintenanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit MenuMaintenanceWindow(engine::Session& session, QWidget* parent = nullptr);

    // Item data of a node: the function's code, picture and hint.
    static constexpr int CodeRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 2;
    static constexpr int HintRole = Qt::UserRole + 3;
    static constexpr int ShownTextRole = Qt::UserRole + 4;

    QComboBox* personBox() const { return m_person; }
    MenuTreeView* treeView() const { return m_view; }
    QMenu* popupMenu() const { return m_popup; }
    // The commands by object name: "MSave", "MInsert", "MAdd", "MAddChild",
    // "MDelete", "MUp", "MDown", "MIn", "MOut", "MClose".
    QAction* action(const QString& name) const;
    bool isModified() const { return m_modified; }
    // The userid whose menu is shown; empty before a person is chosen.
    const QString& owner() const { return m_owner; }
    // The first node of that caption, depth first.
    QTreeWidgetItem* findItem(const QString& caption) const;
    // The tree as shown, for saving and for the picker.
    std::vector<engine::MenuNode> currentTree() const;

    // A drop of item on target (nullptr: empty space); false when refused.
    bool dropItem(QTreeWidgetItem* item, QTreeWidgetItem* target);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Place { Before, AfterSiblings, LastChild };

    void loadPeople();
    void personChosen(int index);
    void loadMenu();
    bool save();
    void pickAndPlace(Place place);
    void deleteCurrent();
    // The selected node, with an in-place edit taken over first.
    QTreeWidgetItem* currentForMove();
    void moveUp();
    void moveDown();
    void moveIn();
    void moveOut();
    void showPopup(const QPoint& pos);
    void onItemChanged(QTreeWidgetItem* item, int column);

    QTreeWidgetItem* newItem(const engine::MenuNode& node);
    // Moves item (with its children, keeping what was open) to index among the
    // children of parent (nullptr: the top level; -1: at the end).
    void relocate(QTreeWidgetItem* item, QTreeWidgetItem* parent, int index);
    void place(QTreeWidgetItem* item, QTreeWidgetItem* parent, int index);
    void changed(QTreeWidgetItem* select);
    void setModified(bool modified);

    engine::Session& m_session;
    QString m_owner;
    int m_ownerIndex = -1;
    bool m_modified = false;
    bool m_building = false;
    QComboBox* m_person = nullptr;
    QToolBar* m_toolBar = nullptr;
    MenuTreeView* m_view = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace ui
