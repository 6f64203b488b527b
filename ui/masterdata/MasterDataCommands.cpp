#include "ui/masterdata/MasterDataCommands.h"

#include "engine/masterdata/BankAccounts.h"
#include "engine/masterdata/CategoryTree.h"
#include "ui/masterdata/BankDoc.h"
#include "ui/masterdata/Type_Tree.h"
#include "ui/masterdata/personnel.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/Text.h"

namespace ui {

namespace {

// The tree of a category command: from the hint, or (a hint the menus never
// pass) from the command's caption.
engine::CategoryKind categoryKind(const QString& caption, const QString& hint)
{
    engine::CategoryKind kind;
    if (engine::CategoryKindFromHint(Std(hint.trimmed()), kind)) return kind;
    return caption == Str(46) ? engine::CategoryKind::Earning : engine::CategoryKind::Consume;
}

engine::BankListMode bankMode(const QString& caption, const QString& hint)
{
    const QString h = hint.trimmed();
    if (h.compare(QStringLiteral("BankDoc"), Qt::CaseInsensitive) == 0) return engine::BankListMode::Maintenance;
    if (h.compare(QStringLiteral("BankQry"), Qt::CaseInsensitive) == 0) return engine::BankListMode::BalanceQuery;
    return caption == Str(29) ? engine::BankListMode::BalanceQuery : engine::BankListMode::Maintenance;
}

} // namespace

QString MasterDataWindowName(const QString& caption, const QString& hint)
{
    if (caption == Str(46) || caption == Str(47))
        return QStringLiteral("Ftype_tree_%1").arg(static_cast<int>(categoryKind(caption, hint)));
    if (caption == Str(43)) return QStringLiteral("Fpersonnel");
    if (caption == Str(44) || caption == Str(29))
        return QStringLiteral("FBankDoc_%1").arg(static_cast<int>(bankMode(caption, hint)));
    return {};
}

void RegisterMasterDataCommands([[maybe_unused]] engine::Tsysvalue& session)
{
    auto tree = [](const QString& caption, const QString& hint) {
        const engine::CategoryKind kind = categoryKind(caption, hint);
        OpenOrRaise(MasterDataWindowName(caption, hint), [kind] { return new TFtype_tree(kind); });
    };
    RegisterCommand(Str(46), tree);
    RegisterCommand(Str(47), tree);

    RegisterCommand(Str(43), [](const QString& caption, const QString& hint) {
        OpenOrRaise(MasterDataWindowName(caption, hint), [] { return new TFpersonnel; });
    });

    auto bank = [](const QString& caption, const QString& hint) {
        const engine::BankListMode mode = bankMode(caption, hint);
        OpenOrRaise(MasterDataWindowName(caption, hint), [mode] { return new TFBankDoc(mode); });
    };
    RegisterCommand(Str(44), bank);
    RegisterCommand(Str(29), bank);
}

} // namespace ui
