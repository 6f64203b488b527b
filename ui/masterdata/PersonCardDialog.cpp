/*
 * Builds an editable form for one PersonCard and turns the fields back into a card for the engine
 * to check and save. The constructor fills the edits from the card, then asks
 * engine::PersonCardOptions which rights and hint rows to show, check and enable. Toggling the
 * admin box re-evaluates whether the query row is shown. The password field is guarded twice:
 * eventFilter passes typed keys to filterPasswordKey, and textEdited sends all other input to
 * dropInvalidPasswordText. confirm runs editedCard, CheckPersonCard, the saver and
 * LoginChangeMessage in that order, then accepts; any failure along the way keeps the dialog open.
 */
#include "ui/masterdata/PersonCardDialog.h"

#include "engine/Error.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/Text.h"

#include <QApplication>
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

// Returns true only when every character is ASCII and accepted by IsPasswordCharacter, so empty
// text counts as valid. The test for codes above 127 comes before the cast, so a wide character
// can never shrink into an allowed byte.
bool isPasswordText(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 127 || !engine::IsPasswordCharacter(static_cast<char>(c.unicode()))) return false;
    return true;
}

} // namespace

PersonCardDialog::PersonCardDialog(engine::Session& session, const engine::PersonCard& card, int editionLevel,
                                   QWidget* parent)
    : QDialog(parent), m_session(session), m_opened(card), m_user(session.CurrentUser), m_editionLevel(editionLevel),
      m_isNew(card.UserCode.empty())
{
    setObjectName(QStringLiteral("Fzhycard"));
    setWindowTitle(QStringLiteral("人员信息卡片"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    m_code = NewCardEdit("ECode", card.UserCode);
    m_name = NewCardEdit("EName", card.UserName);
    m_password = NewCardEdit("EPassword", card.Password);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_password->setMaxLength(engine::MaxPasswordLength);
    m_relation = NewCardEdit("ERelation", card.Relation);
    m_birthday = NewCardEdit("EBirthday", card.Birthday);
    m_sex = new QComboBox;
    m_sex->setObjectName(QStringLiteral("CBSex"));
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // If SexId matches neither item, findText gives -1 and the combo shows no choice, so
    // editedCard later writes an empty SexId.
    m_sex->setCurrentIndex(m_sex->findText(Utf8(card.SexId)));
    m_admin = new QCheckBox(QStringLiteral("拥有高级权限"));
    m_admin->setObjectName(QStringLiteral("CBAdmin"));
    m_rightsLabel = new QLabel(QStringLiteral("(拥有高级权限可以修改和删除其他成员的账本,否则只能修改自己的账本)"));
    m_rightsLabel->setObjectName(QStringLiteral("LRights"));
    m_rightsLabel->setWordWrap(true);
    m_rightsLabel->setStyleSheet(QStringLiteral("color: #555555;"));
    m_query = new QCheckBox(QStringLiteral("无高级权限时是否可以查看他人数据"));
    m_query->setObjectName(QStringLiteral("CBQuery"));
    m_question = NewCardEdit("EQuestion", card.PasswordQuestion);
    m_answer = NewCardEdit("EAnswer", card.PasswordAnswer);

    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setHorizontalSpacing(8);
    m_form->setVerticalSpacing(7);
    m_form->addRow(QStringLiteral("用户编号："), m_code);
    m_form->addRow(QStringLiteral(" 姓  名 ："), m_name);
    m_form->addRow(QStringLiteral("登陆密码："), m_password);
    m_form->addRow(QStringLiteral(" 关  系 ："), m_relation);
    m_form->addRow(QStringLiteral(" 生  日 ："), m_birthday);
    m_form->addRow(QStringLiteral(" 性  别 ："), m_sex);
    m_form->addRow(QString(), m_admin);
    m_form->addRow(QString(), m_rightsLabel);
    m_form->addRow(QString(), m_query);
    m_form->addRow(QStringLiteral("密码提示问题："), m_question);
    m_form->addRow(QStringLiteral("密码提示答案："), m_answer);

    QHBoxLayout* buttons = NewOkCancelRow(m_ok, m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(m_form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Rights and hint fields as the engine decides for this person and user.
    m_layout = engine::PersonCardOptions(card.UserId, m_user, editionLevel);
    // The engine can force the admin box; otherwise it shows the card's own value.
    m_admin->setChecked(m_layout.adminForced ? m_layout.adminChecked : card.Admin);
    m_admin->setEnabled(m_layout.adminEnabled);
    m_form->setRowVisible(m_admin, m_layout.adminVisible);
    m_form->setRowVisible(m_rightsLabel, m_layout.rightsLabelVisible);
    m_query->setChecked(m_layout.queryForcedOff ? false : card.Query);
    m_query->setEnabled(m_layout.queryEnabled);
    // The query row depends on both the engine's layout and the admin box as it is now. The toggle
    // handler below keeps this in step.
    m_form->setRowVisible(m_query, engine::PersonQueryVisible(m_layout, m_admin->isChecked()));
    m_form->setRowVisible(m_question, m_layout.hintVisible);
    m_form->setRowVisible(m_answer, m_layout.hintVisible);
    connect(m_admin, &QCheckBox::toggled, this,
            [this](bool on) { m_form->setRowVisible(m_query, engine::PersonQueryVisible(m_layout, on)); });

    // These four edits are watched for Enter; the password edit is also watched for its key
    // filter. Birthday, question and answer are not filtered.
    for (QLineEdit* e : {m_code, m_name, m_password, m_relation}) e->installEventFilter(this);
    // Code, password and birthday are left out, so focus does not switch input methods for them.
    for (QLineEdit* e : {m_name, m_relation, m_question, m_answer})
        OnFocusIn(e, [e] { ActivatePreferredIme(e); });
    // textEdited is not emitted by setText, so the setText inside dropInvalidPasswordText does not
    // call it again.
    connect(m_password, &QLineEdit::textEdited, this, &PersonCardDialog::dropInvalidPasswordText);
    // The check on leaving the number field applies only to a new person. It returns the engine's
    // complaint, or the text of an engine error; an empty string means no complaint.
    InstallLeaveCheck(m_code, m_cancel, [this]() -> QString {
        if (!m_isNew) return {};
        try {
            return Utf8(engine::CheckNewUserCode(m_session.connection(), Std(m_code->text())));
        } catch (const engine::Error& e) {
            return Utf8(e.what());
        }
    });

    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_code->setFocus();
}

engine::PersonCard PersonCardDialog::editedCard() const
{
    // Starting from the opened card keeps fields the form does not show, such as UserId.
    engine::PersonCard c = m_opened;
    c.UserCode = Std(m_code->text());
    c.UserName = Std(m_name->text());
    c.Password = Std(m_password->text());
    c.Relation = Std(m_relation->text());
    c.Birthday = Std(m_birthday->text());
    c.SexId = Std(m_sex->currentText());
    c.Admin = m_admin->isChecked();
    c.Query = m_query->isChecked();
    c.PasswordQuestion = Std(m_question->text());
    c.PasswordAnswer = Std(m_answer->text());
    return c;
}

QLineEdit* PersonCardDialog::fieldEdit(engine::PersonField field) const
{
    switch (field) {
    case engine::PersonField::UserCode: return m_code;
    case engine::PersonField::UserName: return m_name;
    case engine::PersonField::Password: return m_password;
    case engine::PersonField::None: break;
    }
    // None gives no edit, so confirm then shows the message without moving focus.
    return nullptr;
}

bool PersonCardDialog::confirm()
{
    const engine::PersonCard edited = editedCard();
    engine::PersonCardCheck check;
    try {
        // An engine error during the check is shown, and the card stays open.
        check = engine::CheckPersonCard(m_session.connection(), edited);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return false;
    }
    if (!check.ok) {
        MessageService::information(this, Utf8(check.message));
        if (QLineEdit* field = fieldEdit(check.focus)) {
            field->setFocus();
            field->selectAll();
        }
        return false;
    }
    // Without a saver nothing is written, but the card is still accepted. A saver failure reported
    // by RunEngineAction keeps the card open.
    if (m_saver && !RunEngineAction(this, [&] { m_saver(edited); })) return false;
    // The message compares the opened and edited cards and is shown only when it is not empty.
    const std::string changed = engine::LoginChangeMessage(m_opened, edited);
    if (!changed.empty()) MessageService::information(this, Utf8(changed));
    accept();
    return true;
}

bool PersonCardDialog::filterPasswordKey(QKeyEvent* event)
{
    // Keys with Ctrl, Alt or Meta pass through, so shortcuts such as paste still work. Pasted text
    // is then checked by dropInvalidPasswordText.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = event->text();
    // Keys without a character (arrows, Delete) and control keys (Backspace,
    // Enter, Tab, Esc) keep their meaning.
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f) return false;
    if (isPasswordText(text)) return false;
    QApplication::beep();
    MessageService::information(this, Utf8(engine::PasswordCharactersMessage));
    // Returning true consumes the key, so the refused character never reaches the edit.
    return true;
}

void PersonCardDialog::dropInvalidPasswordText(const QString& text)
{
    // What arrives other than by typing (pasting, an input method) obeys the
    // same characters.
    if (isPasswordText(text)) return;
    // Allowed characters are kept in their order, so a text with one refused character in the
    // middle loses only that character.
    QString kept;
    for (QChar c : text)
        if (isPasswordText(QString(c))) kept += c;
    m_password->setText(kept);
    QApplication::beep();
    MessageService::information(this, Utf8(engine::PasswordCharactersMessage));
}

bool PersonCardDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The password filter runs before the Enter check, so a refused key is consumed first.
        if (watched == m_password && filterPasswordKey(key)) return true;
        // Enter in these edits is always consumed and never reaches a button. Focus moves on only
        // when the number is filled in; otherwise the key is ignored.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on, once the user number is there.
            if (!m_code->text().trimmed().isEmpty()) focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ui
