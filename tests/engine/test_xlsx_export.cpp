// Spreadsheet export: the written .xlsx is opened as the zip it is, and the
// worksheet, shared strings and styles are read back to check titles, values,
// cell types, number formats and row order.
#include "engine/Error.h"
#include "engine/output/XlsxExport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::ExportCell;
using engine::ExportColumn;
using engine::ExportTable;

// Returns an empty string when the entry is not in the archive, and throws when the file cannot be
// opened as a zip.
std::string readZipEntry(const std::string& path, const std::string& name)
{
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) throw std::runtime_error("not a zip: " + path);
    zip_stat_t st;
    std::string data;
    if (zip_stat(z, name.c_str(), 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, name.c_str(), 0);
        data.resize(st.size);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return data;
}

std::string unescapeXml(std::string s)
{
    // &amp; is replaced last, so that a text such as &amp;lt; turns into the literal &lt; and not
    // into <.
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        // The search starts again one character after the replacement, because each replacement is
        // shorter than the entity it replaces.
        for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + 1))
            s.replace(p, std::strlen(from), to);
    }
    return s;
}

// What a reader of the file sees in one cell.
struct SheetCell {
    bool isString = false;   // t="s": a shared string
    std::string value;       // the string itself, or the number's text
    int style = 0;           // s="n"
};

// The cells of the first worksheet, together with each style index mapped to its number format, as
// the tests need them.
struct Workbook {
    std::map<std::string, SheetCell> cells;   // "A1" -> cell
    std::map<int, std::string> styleFormats;  // cell style index -> number format code
    std::string sheetName;

    // A missing cell gives a shared empty cell, so that tests can read a cell's fields without
    // checking first that it exists.
    const SheetCell& at(const std::string& ref) const
    {
        static const SheetCell none;
        auto it = cells.find(ref);
        return it == cells.end() ? none : it->second;
    }
    bool has(const std::string& ref) const { return cells.count(ref) != 0; }
    // A missing cell has style 0, so its format is whatever style 0 maps to.
    std::string formatOf(const std::string& ref) const
    {
        auto it = styleFormats.find(at(ref).style);
        return it == styleFormats.end() ? std::string() : it->second;
    }
    // Takes the digits after the column letters, so "B12" gives 12; a sheet with no cells gives 0.
    int lastRow() const
    {
        int last = 0;
        for (const auto& [ref, cell] : cells) last = std::max(last, std::stoi(ref.substr(ref.find_first_of("0123456789"))));
        return last;
    }
};

// Shared strings are read first, because cells marked t="s" hold an index into that list rather
// than the text itself.
Workbook readBack(const std::string& path)
{
    Workbook wb;
    const std::string shared = readZipEntry(path, "xl/sharedStrings.xml");
    std::vector<std::string> strings;
    const std::regex si("<si>(.*?)</si>");
    // A single <si> can hold several <t> runs, and their texts are joined.
    const std::regex t("<t[^>]*>([^<]*)</t>");
    for (auto it = std::sregex_iterator(shared.begin(), shared.end(), si); it != std::sregex_iterator(); ++it) {
        const std::string item = (*it)[1];
        std::string text;
        for (auto jt = std::sregex_iterator(item.begin(), item.end(), t); jt != std::sregex_iterator(); ++jt)
            text += unescapeXml((*jt)[1]);
        strings.push_back(text);
    }

    const std::string sheet = readZipEntry(path, "xl/worksheets/sheet1.xml");
    // Matches both self-closing cells, which have no body, and cells with a body.
    const std::regex cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(?:/>|>(.*?)</c>)");
    const std::regex attrT("t=\"([a-z]+)\"");
    const std::regex attrS("s=\"([0-9]+)\"");
    const std::regex v("<v>([^<]*)</v>");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell); it != std::sregex_iterator(); ++it) {
        const std::string attrs = (*it)[2];
        const std::string body = (*it)[3];
        std::smatch m;
        SheetCell c;
        if (std::regex_search(attrs, m, attrS)) c.style = std::stoi(m[1]);
        if (std::regex_search(body, m, v)) c.value = m[1];
        if (std::regex_search(attrs, m, attrT) && m[1] == "s") {
            c.isString = true;
            // Before this line the value is the shared-string index; at() throws if that index is
            // out of range.
            c.value = strings.at(std::stoul(c.value));
        }
        wb.cells[(*it)[1]] = c;
    }

    // Style index -> number format: cellXfs entries in order, custom numFmts by id.
    const std::string styles = readZipEntry(path, "xl/styles.xml");
    // The built-in ids 0 and 2 are filled in by hand, because they never appear in numFmt
    // elements; custom formats are added after them by id.
    std::map<int, std::string> numFmts = {{0, "General"}, {2, "0.00"}};
    const std::regex numFmt("<numFmt numFmtId=\"([0-9]+)\" formatCode=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(styles.begin(), styles.end(), numFmt); it != std::sregex_iterator(); ++it)
        numFmts[std::stoi((*it)[1])] = unescapeXml((*it)[2]);
    // Only the cellXfs section is searched, so <xf> entries elsewhere in the file do not shift the
    // style indexes.
    const auto xfsBegin = styles.find("<cellXfs");
    const auto xfsEnd = styles.find("</cellXfs>");
    if (xfsBegin != std::string::npos && xfsEnd != std::string::npos) {
        const std::string xfs = styles.substr(xfsBegin, xfsEnd - xfsBegin);
        // Only matches when numFmtId is the first attribute of the <xf> element.
        const std::regex xf("<xf numFmtId=\"([0-9]+)\"");
        int index = 0;
        for (auto it = std::sregex_iterator(xfs.begin(), xfs.end(), xf); it != std::sregex_iterator(); ++it, ++index)
            wb.styleFormats[index] = numFmts[std::stoi((*it)[1])];
    }

    const std::string book = readZipEntry(path, "xl/workbook.xml");
    std::smatch m;
    // Only the first sheet name is read.
    if (std::regex_search(book, m, std::regex("<sheet name=\"([^\"]*)\""))) wb.sheetName = unescapeXml(m[1]);
    return wb;
}

class XlsxExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name includes the process id and the test name, so runs at the same time and
        // separate tests do not share a folder.
        m_dir = fs::temp_directory_path() /
                ("quorvanta_xlsx_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything left behind by an earlier run that stopped early.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

ExportTable flowTable()
{
    ExportTable t;
    // Only the second column uses the money format, and the others use General.
    t.columns = {{"日期", ExportColumn::NumberFormat::General},
                 {"收支金额", ExportColumn::NumberFormat::Money},
                 {"数量", ExportColumn::NumberFormat::General},
                 {"备  注", ExportColumn::NumberFormat::General}};
    t.rows = {
        {ExportCell::text("2009-03-01"), ExportCell::number(100), ExportCell::number(3), ExportCell::text("工资 <三月> & 奖金")},
        {ExportCell::text("2009-03-02"), ExportCell::number(-30.5), ExportCell(), ExportCell::text("00012")},
        {ExportCell::text("2009-03-03"), ExportCell::number(0.1)},   // short row: the rest stays empty
    };
    return t;
}

TEST_F(XlsxExport, WritesTitlesThenRowsWithTypedCells)
{
    const std::string path = file("flow.xlsx");
    // The third argument becomes the sheet name.
    ASSERT_TRUE(engine::WriteXlsx(path, flowTable(), "收支流水"));
    const Workbook wb = readBack(path);

    EXPECT_EQ(wb.sheetName, "收支流水");
    const std::vector<std::string> titles = {"日期", "收支金额", "数量", "备  注"};
    for (std::size_t c = 0; c < titles.size(); ++c) {
        // Column letters A to D for the four titles in row 1.
        const std::string ref = std::string(1, char('A' + c)) + "1";
        EXPECT_TRUE(wb.at(ref).isString) << ref;
        EXPECT_EQ(wb.at(ref).value, titles[c]) << ref;
    }

    struct Expect { const char* ref; bool isString; const char* value; const char* format; };
    // A null format means the format of that cell is not checked.
    const Expect expected[] = {
        {"A2", true, "2009-03-01", nullptr},
        {"B2", false, "100", "0.00"},
        {"C2", false, "3", "General"},
        {"D2", true, "工资 <三月> & 奖金", nullptr},
        {"A3", true, "2009-03-02", nullptr},
        {"B3", false, "-30.5", "0.00"},
        {"D3", true, "00012", nullptr},      // looks like a number, stays text
        {"A4", true, "2009-03-03", nullptr},
        {"B4", false, "0.1", "0.00"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.ref);
        ASSERT_TRUE(wb.has(e.ref));
        EXPECT_EQ(wb.at(e.ref).isString, e.isString);
        EXPECT_EQ(wb.at(e.ref).value, e.value);
        if (e.format) {
            EXPECT_EQ(wb.formatOf(e.ref), e.format);
        }
    }
    // An empty cell in a row and the columns missing from the short row must not be written as
    // cells at all.
    EXPECT_FALSE(wb.has("C3"));
    EXPECT_FALSE(wb.has("C4"));
    EXPECT_FALSE(wb.has("D4"));
    // One title row plus three data rows.
    EXPECT_EQ(wb.lastRow(), 4);
    // The temporary .part file must not be left behind after a successful write.
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(XlsxExport, EmptyTableGivesTitleRowOnly)
{
    ExportTable t = flowTable();
    t.rows.clear();
    const std::string path = file("empty.xlsx");
    // When no sheet name is given, the sheet is called "Sheet1".
    ASSERT_TRUE(engine::WriteXlsx(path, t));
    const Workbook wb = readBack(path);
    EXPECT_EQ(wb.lastRow(), 1);
    EXPECT_EQ(wb.at("B1").value, "收支金额");
    EXPECT_EQ(wb.sheetName, "Sheet1");
}

TEST_F(XlsxExport, KeepsRowOrderOfManyRows)
{
    ExportTable t;
    t.columns = {{"序号", ExportColumn::NumberFormat::General}, {"名称", ExportColumn::NumberFormat::General}};
    const int n = 12000;
    // Written in descending order, so that any sorting by the writer would show up in the
    // read-back values.
    for (int i = 0; i < n; ++i)   // descending on purpose: the writer must not reorder
        t.rows.push_back({ExportCell::number(n - i), ExportCell::text("行" + std::to_string(n - i))});
    std::vector<std::size_t> reported;
    const std::string path = file("many.xlsx");
    // The callback returns true to let the write go on; every call must report the full row count
    // as the total.
    ASSERT_TRUE(engine::WriteXlsx(path, t, "Sheet1", [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, static_cast<std::size_t>(n));
        reported.push_back(done);
        return true;
    }));
    ASSERT_FALSE(reported.empty());
    // The reported progress must never go down and must end at the full count.
    EXPECT_EQ(reported.back(), static_cast<std::size_t>(n));
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));

    const Workbook wb = readBack(path);
    EXPECT_EQ(wb.lastRow(), n + 1);
    EXPECT_EQ(wb.at("A2").value, std::to_string(n));
    EXPECT_EQ(wb.at("B2").value, "行" + std::to_string(n));
    // The last data row sits at n + 1 because of the title row.
    EXPECT_EQ(wb.at("A" + std::to_string(n + 1)).value, "1");
    EXPECT_EQ(wb.at("B" + std::to_string(n + 1)).value, "行1");
}

