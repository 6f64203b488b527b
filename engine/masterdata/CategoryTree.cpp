/*
 * Holds an earning or consume category tree in memory, loads it from TreeStruMx, lets the window
 * reshape and edit it, and writes it back as a whole. Each node is owned by a unique_ptr in its
 * parent's children or in the tree's roots, and also holds a raw pointer back to its parent. Codes
 * are built from two-character segments, one per level, so a parent's code is the prefix of its
 * children's codes. Loading rebuilds the structure from those codes, and saving renumbers every
 * node from its position, then replaces all of the tree's rows. Each edit sets the modified flag,
 * while load and save clear it; the picker accepts only leaf nodes.
 */
#include "engine/masterdata/CategoryTree.h"
#include "engine/store/TextRules.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/RecordNumber.h"

#include <algorithm>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace engine {

const char* const TooManyCategorySiblingsMessage =
    "同一级分类最多只能有3844个，不能再增加！请把部分分类移到其他分类之下。";

namespace {

constexpr const char* kYes = "是";
constexpr const char* kNo = "否";

// Uses >= because it runs before one more node is added, so a level that is already full refuses
// the new one.
void requireRoom(const std::vector<std::unique_ptr<CategoryNode>>& list)
{
    if (list.size() >= static_cast<std::size_t>(MaxCategorySiblings)) throw Error(TooManyCategorySiblingsMessage);
}

// Depth-first, each node before its children, in list order. After renumbering, this matches the
// order of the codes.
void visitAll(const std::vector<std::unique_ptr<CategoryNode>>& list, const std::function<void(CategoryNode&)>& visit)
{
    for (const auto& n : list) {
        visit(*n);
        visitAll(n->children, visit);
    }
}

} // namespace

// ---------------------------------------------------------------- kinds

const char* CategoryTreeCode(CategoryKind kind)
{
    return kind == CategoryKind::Earning ? "earning_type" : "consume_type";
}

const char* CategoryKindHint(CategoryKind kind)
{
    return kind == CategoryKind::Earning ? "Earning" : "Consume";
}

// Matches without regard to case, after trimming. On no match it returns false and leaves kind
// unchanged.
bool CategoryKindFromHint(std::string_view hint, CategoryKind& kind)
{
    const std::string h = Trimmed(hint);
    if (strcasecmp(h.c_str(), "Earning") == 0) { kind = CategoryKind::Earning; return true; }
    if (strcasecmp(h.c_str(), "Consume") == 0) { kind = CategoryKind::Consume; return true; }
    return false;
}

const char* CategoryMaintenanceCaption(CategoryKind kind)
{
    return kind == CategoryKind::Earning ? "收入类型维护" : "支出类型维护";
}

const char* EmptyCategoryTreeMessage(CategoryKind kind)
{
    return kind == CategoryKind::Earning ? "请先维护收入类型分类树，再进行选择！" : "请先维护支出类型分类树，再进行选择！";
}

std::string CategoryCodeSegment(int index)
{
    if (index < 0 || index >= MaxCategorySiblings) throw Error(TooManyCategorySiblingsMessage);
    // Two base-62 digits taken from CategoryCodeAlphabet. For example, index 63 picks the
    // characters at positions 1 and 1, and index 0 picks position 0 twice.
    return {CategoryCodeAlphabet[index / 62], CategoryCodeAlphabet[index % 62]};
}

// ---------------------------------------------------------------- CategoryTree

void CategoryTree::clear()
{
    // Destroys every node, so any CategoryNode pointer held from before becomes invalid.
    m_roots.clear();
    m_modified = false;
}

std::size_t CategoryTree::size() const
{
    std::size_t n = 0;
    forEach([&n](CategoryNode&) { ++n; });
    return n;
}

const std::vector<std::unique_ptr<CategoryNode>>& CategoryTree::siblingsOf(const CategoryNode* node) const
{
    // A null node or a root node gets the roots list, which is why indexOf(nullptr) never reaches
    // it.
    return node && node->parent ? node->parent->children : m_roots;
}

std::vector<std::unique_ptr<CategoryNode>>& CategoryTree::listOf(CategoryNode* parent)
{
    return parent ? parent->children : m_roots;
}

// A linear search of the node's own sibling list; returns -1 for null or for a node that is not in
// its parent's list.
int CategoryTree::indexOf(const CategoryNode* node) const
{
    if (!node) return -1;
    const auto& list = siblingsOf(node);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == node) return static_cast<int>(i);
    return -1;
}

