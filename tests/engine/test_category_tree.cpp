/*
 * Tests the category tree of the ledger: two-character position codes, saving a tree model to
 * TreeStruMx, loading rows back under their code prefixes, moving, adding, renaming and deleting
 * nodes, and the leaf picker. The fixture writes rows straight into TreeStruMx and reads them back
 * with plain SQL, so each test can check the stored codes separately from the in-memory shape.
 * Changes to a loaded CategoryTree stay in memory and set its modified flag. SaveCategoryTree
 * writes the table, renumbers codes by position, and on success clears the flag. A failed save
 * leaves the table and the flag as they were.
 */
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/masterdata/CategoryTree.h"

#include <utility>
#include <vector>

using namespace engine;

namespace {

// The tree's shape as text: "A(a1,a2),B" with the nodes' texts.
std::string shapeOf(const std::vector<std::unique_ptr<CategoryNode>>& list)
{
    // Builds the text depth first: siblings are joined by commas, and a node's children follow it
    // in parentheses, so "A(a1,a2(a2x)),B" shows both order and nesting.
    std::string s;
    for (const auto& n : list) {
        if (!s.empty()) s += ",";
        s += n->text;
        if (n->hasChildren()) s += "(" + shapeOf(n->children) + ")";
    }
    return s;
}
std::string shapeOf(const CategoryTree& t) { return shapeOf(t.roots()); }

class CategoryTreeTest : public ::testing::Test {
protected:
    // tmp is declared before db, so the folder exists when the database file is created in it, and
    // db is destroyed before the folder goes away.
    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));

    // Replaces the stored expense tree by rows of (code, caption); ids are
    // "TIDX" + caption so tests can name them.
    void seed(const std::vector<std::pair<std::string, std::string>>& rows, const char* treeCode = "consume_type")
    {
        // Deleting first makes seed replace the whole tree for that tree code, including any rows
        // the new database already held.
        Statement del(*db, "delete from TreeStruMx where TreeCode=:c");
        del.bind(":c", treeCode).exec();
        Statement ins(*db, "insert into TreeStruMx(TreeCode,TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid)"
                           " values(:c,:id,:bh,:mch,'否',' ')");
        for (const auto& [code, caption] : rows) {
            // Resetting lets the one prepared insert run again with fresh bindings for each row.
            ins.reset();
            ins.bind(":c", treeCode).bind(":id", "TIDX" + caption).bind(":bh", code).bind(":mch", caption).exec();
        }
    }

    // The stored rows of a tree as "id code caption haschildren" lines.
    std::string dump(const char* treeCode = "consume_type")
    {
        // Ordering by code gives the same text for the same rows, so dumps taken before and after
        // a failed save can be compared directly.
        Statement q(*db, "select TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid from TreeStruMx"
                         " where TreeCode=:c order by TreeNodeCode");
        q.bind(":c", treeCode);
        std::string s;
        while (q.step()) s += q.text(0) + " " + q.text(1) + " " + q.text(2) + " " + q.text(3) + "|" + q.text(4) + "\n";
        return s;
    }

    std::string storedCode(const std::string& id)
    {
        Statement q(*db, "select TreeNodeCode from TreeStruMx where TreeNodeID=:id");
        q.bind(":id", id);
        return q.step() ? q.text(0) : "<none>";
    }

    CategoryNode* node(const CategoryTree& t, const std::string& caption)
    {
        CategoryNode* n = FindNodeById(t, "TIDX" + caption);
        // Records the failure without stopping the test, and returns null in that case.
        if (!n) ADD_FAILURE() << "no node " << caption;
        return n;
    }

    CategoryTree load()
    {
        CategoryTree t;
        // The load result is checked here, so the tests that call load only need to look at the
        // shape.
        EXPECT_TRUE(LoadCategoryTree(t, *db, CategoryKind::Consume));
        return t;
    }
};

} // namespace

TEST(CategoryCodes, SegmentsFollowTheAlphabet)
{
    // Each index becomes two characters over a 62-letter alphabet of digits, upper case, then
    // lower case: 63 = 1*62 + 1 gives "11", and 36 is the first lower-case letter.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "00"}, {9, "09"}, {10, "0A"}, {35, "0Z"}, {36, "0a"}, {61, "0z"}, {62, "10"}, {63, "11"}, {3843, "zz"}};
    for (const auto& [i, code] : cases) EXPECT_EQ(CategoryCodeSegment(i), code) << i;
    // 3844 = 62*62 is the first index that two characters cannot hold.
    EXPECT_THROW(CategoryCodeSegment(3844), Error);
}

