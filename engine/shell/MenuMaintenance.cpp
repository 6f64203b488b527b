/*
 * Edits a person's own copy of the menu. LoadPersonMenu reads the rows, falling back to the
 * default owner's, and placeRows nests them by serial length. PickableFunctions offers default
 * functions not yet in the menu. SaveMenuTree deletes the owner's rows and writes the tree back
 * with fresh two-character position codes, all in one transaction.
 */
#include "engine/shell/MenuMaintenance.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <set>
#include <string_view>

namespace engine {

namespace {

constexpr std::string_view kPositionAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr const char* kDefaultOwner = "standard";

// Places rows (in serial order) into a tree: a longer serial than the row
// before makes a child of it, an equal one a sibling, a shorter one a sibling
// of the nearest earlier row of the same length (a child of the nearest
// shorter one when no row has that length).
std::vector<MenuNode> placeRows(std::vector<MenuNode> rows)
{
    std::vector<MenuNode> tree;
    struct Open {
        std::size_t length;
        MenuNode* node;
    };
    // A node pointer is kept only while no later push can move it: every entry pointing into the
    // vector about to grow has already been popped.
    std::vector<Open> path;   // the latest node of every open level
    for (auto& row : rows) {
        const std::size_t length = row.serial.size();
        // Example with serials 01, 0101, 0102, 02: 0101 becomes a child of 01. 0102 pops 0101
        // (same length) and becomes its sibling. 02 pops both and lands in the tree.
        while (!path.empty() && path.back().length >= length) {
            const bool sameLength = path.back().length == length;
            path.pop_back();
            if (sameLength) break;
        }
        std::vector<MenuNode>& siblings = path.empty() ? tree : path.back().node->children;
        siblings.push_back(std::move(row));
        path.push_back({length, &siblings.back()});
    }
    return tree;
}

void collectCodes(const std::vector<MenuNode>& nodes, std::set<int>& codes)
{
    for (const auto& n : nodes) {
        codes.insert(n.code);
        collectCodes(n.children, codes);
    }
}

void insertLevel(Statement& insert, const std::string& userId, const std::vector<MenuNode>& nodes,
                 const std::string& parentSerial)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const MenuNode& node = nodes[i];
        // Serials grow by two characters a level, so the second child of the first top item gets
        // "00" + "01" = "0001".
        const std::string serial = parentSerial + MenuPositionCode(i);
        // The one prepared statement runs once per node, children right after their parent, so it
        // is reset before each rebinding.
        insert.reset();
        insert.bind(":MUser", userId)
            .bind(":MSerial", serial)
            .bind(":MCode", node.code)
            .bind(":MImage", node.image)
            .bind(":MHint", BlankIfEmpty(Trimmed(node.hint)));
        insert.exec();
        insertLevel(insert, userId, node.children, serial);
    }
}

} // namespace

std::vector<MenuOwner> ListMenuOwners(Database& db)
{
    std::vector<MenuOwner> owners;
    Statement q(db, "select userid, UserCode, UserName from UserDoc order by UserCode");
    while (q.step()) owners.push_back({Trimmed(q.text(0)), Trimmed(q.text(1)), Trimmed(q.text(2))});
    return owners;
}

PersonMenu LoadPersonMenu(Database& db, const std::string& userId)
{
    PersonMenu menu;
    auto rows = ReadMenuRows(db, userId);
    if (rows.empty()) {
        rows = ReadMenuRows(db, kDefaultOwner);
        menu.fromDefault = true;
    }
    menu.tree = placeRows(std::move(rows));
    return menu;
}

std::vector<MenuNode> PickableFunctions(Database& db, const std::vector<MenuNode>& menu)
{
    std::set<int> present;
    collectCodes(menu, present);
    std::vector<MenuNode> pickable;
    // The default rows are taken flat, never placed, so each offered function has no children. A
    // code found at any depth of menu excludes it.
    for (auto& row : ReadMenuRows(db, kDefaultOwner))
        if (!present.count(row.code)) pickable.push_back(std::move(row));
    return pickable;
}

std::string MenuPositionCode(std::size_t index)
{
    const std::size_t base = kPositionAlphabet.size();
    if (index >= base * base)
        throw Error("一级菜单下最多可以有" + std::to_string(base * base) + "个项目。");
    // With 62 characters, index 0 gives "00", 61 gives "0z" and 62 gives "10"; an index of 3844 or
    // more is refused.
    return {kPositionAlphabet[index / base], kPositionAlphabet[index % base]};
}

void SaveMenuTree(Database& db, const std::string& userId, const std::vector<MenuNode>& tree)
{
    // A blank owner id is refused before anything is deleted.
    if (Trimmed(userId).empty()) throw Error("没有选择人员。");
    Transaction tx(db);
    Statement del(db, "delete from Menus where MUser=:MUser ");
    del.bind(":MUser", userId);
    del.exec();
    Statement insert(db, "insert into Menus(MUser,MSerial,MCode,MImage,MHint) values(:MUser,:MSerial,:MCode,:MImage,:MHint)");
    insertLevel(insert, userId, tree, std::string());
    tx.commit();
}

} // namespace engine
