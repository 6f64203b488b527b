// XlsxExport: writes a table of titled columns and rows as a real spreadsheet
// file (.xlsx, through libxlsxwriter). The windows gather what a grid shows into
// an ExportTable; this unit knows nothing of grids.
//
// Contract of the written file: one worksheet; row 1 holds the column titles (in
// bold); every table row follows in the order given, one spreadsheet row each.
// Text cells are written as text, even when they look like numbers (a record
// number such as "00012" keeps its zeros); number cells are written as numbers,
// with the display format "0.00" in money columns. Excel's limits are enforced
// up front with a readable error instead of a damaged file.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// One cell: empty, text or number.
class ExportCell {
public:
    enum class Kind { Empty, Text, Number };

    ExportCell() = default;
    static ExportCell text(std::string value);
    static ExportCell number(double value);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    const std::string& textValue() const { return m_text; }
    double numberValue() const { return m_number; }

private:
    Kind m_kind = Kind::Empty;
    std::string m_text;
    double m_number = 0;
};

struct ExportColumn {
    // How number cells of the column are shown: as Excel's general number, or
    // as money with two decimals ("0.00").
    enum class NumberFormat { General, Money };

    std::string title;
    NumberFormat format = NumberFormat::General;
};

struct ExportTable {
    std::vector<ExportColumn> columns;
    // Every row has at most columns.size() cells; missing cells stay empty.
    std::vector<std::vector<ExportCell>> rows;
};

// Called now and then while the rows are written, with the rows done and the
// row count; returning false cancels the export.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Excel's own limits: rows per sheet (title row included), columns, characters
// in one cell (longer texts are cut there), characters in a sheet name.
constexpr std::size_t kXlsxMaxRows = 1048576;
constexpr std::size_t kXlsxMaxColumns = 16384;
constexpr std::size_t kXlsxMaxCellChars = 32767;
constexpr std::size_t kXlsxMaxSheetNameChars = 31;

// A worksheet name Excel accepts: the characters []:*?/\ become "_", leading and
// trailing apostrophes are dropped, the text is cut to 31 characters (never
// inside a UTF-8 sequence); an empty result becomes "Sheet1".
std::string XlsxSheetName(const std::string& wanted);

// Writes the table to path (an existing file is replaced). Returns true when
// the file was written, false when progress cancelled it (no file is left).
// Throws engine::Error with a readable message when the table exceeds Excel's
// limits or the file cannot be written.
bool WriteXlsx(const std::string& path, const ExportTable& table, const std::string& sheetName = "Sheet1",
               const ExportProgress& progress = {});

} // namespace engine
