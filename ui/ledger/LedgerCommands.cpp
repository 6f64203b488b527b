#include "ui/ledger/LedgerCommands.h"

#include "ui/ledger/Consume.h"
#include "ui/ledger/earning.h"
#include "ui/shell/CommandRegistry.h"
#include "ui/shell/sysfunction.h"

namespace ui {

namespace {

// Brings the open sheet of that name forward, or opens a new one as a
// maximised MDI child with the focus in its grid. A sheet that cannot be opened
// (no usable account) has said why and is dropped.
template <typename Sheet>
void openSheet(const QString& name)
{
    if (QWidget* open = FindOpenForm(name)) {
        BringToFront(open);
        return;
    }
    auto* sheet = new Sheet;
    if (!sheet->initialise()) {
        delete sheet;
        return;
    }
    ShowMdiChild(sheet, name, /*maximised*/ true);
    sheet->focusGrid();
}

} // namespace

void RegisterLedgerSheetCommands()
{
    RegisterCommand(Str(1014), [](const QString&, const QString&) { openSheet<TFearning>(QStringLiteral("Fearning")); });
    RegisterCommand(Str(1015), [](const QString&, const QString&) { openSheet<TFConsume>(QStringLiteral("FConsume")); });
}

} // namespace ui
