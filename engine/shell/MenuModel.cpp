/*
 * Builds a user's main menu from table Menus. ReadMenuRows returns the flat rows in serial order
 * with captions from the string table, and MakeTreeMenu nests them by serial length.
 * PruneEditionMenu then marks edition-hidden items and renames one caption.
 */
#include "engine/shell/MenuModel.h"
#include "engine/store/TextRules.h"

#include "engine/shell/StringTable.h"
#include "engine/store/Database.h"

#include <algorithm>

namespace engine {

std::vector<MenuNode> ReadMenuRows(Database& db, const std::string& user)
{
    std::vector<MenuNode> rows;
    Statement q(db, "select MUser, MSerial, MCode, MImage, MHint from Menus where MUser = :UserId order by MSerial");
    q.bind(":UserId", user);
    while (q.step()) {
        MenuNode n;
        n.serial = Trimmed(q.text(1));
        n.code = q.integer(2);
        n.image = q.isNull(3) ? -1 : q.integer(3);
        n.hint = Trimmed(q.text(4));
        n.caption = LoadStr(n.code);
        rows.push_back(std::move(n));
    }
    return rows;
}

bool MenuNode::isSeparator() const
{
    // A row is a separator either by its code or by a string-table caption of "-".
    return code == menucode::Separator || caption == "-";
}

std::vector<MenuNode> MakeTreeMenu(Database& db, const std::string& userId)
{
    std::vector<MenuNode> menu;
    // An empty user id gives an empty menu, with no fallback to the default rows.
    if (userId.empty()) return menu;
    auto rows = ReadMenuRows(db, userId);
    if (rows.empty()) rows = ReadMenuRows(db, "standard");

    // Rows come ordered by serial, so every parent precedes its children. A
    // node's parent is the closest earlier node whose serial is two shorter;
    // a path of indexes keeps the latest node of each depth.
    std::vector<MenuNode*> lastAtLength(64, nullptr);
    for (auto& row : rows) {
        const std::size_t len = row.serial.size();
        if (len <= 2) {
            row.caption += "      ";
            menu.push_back(std::move(row));
            // A new top item ends every deeper level, and any pointers into the menu vector that
            // this push may have moved are all cleared.
            std::fill(lastAtLength.begin(), lastAtLength.end(), nullptr);
            lastAtLength[2] = &menu.back();
            continue;
        }
        // Serials of 64 characters or more have no slot and are dropped.
        if (len >= lastAtLength.size()) continue;
        // Example: serials 01, 0101, 010101, 0102 put 0101 and 0102 under 01 and 010101 under
        // 0101. A serial of odd length, such as 3, finds no parent at 1 and goes to the top level.
        MenuNode* parent = lastAtLength[len - 2];
        if (!parent) {
            // No item two shorter before it: keep it visible at the top level
            // rather than lose it.
            menu.push_back(std::move(row));
            std::fill(lastAtLength.begin(), lastAtLength.end(), nullptr);
            lastAtLength[len] = &menu.back();
            continue;
        }
        parent->children.push_back(std::move(row));
        // Clearing from this length on drops the previous sibling's subtree, whose pointers the
        // push above may have moved.
        std::fill(lastAtLength.begin() + static_cast<long>(len), lastAtLength.end(), nullptr);
        lastAtLength[len] = &parent->children.back();
    }
    return menu;
}

const std::vector<int>& EditionHiddenMenuCodes()
{
    static const std::vector<int> codes = {21, 22, 35, 48, 28, 49, 50, 27, 30, 40, 45, 788, 789, 823, 978};
    return codes;
}

void PruneEditionMenu(std::vector<MenuNode>& menu)
{
    std::vector<std::string> hidden;
    for (int id : EditionHiddenMenuCodes()) hidden.push_back(LoadStr(id));
    const std::string& receivable = LoadStr(menucode::ReceivablePayable);
    for (auto& top : menu) {
        for (auto& item : top.children) {
            // Only second-level items are checked, and by caption text rather than by code; hidden
            // items stay in the tree with a flag set.
            if (std::find(hidden.begin(), hidden.end(), item.caption) != hidden.end()) item.hidden = true;
            if (item.caption == receivable) item.caption = LoadStr(menucode::LoanQuery);
        }
    }
}

} // namespace engine
