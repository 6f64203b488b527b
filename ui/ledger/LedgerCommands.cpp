#include "ui/ledger/LedgerCommands.h"

#include "ui/ledger/Consume.h"
#include "ui/ledger/earning.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"

namespace ui {

namespace {

// Brings the open sheet of that name forward, or opens a new one as a
// maximised MDI child with the focus in its grid. A sheet that cannot be opened
// (no usable account) has said why and is dropped.
template <typename Sheet>
void openSheet(const QString& name)
{
    QWidget* shown = OpenOrRaise(name, []() -> QWidget* {
        auto* sheet = new Sheet;
        if (sheet->initialise()) return sheet;
        delete sheet;
        return nullptr;
    });
    if (auto* sheet = qobject_cast<Sheet*>(shown)) sheet->focusGrid();
}

} // namespace

void RegisterLedgerSheetCommands([[maybe_unused]] engine::Tsysvalue& session)
{
    RegisterCommand(Str(1014), [](const QString&, const QString&) { openSheet<TFearning>(QStringLiteral("Fearning")); });
    RegisterCommand(Str(1015), [](const QString&, const QString&) { openSheet<TFConsume>(QStringLiteral("FConsume")); });
}

} // namespace ui
