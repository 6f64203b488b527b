#include "ui/ledger/LedgerCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/ledger/ExpenseSheet.h"
#include "ui/ledger/IncomeSheet.h"
#include "ui/kit/Text.h"
#include "engine/shell/Session.h"

namespace ui {

namespace {

// Brings the open sheet of that name forward, or opens a new one as a
// maximised MDI child with the focus in its grid. A sheet that cannot be opened
// (no usable account) has said why and is dropped.
template <typename Sheet>
void openSheet(engine::Session& session, const QString& name)
{
    QWidget* shown = OpenOrRaise(name, [&session]() -> QWidget* {
        auto* sheet = new Sheet(session);
        if (sheet->initialise()) return sheet;
        delete sheet;
        return nullptr;
    });
    if (auto* sheet = qobject_cast<Sheet*>(shown)) sheet->focusGrid();
}

} // namespace

void RegisterLedgerSheetCommands(engine::Session& session)
{
    RegisterCommand(Str(1014), [&session](const QString&, const QString&) {
        openSheet<IncomeSheet>(session, QStringLiteral("Fearning"));
    });
    RegisterCommand(Str(1015), [&session](const QString&, const QString&) {
        openSheet<ExpenseSheet>(session, QStringLiteral("FConsume"));
    });
}

} // namespace ui
