/*
 * Checks login, the administrator hint and the menu tree against a new database made by
 * makeDatabase in a temporary folder. CheckLogin matches the user code and the scrambled password
 * exactly, and returns the user with a trimmed name and rights. LoadAdminHint gives the
 * administrator's code and password and a trimmed question and answer. MakeTreeMenu nests menu
 * rows by the length of their serials, and PruneEditionMenu then marks entries hidden. Each test
 * builds its own database, so inserted users and menu rows never reach another test.
 */
#include "support/TestSupport.h"

#include "engine/shell/MenuModel.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/shell/StringTable.h"
#include "engine/shell/Login.h"

#include <functional>

using testsupport::findMenuNode;

TEST(Login, ChecksCodeAndPasswordExactly)
{
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // The code contains a quote and the name a trailing space, to check that both are matched and
    // returned as expected. The stored password goes through ScramblePassword, and the query
    // column value -1 is expected to read as CanQuery.
    db->exec("insert into UserDoc(userid, UserCode, UserName, UserPassword, admin, sexid, query) values"
             "('HRH00000002', 'o''neil', '小明 ', '" + engine::ScramblePassword("pw1") + "', 0, '男', -1)");

    struct Case { const char* code; const char* password; engine::LoginOutcome outcome; };
    // Both code and password compare case-sensitively. A code ending in a quote and a comment
    // marker is treated as plain text and matches no user.
    const Case cases[] = {
        {"admin", "a", engine::LoginOutcome::Ok},
        {"admin", "A", engine::LoginOutcome::WrongPassword},
        {"Admin", "a", engine::LoginOutcome::NoSuchUser},
        {"admin' --", "a", engine::LoginOutcome::NoSuchUser},
        {"o'neil", "pw1", engine::LoginOutcome::Ok},
        {"", "", engine::LoginOutcome::NoSuchUser},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::CheckLogin(*db, c.code, c.password).outcome, c.outcome) << c.code;

    const auto ok = engine::CheckLogin(*db, "o'neil", "pw1");
    EXPECT_EQ(ok.user.UserId, "HRH00000002");
    EXPECT_EQ(ok.user.UserName, "小明");
    EXPECT_EQ(ok.user.SexId, "男");
    EXPECT_FALSE(ok.user.IsAdmin);
    EXPECT_TRUE(ok.user.CanQuery);
}

TEST(Login, AdministratorHint)
{
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // A new database has an administrator whose code is admin, with the password a, and no
    // question.
    auto hint = engine::LoadAdminHint(*db);
    EXPECT_TRUE(hint.hasPassword);
    EXPECT_EQ(hint.code, "admin");
    EXPECT_EQ(hint.password, "a");
    EXPECT_EQ(hint.question, "");
    // Spaces around the stored question and answer are trimmed in the hint.
    db->exec("update UserDoc set pasask=' 我的生日 ', pasans=' 0101 ' where userid='HRH00000001'");
    hint = engine::LoadAdminHint(*db);
    EXPECT_EQ(hint.question, "我的生日");
    EXPECT_EQ(hint.answer, "0101");
}

TEST(MenuModel, StandardMenuPlacementAndPruning)
{
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // The administrator gets the standard menu: seven top entries whose captions carry trailing
    // spaces.
    auto menu = engine::MakeTreeMenu(*db, "HRH00000001");
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[0].caption, "账本登记      ");
    EXPECT_EQ(menu[6].caption, "帮助      ");
    // 0107 holds 010701 and 010702; 0505 holds the skin entries.
    const auto* lend = findMenuNode(menu, engine::LoadStr(17));
    ASSERT_NE(lend, nullptr);
    ASSERT_EQ(lend->children.size(), 2u);
    EXPECT_EQ(lend->children[1].caption, "借出还款");
    EXPECT_EQ(lend->children[1].hint, "loan");
    const auto* skin = findMenuNode(menu, "更换皮肤");
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->children.size(), 2u);
    EXPECT_TRUE(skin->children[1].isSeparator());

    engine::PruneEditionMenu(menu);
    std::vector<std::string> hidden;
    std::function<void(const std::vector<engine::MenuNode>&)> walk = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            if (n.hidden) hidden.push_back(n.caption);
            walk(n.children);
        }
    };
    walk(menu);
    // After pruning, an entry that is not found no longer appears in the tree, while an entry that
    // is kept holds its hint.
    EXPECT_EQ(hidden.size(), 13u); // the standard menu holds 13 of the 15 hidden functions
    EXPECT_EQ(findMenuNode(menu, "应收应付查询"), nullptr);
    const auto* loans = findMenuNode(menu, "借款欠款查询");
    ASSERT_NE(loans, nullptr);
    EXPECT_EQ(loans->hint, "ysyf");
}

TEST(MenuModel, OwnRowsWinAndOrphansStayVisible)
{
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // The serial '0101 ' carries a trailing space but still nests under '01'. User HRH00000003's
    // rows start with '0201', which has no earlier two-character row.
    db->exec("insert into Menus(MUser,MSerial,MCode,MImage,MHint) values"
             "('HRH00000002','01',1013,0,' '),('HRH00000002','0101 ',1015,0,' '),"
             "('HRH00000002','010101',1014,0,' '),('HRH00000002','0102',21,0,' '),"
             "('HRH00000002','0301',43,5,' '),"
             "('HRH00000003','0201',43,5,' '),('HRH00000003','03',65,19,' ')");
    auto menu = engine::MakeTreeMenu(*db, "HRH00000002");
    // Each row goes under the closest earlier row two characters shorter.
    ASSERT_EQ(menu.size(), 1u);
    // '0301' sits under '01', the closest earlier two-character row, even though it does not start
    // with '03'. User HRH00000002's own rows replace the standard menu completely.
    ASSERT_EQ(menu[0].children.size(), 3u);
    EXPECT_EQ(menu[0].children[0].caption, "支出登记");
    ASSERT_EQ(menu[0].children[0].children.size(), 1u);
    EXPECT_EQ(menu[0].children[0].children[0].caption, "收入登记");
    EXPECT_EQ(menu[0].children[2].caption, "人员资料维护");
    engine::PruneEditionMenu(menu);
    EXPECT_TRUE(menu[0].children[1].hidden);

    // A row with no earlier row to go under stays visible at the top.
    auto orphan = engine::MakeTreeMenu(*db, "HRH00000003");
    ASSERT_EQ(orphan.size(), 2u);
    EXPECT_EQ(orphan[0].caption, "人员资料维护");
    // A user id with no menu rows of its own yields an empty tree rather than the standard one.
    EXPECT_TRUE(engine::MakeTreeMenu(*db, "").empty());
}
