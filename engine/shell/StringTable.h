// The program's string table: every caption, menu text and message the
// windows show is looked up here by its numeric id (menu rows store only the
// id, Menus.MCode). The texts are edited in resources/strings.tsv; the script
// scripts/gen-strings.py turns that file into StringTableData.cpp, which is
// compiled into the engine, so the program needs no resource file at run time.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The text of id, with line breaks decoded; an empty text for an unknown id.
const std::string& LoadStr(int id);
bool HasStr(int id);

// Every entry as compiled, in id order (for checks and tools).
std::vector<std::pair<int, std::string>> StringTableEntries();

// Ids used by code that asks for a text by number.
namespace str {
inline constexpr int InfoCaption = 82;        // "信息提示:"
inline constexpr int ProductTitle = 144;      // "家庭Linvoral"
inline constexpr int CashAccount = 212;       // "现金"
inline constexpr int FontName = 774;          // "宋体"
inline constexpr int FontSize = 775;          // "9"
inline constexpr int DesktopFontSize = 776;   // "11"
inline constexpr int GridFontSize = 777;      // "12"
inline constexpr int MenuSeparator = 1016;    // "-"
} // namespace str

namespace detail {
struct StringTableEntry {
    int id;
    const char* text;
};
// Sorted by id; defined in the generated StringTableData.cpp.
extern const StringTableEntry kStringTable[];
extern const std::size_t kStringTableSize;
} // namespace detail

} // namespace engine
