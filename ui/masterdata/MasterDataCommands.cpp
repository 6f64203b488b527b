/*
 * Maps menu commands to master-data windows. The caption is compared with Str entries to pick a
 * category tree, the people list or the accounts window, and the hint refines which tree or which
 * account mode. MasterDataWindowName builds a name that carries the kind or mode as a number. Each
 * registered command passes that name to OpenOrRaise together with a factory, so the two trees and
 * the two account modes get separate names. The command lambdas hold session by reference, so the
 * session must outlive the registered commands.
 */
#include "ui/masterdata/MasterDataCommands.h"

#include "engine/masterdata/BankAccounts.h"
#include "engine/masterdata/CategoryTree.h"
#include "engine/shell/Session.h"
#include "ui/masterdata/AccountListWindow.h"
#include "ui/masterdata/CategoryTreeWindow.h"
#include "ui/masterdata/PeopleListWindow.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"

namespace ui {

namespace {

// The tree of a category command: from the hint, or (a hint the menus never
// pass) from the command's caption.
engine::CategoryKind categoryKind(const QString& caption, const QString& hint)
{
    // kind is read only after CategoryKindFromHint has filled it and returned true.
    engine::CategoryKind kind;
    if (engine::CategoryKindFromHint(Std(hint.trimmed()), kind)) return kind;
    // Without a usable hint, the Str(46) caption means Earning and every other caption (in
    // practice Str(47)) means Consume.
    return caption == Str(46) ? engine::CategoryKind::Earning : engine::CategoryKind::Consume;
}

engine::BankListMode bankMode(const QString& caption, const QString& hint)
{
    const QString h = hint.trimmed();
    // Hints are trimmed and compared without case, so "bankqry" picks the balance query too.
    if (h.compare(QStringLiteral("BankDoc"), Qt::CaseInsensitive) == 0) return engine::BankListMode::Maintenance;
    if (h.compare(QStringLiteral("BankQry"), Qt::CaseInsensitive) == 0) return engine::BankListMode::BalanceQuery;
    // An unknown hint falls back to the caption: Str(29) gives BalanceQuery, and anything else
    // gives Maintenance.
    return caption == Str(29) ? engine::BankListMode::BalanceQuery : engine::BankListMode::Maintenance;
}

} // namespace

QString MasterDataWindowName(const QString& caption, const QString& hint)
{
    // The name ends with the enum's integer value, so the same caption with a different hint can
    // name a different window.
    if (caption == Str(46) || caption == Str(47))
        return QStringLiteral("Ftype_tree_%1").arg(static_cast<int>(categoryKind(caption, hint)));
    if (caption == Str(43)) return QStringLiteral("Fpersonnel");
    if (caption == Str(44) || caption == Str(29))
        return QStringLiteral("FBankDoc_%1").arg(static_cast<int>(bankMode(caption, hint)));
    return {};
}

void RegisterMasterDataCommands(engine::Session& session)
{
    auto tree = [&session](const QString& caption, const QString& hint) {
        // The kind is worked out once and captured by value, so the factory does not depend on
        // caption or hint later.
        const engine::CategoryKind kind = categoryKind(caption, hint);
        OpenOrRaise(MasterDataWindowName(caption, hint), [&session, kind] { return new CategoryTreeWindow(session, kind); });
    };
    RegisterCommand(Str(46), tree);
    RegisterCommand(Str(47), tree);

    // The people list has a single name, so the hint plays no part in it.
    RegisterCommand(Str(43), [&session](const QString& caption, const QString& hint) {
        OpenOrRaise(MasterDataWindowName(caption, hint), [&session] { return new PeopleListWindow(session); });
    });

    auto bank = [&session](const QString& caption, const QString& hint) {
        // The mode is captured by value for the same reason as the kind in the tree command.
        const engine::BankListMode mode = bankMode(caption, hint);
        OpenOrRaise(MasterDataWindowName(caption, hint),
                    [&session, mode] { return new AccountListWindow(session, mode); });
    };
    RegisterCommand(Str(44), bank);
    RegisterCommand(Str(29), bank);
}

} // namespace ui
