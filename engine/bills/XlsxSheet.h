// The first worksheet of an XLSX workbook as rows of cell texts, enough to
// read the bills WeChat Pay exports as workbooks.
//
// Contract:
//  - The workbook is read from memory (a zip archive): its first sheet as
//    the workbook lists it, shared strings, inline strings, formula strings,
//    numbers and booleans. Number cells keep the text the sheet stores; one
//    with float noise ("12.499999999999998") is given back at 15 significant
//    digits ("12.5").
//  - Cells are placed by their reference ("C17"), so cells a writer left out
//    because they were empty come back as empty texts; rows keep their sheet
//    number and rows the sheet leaves out are absent.
//  - An archive that is encrypted, cut short, not a zip or not a workbook, or
//    whose parts are not well-formed XML, throws Error with a short reason.
//    Parts larger than 64 MiB unpacked are refused.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct XlsxRow {
    int number = 0;                   // 1-based row number of the sheet
    std::vector<std::string> cells;   // column A first
};

std::vector<XlsxRow> ReadFirstXlsxSheet(std::string_view bytes);

} // namespace engine
