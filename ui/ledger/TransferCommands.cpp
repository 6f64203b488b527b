#include "ui/ledger/TransferCommands.h"

#include "ui/ledger/BankCount.h"
#include "ui/shell/CommandRegistry.h"
#include "ui/shell/sysfunction.h"

namespace ui {

void RegisterTransferCommands()
{
    // "银行转帐": one sheet, "FBankCount", brought forward when it is open.
    RegisterCommand(Str(16), [](const QString&, const QString&) {
        const QString name = QStringLiteral("FBankCount");
        if (QWidget* open = FindOpenForm(name)) {
            BringToFront(open);
            return;
        }
        auto* form = new TFBankCount;
        form->setWindowTitle(Str(379));
        ShowMdiChild(form, name, /*maximised*/ true);
        form->resetSheet();
        form->setFocus();
    });
}

} // namespace ui
