/*
 * Tests how navigation buttons are stored in a settings file and how a button is found for a
 * caption in a user's menu. WriteNavigationButtons writes a count under the navigation section,
 * one numbered ButtonN section per button, and a show-navigation flag; ReadNavigationButtons and
 * ReadShowNavigation read these back. NavigationButtonFor looks up a caption's hint and image in a
 * tree built by MakeTreeMenu and then PruneEditionMenu. The buttons that ApplyNavigationSettings
 * writes for a list of captions match that lookup.
 */
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/shell/MenuModel.h"
#include "engine/shell/NavigationButtons.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/shell/StringTable.h"

#include <algorithm>

namespace keys = engine::settings;
using engine::NavigationButton;

namespace {

// Reports whether a section with exactly this name is present, so look-alike names such as Buttons
// do not count.
bool hasSection(const engine::SettingsFile& ini, const std::string& name)
{
    const auto all = ini.sections();
    return std::find(all.begin(), all.end(), name) != all.end();
}

} // namespace

TEST(NavigationButtons, RoundTripThroughTheFile)
{
    testsupport::TempFolder tmp;
    engine::SettingsFile ini(tmp.file("Quorvanta.ini"));
    // Nothing stored yet: no buttons, the desktop opens.
    EXPECT_TRUE(engine::ReadNavigationButtons(ini).empty());
    // With no stored flag, the navigation bar counts as shown.
    EXPECT_TRUE(engine::ReadShowNavigation(ini));

    const std::vector<NavigationButton> buttons = {
        {"支出登记", "", 3}, {"借入还款", "borrow", 12}, {"帐户流水查询", "user", 0}};
    engine::WriteNavigationButtons(ini, buttons, false);

    // A second object on the same path proves the values reached the file and are not only held in
    // memory.
    engine::SettingsFile again(ini.path());
    EXPECT_EQ(engine::ReadNavigationButtons(again), buttons);
    EXPECT_FALSE(engine::ReadShowNavigation(again));
    EXPECT_EQ(again.readInt(keys::NavSection, keys::NavButtonCount), 3);
    // Sections are numbered from one, so the second button lives in Button2.
    EXPECT_EQ(again.readString("Button2", keys::NavButtonParas), "borrow");
}

TEST(NavigationButtons, ShrinkingTheCountRemovesTheLeftOverSections)
{
    testsupport::TempFolder tmp;
    engine::SettingsFile ini(tmp.file("Quorvanta.ini"));
    // Buttons must survive, which shows that cleanup removes only the ButtonN sections beyond the
    // new count.
    ini.writeString("Buttons", "keep", "1");   // a section that merely looks similar
    std::vector<NavigationButton> four = {{"a", "", 1}, {"b", "", 2}, {"c", "", 3}, {"d", "", 4}};
    engine::WriteNavigationButtons(ini, four, true);
    ASSERT_TRUE(hasSection(ini, "Button4"));

    engine::WriteNavigationButtons(ini, {four[3], four[0]}, true);
    EXPECT_TRUE(hasSection(ini, "Button2"));
    EXPECT_FALSE(hasSection(ini, "Button3"));
    EXPECT_FALSE(hasSection(ini, "Button4"));
    EXPECT_TRUE(hasSection(ini, "Buttons"));
    // Raising the count by hand brings no old button back.
    ini.writeInt(keys::NavSection, keys::NavButtonCount, 3);
    // The deleted Button3 reads back as a default-constructed button, so the count alone decides
    // how many entries come back.
    const auto read = engine::ReadNavigationButtons(ini);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], four[3]);
    EXPECT_EQ(read[2], NavigationButton{});

    // An empty list removes even Button1.
    engine::WriteNavigationButtons(ini, {}, true);
    EXPECT_FALSE(hasSection(ini, "Button1"));
    EXPECT_TRUE(engine::ReadNavigationButtons(ini).empty());
}

