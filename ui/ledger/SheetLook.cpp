/*
 * Builds the look the ledger sheets share and runs one sheet modally for a single stored record,
 * preparing the record before the window runs and focusing the grid after it has started.
 */
#include "ui/ledger/SheetLook.h"

#include "ui/app/OpenWindows.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InputMethod.h"

#include <QTimer>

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

void RunSheetForRecord(EntrySheetFrame* sheet, const QString& name, const QString& dateText, const QString& personName,
                       const QString& recordId, QWidget* parent)
{
    sheet->prepareRecordEdit(dateText, personName, recordId);
    // The zero timer is tied to sheet, so it runs from the event loop once the modal run has
    // begun, and it is dropped if sheet is deleted first.
    QTimer::singleShot(0, sheet, [sheet] { sheet->focusGrid(); });
    RunModalWindow(sheet, name, parent);
}

} // namespace ui
