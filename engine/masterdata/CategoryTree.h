// Category trees: the income and expense categories of table TreeStruMx as an
// in-memory tree that the maintenance window edits and the picker browses.
//
// Contract:
//  - A tree is loaded from rows ordered by position code; a row's parent is the
//    node whose code is the row's code without its last two characters, and a
//    row whose parent code is not present becomes a top-level node.
//  - Node ids (TreeNodeID, "TID" numbers) are stable: ledger lines and budget
//    rows refer to them. Position codes are rebuilt from the tree's shape on
//    every save (RenumberTree), two characters of a 62-character alphabet per
//    level, so a level holds at most MaxCategorySiblings nodes.
//  - Every edit acts on the model only; the table changes only through
//    SaveCategoryTree, which replaces the stored tree in one transaction.
//  - Node pointers stay valid until that node is removed or the tree cleared,
//    whatever moves happen in between.
//  - Failures are thrown as engine::Error with a text for the user.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

// The record carried by every node, as it was loaded (or created).
struct CategoryRecord {
    std::string NodeId;       // TreeNodeID, query column Id
    std::string Code;         // TreeNodeCode, query column bh
    std::string Caption;      // TreeNodeCaption, query column Mch
    std::string HasChildren;  // query column qx: "是" / "否"
    std::string Sn;           // query column Sn; no query supplies it
    std::string StockId;      // Stockid, query column xgbh
    int CodeLength = 0;       // length of Code as loaded
    int MarginRate = 0;       // Stockpile.mlv of the linked stock item, query column mlv
    int ImageKind = 1;        // 0 node with children, 1 leaf, 2 leaf linked to a stock item
};

// Which tree. The numbers are the maintenance window's kind numbers.
enum class CategoryKind { Earning = 1, Consume = 2 };

// "earning_type" / "consume_type": the TreeCode of the tree's rows.
const char* CategoryTreeCode(CategoryKind kind);
// "Earning" / "Consume": the hint of the tree's maintenance command.
const char* CategoryKindHint(CategoryKind kind);
// Kind from a command hint, compared without case; false for anything else.
bool CategoryKindFromHint(std::string_view hint, CategoryKind& kind);
// "收入类型维护" / "支出类型维护": the maintenance command and window caption.
const char* CategoryMaintenanceCaption(CategoryKind kind);
// What a picker says on an empty tree before it opens the tree's maintenance:
// "请先维护支出类型分类树，再进行选择！" / "请先维护收入类型分类树，再进行选择！".
const char* EmptyCategoryTreeMessage(CategoryKind kind);

inline constexpr const char* CategoryCodeAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int MaxCategorySiblings = 62 * 62;
// Caption of a node made by "新增" / "新增下级".
inline constexpr const char* NewCategoryCaption = "新项目";
// Shown when a level already holds MaxCategorySiblings nodes.
extern const char* const TooManyCategorySiblingsMessage;

// The two-character segment of the node at 0-based position index among its
// siblings ("00", "0A", "10", ...). Throws Error beyond MaxCategorySiblings.
std::string CategoryCodeSegment(int index);

struct CategoryNode {
    CategoryRecord rec;
    std::string text;                 // displayed text; a rename changes it and a save writes it
    CategoryNode* parent = nullptr;   // none for a top-level node
    std::vector<std::unique_ptr<CategoryNode>> children;

    bool hasChildren() const { return !children.empty(); }
    // The image to draw: a node that has children shows the folder (0) even
    // when its record came from a query without the has-children column.
    int image() const { return hasChildren() ? 0 : rec.ImageKind; }
};

class CategoryTree {
public:
    CategoryTree() = default;
    CategoryTree(const CategoryTree&) = delete;
    CategoryTree& operator=(const CategoryTree&) = delete;
    CategoryTree(CategoryTree&&) = default;
    CategoryTree& operator=(CategoryTree&&) = default;

    void clear();
    bool empty() const { return m_roots.empty(); }
    // Number of nodes in the whole tree.
    std::size_t size() const;

    const std::vector<std::unique_ptr<CategoryNode>>& roots() const { return m_roots; }
    // The list the node lives in: its parent's children, or the top level.
    const std::vector<std::unique_ptr<CategoryNode>>& siblingsOf(const CategoryNode* node) const;
    // 0-based position of the node among its siblings, -1 when not in this tree.
    int indexOf(const CategoryNode* node) const;
    CategoryNode* previousSibling(const CategoryNode* node) const;
    CategoryNode* nextSibling(const CategoryNode* node) const;
    // True when node lies in ancestor's subtree (a node is not its own descendant).
    static bool isDescendantOf(const CategoryNode* node, const CategoryNode* ancestor);
    bool contains(const CategoryNode* node) const;

    // Tree order: every parent before its children, siblings in display order.
    void forEach(const std::function<void(CategoryNode&)>& visit) const;
    std::vector<CategoryNode*> nodesInOrder() const;

    // Adds a node as the last child of parent (the last top-level node when
    // parent is null). text starts as rec.Caption. Throws Error when that level
    // is full.
    CategoryNode* append(CategoryRecord rec, CategoryNode* parent);
    // Puts node (with its subtree) at position index of newParent's children
    // (top level when newParent is null); index is clamped to the list's end.
    // Refuses (throws Error) a move under the node itself or a descendant, and
    // a move into a full level.
    void move(CategoryNode* node, CategoryNode* newParent, std::size_t index);
    // Removes node with its subtree; the pointer is invalid afterwards.
    void remove(CategoryNode* node);

