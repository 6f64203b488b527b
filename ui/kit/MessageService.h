// MessageService: every message box and file/folder dialog of the program goes
// through here, so that tests can install a scripted answerer that records each
// caption and text and answers from a queue instead of blocking.
#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

enum class MessageIcon { Information, Question, Warning, Error };
// OkCancelSafe: OK and Cancel with Cancel the default button (Enter cancels),
// for offers whose OK changes stored data.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, OkCancelSafe };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    QString title;
    QString directory;
    QString filter;   // Qt filter text, e.g. "数据库文件(*.mdb)"
};

// The backend that really shows dialogs; replaced in tests.
class MessageBackend {
public:
    virtual ~MessageBackend() = default;
    virtual MessageAnswer ask(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                              MessageButtons buttons) = 0;
    // Empty result: cancelled.
    virtual QString chooseFile(QWidget* parent, const FileDialogRequest& request) = 0;
};

namespace MessageService {

// "信息提示:" with the information icon and an OK button (the usual message).
void information(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("信息提示:"));
void error(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("信息提示:"));
void warning(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("信息提示:"));
// OK/Cancel question; true on OK.
bool confirm(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("信息提示:"),
             MessageIcon icon = MessageIcon::Question);
// Yes/No question; true on Yes.
bool askYesNo(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("信息提示:"));
MessageAnswer ask(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                  MessageButtons buttons);

QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory = {});
QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory = {});
QString chooseFolder(QWidget* parent, const QString& title, const QString& directory = {});

// Replaces the backend (nullptr restores the real dialogs). The service does not
// take ownership.
void setBackend(MessageBackend* backend);
MessageBackend* backend();

} // namespace MessageService

// The test backend: records every message and dialog request and answers from
// queues. When a question or dialog arrives with no queued answer it records the
// failure and answers Cancel/empty, so a test never blocks.
class ScriptedAnswerer : public MessageBackend {
public:
    struct Record {
        QString caption;
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    ScriptedAnswerer();   // installs itself
    ~ScriptedAnswerer() override; // restores the real backend

    void queueAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    void queueFile(const QString& path) { m_files.push_back(path); }

    const std::vector<Record>& messages() const { return m_messages; }
    const std::vector<FileDialogRequest>& fileRequests() const { return m_fileRequests; }
    QStringList texts() const;
    QString lastText() const { return m_messages.empty() ? QString() : m_messages.back().text; }
    // Problems: questions or dialogs that had no queued answer.
    const QStringList& unanswered() const { return m_unanswered; }
    void clear();

    MessageAnswer ask(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                      MessageButtons buttons) override;
    QString chooseFile(QWidget* parent, const FileDialogRequest& request) override;

private:
    std::deque<MessageAnswer> m_answers;
    std::deque<QString> m_files;
    std::vector<Record> m_messages;
    std::vector<FileDialogRequest> m_fileRequests;
    QStringList m_unanswered;
    MessageBackend* m_previous = nullptr;
};

} // namespace ui
