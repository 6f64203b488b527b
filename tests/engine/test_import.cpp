// CSV import of day sheets: a good file posts one sheet per date through the
// ordinary posting; any bad line, or a blocking budget, posts nothing.
#include "support/LedgerBuilders.h"

#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/CsvImport.h"

using namespace ledgertest;
using engine::SheetKind;

namespace {

TEST(CsvParse, QuotedFieldsCommasQuotesAndLineBreaks)
{
    // The byte-order mark is dropped and the blank line yields no record; quoted fields keep
    // commas, doubled quotes and line breaks, and a trailing comma gives an empty last field.
    const auto records = engine::ParseCsv("\xEF\xBB\xBF" "a,b,c\r\n"
                                          "1,\"x, y\",\"say \"\"hi\"\"\"\r\n"
                                          "\n"
                                          "2,\"two\nlines\",\r\n"
                                          "3,,last");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].fields, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(records[1].fields, (std::vector<std::string>{"1", "x, y", "say \"hi\""}));
    EXPECT_EQ(records[2].fields, (std::vector<std::string>{"2", "two\nlines", ""}));
    EXPECT_EQ(records[2].lineNumber, 4);
    EXPECT_EQ(records[3].lineNumber, 6);
    EXPECT_EQ(records[3].fields, (std::vector<std::string>{"3", "", "last"}));
    // A quote still open at the end of the text raises Error rather than returning a partial
    // record.
    EXPECT_THROW(engine::ParseCsv("a,\"open\nnever closed"), engine::Error);
}

class ImportTest : public LedgerFixture {
protected:
    // Two leaves share the name 其他 under different parents so that the bare name is ambiguous, and
    // 定期 is created with the false flag that the expense import later refuses as not payable.
    void SetUp() override
    {
        LedgerFixture::SetUp();
        wife = person("李娜");
        card = account("工资卡", true, yuan(1000));
        account("定期", false);
        food = leaf("菜场", SheetKind::Expense, "餐饮");
        leaf("其他", SheetKind::Expense, "餐饮");
        leaf("其他", SheetKind::Expense, "交通");
        salary = leaf("工资", SheetKind::Income, "职业");
        options.user = admin;
        options.today = "2024-05-20";
        options.nowTime = "08:00:00";
    }

    engine::CsvImportResult import(const std::string& body, SheetKind kind = SheetKind::Expense)
    {
        options.kind = kind;
        return engine::ImportDaySheetsCsv(*db, std::string(engine::CsvHeader) + "\n" + body, options);
    }

    engine::LoggedInUser wife;
    std::string card, food, salary;
    engine::CsvImportOptions options;
};

TEST_F(ImportTest, GoodFilePostsOneSheetPerDate)
{
    const auto r = import("2024-05-03,菜场,12.50,现金,李娜,\"早市, 西红柿\"\n"
                          "2024-05-02,餐饮/其他,8,工资卡,李娜,\n"
                          "2024-05-03,交通/其他,3,现金,系统管理员,地铁\n");
    // Two distinct dates give two sheets, and 05-02 posts first, so its line takes XFH00000001
    // while the 05-03 lines follow in file order.
    ASSERT_TRUE(r.posted);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.sheetsPosted, 2);
    EXPECT_EQ(r.linesPosted, 3);
    // Days in date order, lines in file order within a day.
    EXPECT_EQ(db->scalarText("select Rdate from consume_record where recordid='XFH00000001'"), "2024-05-02");
    EXPECT_EQ(db->scalarText("select remark from consume_record where recordid='XFH00000002'"), "早市, 西红柿 ");
    EXPECT_EQ(db->scalarText("select Customer from consume_record where recordid='XFH00000002'"), wife.UserId);
    EXPECT_EQ(db->scalarText("select userid from consume_record where recordid='XFH00000002'"), admin.UserId);
    // Cash pays 12.50 + 3 = 15.5; the card pays 8 from its opening 1000, leaving 992.
    EXPECT_EQ(balance(engine::CashAccountId), yuan(-15.5));
    EXPECT_EQ(balance(card), yuan(992));
    EXPECT_TRUE(engine::CheckBalances(*db).ok());

    // Income lines are numbered in their own SRH series, so the first one is SRH00000001.
    const auto income = import("2024-05-10,工资,8000,定期,李娜,五月\n", SheetKind::Income);
    ASSERT_TRUE(income.posted);
    EXPECT_EQ(db->scalarText("select recordid from consume_record where Rdate='2024-05-10'"), "SRH00000001");
}

