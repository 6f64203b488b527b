/*
 * Finds a toolbar action by its exact caption, taking the first match across the window's
 * toolbars, and clicks its button only when the button is visible and enabled and the action is
 * enabled.
 */
#include "ui/support/Toolbar.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

namespace testsupport {

namespace {

QToolBar* toolbarOf(QWidget* window, const QString& caption, QAction** found)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == caption) {
                *found = action;
                return bar;
            }
    return nullptr;
}

} // namespace

QAction* toolbarAction(QWidget* window, const QString& caption)
{
    QAction* action = nullptr;
    toolbarOf(window, caption, &action);
    return action;
}

bool pressToolbarButton(QWidget* window, const QString& caption)
{
    QAction* action = nullptr;
    QToolBar* bar = toolbarOf(window, caption, &action);
    if (!bar) return false;
    QWidget* button = bar->widgetForAction(action);
    // Any failed check returns false without clicking, so the test sees the button as one that
    // cannot be pressed.
    if (!button || !button->isVisible() || !button->isEnabled() || !action->isEnabled()) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace testsupport
