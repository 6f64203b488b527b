/*
 * Implements the login dialog. The code and password are checked through engine::CheckLogin, and a
 * refusal shows in the hint line for about a second before the default text returns. From the
 * third unsuccessful attempt on, a link appears that opens the administrator's password-hint area,
 * where a correct answer can fill in the administrator's code and password. The database wait
 * passed in runs at most once, before the first database access from either path. RunLogin copies
 * the confirmed user into the session only when the dialog is accepted.
 */
#include "ui/shell/LoginDialog.h"

#include "engine/Error.h"
#include "engine/Edition.h"
#include "ui/kit/MessageService.h"
#include "ui/shell/Skins.h"
#include "engine/shell/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

QString LoginDialog::initialHint()
{
    // The built-in initial administrator password is part of the default hint, so it is the text
    // the hint returns to after each refusal.
    return Str(611) + QLatin1Char('\n') + Str(612) + QString::fromUtf8(engine::AdminInitialPassword);
}

LoginDialog::LoginDialog(engine::Database& db, std::function<void()> waitForDatabase, QWidget* parent)
    : QDialog(parent), m_db(db), m_waitForDatabase(std::move(waitForDatabase))
{
    setObjectName(QStringLiteral("FUserLogIn"));
    setWindowTitle(Str(608));
    setFont(ProgramFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Str(178)), 0, 0);
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("EUserCode"));
    grid->addWidget(m_code, 0, 1);
    grid->addWidget(new QLabel(Str(607)), 1, 0);
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("EUserPass"));
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_password, 1, 1);

    m_login = new QPushButton(Str(609));
    m_login->setObjectName(QStringLiteral("BLogin"));
    m_exit = new QPushButton(Str(610));
    m_exit->setObjectName(QStringLiteral("BExit"));
    m_login->setAutoDefault(false);
    m_exit->setAutoDefault(false);

    m_hint = new QLabel(initialHint());
    m_hint->setObjectName(QStringLiteral("Label1"));
    m_hint->setStyleSheet(QStringLiteral("color:#1f5f8b"));
    // Room for the two-line hint whatever it says: a one-line refusal must not
    // resize the dialog.
    m_hint->setMinimumHeight(m_hint->sizeHint().height());
    // An Ignored horizontal policy keeps the width of the label's text out of the layout's size
    // hint.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_forgot = new QPushButton(Str(837));
    m_forgot->setObjectName(QStringLiteral("BForgot"));
    m_forgot->setFlat(true);
    m_forgot->setCursor(Qt::PointingHandCursor);
    m_forgot->setStyleSheet(QStringLiteral("color:#1565c0; text-decoration: underline; border:none"));
    m_forgot->setVisible(false);
    // Its row is kept while it is hidden: its appearing moves nothing.
    QSizePolicy keep = m_forgot->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_forgot->setSizePolicy(keep);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_hint, 1);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(m_login);
    buttonColumn->addWidget(m_exit);
    buttons->addLayout(buttonColumn);

    m_hintArea = new QWidget;
    m_hintArea->setObjectName(QStringLiteral("HintArea"));
    auto* hintGrid = new QGridLayout(m_hintArea);
    hintGrid->setContentsMargins(0, 0, 0, 0);
    m_question = new QLabel(QStringLiteral("密码提示问题："));
    m_question->setObjectName(QStringLiteral("Label2"));
    m_question->setWordWrap(true);
    m_answerLabel = new QLabel(QStringLiteral("密码提示答案："));
    m_answerLabel->setObjectName(QStringLiteral("Label3"));
    m_answer = new QLineEdit;
    m_answer->setObjectName(QStringLiteral("Edit1"));
    m_confirmAnswer = new QPushButton(Str(841));
    m_confirmAnswer->setObjectName(QStringLiteral("BConfirmAnswer"));
    m_confirmAnswer->setAutoDefault(false);
    hintGrid->addWidget(m_question, 0, 0, 1, 3);
    hintGrid->addWidget(m_answerLabel, 1, 0);
    hintGrid->addWidget(m_answer, 1, 1);
    hintGrid->addWidget(m_confirmAnswer, 1, 2);
    m_hintArea->setVisible(false);

    auto* forgotRow = new QHBoxLayout;
    forgotRow->addStretch(1);
    forgotRow->addWidget(m_forgot);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addLayout(forgotRow);
    layout->addWidget(m_hintArea);
    // This runs once every row exists, so the fixed height counts them all. The hidden hint area
    // adds nothing yet, while the hidden link keeps its row.
    fitHeight();

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    // The timer repeats, but restoreHint stops it at the first timeout. Each new refusal calls
    // start again, which restarts the one-second count.
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &LoginDialog::restoreHint);
    connect(m_login, &QPushButton::clicked, this, &LoginDialog::logIn);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_forgot, &QPushButton::clicked, this, &LoginDialog::toggleHintArea);
    connect(m_confirmAnswer, &QPushButton::clicked, this, &LoginDialog::confirmAnswer);
    m_code->installEventFilter(this);
    m_password->installEventFilter(this);
    m_answer->installEventFilter(this);
    m_code->setFocus();
}

