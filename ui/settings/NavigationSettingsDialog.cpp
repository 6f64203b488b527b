/*
 * Builds the navigation settings from two drag lists. The right list starts with the stored
 * navigation buttons; the left starts with every registered command not among them. The arrow
 * buttons and drops from the other list both go through moveSelected, while a drop inside one list
 * reorders that list. Apply writes the right list in its shown order, together with the check box,
 * through the engine. It closes the dialog only when that write reports success.
 */
#include "ui/settings/NavigationSettingsDialog.h"

#include "engine/shell/NavigationButtons.h"
#include "engine/shell/Session.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/Text.h"
#include "ui/settings/DragList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QToolButton* arrowButton(const char* objectName, Qt::ArrowType arrow, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(objectName));
    b->setArrowType(arrow);
    b->setToolTip(tip);
    b->setFixedSize(40, 34);
    b->setIconSize(QSize(16, 16));
    return b;
}

// This is an exact, whole-text match, so moving items across never leaves one caption twice in the
// same list.
bool holds(const QListWidget* list, const QString& text)
{
    return !list->findItems(text, Qt::MatchExactly).isEmpty();
}

} // namespace

NavigationSettingsDialog::NavigationSettingsDialog(engine::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FStartSet"));
    setWindowTitle(QStringLiteral("导航栏设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFont(ProgramFont());

    m_available = new DragList(QStringLiteral("ListBox2"));
    m_added = new DragList(QStringLiteral("ListBox1"));
    for (DragList* list : {m_available, m_added}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(200, 300);
    }
    QStringList current;
    for (const auto& button : engine::ReadNavigationButtons(session.settings())) current << Utf8(button.caption);
    m_added->addItems(current);
    // Stored captions are left out of the available list, so no caption starts in both lists.
    for (const QString& caption : RegisteredCommands())
        if (!current.contains(caption)) m_available->addItem(caption);

    m_addButton = arrowButton("BAdd", Qt::RightArrow, QStringLiteral("添加到导航栏"));
    m_removeButton = arrowButton("BRemove", Qt::LeftArrow, QStringLiteral("从导航栏移去"));
    m_show = new QCheckBox(QStringLiteral("显示导航栏与日历"));
    m_show->setObjectName(QStringLiteral("CBShow"));
    m_show->setChecked(engine::ReadShowNavigation(session.settings()));

    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(m_addButton);
    arrows->addSpacing(12);
    arrows->addWidget(m_removeButton);
    arrows->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("可选择的功能：")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("已添加的功能：")), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(m_added, 1, 2);

    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = NewOkCancelRow(m_apply, cancel);
    m_apply->setText(QStringLiteral("应  用"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(grid, 1);
    layout->addWidget(m_show);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(m_addButton, &QToolButton::clicked, this, [this] { moveSelected(m_available, m_added); });
    connect(m_removeButton, &QToolButton::clicked, this, [this] { moveSelected(m_added, m_available); });
    // Each list reports drops on itself, and the lambda captures which list that is, so dropped
    // learns both the target and the source of the drag.
    for (DragList* list : {m_available, m_added})
        list->onDrop([this, list](DragList* from, int row) { dropped(list, from, row); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void NavigationSettingsDialog::moveSelected(DragList* from, DragList* to)
{
    // Walking from the last row up means takeItem only shifts rows already visited. Moved items
    // therefore arrive in reverse order: with rows 1 and 3 selected, row 3 is appended first.
    for (int row = from->count() - 1; row >= 0; --row) {
        // The limit is checked before every row. With nine buttons on the bar and three items
        // selected, only the bottom-most selected item moves before the loop stops.
        if (to == m_added && m_added->count() >= engine::MaxNavigationButtons) break;
        QListWidgetItem* item = from->item(row);
        // Unselected rows stay put, and so does a selected caption that the target already holds.
        if (!item->isSelected() || holds(to, item->text())) continue;
        to->addItem(from->takeItem(row));
    }
}

void NavigationSettingsDialog::dropped(DragList* target, DragList* from, int row)
{
    // Inside one list, the current item moves to the drop row. From the other list, the whole
    // selection moves as it does with the arrows, so row is ignored and the items go to the end.
    if (from == target) target->moveCurrentTo(row);
    else moveSelected(from, target);
}

void NavigationSettingsDialog::apply()
{
    std::vector<std::string> captions;
    for (int i = 0; i < m_added->count(); ++i) captions.push_back(Std(m_added->item(i)->text()));
    const bool show = m_show->isChecked();
    const bool written = RunEngineAction(this, [&] {
        engine::ApplyNavigationSettings(m_session.connection(), m_session.CurrentUser.UserId, m_session.settings(),
                                        captions, show);
    });
    // When the write fails, the dialog stays open with both lists and the check box as the user
    // left them.
    if (written) accept();
}

} // namespace ui
