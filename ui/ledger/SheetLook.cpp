#include "ui/ledger/SheetLook.h"

#include "ui/shell/sysfunction.h"

namespace ui {

EntrySheetLook LedgerSheetLook(const QString& title, const QString& personLabel)
{
    EntrySheetLook look;
    look.title = title;
    look.personLabel = personLabel;
    look.font = ProgramFont();
    LoadImageListResources(look.icons, QStringLiteral("BMP_SAVE,BMP_MODIF,BMP_DEL,BMP_NEW,BMP_CALC,BMP_EXIT"));
    look.activateIme = [](QWidget* grid) { ActivatePreferredIme(grid); };
    return look;
}

} // namespace ui
