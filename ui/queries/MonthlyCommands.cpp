/*
 * Registers three commands. Two captions share one handler that opens or raises the single monthly
 * balance window, and the third does the same for the person shares window. The lambdas hold the
 * session by reference, so the session must outlive the registrations.
 */
#include "ui/queries/MonthlyCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/queries/MonthlyBalanceWindow.h"
#include "ui/queries/PersonSharesWindow.h"

namespace ui {

void RegisterMonthlyCommands(engine::Session& session)
{
    // "每月结余表" and "每月费用" open the same one window.
    auto monthly = [&session](const QString&, const QString&) {
        OpenOrRaise(MonthlyBalanceWindowName(), [&session] { return new MonthlyBalanceWindow(session); });
    };
    RegisterCommand(Str(37), monthly);
    RegisterCommand(Str(833), monthly);
    RegisterCommand(Str(38), [&session](const QString&, const QString&) {
        OpenOrRaise(PersonSharesWindowName(), [&session] { return new PersonSharesWindow(session); });
    });
}

} // namespace ui
