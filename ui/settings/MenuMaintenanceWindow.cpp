/*
 * Edits one person's menu as a tree and saves it. Choosing a person reads that person's menu into
 * tree items whose data roles carry each node's code, image and hint; the commands (insert a
 * picked function, delete, move up, down, in and out, drop) rearrange the items and mark the
 * window modified, and in-place renaming does the same through onItemChanged. save rebuilds
 * MenuNode trees from the items and writes them. While the code itself changes items, m_building
 * keeps onItemChanged quiet. The modified flag makes switching person and closing ask first. Each
 * command is a single action shared by the toolbar, the popup menu and the keys.
 */
#include "ui/settings/MenuMaintenanceWindow.h"

#include "engine/Error.h"
#include "engine/shell/MenuMaintenance.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"
#include "ui/settings/FunctionPickerDialog.h"
#include "ui/settings/MenuTreeView.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ui {

namespace {

// Asked when another person is chosen while changes are unsaved.
const QString kSwitchQuestion = QStringLiteral("已经修改，尚未保存。是否放弃修改，装载所选人员的菜单？");

// Gathers the expanded items of item's subtree, so relocate can put the same ones back after the
// move.
void collectExpanded(QTreeWidgetItem* item, QSet<QTreeWidgetItem*>& expanded)
{
    if (item->isExpanded()) expanded.insert(item);
    for (int i = 0; i < item->childCount(); ++i) collectExpanded(item->child(i), expanded);
}

// Each item of the subtree is expanded exactly when it was collected, and collapsed otherwise.
void restoreExpanded(QTreeWidgetItem* item, const QSet<QTreeWidgetItem*>& expanded)
{
    item->setExpanded(expanded.contains(item));
    for (int i = 0; i < item->childCount(); ++i) restoreExpanded(item->child(i), expanded);
}

// Where an item stands among its siblings (the top level when it has no parent).
struct Siblings {
    QTreeWidget* view;
    QTreeWidgetItem* parent;
    int index;
    int count;
    // With no parent the siblings are the view's top-level items.
    QTreeWidgetItem* at(int i) const { return parent ? parent->child(i) : view->topLevelItem(i); }
};

Siblings siblingsOf(QTreeWidget* view, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    // Index and count come from the parent, or from the view for a top-level item.
    if (parent) return {view, parent, parent->indexOfChild(item), parent->childCount()};
    return {view, nullptr, view->indexOfTopLevelItem(item), view->topLevelItemCount()};
}

// Builds a node from an item's roles and shown text, children in tree order; a separator's caption
// is the line newItem shows for it.
engine::MenuNode nodeOf(const QTreeWidgetItem* item)
{
    engine::MenuNode node;
    node.code = item->data(0, MenuMaintenanceWindow::CodeRole).toInt();
    node.image = item->data(0, MenuMaintenanceWindow::ImageRole).toInt();
    node.hint = Std(item->data(0, MenuMaintenanceWindow::HintRole).toString());
    node.caption = Std(item->text(0));
    for (int i = 0; i < item->childCount(); ++i) node.children.push_back(nodeOf(item->child(i)));
    return node;
}

} // namespace

