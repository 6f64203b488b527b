// Changes to what the shell shows that a dialog makes and the main window
// follows: the dialogs announce them here, the main window listens (a dialog
// cannot reach the main window, which sits above it).
#pragma once
#include <QObject>

namespace ui {

class ShellEvents : public QObject {
    Q_OBJECT
public:
    static ShellEvents& instance();

signals:
    // The greeting text or its font changed in the session and settings file.
    void greetingChanged();
    // The colour theme changed: the session's ThemeColour holds the new colour
    // of the title band.
    void themeChanged();
    // Tables were cleared (data clearing): whatever shows ledger lines, master
    // data or calendar hints reads them again; the session's calendar
    // messages are renewed already.
    void dataCleared();
};

} // namespace ui
