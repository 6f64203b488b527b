/*
 * Supplies what the loan and repayment sheets share. LoanTextsOf picks one of four static caption
 * sets by mode and by the repayment flag. LoanSheetLookOf starts from the ledger sheet look and
 * sets the sheet's first, sum and remark columns. PostGatheredSheet is the last call of a sheet's
 * save, made after the sheet has been gathered and checked.
 */
#include "ui/loans/LoanSheetLook.h"

#include "ui/app/EngineAction.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/ledger/SheetLook.h"

namespace ui {

const LoanTexts& LoanTextsOf(engine::LoanMode mode, bool repayment)
{
    static const LoanTexts borrow{"借入登记单", "借 入 人：", "借入金额", "借入帐户", "借入日期", "借入人"};
    static const LoanTexts lend{"借出登记单", "借 出 人：", "借出金额", "借出帐户", "借出日期", "借出人"};
    static const LoanTexts repay{"借入还款登记单", "借 入 人：", "借入还款金额", "借入还款帐户", "借入还款日期",
                                 "借入还款人"};
    static const LoanTexts collect{"借出还款登记单", "借 出 人：", "借出还款金额", "借出还款帐户", "借出还款日期",
                                   "借出还款人"};
    // Any mode other than Borrow gets the lending captions.
    if (mode == engine::LoanMode::Borrow) return repayment ? repay : borrow;
    return repayment ? collect : lend;
}

EntrySheetLook LoanSheetLookOf(const LoanTexts& texts, int firstColumn, int sumColumn, int remarkColumn)
{
    EntrySheetLook look = LedgerSheetLook(texts.caption, texts.personLabel);
    look.firstColumn = firstColumn;
    look.sumColumn = sumColumn;
    look.imeColumn = remarkColumn;
    look.gridMenu = true;
    return look;
}

bool PostGatheredSheet(EntrySheetFrame* sheet, const std::optional<std::string>& refusal,
                       const std::function<void()>& post)
{
    if (refusal) {
        MessageService::information(sheet, Utf8(*refusal));
        return false;
    }
    // A failed post returns before posted() is emitted, so listeners only hear of sheets that were
    // written.
    if (!RunEngineAction(sheet, post)) return false;
    emit sheet->posted();
    MessageService::information(sheet, QStringLiteral("记录保存成功！"));
    return true;
}

} // namespace ui