TEST_F(CategoryTreeTest, SaveWritesPositionCodesAndChildFlags)
{
    CategoryTree t;
    std::vector<CategoryNode*> roots;
    // Eleven roots, so that the eleventh, at position 10, crosses from digits into letters ("0A").
    for (int i = 0; i < 11; ++i) {
        CategoryRecord r;
        r.NodeId = "TIDR" + std::to_string(i);
        r.Caption = "R" + std::to_string(i);
        roots.push_back(t.append(r, nullptr));
    }
    CategoryRecord c;
    c.NodeId = "TIDC";
    c.Caption = "child";
    t.append(c, roots[10]);
    // Sixty-three children of R0, so the last one reaches position 62: position 61 is "z",
    // position 62 carries into "10", and R0's prefix "00" makes "0010".
    for (int i = 0; i < 63; ++i) {
        CategoryRecord s;
        s.NodeId = "TIDS" + std::to_string(i);
        s.Caption = "S" + std::to_string(i);
        t.append(s, roots[0]);
    }
    SaveCategoryTree(*db, t, CategoryKind::Consume);

    EXPECT_EQ(storedCode("TIDR0"), "00");
    EXPECT_EQ(storedCode("TIDR9"), "09");
    EXPECT_EQ(storedCode("TIDR10"), "0A");
    EXPECT_EQ(storedCode("TIDC"), "0A00");
    EXPECT_EQ(storedCode("TIDS61"), "000z");
    EXPECT_EQ(storedCode("TIDS62"), "0010");
    EXPECT_EQ(db->scalarText("select HasChildren from TreeStruMx where TreeNodeID='TIDR10'"), "是");
    EXPECT_EQ(db->scalarText("select HasChildren from TreeStruMx where TreeNodeID='TIDR5'"), "否");
    EXPECT_EQ(db->scalarText("select Stockid from TreeStruMx where TreeNodeID='TIDC'"), " ");
    // Every node in memory is written once: 11 roots, 1 child and 63 children of R0.
    EXPECT_EQ(db->scalarInt("select count(*) from TreeStruMx where TreeCode='consume_type'"), 11 + 1 + 63);
    // A successful save clears the modified flag.
    EXPECT_FALSE(t.modified());
    // The income tree is another tree and stays as it was.
    EXPECT_GT(db->scalarInt("select count(*) from TreeStruMx where TreeCode='earning_type'"), 0);
}

TEST_F(CategoryTreeTest, LoadPlacesRowsUnderTheirCodePrefixAndOrphansAtTheTop)
{
    // "0700" has no stored "07" parent, so it is an orphan.
    seed({{"00", "A"}, {"0000", "a1"}, {"0001", "a2"}, {"000100", "a2x"}, {"01", "B"}, {"0700", "orphan"},
          {"02", "C"}});
    // The flags make the three nodes differ: A is marked as having children, a1 carries a stock
    // id, and B has neither. The test expects images 0, 2 and 1 for them.
    db->exec("update TreeStruMx set HasChildren='是' where TreeNodeID in ('TIDXA','TIDXa2')");
    db->exec("update TreeStruMx set Stockid='KCH00000001' where TreeNodeID='TIDXa1'");
    CategoryTree t = load();
    // The orphan is placed at the top level, after the nodes whose prefixes resolved.
    EXPECT_EQ(shapeOf(t), "A(a1,a2(a2x)),B,C,orphan");
    EXPECT_EQ(node(t, "A")->rec.ImageKind, 0);
    EXPECT_EQ(node(t, "a1")->rec.ImageKind, 2);
    EXPECT_EQ(node(t, "B")->rec.ImageKind, 1);
    // CodeLength is the length of the stored code: "000100" has 6 characters.
    EXPECT_EQ(node(t, "a2x")->rec.CodeLength, 6);
    EXPECT_EQ(FindNodeByCode(t, "0001"), node(t, "a2"));
    EXPECT_EQ(FindNodeByCode(t, "0002"), nullptr);
    EXPECT_EQ(FindNodeById(t, "TIDXC"), node(t, "C"));
    EXPECT_FALSE(t.modified());

    // Tree codes are matched without case.
    db->exec("update TreeStruMx set TreeCode='EARNING_type' where TreeCode='earning_type'");
    CategoryTree income;
    EXPECT_TRUE(LoadCategoryTree(income, *db, CategoryKind::Earning));
    EXPECT_FALSE(income.empty());
}

