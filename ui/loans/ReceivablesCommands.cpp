#include "ui/loans/ReceivablesCommands.h"

#include "engine/loans/ReceivablesQuery.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/loans/ReceivablesWindow.h"

namespace ui {

void RegisterReceivablesCommands(engine::Session& session)
{
    // The menus pass "ysyf" or "usuf". Without a hint the caption decides:
    // "预收预付查询" the prepayments, "应收应付查询" and "借款欠款查询" (the
    // edition's menu name of the receivables command) the loans.
    auto open = [&session](const QString& caption, const QString& hint) {
        const QString h = hint.trimmed();
        const engine::ReceivablesMode mode =
            h.isEmpty() && caption == Str(823) ? engine::ReceivablesMode::Prepayments
                                               : engine::ReceivablesModeFromHint(Std(h));
        OpenOrRaise(ReceivablesWindowName(mode), [&session, mode] { return new ReceivablesWindow(session, mode); });
    };
    for (int caption : {31, 823, 829}) RegisterCommand(Str(caption), open);
}

} // namespace ui
