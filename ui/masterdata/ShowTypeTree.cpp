/*
 * A modal picker for one category. load fills a QTreeWidget from engine::LoadCategoryPicker into
 * m_tree. Each item keeps a raw pointer to its CategoryNode under NodeRole, so m_tree must not
 * change while the items exist. The Select button, Enter in the tree and a double click on a leaf
 * all go through confirmCurrent, where engine::ChooseCategory decides whether the node may be
 * chosen and fills m_choice. SelectCategory builds the picker and loads it from
 * Sysvalue().connection(). For an empty tree it shows a message and runs the maintenance command;
 * otherwise it runs the dialog and copies the choice out.
 */
#include "ui/masterdata/ShowTypeTree.h"

#include "engine/Error.h"
#include "ui/kit/MessageService.h"
#include "ui/shell/CommandRegistry.h"
#include "ui/shell/sysfunction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

// A role above Qt::UserRole keeps the node pointer apart from the item's text and icon data.
constexpr int NodeRole = Qt::UserRole + 1;

const engine::CategoryNode* nodeOf(const QTreeWidgetItem* item)
{
    // A null item gives null. Otherwise the quintptr stored by addItem is turned back into the
    // node pointer.
    return item ? reinterpret_cast<const engine::CategoryNode*>(item->data(0, NodeRole).value<quintptr>()) : nullptr;
}

} // namespace

TFShowTypeTree::TFShowTypeTree(engine::CategoryKind kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("FShowTypeTree"));
    setWindowTitle(QStringLiteral("选择项目"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());
    resize(340, 460);

    m_view = new QTreeWidget(this);
    m_view->setObjectName(QStringLiteral("TreeView1"));
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setIndentation(22);
    // The filter turns Enter in the tree into confirmCurrent.
    m_view->installEventFilter(this);

    m_select = new QPushButton(QStringLiteral("选择(&S)"), this);
    m_select->setObjectName(QStringLiteral("BSelect"));
    m_select->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("BCancel"));
    cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_select);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    connect(m_select, &QPushButton::clicked, this, [this] { confirmCurrent(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { onDoubleClicked(item); });
}

bool TFShowTypeTree::load(engine::Database& db)
{
    // The old items are removed before m_tree is refilled, so no item is left pointing at a
    // replaced node.
    m_view->clear();
    // On false nothing has been added and the view stays empty.
    if (!engine::LoadCategoryPicker(m_tree, db, m_kind)) return false;
    for (const auto& root : m_tree.roots()) addItem(root.get(), nullptr);
    // Making the first root current lets Enter choose without a click.
    if (m_view->topLevelItemCount() > 0) m_view->setCurrentItem(m_view->topLevelItem(0));
    m_view->setFocus();
    return true;
}

void TFShowTypeTree::addItem(const engine::CategoryNode* node, QTreeWidgetItem* parentItem)
{
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_view);
    item->setText(0, Utf8(node->text));
    QStyle* style = QApplication::style();
    const int image = node->image();
    // Image 0 shows a folder icon, 2 a link icon, and any other value a file icon.
    item->setIcon(0, style->standardIcon(image == 0 ? QStyle::SP_DirIcon
                                                    : image == 2 ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon));
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    // Children are added before the expand state is set, so the item already has children when it
    // is expanded.
    for (const auto& child : node->children) addItem(child.get(), item);
    // The first two levels open; deeper ones stay folded.
    if (!node->children.empty()) item->setExpanded(engine::ExpandedInPicker(node));
}

bool TFShowTypeTree::selectCaption(const QString& caption)
{
    // Matches the exact text at any depth; if several items match, the first one found is used.
    const auto found = m_view->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    // Every ancestor is opened so the found item is visible.
    for (QTreeWidgetItem* p = found.first()->parent(); p; p = p->parent()) p->setExpanded(true);
    m_view->setCurrentItem(found.first());
    return true;
}

bool TFShowTypeTree::confirmCurrent()
{
    const engine::CategoryNode* node = nodeOf(m_view->currentItem());
    if (!node) return false;
    std::string message;
    // A refused node shows the engine's reason, returns focus to the tree and keeps the dialog
    // open.
    if (!engine::ChooseCategory(node, m_choice, message)) {
        MessageService::information(this, Utf8(message));
        m_view->setFocus();
        return false;
    }
    accept();
    return true;
}

void TFShowTypeTree::onDoubleClicked(QTreeWidgetItem* item)
{
    const engine::CategoryNode* node = nodeOf(item);
    // A double-click on a category with children only folds or unfolds it.
    if (!node || node->hasChildren()) return;
    m_view->setCurrentItem(item);
    confirmCurrent();
}

bool TFShowTypeTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed here, so no default-button handling also fires.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirmCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool SelectCategory(engine::CategoryKind kind, engine::CategoryChoice& choice, QWidget* parent)
{
    TFShowTypeTree picker(kind, parent);
    try {
        // A false load means an empty tree: the user is told, and the maintenance command for this
        // kind is run with its hint.
        if (!picker.load(Sysvalue().connection())) {
            MessageService::information(parent, Utf8(engine::EmptyCategoryTreeMessage(kind)));
            RunCommand(Utf8(engine::CategoryMaintenanceCaption(kind)), Utf8(engine::CategoryKindHint(kind)));
            return false;
        }
    } catch (const engine::Error& e) {
        MessageService::information(parent, Utf8(e.what()));
        return false;
    }
    if (picker.exec() != QDialog::Accepted) return false;
    choice = picker.choice();
    return true;
}

bool SelectCategory(const QString& kind, engine::CategoryChoice& choice, QWidget* parent)
{
    engine::CategoryKind k;
    // A hint the engine does not know returns false without showing anything.
    if (!engine::CategoryKindFromHint(Std(kind), k)) return false;
    return SelectCategory(k, choice, parent);
}

} // namespace ui
