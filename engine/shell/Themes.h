// The colour themes of the start desktop. A theme sets the gradient of the
// desktop's pictures and the calendar's skin (start and end colour) and the
// session's ThemeColour, which the main window's title band is painted in.
// Colours are kept as the settings and the session keep them: 0x00BBGGRR
// (red in the low byte). The chosen theme's name is stored in section
// "导航栏", key "主题颜色", so that it is in effect again at the next start.
#pragma once
#include <array>
#include <string>

namespace engine {

class SettingsFile;

struct Theme {
    const char* name;       // the stored name, "Mblue"
    const char* caption;    // the menu caption, "蓝色经典"
    unsigned start;         // gradient start colour
    unsigned end;           // gradient end colour
    unsigned themeColour;   // the title band's colour
};

// The four themes in menu order; the first is the default.
const std::array<Theme, 4>& Themes();

// The theme of that name (exact), or nullptr for any other name.
const Theme* FindTheme(const std::string& name);

// The stored theme name ("Mblue" when none was stored).
std::string ReadThemeName(const SettingsFile& settings);
void WriteThemeName(SettingsFile& settings, const std::string& name);

} // namespace engine
