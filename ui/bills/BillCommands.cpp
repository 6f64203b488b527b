/*
 * Registers the bill-import command, whose handler opens or raises the FBillImport window for the
 * captured session, so that session must outlive the registration.
 */
#include "ui/bills/BillCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/bills/BillImportWindow.h"
#include "ui/kit/Text.h"

namespace ui {

void RegisterBillCommands(engine::Session& session)
{
    RegisterCommand(Str(1019), [&session](const QString&, const QString&) {
        OpenOrRaise(QStringLiteral("FBillImport"), [&session] { return new BillImportWindow(session); });
    });
}

} // namespace ui
