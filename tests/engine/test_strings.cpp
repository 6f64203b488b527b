// The string table: the compiled texts match resources/strings.tsv exactly,
// ids are unique, and the texts the program asks for by number are right.
#include "support/TestSupport.h"

#include "engine/shell/StringTable.h"
#include "engine/store/SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

// The two adjacent string literals join into one path, so QUORVANTA_SOURCE_DIR has to expand to a
// string literal.
const std::string kTsvPath = QUORVANTA_SOURCE_DIR "/resources/strings.tsv";
const std::string kGenerator = QUORVANTA_SOURCE_DIR "/scripts/gen-strings.py";

// The tsv read independently of the generator, so a fault in either shows.
struct TsvTable {
    // Id to decoded text; if an id appears twice, the later line overwrites the earlier one.
    std::map<int, std::string> texts;
    // Keeps every id, repeats included, so that the uniqueness test can still see repeats after
    // the map has merged them.
    std::vector<int> ids; // in file order, repeats included
};

std::string decodeEscapes(const std::string& raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char c = raw[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += raw[i];
        }
    }
    return out;
}

// Skips blank lines and lines starting with #, and strips a trailing CR so that files with Windows
// line endings read the same.
TsvTable readTsv()
{
    TsvTable t;
    std::ifstream in(kTsvPath);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(in.good()) << kTsvPath;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        // A line without a tab counts as a test failure and is then skipped, so the rest of the
        // file is still checked.
        EXPECT_NE(tab, std::string::npos) << line;
        if (tab == std::string::npos) continue;
        // The id is the text before the first tab, and the text is everything after it, tabs
        // included.
        const int id = std::stoi(line.substr(0, tab));
        t.ids.push_back(id);
        t.texts[id] = decodeEscapes(line.substr(tab + 1));
    }
    return t;
}

TEST(StringTable, CompiledTableMatchesTheResourceFile)
{
    const auto tsv = readTsv();
    ASSERT_FALSE(tsv.texts.empty());
    const auto compiled = engine::StringTableEntries();
    std::map<int, std::string> compiledMap;
    for (const auto& [id, text] : compiled) compiledMap[id] = text;
    // The compiled table is a list of pairs, so a repeated id shows up as the map being smaller
    // than the list.
    EXPECT_EQ(compiled.size(), compiledMap.size()) << "repeated id in the compiled table";
    EXPECT_EQ(compiledMap, tsv.texts) << "run scripts/gen-strings.py after editing resources/strings.tsv";
}

TEST(StringTable, IdsAreUniqueInTheResourceFile)
{
    const auto tsv = readTsv();
    std::set<int> seen;
    // set::insert reports false for an id already seen, and the message names that id.
    for (int id : tsv.ids) EXPECT_TRUE(seen.insert(id).second) << "id " << id << " appears twice";
}

TEST(StringTable, TextsTheProgramAsksForByNumber)
{
    // Pairs of id and expected text; ids such as 774 and 625 are meant to have the same text, and
    // 775 to 777 hold digits stored as text.
    const std::pair<int, const char*> cases[] = {
        {82, "信息提示:"},     {144, "家庭Linvoral"},  {774, "宋体"},       {775, "9"},
        {776, "11"},           {777, "12"},            {625, "宋体"},       {212, "现金"},
        {133, "记事本"},       {1013, "账本登记"},     {1016, "-"},         {1017, "帮助F1"},
        {1018, "菜单维护"},    {16, "银行转帐"},       {379, "银行存取"},   {31, "应收应付查询"},
        {829, "借款欠款查询"}, {823, "预收预付查询"},  {86, "银行资料维护"}, {96, "银行帐户余额"},
        {489, "按帐户查询收支流水"}, {490, "按人员查询收支流水"}, {58, "数据备份"}, {59, "数据恢复"},
        {55, "导航栏设置"},    {621, "刷新日历"},      {608, "用户登录"},   {609, "登录(&L)"},
    };
    for (const auto& [id, text] : cases) {
        EXPECT_TRUE(engine::HasStr(id)) << id;
        EXPECT_EQ(engine::LoadStr(id), text) << id;
    }
}

TEST(StringTable, UnknownIdGivesEmptyText)
{
    // Zero, a negative id and ids outside the table must all be unknown, and LoadStr must return
    // an empty string for each rather than failing.
    for (int id : {0, -1, 1, 99999}) {
        EXPECT_FALSE(engine::HasStr(id)) << id;
        EXPECT_EQ(engine::LoadStr(id), "") << id;
    }
}

TEST(StringTable, EveryDefaultMenuRowHasACaption)
{
    // Every menu row in the default seed takes its caption from the string table by its code, so
    // each code needs an entry.
    for (const auto& row : engine::DefaultMenuSeed())
        EXPECT_TRUE(engine::HasStr(row.code)) << "menu " << row.serial << " code " << row.code;
}

// The generator itself: escapes decode, repeated ids and bad lines are refused,
// and the checked-in C++ file is what it makes from the table.
TEST(StringTableGenerator, DecodesEscapesAndRefusesBadTables)
{
    testsupport::TempFolder dir;
    // The old t.cpp is deleted before each run, so that the nothing-written checks below cannot
    // pass by reading the output of an earlier run.
    const auto run = [&](const std::string& tsv) {
        testsupport::writeFile(dir.file("t.tsv"), tsv);
        std::remove(dir.file("t.cpp").c_str());
        return testsupport::runCommand("python3 '" + kGenerator + "' --tsv '" + dir.file("t.tsv") + "' --out '" +
                                       dir.file("t.cpp") + "'");
    };

    auto ok = run("# note\n\n2\tzwei\n1\t第一行\\n第二行\\t\\\\ \"q\"\n");
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    const std::string cpp = testsupport::readFile(dir.file("t.cpp"));
    // The decoded text has to appear again as a valid C++ literal, with the newline, tab,
    // backslash and quotes escaped once more.
    EXPECT_NE(cpp.find(R"({1, "第一行\n第二行\t\\ \"q\""},)"), std::string::npos) << cpp;
    EXPECT_LT(cpp.find("{1, "), cpp.find("{2, ")) << "entries must be sorted by id";

    // Each bad table is paired with the text its error message has to contain: a repeated id, an
    // id that is not a number, a missing tab, and an escape the generator does not know.
    const std::pair<const char*, const char*> bad[] = {
        {"1\ta\n1\tb\n", "appears twice"},
        {"x\ta\n", "not a whole number"},
        {"1 no tab\n", "missing tab"},
        {"1\ta\\qb\n", "unknown escape"},
    };
    for (const auto& [tsv, message] : bad) {
        auto r = run(tsv);
        // Exit code 2 is expected for refused input, and the output file must not be created.
        EXPECT_EQ(r.exitCode, 2) << tsv;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        EXPECT_FALSE(std::ifstream(dir.file("t.cpp")).good()) << "nothing written for " << tsv;
    }

    // In --check mode the generator compares its output with the checked-in file, so it fails when
    // the tsv was edited but the file was not generated again.
    auto check = testsupport::runCommand("python3 '" + kGenerator + "' --check");
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

} // namespace
