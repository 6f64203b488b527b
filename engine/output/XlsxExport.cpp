/*
 * Writes an ExportTable into a one-sheet .xlsx file through libxlsxwriter. The workbook is built
 * under a ".part" name and renamed over the target only after workbook_close succeeds. WriteXlsx
 * first checks the table against the limit constants and checks the target folder. It then writes
 * the bold title row, then the data rows while measuring column widths, then the widths
 * themselves. Helpers cut text only at UTF-8 character boundaries and turn libxlsxwriter errors
 * into an engine::Error that names the path.
 */
#include "engine/output/XlsxExport.h"

#include "engine/Error.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

ExportCell ExportCell::text(std::string value)
{
    ExportCell c;
    c.m_kind = Kind::Text;
    c.m_text = std::move(value);
    return c;
}

ExportCell ExportCell::number(double value)
{
    ExportCell c;
    c.m_kind = Kind::Number;
    c.m_number = value;
    return c;
}

namespace {

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte length of the first maxChars UTF-8 characters of text.
std::size_t utf8Prefix(const std::string& text, std::size_t maxChars)
{
    // Counts only lead bytes and returns the index of the lead byte that would start character
    // maxChars+1, so a cut never splits a sequence. Example: "aéb" (a, two bytes for é, b) with
    // maxChars 2 returns 3; text of at most maxChars characters returns its full size.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(static_cast<unsigned char>(text[i]))) continue;
        if (chars == maxChars) return i;
        ++chars;
    }
    return text.size();
}

// Width of a text in spreadsheet character units: wide (non-ASCII) characters
// take two.
std::size_t displayWidth(const std::string& text)
{
    // Continuation bytes are skipped, so each multi-byte character counts two once: "ab收入" gives 2
    // + 4 = 6.
    std::size_t w = 0;
    for (unsigned char c : text) {
        if (c < 0x80) ++w;
        else if (!isContinuationByte(c)) w += 2;
    }
    return w;
}

std::string writeFailure(const std::string& path, const std::string& reason)
{
    return "无法写入文件“" + path + "”：" + reason;
}

// Owns the workbook until it is closed; a workbook that is never closed is freed
// without writing anything.
struct WorkbookGuard {
    lxw_workbook* workbook = nullptr;
    ~WorkbookGuard()
    {
        if (workbook) lxw_workbook_free(workbook);
    }
};

void check(lxw_error err, const std::string& path)
{
    if (err != LXW_NO_ERROR) throw Error(writeFailure(path, lxw_strerror(err)));
}

} // namespace

std::string XlsxSheetName(const std::string& wanted)
{
    std::string name;
    for (char c : wanted) {
        // strchr also matches the string's terminating zero, so a NUL byte is kept out of this
        // branch and replaced by the control-character branch instead.
        if (std::strchr("[]:*?/\\", c) && c != '\0') name += '_';
        else if (static_cast<unsigned char>(c) < 0x20) name += '_';
        else name += c;
    }
    while (!name.empty() && name.front() == '\'') name.erase(name.begin());
    // The cut comes after the leading apostrophes are gone, so they use none of the 31 characters;
    // trailing ones are stripped only after the cut, because cutting can leave an apostrophe at
    // the new end.
    name.resize(utf8Prefix(name, kXlsxMaxSheetNameChars));
    while (!name.empty() && name.back() == '\'') name.pop_back();
    return name.empty() ? "Sheet1" : name;
}