CategoryNode* CategoryTree::previousSibling(const CategoryNode* node) const
{
    const int i = indexOf(node);
    return i > 0 ? siblingsOf(node)[i - 1].get() : nullptr;
}

CategoryNode* CategoryTree::nextSibling(const CategoryNode* node) const
{
    const int i = indexOf(node);
    const auto& list = siblingsOf(node);
    return i >= 0 && static_cast<std::size_t>(i) + 1 < list.size() ? list[i + 1].get() : nullptr;
}

bool CategoryTree::isDescendantOf(const CategoryNode* node, const CategoryNode* ancestor)
{
    if (!node || !ancestor) return false;
    for (const CategoryNode* p = node->parent; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

// A node counts as present only if its topmost ancestor is one of the current roots and it still
// sits in its parent's children list.
bool CategoryTree::contains(const CategoryNode* node) const
{
    if (!node) return false;
    const CategoryNode* top = node;
    while (top->parent) top = top->parent;
    for (const auto& r : m_roots)
        if (r.get() == top) return indexOf(node) >= 0;
    return false;
}

void CategoryTree::forEach(const std::function<void(CategoryNode&)>& visit) const
{
    visitAll(m_roots, visit);
}

std::vector<CategoryNode*> CategoryTree::nodesInOrder() const
{
    std::vector<CategoryNode*> out;
    forEach([&out](CategoryNode& n) { out.push_back(&n); });
    return out;
}

CategoryNode* CategoryTree::append(CategoryRecord rec, CategoryNode* parent)
{
    requireRoom(listOf(parent));
    return appendUnchecked(std::move(rec), parent);
}

CategoryNode* CategoryTree::appendUnchecked(CategoryRecord rec, CategoryNode* parent)
{
    auto& list = listOf(parent);
    auto node = std::make_unique<CategoryNode>();
    node->text = rec.Caption;
    node->rec = std::move(rec);
    node->parent = parent;
    list.push_back(std::move(node));
    return list.back().get();
}

void CategoryTree::move(CategoryNode* node, CategoryNode* newParent, std::size_t index)
{
    if (!contains(node)) throw Error("分类不在当前分类树中");
    // Refuses a move under the node itself or under one of its own descendants, which would cut
    // the subtree off from the roots.
    if (newParent == node || isDescendantOf(newParent, node)) throw Error("不能把分类移到它自己或它的下级分类之下");
    auto& from = listOf(node->parent);
    auto& to = listOf(newParent);
    // A move within the same list does not grow it, so only a move to another list needs free
    // room.
    if (&from != &to) requireRoom(to);
    const auto it = std::find_if(from.begin(), from.end(), [node](const auto& p) { return p.get() == node; });
    std::unique_ptr<CategoryNode> owned = std::move(*it);
    from.erase(it);
    owned->parent = newParent;
    // The index counts positions after the node has been taken out and is clamped to the end. For
    // example, moving down from index 1 of three nodes inserts at 2 into the remaining two, which
    // puts the node last.
    index = std::min(index, to.size());
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

void CategoryTree::remove(CategoryNode* node)
{
    if (!contains(node)) return;
    auto& list = listOf(node->parent);
    list.erase(std::find_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; }));
}

// ---------------------------------------------------------------- loading

std::string CategoryMaintenanceSql(CategoryKind kind)
{
    // The TreeCode literal comes only from CategoryTreeCode, never from user text. Sorting by code
    // places every parent before its children.
    return std::string("select TreeNodeId as Id,TreeNodeCode as bh,TreeNodeCaption as Mch,Stockid as xgbh,"
                       "HasChildren as qx from TreeStruMx where TreeCode='")
        + CategoryTreeCode(kind) + "' collate nocase order by TreeNodeCode";
}

std::string CategoryPickerSql(CategoryKind kind)
{
    // Uses the same nocase comparison, so the capitalised literal matches the same rows. The left
    // join adds mlv for nodes linked to a Stockpile row and leaves it null for the rest.
    return std::string("select a.TreeNodeId as Id,a.TreeNodeCode as bh,a.TreeNodeCaption as Mch,a.Stockid as xgbh,"
                       "b.mlv from TreeStruMx a left join Stockpile b on a.Stockid=b.Stockid where a.TreeCode='")
        + (kind == CategoryKind::Earning ? "Earning_type" : "consume_type")
        + "' collate nocase order by a.TreeNodeCode";
}

bool FillTreeView(CategoryTree& tree, Database& db, const std::string& sql)
{
    tree.clear();
    Statement q(db, sql);
    const int cId = q.columnIndex("Id");
    const int cCode = q.columnIndex("bh");
    const int cCaption = q.columnIndex("Mch");
    // Only Id, bh and Mch are required; the other columns are read only when the query names them.
    if (cId < 0 || cCode < 0 || cCaption < 0) throw Error("分类查询缺少字段 Id、bh 或 Mch");
    const int cQx = q.columnIndex("qx");
    const int cSn = q.columnIndex("Sn");
    const int cStock = q.columnIndex("xgbh");
    const int cMlv = q.columnIndex("mlv");

    std::vector<CategoryRecord> recs;
    while (q.step()) {
        CategoryRecord r;
        r.NodeId = q.text(cId);
        r.Code = q.text(cCode);
        r.Caption = q.text(cCaption);
        r.CodeLength = static_cast<int>(r.Code.size());
        if (cQx >= 0) r.HasChildren = q.text(cQx);
        if (cSn >= 0) r.Sn = q.text(cSn);
        if (cStock >= 0) r.StockId = q.text(cStock);
        // MarginRate is set only for a non-null mlv, so unlinked nodes keep the record's default.
        if (cMlv >= 0 && !q.isNull(cMlv)) r.MarginRate = q.integer(cMlv);
        // Image kind 0 marks a node whose stored HasChildren is yes. A leaf gets 1 without a stock
        // id and 2 with one.
        if (Trimmed(r.HasChildren) == kYes)
            r.ImageKind = 0;
        else
            r.ImageKind = Trimmed(r.StockId).empty() ? 1 : 2;
        recs.push_back(std::move(r));
    }
    // With no rows the tree stays empty, and false tells the caller to show the empty-tree
    // message.
    if (recs.empty()) return false;

    // Rows come ordered by code, so a parent is always placed before its
    // children; the first node with a code is the one FindNodeByCode finds.
    std::unordered_map<std::string, CategoryNode*> byCode;
    for (auto& r : recs) {
        CategoryNode* parent = nullptr;
        // The parent's code is the code minus its last segment. A code with no matching parent
        // row, or a code of two characters or fewer, goes to the roots.
        if (r.Code.size() > 2) {
            const auto it = byCode.find(r.Code.substr(0, r.Code.size() - 2));
            if (it != byCode.end()) parent = it->second;
        }
        const std::string code = r.Code;
        // Stored rows are shown as they are, even a level beyond the code
        // space (only orphans can make one); the next save refuses it.
        CategoryNode* node = tree.appendUnchecked(std::move(r), parent);
        // emplace does not overwrite, so for duplicate codes the children of the later rows attach
        // to the first node that has that code.
        byCode.emplace(code, node);
    }
    tree.setModified(false);
    return true;
}

bool LoadCategoryTree(CategoryTree& tree, Database& db, CategoryKind kind)
{
    return FillTreeView(tree, db, CategoryMaintenanceSql(kind));
}

bool LoadCategoryPicker(CategoryTree& tree, Database& db, CategoryKind kind)
{
    return FillTreeView(tree, db, CategoryPickerSql(kind));
}

CategoryNode* FindNodeByCode(const CategoryTree& tree, std::string_view code)
{
    CategoryNode* found = nullptr;
    // forEach cannot stop early; once the first match is found, the remaining nodes are visited
    // but ignored. The search follows the same preorder as loading.
    tree.forEach([&](CategoryNode& n) {
        if (!found && n.rec.Code == code) found = &n;
    });
    return found;
}

CategoryNode* FindNodeById(const CategoryTree& tree, std::string_view id)
{
    CategoryNode* found = nullptr;
    tree.forEach([&](CategoryNode& n) {
        if (!found && n.rec.NodeId == id) found = &n;
    });
    return found;
}

// ---------------------------------------------------------------- moving

bool MoveNodeUp(CategoryTree& tree, CategoryNode* node)
{
    const int i = tree.indexOf(node);
    // The first node, or a node not in the tree (index -1), cannot move up.
    if (i <= 0) return false;
    tree.move(node, node->parent, static_cast<std::size_t>(i - 1));
    tree.setModified(true);
    return true;
}

bool MoveNodeDown(CategoryTree& tree, CategoryNode* node)
{
    const int i = tree.indexOf(node);
    if (i < 0 || !tree.nextSibling(node)) return false;
    tree.move(node, node->parent, static_cast<std::size_t>(i + 1));
    tree.setModified(true);
    return true;
}

bool MoveNodeOut(CategoryTree& tree, CategoryNode* node)
{
    if (!tree.contains(node) || !node->parent) return false;
    CategoryNode* parent = node->parent;
    // Inserting at the parent's own index in the grandparent's list puts the node just before its
    // former parent. This throws if that list is full.
    tree.move(node, parent->parent, static_cast<std::size_t>(tree.indexOf(parent)));
    tree.setModified(true);
    return true;
}

// The node becomes the last child of its next sibling. A last node, or a node not in the tree, has
// no next sibling and stays where it is.
bool MoveNodeIn(CategoryTree& tree, CategoryNode* node)
{
    CategoryNode* next = tree.nextSibling(node);
    if (!next) return false;
    tree.move(node, next, next->children.size());
    tree.setModified(true);
    return true;
}

bool CanDropNodeOn(const CategoryNode* node, const CategoryNode* target)
{
    // A null target means the roots, so dropping on empty space is allowed. Only a drop onto the
    // node itself is refused here.
    return node && node != target;
}

bool MoveNodeUnder(CategoryTree& tree, CategoryNode* node, CategoryNode* target)
{
    if (!tree.contains(node) || !CanDropNodeOn(node, target)) return false;
    // A target below the node is rejected here with false, before move would throw for it.
    if (target && (!tree.contains(target) || CategoryTree::isDescendantOf(target, node))) return false;
    const auto& list = target ? target->children : tree.roots();
    tree.move(node, target, list.size());
    tree.setModified(true);
    return true;
}

// ---------------------------------------------------------------- editing

CategoryNode* AddCategoryNode(CategoryTree& tree, Database& db, CategoryNode* selected, bool asChild)
{
    // A stale selection is treated as no selection, so the new node goes to the roots.
    if (selected && !tree.contains(selected)) selected = nullptr;
    CategoryNode* parent = nullptr;
    if (selected) parent = asChild ? selected : selected->parent;
    // Checked before the number is drawn, so a full level uses up no "TID" number. append checks
    // again.
    requireRoom(parent ? parent->children : tree.roots());

    // A node without an id could never be told apart by the ledger, so a
    // failed number allocation adds nothing.
    CategoryRecord rec;
    rec.NodeId = NextRecordNumber(db, "TID");
    rec.Caption = NewCategoryCaption;
    // 1 is the image that loading gives a leaf without a stock id, which is what a new node is.
    rec.ImageKind = 1;
    CategoryNode* node = tree.append(std::move(rec), parent);
    tree.setModified(true);
    return node;
}

void RenameCategoryNode(CategoryTree& tree, CategoryNode* node, const std::string& text)
{
    if (!tree.contains(node)) throw Error("没有选中分类");
    const std::string name = Trimmed(text);
    if (name.empty()) throw Error("分类名称不能为空，请重新输入！");
    // Only the shown text changes; rec.Caption keeps the loaded name, and saving writes text.
    node->text = name;
    tree.setModified(true);
}

CategoryDeleteCheck CheckDeleteCategory(Database& db, const CategoryNode* node)
{
    CategoryDeleteCheck check;
    if (!node) throw Error("没有选中分类");
    // Children are checked first, and the ledger is queried only for a leaf.
    if (node->hasChildren()) {
        check.verdict = CategoryDeleteVerdict::HasChildren;
        check.message = "如果要删除此分类，必须先删除或移出此分类下的所有子分类。";
        return check;
    }
    Statement q(db, "select count(*) as Count from consume_record where TreeNodeId=:TreeNodeId");
    q.bind(":TreeNodeId", node->rec.NodeId);
    const std::int64_t count = q.step() ? q.int64(0) : 0;
    if (count != 0) {
        check.verdict = CategoryDeleteVerdict::HasLedgerLines;
        check.message = "项目'" + node->text + "'已经发生业务，不能删除！";
        return check;
    }
    check.verdict = CategoryDeleteVerdict::AskFirst;
    check.message = "确定删除当前项目吗？";
    return check;
}

void DeleteCategoryNode(CategoryTree& tree, Database& db, CategoryNode* node)
{
    if (!tree.contains(node)) throw Error("没有选中分类");
    const CategoryDeleteCheck check = CheckDeleteCategory(db, node);
    // Only a node that passes both checks is removed. The confirmation behind AskFirst is left to
    // the caller.
    if (check.verdict != CategoryDeleteVerdict::AskFirst) throw Error(check.message);
    tree.remove(node);
    tree.setModified(true);
}

// ---------------------------------------------------------------- saving

namespace {

// Uses > because the lists already exist. It catches a level that loading filled beyond the code
// space, before renumbering changes any code.
void checkLevels(const std::vector<std::unique_ptr<CategoryNode>>& list)
{
    if (list.size() > static_cast<std::size_t>(MaxCategorySiblings)) throw Error(TooManyCategorySiblingsMessage);
    for (const auto& n : list) checkLevels(n->children);
}

void renumberLevel(std::vector<std::unique_ptr<CategoryNode>>& list, const std::string& prefix)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        CategoryNode& n = *list[i];
        n.rec.Code = prefix + CategoryCodeSegment(static_cast<int>(i));
        n.rec.CodeLength = static_cast<int>(n.rec.Code.size());
        // HasChildren is recomputed from the current shape, so moves and deletes show up in the
        // saved flag.
        n.rec.HasChildren = n.hasChildren() ? kYes : kNo;
        renumberLevel(n.children, n.rec.Code);
    }
}

} // namespace

