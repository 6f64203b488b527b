// The command registry: every window unit registers its commands (a caption of
// the string table and a handler) before the main window exists; menus,
// navigation buttons and some windows run them by caption with a hint.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace engine { class Session; }

namespace ui {

using CommandHandler = std::function<void(const QString& caption, const QString& hint)>;

// A caption registered again gets the new handler.
void RegisterCommand(const QString& caption, CommandHandler handler);
// Finds the caption ignoring case; unknown: "您选择的功能系统中不存在或功能定义有误...".
// Returns whether a handler ran.
bool RunCommand(const QString& caption, const QString& hint);
bool IsCommandRegistered(const QString& caption);
QStringList RegisteredCommands();

// Forgets every registered command (before registering them for another session).
void ClearCommands();

// Registers the commands of every window unit of the program for session,
// replacing what was registered before; the handlers keep a reference to
// session, which must outlive them (or the next registration).
void RegisterAllCommands(engine::Session& session);

} // namespace ui
