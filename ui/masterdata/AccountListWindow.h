// The accounts window in its two modes. Maintenance ("银行资料维护"): add,
// change, delete or retire accounts and adjust a balance. Balance query
// ("银行帐户余额"): the balances with their sums, read-only; a user without
// advanced or viewing rights sees only the accounts they hold.
#pragma once
#include "engine/masterdata/BankAccounts.h"
#include "ui/kit/ListWindowFrame.h"

#include <vector>

namespace engine {
class Session;
}

namespace ui {

class AccountListWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column {
        ColBankId, ColBankName, ColShortName, ColBankCard, ColBankUser, ColRMoney, ColBorrow, ColLoan,
        ColOwner, ColUserName, ColIskzf, ColRemark, ColumnCount
    };

    // Toolbar actions by object name: "TBAdd", "TBChange", "TBDelete",
    // "TBRefresh", "TBAdjust" (maintenance) or "TBDetail" (balance query),
    // "TBExport", "TBPrint", "TBCalc", "TBClose"; pop-up (maintenance):
    // "PMChange", "PMAdd".
    AccountListWindow(engine::Session& session, engine::BankListMode mode, QWidget* parent = nullptr);

    engine::BankListMode mode() const { return m_mode; }
    // The listed account of the current row, or nullptr.
    const engine::BankAccountRow* currentAccount() const;
    // "查看明细(&M)" and a double click (mode 2): the current account's flow.
    void showFlow();

    void addAccount();
    // Change acts as add when no account is selected (an empty list).
    void changeAccount();
    void deleteAccount();
    void adjustBalance();

protected:
    std::vector<QVariantList> loadRows() override;

private:
    // Opens the account card; on OK the card is saved and the list shows it.
    void openCard(const engine::BankAccountCard& account, bool isNew);

    engine::Session& m_session;
    engine::BankListMode m_mode;
    std::vector<engine::BankAccountRow> m_rows;
};

} // namespace ui
