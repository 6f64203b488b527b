/*
 * Builds the restore dialog and runs a restore from it. The dialog takes a file path, typed or
 * picked from the backup folder, asks for confirmation, and hands the file to
 * engine::RestoreSessionDatabase together with the database in use. A refused file leaves the
 * dialog open. Any other outcome closes the dialog and calls the program ender, held in one
 * function-local static that setProgramEnder replaces.
 */
#include "ui/maintenance/RestoreDialog.h"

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

namespace ui {

namespace {

// A function-local static, so the default ender exists once and the one set by setProgramEnder
// persists for every later restore.
std::function<void()>& programEnder()
{
    static std::function<void()> ender = [] { QApplication::exit(0); };
    return ender;
}

} // namespace

RestoreDialog::RestoreDialog(engine::Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FResumeDB"));
    setWindowTitle(QStringLiteral("数据库恢复"));
    StyleMaintenanceDialog(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("选择要恢复的数据文件：")), 0, 0, 1, 2);
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("EFile"));
    grid->addWidget(m_file, 1, 0);
    m_browse = DotsButton();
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

    connect(m_browse, &QPushButton::clicked, this, &RestoreDialog::browse);
    connect(m_restore, &QPushButton::clicked, this, &RestoreDialog::restore);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void RestoreDialog::setProgramEnder(std::function<void()> ender) { programEnder() = std::move(ender); }

void RestoreDialog::browse()
{
    // The picker opens in the same backup folder the backup dialog writes to.
    const QString start = Utf8(engine::BackupFolder(m_session.dataFolder(), m_session.settings()));
    const QString file = MessageService::openFile(this, QStringLiteral("选择要恢复的数据文件"),
                                                  QStringLiteral("数据库备份 (*.mdb *.bak);;所有 (*)"), start);
    if (!file.isEmpty()) m_file->setText(file);
}

void RestoreDialog::restore()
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
        MaintenanceProgress progress(this, QStringLiteral("正在恢复数据……"));
        outcome = engine::RestoreSessionDatabase(m_session, Std(source), DatabaseInUse(m_session), progress.fn());
    }
    MessageService::information(this, Utf8(outcome.message));
    // Only a refusal keeps the dialog open; the outcome message has already been shown.
    if (outcome.state == engine::RestoreOutcome::State::Refused) return;
    // Restored, or no database could be opened again: either way the program
    // ends, and the next start opens what is now in place.
    close();
    programEnder()();
}

} // namespace ui
