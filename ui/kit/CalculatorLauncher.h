// The calculator button of entry and query windows: starts the desktop's own
// calculator when one is installed, otherwise opens the program's built-in
// calculator dialog.
#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// Desktop calculators looked for on PATH, in this order.
const QStringList& DesktopCalculators();
// The first desktop calculator found on PATH, or an empty text.
QString FindDesktopCalculator();
// Starts the desktop calculator (detached) or shows the built-in one; returns
// the program started, or an empty text when the built-in one was shown.
QString LaunchCalculator(QWidget* parent);
// The built-in calculator dialog (non-modal, deleted on close).
QWidget* ShowBuiltInCalculator(QWidget* parent);

} // namespace ui
