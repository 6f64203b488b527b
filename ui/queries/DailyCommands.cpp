/*
 * Registers two commands, captioned Str(35) and Str(36), that open the daily summary window of one
 * kind, or raise it if already open.
 */
#include "ui/queries/DailyCommands.h"

#include "engine/queries/DailySummary.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/queries/DailySummaryWindow.h"

namespace ui {

void RegisterDailyCommands(engine::Session& session)
{
    // The hint decides; without one, the caption does.
    auto open = [&session](const QString& caption, const QString& hint) {
        const QString h = hint.trimmed();
        // A blank hint falls back to the caption: Str(35) gives income and any other caption gives
        // expense.
        const engine::DailyKind kind = h.isEmpty() ? (caption == Str(35) ? engine::DailyKind::Income
                                                                          : engine::DailyKind::Expense)
                                                   : engine::DailyKindFromHint(Std(h));
        // The window is keyed by its kind's name, so asking again for the same kind reuses the
        // open window.
        OpenOrRaise(DailySummaryWindowName(kind), [&session, kind] { return new DailySummaryWindow(session, kind); });
    };
    for (int caption : {35, 36}) RegisterCommand(Str(caption), open);
}

} // namespace ui
