// Questions to the running main program, through its single-instance socket
// (the same name rule as the program's): "state" answers "starting", "login"
// or "main"; "close-login" closes its login dialog, after which the program
// ends. An empty answer means no main program is running.
#pragma once
#include <QString>

namespace ravelup {

QString AskMainProgram(const QString& command, int timeoutMs = 1500);

// Waits up to timeoutMs for the main program to stop answering; true when it
// is gone.
bool WaitForMainProgramToEnd(int timeoutMs);

} // namespace ravelup
