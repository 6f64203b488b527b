// The navigation buttons of the start desktop, as the settings file keeps them:
// section "导航栏" with ButtonCount and "是否显示导航栏", and one section
// "Button1" ... "ButtonN" per button with its command caption, the command's
// hint and the number of its picture.
#pragma once
#include "engine/shell/MenuModel.h"

#include <string>
#include <vector>

namespace engine {

class Database;
class SettingsFile;

inline constexpr int MaxNavigationButtons = 10;

struct NavigationButton {
    std::string caption;   // a command caption
    std::string hint;      // the hint the command is run with
    int image = 0;         // number of the menu picture
    friend bool operator==(const NavigationButton&, const NavigationButton&) = default;
};

// Buttons 1 ... ButtonCount in order (a missing caption reads as empty).
std::vector<NavigationButton> ReadNavigationButtons(const SettingsFile& settings);
// Whether the start desktop opens with the main window (default true).
bool ReadShowNavigation(const SettingsFile& settings);

// Writes ButtonCount, every button's section and "是否显示导航栏"; sections of
// buttons beyond the new count are removed.
void WriteNavigationButtons(SettingsFile& settings, const std::vector<NavigationButton>& buttons, bool showNavigation);

// The button for a command caption: the hint and picture of the first menu item
// without sub-items of that caption on the second or third level of the menu
// tree that is not hidden; an empty hint and picture 0 when there is none.
NavigationButton NavigationButtonFor(const std::vector<MenuNode>& tree, const std::string& caption);

// Writes the navigation bar of the settings dialog: one button per caption, in
// order, each with what NavigationButtonFor finds in the menu of userId
// (MakeTreeMenu, then PruneEditionMenu). More than MaxNavigationButtons
// captions are refused with an Error and nothing is written.
void ApplyNavigationSettings(Database& db, const std::string& userId, SettingsFile& settings,
                             const std::vector<std::string>& captions, bool showNavigation);

} // namespace engine
