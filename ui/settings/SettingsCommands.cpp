// The commands of the settings dialogs that stand on their own and of menu
// maintenance; the navigation bar settings run from the start desktop's unit,
// which rebuilds the desktop after them.
#include "ui/settings/SettingsDialogs.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/settings/MenuMaintenanceWindow.h"
#include "ui/kit/Text.h"

#include <QApplication>

namespace ui {

void RegisterSettingsCommands(engine::Session& session)
{
    RegisterCommand(Str(56), [&session](const QString&, const QString&) {
        ShowNoticeSettings(session, QApplication::activeWindow());
    });
    RegisterCommand(Str(786), [&session](const QString&, const QString&) {
        ShowInputMethodSettings(session, QApplication::activeWindow());
    });
    RegisterCommand(Str(1018), [&session](const QString&, const QString&) {
        OpenOrRaise(QStringLiteral("GrMenusetup"), [&session] { return new MenuMaintenanceWindow(session); });
    });
}

} // namespace ui
