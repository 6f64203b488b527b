/*
 * Tests how a person's menu is loaded, saved, coded and offered for picking, each against a fresh
 * temporary database. The fixture adds one user with no Menus rows, so that user starts on the
 * default "standard" menu until rows are written for them. addRows writes raw rows, storedSerials
 * reads serials back in insertion order, node builds a tree item, and shape turns a tree into a
 * string so whole trees compare in one check. A row's place in the tree comes from the length of
 * its MSerial; saving rewrites the rows with fresh two-character position codes per level.
 */
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/shell/MenuMaintenance.h"
#include "engine/shell/MenuModel.h"
#include "engine/shell/StringTable.h"
#include "engine/store/SchemaUpgrade.h"

#include <algorithm>

namespace {

// Must match the userid inserted in SetUp, so rows written under this id belong to that user.
constexpr const char* kPerson = "HRH00000002";

class MenuMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
        // The user starts with no Menus rows, so any test that reads before writing gets the
        // default menu.
        db->exec("insert into UserDoc(userid, UserCode, UserName, UserPassword, admin, query) values"
                 "('HRH00000002', '02', '小明', ' ', 0, 0)");
    }

    void addRows(const std::vector<std::pair<const char*, int>>& rows)
    {
        // Prepared once and reset before each row so the same statement can be bound and run
        // again; picture and hint get fixed filler values.
        engine::Statement q(*db, "insert into Menus(MUser, MSerial, MCode, MImage, MHint) values(:u, :s, :c, 0, ' ')");
        for (const auto& [serial, code] : rows) {
            q.reset();
            q.bind(":u", kPerson).bind(":s", serial).bind(":c", code).exec();
        }
    }

    std::vector<std::string> storedSerials(const std::string& user)
    {
        std::vector<std::string> out;
        // Ordering by rowid gives insertion order, which shows the order SaveMenuTree wrote the
        // rows in rather than any sort on the serial.
        engine::Statement q(*db, "select MSerial from Menus where MUser=:u order by rowid");
        q.bind(":u", user);
        while (q.step()) out.push_back(q.text(0));
        return out;
    }

    // Every node gets picture 3 and its caption from the string table, so a test can check that
    // the picture is stored on save.
    static engine::MenuNode node(int code, std::vector<engine::MenuNode> children = {})
    {
        engine::MenuNode n;
        n.code = code;
        n.image = 3;
        n.caption = engine::LoadStr(code);
        n.children = std::move(children);
        return n;
    }

    // "code(child,child)" of a tree, depth first.
    static std::string shape(const std::vector<engine::MenuNode>& nodes)
    {
        std::string out;
        for (const auto& n : nodes) {
            if (!out.empty()) out += ",";
            out += std::to_string(n.code);
            if (!n.children.empty()) out += "(" + shape(n.children) + ")";
        }
        return out;
    }

    // Declared before db, so members are destroyed in reverse order and db is closed before tmp
    // goes.
    testsupport::TempFolder tmp;
    std::unique_ptr<engine::Database> db;
};

TEST_F(MenuMaintenanceTest, PersonWithoutRowsGetsTheDefaultMenu)
{
    const auto menu = engine::LoadPersonMenu(*db, kPerson);
    // No rows for the user, so the loader falls back to the default rows and says so.
    EXPECT_TRUE(menu.fromDefault);
    // The same tree the main window builds from the default rows.
    const auto standard = engine::MakeTreeMenu(*db, "standard");
    EXPECT_EQ(shape(menu.tree), shape(standard));
    ASSERT_EQ(menu.tree.size(), 7u);
    EXPECT_EQ(menu.tree[0].caption, "账本登记");   // no trailing blanks in the editor
    EXPECT_EQ(menu.tree[0].children[6].children[0].hint, "loan");

    // A single row of the user's own is enough to stop the fallback.
    addRows({{"01", 1013}});
    EXPECT_FALSE(engine::LoadPersonMenu(*db, kPerson).fromDefault);
}

