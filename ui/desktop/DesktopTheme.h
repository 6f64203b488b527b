// The colour theme as the windows use it: a stored colour value (0x00BBGGRR,
// as the settings and the session keep it) as a QColor, and the hook through
// which the main window hears that the start desktop changed the theme (the
// desktop sits below the shell and cannot reach the main window itself).
#pragma once
#include <QColor>
#include <functional>

namespace ui {

// 0x00BBGGRR: red in the low byte, blue in the high one.
inline QColor StoredColour(unsigned value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// Called after a theme was applied (session.ThemeColour holds its colour).
// One listener: the main window installs it and removes it (an empty
// function) when it goes.
void SetThemeChangedListener(std::function<void()> listener);
void NotifyThemeChanged();

} // namespace ui
