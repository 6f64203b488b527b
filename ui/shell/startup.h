// The start-up sequence of the program: single instance, session, splash with
// the schema upgrade, login, calendar hints, main window.
#pragma once
#include <functional>

namespace ui {

int RunProgram(int argc, char** argv);

// Rebuilds the calendar hints of the logged-in user after a successful login;
// installed by the calendar unit. Nothing runs while none is installed.
void SetCalendarRebuilder(std::function<void()> rebuild);
void RunCalendarRebuild();

} // namespace ui
