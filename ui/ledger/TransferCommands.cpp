#include "ui/ledger/TransferCommands.h"

#include "ui/ledger/BankCount.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"

namespace ui {

void RegisterTransferCommands([[maybe_unused]] engine::Tsysvalue& session)
{
    // "银行转帐": one sheet, "FBankCount", brought forward when it is open.
    RegisterCommand(Str(16), [](const QString&, const QString&) {
        OpenOrRaise(QStringLiteral("FBankCount"), [] {
            auto* form = new TFBankCount;
            form->setWindowTitle(Str(379));
            form->resetSheet();
            return form;
        });
    });
}

} // namespace ui
