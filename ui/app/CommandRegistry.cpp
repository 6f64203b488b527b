/*
 * Keeps the program's commands as caption and handler pairs in one function-local vector, in
 * registration order. RegisterCommand adds a caption or replaces the handler of one that matches
 * ignoring case. RunCommand finds the first match and calls a copy of its handler. ClearCommands
 * empties the list before another session registers again.
 */
#include "ui/app/CommandRegistry.h"

#include "ui/kit/MessageService.h"

#include <vector>

namespace ui {

namespace {

struct MenuItemRecord {
    QString caption;
    CommandHandler handler;
};

std::vector<MenuItemRecord>& registry()
{
    // Built on first use, so commands can be registered from any start-up code before the main
    // window exists.
    static std::vector<MenuItemRecord> items;
    return items;
}

const MenuItemRecord* find(const QString& caption)
{
    for (const auto& item : registry())
        if (item.caption.compare(caption, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

} // namespace

void RegisterCommand(const QString& caption, CommandHandler handler)
{
    // Registering a caption again replaces its handler (a new session).
    for (auto& item : registry())
        if (item.caption.compare(caption, Qt::CaseInsensitive) == 0) {
            item.handler = std::move(handler);
            return;
        }
    registry().push_back({caption, std::move(handler)});
}

void ClearCommands() { registry().clear(); }

bool IsCommandRegistered(const QString& caption) { return find(caption) != nullptr; }

QStringList RegisteredCommands()
{
    QStringList out;
    for (const auto& item : registry()) out << item.caption;
    return out;
}

bool RunCommand(const QString& caption, const QString& hint)
{
    const MenuItemRecord* item = find(caption);
    // An empty std::function counts as unregistered, since calling it would throw
    // std::bad_function_call.
    if (!item || !item->handler) {
        MessageService::information(nullptr, QStringLiteral("您选择的功能系统中不存在或功能定义有误..."));
        return false;
    }
    // Copy: a handler may register or run further commands.
    const CommandHandler handler = item->handler;
    handler(caption, hint);
    return true;
}

} // namespace ui
