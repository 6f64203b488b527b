/*
 * Registers the four loan commands and opens the modal windows for single loan and repayment
 * records. Each window name is a base name plus the mode's number, so borrowing and lending sheets
 * are separate windows. The edit windows use their own base names, so they never share a name with
 * a menu sheet.
 */
#include "ui/loans/LoanCommands.h"

#include "engine/loans/LoanSheets.h"
#include "engine/shell/Session.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"
#include "ui/ledger/SheetLook.h"
#include "ui/loans/LoanSheet.h"
#include "ui/loans/RepaymentSheet.h"

namespace ui {

namespace {

// The menu passes "borrow" or "loan"; a caller without a hint (a command run
// by its caption alone) gets the mode the caption names.
engine::LoanMode modeOf(const QString& caption, const QString& hint)
{
    // The hint wins. Without one, a caption starting with 借入 means Borrow and any other caption
    // means Lend; for example, 借出还款 gives Lend.
    const QString h = hint.trimmed();
    if (!h.isEmpty()) return engine::LoanModeFromHint(Std(h));
    return caption.startsWith(QStringLiteral("借入")) ? engine::LoanMode::Borrow : engine::LoanMode::Lend;
}

QString modeNumber(engine::LoanMode mode) { return QString::number(static_cast<int>(mode)); }

template <typename Sheet>
void openSheet(engine::Session& session, const QString& baseName, engine::LoanMode mode)
{
    // The factory runs only when no window of that name is open, so an open sheet is raised with
    // its contents kept, not reset.
    QWidget* shown = OpenOrRaise(baseName + modeNumber(mode), [&session, mode] {
        auto* sheet = new Sheet(session, mode);
        sheet->resetSheet();
        return sheet;
    });
    // qobject_cast yields null when nothing was shown or the window is of another type, and then
    // no focus is set.
    if (auto* sheet = qobject_cast<Sheet*>(shown)) sheet->focusGrid();
}

} // namespace

void RegisterLoanCommands(engine::Session& session)
{
    auto loans = [&session](const QString& caption, const QString& hint) {
        openSheet<LoanSheet>(session, QStringLiteral("Fborrowloan_"), modeOf(caption, hint));
    };
    auto repayments = [&session](const QString& caption, const QString& hint) {
        openSheet<RepaymentSheet>(session, QStringLiteral("Fpayoff_"), modeOf(caption, hint));
    };
    // The two captions of each kind share one handler, and modeOf tells them apart.
    RegisterCommand(Str(17), loans);        // 借出登记
    RegisterCommand(Str(19), loans);        // 借入登记
    RegisterCommand(Str(18), repayments);   // 借出还款
    RegisterCommand(Str(20), repayments);   // 借入还款
}

int EditLoanRecord(engine::Session& session, const QString& modeHint, const QString& dateText,
                   const QString& personName, const QString& recordId, QWidget* parent)
{
    // The edit windows take the mode from the hint alone; there is no caption to fall back on.
    const engine::LoanMode mode = engine::LoanModeFromHint(Std(modeHint.trimmed()));
    // Not "Fborrowloan_1": the menu's sheet is a different window.
    RunSheetForRecord(new LoanSheet(session, mode), QStringLiteral("FborrowloanEdit_") + modeNumber(mode), dateText,
                      personName, recordId, parent);
    return 1;
}

int EditRepaymentRecord(engine::Session& session, const QString& modeHint, const QString& dateText,
                        const QString& personName, const QString& recordId, QWidget* parent)
{
    const engine::LoanMode mode = engine::LoanModeFromHint(Std(modeHint.trimmed()));
    RunSheetForRecord(new RepaymentSheet(session, mode), QStringLiteral("FpayoffEdit_") + modeNumber(mode), dateText,
                      personName, recordId, parent);
    return 1;
}

} // namespace ui
