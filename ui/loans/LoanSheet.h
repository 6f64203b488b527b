// LoanSheet: the loan registration sheet, money a household member borrowed
// ("借入登记单", window "Fborrowloan_1") or lent ("借出登记单", "Fborrowloan_2").
// Each line is one loan: amount, account, day, planned repayment day, person
// and remark. Saving hands the lines to engine::PostLoanSheet, which stores
// each as a JRH/JCH ledger line and moves the account's balance and its
// borrowed or lent total; a day loaded with 修改 (its open loans) is replaced
// as a whole, or only the one loan the sheet was opened for.
//
// The window keeps the lists it offers (accounts and people); the rules, the
// checks and the writing are the engine's.
#pragma once
#include "engine/loans/LoanSheets.h"
#include "ui/kit/EntrySheetFrame.h"
#include "ui/kit/SheetColumns.h"

#include <vector>

namespace engine {
class Session;
}

namespace ui {

class LoanSheet : public EntrySheetFrame {
    Q_OBJECT
public:
    // Model columns; the hidden ones carry the stored number, the repaid part,
    // the recorder, the ids of the shown account and person, and the contact.
    enum Column {
        ColRmoney, ColBankId, ColRdate, ColPaydate, ColCustomer, ColRemark, ColRecordId, ColRepaid, ColUserId,
        ColBankKey, ColCustomerId, ColLinkid, ColLinkman, ColumnCount
    };

    LoanSheet(engine::Session& session, engine::LoanMode mode, QWidget* parent = nullptr);

    engine::LoanMode mode() const { return m_mode; }

    // A new empty sheet dated today.
    void resetSheet();
    // 修改: loads the open loans of the header date (only RecordIdFilter when
    // set). True when any was found.
    bool loadForModification() override;
    // 保存: checks and posts the sheet; true when it was written (the sheet is
    // then new again).
    bool save() override;

    // The sheet as the engine sees it.
    engine::LoanSheet gatherSheet() const;

private:
    void loadLists();
    void onCellEdited(int row, int column);

    engine::Session& m_session;
    engine::LoanMode m_mode;
    SheetTable<engine::LoanLine> m_table;
    std::vector<engine::NamedId> m_accounts;
    std::vector<engine::NamedId> m_people;
};

} // namespace ui
