// RepaymentSheet: the repayment sheet, money paid back on a borrowing
// ("借入还款登记单", window "Fpayoff_1") or collected on a lending
// ("借出还款登记单", "Fpayoff_2"). Its lines come from the open loans chosen in
// the document picker (the "调用借款单" column: its button, a double click or
// typing into it); each line repays one loan through the loan's account, for
// the person of the loan. Saving hands the lines to
// engine::PostRepaymentSheet, which stores each as an HJR/HJC ledger line,
// moves the account and brings the loan's remaining amount towards 0; a day
// loaded with 修改 is replaced as a whole, or only the one repayment the sheet
// was opened for.
#pragma once
#include "engine/loans/LoanSheets.h"
#include "ui/kit/EntrySheetFrame.h"
#include "ui/kit/SheetColumns.h"

#include <vector>

namespace engine {
class Session;
}

namespace ui {

class RepaymentSheet : public EntrySheetFrame {
    Q_OBJECT
public:
    // Model columns: the loan repaid ("调用借款单"), the shown fields, then the
    // hidden ones (the stored number, what the loan still owes, the ids).
    enum Column {
        ColLoan, ColRmoney, ColBankId, ColRdate, ColCustomer, ColRemark, ColRecordId, ColOutstanding, ColLoanId,
        ColUserId, ColBankKey, ColCustomerId, ColLinkid, ColLinkman, ColumnCount
    };

    RepaymentSheet(engine::Session& session, engine::LoanMode mode, QWidget* parent = nullptr);

    engine::LoanMode mode() const { return m_mode; }

    // A new empty sheet dated today.
    void resetSheet();
    // The document picker over the open loans of the mode; the chosen ones
    // replace every line of the sheet, which is new again. False when none
    // was chosen.
    bool pickLoans();
    // 修改: loads the repayments of the header date (only RecordIdFilter when
    // set). True when any was found.
    bool loadForModification() override;
    // 保存: checks and posts the sheet; true when it was written.
    bool save() override;

    engine::RepaymentSheet gatherSheet() const;

private:
    void loadLists();

    engine::Session& m_session;
    engine::LoanMode m_mode;
    SheetTable<engine::RepaymentLine> m_table;
    std::vector<engine::NamedId> m_people;
};

} // namespace ui
