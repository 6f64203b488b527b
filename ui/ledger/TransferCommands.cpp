#include "ui/ledger/TransferCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/ledger/TransferSheet.h"
#include "ui/kit/Text.h"
#include "engine/shell/Session.h"

namespace ui {

void RegisterTransferCommands(engine::Session& session)
{
    // "银行转帐": one sheet, "FBankCount", brought forward when it is open.
    RegisterCommand(Str(16), [&session](const QString&, const QString&) {
        OpenOrRaise(QStringLiteral("FBankCount"), [&session] {
            auto* form = new TransferSheet(session);
            form->resetSheet();
            return form;
        });
    });
}

} // namespace ui