    // Set by every editing function below; the window also sets it for edits
    // of its own and clears it when it gives the changes up.
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

private:
    friend bool FillTreeView(CategoryTree&, Database&, const std::string&);
    friend void RenumberTree(CategoryTree&);
    std::vector<std::unique_ptr<CategoryNode>>& listOf(CategoryNode* parent);
    CategoryNode* appendUnchecked(CategoryRecord rec, CategoryNode* parent);
    std::vector<std::unique_ptr<CategoryNode>> m_roots;
    bool m_modified = false;
};

// ---------------------------------------------------------------- loading

// The maintenance window's query of a tree (columns Id, bh, Mch, xgbh, qx).
std::string CategoryMaintenanceSql(CategoryKind kind);
// The picker's query (columns Id, bh, Mch, xgbh, mlv: the linked stock item's
// margin from Stockpile). The tree code is matched without case.
std::string CategoryPickerSql(CategoryKind kind);

// Clears the tree and fills it from the rows of sql (a statement of the
// program, never built from user input) with the columns Id, bh, Mch and
// optionally qx, Sn, xgbh, mlv, read by name, ordered by bh. Returns false
// when the query has no rows. Leaves the modified flag cleared.
bool FillTreeView(CategoryTree& tree, Database& db, const std::string& sql);
// The maintenance window's load.
bool LoadCategoryTree(CategoryTree& tree, Database& db, CategoryKind kind);
// The picker's load. False on an empty tree: the window then shows
// EmptyCategoryTreeMessage(kind) and opens the tree's maintenance command.
bool LoadCategoryPicker(CategoryTree& tree, Database& db, CategoryKind kind);

CategoryNode* FindNodeByCode(const CategoryTree& tree, std::string_view code);
CategoryNode* FindNodeById(const CategoryTree& tree, std::string_view id);

// ---------------------------------------------------------------- moving
// Each returns true when the tree changed (and sets the modified flag);
// nothing happens when the named neighbour does not exist.

// Before the previous sibling.
bool MoveNodeUp(CategoryTree& tree, CategoryNode* node);
// After the next sibling.
bool MoveNodeDown(CategoryTree& tree, CategoryNode* node);
// One level out: just before its parent, with the whole subtree.
bool MoveNodeOut(CategoryTree& tree, CategoryNode* node);
// One level in: the last child of the next sibling.
bool MoveNodeIn(CategoryTree& tree, CategoryNode* node);
// Drag and drop: node becomes the last child of target, or the last top-level
// node when target is null. A drop onto the node itself or one of its
// descendants changes nothing and returns false.
bool MoveNodeUnder(CategoryTree& tree, CategoryNode* node, CategoryNode* target);
// Whether a drag of node may end over target (refused over the node itself).
bool CanDropNodeOn(const CategoryNode* node, const CategoryNode* target);

// ---------------------------------------------------------------- editing

// "新增": a node "新项目" at the end of the selected node's level (a new last
// top-level node when nothing is selected). "新增下级": the last child of the
// selected node (asChild). The id is drawn from NextRecordNumber("TID") at
// once. Throws Error, adding nothing, when no id can be drawn or the level is
// full.
CategoryNode* AddCategoryNode(CategoryTree& tree, Database& db, CategoryNode* selected, bool asChild);
// "重命名": the node's new text, trimmed. An empty name is refused with an Error.
void RenameCategoryNode(CategoryTree& tree, CategoryNode* node, const std::string& text);

enum class CategoryDeleteVerdict {
    HasChildren,   // refused: "如果要删除此分类，必须先删除或移出此分类下的所有子分类。"
    HasLedgerLines,// refused: "项目'" + name + "'已经发生业务，不能删除！"
    AskFirst,      // allowed after the question "确定删除当前项目吗？"
};
struct CategoryDeleteCheck {
    CategoryDeleteVerdict verdict = CategoryDeleteVerdict::AskFirst;
    std::string message;   // the refusal or the question
};
// The delete rules for one node (children first; no node that ledger lines
// use). Budget rows do not block a deletion.
CategoryDeleteCheck CheckDeleteCategory(Database& db, const CategoryNode* node);
// Removes a node after the check allowed it and the question was answered OK.
// Re-checks the rules and throws Error with the refusal when they fail.
void DeleteCategoryNode(CategoryTree& tree, Database& db, CategoryNode* node);

// ---------------------------------------------------------------- saving

// Rewrites every node's code from its position and its has-children text
// ("是"/"否") from the tree's shape. Throws Error when a level holds more than
// MaxCategorySiblings nodes.
void RenumberTree(CategoryTree& tree);
// Renumbers and replaces the stored rows of the tree (kind) with the model, in
// one transaction: on any error nothing of the stored tree changes and the
// Error carries the database's text. A stored node missing from the model
// that ledger lines use (booked after the window's delete check) refuses the
// save with "项目'" + name + "'已经发生业务，不能删除！". Clears the modified flag on success only,
// so a failed save still warns before the window closes.
void SaveCategoryTree(Database& db, CategoryTree& tree, CategoryKind kind);

// ---------------------------------------------------------------- picking

struct CategoryChoice {
    std::string NodeId;
    std::string Caption;
    int MarginRate = 0;
    std::string StockId;   // trimmed; empty when the leaf has no stock link
};
// Confirming the picker on node: a leaf gives its choice; a node with children
// gives false and message "请选择此分类的明细项！".
bool ChooseCategory(const CategoryNode* node, CategoryChoice& choice, std::string& message);
// The picker opens the first two levels (codes of at most 4 characters).
bool ExpandedInPicker(const CategoryNode* node);

} // namespace engine