bool LoginDialog::hintAreaOpen() const { return m_hintArea->isVisibleTo(this); }

void LoginDialog::fitHeight()
{
    // 295 pixels wide; only the password-hint area changes the height.
    layout()->activate();
    // The layout is activated first so that its size hint counts the hint area as it is now shown
    // or hidden. The width always stays DialogWidth.
    setFixedSize(DialogWidth, layout()->sizeHint().height());
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_code) { m_password->setFocus(); return true; }
            // Return in the password field clicks the login button, so the attempt goes through
            // logIn and its attempt counting.
            if (watched == m_password) { m_login->click(); return true; }
            if (watched == m_answer) { m_confirmAnswer->click(); return true; }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::ensureDatabaseReady()
{
    // The wait is moved out and cleared before it runs, so neither an exception from it nor a
    // nested call runs it a second time.
    if (m_waitForDatabase) {
        auto wait = std::move(m_waitForDatabase);
        m_waitForDatabase = nullptr;
        wait();
    }
}

void LoginDialog::showHint(const QString& text)
{
    m_hint->setText(text);
    m_timer->start();
}

void LoginDialog::restoreHint()
{
    m_hint->setText(initialHint());
    m_timer->stop();
}

void LoginDialog::logIn()
{
    // The attempt is counted before the check, so database errors and refusals both count.
    ++m_attempts;
    // Only the code is trimmed; the password is passed on exactly as typed.
    const QString code = m_code->text().trimmed();
    try {
        ensureDatabaseReady();
        const auto check = engine::CheckLogin(m_db, Std(code), Std(m_password->text()));
        switch (check.outcome) {
        case engine::LoginOutcome::Ok:
            m_user = check.user;
            accept();
            return;
        case engine::LoginOutcome::NoSuchUser:
            showHint(QStringLiteral("此用户不存在！"));
            break;
        case engine::LoginOutcome::WrongPassword:
            showHint(QStringLiteral("口令输入错误！"));
            break;
        }
    } catch (const engine::Error& e) {
        // A database error appears in a message box instead of the hint line, and it still counts
        // toward showing the link.
        MessageService::information(this, Utf8(e.what()));
    }
    // With m_attempts above 2, the link appears after the third attempt that does not log in, and
    // it stays shown after later ones.
    if (m_attempts > 2) m_forgot->setVisible(true);
}

void LoginDialog::toggleHintArea()
{
    // The link toggles the area both open and closed. The height is refitted before any database
    // access, so the dialog resizes even if loading the hint fails.
    m_hintArea->setVisible(!hintAreaOpen());
    fitHeight();
    try {
        ensureDatabaseReady();
        m_admin = engine::LoadAdminHint(m_db);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    // When no question is stored, the labels keep their plain text, and confirmAnswer then refuses
    // every answer.
    if (!m_admin.question.empty()) {
        m_question->setText(QStringLiteral("密码提示问题：") + Utf8(m_admin.question));
        m_answerLabel->setText(QStringLiteral("密码提示答案："));
    }
}

void LoginDialog::confirmAnswer()
{
    const QString given = m_answer->text();
    // An empty answer is ignored without any message, so it can never match an empty stored
    // answer.
    if (given.isEmpty()) return;
    if (!m_admin.question.empty() && Std(given) == m_admin.answer) {
        // Without a stored password, only the area and the link close, and the code and password
        // fields keep what was typed.
        if (m_admin.hasPassword) {
            m_code->setText(Utf8(m_admin.code));
            m_password->setText(Utf8(m_admin.password));
        }
        m_hintArea->setVisible(false);
        m_forgot->setVisible(false);
        fitHeight();
        MessageService::information(this, QStringLiteral("验证通过，请点登陆后修改用户密码！"));
        return;
    }
    // The refusal message is built from the current text of the answer label.
    MessageService::information(this, m_answerLabel->text() + QStringLiteral("输入错误！"));
}

bool RunLogin(engine::Session& session, std::function<void()> waitForDatabase, QWidget* parent)
{
    ApplyStoredSkin(session);
    LoginDialog dialog(session.connection(), std::move(waitForDatabase), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // CurrentUser is set only on acceptance; a rejected dialog leaves the session's user
    // untouched.
    session.CurrentUser = dialog.confirmedUser();
    return true;
}

} // namespace ui
