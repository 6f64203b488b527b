/*
 * Registers two commands that capture the session by reference: one shows or raises the start
 * desktop, the other opens the navigation settings and, once they are applied, reopens the
 * desktop.
 */
#include "ui/desktop/DesktopCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/desktop/StartDesktop.h"
#include "ui/kit/Text.h"
#include "ui/settings/SettingsDialogs.h"

#include <QMdiArea>

namespace ui {

void RegisterDesktopCommands(engine::Session& session)
{
    RegisterCommand(Str(52), [&session](const QString&, const QString&) { ShowStartDesktop(session); });
    RegisterCommand(Str(55), [&session](const QString&, const QString&) {
        // Without a main MDI area the settings dialog gets no parent.
        QWidget* parent = MainMdiArea() ? MainMdiArea()->window() : nullptr;
        if (ShowNavigationSettings(session, parent)) ReopenStartDesktop(session);
    });
}

} // namespace ui
