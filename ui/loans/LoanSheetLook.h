// What the loan and repayment sheets share: their wording per mode, their look
// (the ledger sheets' font, pictures and grid menu) and the last steps of 保存.
#pragma once
#include "engine/loans/LoanSheets.h"
#include "ui/kit/EntrySheetFrame.h"

#include <functional>
#include <optional>
#include <string>

namespace ui {

// The captions of one kind of sheet: borrowing or lending, loans or repayments.
struct LoanTexts {
    QString caption;      // window and title panel
    QString personLabel;  // the header's person field
    QString amount, account, date, person;   // column titles
};
const LoanTexts& LoanTextsOf(engine::LoanMode mode, bool repayment);

EntrySheetLook LoanSheetLookOf(const LoanTexts& texts, int firstColumn, int sumColumn, int remarkColumn);

// The end of 保存, once the line in edit is stored and the sheet gathered: a
// refusal of the sheet is shown; else post runs through RunEngineAction, and
// on success the sheet says "记录保存成功！" and reports posted(). True when
// the sheet was written.
bool PostGatheredSheet(EntrySheetFrame* sheet, const std::optional<std::string>& refusal,
                       const std::function<void()>& post);

} // namespace ui