TEST_F(ImportTest, BadLinesAreReportedWithTheirNumbersAndNothingIsPosted)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"2024-05-03,不存在,5,现金,李娜,", "未知的类别“不存在”"},
        {"2024-05-03,餐饮,5,现金,李娜,", "“餐饮”是上级类别，请填写它的明细类别"},
        {"2024-05-03,其他,5,现金,李娜,", "类别“其他”不唯一，请写成“上级类别/类别”"},
        {"2024-05-03,菜场,5,招行,李娜,", "未知的帐户“招行”"},
        {"2024-05-03,菜场,5,定期,李娜,", "帐户“定期”不可支付"},
        {"2024-05-03,菜场,5,现金,王五,", "未知的人员“王五”"},
        {"2024-05-03,菜场,abc,现金,李娜,", "金额“abc”不是非零的数值"},
        {"2024-05-03,菜场,0,现金,李娜,", "金额“0”不是非零的数值"},
        {"2024-05-03,菜场,,现金,李娜,", "金额“”不是非零的数值"},
        {"2024-05-03,菜场,1.23456,现金,李娜,", "金额“1.23456”不是合法的数值！金额最多只能有两位小数"},
        {"2024-05-03,菜场,0.00005,现金,李娜,", "金额“0.00005”不是合法的数值！金额最多只能有两位小数"},
        {"2024-5-3,菜场,5,现金,李娜,", "日期“2024-5-3”不正确，应为yyyy-mm-dd"},
        {"2024-02-30,菜场,5,现金,李娜,", "日期“2024-02-30”不正确，应为yyyy-mm-dd"},
        {"2024-05-03,菜场,5,现金,李娜", "应有6列，实际有5列"},
    };
    for (const auto& c : cases) {
        const auto before = snapshot();
        const auto r = import(std::string("2024-05-01,菜场,1,现金,李娜,好的一行\n") + c.line + "\n");
        EXPECT_FALSE(r.posted) << c.line;
        ASSERT_EQ(r.problems.size(), 1u) << c.line;
        EXPECT_EQ(r.problems[0].lineNumber, 3) << c.line;
        EXPECT_EQ(r.problems[0].message, c.message) << c.line;
        EXPECT_EQ(snapshot(), before) << c.line;
    }
    // A wrong header refuses the whole file.
    const auto header = engine::ImportDaySheetsCsv(*db, "day,category,amount\n2024-05-01,菜场,1\n", options);
    EXPECT_FALSE(header.posted);
    EXPECT_EQ(header.problems.at(0).lineNumber, 1);
}

TEST_F(ImportTest, FilesNotInUtf8OrWithControlCharactersAreRefusedAtTheirLine)
{
    struct Case {
        const char* name;
        std::string line3;     // the third line of the file
        const char* message;   // the start of the message
    };
    const std::string gbkName = "\xC0\xEE\xC4\xC8";   // 李娜 in GBK
    const Case cases[] = {
        {"GBK name", "2024-05-03,菜场,5,现金," + gbkName + ",", "文件不是UTF-8编码"},
        {"GBK byte in a remark", "2024-05-03,菜场,5,现金,李娜,\xB2\xCB", "文件不是UTF-8编码"},
        {"cut-off sequence", "2024-05-03,菜场,5,现金,李娜,\xE8\x8F", "文件不是UTF-8编码"},
        {"overlong slash", "2024-05-03,菜场,5,现金,李娜,\xC0\xAF", "文件不是UTF-8编码"},
        {"surrogate", "2024-05-03,菜场,5,现金,李娜,\xED\xA0\x80", "文件不是UTF-8编码"},
        {"NUL byte", std::string("2024-05-03,菜场,5,现金,李娜,a\0b", 37), "含有控制字符0x00"},
        {"escape", "2024-05-03,菜场,5,现金,李娜,\x1B[31m", "含有控制字符0x1B"},
        {"C1 control", "2024-05-03,菜场,5,现金,李娜,\xC2\x85", "含有控制字符U+0085"},
    };
    for (const auto& c : cases) {
        const auto before = snapshot();
        const auto r = import("2024-05-01,菜场,1,现金,李娜,好\r\n" + c.line3 + "\n2024-05-02,菜场,1,现金,李娜,\n");
        EXPECT_FALSE(r.posted) << c.name;
        ASSERT_EQ(r.problems.size(), 1u) << c.name;
        EXPECT_EQ(r.problems[0].lineNumber, 3) << c.name;
        // rfind at position 0 tests that the message begins with the expected text, leaving room
        // for whatever follows it.
        EXPECT_EQ(r.problems[0].message.rfind(c.message, 0), 0u) << c.name << ": " << r.problems[0].message;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // Tabs, line ends of every kind and a byte-order mark are text.
    options.kind = SheetKind::Expense;
    const auto good = engine::ImportDaySheetsCsv(
        *db, "\xEF\xBB\xBF" + std::string(engine::CsvHeader) + "\r\n2024-05-01,菜场,1,现金,李娜,\"a\tb\"\r2024-05-02,菜场,2,现金,李娜,\n", options);
    EXPECT_TRUE(good.posted) << (good.problems.empty() ? "" : good.problems[0].message);
    EXPECT_EQ(db->scalarText("select remark from consume_record where Rdate='2024-05-01'"), "a\tb ");
}

TEST_F(ImportTest, UserWithoutRightsImportsOnlyOwnLines)
{
    options.user = wife;
    const auto r = import("2024-05-03,菜场,5,现金,李娜,\n2024-05-03,菜场,5,现金,系统管理员,\n");
    EXPECT_FALSE(r.posted);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].lineNumber, 3);
    EXPECT_EQ(engine::LoadLedgerUser(*db, wife.UserCode).UserId, wife.UserId);
    // An empty user code loads the administrator, while an unknown code raises Error.
    EXPECT_TRUE(engine::LoadLedgerUser(*db, "").IsAdmin);
    EXPECT_THROW(engine::LoadLedgerUser(*db, "nobody"), engine::Error);
}

