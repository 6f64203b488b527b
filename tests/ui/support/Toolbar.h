// Pressing a window's toolbar buttons as a person does: the test finds the
// button by its caption in the window's toolbar and clicks it, so that a
// button that is missing, hidden, disabled or not connected to its command
// fails the test.
#pragma once
#include <QString>

class QAction;
class QWidget;

namespace testsupport {

// The action captioned caption (as shown, e.g. "保存(&S)") on a toolbar of
// window; nullptr when there is none.
QAction* toolbarAction(QWidget* window, const QString& caption);

// Clicks the toolbar button captioned caption. False when window has no such
// button or it cannot be pressed (hidden or disabled).
bool pressToolbarButton(QWidget* window, const QString& caption);

} // namespace testsupport