void RenumberTree(CategoryTree& tree)
{
    // All levels are checked first so that an overflow throws before any node's code has been
    // rewritten.
    checkLevels(tree.m_roots);
    renumberLevel(tree.m_roots, "");
}

void SaveCategoryTree(Database& db, CategoryTree& tree, CategoryKind kind)
{
    // Renumbering runs before the transaction, so a tree that is too large throws with the
    // database untouched. The new codes stay in memory either way.
    RenumberTree(tree);
    Transaction tx(db);
    // A node removed from the model leaves the table only here; lines booked
    // on it since the window's delete check must keep their category.
    {
        std::unordered_set<std::string> kept;
        tree.forEach([&kept](CategoryNode& n) { kept.insert(n.rec.NodeId); });
        Statement used(db, "select a.TreeNodeID,a.TreeNodeCaption from TreeStruMx a"
                           " where a.TreeCode=:TreeCode collate nocase"
                           " and exists(select 1 from consume_record b where b.TreeNodeID=a.TreeNodeID)");
        used.bind(":TreeCode", CategoryTreeCode(kind));
        // Any stored node that is used by the ledger but no longer in the tree aborts the save and
        // names it.
        while (used.step())
            if (!kept.count(used.text(0))) throw Error("项目'" + Trimmed(used.text(1)) + "'已经发生业务，不能删除！");
    }
    // The tree is replaced entirely: every row of this tree code is deleted and all current nodes
    // are inserted again in preorder.
    Statement del(db, "delete from TreeStruMx where TreeCode=:TreeCode collate nocase");
    del.bind(":TreeCode", CategoryTreeCode(kind)).exec();
    Statement ins(db, "insert into TreeStruMx(TreeCode,TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid)"
                      " values(:TreeCode,:TreeNodeID,:TreeNodeCode,:TreeNodeCaption,:HasChildren,:Stockid)");
    tree.forEach([&](CategoryNode& n) {
        // The one statement is reset before each node so it can be bound and run again.
        ins.reset();
        ins.bind(":TreeCode", CategoryTreeCode(kind))
            .bind(":TreeNodeID", n.rec.NodeId)
            .bind(":TreeNodeCode", n.rec.Code)
            .bind(":TreeNodeCaption", n.text)
            .bind(":HasChildren", n.rec.HasChildren)
            .bind(":Stockid", n.rec.StockId.empty() ? std::string(" ") : n.rec.StockId)
            .exec();
    });
    tx.commit();
    // Cleared only after commit, so a failed save leaves the tree marked as modified.
    tree.setModified(false);
}

// ---------------------------------------------------------------- picking

bool ChooseCategory(const CategoryNode* node, CategoryChoice& choice, std::string& message)
{
    // The message is cleared first, so a caller sees only this call's refusal. A null node fails
    // with no message.
    message.clear();
    if (!node) return false;
    if (node->hasChildren()) {
        message = "请选择此分类的明细项！";
        return false;
    }
    choice.NodeId = node->rec.NodeId;
    choice.Caption = node->text;
    choice.MarginRate = node->rec.MarginRate;
    // Only leaf nodes are copied into choice, with the stock id trimmed.
    choice.StockId = Trimmed(node->rec.StockId);
    return true;
}

bool ExpandedInPicker(const CategoryNode* node)
{
    // With two-character segments, a code of up to four characters means a node on the first two
    // levels.
    return node && node->rec.Code.size() <= 4;
}

} // namespace engine
