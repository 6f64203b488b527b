/*
 * Lets an entry sheet choose a detail category from the income or expense tree in a modal dialog.
 * SelectCategory builds the dialog and calls load, which fills an engine CategoryTree and mirrors
 * it as tree items that each carry their node's address. It then applies any search text typed
 * beforehand, runs the dialog and, on acceptance, copies out the choice made by
 * engine::ChooseCategory. Inside the dialog, the Select button, Enter and a double click on a leaf
 * all go through confirmCurrent. An event filter on the tree turns typed characters, Backspace and
 * input-method text into an incremental search, which is echoed in the label beside the buttons.
 */
#include "ui/masterdata/CategoryPickerDialog.h"

#include "engine/Error.h"
#include "ui/kit/MessageService.h"
#include "ui/app/CommandRegistry.h"
#include "engine/shell/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace ui {

namespace {

// Role under which each item keeps its node's address; it has the same value as
// CategoryTreeView::NodeRole but is defined separately here.
constexpr int NodeRole = Qt::UserRole + 1;

const engine::CategoryNode* nodeOf(const QTreeWidgetItem* item)
{
    // Reverses the quintptr stored by addItem; an item without that data converts to 0 and so
    // yields a null node.
    return item ? reinterpret_cast<const engine::CategoryNode*>(item->data(0, NodeRole).value<quintptr>()) : nullptr;
}

} // namespace

CategoryPickerDialog::CategoryPickerDialog(engine::CategoryKind kind, QWidget* parent) : QDialog(parent), m_kind(kind)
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
    // The dialog filters the tree's key and input-method events so that typing feeds the search
    // instead of the tree's own keyboard search.
    m_view->installEventFilter(this);

    // Typing searches: the text typed into the day sheet's category cell
    // starts it, further typing refines it.
    m_view->setAttribute(Qt::WA_InputMethodEnabled);
    m_searchLabel = new QLabel(this);
    m_searchLabel->setObjectName(QStringLiteral("LSearch"));
    m_searchLabel->setStyleSheet(QStringLiteral("color: #555555;"));

    m_select = new QPushButton(QStringLiteral("选择(&S)"), this);
    m_select->setObjectName(QStringLiteral("BSelect"));
    // Neither button is auto-default, so no button claims Enter; Enter is handled by the event
    // filter on the tree and goes through confirmCurrent.
    m_select->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("BCancel"));
    cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_searchLabel, 1);
    buttons->addWidget(m_select);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    connect(m_select, &QPushButton::clicked, this, [this] { confirmCurrent(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { onDoubleClicked(item); });
}

bool CategoryPickerDialog::load(engine::Database& db)
{
    // The view is cleared before the reload because the old items hold addresses of nodes in
    // m_tree, which the reload refills.
    m_view->clear();
    if (!engine::LoadCategoryPicker(m_tree, db, m_kind)) return false;
    for (const auto& root : m_tree.roots()) addItem(root.get(), nullptr);
    // The first top-level item is made current so that Enter or Select has something to act on at
    // once.
    if (m_view->topLevelItemCount() > 0) m_view->setCurrentItem(m_view->topLevelItem(0));
    m_view->setFocus();
    return true;
}

void CategoryPickerDialog::addItem(const engine::CategoryNode* node, QTreeWidgetItem* parentItem)
{
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_view);
    item->setText(0, Utf8(node->text));
    QStyle* style = QApplication::style();
    const int image = node->image();
    item->setIcon(0, style->standardIcon(image == 0 ? QStyle::SP_DirIcon
                                                    : image == 2 ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon));
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    for (const auto& child : node->children) addItem(child.get(), item);
    // The first two levels open; deeper ones stay folded.
    if (!node->children.empty()) item->setExpanded(engine::ExpandedInPicker(node));
}

bool CategoryPickerDialog::selectCaption(const QString& caption)
{
    // MatchRecursive searches every level and MatchExactly compares the whole caption; when
    // several captions are equal, only the first found is used.
    const auto found = m_view->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    // Every ancestor is opened so that the selected item is visible even under folded categories.
    for (QTreeWidgetItem* p = found.first()->parent(); p; p = p->parent()) p->setExpanded(true);
    m_view->setCurrentItem(found.first());
    return true;
}