TEST_F(CategoryTreeTest, MovesFollowTheirRulesAndCarryTheSubtree)
{
    seed({{"00", "A"}, {"0000", "a1"}, {"0001", "a2"}, {"01", "B"}, {"02", "C"}});
    struct Case {
        const char* op;
        const char* node;
        bool moved;
        const char* shape;
    };
    const std::vector<Case> cases = {
        {"up", "B", true, "B,A(a1,a2),C"},
        {"up", "A", false, "A(a1,a2),B,C"},
        {"up", "a2", true, "A(a2,a1),B,C"},
        {"down", "A", true, "B,A(a1,a2),C"},
        {"down", "B", true, "A(a1,a2),C,B"},
        {"down", "C", false, "A(a1,a2),B,C"},
        {"out", "a1", true, "a1,A(a2),B,C"},
        {"out", "B", false, "A(a1,a2),B,C"},
        {"in", "A", true, "B(A(a1,a2)),C"},
        {"in", "a1", true, "A(a2(a1)),B,C"},
        {"in", "C", false, "A(a1,a2),B,C"},
    };
    for (const auto& c : cases) {
        // A fresh load for each case keeps moves from piling up. As the cases show, "in" makes a
        // node the child of its next sibling and fails on the last sibling, and "out" puts a node
        // just before its former parent.
        CategoryTree t = load();
        CategoryNode* n = node(t, c.node);
        bool moved = false;
        const std::string op = c.op;
        if (op == "up") moved = MoveNodeUp(t, n);
        if (op == "down") moved = MoveNodeDown(t, n);
        if (op == "out") moved = MoveNodeOut(t, n);
        if (op == "in") moved = MoveNodeIn(t, n);
        EXPECT_EQ(moved, c.moved) << c.op << " " << c.node;
        EXPECT_EQ(shapeOf(t), c.shape) << c.op << " " << c.node;
        EXPECT_EQ(t.modified(), c.moved) << c.op << " " << c.node;
    }
}

TEST_F(CategoryTreeTest, DropMakesTheLastChildAndRefusesItsOwnSubtree)
{
    seed({{"00", "A"}, {"0000", "a1"}, {"000000", "a1x"}, {"01", "B"}, {"02", "C"}});
    CategoryTree t = load();
    // A node may not be dropped on itself.
    EXPECT_FALSE(CanDropNodeOn(node(t, "A"), node(t, "A")));
    EXPECT_FALSE(MoveNodeUnder(t, node(t, "A"), node(t, "A")));
    // Dropping on its own descendant would cut the subtree off from the tree, and is refused
    // without changing the shape or the flag.
    EXPECT_FALSE(MoveNodeUnder(t, node(t, "A"), node(t, "a1x")));
    EXPECT_EQ(shapeOf(t), "A(a1(a1x)),B,C");
    EXPECT_FALSE(t.modified());

    // The target becomes the parent, and the whole subtree of A moves with it.
    EXPECT_TRUE(MoveNodeUnder(t, node(t, "A"), node(t, "C")));
    EXPECT_EQ(shapeOf(t), "B,C(A(a1(a1x)))");
    // A null target sends the node, with its children, to the end of the top level.
    EXPECT_TRUE(MoveNodeUnder(t, node(t, "a1"), nullptr));
    EXPECT_EQ(shapeOf(t), "B,C(A),a1(a1x)");
    EXPECT_TRUE(t.modified());
}

