// The system dialogs behind the settings dialogs, through the replaceable
// functions of SettingsDialogs.h.
#pragma once
#include <QFont>
#include <QStringList>
#include <optional>

class QWidget;

namespace ui {

// The font dialog over current; nothing when cancelled.
std::optional<QFont> ChooseFont(const QFont& current, QWidget* parent);
// The input methods the desktop offers, in its order.
QStringList InstalledInputMethods();

} // namespace ui
