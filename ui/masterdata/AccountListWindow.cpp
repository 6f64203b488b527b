/*
 * Shows the bank accounts in a ListWindowFrame in one of two modes; the mode picks the columns,
 * the toolbar commands and whether the money columns are summed in a footer. loadRows reads the
 * accounts through the engine into m_rows and turns each into a grid row, and currentAccount maps
 * the grid's current id back to that cached row, so every command acts on the account as last
 * loaded. Changes go through AccountCardDialog with a saver that calls SaveBankAccount;
 * adjustments go through BalanceAdjustmentDialog and then PostBalanceAdjustment. After each
 * successful write the list is reloaded and the touched account selected again.
 */
#include "ui/masterdata/AccountListWindow.h"

#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/MessageService.h"
#include "ui/masterdata/AccountCardDialog.h"
#include "ui/masterdata/BalanceAdjustmentDialog.h"
#include "ui/queries/FlowOpeners.h"
#include "ui/kit/Text.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Fonts.h"

#include <QAction>

namespace ui {

namespace {

// Maintenance shows the payable flag and hides the amounts; the balance query
// the other way round.
std::vector<GridColumn> accountColumns(engine::BankListMode mode)
{
    const bool maintenance = mode == engine::BankListMode::Maintenance;
    // Each money column is built the same way and hidden only in maintenance, so the amounts
    // appear only in the balance query.
    auto money = [maintenance](const char* key, const char* title) {
        GridColumn c = GridColumn::money(QString::fromLatin1(key), QString::fromUtf8(title), 12);
        c.hidden = maintenance;
        return c;
    };
    // The payable flag is the reverse: visible only in maintenance.
    GridColumn payable = GridColumn::check(QStringLiteral("Iskzf"), QStringLiteral("是否可支付"), 6);
    payable.hidden = !maintenance;
    // The order of this list has to match the Column enum, since rows and footer sums address
    // cells by those positions, e.g. ColRMoney is the sixth entry, "RMoney".
    return {GridColumn::hiddenField(QStringLiteral("BankId")),
            GridColumn::text(QStringLiteral("BankName"), QStringLiteral("开户行帐户名称"), 28),
            GridColumn::text(QStringLiteral("ShortName"), QStringLiteral("帐户简称"), 18),
            GridColumn::text(QStringLiteral("BankCard"), QStringLiteral("帐号/卡号"), 26),
            GridColumn::text(QStringLiteral("BankUser"), QStringLiteral("开户人"), 10),
            money("RMoney", "帐户余额"), money("Borrow", "借入金额"), money("Loan", "借出金额"),
            GridColumn::hiddenField(QStringLiteral("Owner")),
            GridColumn::text(QStringLiteral("UserName"), QStringLiteral("持有人"), 10), payable,
            GridColumn::text(QStringLiteral("Remark"), QStringLiteral("备  注"), 28)};
}

} // namespace

AccountListWindow::AccountListWindow(engine::Session& session, engine::BankListMode mode, QWidget* parent)
    : ListWindowFrame(accountColumns(mode), ColBankId, ColBankName, parent), m_session(session), m_mode(mode)
{
    const bool maintenance = mode == engine::BankListMode::Maintenance;
    setWindowTitle(Utf8(engine::BankListCaption(mode)));
    setFont(ProgramFont());
    // Several rows can be selected, but every command below reads only the current row through
    // currentId.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_MODIF,BMP_DEL,BMP_QUERY,BMP_ADJUST,BMP_EXCEL,BMP_PRINT,"
                                                 "BMP_CALC,BMP_EXIT"));
    // resize pads with empty icons when fewer images were loaded, so indexes 0 to 8 below are
    // always valid.
    icons.resize(9);
    if (maintenance) {
        // Index 3 stays unused in maintenance and index 4 serves "余额调整" here and "查看明细" in the
        // query, so both modes share one image list.
        addToolAction(QStringLiteral("增加(&S)"), icons[0], QStringLiteral("TBAdd"), [this] { addAccount(); });
        addToolAction(QStringLiteral("修改(&U)"), icons[1], QStringLiteral("TBChange"), [this] { changeAccount(); });
        addToolAction(QStringLiteral("删除(&D)"), icons[2], QStringLiteral("TBDelete"), [this] { deleteAccount(); });
        addToolAction(QStringLiteral("余额调整(&G)"), icons[4], QStringLiteral("TBAdjust"), [this] { adjustBalance(); });
        setRecordActions([this] { changeAccount(); }, [this] { addAccount(); });
    } else {
        // The current id is read before the reload, so the same account is selected again
        // afterwards.
        addToolAction(QStringLiteral("刷新(&R)"), icons[3], QStringLiteral("TBRefresh"),
                      [this] { reloadAndSelect(currentId()); });
        addToolAction(QStringLiteral("查看明细(&M)"), icons[4], QStringLiteral("TBDetail"), [this] { showFlow(); });
        connect(grid(), &QAbstractItemView::doubleClicked, this, [this] { showFlow(); });
        setFooterSums(ColBankName, QStringLiteral("合计:"), {ColRMoney, ColBorrow, ColLoan});
    }
    addExportAction(icons[5]);
    addPrintAction(icons[6]);
    addCalculatorAction(icons[7]);
    addCloseAction(icons[8]);
    showTitlePanel();
    // The first load runs only after all actions exist.
    reload();
}