TEST_F(MenuMaintenanceTest, RowsArePlacedByTheLengthOfTheirSerial)
{
    // Longer than the row before: its child; equal: a sibling; shorter: a
    // sibling of the latest row of that length. "020101" skips a level and
    // still hangs under the row before it.
    addRows({{"01", 1013}, {"0101", 1014}, {"010101", 17}, {"0102", 1015}, {"02", 24},
             {"020101", 25}, {"0202", 26}, {"03", 32}});
    const auto menu = engine::LoadPersonMenu(*db, kPerson);
    EXPECT_FALSE(menu.fromDefault);
    EXPECT_EQ(shape(menu.tree), "1013(1014(17),1015),24(25,26),32");
}

TEST_F(MenuMaintenanceTest, PositionCodes)
{
    struct Case { std::size_t index; const char* code; };
    // Each code is two digits in base 62 with 0-9, then A-Z, then a-z: 10 gives "0A", 36 gives
    // "0a", 62 gives "10" and 3843 (62 × 62 − 1) gives "zz", the last code two digits can hold, so
    // 3844 throws.
    const Case cases[] = {{0, "00"}, {9, "09"}, {10, "0A"}, {35, "0Z"}, {36, "0a"},
                          {61, "0z"}, {62, "10"}, {3843, "zz"}};
    for (const auto& c : cases) EXPECT_EQ(engine::MenuPositionCode(c.index), c.code) << c.index;
    EXPECT_THROW(engine::MenuPositionCode(3844), engine::Error);
}

TEST_F(MenuMaintenanceTest, SaveRenumbersFromZeroAndKeepsTheOrder)
{
    // The old serials, including the gap at "05", are replaced by the renumbered ones.
    addRows({{"01", 1013}, {"0101", 1014}, {"05", 65}});
    std::vector<engine::MenuNode> tree = {node(65, {node(68), node(1016), node(69)}), node(1013, {node(1014)})};
    // Two blanks are expected to come back as the single blank checked below.
    tree[0].children[0].hint = "  ";
    engine::SaveMenuTree(*db, kPerson, tree);
    // Top-level items get "00", "01" in tree order, and each child appends its own code to the
    // parent's serial, so "0002" is the third child of the first item.
    EXPECT_EQ(storedSerials(kPerson), (std::vector<std::string>{"00", "0000", "0001", "0002", "01", "0100"}));
    EXPECT_EQ(db->scalarText("select MHint from Menus where MUser='HRH00000002' and MCode=68"), " ");
    EXPECT_EQ(db->scalarInt("select MImage from Menus where MUser='HRH00000002' and MCode=69"), 3);
    EXPECT_EQ(shape(engine::LoadPersonMenu(*db, kPerson).tree), "65(68,1016,69),1013(1014)");
    // The default rows are not touched.
    EXPECT_EQ(db->scalarInt("select count(*) from Menus where MUser='standard'"),
              static_cast<std::int64_t>(engine::DefaultMenuSeed().size()));
}

TEST_F(MenuMaintenanceTest, ManySiblingsComeBackInTheSavedOrder)
{
    // Codes beyond 36 siblings use upper and lower case letters; both readers
    // must get the rows back in the order they were saved.
    std::vector<engine::MenuNode> children;
    // 150 siblings and 70 top-level items need codes past "0Z" and "0z", so case order and the
    // second digit both decide the row order.
    for (int i = 0; i < 150; ++i) children.push_back(node(1000 + i));
    std::vector<engine::MenuNode> tree = {node(1013, children)};
    for (int i = 0; i < 70; ++i) tree.push_back(node(2000 + i));
    engine::SaveMenuTree(*db, kPerson, tree);

    EXPECT_EQ(shape(engine::LoadPersonMenu(*db, kPerson).tree), shape(tree));
    // MakeTreeMenu is the reader the main window uses; it must agree with LoadPersonMenu on the
    // saved order.
    const auto main = engine::MakeTreeMenu(*db, kPerson);
    ASSERT_EQ(main.size(), tree.size());
    ASSERT_EQ(main[0].children.size(), 150u);
    for (std::size_t i = 0; i < 150; ++i) EXPECT_EQ(main[0].children[i].code, 1000 + int(i)) << i;
    for (std::size_t i = 1; i < main.size(); ++i) EXPECT_EQ(main[i].code, 2000 + int(i) - 1) << i;
}

