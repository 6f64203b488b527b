// The start-up sequence of the program: single instance, session, splash with
// the schema upgrade, login, calendar hints, main window.
#pragma once
#include <functional>

class QTranslator;

namespace engine {
class Session;
}

namespace ui {

int RunProgram(int argc, char** argv);

// The application's name (no display name, which Qt would append to every
// window title), Qt's Chinese texts and the program's font.
void SetUpApplication();

// Loads Qt's own Chinese texts (file and print dialogs, the context menu of text
// fields) from the translations installed with Qt; the installed translator, or
// nullptr (with a warning) when they are missing.
QTranslator* InstallQtTranslations();

// Rebuilds the calendar hints of the logged-in user after a successful login;
// installed by the calendar unit. Nothing runs while none is installed.
void SetCalendarRebuilder(std::function<void()> rebuild);
void RunCalendarRebuild();

// The calendar desk of session: the full rebuild of the calendar hints after
// every login (an engine error is shown and the program goes on) and the start
// desktop that opens with the main window. session must outlive both (or the
// next call).
void InstallCalendarDesk(engine::Session& session);

} // namespace ui
