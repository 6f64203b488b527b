/*
 * Registers two menu commands that open an expense budget window or raise the one already open.
 * The window's mode, sheet or query, comes from the menu's hint, or from the caption when the hint
 * is not a known one. The mode is part of the window name, so each mode has at most one window.
 */
#include "ui/ledger/BudgetCommands.h"

#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/ledger/ExpenseBudgetWindow.h"

namespace ui {

namespace {

// The menus pass the hint; a hint they never pass falls back on the caption.
ExpenseBudgetWindow::Mode budgetMode(const QString& caption, const QString& hint)
{
    // Hints are compared trimmed and case-insensitively. Any other hint falls back on the caption:
    // Str(39) gives Query, every other caption gives Sheet.
    const QString h = hint.trimmed();
    if (h.compare(QStringLiteral("zcysd"), Qt::CaseInsensitive) == 0) return ExpenseBudgetWindow::Mode::Sheet;
    if (h.compare(QStringLiteral("yscx"), Qt::CaseInsensitive) == 0) return ExpenseBudgetWindow::Mode::Query;
    return caption == Str(39) ? ExpenseBudgetWindow::Mode::Query : ExpenseBudgetWindow::Mode::Sheet;
}

} // namespace

QString BudgetWindowName(const QString& caption, const QString& hint)
{
    // The mode number is the name's suffix, so both commands open the same window whenever they
    // pick the same mode.
    return QStringLiteral("FZCbudget%1").arg(static_cast<int>(budgetMode(caption, hint)));
}

void RegisterBudgetCommands(engine::Session& session)
{
    // The session is captured by reference and must outlive every registered command; the mode is
    // captured by value for the window factory.
    auto open = [&session](const QString& caption, const QString& hint) {
        const ExpenseBudgetWindow::Mode mode = budgetMode(caption, hint);
        OpenOrRaise(BudgetWindowName(caption, hint), [&session, mode] { return new ExpenseBudgetWindow(session, mode); });
    };
    RegisterCommand(Str(23), open);
    RegisterCommand(Str(39), open);
}

} // namespace ui
