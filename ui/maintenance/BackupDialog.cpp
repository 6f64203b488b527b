/*
 * Builds the backup dialog and runs the backup done when the main window closes, both on the file
 * DatabaseInUse picks for the session. The dialog fills its folder from the stored setting and its
 * file box from a name made from the current time. The backup button checks both boxes, stores the
 * folder, then writes the archive under a progress window and keeps its path. The exit backup
 * skips the dialog: it makes the folder, names the archive from the time, and turns any engine
 * error into a message and a false result.
 */
#include "ui/maintenance/BackupDialog.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/maintenance/MaintenanceSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <ctime>

namespace ui {

BackupDialog::BackupDialog(engine::Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FBackupDB"));
    setWindowTitle(QStringLiteral("数据库备份"));
    StyleMaintenanceDialog(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("数据库备份路径：")), 0, 0);
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("EFolder"));
    grid->addWidget(m_folder, 0, 1);
    m_browse = DotsButton();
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

    auto& s = m_session;
    // The folder is shown even when it cannot be created; that failure only shows a message, and
    // the dialog still opens.
    const std::string folder = engine::BackupFolder(s.dataFolder(), s.settings());
    m_folder->setText(Utf8(folder));
    try {
        engine::EnsureBackupFolder(folder);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    // Kept apart from the file box so that backup() can fall back to it when the box is emptied.
    m_baseName = Utf8(engine::BackupBaseName(std::time(nullptr)));
    m_file->setText(m_baseName + QStringLiteral(".mdb"));

    connect(m_browse, &QPushButton::clicked, this, &BackupDialog::browse);
    connect(m_backup, &QPushButton::clicked, this, &BackupDialog::backup);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void BackupDialog::browse()
{
    QString folder = MessageService::chooseFolder(this, QStringLiteral("请选择目录"), m_folder->text());
    if (folder.isEmpty()) return;
    // A chosen folder always ends in "/", so the box holds the same form however it was picked.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    m_folder->setText(folder);
}

void BackupDialog::backup()
{
    const QString folder = m_folder->text().trimmed();
    if (folder.isEmpty()) {
        MessageService::information(this, QStringLiteral("请选择数据库备份路径！"));
        return;
    }
    // The archive carries the name typed in the file box (without ".mdb").
    QString base = QFileInfo(m_file->text().trimmed()).completeBaseName();
    // completeBaseName drops only the last suffix, so "a.b.mdb" gives "a.b", while ".mdb" alone
    // gives an empty name and the time-based name is used instead.
    if (base.isEmpty()) base = m_baseName;
    // Any separator still left in the name is refused before anything is written.
    if (base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\'))) {
        MessageService::information(this, QStringLiteral("数据备份文件名不能包含路径！"));
        return;
    }
    auto& s = m_session;
    // The folder goes to the settings before the backup runs, inside the same action, so it is
    // handed over even when the backup then fails.
    const bool done = RunEngineAction(this, [&] {
        engine::SaveBackupFolder(s.settings(), Std(folder));
        MaintenanceProgress progress(this, QStringLiteral("正在备份数据……"));
        // m_lastArchive changes only when BackupDatabase returns; a thrown error leaves the
        // previous archive in place.
        m_lastArchive = Utf8(engine::BackupDatabase(DatabaseInUse(m_session), Std(folder), Std(base), progress.fn()));
    }, QStringLiteral("备份文件失败！"));
    // A failed action stops here, so the success message appears only after a real backup.
    if (!done) return;
    MessageService::information(this, QStringLiteral("备份文件成功！"));
}

bool RunBackupOnExit(engine::Session& session, QWidget* parent)
{
    auto& s = session;
    try {
        const std::string folder = engine::BackupFolder(s.dataFolder(), s.settings());
        try {
            engine::EnsureBackupFolder(folder);
        } catch (const engine::Error&) {
            // Replaces the engine's message with one that names the folder, so the user sees which
            // path could not be made.
            throw engine::Error("Cannot create " + folder);
        }
        MaintenanceProgress progress(parent, QStringLiteral("正在备份数据……"));
        // The archive is named from the current time, not from a typed name, and the progress
        // window exists only during this call.
        engine::BackupDatabase(DatabaseInUse(session), folder, std::time(nullptr), progress.fn());
    } catch (const engine::Error& e) {
        MessageService::information(parent, Utf8(e.what()));
        // Returning false keeps the main window open after the message.
        return false;
    }
    return true;
}

} // namespace ui
