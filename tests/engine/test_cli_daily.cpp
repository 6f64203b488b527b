// quorvanta-cli daily: a month's day totals as tab-separated lines, one per
// day of the month, filtered by kind and person, and clear refusals.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/Edition.h"

#include <sstream>

using testsupport::runCommand;
using testsupport::yuan;

namespace {

std::string cli() { return QUORVANTA_CLI_PATH; }

// The lines of an output whose amount is not 0.00, and the number of lines.
std::pair<std::string, int> nonZero(const std::string& output)
{
    std::istringstream in(output);
    std::string line, kept;
    int count = 0;
    // Every line is counted, the header included, so the count is the number of days in the month
    // plus one.
    while (std::getline(in, line)) {
        ++count;
        // The tab before 0.00 keeps amounts such as 10.00 from matching; the header carries no
        // amount and is always kept.
        if (line.find("\t0.00") == std::string::npos) kept += line + "\n";
    }
    return {kept, count};
}

// Posts two February 2024 expense days and one income day, then reads the daily report with
// several filters.
TEST(CliDaily, PrintsOneLinePerDayOfTheMonth)
{
    testsupport::TempFolder tmp;
    const std::string home = tmp.file("home");
    ASSERT_EQ(runCommand(cli() + " init --home '" + home + "'").exitCode, 0);
    {
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        engine::LoggedInUser admin;
        admin.UserId = engine::AdminUserId;
        admin.IsAdmin = true;
        const auto wife = testsupport::addPerson(*db, "李娜");
        const auto son = testsupport::addPerson(*db, "张子涵");
        const std::string food = testsupport::addLeaf(*db, "买菜");
        const std::string pay = testsupport::addLeaf(*db, "工资", engine::SheetKind::Income, "职业");
        const std::string card = testsupport::addAccount(*db, "工资卡");
        const std::string cash = testsupport::addAccount(*db, "现金");
        // The cash account is given to 张子涵 as holder, so --by-holder credits him with what 李娜
        // spent from it.
        db->exec("update BankType set Owner='" + son.UserId + "' where BankId='" + cash + "'");
        // 2024-02-03 holds two expenses: 120.25 + 9.50 = 129.75 for that day.
        testsupport::postDay(*db, engine::SheetKind::Expense,
                             {testsupport::sheetLine(*db, food, yuan(120.25), card, wife.UserId, "2024-02-03"),
                              testsupport::sheetLine(*db, food, yuan(9.5), cash, wife.UserId, "2024-02-03")},
                             admin);
        testsupport::postDay(*db, engine::SheetKind::Expense,
                             {testsupport::sheetLine(*db, food, yuan(30), card, son.UserId, "2024-02-29")}, admin);
        testsupport::postDay(*db, engine::SheetKind::Income,
                             {testsupport::sheetLine(*db, pay, yuan(8000), card, wife.UserId, "2024-02-10")}, admin);
    }
    auto daily = [&](const std::string& options) {
        return runCommand(cli() + " daily " + options + " --home '" + home + "'");
    };

    struct Case {
        std::string options;
        std::string lines;   // header and the days that are not 0.00
        int count;           // header + days of the month
    };
    // Line counts: leap February 2024 gives 29 + 1 = 30, February 2023 gives 28 + 1 = 29, March
    // gives 31 + 1 = 32. Without --by-holder, --person goes by each line's recorded person, so 李娜
    // gets day 3's 129.75 and not 张子涵's 30.
    const std::vector<Case> cases = {
        {"--year 2024 --month 2 --kind expense", "day\tamount\n3\t129.75\n29\t30.00\n", 30},
        {"--year 2024 --month 2 --kind income", "day\tamount\n10\t8000.00\n", 30},
        {"--year 2024 --month 2 --kind expense --person 李娜", "day\tamount\n3\t129.75\n", 30},
        {"--year 2024 --month 2 --kind expense --person 张子涵 --by-holder", "day\tamount\n3\t9.50\n", 30},
        {"--year 2023 --month 2 --kind expense", "day\tamount\n", 29},
        {"--year 2024 --month 3 --kind expense", "day\tamount\n", 32},
    };
    for (const auto& c : cases) {
        const auto r = daily(c.options);
        EXPECT_EQ(r.exitCode, 0) << c.options << "\n" << r.output;
        const auto [kept, count] = nonZero(r.output);
        EXPECT_EQ(kept, c.lines) << c.options;
        EXPECT_EQ(count, c.count) << c.options;
    }
    // Days without amounts are printed as 0.00, numbered from 1.
    EXPECT_EQ(daily("--year 2024 --month 2 --kind income").output.substr(0, 20), "day\tamount\n1\t0.00\n2\t");

    // Each refusal exits 2 and prints no header: bad month, missing month, bad year, unknown kind,
    // unknown person.
    for (const char* bad : {"--year 2024 --month 13 --kind expense", "--year 2024 --kind expense",
                            "--year 24x --month 2 --kind expense", "--year 2024 --month 2 --kind payout",
                            "--year 2024 --month 2 --kind expense --person 王五"}) {
        const auto r = daily(bad);
        EXPECT_EQ(r.exitCode, 2) << bad << "\n" << r.output;
        EXPECT_EQ(r.output.find("day\tamount"), std::string::npos) << bad;
    }
    EXPECT_NE(daily("--year 2024 --month 2 --kind expense --person 王五").output.find("没有名为“王五”的人员。"),
              std::string::npos);
}

} // namespace
