#include "ui/shell/ProgramStart.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/maintenance/WorkFiles.h"
#include "engine/shell/DataFolder.h"
#include "engine/Edition.h"
#include "engine/shell/Session.h"
#include "engine/calendar/CalendarMessages.h"
#include "ui/desktop/StartDesktop.h"
#include "ui/kit/MessageService.h"
#include "ui/app/CommandRegistry.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SingleInstance.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/shell/Skins.h"
#include "ui/shell/LoginDialog.h"
#include "ui/shell/SplashScreen.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace ui {

namespace {

std::function<void()> g_calendarRebuild;

// Opens the database the session chose; asks for a file when the stored one is
// gone. False when no database could be opened (the reason was shown).
bool openDatabase(engine::Session& session)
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

void SetUpApplication()
{
    // No display name: Qt would append it to every window title. Each window
    // shows its own caption; other copies and the updater find this one
    // through the single-instance socket, not by title.
    QApplication::setApplicationName(QString::fromUtf8(engine::ApplicationTitle));
    InstallQtTranslations();
    InstallFontSubstitutes();
    QApplication::setFont(ProgramFont());
}

QTranslator* InstallQtTranslations()
{
    auto* translator = new QTranslator(qApp);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) || !QCoreApplication::installTranslator(translator)) {
        // The program still works, only Qt's own dialogs speak English.
        qWarning("Qt's Chinese translation qtbase_zh_CN was not found in %s (Debian: qt6-translations-l10n)",
                 qPrintable(folder));
        delete translator;
        return nullptr;
    }
    return translator;
}

void SetCalendarRebuilder(std::function<void()> rebuild) { g_calendarRebuild = std::move(rebuild); }

void RunCalendarRebuild()
{
    if (g_calendarRebuild) g_calendarRebuild();
}

void InstallCalendarDesk(engine::Session& session)
{
    // Whether the hints were rebuilt since the desktop last opened with the
    // main window: the desktop that opens right after the login uses them.
    static bool hintsFresh = false;
    SetCalendarRebuilder([&session] {
        try {
            engine::RebuildCalendarMessages(session);
            hintsFresh = true;
        } catch (const engine::Error& e) {
            // The calendar shows no hints (none of a user who logged out
            // before) and the desktop tries again; everything else works.
            session.CalendarMessages.clear();
            hintsFresh = false;
            MessageService::error(nullptr, Utf8(e.what()));
        }
    });
    SetStartDesktopOpener([&session] { ShowStartDesktop(session, std::exchange(hintsFresh, false)); });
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

    SetUpApplication();

    std::unique_ptr<engine::Session> session;
    try {
        session = std::make_unique<engine::Session>(engine::DefaultDataFolder());
    } catch (const engine::Error& e) {
        MessageService::error(nullptr, Utf8(e.what()), QString::fromUtf8(engine::EditionId));
        return 1;
    }
    // Temporary files left by a backup or restore that was killed.
    engine::RemoveStaleWorkFiles(session->dataFolder());
    engine::RemoveStaleWorkFiles(engine::BackupFolder(session->dataFolder(), session->settings()));
    // Shipped skins, and the day-sheet report templates beside the database
    // (where the designer saves them), are put into the data folder once. The
    // program runs without them; the skin menu and the printing say what is
    // missing when they are used.
    const QString skinProblem = InstallShippedSkins(*session);
    QString templateProblem;
    InstallDefaultReportTemplates(Utf8(session->dataFolder()), &templateProblem);
    for (const QString& problem : {skinProblem, templateProblem})
        if (!problem.isEmpty()) qWarning("%s", qPrintable(problem));
    SetPreferredInputMethod(Utf8(session->imeName()));
    RegisterAllCommands(*session);
    InstallCalendarDesk(*session);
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

    auto* splash = new SplashScreen(session->connection());
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    activeWindow = splash;
    QApplication::processEvents();

    bool confirmed = false;
    {
        ApplyStoredSkin(*session);
        LoginDialog login(session->connection(), [splash] { splash->waitForUpgrade(); });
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
        return 0;
    }

    splash->repaint();
    RunCalendarRebuild();
    splash->finish();
    // The title band is painted in the stored theme's colour from the start.
    ApplyStoredThemeColour(*session);

    MainWindow mainForm(*session);
    activeWindow = &mainForm;
    instance.state = [] { return QStringLiteral("main"); };
    mainForm.showMaximized();
    const int rc = app.exec();
    return rc;
}

} // namespace ui
