/*
 * Routes every message box and file dialog through one replaceable backend. The namespace
 * functions forward to whatever MessageBackend is installed, or to a built-in DialogBackend that
 * shows real Qt dialogs when none is. The convenience calls all reduce to ask() with a fixed icon
 * and button set. ScriptedAnswerer installs itself when constructed and puts back the previous
 * backend when destroyed, so answerers must be destroyed in reverse order of creation. While
 * installed, it records each request and answers from its queues.
 */
#include "ui/kit/MessageService.h"

#include <QFileDialog>
#include <QPushButton>

namespace ui {

namespace {

// Shows a modal QMessageBox with its own Chinese button captions and maps the button that was
// pressed back to a MessageAnswer.
class DialogBackend : public MessageBackend {
public:
    MessageAnswer ask(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                      MessageButtons buttons) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        }
        // Buttons not created for the chosen set stay nullptr, so the comparisons after exec() can
        // only match a button that exists.
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* yes = nullptr;
        QPushButton* no = nullptr;
        switch (buttons) {
        case MessageButtons::Ok:
            ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            box.setEscapeButton(ok);
            break;
        case MessageButtons::OkCancel:
        case MessageButtons::OkCancelSafe:
            ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            box.setEscapeButton(cancel);
            // This is the only difference from OkCancel: Cancel becomes the default button, so
            // Enter answers Cancel.
            if (buttons == MessageButtons::OkCancelSafe) box.setDefaultButton(cancel);
            break;
        case MessageButtons::YesNo:
            yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            // Escape presses No, so a YesNo box left with Escape answers No rather than Cancel.
            box.setEscapeButton(no);
            break;
        case MessageButtons::YesNoCancel:
            yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            box.setEscapeButton(cancel);
            box.setDefaultButton(no);
            break;
        }
        box.exec();
        auto* clicked = box.clickedButton();
        if (clicked && clicked == ok) return MessageAnswer::Ok;
        if (clicked && clicked == yes) return MessageAnswer::Yes;
        if (clicked && clicked == no) return MessageAnswer::No;
        // Any outcome with no matching button pressed falls through to Cancel.
        return MessageAnswer::Cancel;
    }

    // Folder requests ignore the filter. A cancelled Qt dialog returns an empty string, which
    // callers read as cancelled.
    QString chooseFile(QWidget* parent, const FileDialogRequest& r) override
    {
        switch (r.kind) {
        case FileDialogRequest::Kind::Open: return QFileDialog::getOpenFileName(parent, r.title, r.directory, r.filter);
        case FileDialogRequest::Kind::Save: return QFileDialog::getSaveFileName(parent, r.title, r.directory, r.filter);
        case FileDialogRequest::Kind::Folder: return QFileDialog::getExistingDirectory(parent, r.title, r.directory);
        }
        return {};
    }
};

// The real-dialog backend is used whenever g_backend is null; the service never owns what
// g_backend points at.
DialogBackend g_dialogs;
MessageBackend* g_backend = nullptr;

MessageBackend& current()
{
    return g_backend ? *g_backend : static_cast<MessageBackend&>(g_dialogs);
}

} // namespace

namespace MessageService {

void setBackend(MessageBackend* b) { g_backend = b; }
MessageBackend* backend() { return g_backend; }

MessageAnswer ask(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    return current().ask(parent, caption, text, icon, buttons);
}

void information(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, caption, text, MessageIcon::Information, MessageButtons::Ok);
}

void error(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, caption, text, MessageIcon::Error, MessageButtons::Ok);
}

void warning(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, caption, text, MessageIcon::Warning, MessageButtons::Ok);
}

// Anything but OK counts as false, including Cancel.
bool confirm(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    return ask(parent, caption, text, icon, MessageButtons::OkCancel) == MessageAnswer::Ok;
}

// Only Yes returns true; No and Cancel both give false.
bool askYesNo(QWidget* parent, const QString& text, const QString& caption)
{
    return ask(parent, caption, text, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory)
{
    return current().chooseFile(parent, {FileDialogRequest::Kind::Open, title, directory, filter});
}

QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory)
{
    return current().chooseFile(parent, {FileDialogRequest::Kind::Save, title, directory, filter});
}

QString chooseFolder(QWidget* parent, const QString& title, const QString& directory)
{
    return current().chooseFile(parent, {FileDialogRequest::Kind::Folder, title, directory, {}});
}

} // namespace MessageService

// Keeping the previous backend lets answerers nest: each destructor restores the backend that was
// installed before it.
ScriptedAnswerer::ScriptedAnswerer() : m_previous(MessageService::backend())
{
    MessageService::setBackend(this);
}

ScriptedAnswerer::~ScriptedAnswerer()
{
    MessageService::setBackend(m_previous);
}

QStringList ScriptedAnswerer::texts() const
{
    QStringList out;
    for (const auto& m : m_messages) out << m.text;
    return out;
}

// Empties the queues, the records and the unanswered list, but leaves this answerer installed.
void ScriptedAnswerer::clear()
{
    m_answers.clear();
    m_files.clear();
    m_messages.clear();
    m_fileRequests.clear();
    m_unanswered.clear();
}

// The call is recorded first, plain messages included. Example: with answers queued [Yes, No],
// calling information() gives Ok, askYesNo() then gives Yes, and confirm() then gets No and so
// returns false.
MessageAnswer ScriptedAnswerer::ask(QWidget*, const QString& caption, const QString& text, MessageIcon icon,
                                    MessageButtons buttons)
{
    m_messages.push_back({caption, text, icon, buttons});
    if (buttons == MessageButtons::Ok) {
        // A plain message needs no answer; a queued one is not consumed.
        return MessageAnswer::Ok;
    }
    // An unscripted question answers Cancel and leaves its text in unanswered() for the test to
    // check.
    if (m_answers.empty()) {
        m_unanswered << QStringLiteral("无预设回答: ") + text;
        return MessageAnswer::Cancel;
    }
    const MessageAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

// Works like ask(): it records the request, then answers from the file queue. When that queue is
// empty, it returns an empty string and adds an unanswered() entry that names the dialog title.
QString ScriptedAnswerer::chooseFile(QWidget*, const FileDialogRequest& request)
{
    m_fileRequests.push_back(request);
    if (m_files.empty()) {
        m_unanswered << QStringLiteral("无预设文件: ") + request.title;
        return {};
    }
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

} // namespace ui
