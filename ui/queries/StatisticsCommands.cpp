/*
 * Registers the income and expense analysis commands, each with a handler that opens or raises the
 * statistics window of one kind.
 */
#include "ui/queries/StatisticsCommands.h"

#include "engine/masterdata/CategoryTree.h"
#include "engine/queries/CategoryStatistics.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/queries/StatisticsWindow.h"

namespace ui {

void RegisterStatisticsCommands(engine::Session& session)
{
    // The hint decides the kind ("Earning" income, "Consume" expenses); a
    // command run without one goes by its caption.
    auto open = [&session](engine::StatisticsKind byCaption) {
        return [&session, byCaption](const QString&, const QString& hint) {
            engine::CategoryKind tree{};
            engine::StatisticsKind kind = byCaption;
            // A hint the engine recognises overrides the caption's kind: Earning maps to Income
            // and any other recognised kind to Expense, while an unrecognised hint keeps
            // byCaption.
            if (engine::CategoryKindFromHint(Std(hint.trimmed()), tree))
                kind = tree == engine::CategoryKind::Earning ? engine::StatisticsKind::Income
                                                             : engine::StatisticsKind::Expense;
            // StatisticsWindowName differs by kind, so an income window and an expense window are
            // looked up under separate names.
            OpenOrRaise(StatisticsWindowName(kind), [&session, kind] { return new StatisticsWindow(session, kind); });
        };
    };
    RegisterCommand(Str(33), open(engine::StatisticsKind::Income));
    RegisterCommand(Str(34), open(engine::StatisticsKind::Expense));
}

} // namespace ui
