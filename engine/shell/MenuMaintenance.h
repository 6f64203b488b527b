// Menu maintenance: every person may keep a main menu of their own, a copy of
// the default menu (the rows of user "standard") stored under the person's
// userid, reordered, pruned and extended with functions of the default menu.
// The main window builds it at its next start (MakeTreeMenu).
//
// Contract:
//  - LoadPersonMenu reads the person's rows in MSerial order and places them by
//    the length of each serial relative to the row before it; a person without
//    rows gets the default rows, and the result says so (the window then saves
//    them at once, so that the person owns a copy).
//  - Position codes are two characters a level, taken from
//    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz". The
//    alphabet is in byte order and Menus.MSerial compares bytes (the column has
//    no collation and the menu's readers order by it as it is), so the rows come
//    back in the order saved for up to 62 * 62 siblings under one node; more
//    are refused with an Error.
//  - SaveMenuTree replaces all rows of the owner in one transaction: on any
//    failure the stored menu stays as it was. An empty hint is stored as " ".
//  - PickableFunctions lists the default menu's rows, in default order, whose
//    code is nowhere in the given menu.
//  - Failures are thrown as engine::Error.
#pragma once
#include "engine/shell/MenuModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Database;

// A person whose menu can be edited; texts trimmed.
struct MenuOwner {
    std::string userId;
    std::string userCode;
    std::string userName;
};

// Everybody in UserDoc, ordered by user number.
std::vector<MenuOwner> ListMenuOwners(Database& db);

struct PersonMenu {
    std::vector<MenuNode> tree;   // captions are the plain string-table texts
    bool fromDefault = false;     // the person had no rows: these are "standard"'s
};

PersonMenu LoadPersonMenu(Database& db, const std::string& userId);

// Functions of the default menu not yet in menu (children carry none).
std::vector<MenuNode> PickableFunctions(Database& db, const std::vector<MenuNode>& menu);

// The two characters of the index-th node (0-based) among its siblings.
std::string MenuPositionCode(std::size_t index);

// Replaces the owner's rows with the tree, depth first in display order.
void SaveMenuTree(Database& db, const std::string& userId, const std::vector<MenuNode>& tree);

} // namespace engine
