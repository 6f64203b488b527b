#include "ui/loans/ReceivablesCommands.h"

#include "engine/loans/ReceivablesQuery.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/loans/ReceivablesWindow.h"

namespace ui {

void RegisterReceivablesCommands(engine::Session& session)
{
    // "借款欠款查询" is the menus' name of the receivables command in this
    // edition; no menu passes it a hint, so it opens the loans mode.
    auto open = [&session](const QString&, const QString& hint) {
        const engine::ReceivablesMode mode = engine::ReceivablesModeFromHint(Std(hint));
        OpenOrRaise(ReceivablesWindowName(mode), [&session, mode] { return new ReceivablesWindow(session, mode); });
    };
    for (int caption : {31, 823, 829}) RegisterCommand(Str(caption), open);
}

} // namespace ui
