// The program's open windows: the main window's MDI area, finding a window by
// its name (its objectName, such as "FConsume" or "FBankDoc_1"), bringing it
// forward, and the one way every command opens a window: raise the open one of
// that name, else make it.
#pragma once
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

namespace ui {

// The main window's MDI area, when the main window exists.
QMdiArea* MainMdiArea();
void SetMainMdiArea(QMdiArea* area);

// The first MDI child whose object name equals name ignoring case, else any
// top-level window of that name, else nullptr.
QWidget* FindOpenForm(const QString& name);
bool IsFormOpen(const QString& name);
// Brings an open window to the front (MDI child or top-level window).
void BringToFront(QWidget* form);
// Adds a window to the main window's MDI area under the given name and shows it
// (maximised when asked); without a main window it is shown on its own. The
// window is deleted when it closes.
void ShowMdiChild(QWidget* form, const QString& name, bool maximised = true);

// Opens the window called name: an open one is brought to the front; otherwise
// make() builds it (returning nullptr when it cannot be opened, after saying
// why) and it is shown as an MDI child, maximised unless asked otherwise, and
// takes the focus. Returns the window, or nullptr.
QWidget* OpenOrRaise(const QString& name, const std::function<QWidget*()>& make, bool maximised = true);

// The same for a dialog that stands on its own beside the main window (not an
// MDI child): an open one of that name is brought to the front; otherwise
// make(parent) builds it over the main window (nullptr when there is none) and
// it is shown. Returns the dialog, or nullptr.
QWidget* OpenOrRaiseDialog(const QString& name, const std::function<QWidget*(QWidget* parent)>& make);

// Shows form as an application-modal window of its own over parent (the main
// window when none is given) under the given name, and returns once it has
// closed; the form deletes itself on close. Used by the openers of one stored
// record.
void RunModalWindow(QWidget* form, const QString& name, QWidget* parent = nullptr, bool maximised = true);

} // namespace ui