TEST_F(XlsxExport, CancelledByProgressLeavesExistingFileAlone)
{
    ExportTable t;
    t.columns = {{"序号", ExportColumn::NumberFormat::General}};
    for (int i = 0; i < 5000; ++i) t.rows.push_back({ExportCell::number(i)});
    const std::string path = file("keep.xlsx");
    { std::ofstream(path) << "old content"; }
    // The callback returns false once 2000 rows are done, so WriteXlsx returns false, and the file
    // that was already there must keep its old content.
    EXPECT_FALSE(engine::WriteXlsx(path, t, "Sheet1", [](std::size_t done, std::size_t) { return done < 2000; }));
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old content");
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(XlsxExport, ReplacesAnExistingFile)
{
    const std::string path = file("again.xlsx");
    { std::ofstream(path) << "not a spreadsheet"; }
    ASSERT_TRUE(engine::WriteXlsx(path, flowTable()));
    // Reading A1 back proves that the old file was replaced by a real workbook.
    EXPECT_EQ(readBack(path).at("A1").value, "日期");
}

TEST_F(XlsxExport, UnwritablePlacesThrowReadableErrors)
{
    // The error message has to contain the path, so the user can see where writing failed.
    const std::string missingFolder = file("no/such/folder/out.xlsx");
    try {
        engine::WriteXlsx(missingFolder, flowTable());
        FAIL() << "no error for a missing folder";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find(missingFolder), std::string::npos) << e.what();
    }
    // A folder path and an empty path are each refused with an error.
    EXPECT_THROW(engine::WriteXlsx(m_dir.string(), flowTable()), engine::Error);   // a folder
    EXPECT_THROW(engine::WriteXlsx("", flowTable()), engine::Error);

    // A folder without write permission (root ignores permissions: skip then).
    const fs::path locked = m_dir / "locked";
    fs::create_directories(locked);
    // Read and execute only, so no file can be created in the folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_THROW(engine::WriteXlsx((locked / "out.xlsx").string(), flowTable()), engine::Error);
        EXPECT_FALSE(fs::exists(locked / "out.xlsx"));
    }
    // Write permission is given back, so that TearDown can remove the folder.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(XlsxExport, RefusesMoreRowsThanASheetHolds)
{
    ExportTable t;
    t.columns = {{"序号", ExportColumn::NumberFormat::General}};
    // kXlsxMaxRows data rows plus the title row are one more row than a sheet can hold, and no
    // file may be created.
    t.rows.resize(engine::kXlsxMaxRows);   // with the title row one too many
    EXPECT_THROW(engine::WriteXlsx(file("big.xlsx"), t), engine::Error);
    EXPECT_FALSE(fs::exists(file("big.xlsx")));
}

TEST(XlsxSheetName, MadeAcceptableToExcel)
{
    struct Case { std::string wanted; std::string expected; };
    const Case cases[] = {
        {"收支流水", "收支流水"},
        {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
        {"'quoted'", "quoted"},
        {"", "Sheet1"},
        {"''", "Sheet1"},
        {std::string(40, 'x'), std::string(31, 'x')},
        // 31 characters, cut between characters, not inside one
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::XlsxSheetName(c.wanted), c.expected) << c.wanted;
}

} // namespace