TEST_F(CategoryTreeTest, MovingOutRenumbersTheSubtreeAndKeepsIdsAndLedgerLines)
{
    seed({{"00", "A"}, {"0000", "a1"}, {"000000", "x"}, {"000001", "y"}, {"0001", "a2"}, {"01", "B"}});
    // The ledger line refers to y by node id, so it must still point at y after the codes change.
    db->exec("insert into consume_record(recordid,TreeNodeID,Rmoney,recordtype) values('XFH00000001','TIDXy',10000,'y')");
    CategoryTree t = load();
    // a1 now stands before A, so the save shifts codes: A goes from "00" to "01", and a2 from
    // "0001" to "0100".
    ASSERT_TRUE(MoveNodeOut(t, node(t, "a1")));
    SaveCategoryTree(*db, t, CategoryKind::Consume);

    EXPECT_EQ(storedCode("TIDXa1"), "00");
    EXPECT_EQ(storedCode("TIDXx"), "0000");
    EXPECT_EQ(storedCode("TIDXy"), "0001");
    EXPECT_EQ(storedCode("TIDXA"), "01");
    EXPECT_EQ(storedCode("TIDXa2"), "0100");
    EXPECT_EQ(storedCode("TIDXB"), "02");
    EXPECT_EQ(db->scalarText("select HasChildren from TreeStruMx where TreeNodeID='TIDXa1'"), "是");

    CategoryTree again = load();
    EXPECT_EQ(shapeOf(again), "a1(x,y),A(a2),B");
    const std::string lineNode = db->scalarText("select TreeNodeID from consume_record where recordid='XFH00000001'");
    // Ids survive renumbering, so the line still finds its category, now under a1.
    ASSERT_NE(FindNodeById(again, lineNode), nullptr);
    EXPECT_EQ(FindNodeById(again, lineNode)->parent, node(again, "a1"));
}

TEST_F(CategoryTreeTest, AFailedSaveLeavesTheStoredTreeAsItWas)
{
    seed({{"00", "A"}, {"0000", "a1"}, {"0001", "a2"}, {"01", "B"}, {"02", "C"}});
    const std::string before = dump();
    const std::string incomeBefore = dump("earning_type");
    // The trigger aborts only the insert of one caption, so the save fails part way through
    // writing.
    db->exec("create trigger refuse_bad before insert on TreeStruMx when new.TreeNodeCaption='坏'"
             " begin select raise(abort, 'caption refused'); end");

    CategoryTree t = load();
    MoveNodeUp(t, node(t, "C"));
    MoveNodeIn(t, node(t, "A"));
    RenameCategoryNode(t, node(t, "B"), "坏");   // written last, after C, A and its children
    try {
        SaveCategoryTree(*db, t, CategoryKind::Consume);
        FAIL() << "save did not fail";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("caption refused"), std::string::npos) << e.what();
    }
    // Neither tree in the table changed: the writes before the failure were rolled back, and no
    // transaction is left open.
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(dump("earning_type"), incomeBefore);
    EXPECT_TRUE(t.modified());
    EXPECT_FALSE(db->inTransaction());

    // The same model saves once the cause is gone.
    db->exec("drop trigger refuse_bad");
    // The model keeps its moves and rename after the failure, so the same tree saves once the
    // trigger is gone.
    SaveCategoryTree(*db, t, CategoryKind::Consume);
    EXPECT_EQ(shapeOf(load()), "C(A(a1,a2)),坏");
}

