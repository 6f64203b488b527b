/*
 * Edits one category tree in a window of a toolbar above a CategoryTreeView. Each command changes
 * the CategoryTree model m_tree through engine functions and then calls rebuildView. rebuildView
 * clears the view and redraws every item from the model, keeps folded categories folded and
 * selects the node the command names. m_items maps each node to its current item and is rebuilt
 * with the view, so node pointers, not items, are the handles that last across redraws. The
 * database changes only in save, and closeEvent asks before unsaved changes are left; most
 * commands first call finishEditing so that an open in-place edit is stored before they act.
 */
#include "ui/masterdata/CategoryTreeWindow.h"

#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// Image 0 gets the folder icon, image 2 the linked-file icon, and any other value the plain file
// icon.
QIcon nodeIcon(int image)
{
    QStyle* style = QApplication::style();
    switch (image) {
    case 0: return style->standardIcon(QStyle::SP_DirIcon);
    case 2: return style->standardIcon(QStyle::SP_FileLinkIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

} // namespace

CategoryTreeWindow::CategoryTreeWindow(engine::Session& session, engine::CategoryKind kind, QWidget* parent)
    : QWidget(parent), m_session(session), m_kind(kind)
{
    setWindowTitle(Utf8(engine::CategoryMaintenanceCaption(kind)));
    setFont(ProgramFont());

    m_toolBar = NewFormToolBar(this);
    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_DEL,BMP_MODIF,BMP_NEW,BMP_NEW,BMP_STOCK,BMP_ELSE,"
                                                 "BMP_UP,BMP_DOWN,BMP_LEFT,BMP_RIGHT,BMP_EXIT"));
    // Resizing to 12 lets every image index below be read even if fewer pictures were loaded; the
    // missing ones are null icons.
    icons.resize(12);
    // Pictures 5 and 6 belong to the stock-linking commands, which this edition
    // does not offer.
    struct Button { const char* caption; int image; const char* name; };
    const Button buttons[] = {
        {"保存(&S)", 0, "TBSave"},      {"删除(&D)", 1, "TBDelete"}, {"重命名(&R)", 2, "TBRename"},
        {"新增(&N)", 3, "TBNew"},       {"新增下级(&L)", 4, "TBNewChild"}, {"上移(&U)", 7, "TBUp"},
        {"下移(&W)", 8, "TBDown"},      {"移出(&O)", 9, "TBOut"},    {"移入(&I)", 10, "TBIn"},
        {"关闭(&C)", 11, "TBClose"},
    };
    for (const auto& b : buttons) {
        // Only the close button gets a separator before it, which sets it apart from the edit
        // commands.
        if (QString::fromLatin1(b.name) == QStringLiteral("TBClose")) m_toolBar->addSeparator();
        AddFormAction(m_toolBar, this, QString::fromUtf8(b.caption), icons[b.image],
                                  QString::fromLatin1(b.name));
    }

    m_view = new CategoryTreeView(this);
    m_view->setFont(ProgramFont());
    m_view->setIconSize(QSize(16, 16));
    m_view->setIndentation(22);

    auto* hint = new QLabel(m_view->toolTip(), this);
    hint->setObjectName(QStringLiteral("LHint"));
    hint->setContentsMargins(6, 3, 6, 3);
    hint->setStyleSheet(QStringLiteral("color: #555555;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(hint);

    connect(action(QStringLiteral("TBSave")), &QAction::triggered, this, &CategoryTreeWindow::save);
    connect(action(QStringLiteral("TBDelete")), &QAction::triggered, this, &CategoryTreeWindow::deleteCurrent);
    connect(action(QStringLiteral("TBRename")), &QAction::triggered, this, &CategoryTreeWindow::renameCurrent);
    connect(action(QStringLiteral("TBNew")), &QAction::triggered, this, [this] { addNode(false); });
    connect(action(QStringLiteral("TBNewChild")), &QAction::triggered, this, [this] { addNode(true); });
    connect(action(QStringLiteral("TBUp")), &QAction::triggered, this, &CategoryTreeWindow::moveUp);
    connect(action(QStringLiteral("TBDown")), &QAction::triggered, this, &CategoryTreeWindow::moveDown);
    connect(action(QStringLiteral("TBOut")), &QAction::triggered, this, &CategoryTreeWindow::moveOut);
    connect(action(QStringLiteral("TBIn")), &QAction::triggered, this, &CategoryTreeWindow::moveIn);
    connect(action(QStringLiteral("TBClose")), &QAction::triggered, this, [this] { CloseForm(this); });
    connect(m_view, &QTreeWidget::itemChanged, this, &CategoryTreeWindow::onItemChanged);

    // load runs after the itemChanged connection is made, but the signal blocker in rebuildView
    // keeps the fill from being read as renames.
    load();
    setFocusProxy(m_view);
}

QAction* CategoryTreeWindow::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

engine::CategoryNode* CategoryTreeWindow::findNode(const QString& caption) const
{
    for (engine::CategoryNode* node : m_tree.nodesInOrder())
        if (Utf8(node->text) == caption) return node;
    return nullptr;
}

void CategoryTreeWindow::load()
{
    try {
        // After a read error is shown, the view is still drawn from whatever m_tree holds.
        engine::LoadCategoryTree(m_tree, m_session.connection(), m_kind);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    rebuildView(nullptr);
    // On load every category is opened, whatever fold state rebuildView kept.
    m_view->expandAll();
    if (m_view->topLevelItemCount() > 0) m_view->setCurrentItem(m_view->topLevelItem(0));
}

QTreeWidgetItem* CategoryTreeWindow::addItem(engine::CategoryNode* node, QTreeWidgetItem* parentItem)
{
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_view);
    item->setText(0, Utf8(node->text));
    item->setIcon(0, nodeIcon(node->image()));
    // The address as a number: item data must survive the drag's serialisation.
    item->setData(0, CategoryTreeView::NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                   | Qt::ItemIsDropEnabled);
    // m_items lets the commands find a node's item after each redraw without scanning the view.
    m_items.insert(node, item);
    for (const auto& child : node->children) addItem(child.get(), item);
    return item;
}

void CategoryTreeWindow::rebuildView(engine::CategoryNode* select)
{
    // Categories the user folded stay folded across the redraw.
    QSet<const engine::CategoryNode*> collapsed;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.value()->childCount() > 0 && !it.value()->isExpanded()) collapsed.insert(it.key());

    // Both m_rebuilding and the signal blocker keep onItemChanged from treating the new items'
    // texts as user edits.
    m_rebuilding = true;
    {
        const QSignalBlocker block(m_view);
        m_view->clear();
        m_items.clear();
        for (const auto& root : m_tree.roots()) addItem(root.get(), nullptr);
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (it.value()->childCount() > 0) it.value()->setExpanded(!collapsed.contains(it.key()));
    }
    m_rebuilding = false;

    // When select is null or has no item, the view keeps whatever current item Qt set after the
    // clear.
    if (select) {
        if (QTreeWidgetItem* item = m_items.value(select)) {
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
            m_view->setCurrentItem(item);
            m_view->scrollToItem(item);
        }
    }
}

void CategoryTreeWindow::onItemChanged(QTreeWidgetItem* item, int)
{
    if (m_rebuilding) return;
    engine::CategoryNode* node = CategoryTreeView::nodeOf(item);
    if (!node) return;
    const QString typed = item->text(0);
    // Unchanged text, as when an edit is closed without typing, is not a rename.
    if (typed == Utf8(node->text)) return;
    try {
        // Whether RenameCategoryNode accepts the text or throws, the item is afterwards reset to
        // the node's text, so the view always shows the model; after a refusal, for example, the
        // typed text is replaced by the old caption.
        engine::RenameCategoryNode(m_tree, node, Std(typed));
    } catch (const engine::Error& e) {
        // The in-place editor is still open while its text is stored. The
        // message waits until it has closed, and the focus then returns to the
        // category, so the next keys go to this tree and to no other window.
        QTimer::singleShot(0, this, [this, node, message = Utf8(e.what())] {
            MessageService::information(this, message);
            refocusOn(node);
        });
    }
    // The blocker keeps this setText from re-entering onItemChanged.
    const QSignalBlocker block(m_view);
    item->setText(0, Utf8(node->text));
}

void CategoryTreeWindow::refocusOn(engine::CategoryNode* node)
{
    // Inside an MDI area the sub-window is activated first, so that activateWindow and setFocus
    // reach this tree.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
    activateWindow();
    if (QTreeWidgetItem* item = m_items.value(node)) m_view->setCurrentItem(item);
    m_view->setFocus(Qt::OtherFocusReason);
}

void CategoryTreeWindow::save()
{
    // A rename still open in the editor must reach the model before the tree is saved.
    m_view->finishEditing();
    engine::CategoryNode* current = m_view->currentNode();
    // Only after a successful save is the view redrawn with the previously current node selected.
    if (!RunEngineAction(this, [this] { engine::SaveCategoryTree(m_session.connection(), m_tree, m_kind); })) return;
    rebuildView(current);
    MessageService::information(this, QStringLiteral("记录保存成功！"));
}

void CategoryTreeWindow::deleteCurrent()
{
    m_view->finishEditing();
    engine::CategoryNode* node = m_view->currentNode();
    if (!node) return;
    auto& db = m_session.connection();
    RunEngineAction(this, [&] {
        // Any verdict other than AskFirst refuses the delete and shows its message; AskFirst asks
        // the user to confirm first.
        const engine::CategoryDeleteCheck check = engine::CheckDeleteCategory(db, node);
        if (check.verdict != engine::CategoryDeleteVerdict::AskFirst) {
            MessageService::information(this, Utf8(check.message));
            return;
        }
        if (!MessageService::confirm(this, Utf8(check.message))) return;
        // The neighbour that takes the selection: the next sibling, else the
        // previous one, else the parent.
        engine::CategoryNode* next = m_tree.nextSibling(node);
        if (!next) next = m_tree.previousSibling(node);
        if (!next) next = node->parent;
        engine::DeleteCategoryNode(m_tree, db, node);
        rebuildView(next);
    }, QStringLiteral("删除失败..."));
}

void CategoryTreeWindow::renameCurrent()
{
    QTreeWidgetItem* item = m_view->currentItem();
    if (!item) return;
    m_view->setFocus();
    // The new name arrives through the in-place editor in onItemChanged.
    m_view->editItem(item, 0);
}

void CategoryTreeWindow::addNode(bool asChild)
{
    m_view->finishEditing();
    engine::CategoryNode* added = nullptr;
    try {
        // The current node, which is null when none is selected, and asChild tell the engine where
        // the new category goes.
        added = engine::AddCategoryNode(m_tree, m_session.connection(), m_view->currentNode(), asChild);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    rebuildView(added);
    // The new category "新项目" is named at once, in place.
    if (QTreeWidgetItem* item = m_items.value(added)) {
        m_view->setFocus();
        m_view->editItem(item, 0);
    }
}

void CategoryTreeWindow::runMove(bool (*move)(engine::CategoryTree&, engine::CategoryNode*))
{
    m_view->finishEditing();
    engine::CategoryNode* node = m_view->currentNode();
    if (!node) return;
    try {
        // Each move function reports whether the tree changed; the view is redrawn, with the moved
        // node still selected, only when it did.
        if (move(m_tree, node)) rebuildView(node);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
}

void CategoryTreeWindow::moveUp() { runMove(&engine::MoveNodeUp); }
void CategoryTreeWindow::moveDown() { runMove(&engine::MoveNodeDown); }
void CategoryTreeWindow::moveOut() { runMove(&engine::MoveNodeOut); }
void CategoryTreeWindow::moveIn() { runMove(&engine::MoveNodeIn); }

bool CategoryTreeWindow::dropNode(engine::CategoryNode* node, engine::CategoryNode* target)
{
    if (!node) return false;
    bool moved = false;
    try {
        moved = engine::MoveNodeUnder(m_tree, node, target);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return false;
    }
    // A false result leaves the view as it is; the caller learns of it from the return value.
    if (moved) rebuildView(node);
    return moved;
}

void CategoryTreeWindow::closeEvent(QCloseEvent* event)
{
    m_view->finishEditing();
    // Only a modified tree prompts; declining ignores the event, which keeps the window open.
    if (m_tree.modified()
        && !MessageService::confirm(this, QStringLiteral("当前修改内容还没有保存，是否确定退出？"))) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace ui
