/*
 * Makes the expense day sheet a DaySheetWindow of kind Expense, and opens a newly made one for one
 * stored record through RunDaySheetForEdit.
 */
#include "ui/ledger/ExpenseSheet.h"

namespace ui {

ExpenseSheet::ExpenseSheet(engine::Session& session, QWidget* parent)
    : DaySheetWindow(session, engine::SheetKind::Expense, parent)
{
}

int EditExpenseRecord(engine::Session& session, const QString& dateText, const QString& personName,
                      const QString& recordId, QWidget* parent)
{
    return RunDaySheetForEdit(new ExpenseSheet(session), dateText, personName, recordId, parent);
}

} // namespace ui
