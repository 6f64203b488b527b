/*
 * Registers three maintenance commands. Each opens its dialog through OpenOrRaiseDialog under a
 * fixed object name, so running the command again raises the open dialog instead of creating a
 * second one.
 */
#include "ui/maintenance/BackupCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/maintenance/BackupDialog.h"
#include "ui/maintenance/DataClearingDialog.h"
#include "ui/maintenance/RestoreDialog.h"

namespace ui {

void RegisterBackupCommands(engine::Session& session)
{
    // Both command arguments are ignored. The session is captured by reference and must outlive
    // the registered commands.
    RegisterCommand(Str(58), [&session](const QString&, const QString&) {
        OpenOrRaiseDialog(QStringLiteral("FBackupDB"), [&session](QWidget* parent) { return new BackupDialog(session, parent); });
    });
    RegisterCommand(Str(59), [&session](const QString&, const QString&) {
        OpenOrRaiseDialog(QStringLiteral("FResumeDB"), [&session](QWidget* parent) { return new RestoreDialog(session, parent); });
    });
    RegisterCommand(Str(42), [&session](const QString&, const QString&) {
        OpenOrRaiseDialog(QStringLiteral("FClearDB"), [&session](QWidget* parent) { return new DataClearingDialog(session, parent); });
    });
}

} // namespace ui
