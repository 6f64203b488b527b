// PersonCardDialog: the person card ("人员信息卡片"), a modal dialog that adds or
// changes one member of the household. The card shows the password in clear
// only in its masked field; the rules (required fields, password characters,
// duplicate numbers, rights) are the engine's.
#pragma once
#include "engine/masterdata/People.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class PersonCardDialog : public QDialog {
    Q_OBJECT
public:
    // Writes the card when the user confirms; an engine::Error keeps the card
    // open with "保存失败..." and the reason.
    using Saver = std::function<void(const engine::PersonCard&)>;

    // A card whose user number is empty is a new person's card. The rights
    // fields follow the session's current user.
    PersonCardDialog(engine::Session& session, const engine::PersonCard& card,
                     int editionLevel = engine::EditionLevel, QWidget* parent = nullptr);

    void setSaver(Saver saver) { m_saver = std::move(saver); }
    bool isNewPerson() const { return m_isNew; }
    // The card as the fields hold it now.
    engine::PersonCard editedCard() const;

    QLineEdit* codeEdit() const { return m_code; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* relationEdit() const { return m_relation; }
    QLineEdit* birthdayEdit() const { return m_birthday; }
    QComboBox* sexCombo() const { return m_sex; }
    QCheckBox* adminCheck() const { return m_admin; }
    QCheckBox* queryCheck() const { return m_query; }
    QLabel* rightsLabel() const { return m_rightsLabel; }
    QLineEdit* questionEdit() const { return m_question; }
    QLineEdit* answerEdit() const { return m_answer; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // "确  定": the checks in order, then the save, then the login message.
    bool confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterPasswordKey(QKeyEvent* event);
    void dropInvalidPasswordText(const QString& text);
    QLineEdit* fieldEdit(engine::PersonField field) const;

    engine::Session& m_session;
    engine::PersonCard m_opened;
    engine::LoggedInUser m_user;
    int m_editionLevel;
    engine::PersonCardLayout m_layout;
    bool m_isNew;
    Saver m_saver;

    QFormLayout* m_form = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_relation = nullptr;
    QLineEdit* m_birthday = nullptr;
    QComboBox* m_sex = nullptr;
    QCheckBox* m_admin = nullptr;
    QCheckBox* m_query = nullptr;
    QLabel* m_rightsLabel = nullptr;
    QLineEdit* m_question = nullptr;
    QLineEdit* m_answer = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ui
