// The one place that registers the commands of every window unit, before the
// main window is built.
#include "ui/app/CommandRegistry.h"

#include "ui/ledger/LedgerCommands.h"
#include "ui/ledger/TransferCommands.h"
#include "ui/maintenance/BackupDB.h"
#include "ui/masterdata/MasterDataCommands.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/sysfunction.h"

namespace ui {

void RegisterAllCommands()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCommand(Str(68), [](const QString&, const QString&) {
        if (TFMainForm* main = MainForm()) main->showAbout();
    });
    RegisterBackupCommands();
    if (HasSysvalue()) {
        RegisterMasterDataCommands(Sysvalue());
        RegisterLedgerSheetCommands(Sysvalue());
        RegisterTransferCommands(Sysvalue());
    }
}

} // namespace ui
