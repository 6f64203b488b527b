/*
 * Builds the bank account card dialog and turns its fields back into a card. The constructor fills
 * the edits from the given card, loads the holders and picks one by id, then by name. It also
 * wires Enter navigation, the input method and duplicate checks on name and short name for new
 * cards. confirm() rebuilds the card with editedCard(), lets engine::CheckBankAccountCard judge it
 * and moves focus to the field it names. A valid card goes to the saver when one is set, and the
 * dialog is accepted only if that save succeeds.
 */
#include "ui/masterdata/AccountCardDialog.h"

#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A required field's caption carries a red "*".
QLabel* requiredLabel(const QString& caption)
{
    // Rich text, so the asterisk alone shows in red.
    auto* l = new QLabel(caption + QStringLiteral("<font color='#c00000'>*</font>"));
    l->setTextFormat(Qt::RichText);
    return l;
}

} // namespace

AccountCardDialog::AccountCardDialog(engine::Session& session, const engine::BankAccountCard& card, bool isNew,
                                     QWidget* parent)
    : QDialog(parent), m_session(session), m_opened(card), m_isNew(isNew)
{
    setObjectName(QStringLiteral("FBankCard"));
    setWindowTitle(QStringLiteral("银行信息卡片"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    m_bankName = NewCardEdit("Edit1", card.BankName);
    m_shortName = NewCardEdit("Edit5", card.ShortName);
    m_card = NewCardEdit("Edit2", card.BankCard);
    m_opener = NewCardEdit("Edit3", card.BankUser);
    m_holder = new QComboBox;
    m_holder->setObjectName(QStringLiteral("ComboBox1"));
    m_remark = NewCardEdit("Edit4", card.Remark);
    m_payable = new QCheckBox(QStringLiteral("是否可支付"));
    m_payable->setObjectName(QStringLiteral("CheckBox1"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(7);
    form->addRow(requiredLabel(QStringLiteral("开户行帐户名称：")), m_bankName);
    form->addRow(requiredLabel(QStringLiteral("帐户简称：")), m_shortName);
    form->addRow(QStringLiteral("帐号/卡号："), m_card);
    form->addRow(QStringLiteral("开户人："), m_opener);
    form->addRow(QStringLiteral("持有人："), m_holder);
    form->addRow(QStringLiteral("备  注："), m_remark);
    form->addRow(QString(), m_payable);

    QHBoxLayout* buttons = NewOkCancelRow(m_ok, m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Holders: "所有" (every person, id "%") first, then each person; each
    // entry carries its id.
    try {
        // When the holders cannot be read, the message is shown and the combo stays empty.
        m_holders = engine::ListAccountHolders(m_session.connection());
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    for (const auto& h : m_holders) m_holder->addItem(Utf8(h.name), Utf8(h.id));
    // The id is tried first; if it is empty or absent, the name is tried. When neither is found,
    // index stays -1 and no holder is selected.
    int index = card.OwnerId.empty() ? -1 : m_holder->findData(Utf8(card.OwnerId));
    if (index < 0 && !card.OwnerName.empty()) index = m_holder->findText(Utf8(card.OwnerName));
    m_holder->setCurrentIndex(index);

    // The cash account is always payable.
    const bool cash = engine::IsCashAccount(card.BankId);
    // Cash shows as checked whatever Iskzf says, and its box cannot be changed.
    m_payable->setChecked(cash || card.Iskzf);
    m_payable->setEnabled(!cash);

    // The filter lets eventFilter turn Enter into field-to-field moves.
    for (QLineEdit* e : {m_bankName, m_card, m_opener, m_remark, m_shortName}) e->installEventFilter(this);
    // The card number is left out, so only the text fields switch the input method.
    for (QLineEdit* e : {m_bankName, m_opener, m_remark, m_shortName})
        OnFocusIn(e, [e] { ActivatePreferredIme(e); });
    // Builds a check for one edit. It stays silent for existing cards, gives the engine's message
    // when a new value is taken, and reports an engine error as the message itself.
    auto duplicateCheck = [this](std::string (*check)(engine::Database&, const std::string&), QLineEdit* edit) {
        return [this, check, edit]() -> QString {
            if (!m_isNew) return {};
            try {
                return Utf8(check(m_session.connection(), Std(edit->text())));
            } catch (const engine::Error& e) {
                return Utf8(e.what());
            }
        };
    };
    InstallLeaveCheck(m_bankName, m_cancel, duplicateCheck(&engine::CheckNewBankName, m_bankName));
    InstallLeaveCheck(m_shortName, m_cancel, duplicateCheck(&engine::CheckNewShortName, m_shortName));

    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_bankName->setFocus();
}

bool AccountCardDialog::selectHolder(const QString& name)
{
    const int index = m_holder->findText(name);
    // An unknown name returns false and leaves the current holder as it was.
    if (index < 0) return false;
    m_holder->setCurrentIndex(index);
    return true;
}

engine::BankAccountCard AccountCardDialog::editedCard() const
{
    // Starting from the opened card keeps fields the form does not show, such as BankId.
    engine::BankAccountCard c = m_opened;
    c.BankName = Std(m_bankName->text());
    c.ShortName = Std(m_shortName->text());
    c.BankCard = Std(m_card->text());
    c.BankUser = Std(m_opener->text());
    c.Remark = Std(m_remark->text());
    c.OwnerName = Std(m_holder->currentText());
    // With no holder chosen, OwnerId is empty, while OwnerName takes the combo's current text.
    c.OwnerId = m_holder->currentIndex() < 0 ? std::string() : Std(m_holder->currentData().toString());
    c.Iskzf = m_payable->isChecked();
    return c;
}

bool AccountCardDialog::confirm()
{
    const engine::BankAccountCard edited = editedCard();
    const engine::BankCardCheck check = engine::CheckBankAccountCard(edited);
    if (!check.ok) {
        MessageService::information(this, Utf8(check.message));
        switch (check.focus) {
        case engine::BankCardField::BankName: m_bankName->setFocus(); break;
        case engine::BankCardField::ShortName: m_shortName->setFocus(); break;
        case engine::BankCardField::Owner: m_holder->setFocus(); break;
        case engine::BankCardField::None: break;
        }
        return false;
    }
    // With no saver set, a valid card is accepted without saving; when the save fails, the dialog
    // stays open.
    if (m_saver && !RunEngineAction(this, [&] { m_saver(edited); })) return false;
    accept();
    return true;
}

bool AccountCardDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is swallowed in every filtered edit, so it never triggers the OK button from a
        // field.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter walks name -> number -> opener -> remark -> short name ->
            // number, once the account name is there.
            QLineEdit* next = nullptr;
            if (watched == m_bankName) next = m_card;
            else if (watched == m_card) next = m_opener;
            else if (watched == m_opener) next = m_remark;
            else if (watched == m_remark) next = m_shortName;
            else if (watched == m_shortName) next = m_card;
            // With an empty account name, Enter leaves focus where it is: in the number box it
            // stays put until a name is typed.
            if (next && !m_bankName->text().trimmed().isEmpty()) next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ui
