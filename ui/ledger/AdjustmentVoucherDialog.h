// AdjustmentVoucherDialog: the balance adjustment voucher ("余额调整单"). Opened by the
// flow list for a stored adjustment (a BTZ ledger line), it changes the line's
// date and amount; engine::ChangeBalanceAdjustment rewrites the line and moves
// the account balance by the difference in one transaction.
#pragma once
#include <QDialog>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class AdjustmentVoucherDialog : public QDialog {
    Q_OBJECT
public:
    // dateText "yyyy-mm-dd" and amountText are the stored line's date and
    // signed amount as the flow list shows them.
    AdjustmentVoucherDialog(engine::Session& session, const QString& dateText, const QString& recordId, const QString& amountText,
                 const QString& bankShortName, const QString& bankId, QWidget* parent = nullptr);

    QDateEdit* formerDate() const { return m_formerDate; }
    QDateEdit* newDate() const { return m_newDate; }
    QLineEdit* formerAmount() const { return m_formerAmount; }
    QLineEdit* newAmount() const { return m_newAmount; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* accountLabel() const { return m_account; }

    // 确 定: writes the change and closes with the result Yes (Accepted). A
    // record that is no adjustment closes without writing. A missing date or
    // an amount that is no number is refused with a message and the voucher
    // stays open; so does a failed write ("保存失败...").
    bool confirmChange();

private:
    engine::Session& m_session;
    QString m_recordId;
    QString m_bankId;
    QLabel* m_account = nullptr;
    QDateEdit* m_formerDate = nullptr;
    QDateEdit* m_newDate = nullptr;
    QLineEdit* m_formerAmount = nullptr;
    QLineEdit* m_newAmount = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the voucher modally for one stored adjustment; personName is not used.
// Returns 1 when it has been closed.
int EditBalanceAdjustment(engine::Session& session, const QString& dateText, const QString& personName, const QString& recordId,
                          const QString& amountText, const QString& bankShortName, const QString& bankId,
                          QWidget* parent = nullptr);

} // namespace ui
