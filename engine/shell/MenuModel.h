// The main menu of a user, built from table Menus: the user's own rows, or the
// "standard" rows when the user has none. Rows are placed by their serial (two
// digits a level), captions come from the string table, and the edition's
// pruning hides the functions this edition does not offer.
#pragma once
#include <string>
#include <vector>

namespace engine {

class Database;

struct MenuNode {
    std::string serial;   // trimmed MSerial
    int code = 0;         // string-table id of the caption (1016: separator)
    int image = -1;
    std::string hint;     // trimmed MHint
    std::string caption;  // top-level captions carry six trailing blanks
    bool hidden = false;
    std::vector<MenuNode> children;

    bool isSeparator() const;
};

// Menu codes wired to their own behaviour rather than to a command.
namespace menucode {
inline constexpr int Separator = 1016;
inline constexpr int NoSkin = 62;
inline constexpr int Logout = 64;
inline constexpr int Help = 1017;
inline constexpr int Exit = 69;
inline constexpr int ChangeSkin = 61;
inline constexpr int OnlineUpdate = 832;
inline constexpr int ReceivablePayable = 31;
inline constexpr int LoanQuery = 829;
} // namespace menucode

// The rows of user in MSerial order, flat: serial and hint trimmed, caption the
// string-table text of the code.
std::vector<MenuNode> ReadMenuRows(Database& db, const std::string& user);

// Rows of the user (or of "standard"), placed into a tree.
std::vector<MenuNode> MakeTreeMenu(Database& db, const std::string& userId);

// Hides, in every top-level menu, the items of the functions this edition does
// not offer, and renames "应收应付查询" to "借款欠款查询".
void PruneEditionMenu(std::vector<MenuNode>& menu);

// The string-table ids of the hidden items.
const std::vector<int>& EditionHiddenMenuCodes();

} // namespace engine
