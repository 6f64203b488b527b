// Small pieces shared by the function windows: the toolbar of a window
// window (pictures above captions, Alt+letter from the caption's "&"), and the
// check that runs when the user leaves a field of a card.
#pragma once
#include <QString>
#include <functional>
#include <string>

class QAction;
class QIcon;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QToolBar;
class QWidget;

namespace ui {

// A toolbar for a function window; its buttons show the picture above the caption.
QToolBar* NewFormToolBar(QWidget* form);

// Adds a button "caption" (e.g. "保存(&S)") to the toolbar. The Alt+letter of the
// caption works while the focus is anywhere inside form, and only there, so
// that several open windows do not fight over the same keys.
QAction* AddFormAction(QToolBar* bar, QWidget* form, const QString& caption, const QIcon& icon,
                       const QString& objectName);

// A text field of a card, filled with text.
QLineEdit* NewCardEdit(const char* objectName, const std::string& text);

// The centred "确  定" / "取  消" row of a card; the buttons are named "BOk" and
// "BCancel". OK is the default button (Enter confirms); neither becomes the
// default by taking the focus.
QHBoxLayout* NewOkCancelRow(QPushButton*& ok, QPushButton*& cancel);

// The large title of an entry sheet: "楷体" 24 pixels, bold, blue, centred.
QLabel* NewTitlePanel(const QString& text, QWidget* parent);

// Runs check when the user leaves edit with a non-empty text (not when another
// window merely takes the focus, nor when the focus goes to ignoreFocusOn, the
// card's cancel button). A non-empty answer is shown as a message, the focus
// goes back to edit and its text is selected.
void InstallLeaveCheck(QLineEdit* edit, QWidget* ignoreFocusOn, std::function<QString()> check);

// Runs action when the user enters widget (the preferred input method).
void OnFocusIn(QWidget* widget, std::function<void()> action);

// Closes a function window: its MDI frame when it has one (which asks the
// window first), else the window itself.
void CloseForm(QWidget* form);

// "保存失败..." with the reason on the next line.
QString SaveFailedText(const QString& reason);

} // namespace ui