TEST_F(CategoryTreeTest, DeleteRulesChildrenFirstAndNoNodeInUse)
{
    seed({{"00", "A"}, {"0000", "a1"}, {"0001", "a2"}, {"01", "B"}});
    db->exec("insert into consume_record(recordid,TreeNodeID,Rmoney) values('XFH00000001','TIDXa1',10000)");
    // A budget row refers to a2, to show that budgets do not count as use.
    db->exec("insert into ZCbudget(BdgMonth,BdgType,BdgMan,BdgJe,UseJe) values('2009年3月','TIDXa2','HRH00000001',0,0)");
    CategoryTree t = load();

    const auto parent = CheckDeleteCategory(*db, node(t, "A"));
    EXPECT_EQ(parent.verdict, CategoryDeleteVerdict::HasChildren);
    EXPECT_EQ(parent.message, "如果要删除此分类，必须先删除或移出此分类下的所有子分类。");
    // DeleteCategoryNode throws where CheckDeleteCategory refuses.
    EXPECT_THROW(DeleteCategoryNode(t, *db, node(t, "A")), Error);

    // Renaming first shows that the message uses the caption in the model, not the one stored.
    RenameCategoryNode(t, node(t, "a1"), "早饭");
    const auto used = CheckDeleteCategory(*db, node(t, "a1"));
    EXPECT_EQ(used.verdict, CategoryDeleteVerdict::HasLedgerLines);
    EXPECT_EQ(used.message, "项目'早饭'已经发生业务，不能删除！");
    EXPECT_THROW(DeleteCategoryNode(t, *db, node(t, "a1")), Error);

    // Budget rows do not block a deletion.
    const auto budgeted = CheckDeleteCategory(*db, node(t, "a2"));
    EXPECT_EQ(budgeted.verdict, CategoryDeleteVerdict::AskFirst);
    EXPECT_EQ(budgeted.message, "确定删除当前项目吗？");
    DeleteCategoryNode(t, *db, node(t, "a2"));
    EXPECT_EQ(shapeOf(t), "A(早饭),B");
    // Nothing reaches the table before the save.
    EXPECT_EQ(storedCode("TIDXa2"), "0001");
    SaveCategoryTree(*db, t, CategoryKind::Consume);
    EXPECT_EQ(storedCode("TIDXa2"), "<none>");
    EXPECT_EQ(db->scalarText("select TreeNodeCaption from TreeStruMx where TreeNodeID='TIDXa1'"), "早饭");

    // A line booked on a category after its delete was allowed keeps the
    // category: the save refuses and the table stays as it was.
    DeleteCategoryNode(t, *db, node(t, "B"));
    // This line is booked after the delete was allowed in memory, so only a new check at save time
    // can catch it.
    db->exec("insert into consume_record(recordid,TreeNodeID,Rmoney) values('XFH00000002','TIDXB',10000)");
    const std::string before = dump();
    try {
        SaveCategoryTree(*db, t, CategoryKind::Consume);
        FAIL() << "save removed a category in use";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "项目'B'已经发生业务，不能删除！");
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(CategoryTreeTest, NewNodesDrawTidNumbersAndLandWhereTheCommandSays)
{
    seed({{"00", "A"}, {"0000", "a1"}, {"01", "B"}});
    // The test reads the TID counter before adding, to work out the ids the adds will draw.
    const long long tid = db->scalarInt("select recnum from MaxSn where biaoshi='TID'");
    // Ids are "TID" plus the counter padded to 8 digits: recnum 41 and k = 1 give "TID00000042".
    auto expectedId = [tid](int k) {
        std::string digits = std::to_string(tid + k);
        return "TID" + std::string(8 - digits.size(), '0') + digits;
    };
    CategoryTree t = load();
    // false adds a sibling at the end of a1's level under A; true adds the last child of B; null
    // adds at the end of the top level. Each add draws the next number.
    CategoryNode* sibling = AddCategoryNode(t, *db, node(t, "a1"), false);
    CategoryNode* child = AddCategoryNode(t, *db, node(t, "B"), true);
    CategoryNode* root = AddCategoryNode(t, *db, nullptr, false);
    EXPECT_EQ(shapeOf(t), "A(a1,新项目),B(新项目),新项目");
    EXPECT_EQ(sibling->parent, node(t, "A"));
    EXPECT_EQ(child->parent, node(t, "B"));
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(sibling->rec.NodeId, expectedId(1));
    EXPECT_EQ(child->rec.NodeId, expectedId(2));
    EXPECT_EQ(root->rec.NodeId, expectedId(3));
    EXPECT_TRUE(t.modified());

    // Surrounding spaces are trimmed.
    RenameCategoryNode(t, child, "  存款利息 ");
    EXPECT_EQ(child->text, "存款利息");
    // A blank caption is refused and the old text stays.
    EXPECT_THROW(RenameCategoryNode(t, child, "   "), Error);
    EXPECT_EQ(child->text, "存款利息");

    // Without a number there is no node: an id-less category could never be
    // told apart by the ledger.
    db->exec("update MaxSn set recnum=99999999 where biaoshi='TID'");
    const std::size_t before = t.size();
    EXPECT_THROW(AddCategoryNode(t, *db, nullptr, false), Error);
    EXPECT_EQ(t.size(), before);
}

TEST_F(CategoryTreeTest, ALevelHoldsAtMost3844Nodes)
{
    db->exec("delete from TreeStruMx where TreeCode='consume_type'");
    // Builds 3844 top-level rows with the codes CategoryCodeSegment would give; substr counts from
    // 1, hence the +1. For example, i = 63 takes character 2 twice, giving "11".
    db->exec("with recursive n(i) as (select 0 union all select i+1 from n where i<3843)"
             " insert into TreeStruMx(TreeCode,TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid)"
             " select 'consume_type','TIDN'||i,"
             " substr('" + std::string(CategoryCodeAlphabet) + "',i/62+1,1)||substr('" + CategoryCodeAlphabet
             + "',i%62+1,1),'N'||i,'否',' ' from n");
    CategoryTree t = load();
    ASSERT_EQ(t.roots().size(), 3844u);
    const long long tid = db->scalarInt("select recnum from MaxSn where biaoshi='TID'");
    try {
        AddCategoryNode(t, *db, t.roots()[0].get(), false);
        FAIL() << "3845th sibling was added";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), TooManyCategorySiblingsMessage);
    }
    EXPECT_EQ(t.roots().size(), 3844u);
    // A refused add draws no number from the counter.
    EXPECT_EQ(db->scalarInt("select recnum from MaxSn where biaoshi='TID'"), tid);

    // A child may still be added, but not moved out onto the full level.
    CategoryNode* child = AddCategoryNode(t, *db, t.roots()[5].get(), true);
    EXPECT_THROW(MoveNodeOut(t, child), Error);
    EXPECT_EQ(child->parent, t.roots()[5].get());
    SaveCategoryTree(*db, t, CategoryKind::Consume);
    EXPECT_EQ(storedCode("TIDN3843"), "zz");
    // As the first child of "05", it gets the code "0500".
    EXPECT_EQ(storedCode(child->rec.NodeId), "0500");

    // A stored orphan can push the top level past the limit: it is shown,
    // and the save refuses without touching the table.
    db->exec("insert into TreeStruMx(TreeCode,TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid)"
             " values('consume_type','TIDorphan','~~00','orphan','否',' ')");
    const std::string before = dump();
    CategoryTree full = load();
    EXPECT_EQ(full.roots().size(), 3845u);
    // Save checks the level size and throws before touching the table.
    EXPECT_THROW(SaveCategoryTree(*db, full, CategoryKind::Consume), Error);
    EXPECT_EQ(dump(), before);
}

