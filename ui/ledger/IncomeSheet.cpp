/*
 * Makes the income day sheet a DaySheetWindow of kind Income, and opens a newly made one for one
 * stored record through RunDaySheetForEdit.
 */
#include "ui/ledger/IncomeSheet.h"

namespace ui {

IncomeSheet::IncomeSheet(engine::Session& session, QWidget* parent)
    : DaySheetWindow(session, engine::SheetKind::Income, parent)
{
}

int EditIncomeRecord(engine::Session& session, const QString& dateText, const QString& personName,
                     const QString& recordId, QWidget* parent)
{
    return RunDaySheetForEdit(new IncomeSheet(session), dateText, personName, recordId, parent);
}

} // namespace ui
