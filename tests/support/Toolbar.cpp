/*
 * Drives toolbars the way a user does: a shared lookup walks the window's toolbars in findChildren
 * order and returns the first action whose text equals the caption. The press helpers refuse
 * hidden or disabled buttons before clicking, and pressOk reads the dialog's result after its
 * click.
 */
#include "support/Toolbar.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QMenu>
#include <QToolBar>

#include <stdexcept>

namespace testsupport {

namespace {

// Writes found only on a match, so callers start it at nullptr; the bar returned is the one
// holding that action.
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

QAction* toolbarMenuEntry(QWidget* window, const QString& button, const QString& entry)
{
    QAction* action = toolbarAction(window, button);
    if (!action || !action->menu()) return nullptr;
    for (QAction* a : action->menu()->actions())
        if (a->text() == entry) return a;
    return nullptr;
}

bool pressToolbarButton(QWidget* window, const QString& caption)
{
    QAction* action = nullptr;
    QToolBar* bar = toolbarOf(window, caption, &action);
    if (!bar) return false;
    QWidget* button = bar->widgetForAction(action);
    // Widget visibility, widget enablement and action enablement must all hold, or nothing is
    // clicked and the caller gets false.
    if (!button || !button->isVisible() || !button->isEnabled() || !action->isEnabled()) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool pressToolbarShortcut(QWidget* window, const QKeySequence& keys)
{
    bool found = false;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->shortcut() == keys && action->isEnabled()) found = true;
    if (!found) return false;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keySequence(target, keys);
    return true;
}

bool pressOk(QDialog* dialog)
{
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("BOk"));
    // Visibility is demanded only once the dialog is shown, so a dialog not yet shown can still be
    // pressed.
    if (!ok || !ok->isEnabled() || (dialog->isVisible() && !ok->isVisible()))
        throw std::runtime_error("the dialog has no OK button to press");
    // Resetting the result to 0 (Rejected) first keeps an Accepted left over from an earlier close
    // from counting.
    dialog->setResult(0);
    QTest::mouseClick(ok, Qt::LeftButton);
    return dialog->result() == QDialog::Accepted;
}

} // namespace testsupport