TEST(NavigationButtons, ButtonForACaptionOverTheUsersMenu)
{
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    auto menu = engine::MakeTreeMenu(*db, "HRH00000001");
    // Pruning by edition hides some items and renames others, and the lookups below depend on
    // that.
    engine::PruneEditionMenu(menu);

    // The third level: "借出还款" sits under "借出登记".
    // "借出登记" is both the branch and its first item: the item counts.
    const auto* lend = testsupport::findMenuNode(menu, "借出登记");
    ASSERT_NE(lend, nullptr);
    ASSERT_FALSE(lend->children.empty());
    EXPECT_EQ(engine::NavigationButtonFor(menu, "借出登记").hint, lend->children[0].hint);
    const auto* repay = testsupport::findMenuNode(menu, "借出还款");
    ASSERT_NE(repay, nullptr);
    ASSERT_FALSE(repay->hint.empty());
    EXPECT_EQ(engine::NavigationButtonFor(menu, "借出还款"), (NavigationButton{"借出还款", repay->hint, repay->image}));
    // A caption the pruning gave another name is found under its new one.
    EXPECT_EQ(engine::NavigationButtonFor(menu, "借款欠款查询").hint, "ysyf");

    // Applying the dialog's captions writes what the menu gives them; more
    // than ten are refused and nothing is written.
    engine::SettingsFile ini(tmp.file("Quorvanta.ini"));
    // An unknown caption is still written, with an empty hint and image 0.
    engine::ApplyNavigationSettings(*db, "HRH00000001", ini, {"借出还款", "没有这个功能"}, false);
    EXPECT_EQ(engine::ReadNavigationButtons(ini),
              (std::vector<NavigationButton>{{"借出还款", repay->hint, repay->image}, {"没有这个功能", "", 0}}));
    // Eleven captions throw before anything is written: the list stays at two, and the show flag
    // stays false although true was passed.
    EXPECT_THROW(engine::ApplyNavigationSettings(*db, "HRH00000001", ini, std::vector<std::string>(11, "借出还款"), true),
                 engine::Error);
    EXPECT_EQ(engine::ReadNavigationButtons(ini).size(), 2u);
    EXPECT_FALSE(engine::ReadShowNavigation(ini));

    struct Case {
        const char* caption;
        const char* why;
    };
    // Each caption here yields a button with only its caption set.
    const Case emptyOnes[] = {
        {"每日收入表", "hidden by the edition"},
        {"没有这个功能", "no menu item"},
        {"账本登记", "a top-level menu, not a command"},
    };
    for (const auto& c : emptyOnes) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(engine::NavigationButtonFor(menu, c.caption), (NavigationButton{c.caption, "", 0}));
    }
}

TEST(NavigationButtons, FirstVisibleLeafWinsAndHiddenBranchesAreSkipped)
{
    auto leaf = [](const char* caption, const char* hint, int image) {
        engine::MenuNode n;
        n.caption = caption;
        n.hint = hint;
        n.image = image;
        return n;
    };
    engine::MenuNode hiddenBranch = leaf("分组", "", 1);
    hiddenBranch.hidden = true;
    hiddenBranch.children = {leaf("查询", "under-hidden", 2)};
    engine::MenuNode branch = leaf("分组二", "", 3);
    engine::MenuNode deep = leaf("更深", "", 4);
    deep.children = {leaf("查询", "fourth-level", 5)};
    branch.children = {deep, leaf("查询", "third", 6)};
    engine::MenuNode top = leaf("顶层      ", "", 0);
    engine::MenuNode hiddenLeaf = leaf("查询", "hidden", 8);
    hiddenLeaf.hidden = true;
    top.children = {hiddenLeaf, hiddenBranch, branch, leaf("查询", "second-later", 7)};

    // Trace: the hidden leaf and everything under the hidden branch are skipped. Inside branch,
    // the match under deep at the fourth level is passed over and the third-level "third" is
    // taken. It wins over the later second-level "second-later".
    EXPECT_EQ(engine::NavigationButtonFor({top}, "查询"), (NavigationButton{"查询", "third", 6}));
}
