// The look the ledger's entry sheets share: the program font, the toolbar's
// pictures and the preferred input method for typed remarks.
#pragma once
#include "ui/kit/EntrySheetFrame.h"

namespace ui {

EntrySheetLook LedgerSheetLook(const QString& title, const QString& personLabel);

// Shows sheet as an application-modal window of its own called name over
// parent (the main window when none is given), loaded with one stored record,
// 修改 switched off; returns once it has closed. The sheet deletes itself.
void RunSheetForRecord(EntrySheetFrame* sheet, const QString& name, const QString& dateText, const QString& personName,
                       const QString& recordId, QWidget* parent);

} // namespace ui
