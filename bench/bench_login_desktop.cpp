// From the login click to the start desktop with this month's calendar hints
// painted, over the demo ledger of about a million lines with every hint kind
// switched on: the login dialog is given the administrator's code and
// password and its button pressed, then the program's start-up runs on (the
// calendar rebuild after the login, the main window, the start desktop, which
// applies the theme, loads the hints just rebuilt and paints the calendar) until the
// calendar's grid has painted with the hints loaded. Offscreen.
//
// Prints the median and best of several logins, split into the login itself,
// the rebuild after it, and the main window with the desktop up to the painted
// calendar; and what the calendar rebuild and the six figures cost alone, so
// that their share of the whole shows.
//
// Runs on a copy of the demo ledger in its own folder (the rebuild writes
// CalMsg), made from /tmp/qv-bench-posting when that exists, else built.
// Arguments: [folder] [lines].
#include "BenchSupport.h"

#include "engine/Edition.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/calendar/DesktopFigures.h"
#include "engine/shell/Login.h"
#include "engine/shell/Session.h"
#include "engine/shell/SettingsKeys.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/calendar/MonthCalendar.h"
#include "ui/desktop/StartDesktop.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Resources.h"
#include "ui/shell/LoginDialog.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

struct Run {
    double login = 0;     // click to the dialog's acceptance
    double rebuild = 0;   // the rebuild after the login
    double desktop = 0;   // main window and desktop up to the painted calendar
    double total = 0;
};

// Runs the event loop until done() holds; false after 60 s.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto folder = bench::folderArg(argc, argv, "qv-bench-login-desktop");
    bench::copyPostingDemo(folder);
    bench::openDemo(folder, bench::linesArg(argc, argv));   // builds it when missing

    // argv[1] and argv[2] are ours; Qt gets the program name only.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ui::InitResources();
    ui::InstallFontSubstitutes();
    QApplication::setFont(ui::ProgramFont());
    ui::ScriptedAnswerer answers;   // the close query is never asked; anything else is printed

    engine::Session session(folder.string(), /*launchUpdater*/ false);
    session.openDatabase((folder / "Quorvanta.mdb").string());
    for (const char* label : {engine::CalendarIncome, engine::CalendarExpense, engine::CalendarTransfer,
                              engine::CalendarLentDue, engine::CalendarBorrowedDue, engine::CalendarReceivableDue,
                              engine::CalendarPayableDue, engine::CalendarNotes})
        session.settings().writeBool(engine::settings::CalendarKindsSection, label, true);
    session.settings().writeBool(engine::settings::NavSection, engine::settings::NavVisible, true);
    ui::RegisterAllCommands(session);
    ui::InstallCalendarDesk(session);
    const long long lines = session.connection().scalarInt("select count(*) from consume_record");

    constexpr int kRuns = 5;
    std::vector<Run> runs;
    std::size_t entries = 0;
    for (int i = 0; i < kRuns; ++i) {
        ui::LoginDialog login(session.connection(), {});
        login.show();
        QApplication::processEvents();
        login.codeEdit()->setText(QStringLiteral("admin"));
        login.passwordEdit()->setText(QStringLiteral("a"));

        Run r;
        const auto t0 = bench::Clock::now();
        login.loginButton()->click();
        if (login.result() != QDialog::Accepted) {
            std::fprintf(stderr, "the login was refused: %s\n", qPrintable(answers.lastText()));
            return 1;
        }
        r.login = bench::msSince(t0);
        session.CurrentUser = login.confirmedUser();
        login.hide();

        // As the program's start-up goes on after the login.
        const auto t1 = bench::Clock::now();
        ui::RunCalendarRebuild();
        r.rebuild = bench::msSince(t1);
        ui::ApplyStoredThemeColour(session);
        const auto t2 = bench::Clock::now();
        auto main = std::make_unique<ui::MainWindow>(session);
        main->resize(1280, 800);
        main->showMaximized();
        auto* desktop = qobject_cast<ui::StartDesktop*>(ui::FindOpenForm(ui::StartDesktopName()));
        if (!desktop) {
            std::fprintf(stderr, "the start desktop did not open\n");
            return 1;
        }
        PaintWatch watch;
        desktop->calendar()->grid()->installEventFilter(&watch);
        if (!waitFor([&] { return watch.painted && !desktop->calendar()->messages().isEmpty(); })) {
            std::fprintf(stderr, "the calendar was not painted\n");
            return 1;
        }
        r.desktop = bench::msSince(t2);
        r.total = bench::msSince(t0);
        entries = session.CalendarMessages.size();
        runs.push_back(r);
        main.reset();
        QApplication::processEvents();
    }

    // The pieces alone.
    std::vector<double> rebuilds, figures;
    for (int i = 0; i < kRuns; ++i) {
        auto t = bench::Clock::now();
        engine::RebuildCalendarMessages(session);
        rebuilds.push_back(bench::msSince(t));
        t = bench::Clock::now();
        engine::QueryDesktopFigures(session.connection(), "%", {2024, 6, 15});
        figures.push_back(bench::msSince(t));
    }

    auto column = [&](double Run::*field) {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(r.*field);
        return std::pair{bench::median(v), *std::min_element(v.begin(), v.end())};
    };
    std::printf("%lld ledger lines, %zu calendar entries, median and best of %d logins\n", lines, entries, kRuns);
    auto row = [](const char* what, std::pair<double, double> t) {
        std::printf("%-52s %8.1f ms %8.1f ms\n", what, t.first, t.second);
    };
    const auto total = column(&Run::total);
    row("login click to painted calendar", total);
    row("  login dialog (click to accepted)", column(&Run::login));
    row("  calendar rebuild after the login", column(&Run::rebuild));
    row("  main window and start desktop to painted calendar", column(&Run::desktop));
    const double rebuild = bench::median(rebuilds);
    row("one full calendar rebuild alone", {rebuild, *std::min_element(rebuilds.begin(), rebuilds.end())});
    row("the six figures alone (a year of the demo ledger)",
        {bench::median(figures), *std::min_element(figures.begin(), figures.end())});
    std::printf("the rebuild after the login: %.0f%% of the total (the desktop that opens then uses its hints)\n",
                100.0 * column(&Run::rebuild).first / total.first);
    for (const QString& text : answers.texts()) std::printf("message: %s\n", qPrintable(text));
    return 0;
}
