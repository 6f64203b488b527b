// TransferSheet: the bank transfer sheet ("银行转账单", window "FBankCount").
// One sheet holds the transfers of one day; each line moves an amount from one
// of the household's accounts to another. Saving hands the lines to
// engine::PostTransferSheet, which stores each line as a pair of BCK ledger
// lines and moves both balances; a day loaded with 修改 is replaced as a whole
// (or only the one pair the sheet was opened for), and every saved pair gets
// two new numbers.
//
// The window keeps the lists it offers (accounts and people, names carrying
// their ids); the rules, the checks and the writing are the engine's.
#pragma once
#include "engine/ledger/TransferPosting.h"
#include "ui/kit/EntrySheetFrame.h"
#include "ui/kit/SheetColumns.h"

#include <vector>

namespace engine {
class Session;
}

namespace ui {

class TransferSheet : public EntrySheetFrame {
    Q_OBJECT
public:
    // Model columns; the hidden ones carry ids and the loaded description.
    enum Column {
        ColFromBank, ColToBank, ColFromBankId, ColToBankId, ColRecordType, ColRmoney, ColRdate, ColUserId,
        ColCustomer, ColRemark, ColCustomerId, ColumnCount
    };

    explicit TransferSheet(engine::Session& session, QWidget* parent = nullptr);

    // Account names of the pick lists, in list order.
    QStringList accountNames() const { return NamesOf(m_accounts); }

    // A new empty sheet dated today (warns when fewer than two accounts exist).
    void resetSheet();
    // 修改: loads the transfers of the header date (only the pair of
    // RecordIdFilter when set). True when any was found.
    bool loadForModification() override;
    // 保存: checks and posts the sheet; true when it was written (the sheet is
    // then new again).
    bool save() override;

    // The sheet as the engine sees it (rows without accounts and amount are left out).
    engine::TransferSheet gatherSheet() const;

protected:
    bool hasLinesToKeep() const override { return !gatherSheet().lines.empty(); }

private:
    void loadLists();
    void onCellEdited(int row, int column);
    void fillLineDefaults(int row);

    engine::Session& m_session;
    SheetTable<engine::TransferLine> m_table;
    std::vector<engine::NamedId> m_accounts;
    std::vector<engine::NamedId> m_people;
};

// The sheet for one stored transfer, opened by the flow list: a separate modal
// window dated dateText ("yyyy-mm-dd") with the person selected, loaded for
// the pair that recordId (either line of it) belongs to, 修改 disabled.
// Returns 1 when the window has been closed.
int EditTransferRecord(engine::Session& session, const QString& dateText, const QString& personName,
                       const QString& recordId, QWidget* parent = nullptr);

} // namespace ui
