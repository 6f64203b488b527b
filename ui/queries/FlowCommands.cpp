/*
 * Registers the account-flow and person-flow menu commands with one shared handler. The handler
 * picks the flow mode, then opens that mode's window or raises it, and gives it focus.
 */
#include "ui/queries/FlowCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/queries/FlowWindow.h"

namespace ui {

void RegisterFlowCommands(engine::Session& session)
{
    // The menus pass "bank" or "user"; the caption decides without a hint.
    auto open = [&session](const QString& caption, const QString& hint) {
        const QString h = hint.trimmed().toLower();
        // The hint "user" selects Person and any other non-empty hint selects Account. With no
        // hint, the caption "人员流水查询" gives Person and "帐户流水查询" gives Account.
        const FlowMode mode = h == QStringLiteral("user") || (h.isEmpty() && caption == QStringLiteral("人员流水查询"))
                                  ? FlowMode::Person
                                  : FlowMode::Account;
        // The factory builds the window and runs its first query before handing it over, so a new
        // window opens already filled.
        QWidget* w = OpenOrRaise(FlowWindowName(mode), [&session, mode] {
            auto* window = new FlowWindow(session, mode);
            window->runQuery();
            return window;
        });
        if (w) w->setFocus();
    };
    RegisterCommand(QStringLiteral("帐户流水查询"), open);
    RegisterCommand(QStringLiteral("人员流水查询"), open);
}

} // namespace ui
