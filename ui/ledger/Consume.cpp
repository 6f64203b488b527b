/*
 * TFConsume is the expense kind of the day sheet. ShowConsumeForEdit runs one in the modal edit of
 * a stored record.
 */
#include "ui/ledger/Consume.h"

namespace ui {

TFConsume::TFConsume(QWidget* parent) : DaySheetForm(engine::SheetKind::Expense, parent) {}

int ShowConsumeForEdit(const QString& dateText, const QString& personName, const QString& recordId, QWidget* parent)
{
    return RunDaySheetForEdit(new TFConsume, dateText, personName, recordId, parent);
}

} // namespace ui
