#include "ui/shell/startup.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupDB.h"
#include "engine/maintenance/WorkFiles.h"
#include "engine/shell/DataFolder.h"
#include "engine/shell/Edition.h"
#include "engine/shell/Tsysvalue.h"
#include "ui/kit/MessageService.h"
#include "ui/shell/CommandRegistry.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/SingleInstance.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/shell/Skins.h"
#include "ui/shell/UserLogIn.h"
#include "ui/shell/flash.h"
#include "ui/shell/sysfunction.h"

#include <QApplication>
#include <QPointer>

namespace ui {

namespace {

std::function<void()> g_calendarRebuild;

// Opens the database the session chose; asks for a file when the stored one is
// gone. False when no database could be opened (the reason was shown).
bool openDatabase(engine::Tsysvalue& session)
{
    const auto choice = session.chooseDatabase();
    try {
        switch (choice.action) {
        case engine::DatabaseChoice::Action::Open:
            session.openDatabase(choice.path);
            return true;
        case engine::DatabaseChoice::Action::CreateDefault:
            session.createDefaultDatabase();
            return true;
        case engine::DatabaseChoice::Action::Ask: {
            const QString file = MessageService::openFile(nullptr, QStringLiteral("请选择数据库文件"),
                                                          QStringLiteral("数据库文件(*.mdb *.MDB)"));
            if (file.isEmpty()) {
                MessageService::error(nullptr, QStringLiteral("找不到数据库文件：") + Utf8(choice.storedPath) +
                                                   QStringLiteral("\n没有选择数据库，程序将退出。"),
                                      QString::fromUtf8(engine::EditionId));
                return false;
            }
            session.openDatabase(Std(file), /*remember*/ true);
            return true;
        }
        }
    } catch (const engine::Error& e) {
        MessageService::error(nullptr, Utf8(e.what()), QString::fromUtf8(engine::EditionId));
    }
    return false;
}

} // namespace

void SetCalendarRebuilder(std::function<void()> rebuild) { g_calendarRebuild = std::move(rebuild); }

void RunCalendarRebuild()
{
    if (g_calendarRebuild) g_calendarRebuild();
}

int RunProgram(int argc, char** argv)
{
    // Before any thread exists: SIGINT and SIGTERM remove this run's work files.
    engine::InstallTerminationCleanup();
    QApplication app(argc, argv);
    InitResources();

    // A copy already running is brought to the front; this one ends silently.
    if (SingleInstance::signalRunningCopy()) return 0;
    SingleInstance instance;
    instance.listen();

    QApplication::setApplicationName(QString::fromUtf8(engine::ApplicationTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(engine::ApplicationTitle));
    InstallFontSubstitutes();
    QApplication::setFont(ProgramFont());

    std::unique_ptr<engine::Tsysvalue> session;
    try {
        session = std::make_unique<engine::Tsysvalue>(engine::DefaultDataFolder());
    } catch (const engine::Error& e) {
        MessageService::error(nullptr, Utf8(e.what()), QString::fromUtf8(engine::EditionId));
        return 1;
    }
    SetSysvalue(session.get());
    // Temporary files left by a backup or restore that was killed.
    engine::RemoveStaleWorkFiles(session->dataFolder());
    engine::RemoveStaleWorkFiles(engine::BackupFolder(session->dataFolder(), session->settings()));
    try {
        InstallShippedSkins();
    } catch (const engine::Error&) {
        // Without a skin folder the program still runs; the skin menu says why.
    }
    // The day-sheet report templates live beside the database, where the
    // designer saves them; the shipped ones are put there once.
    InstallDefaultReportTemplates(Utf8(session->dataFolder()));
    RegisterAllCommands();
    if (!openDatabase(*session)) return 1;

    QPointer<QWidget> activeWindow;
    instance.onRaise = [&activeWindow] {
        if (QWidget* w = activeWindow.data()) {
            if (w->isMinimized()) w->showNormal();
            w->show();
            w->raise();
            w->activateWindow();
        }
    };

    auto* splash = new TFflash(session->connection());
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    activeWindow = splash;
    QApplication::processEvents();

    bool confirmed = false;
    {
        ApplyStoredSkin();
        TFUserLogIn login(session->connection(), [splash] { splash->waitForUpgrade(); });
        activeWindow = &login;
        // "login" only once the dialog is really on screen.
        instance.state = [&login] {
            return login.isVisible() ? QStringLiteral("login") : QStringLiteral("starting");
        };
        instance.onCloseLogin = [&login] { login.reject(); };
        confirmed = login.exec() == QDialog::Accepted;
        instance.onCloseLogin = nullptr;
        instance.state = [] { return QStringLiteral("starting"); };
        if (confirmed) session->CurrentUser = login.confirmedUser();
    }
    if (!confirmed) {
        splash->waitForUpgrade();
        splash->close();
        SetSysvalue(nullptr);
        return 0;
    }

    splash->repaint();
    RunCalendarRebuild();
    splash->finish();

    TFMainForm mainForm;
    activeWindow = &mainForm;
    instance.state = [] { return QStringLiteral("main"); };
    mainForm.showMaximized();
    const int rc = app.exec();
    SetSysvalue(nullptr);
    return rc;
}

} // namespace ui
