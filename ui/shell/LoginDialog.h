// LoginDialog: the login dialog, shown at start-up and after logging out.
#pragma once
#include "engine/shell/Login.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace engine {
class Database;
class Session;
} // namespace engine

namespace ui {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // waitForDatabase runs once before the first query (start-up joins the
    // schema upgrade there, so the two never share the connection).
    LoginDialog(engine::Database& db, std::function<void()> waitForDatabase, QWidget* parent = nullptr);

    const engine::LoggedInUser& confirmedUser() const { return m_user; }
    int attempts() const { return m_attempts; }
    bool hintAreaOpen() const;

    QLineEdit* codeEdit() const { return m_code; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* answerEdit() const { return m_answer; }
    QPushButton* loginButton() const { return m_login; }
    QPushButton* exitButton() const { return m_exit; }
    QPushButton* forgotButton() const { return m_forgot; }
    QPushButton* confirmAnswerButton() const { return m_confirmAnswer; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* questionLabel() const { return m_question; }
    QLabel* answerLabel() const { return m_answerLabel; }
    QTimer* hintTimer() const { return m_timer; }

    static QString initialHint();
    static constexpr int DialogWidth = 295;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void logIn();
    void toggleHintArea();
    void confirmAnswer();
    void restoreHint();

private:
    void ensureDatabaseReady();
    void fitHeight();
    void showHint(const QString& text);

    engine::Database& m_db;
    std::function<void()> m_waitForDatabase;
    engine::LoggedInUser m_user;
    engine::AdminHint m_admin;
    int m_attempts = 0;

    QLineEdit* m_code;
    QLineEdit* m_password;
    QPushButton* m_login;
    QPushButton* m_exit;
    QLabel* m_hint;
    QPushButton* m_forgot;
    QWidget* m_hintArea;
    QLabel* m_question;
    QLabel* m_answerLabel;
    QLineEdit* m_answer;
    QPushButton* m_confirmAnswer;
    QTimer* m_timer;
};

// Creates the dialog, applies the stored skin, shows it modally and returns
// whether a user was confirmed; the user goes into the session's CurrentUser.
bool RunLogin(engine::Session& session, std::function<void()> waitForDatabase = {}, QWidget* parent = nullptr);

} // namespace ui
