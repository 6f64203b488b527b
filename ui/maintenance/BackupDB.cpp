/*
 * Implements the backup and restore dialogs and the backup run at program exit. All three work on
 * the database file found by databaseInUse. Backups go to the folder derived from the settings;
 * that folder is created if it is absent, and a manual backup saves the chosen folder back. Each
 * long engine call gets a Progress window driven by its progress callback. A restore that
 * completes, or that leaves no database open, ends the program through programEnder, which
 * setProgramEnder can replace; a refused file keeps the program running.
 */
#include "ui/maintenance/BackupDB.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupDB.h"
#include "engine/shell/Edition.h"
#include "ui/kit/MessageService.h"
#include "ui/app/CommandRegistry.h"
#include "ui/shell/sysfunction.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressDialog>
#include <QPushButton>
#include <ctime>

namespace ui {

namespace {

std::function<void()>& programEnder()
{
    // The ender is static, so a replacement set through setProgramEnder lasts for every later
    // restore. The default leaves the event loop with code 0.
    static std::function<void()> ender = [] { QApplication::exit(0); };
    return ender;
}

// The database file in use; backups and restores work on it.
std::string databaseInUse()
{
    auto& s = Sysvalue();
    // The open connection's file comes first. Without a connection, the engine derives the path
    // from the data folder.
    if (s.hasConnection()) return s.connection().path();
    return engine::MaintenanceDatabasePath(s.dataFolder());
}

// A progress window for the long part of a backup or restore.
class Progress {
public:
    Progress(QWidget* parent, const QString& label) : m_dialog(label, QString(), 0, 100, parent)
    {
        m_dialog.setWindowTitle(Str(82));
        m_dialog.setWindowModality(Qt::WindowModal);
        // The window appears only if the work runs past 300 ms, and without a cancel button the
        // operation cannot be cancelled.
        m_dialog.setMinimumDuration(300);
        m_dialog.setCancelButton(nullptr);
    }
    engine::ProgressFn fn()
    {
        return [this](int percent) {
            m_dialog.setValue(percent);
            // Events are processed so the bar repaints during the blocking engine call. User input
            // is excluded, so nothing else can be clicked in the meantime.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    // The dialog is held by value, so it closes when the Progress object goes out of scope.
    // Callers therefore keep the Progress in a scope around the engine call.
    QProgressDialog m_dialog;
};

QPushButton* dotsButton()
{
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setFixedWidth(32);
    // The button is not auto-default, so pressing Enter in a line edit does not trigger the
    // chooser.
    b->setAutoDefault(false);
    return b;
}

void styleDialog(QDialog* d)
{
    d->setFont(ProgramFont());
    d->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Dialogs delete themselves when closed, so no pointer to one may be kept after it closes.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setMinimumWidth(460);
}

} // namespace

// ----------------------------------------------------------------- TFBackupDB

TFBackupDB::TFBackupDB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FBackupDB"));
    setWindowTitle(QStringLiteral("数据库备份"));
    styleDialog(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("数据库备份路径：")), 0, 0);
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("EFolder"));
    grid->addWidget(m_folder, 0, 1);
    m_browse = dotsButton();
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("数据备份文件名：")), 1, 0);
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("EFile"));
    grid->addWidget(m_file, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_backup = new QPushButton(QStringLiteral("备  份"));
    m_backup->setObjectName(QStringLiteral("BBackup"));
    auto* cancel = new QPushButton(QStringLiteral("取  消"));
    cancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(m_backup);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    auto& s = Sysvalue();
    const std::string folder = engine::BackupFolder(s.dataFolder(), s.settings());
    m_folder->setText(Utf8(folder));
    // A folder that cannot be created is only reported; the dialog still opens, so another folder
    // can be chosen.
    try {
        engine::EnsureBackupFolder(folder);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    // The default name is derived from the current time. It is kept as the fallback when the file
    // box yields no name.
    m_baseName = Utf8(engine::BackupBaseName(std::time(nullptr)));
    m_file->setText(m_baseName + QStringLiteral(".mdb"));

    connect(m_browse, &QPushButton::clicked, this, &TFBackupDB::browse);
    connect(m_backup, &QPushButton::clicked, this, &TFBackupDB::backup);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void TFBackupDB::browse()
{
    QString folder = MessageService::chooseFolder(this, QStringLiteral("请选择目录"), m_folder->text());
    if (folder.isEmpty()) return;
    // A trailing slash is added so the folder text always ends with a separator.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    m_folder->setText(folder);
}

void TFBackupDB::backup()
{
    const QString folder = m_folder->text().trimmed();
    if (folder.isEmpty()) {
        MessageService::information(this, QStringLiteral("请选择数据库备份路径！"));
        return;
    }
    // The archive carries the name typed in the file box (without ".mdb").
    QString base = QFileInfo(m_file->text().trimmed()).completeBaseName();
    // An empty box, or one holding only an extension such as ".mdb", gives an empty base and falls
    // back to the default name.
    if (base.isEmpty()) base = m_baseName;
    // A base that still contains a separator is refused before anything is saved or written.
    if (base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\'))) {
        MessageService::information(this, QStringLiteral("数据备份文件名不能包含路径！"));
        return;
    }
    auto& s = Sysvalue();
    try {
        // The folder is saved to the settings before the backup starts, so it is kept even if the
        // copy then fails.
        engine::SaveBackupFolder(s.settings(), Std(folder));
        Progress progress(this, QStringLiteral("正在备份数据……"));
        m_lastArchive = Utf8(engine::BackupDatabase(databaseInUse(), Std(folder), Std(base), progress.fn()));
    } catch (const engine::Error& e) {
        const QString text = Utf8(e.what());
        // The prefix is added only when the engine's message lacks it, so it never appears twice.
        MessageService::information(this, text.startsWith(QStringLiteral("备份文件失败！")) ? text
                                                                                       : QStringLiteral("备份文件失败！\n") + text);
        return;
    }
    // This point is reached only when BackupDatabase returned normally; m_lastArchive then holds
    // the name it reported.
    MessageService::information(this, QStringLiteral("备份文件成功！"));
}

// ----------------------------------------------------------------- TFResumeDB

TFResumeDB::TFResumeDB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FResumeDB"));
    setWindowTitle(QStringLiteral("数据库恢复"));
    styleDialog(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("选择要恢复的数据文件：")), 0, 0, 1, 2);
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("EFile"));
    grid->addWidget(m_file, 1, 0);
    m_browse = dotsButton();
    grid->addWidget(m_browse, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_restore = new QPushButton(QStringLiteral("恢  复"));
    m_restore->setObjectName(QStringLiteral("BRestore"));
    auto* cancel = new QPushButton(QStringLiteral("取  消"));
    cancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(m_restore);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(m_browse, &QPushButton::clicked, this, &TFResumeDB::browse);
    connect(m_restore, &QPushButton::clicked, this, &TFResumeDB::restore);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

// The replacement applies to every restore made after this call.
void TFResumeDB::setProgramEnder(std::function<void()> ender) { programEnder() = std::move(ender); }

void TFResumeDB::browse()
{
    // The chooser opens in the same folder that backups are written to.
    const QString start = Utf8(engine::BackupFolder(Sysvalue().dataFolder(), Sysvalue().settings()));
    const QString file = MessageService::openFile(this, QStringLiteral("选择要恢复的数据文件"),
                                                  QStringLiteral("数据库备份 (*.mdb *.bak);;所有 (*)"), start);
    if (!file.isEmpty()) m_file->setText(file);
}

void TFResumeDB::restore()
{
    const QString source = m_file->text().trimmed();
    if (source.isEmpty()) {
        MessageService::information(this, QStringLiteral("请选择要恢复的数据文件！"));
        return;
    }
    if (!MessageService::confirm(this, QStringLiteral("确定要做数据恢复吗?"), Str(82), MessageIcon::Information)) return;

    // The engine checks the file, swaps it in and reopens the database; a
    // refused file leaves the program working on its previous data.
    engine::RestoreOutcome outcome;
    {
        // The block ends the progress window before the outcome message is shown.
        Progress progress(this, QStringLiteral("正在恢复数据……"));
        outcome = engine::RestoreSessionDatabase(Sysvalue(), Std(source), databaseInUse(), progress.fn());
    }
    MessageService::information(this, Utf8(outcome.message));
    if (outcome.state == engine::RestoreOutcome::State::Refused) return;
    // Restored, or no database could be opened again: either way the program
    // ends, and the next start opens what is now in place.
    close();
    // close() schedules the dialog's deletion, which takes effect only after control returns to
    // the event loop, so programEnder still runs first.
    programEnder()();
}

bool RunBackupOnExit(QWidget* parent)
{
    auto& s = Sysvalue();
    try {
        const std::string folder = engine::BackupFolder(s.dataFolder(), s.settings());
        try {
            // A folder failure is rethrown with a message naming the folder, and the outer catch
            // reports it like any other backup error.
            engine::EnsureBackupFolder(folder);
        } catch (const engine::Error&) {
            throw engine::Error("Cannot create " + folder);
        }
        Progress progress(parent, QStringLiteral("正在备份数据……"));
        // Here the archive is named from the current time, because there is no file box to read.
        engine::BackupDatabase(databaseInUse(), folder, std::time(nullptr), progress.fn());
    } catch (const engine::Error& e) {
        MessageService::information(parent, Utf8(e.what()));
        // False means the backup did not happen. Every engine error is reported here, and none
        // propagates to the caller.
        return false;
    }
    return true;
}

void RegisterBackupCommands()
{
    RegisterCommand(Str(58), [](const QString&, const QString&) {
        // A dialog already open under its object name is raised instead of opening a second one. A
        // new dialog's parent is the main area's window when that area exists; otherwise the
        // dialog has no parent.
        if (QWidget* open = FindOpenForm(QStringLiteral("FBackupDB"))) { BringToFront(open); return; }
        auto* d = new TFBackupDB(MainMdiArea() ? MainMdiArea()->window() : nullptr);
        d->show();
    });
    RegisterCommand(Str(59), [](const QString&, const QString&) {
        if (QWidget* open = FindOpenForm(QStringLiteral("FResumeDB"))) { BringToFront(open); return; }
        auto* d = new TFResumeDB(MainMdiArea() ? MainMdiArea()->window() : nullptr);
        d->show();
    });
}

} // namespace ui
