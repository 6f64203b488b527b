#include "engine/shell/StringTable.h"

#include <unordered_map>

namespace engine {

namespace {

// Built once on first use; the references LoadStr hands out stay valid for the
// life of the process.
const std::unordered_map<int, std::string>& table()
{
    static const std::unordered_map<int, std::string> texts = [] {
        std::unordered_map<int, std::string> m;
        m.reserve(detail::kStringTableSize);
        for (std::size_t i = 0; i < detail::kStringTableSize; ++i)
            m.emplace(detail::kStringTable[i].id, detail::kStringTable[i].text);
        return m;
    }();
    return texts;
}

} // namespace

const std::string& LoadStr(int id)
{
    static const std::string empty;
    const auto& t = table();
    auto it = t.find(id);
    return it == t.end() ? empty : it->second;
}

bool HasStr(int id)
{
    return table().count(id) != 0;
}

std::vector<std::pair<int, std::string>> StringTableEntries()
{
    // Straight from the compiled array, so a check sees it exactly as built.
    std::vector<std::pair<int, std::string>> all;
    all.reserve(detail::kStringTableSize);
    for (std::size_t i = 0; i < detail::kStringTableSize; ++i)
        all.emplace_back(detail::kStringTable[i].id, detail::kStringTable[i].text);
    return all;
}

} // namespace engine