TEST_F(ImportTest, BudgetBlockRefusesTheFileAndWarningPostsWithAMessage)
{
    // A budget of 10 on 菜场 for wife; the action 拦截 makes an overrun refuse the posting.
    budget("2024年5月", food, wife.UserId, yuan(10), "拦截");
    const auto before = snapshot();
    // 6 + 6 is over the budget of 10 only when the second day sees the first.
    const auto blocked = import("2024-05-03,菜场,6,现金,李娜,\n2024-05-04,菜场,6,现金,李娜,\n");
    EXPECT_FALSE(blocked.posted);
    ASSERT_EQ(blocked.problems.size(), 1u);
    EXPECT_EQ(blocked.problems[0].lineNumber, 3);
    EXPECT_NE(blocked.problems[0].message.find("当前可用预算为：4元。已被拦截"), std::string::npos) << blocked.problems[0].message;
    EXPECT_EQ(snapshot(), before);

    db->exec("update ZCbudget set Action='提示'");
    const auto warned = import("2024-05-03,菜场,6,现金,李娜,\n2024-05-04,菜场,6,现金,李娜,\n");
    // With the action switched to 提示 both lines post, the shortfall comes back as a warning
    // prefixed with its line, and usage reaches 6 + 6 = 12.
    ASSERT_TRUE(warned.posted);
    ASSERT_EQ(warned.warnings.size(), 1u);
    EXPECT_EQ(warned.warnings[0], "第3行：预算类型：菜场、支出人：李娜 的可用预算不足。\n当前可用预算为：4元。");
    EXPECT_EQ(used("2024年5月", food, wife.UserId), yuan(12));
}

TEST(ImportCommand, ExitCodesAndMessages)
{
    testsupport::TempFolder home;
    const std::string cli = std::string(QUORVANTA_CLI_PATH) + " ";
    ASSERT_EQ(testsupport::runCommand(cli + "init --home " + home.path()).exitCode, 0);
    testsupport::writeFile(home.file("good.csv"), "date,category,amount,account,person,remark\n2024-05-03,早餐,6.5,现金,系统管理员,豆浆油条\n");
    auto good = testsupport::runCommand(cli + "import --kind expense " + home.file("good.csv") + " --home " + home.path());
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_NE(good.output.find("已导入 1 行"), std::string::npos) << good.output;

    testsupport::writeFile(home.file("bad.csv"), "date,category,amount,account,person,remark\n2024-05-03,早餐,x,现金,系统管理员,\n");
    auto bad = testsupport::runCommand(cli + "import --kind expense " + home.file("bad.csv") + " --home " + home.path());
    // A bad data line exits with 1 and prints file:line: message, while the unknown user and the
    // missing --kind below exit with 2.
    EXPECT_EQ(bad.exitCode, 1) << bad.output;
    EXPECT_NE(bad.output.find("bad.csv:2: 金额“x”不是非零的数值"), std::string::npos) << bad.output;

    testsupport::writeFile(home.file("gbk.csv"), "date,category,amount,account,person,remark\n2024-05-03,\xD4\xE7\xB2\xCD,6,x,y,\n");
    auto gbk = testsupport::runCommand(cli + "import --kind expense " + home.file("gbk.csv") + " --home " + home.path());
    EXPECT_EQ(gbk.exitCode, 1) << gbk.output;
    EXPECT_NE(gbk.output.find("gbk.csv:2: 文件不是UTF-8编码"), std::string::npos) << gbk.output;

    auto unknownUser = testsupport::runCommand(cli + "import --kind income " + home.file("good.csv") + " --user ghost --home " + home.path());
    EXPECT_EQ(unknownUser.exitCode, 2) << unknownUser.output;
    auto noKind = testsupport::runCommand(cli + "import " + home.file("good.csv") + " --home " + home.path());
    EXPECT_EQ(noKind.exitCode, 2) << noKind.output;
    // After the one good import and the refusals, the check command still exits with 0.
    auto check = testsupport::runCommand(cli + "check --home " + home.path());
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

} // namespace