MenuMaintenanceWindow::MenuMaintenanceWindow(engine::Session& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("GrMenusetup"));
    setWindowTitle(QStringLiteral("菜单维护"));
    setFont(ProgramFont());

    m_toolBar = NewFormToolBar(this);
    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_NEW,BMP_DEL,BMP_UP,BMP_DOWN,BMP_LEFT,BMP_RIGHT,BMP_EXIT"));
    // Padding to 8 lets every image index of the commands (0 to 7) exist even if fewer icons load;
    // the added ones are empty.
    icons.resize(8);
    m_view = new MenuTreeView(this);
    m_view->setIconSize(QSize(16, 16));
    m_view->setIndentation(22);

    // Alt+letter only where the letter is the caption's own: "删除(&D)" and
    // "下移(&D)", "插入(&I)" and "移入(&I)" share theirs and keep only their keys.
    struct Command {
        const char* caption;
        const char* name;
        int image;
        QList<QKeySequence> keys;
        std::function<void()> run;
    };
    // image indexes the resource list above: 5 is BMP_LEFT for "移出", 6 is BMP_RIGHT for "移入".
    const Command commands[] = {
        {"保存(&S)", "MSave", 0, {QKeySequence(Qt::ALT | Qt::Key_S)}, [this] { save(); }},
        {"插入(&I)", "MInsert", 1, {QKeySequence(Qt::Key_Insert)}, [this] { pickAndPlace(Place::Before); }},
        {"增加(&A)", "MAdd", 1, {QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::ALT | Qt::Key_A)},
         [this] { pickAndPlace(Place::AfterSiblings); }},
        {"增加子(&N)", "MAddChild", 1, {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::ALT | Qt::Key_N)},
         [this] { pickAndPlace(Place::LastChild); }},
        {"删除(&D)", "MDelete", 2, {QKeySequence(Qt::Key_Delete)}, [this] { deleteCurrent(); }},
        {"上移(&U)", "MUp", 3, {QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_U)},
         [this] { moveUp(); }},
        {"下移(&D)", "MDown", 4, {QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { moveDown(); }},
        {"移入(&I)", "MIn", 6, {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { moveIn(); }},
        {"移出(&O)", "MOut", 5, {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::ALT | Qt::Key_O)},
         [this] { moveOut(); }},
        {"退出(&C)", "MClose", 7, {QKeySequence(Qt::ALT | Qt::Key_C)}, [this] { CloseForm(this); }},
    };
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    for (const Command& c : commands) {
        auto* a = new QAction(icons[c.image], QString::fromUtf8(c.caption), this);
        a->setObjectName(QString::fromLatin1(c.name));
        a->setShortcuts(c.keys);
        const bool treeOnly = a->objectName() == QStringLiteral("MDelete");
        // The Delete key deletes a node only while the tree has the focus.
        a->setShortcutContext(treeOnly ? Qt::WidgetShortcut : Qt::WidgetWithChildrenShortcut);
        (treeOnly ? static_cast<QWidget*>(m_view) : static_cast<QWidget*>(this))->addAction(a);
        // The command is copied into the slot; the table is gone once the constructor returns.
        connect(a, &QAction::triggered, this, [run = c.run] { run(); });
        // Separators go before "删除", before "上移" and before "退出", giving the groups save and add,
        // delete, moves, exit.
        if (a->objectName() == QStringLiteral("MClose")) {
            m_toolBar->addSeparator();
            m_popup->addSeparator();
        }
        if (a->objectName() == QStringLiteral("MDelete") || a->objectName() == QStringLiteral("MUp")) {
            m_toolBar->addSeparator();
            m_popup->addSeparator();
        }
        // One action in toolbar, popup and keys, so enabling it in setModified reaches all three.
        m_toolBar->addAction(a);
        m_popup->addAction(a);
    }

    m_person = new QComboBox(this);
    m_person->setObjectName(QStringLiteral("CBPerson"));
    m_person->setMinimumWidth(180);
    auto* personLabel = new QLabel(QStringLiteral("人员："), this);
    personLabel->setBuddy(m_person);
    auto* personRow = new QHBoxLayout;
    personRow->setContentsMargins(8, 6, 8, 6);
    personRow->addWidget(personLabel);
    personRow->addWidget(m_person);
    personRow->addStretch(1);

    auto* hint = new QLabel(QStringLiteral("Insert 插入，Ctrl+A 增加，Ctrl+N 增加子，Delete 删除；"
                                           "Alt+上下左右或鼠标拖拽移动菜单项。保存后下次启动程序时生效。"),
                            this);
    hint->setObjectName(QStringLiteral("LHint"));
    hint->setContentsMargins(8, 4, 8, 4);
    hint->setStyleSheet(QStringLiteral("color: #555555;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addLayout(personRow);
    layout->addWidget(m_view, 1);
    layout->addWidget(hint);

    connect(m_view, &QTreeWidget::itemChanged, this, &MenuMaintenanceWindow::onItemChanged);
    connect(m_view, &QWidget::customContextMenuRequested, this, &MenuMaintenanceWindow::showPopup);
    // No person yet: Save and every editing command start disabled.
    setModified(false);
    loadPeople();
    connect(m_person, &QComboBox::currentIndexChanged, this, &MenuMaintenanceWindow::personChosen);
    // Focusing the window focuses the tree, so the tree-only Delete key works at once.
    setFocusProxy(m_view);
}

QAction* MenuMaintenanceWindow::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

QTreeWidgetItem* MenuMaintenanceWindow::findItem(const QString& caption) const
{
    // The first item anywhere in the tree whose caption is exactly caption; nullptr if none.
    const auto found = m_view->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

std::vector<engine::MenuNode> MenuMaintenanceWindow::currentTree() const
{
    std::vector<engine::MenuNode> tree;
    for (int i = 0; i < m_view->topLevelItemCount(); ++i) tree.push_back(nodeOf(m_view->topLevelItem(i)));
    return tree;
}

void MenuMaintenanceWindow::loadPeople()
{
    std::vector<engine::MenuOwner> owners;
    // On a failed read the box stays empty and no menu can be loaded.
    RunEngineAction(this, [&] { owners = engine::ListMenuOwners(m_session.connection()); },
                    QStringLiteral("读取人员失败..."));
    // Clearing and filling the box must not run personChosen.
    const QSignalBlocker block(m_person);
    m_person->clear();
    for (const auto& o : owners) m_person->addItem(Utf8(o.userName), Utf8(o.userId));
    // Nothing is loaded until a person is chosen.
    m_person->setCurrentIndex(-1);
}

void MenuMaintenanceWindow::personChosen(int index)
{
    // A cleared box (-1) and a second choice of the same person change nothing.
    if (index < 0 || index == m_ownerIndex) return;
    // A caption still being edited is committed first, so it counts as a change before the
    // question.
    m_view->finishEditing();
    if (m_modified && !MessageService::confirm(this, kSwitchQuestion)) {
        const QSignalBlocker block(m_person);
        // Puts the previous person back in the box without running personChosen again.
        m_person->setCurrentIndex(m_ownerIndex);
        return;
    }
    m_ownerIndex = index;
    // The owner is the user id kept as item data, not the shown name.
    m_owner = m_person->itemData(index).toString();
    loadMenu();
}

QTreeWidgetItem* MenuMaintenanceWindow::newItem(const engine::MenuNode& node)
{
    auto* item = new QTreeWidgetItem;
    // A separator shows as a line; its caption is no name to edit.
    const bool separator = node.code == engine::menucode::Separator;
    // A separator shows as twelve horizontal line characters.
    const QString caption = separator ? QString(12, QChar(0x2500)) : Utf8(node.caption);
    item->setText(0, caption);
    // The text last seen; onItemChanged compares with it to tell a renaming from other changes of
    // the item, such as a new icon or data.
    item->setData(0, ShownTextRole, caption);
    item->setData(0, CodeRole, node.code);
    item->setData(0, ImageRole, node.image);
    item->setData(0, HintRole, Utf8(node.hint));
    item->setIcon(0, MenuImage(node.image));
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (!separator) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // Functions this edition does not offer stay in the menu and are saved, only greyed and,
    // unless a separator, given a tooltip.
    const auto& hidden = engine::EditionHiddenMenuCodes();
    if (separator || std::find(hidden.begin(), hidden.end(), node.code) != hidden.end())
        item->setForeground(0, QColor(0x80, 0x80, 0x80));
    if (!separator && std::find(hidden.begin(), hidden.end(), node.code) != hidden.end())
        item->setToolTip(0, QStringLiteral("本版本不提供此功能"));
    for (const auto& child : node.children) item->addChild(newItem(child));
    return item;
}

void MenuMaintenanceWindow::loadMenu()
{
    // m_owner is set by now, so this enables the editing commands and disables Save.
    setModified(false);
    engine::PersonMenu menu;
    try {
        menu = engine::LoadPersonMenu(m_session.connection(), Std(m_owner));
    } catch (const engine::Error&) {
        m_building = true;
        m_view->clear();
        m_building = false;
        MessageService::information(this, QStringLiteral("菜单初始化装载失败！"));
        // The window cannot show a menu it could not read; the program goes on.
        QTimer::singleShot(0, this, [this] { CloseForm(this); });
        return;
    }
    m_building = true;
    m_view->clear();
    for (const auto& node : menu.tree) m_view->addTopLevelItem(newItem(node));
    m_view->expandAll();
    m_building = false;
    // The first top-level item becomes current so the commands have a target.
    if (m_view->topLevelItemCount() > 0) m_view->setCurrentItem(m_view->topLevelItem(0));
    // The person gets an own copy of the default menu at once.
    if (menu.fromDefault && !save()) setModified(true);
}

bool MenuMaintenanceWindow::save()
{
    m_view->finishEditing();
    // No person chosen: nothing is written and false is returned.
    if (m_owner.isEmpty()) return false;
    const auto tree = currentTree();
    // A failed write shows this text and leaves the menu modified.
    if (!RunEngineAction(this, [&] { engine::SaveMenuTree(m_session.connection(), Std(m_owner), tree); },
                         QStringLiteral("菜单保存失败！")))
        return false;
    setModified(false);
    MessageService::information(this, QStringLiteral("菜单保存成功！"));
    return true;
}

void MenuMaintenanceWindow::setModified(bool modified)
{
    m_modified = modified;
    // Save is enabled only while there are unsaved changes.
    if (QAction* a = action(QStringLiteral("MSave"))) a->setEnabled(modified);
    // The editing commands wait for a person's menu.
    for (const char* name : {"MInsert", "MAdd", "MAddChild", "MDelete", "MUp", "MDown", "MIn", "MOut"})
        if (QAction* a = action(QString::fromLatin1(name))) a->setEnabled(!m_owner.isEmpty());
}

void MenuMaintenanceWindow::changed(QTreeWidgetItem* select)
{
    // The ancestors are expanded so the item can be shown, then it becomes current and is scrolled
    // to; a null select (the last top-level item deleted) only marks the change.
    if (select) {
        for (QTreeWidgetItem* p = select->parent(); p; p = p->parent()) p->setExpanded(true);
        m_view->setCurrentItem(select);
        m_view->scrollToItem(select);
    }
    setModified(true);
}

void MenuMaintenanceWindow::place(QTreeWidgetItem* item, QTreeWidgetItem* parent, int index)
{
    const int count = parent ? parent->childCount() : m_view->topLevelItemCount();
    // -1 or any index past the end appends: with 3 children, -1 gives 3.
    if (index < 0 || index > count) index = count;
    if (parent) parent->insertChild(index, item);
    else m_view->insertTopLevelItem(index, item);
}

void MenuMaintenanceWindow::relocate(QTreeWidgetItem* item, QTreeWidgetItem* parent, int index)
{
    QSet<QTreeWidgetItem*> expanded;
    collectExpanded(item, expanded);
    m_building = true;
    // The item is taken out with its whole subtree, so index refers to the siblings without it.
    if (QTreeWidgetItem* from = item->parent()) from->takeChild(from->indexOfChild(item));
    else m_view->takeTopLevelItem(m_view->indexOfTopLevelItem(item));
    place(item, parent, index);
    restoreExpanded(item, expanded);
    m_building = false;
    changed(item);
}

void MenuMaintenanceWindow::pickAndPlace(Place where)
{
    m_view->finishEditing();
    if (m_owner.isEmpty()) return;
    QTreeWidgetItem* current = m_view->currentItem();
    // An empty menu can only grow at the top level.
    if (!current && (where != Place::AfterSiblings || m_view->topLevelItemCount() > 0)) return;
    // The current tree goes to the picker, which offers only functions not in it.
    const auto picked = PickFunction(m_session, currentTree(), this);
    if (!picked) return;
    QTreeWidgetItem* item = newItem(*picked);
    m_building = true;
    switch (where) {
    case Place::Before: {
        // Before: the new item takes the current one's index and pushes it one down.
        const Siblings s = siblingsOf(m_view, current);
        place(item, s.parent, s.index);
        break;
    }
    // AfterSiblings: the end of the current item's siblings, or of the top level when there is no
    // current item.
    case Place::AfterSiblings: place(item, current ? current->parent() : nullptr, -1); break;
    // LastChild: appended under the current item.
    case Place::LastChild: place(item, current, -1); break;
    }
    m_building = false;
    changed(item);
}

void MenuMaintenanceWindow::deleteCurrent()
{
    m_view->finishEditing();
    QTreeWidgetItem* item = m_view->currentItem();
    if (!item) return;
    QString text = QStringLiteral("请确认是否删除此节点？");
    if (item->childCount() > 0)
        text = QStringLiteral("[%1] 有 %2 个下级节点。\n\n").arg(item->text(0)).arg(item->childCount()) + text;
    if (!MessageService::confirm(this, text)) return;
    // The neighbour that takes the selection: the next sibling, else the
    // previous one, else the parent.
    const Siblings s = siblingsOf(m_view, item);
    // Of three siblings, deleting the last selects the middle one; an only child selects its
    // parent; the only top-level item leaves nullptr.
    QTreeWidgetItem* next = s.index + 1 < s.count ? s.at(s.index + 1) : s.index > 0 ? s.at(s.index - 1) : s.parent;
    m_building = true;
    // Deleting the item removes its subtree with it.
    delete item;
    m_building = false;
    changed(next);
}

QTreeWidgetItem* MenuMaintenanceWindow::currentForMove()
{
    // A pending caption edit is committed before the current item is moved.
    m_view->finishEditing();
    return m_view->currentItem();
}

void MenuMaintenanceWindow::moveUp()
{
    QTreeWidgetItem* item = currentForMove();
    if (!item) return;
    const Siblings s = siblingsOf(m_view, item);
    // Siblings A, B, C with B current: B is taken out (A, C) and put in at 0, giving B, A, C.
    if (s.index > 0) relocate(item, s.parent, s.index - 1);
}

void MenuMaintenanceWindow::moveDown()
{
    QTreeWidgetItem* item = currentForMove();
    if (!item) return;
    // The next sibling goes before the node: the node ends one place lower.
    const Siblings s = siblingsOf(m_view, item);
    // With B at 1 among A, B, C: B is taken out (A, C) and put in at 2, giving A, C, B.
    if (s.index + 1 < s.count) relocate(item, s.parent, s.index + 1);
}

void MenuMaintenanceWindow::moveIn()
{
    QTreeWidgetItem* item = currentForMove();
    if (!item) return;
    const Siblings s = siblingsOf(m_view, item);
    // The next sibling becomes the parent: the item is appended as its last child. The last
    // sibling cannot move in.
    if (s.index + 1 < s.count) relocate(item, s.at(s.index + 1), -1);
}

void MenuMaintenanceWindow::moveOut()
{
    QTreeWidgetItem* item = currentForMove();
    if (!item || !item->parent()) return;
    // The parent's own place among its siblings: the item goes in there, just before its former
    // parent.
    const Siblings s = siblingsOf(m_view, item->parent());
    relocate(item, s.parent, s.index);
}

bool MenuMaintenanceWindow::dropItem(QTreeWidgetItem* item, QTreeWidgetItem* target)
{
    if (!item || (target && NodeDragTreeView::isWithin(target, item))) return false;
    // A null target appends the item to the top level; otherwise it becomes the target's last
    // child.
    relocate(item, target, -1);
    return true;
}

void MenuMaintenanceWindow::showPopup(const QPoint& pos)
{
    // pos is in viewport coordinates, as the context menu request gives it.
    m_popup->popup(m_view->viewport()->mapToGlobal(pos));
}

void MenuMaintenanceWindow::onItemChanged(QTreeWidgetItem* item, int column)
{
    // Changes made by the code, and any column but the caption, are not renamings.
    if (m_building || column != 0) return;
    // A caption edited in place marks the menu changed; the saved row keeps
    // its function code, so the main menu still shows the function's name.
    if (item->text(0) == item->data(0, ShownTextRole).toString()) return;
    // The new caption becomes the one seen, so later changes of this item that keep the text do
    // not count again.
    item->setData(0, ShownTextRole, item->text(0));
    setModified(true);
}

void MenuMaintenanceWindow::closeEvent(QCloseEvent* event)
{
    // A caption still being edited is committed so it counts before the question.
    m_view->finishEditing();
    if (m_modified && !MessageService::confirm(this, QStringLiteral("已经修改，尚未保存。是否确定退出？"))) {
        // Refused: the window stays open with the changes.
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace ui
