// quorvanta-cli calendar: a month's calendar lines as a user's desktop shows
// them (the administrator by default), with festivals, and clear refusals.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include <algorithm>

#include "engine/Edition.h"
#include "engine/shell/NavigationButtons.h"
#include "engine/shell/SettingsFile.h"

using testsupport::runCommand;

namespace {

std::string cli() { return QUORVANTA_CLI_PATH; }

TEST(CliCalendar, PrintsTheMonthAsTheUserSeesIt)
{
    testsupport::TempFolder tmp;
    const std::string home = tmp.file("home");
    ASSERT_EQ(runCommand(cli() + " init --home '" + home + "'").exitCode, 0);
    {
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        testsupport::addPersonRow(*db, {.id = "HRH00000002", .code = "li", .name = "李四"});
        db->exec("insert into consume_record(recordid,Rdate,Rmoney,Customer) values"
                 "('XFH00000001','2024-09-17',1205000,'HRH00000002'),"
                 "('XFH00000002','2024-09-17',300000,'HRH00000001'),"
                 "('SRH00000001','2024-09-30',80000000,'HRH00000001')");
        db->exec("insert into Notepad(NDate,NUserId,NSubject,NMatter) values('2024-09-17','HRH00000002','买月饼','两盒')");
    }
    testsupport::writeFile(home + "/Quorvanta.ini", "[日历显示]\n记事本=1\n收入=0\n支出=1\n");
    auto calendar = [&](const std::string& args) { return runCommand(cli() + " calendar " + args + " --home '" + home + "'"); };

    struct Case {
        std::string args;
        std::string output;
    };
    const std::vector<Case> cases = {
        // The administrator: everybody's expenses, income switched off, only his own notes.
        {"2024-09", "date\tlunar\tline\n"
                    "2024-09-10\t八月初八\t教师节\n"
                    "2024-09-17\t八月十五\t中秋节\n"
                    "2024-09-17\t八月十五\t支出 150.50\n"},
        // 李四: his own expense after his note.
        {"2024-09 --user li", "date\tlunar\tline\n"
                              "2024-09-10\t八月初八\t教师节\n"
                              "2024-09-17\t八月十五\t中秋节\n"
                              "2024-09-17\t八月十五\t买月饼\n"
                              "2024-09-17\t八月十五\t支出 120.50\n"},
        // The lunar festival on its day of that year.
        {"2025-10", "date\tlunar\tline\n"
                    "2025-10-01\t八月初十\t国庆节\n"
                    "2025-10-06\t八月十五\t中秋节\n"
                    "2025-10-29\t九月初九\t重阳节\n"},
    };
    for (const auto& c : cases) {
        const auto r = calendar(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output, c.output) << c.args;
    }

    for (const char* bad : {"2024-13", "2024-9", "24-09", "2024-09-01", "--user nobody 2024-09"}) {
        const auto r = calendar(bad);
        EXPECT_EQ(r.exitCode, 2) << bad << "\n" << r.output;
        EXPECT_EQ(r.output.find("date\tlunar"), std::string::npos) << bad;
    }
    EXPECT_NE(calendar("2024-09 --user nobody").output.find("没有登录代码为“nobody”的用户。"), std::string::npos);
    EXPECT_NE(calendar("2024-13").output.find("月份“2024-13”不对"), std::string::npos);
}

TEST(CliCalendar, ADemoHouseholdShowsEveryKindOfHint)
{
    testsupport::TempFolder tmp;
    const std::string home = tmp.file("home");
    const auto demo = runCommand(cli() + " demo --years 1 --end 2024-05-31 --home '" + home + "'");
    ASSERT_EQ(demo.exitCode, 0) << demo.output;
    // The demo's settings switch every hint kind on; the month of its last day
    // shows income, expenses, transfers and the household's public notes.
    const auto r = runCommand(cli() + " calendar 2024-05 --home '" + home + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* line : {"\t收入 ", "\t支出 ", "\t转账 ", "\t劳动节\n", "\t家长会\n", "\t交物业费\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    // A private note of another person stays hidden from the administrator.
    EXPECT_EQ(r.output.find("\t体检预约\n"), std::string::npos);
    // The start desktop gets the everyday commands with their menu pictures.
    engine::SettingsFile settings(home + "/Quorvanta.ini");
    const auto buttons = engine::ReadNavigationButtons(settings);
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_EQ(buttons.front().caption, "支出登记");
    EXPECT_EQ(buttons.back().caption, "数据备份");
    // The pictures come from the menu (the entry commands have picture 0 there).
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const auto& b) { return b.image != 0; }));
}

} // namespace
