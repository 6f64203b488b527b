// BalanceAdjustmentDialog: the balance adjustment dialog ("帐户余额调整单"). Shows one
// account and its balance and takes the amount by which the balance is raised
// (negative: lowered) and the day of the adjustment. It writes nothing; the
// account list posts the adjustment.
#pragma once
#include "engine/masterdata/BankAccounts.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class BalanceAdjustmentDialog : public QDialog {
    Q_OBJECT
public:
    explicit BalanceAdjustmentDialog(const engine::BankAccountCard& account, QWidget* parent = nullptr);

    // Valid after the dialog was accepted.
    engine::Money amount() const { return m_amount; }
    // "yyyy-mm-dd".
    QString date() const;

    QLineEdit* increaseEdit() const { return m_increase; }
    QLabel* currentLabel() const { return m_current; }
    QLabel* afterLabel() const { return m_after; }
    QDateEdit* dateEdit() const { return m_date; }
    QPushButton* okButton() const { return m_ok; }

    // "确  定": an amount that is not a number keeps the dialog open.
    bool confirm();

private:
    void updateAfter(const QString& text);

    engine::BankAccountCard m_account;
    engine::Money m_amount;
    QLineEdit* m_increase = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_after = nullptr;
    QDateEdit* m_date = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace ui