bool WriteXlsx(const std::string& path, const ExportTable& table, const std::string& sheetName,
               const ExportProgress& progress)
{
    if (path.empty()) throw Error("没有指定导出文件。");
    if (table.columns.size() > kXlsxMaxColumns)
        throw Error("列数 " + std::to_string(table.columns.size()) + " 超过了电子表格的上限 " +
                    std::to_string(kXlsxMaxColumns) + "，无法导出。");
    // One row is taken by the titles: 1048575 data rows pass, 1048576 do not.
    if (table.rows.size() + 1 > kXlsxMaxRows)
        throw Error("行数 " + std::to_string(table.rows.size()) + " 超过了电子表格的上限 " +
                    std::to_string(kXlsxMaxRows - 1) + "，请缩小查询范围后再导出。");

    namespace fs = std::filesystem;
    const fs::path target = fs::path(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw Error(writeFailure(path, "这是一个文件夹。"));
    // A bare file name such as "out.xlsx" has no parent, so the current folder is checked.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) throw Error(writeFailure(path, "文件夹不存在。"));

    // The workbook is written beside the target and renamed over it only when it
    // is complete, so a failed export never damages an existing file.
    const std::string partPath = path + ".part";

    WorkbookGuard guard;
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    guard.workbook = workbook_new_opt(partPath.c_str(), &options);
    if (!guard.workbook) throw Error(writeFailure(path, "无法建立工作簿。"));
    lxw_workbook* wb = guard.workbook;

    lxw_worksheet* sheet = workbook_add_worksheet(wb, XlsxSheetName(sheetName).c_str());
    if (!sheet) throw Error(writeFailure(path, "无法建立工作表。"));

    lxw_format* titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    lxw_format* moneyFormat = workbook_add_format(wb);
    format_set_num_format(moneyFormat, "0.00");

    const std::size_t columnCount = table.columns.size();
    std::vector<std::size_t> widths(columnCount, 0);
    for (std::size_t c = 0; c < columnCount; ++c) {
        const std::string& title = table.columns[c].title;
        // Titles go in sheet row 0 and data rows start at 1; a title is cut at the cell limit like
        // any text, and its width seeds the column's measured width.
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                     title.substr(0, utf8Prefix(title, kXlsxMaxCellChars)).c_str(), titleFormat),
              path);
        widths[c] = displayWidth(title);
    }

    const std::size_t total = table.rows.size();
    // Column widths follow the titles and the first rows; a long tail of rows
    // does not need to be measured.
    constexpr std::size_t kMeasuredRows = 2000;
    for (std::size_t r = 0; r < total; ++r) {
        const auto& row = table.rows[r];
        // Cells beyond the column count are ignored; a short row leaves its remaining cells blank.
        const std::size_t n = std::min(row.size(), columnCount);
        const auto sheetRow = static_cast<lxw_row_t>(r + 1);
        for (std::size_t c = 0; c < n; ++c) {
            const ExportCell& cell = row[c];
            const auto col = static_cast<lxw_col_t>(c);
            const bool money = table.columns[c].format == ExportColumn::NumberFormat::Money;
            switch (cell.kind()) {
            case ExportCell::Kind::Empty:
                break;
            case ExportCell::Kind::Text: {
                const std::string& t = cell.textValue();
                if (t.empty()) break;
                const std::size_t cut = utf8Prefix(t, kXlsxMaxCellChars);
                check(cut == t.size() ? worksheet_write_string(sheet, sheetRow, col, t.c_str(), nullptr)
                                      : worksheet_write_string(sheet, sheetRow, col, t.substr(0, cut).c_str(), nullptr),
                      path);
                if (r < kMeasuredRows) widths[c] = std::max(widths[c], displayWidth(t));
                break;
            }
            case ExportCell::Kind::Number:
                check(worksheet_write_number(sheet, sheetRow, col, cell.numberValue(), money ? moneyFormat : nullptr),
                      path);
                // A number's width is not taken from its digits: the column gets at least 12 units
                // for money, 10 otherwise.
                if (r < kMeasuredRows) widths[c] = std::max<std::size_t>(widths[c], money ? 12 : 10);
                break;
            }
        }
        // Reports after every 1000 rows (r = 999 reports 1000 done); a false answer returns before
        // close, so the guard discards the workbook.
        if (progress && (r % 1000 == 999) && !progress(r + 1, total)) return false;
    }
    for (std::size_t c = 0; c < columnCount; ++c) {
        // Two units of padding, then kept within 8..60: a six-unit title gives 8, a money column
        // 14, a 70-unit text 60.
        const double w = static_cast<double>(std::clamp<std::size_t>(widths[c] + 2, 8, 60));
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), w, nullptr);
    }
    if (progress && !progress(total, total)) return false;

    const lxw_error closed = workbook_close(wb);
    guard.workbook = nullptr;   // workbook_close frees it, also on failure
    if (closed != LXW_NO_ERROR) {
        // The partial file is removed on any close failure before the error is thrown; the two
        // creation errors get a message naming the usual causes.
        fs::remove(fs::path(partPath), ec);
        if (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE)
            throw Error(writeFailure(path, "文件无法创建（没有写入权限、磁盘已满或文件正被其他程序使用）。"));
        throw Error(writeFailure(path, lxw_strerror(closed)));
    }
    // The rename replaces an existing target; on failure its reason is saved before ec is reused
    // by remove, and the .part file is deleted.
    fs::rename(fs::path(partPath), target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(fs::path(partPath), ec);
        throw Error(writeFailure(path, reason));
    }
    return true;
}

} // namespace engine
