/*
 * Shows the bank accounts in a plain QWidget that builds its own toolbar, title label, GridModel,
 * DataGrid and, in maintenance, a pop-up menu, reading through the session Sysvalue returns. The
 * mode chooses columns, commands and footer sums. reload fills m_rows and the model; currentBankId
 * and currentAccount map the grid's current row back to the cached account, so every command acts
 * on the data as last loaded. Add and change open TFBankCard with a saver calling SaveBankAccount,
 * delete asks the engine in two steps, and adjust opens TFBankadjust before PostBalanceAdjustment;
 * each successful write reloads and reselects the account.
 */
#include "ui/masterdata/BankDoc.h"

#include "engine/Error.h"
#include "ui/kit/CalculatorLauncher.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/ExportGridToFile.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"
#include "ui/masterdata/BankCard.h"
#include "ui/masterdata/Bankadjust.h"
#include "ui/kit/FormKit.h"
#include "ui/app/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

TFBankDoc::TFBankDoc(engine::BankListMode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    const bool maintenance = mode == engine::BankListMode::Maintenance;
    setWindowTitle(Utf8(engine::BankListCaption(mode)));
    setFont(ProgramFont());

    m_toolBar = NewFormToolBar(this);
    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_MODIF,BMP_DEL,BMP_QUERY,BMP_ADJUST,BMP_EXCEL,BMP_PRINT,"
                                                 "BMP_CALC,BMP_EXIT"));
    // resize pads with empty icons when fewer images load, so indexes 0 to 8 below are always
    // valid.
    icons.resize(9);
    // The helper captures icons by reference and is used only inside this constructor.
    auto add = [this, &icons](const char* caption, int image, const char* name) {
        return AddFormAction(m_toolBar, this, QString::fromUtf8(caption), icons[image],
                                         QString::fromLatin1(name));
    };
    // Actions of the other mode stay nullptr, so they are connected only in the matching branch
    // below.
    QAction* addAction = maintenance ? add("增加(&S)", 0, "TBAdd") : nullptr;
    QAction* changeAction = maintenance ? add("修改(&U)", 1, "TBChange") : nullptr;
    QAction* deleteAction = maintenance ? add("删除(&D)", 2, "TBDelete") : nullptr;
    QAction* refreshAction = maintenance ? nullptr : add("刷新(&R)", 3, "TBRefresh");
    // The fifth button uses image 4 in both modes but means "余额调整" or "查看明细".
    QAction* fifth = maintenance ? add("余额调整(&G)", 4, "TBAdjust") : add("查看明细(&M)", 4, "TBDetail");
    QAction* exportAction = add("导出到Excel(&E)", 5, "TBExport");
    QAction* printAction = add("打印(&P)", 6, "TBPrint");
    QAction* calcAction = add("计算器(&Q)", 7, "TBCalc");
    m_toolBar->addSeparator();
    QAction* closeAction = add("关闭(&C)", 8, "TBClose");

    m_title = new QLabel(windowTitle(), this);
    m_title->setObjectName(QStringLiteral("LTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    // Qt substitutes another family when this one is not installed.
    QFont titleFont(QStringLiteral("楷体_GB2312"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setContentsMargins(0, 8, 0, 8);

    // Must run before the layout, which adds m_grid, and before reload, which fills m_model.
    setupColumns();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_title);
    layout->addWidget(m_grid, 1);

    if (maintenance) {
        m_popup = new QMenu(this);
        auto* pmChange = m_popup->addAction(QStringLiteral("修改记录"));
        pmChange->setObjectName(QStringLiteral("PMChange"));
        auto* pmAdd = m_popup->addAction(QStringLiteral("增加记录"));
        pmAdd->setObjectName(QStringLiteral("PMAdd"));
        // The pop-up replaces the default menu; the request's position is in viewport coordinates,
        // hence the mapping through the viewport.
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
        connect(pmChange, &QAction::triggered, this, &TFBankDoc::changeAccount);
        connect(pmAdd, &QAction::triggered, this, &TFBankDoc::addAccount);
        connect(addAction, &QAction::triggered, this, &TFBankDoc::addAccount);
        connect(changeAction, &QAction::triggered, this, &TFBankDoc::changeAccount);
        connect(deleteAction, &QAction::triggered, this, &TFBankDoc::deleteAccount);
        connect(fifth, &QAction::triggered, this, &TFBankDoc::adjustBalance);
        // Double click opens the card, which turns into an add when the list is empty.
        connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { changeAccount(); });
    } else {
        // The current id is read before the reload; when that account is gone, selectAccount fails
        // and reload's own choice of row stays.
        connect(refreshAction, &QAction::triggered, this, [this] {
            const QString current = currentBankId();
            reload();
            selectAccount(current);
        });
        // An account's flow opens from here once the flow query exists; until
        // then the command is shown but cannot be used.
        fifth->setEnabled(false);
        fifth->setToolTip(QStringLiteral("帐户收支流水查询将在以后的版本中提供"));
    }
    connect(exportAction, &QAction::triggered, this, &TFBankDoc::exportList);
    connect(printAction, &QAction::triggered, this, &TFBankDoc::printList);
    connect(calcAction, &QAction::triggered, this, [this] { LaunchCalculator(this); });
    connect(closeAction, &QAction::triggered, this, [this] { CloseForm(this); });

    // The focus proxy sends focus given to this widget on to the grid.
    reload();
    setFocusProxy(m_grid);
}

// The column order has to match the Column enum, since rows and footer sums address cells by those
// positions. Money columns show only in the query, the payable flag only in maintenance.
void TFBankDoc::setupColumns()
{
    const bool maintenance = m_mode == engine::BankListMode::Maintenance;
    auto money = [maintenance](const char* key, const char* title) {
        GridColumn c = GridColumn::money(QString::fromLatin1(key), QString::fromUtf8(title), 12);
        c.hidden = maintenance;
        return c;
    };
    GridColumn payable = GridColumn::check(QStringLiteral("Iskzf"), QStringLiteral("是否可支付"), 6);
    payable.hidden = !maintenance;
    m_model = new GridModel({GridColumn::hiddenField(QStringLiteral("BankId")),
                             GridColumn::text(QStringLiteral("BankName"), QStringLiteral("开户行帐户名称"), 28),
                             GridColumn::text(QStringLiteral("ShortName"), QStringLiteral("帐户简称"), 18),
                             GridColumn::text(QStringLiteral("BankCard"), QStringLiteral("帐号/卡号"), 26),
                             GridColumn::text(QStringLiteral("BankUser"), QStringLiteral("开户人"), 10),
                             money("RMoney", "帐户余额"), money("Borrow", "借入金额"), money("Loan", "借出金额"),
                             GridColumn::hiddenField(QStringLiteral("Owner")),
                             GridColumn::text(QStringLiteral("UserName"), QStringLiteral("持有人"), 10), payable,
                             GridColumn::text(QStringLiteral("Remark"), QStringLiteral("备  注"), 28)},
                            this);
    // Read-only model plus no edit triggers: cells change only through the card and a reload.
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sums appear in the query only, labelled in the name column.
    if (!maintenance) {
        m_grid->setFooterText(ColBankName, QStringLiteral("合计:"));
        m_grid->setFooterSum(ColRMoney);
        m_grid->setFooterSum(ColBorrow);
        m_grid->setFooterSum(ColLoan);
    }
}

QAction* TFBankDoc::action(const QString& name) const
{
    // findChild searches recursively by object name and gives nullptr when none matches, e.g.
    // "TBAdd" in the balance query.
    return findChild<QAction*>(name);
}

void TFBankDoc::reload()
{
    // Cleared first so a failed read, shown as a message, leaves an empty grid instead of stale
    // accounts.
    m_rows.clear();
    try {
        m_rows = engine::ListBankAccounts(Sysvalue().connection(), m_mode, Sysvalue().CurrentUser).rows;
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    std::vector<QVariantList> rows;
    rows.reserve(m_rows.size());
    // Values go in Column order; Owner keeps the holder's id in a hidden column and OwnerName
    // fills "持有人".
    for (const auto& r : m_rows)
        rows.push_back({Utf8(r.BankId), Utf8(r.BankName), Utf8(r.ShortName), Utf8(r.BankCard), Utf8(r.BankUser),
                        QVariant::fromValue(r.RMoney), QVariant::fromValue(r.Borrow), QVariant::fromValue(r.Loan),
                        Utf8(r.Owner), Utf8(r.OwnerName), r.Iskzf, Utf8(r.Remark)});
    m_model->setRows(rows);
    // The first row becomes current only when there are rows and no row is current yet.
    if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(m_model->index(0, ColBankName));
}

bool TFBankDoc::selectAccount(const QString& bankId)
{
    // findRow gives a negative row when the id is not listed; then the selection is left
    // unchanged.
    const int row = m_model->findRow(ColBankId, bankId);
    if (row < 0) return false;
    m_grid->setCurrentIndex(m_model->index(row, ColBankName));
    m_grid->selectRow(row);
    return true;
}

QString TFBankDoc::currentBankId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) return {};
    // The id is trimmed, so an id with stray blanks still matches in currentAccount.
    return m_model->text(current.row(), ColBankId).trimmed();
}

