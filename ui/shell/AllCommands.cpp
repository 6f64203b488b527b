// The one place that registers the commands of every window unit, before the
// main window is built.
#include "ui/app/CommandRegistry.h"

#include "ui/bills/BillCommands.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/kit/Text.h"
#include "ui/ledger/BudgetCommands.h"
#include "ui/ledger/LedgerCommands.h"
#include "ui/ledger/TransferCommands.h"
#include "ui/loans/LoanCommands.h"
#include "ui/loans/ReceivablesCommands.h"
#include "ui/maintenance/BackupCommands.h"
#include "ui/masterdata/MasterDataCommands.h"
#include "ui/queries/DailyCommands.h"
#include "ui/queries/FlowCommands.h"
#include "ui/queries/MonthlyCommands.h"
#include "ui/queries/StatisticsCommands.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/shell/MainWindow.h"

namespace ui {

void RegisterAllCommands(engine::Session& session)
{
    // Clearing first means a second call starts from an empty registry instead of adding to the
    // commands of the first call.
    ClearCommands();
    RegisterCommand(Str(68), [](const QString&, const QString&) {
        // CurrentMainWindow can yield null, for example before the main window exists, and then
        // this command does nothing.
        if (MainWindow* main = CurrentMainWindow()) main->showAbout();
    });
    // The session is passed by reference, and the handlers of RegisterSettingsCommands capture it
    // by reference, so the session must outlive the registered commands.
    RegisterBackupCommands(session);
    RegisterReceivablesCommands(session);
    RegisterMasterDataCommands(session);
    RegisterLedgerSheetCommands(session);
    RegisterBillCommands(session);
    RegisterTransferCommands(session);
    RegisterLoanCommands(session);
    RegisterBudgetCommands(session);
    RegisterFlowCommands(session);
    RegisterMonthlyCommands(session);
    RegisterDailyCommands(session);
    RegisterStatisticsCommands(session);
    RegisterDesktopCommands(session);
    RegisterSettingsCommands(session);
}

} // namespace ui
