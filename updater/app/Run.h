// The updater's ways of running, chosen by the command line:
//   (none)     started by the main program: check quietly, offer the dialog
//              when a release is offered, restart the main program after it;
//   --menu     started from the main program's menu: the same, but also says
//              when there is nothing new or the server cannot be reached;
//   --check    print the installed and the offered version and the files;
//              exit 0 offered, 1 nothing offered, 2 error;
//   --install  install what is offered without the dialog, one line per file;
//              exit 0 every file installed (or nothing offered), 1 a file
//              failed, 2 error or refused. Does not start the main program.
#pragma once
#include <QString>

namespace ravelup {

// Removes this program's file when it runs as the working copy "_Ravelup".
void RemoveOwnCopy();

int RunCheck(const QString& programFolder, const QString& dataFolder);
int RunInstall(const QString& programFolder, const QString& dataFolder);
int RunDialog(const QString& programFolder, const QString& dataFolder, bool fromMenu);

} // namespace ravelup
