/*
 * Makes TFearning a DaySheetForm of kind Income and opens a newly made one for one stored record.
 */
#include "ui/ledger/earning.h"

namespace ui {

TFearning::TFearning(QWidget* parent) : DaySheetForm(engine::SheetKind::Income, parent) {}

int ShowEarningForEdit(const QString& dateText, const QString& personName, const QString& recordId, QWidget* parent)
{
    return RunDaySheetForEdit(new TFearning, dateText, personName, recordId, parent);
}

} // namespace ui
