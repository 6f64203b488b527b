// Tab-separated output of the listing commands: one record a line, fields
// between tabs, under a header line.
#pragma once
#include <string>

namespace cli {

// A field of a tab-separated line: tabs and line breaks in free text would
// split it, so they become blanks.
inline std::string TabField(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace cli
