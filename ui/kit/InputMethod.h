// The desktop's input methods: listing what the framework (ibus, fcitx5) offers
// and switching to the user's preferred one when a text field takes the focus.
#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The preferred input method's name ("" for none); set from the settings when
// the program starts and when the user chooses another.
void SetPreferredInputMethod(const QString& name);
QString PreferredInputMethod();

// Switches the desktop's input method to the preferred one, when one is set and
// an input method framework is present, then lets the system decide the
// control's input mode.
void ActivatePreferredIme(QWidget* edit);
// Input methods the desktop can list; empty when no framework answers.
QStringList ListInputMethods();

} // namespace ui