TEST_F(CategoryTreeTest, PickerChoosesLeavesWithTheirStockMargin)
{
    seed({{"00", "A"}, {"0000", "a1"}, {"0001", "a2"}, {"01", "B"}});
    // A stock row with mlv 25, which the picker reports as the margin of the leaf linked to it.
    db->exec("insert into Stockpile(Stockid,StockName,mlv,cbje,kcje) values('KCH00000001','米',25,0,0)");
    db->exec("update TreeStruMx set Stockid='KCH00000001' where TreeNodeID='TIDXa2'");
    CategoryTree t;
    ASSERT_TRUE(LoadCategoryPicker(t, *db, CategoryKind::Consume));
    EXPECT_EQ(shapeOf(t), "A(a1,a2),B");

    CategoryChoice choice;
    std::string message;
    // A node with children cannot be chosen, and the picker returns a message telling the user to
    // pick a leaf.
    EXPECT_FALSE(ChooseCategory(node(t, "A"), choice, message));
    EXPECT_EQ(message, "请选择此分类的明细项！");
    EXPECT_EQ(node(t, "A")->image(), 0);

    ASSERT_TRUE(ChooseCategory(node(t, "a2"), choice, message));
    EXPECT_EQ(choice.NodeId, "TIDXa2");
    EXPECT_EQ(choice.Caption, "a2");
    EXPECT_EQ(choice.MarginRate, 25);
    EXPECT_EQ(choice.StockId, "KCH00000001");
    EXPECT_EQ(node(t, "a2")->image(), 2);

    // A leaf without a stock link gives margin 0 and an empty stock id.
    ASSERT_TRUE(ChooseCategory(node(t, "a1"), choice, message));
    EXPECT_EQ(choice.MarginRate, 0);
    EXPECT_EQ(choice.StockId, "");
    EXPECT_TRUE(ExpandedInPicker(node(t, "a1")));

    // The income picker asks for "Earning_type" and finds "earning_type" rows;
    // an empty tree gives false.
    CategoryTree income;
    // The income tree loads by a code that matches without case; once its rows are deleted, the
    // picker load returns false and the tree is left empty.
    EXPECT_TRUE(LoadCategoryPicker(income, *db, CategoryKind::Earning));
    db->exec("delete from TreeStruMx where TreeCode='earning_type'");
    EXPECT_FALSE(LoadCategoryPicker(income, *db, CategoryKind::Earning));
    EXPECT_TRUE(income.empty());
    EXPECT_STREQ(EmptyCategoryTreeMessage(CategoryKind::Earning), "请先维护收入类型分类树，再进行选择！");
}