std::vector<QVariantList> AccountListWindow::loadRows()
{
    // An exception from ListBankAccounts leaves m_rows empty rather than holding the previous
    // accounts.
    m_rows.clear();   // a list that cannot be read keeps no stale accounts
    m_rows = engine::ListBankAccounts(m_session.connection(), m_mode, m_session.CurrentUser).rows;
    std::vector<QVariantList> rows;
    rows.reserve(m_rows.size());
    // Values go in Column order; Owner keeps the holder's id in a hidden column and OwnerName
    // fills "持有人".
    for (const auto& r : m_rows)
        rows.push_back({Utf8(r.BankId), Utf8(r.BankName), Utf8(r.ShortName), Utf8(r.BankCard), Utf8(r.BankUser),
                        QVariant::fromValue(r.RMoney), QVariant::fromValue(r.Borrow), QVariant::fromValue(r.Loan),
                        Utf8(r.Owner), Utf8(r.OwnerName), r.Iskzf, Utf8(r.Remark)});
    return rows;
}

// The flow of the current account, every person's lines tied through the
// account's holder.
void AccountListWindow::showFlow()
{
    const engine::BankAccountRow* row = currentAccount();
    if (!row) return;
    // The account is handed over by its short name, with the holder flag set so the flow spans
    // every person's lines.
    ShowFlowModal(m_session, FlowMode::AccountDetail, QString(), QString(), /*byHolder*/ true, {}, Utf8(row->ShortName),
                  this);
}

// A linear search of m_rows by the grid's id; the pointer stays valid only until the next loadRows
// replaces m_rows.
const engine::BankAccountRow* AccountListWindow::currentAccount() const
{
    const std::string id = Std(currentId());
    if (id.empty()) return nullptr;
    for (const auto& r : m_rows)
        if (r.BankId == id) return &r;
    return nullptr;
}

// The dialog is local and modal; its saver captures the connection by reference and isNew by
// value, so it writes either an insert or an update of the same card.
void AccountListWindow::openCard(const engine::BankAccountCard& account, bool isNew)
{
    auto& db = m_session.connection();
    AccountCardDialog card(m_session, account, isNew, this);
    card.setSaver([&db, isNew](const engine::BankAccountCard& c) { engine::SaveBankAccount(db, c, isNew); });
    if (card.exec() != QDialog::Accepted) return;
    // Reselects by the id of the card that was opened, so a new account is found by the id
    // NewBankAccountCard gave it.
    reloadAndSelect(Utf8(account.BankId));
}

void AccountListWindow::addAccount()
{
    engine::BankAccountCard account;
    try {
        // An engine::Error here, for example when no new card can be made, is shown and no dialog
        // opens.
        account = engine::NewBankAccountCard(m_session.connection());
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    openCard(account, /*isNew*/ true);
}

void AccountListWindow::changeAccount()
{
    const engine::BankAccountRow* row = currentAccount();
    if (!row) {
        addAccount();
        return;
    }
    openCard(engine::BankAccountCardFromRow(*row), /*isNew*/ false);
}

// Deletion asks the engine twice at most: first without consent; on NeedsQuestion the user is
// asked and, on yes, the engine is called again with consent. Declining sets asked to false, and
// asked starts true so an answer that needs no question still goes on.
void AccountListWindow::deleteAccount()
{
    const std::string bankId = Std(currentId());
    if (bankId.empty()) return;
    auto& db = m_session.connection();
    engine::BankDeleteResult r;
    bool asked = true;
    const bool ran = RunEngineAction(this, [&] {
        r = engine::DeleteBankAccount(db, bankId, false);
        if (r.outcome != engine::BankDeleteOutcome::NeedsQuestion) return;
        asked = MessageService::confirm(this, Utf8(r.message));
        if (asked) r = engine::DeleteBankAccount(db, bankId, true);
    }, QStringLiteral("删除失败..."));
    // Nothing is reloaded when RunEngineAction returns false or when the user declined the
    // question.
    if (!ran || !asked) return;
    if (r.outcome == engine::BankDeleteOutcome::Refused) {
        MessageService::information(this, Utf8(r.message));
        return;
    }
    // Given the row the deleted account occupied, so the selection lands near it.
    reloadAfterRemoving(grid()->currentIndex().row());
}

void AccountListWindow::adjustBalance()
{
    const engine::BankAccountRow* row = currentAccount();
    if (!row) return;
    // The card is built from the cached row, so the dialog shows the balance as last loaded.
    const engine::BankAccountCard account = engine::BankAccountCardFromRow(*row);
    BalanceAdjustmentDialog dialog(account, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // An adjustment of 0 changes nothing.
    if (dialog.amount().isZero()) return;
    // The date arrives as "yyyy-MM-dd" text from the dialog.
    const engine::BalanceAdjustment adjustment{account.BankId, dialog.amount(), Std(dialog.date())};
    // When RunEngineAction returns false the list is left as it is.
    if (!RunEngineAction(this, [&] {
            engine::PostBalanceAdjustment(m_session.connection(), adjustment, m_session.CurrentUser);
        }))
        return;
    reloadAndSelect(Utf8(account.BankId));
}

} // namespace ui
