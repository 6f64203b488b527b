/*
 * Keeps the four colour themes in a static table built on first use, finds an entry by its stored
 * name, and reads and writes the chosen name in the settings file.
 */
#include "engine/shell/Themes.h"

#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

namespace engine {

const std::array<Theme, 4>& Themes()
{
    static const std::array<Theme, 4> themes = {{
        {"Mblue", "蓝色经典", 0x6F523F, 0xDF967A, 0xEBDAC7},
        {"Mgreen", "绿色生机", 0x326B20, 0x51A442, 0x68F098},
        {"Myellow", "金色回忆", 0x0E57CB, 0x1189E8, 0x8EE3FF},
        {"Mred", "浪漫玫瑰", 0x1B096E, 0x6341E5, 0xB09EF9},
    }};
    return themes;
}

const Theme* FindTheme(const std::string& name)
{
    // Compares exactly, case included, so a name stored in any other form finds nothing.
    for (const Theme& t : Themes())
        if (name == t.name) return &t;
    return nullptr;
}

std::string ReadThemeName(const SettingsFile& settings)
{
    return settings.readString(settings::NavSection, settings::NavTheme, settings::NavDefaultTheme);
}

void WriteThemeName(SettingsFile& settings, const std::string& name)
{
    settings.writeString(settings::NavSection, settings::NavTheme, name);
}

} // namespace engine