TEST_F(MenuMaintenanceTest, MainMenuOfTheOwnerFollowsTheSavedTree)
{
    auto menu = engine::LoadPersonMenu(*db, kPerson).tree;
    // Help first, the ledger entries last, and expense entry before income entry.
    std::rotate(menu.begin(), menu.end() - 1, menu.end());
    std::swap(menu.back(), menu[1]);
    auto& entries = menu.back().children;
    std::swap(entries[0], entries[1]);
    engine::SaveMenuTree(*db, kPerson, menu);

    auto built = engine::MakeTreeMenu(*db, kPerson);
    // The built menu is pruned before counting, so its size is checked as the main window would
    // show it.
    engine::PruneEditionMenu(built);
    ASSERT_EQ(built.size(), 7u);
    EXPECT_EQ(built.front().code, 65);
    EXPECT_EQ(built.back().code, 1013);
    EXPECT_EQ(built.back().children[0].caption, "支出登记");
    EXPECT_EQ(built.back().children[1].caption, "收入登记");
    // Other users keep the default menu.
    EXPECT_EQ(engine::MakeTreeMenu(*db, "HRH00000001").front().code, 1013);
}

TEST_F(MenuMaintenanceTest, FailedSaveLeavesTheStoredMenu)
{
    addRows({{"01", 1013}, {"0101", 1014}});
    // The trigger fails only on code 68, saved last, so the rows for 65, 1013 and 1015 are already
    // written when the save aborts and must be rolled back.
    db->exec("create trigger refuse_about before insert on Menus when new.MCode = 68"
             " begin select raise(abort, 'refused'); end");
    const std::vector<engine::MenuNode> tree = {node(65), node(1013, {node(1015)}), node(68)};
    EXPECT_THROW(engine::SaveMenuTree(*db, kPerson, tree), engine::Error);
    EXPECT_EQ(storedSerials(kPerson), (std::vector<std::string>{"01", "0101"}));
    EXPECT_EQ(shape(engine::LoadPersonMenu(*db, kPerson).tree), "1013(1014)");
    // The failed save must leave no transaction open on the connection.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(MenuMaintenanceTest, PickableFunctionsAreTheDefaultsNotInTheMenu)
{
    const std::vector<engine::MenuNode> menu = {node(1013, {node(1014), node(1016)}), node(65, {node(68)})};
    // Only default functions whose code appears nowhere in the given tree, at any depth, are
    // offered.
    const auto pickable = engine::PickableFunctions(*db, menu);
    std::vector<int> codes;
    for (const auto& f : pickable) codes.push_back(f.code);
    for (int gone : {1013, 1014, 1016, 65, 68})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), gone), 0) << gone;
    // In the default order, with the default row's picture and hint.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 1015);
    EXPECT_EQ(codes[1], 1019);
    EXPECT_EQ(pickable[1].caption, "导入账单");
    EXPECT_EQ(codes[2], 16);
    EXPECT_EQ(pickable[2].caption, "银行转帐");
    const auto loan = std::find_if(pickable.begin(), pickable.end(), [](const auto& f) { return f.hint == "loan"; });
    ASSERT_NE(loan, pickable.end());
    EXPECT_EQ(loan->code, 17);
    // Picks come back as single items, without the children they may have in the default menu.
    EXPECT_TRUE(pickable[0].children.empty());

    // A menu that holds every default function leaves nothing to pick.
    EXPECT_TRUE(engine::PickableFunctions(*db, engine::LoadPersonMenu(*db, kPerson).tree).empty());
}

TEST_F(MenuMaintenanceTest, OwnersAreEverybodyByUserNumber)
{
    db->exec("insert into UserDoc(userid, UserCode, UserName, UserPassword, admin, query) values"
             "('HRH00000003', '01', ' 小红 ', ' ', 0, 0)");
    // Three owners: the two inserted users plus an admin entry, ordered by user code, so "01"
    // comes before "02"; the stored name " 小红 " is trimmed.
    const auto owners = engine::ListMenuOwners(*db);
    ASSERT_EQ(owners.size(), 3u);
    EXPECT_EQ(owners[0].userId, "HRH00000003");
    EXPECT_EQ(owners[0].userName, "小红");
    EXPECT_EQ(owners[1].userId, "HRH00000002");
    EXPECT_EQ(owners[2].userCode, "admin");
    // A blank user id is refused with an error.
    EXPECT_THROW(engine::SaveMenuTree(*db, " ", {node(65)}), engine::Error);
}

} // namespace