void CategoryPickerDialog::setSearchText(const QString& text)
{
    m_search = text;
    if (m_search.isEmpty()) {
        m_searchLabel->clear();
        return;
    }
    // The first detail item (the only kind that can be chosen) whose caption
    // holds the text, in tree order; else the first category that does.
    QTreeWidgetItem* found = nullptr;
    QTreeWidgetItem* firstAny = nullptr;
    // The loop stops at the first matching leaf and remembers the first matching category with
    // children. Example: with 生活 > 餐饮 > 早餐 and the search 餐, 餐饮 becomes firstAny and 早餐 is found
    // and selected.
    for (QTreeWidgetItemIterator it(m_view); *it && !found; ++it) {
        if (!(*it)->text(0).contains(m_search, Qt::CaseInsensitive)) continue;
        if ((*it)->childCount() == 0) found = *it;
        else if (!firstAny) firstAny = *it;
    }
    if (!found) found = firstAny;
    if (!found) {
        // When nothing matches, the current item stays where it was and only the label changes.
        m_searchLabel->setText(QStringLiteral("查找：%1（没有找到）").arg(m_search));
        return;
    }
    m_searchLabel->setText(QStringLiteral("查找：%1").arg(m_search));
    for (QTreeWidgetItem* p = found->parent(); p; p = p->parent()) p->setExpanded(true);
    m_view->setCurrentItem(found);
    m_view->scrollToItem(found);
}

bool CategoryPickerDialog::confirmCurrent()
{
    const engine::CategoryNode* node = nodeOf(m_view->currentItem());
    // With no current item, nothing happens and the dialog stays open.
    if (!node) return false;
    std::string message;
    // ChooseCategory either fills m_choice or refuses with a message; after a refusal the focus
    // returns to the tree so typing goes on there.
    if (!engine::ChooseCategory(node, m_choice, message)) {
        MessageService::information(this, Utf8(message));
        m_view->setFocus();
        return false;
    }
    accept();
    return true;
}

void CategoryPickerDialog::onDoubleClicked(QTreeWidgetItem* item)
{
    const engine::CategoryNode* node = nodeOf(item);
    // A double-click on a category with children only folds or unfolds it.
    if (!node || node->hasChildren()) return;
    m_view->setCurrentItem(item);
    confirmCurrent();
}

bool CategoryPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Enter is consumed so that it confirms exactly once and does not also reach the dialog's
        // own key handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirmCurrent();
            return true;
        }
        // Backspace with an empty search is passed on to the tree unchanged.
        if (key == Qt::Key_Backspace && !m_search.isEmpty()) {
            setSearchText(m_search.chopped(1));
            return true;
        }
        const QString text = keyEvent->text();
        // Combinations with Ctrl, Alt or Meta are left to the tree and to shortcuts, as is
        // whitespace-only text such as Space.
        const bool command = keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!command && !text.isEmpty() && text.at(0).isPrint() && !text.trimmed().isEmpty()) {
            setSearchText(m_search + text);
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::InputMethod) {
        // Text composed with an input method arrives as a commit string rather than as key
        // presses; it is trimmed and then appended.
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!text.trimmed().isEmpty()) {
            setSearchText(m_search + text.trimmed());
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool SelectCategory(engine::Session& session, engine::CategoryKind kind, engine::CategoryChoice& choice, QWidget* parent,
                    const QString& search)
{
    CategoryPickerDialog picker(kind, parent);
    try {
        // load throws engine::Error when the database cannot be read. A false result means the
        // tree is empty, and the user is then sent to that kind's maintenance window through
        // RunCommand.
        if (!picker.load(session.connection())) {
            MessageService::information(parent, Utf8(engine::EmptyCategoryTreeMessage(kind)));
            RunCommand(Utf8(engine::CategoryMaintenanceCaption(kind)), Utf8(engine::CategoryKindHint(kind)));
            return false;
        }
    } catch (const engine::Error& e) {
        MessageService::information(parent, Utf8(e.what()));
        return false;
    }
    // This runs after load so that the search covers the filled tree; an empty search only clears
    // the label.
    picker.setSearchText(search);
    if (picker.exec() != QDialog::Accepted) return false;
    choice = picker.choice();
    return true;
}

bool SelectCategory(engine::Session& session, const QString& kind, engine::CategoryChoice& choice, QWidget* parent)
{
    engine::CategoryKind k;
    // An unknown kind name returns false with no message and no dialog.
    if (!engine::CategoryKindFromHint(Std(kind), k)) return false;
    return SelectCategory(session, k, choice, parent);
}

} // namespace ui
