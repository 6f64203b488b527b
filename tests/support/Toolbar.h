// Pressing a window's toolbar buttons as a person does: the test finds the
// button by its caption in the window's toolbar and clicks it, so that a
// button that is missing, hidden, disabled or not connected to its command
// fails the test.
#pragma once
#include <QKeySequence>
#include <QString>

class QAction;
class QDialog;
class QWidget;

namespace testsupport {

// The action captioned caption (as shown, e.g. "保存(&S)") on a toolbar of
// window; nullptr when there is none.
QAction* toolbarAction(QWidget* window, const QString& caption);

// The entry captioned entry of the menu of the toolbar button captioned
// button, as the user picks it; nullptr when there is none.
QAction* toolbarMenuEntry(QWidget* window, const QString& button, const QString& entry);

// Clicks the toolbar button captioned caption. False when window has no such
// button or it cannot be pressed (hidden or disabled).
bool pressToolbarButton(QWidget* window, const QString& caption);

// Types the shortcut of a toolbar action (the Alt+letter of "保存(&S)") into the
// widget that has the focus inside window, as a person does; the window must be
// active for Qt to deliver it. False when no enabled toolbar action of window
// has that shortcut.
bool pressToolbarShortcut(QWidget* window, const QKeySequence& keys);

// Clicks the OK button (objectName "BOk") of a card or dialog as a person does
// and tells whether that closed the dialog as accepted. A dialog without an
// enabled, visible OK button throws, so the test fails.
bool pressOk(QDialog* dialog);

} // namespace testsupport
