// AccountCardDialog: the account card ("银行信息卡片"), a modal dialog for the
// descriptive data of one account: names, number, opener, holder, payable
// flag and remark. Its balance is never changed here.
#pragma once
#include "engine/masterdata/BankAccounts.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class AccountCardDialog : public QDialog {
    Q_OBJECT
public:
    // Writes the card when the user confirms; an engine::Error keeps the card
    // open with "保存失败..." and the reason.
    using Saver = std::function<void(const engine::BankAccountCard&)>;

    // isNew: a new account (its names are checked for duplicates on leaving).
    AccountCardDialog(engine::Session& session, const engine::BankAccountCard& card, bool isNew,
                      QWidget* parent = nullptr);

    void setSaver(Saver saver) { m_saver = std::move(saver); }
    bool isNewAccount() const { return m_isNew; }
    engine::BankAccountCard editedCard() const;

    QLineEdit* bankNameEdit() const { return m_bankName; }
    QLineEdit* shortNameEdit() const { return m_shortName; }
    QLineEdit* cardEdit() const { return m_card; }
    QLineEdit* openerEdit() const { return m_opener; }
    QComboBox* holderCombo() const { return m_holder; }
    QLineEdit* remarkEdit() const { return m_remark; }
    QCheckBox* payableCheck() const { return m_payable; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Chooses the holder by name; false when it is not in the list.
    bool selectHolder(const QString& name);

    // "确  定": the checks in order, then the save.
    bool confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    engine::Session& m_session;
    engine::BankAccountCard m_opened;
    bool m_isNew;
    Saver m_saver;
    std::vector<engine::AccountHolder> m_holders;

    QLineEdit* m_bankName = nullptr;
    QLineEdit* m_shortName = nullptr;
    QLineEdit* m_card = nullptr;
    QLineEdit* m_opener = nullptr;
    QComboBox* m_holder = nullptr;
    QLineEdit* m_remark = nullptr;
    QCheckBox* m_payable = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ui
