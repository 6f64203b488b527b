// TFBankDoc: the accounts window in its two modes. Maintenance ("银行资料维护"):
// add, change, delete or retire accounts and adjust a balance. Balance query
// ("银行帐户余额"): the balances with their sums, read-only; a user without
// advanced or viewing rights sees only the accounts they hold.
#pragma once
#include "engine/masterdata/BankAccounts.h"

#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace ui {

class DataGrid;
class GridModel;

class TFBankDoc : public QWidget {
    Q_OBJECT
public:
    enum Column {
        ColBankId, ColBankName, ColShortName, ColBankCard, ColBankUser, ColRMoney, ColBorrow, ColLoan,
        ColOwner, ColUserName, ColIskzf, ColRemark, ColumnCount
    };

    explicit TFBankDoc(engine::BankListMode mode, QWidget* parent = nullptr);

    engine::BankListMode mode() const { return m_mode; }
    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    QLabel* titleLabel() const { return m_title; }
    // Toolbar actions by object name: "TBAdd", "TBChange", "TBDelete",
    // "TBRefresh", "TBAdjust" (maintenance) or "TBDetail" (balance query),
    // "TBExport", "TBPrint", "TBCalc", "TBClose"; pop-up: "PMChange", "PMAdd".
    QAction* action(const QString& name) const;
    QMenu* popupMenu() const { return m_popup; }

    void reload();
    bool selectAccount(const QString& bankId);
    QString currentBankId() const;
    // The listed account of the current row, or nullptr.
    const engine::BankAccountRow* currentAccount() const;

    void addAccount();
    // Change acts as add when no account is selected (an empty list).
    void changeAccount();
    void deleteAccount();
    void adjustBalance();
    void exportList();
    void printList();

private:
    void setupColumns();

    engine::BankListMode m_mode;
    std::vector<engine::BankAccountRow> m_rows;
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QLabel* m_title = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace ui
