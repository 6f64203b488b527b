// The look the ledger's entry sheets share: the program font, the toolbar's
// pictures and the preferred input method for typed remarks.
#pragma once
#include "ui/kit/EntrySheetFrame.h"

namespace ui {

EntrySheetLook LedgerSheetLook(const QString& title, const QString& personLabel);

} // namespace ui
