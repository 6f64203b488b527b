/*
 * Provides the single function-local ShellEvents object through which dialogs signal the main
 * window.
 */
#include "ui/app/ShellEvents.h"

namespace ui {

ShellEvents& ShellEvents::instance()
{
    static ShellEvents events;
    return events;
}

} // namespace ui