// A linear search of m_rows; the pointer stays valid only until the next reload replaces m_rows.
const engine::BankAccountRow* TFBankDoc::currentAccount() const
{
    const std::string id = Std(currentBankId());
    if (id.empty()) return nullptr;
    for (const auto& r : m_rows)
        if (r.BankId == id) return &r;
    return nullptr;
}

void TFBankDoc::addAccount()
{
    auto& db = Sysvalue().connection();
    engine::BankAccountCard account;
    try {
        // An engine::Error here is shown and no card opens.
        account = engine::NewBankAccountCard(db);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    TFBankCard card(db, account, /*isNew*/ true, this);
    // The saver captures the connection by reference; it lives only as long as the modal card.
    card.setSaver([&db](const engine::BankAccountCard& c) { engine::SaveBankAccount(db, c, true); });
    if (card.exec() != QDialog::Accepted) return;
    reload();
    selectAccount(Utf8(account.BankId));
}

void TFBankDoc::changeAccount()
{
    const engine::BankAccountRow* row = currentAccount();
    if (!row) {
        addAccount();
        return;
    }
    auto& db = Sysvalue().connection();
    const engine::BankAccountCard account = engine::BankAccountCardFromRow(*row);
    TFBankCard card(db, account, /*isNew*/ false, this);
    card.setSaver([&db](const engine::BankAccountCard& c) { engine::SaveBankAccount(db, c, false); });
    if (card.exec() != QDialog::Accepted) return;
    reload();
    // Reselects by the id of the card as opened.
    selectAccount(Utf8(account.BankId));
}

void TFBankDoc::deleteAccount()
{
    const QString bankId = currentBankId();
    if (bankId.isEmpty()) return;
    auto& db = Sysvalue().connection();
    // The row is remembered before the reload, so the selection can stay near the removed account.
    const int row = m_grid->currentIndex().row();
    try {
        // The first call runs without consent; on NeedsQuestion the user is asked and, on yes, the
        // engine is called again with consent. An error from either call is shown and nothing is
        // reloaded.
        engine::BankDeleteResult r = engine::DeleteBankAccount(db, Std(bankId), false);
        if (r.outcome == engine::BankDeleteOutcome::NeedsQuestion) {
            if (!MessageService::confirm(this, Utf8(r.message))) return;
            r = engine::DeleteBankAccount(db, Std(bankId), true);
        }
        // A refusal is shown and the list stays as it was.
        if (r.outcome == engine::BankDeleteOutcome::Refused) {
            MessageService::information(this, Utf8(r.message));
            return;
        }
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    reload();
    // The remembered row is clamped to the new size: deleting row 4 of 5 leaves 4 rows, qMin(4, 3)
    // selects row 3, the new last row.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), ColBankName));
}

void TFBankDoc::adjustBalance()
{
    const engine::BankAccountRow* row = currentAccount();
    if (!row) return;
    // The card comes from the cached row, so the dialog shows the balance as last loaded.
    const engine::BankAccountCard account = engine::BankAccountCardFromRow(*row);
    TFBankadjust dialog(account, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // An adjustment of 0 changes nothing.
    if (dialog.amount().isZero()) return;
    try {
        engine::PostBalanceAdjustment(Sysvalue().connection(),
                                      engine::BalanceAdjustment{account.BankId, dialog.amount(), Std(dialog.date())},
                                      Sysvalue().CurrentUser);
    } catch (const engine::Error& e) {
        // The engine's reason is wrapped as a failed save, and the list is not reloaded.
        MessageService::information(this, SaveFailedText(Utf8(e.what())));
        return;
    }
    reload();
    selectAccount(Utf8(account.BankId));
}

void TFBankDoc::exportList()
{
    // The window title names the exported list.
    ExportGridToFile(this, m_grid, windowTitle());
}

void TFBankDoc::printList()
{
    // Printed landscape, with footer sums only when the grid has a footer, which is in the balance
    // query.
    PreviewGrid(this, m_grid, windowTitle(), QString(), QPageLayout::Landscape,
                m_grid->hasFooter() ? m_grid->footerTexts() : QStringList());
}

} // namespace ui
