#include "engine/shell/NavigationButtons.h"

#include "engine/Error.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/store/TextRules.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace keys = settings;

namespace {

// The number n of a section named "Button<n>"; 0 for any other section.
int ButtonSectionNumber(const std::string& section)
{
    static const std::string prefix = "Button";
    if (section.size() <= prefix.size() || section.compare(0, prefix.size(), prefix) != 0) return 0;
    if (section.size() - prefix.size() > 6) return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < section.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(section[i]);
        if (!std::isdigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The first command item of caption on the levels from `level` down to the
// third. A hidden item is not in the menu, and neither is anything under it.
const MenuNode* FindCommandItem(const std::vector<MenuNode>& nodes, const std::string& caption, int level)
{
    for (const MenuNode& node : nodes) {
        if (node.hidden || node.isSeparator()) continue;
        if (level >= 2 && node.children.empty() && Trimmed(node.caption) == caption) return &node;
        if (level < 3 && !node.children.empty())
            if (const MenuNode* found = FindCommandItem(node.children, caption, level + 1)) return found;
    }
    return nullptr;
}

} // namespace

std::vector<NavigationButton> ReadNavigationButtons(const SettingsFile& settings)
{
    // The bar has room for the ten buttons the settings dialog allows; a
    // count beyond that in a hand-edited file is read as ten.
    const int count = std::clamp(settings.readInt(keys::NavSection, keys::NavButtonCount, 0), 0, MaxNavigationButtons);
    std::vector<NavigationButton> buttons;
    buttons.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        const std::string section = keys::NavButtonSection(n);
        NavigationButton b;
        b.caption = Trimmed(settings.readString(section, keys::NavButtonCaption));
        b.hint = Trimmed(settings.readString(section, keys::NavButtonParas));
        b.image = settings.readInt(section, keys::NavButtonImage, 0);
        buttons.push_back(std::move(b));
    }
    return buttons;
}

bool ReadShowNavigation(const SettingsFile& settings)
{
    return settings.readBool(keys::NavSection, keys::NavVisible, true);
}

void WriteNavigationButtons(SettingsFile& settings, const std::vector<NavigationButton>& buttons, bool showNavigation)
{
    settings.writeBool(keys::NavSection, keys::NavVisible, showNavigation);
    settings.writeInt(keys::NavSection, keys::NavButtonCount, static_cast<int>(buttons.size()));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string section = keys::NavButtonSection(static_cast<int>(i) + 1);
        settings.writeString(section, keys::NavButtonCaption, buttons[i].caption);
        settings.writeString(section, keys::NavButtonParas, buttons[i].hint);
        settings.writeInt(section, keys::NavButtonImage, buttons[i].image);
    }
    // Sections of buttons the count no longer reaches would come back if the
    // count grew again by hand; they go.
    for (const std::string& section : settings.sections())
        if (ButtonSectionNumber(section) > static_cast<int>(buttons.size())) settings.eraseSection(section);
}

NavigationButton NavigationButtonFor(const std::vector<MenuNode>& tree, const std::string& caption)
{
    NavigationButton button;
    button.caption = caption;
    const std::string wanted = Trimmed(caption);
    if (wanted.empty()) return button;
    if (const MenuNode* item = FindCommandItem(tree, wanted, 1)) {
        button.hint = item->hint;
        button.image = item->image;
    }
    return button;
}

void ApplyNavigationSettings(Database& db, const std::string& userId, SettingsFile& settings,
                             const std::vector<std::string>& captions, bool showNavigation)
{
    if (captions.size() > static_cast<std::size_t>(MaxNavigationButtons))
        throw Error("导航栏最多只能添加" + std::to_string(MaxNavigationButtons) + "个功能！");
    auto menu = MakeTreeMenu(db, userId);
    PruneEditionMenu(menu);
    std::vector<NavigationButton> buttons;
    buttons.reserve(captions.size());
    for (const auto& caption : captions) buttons.push_back(NavigationButtonFor(menu, caption));
    WriteNavigationButtons(settings, buttons, showNavigation);
}

} // namespace engine
