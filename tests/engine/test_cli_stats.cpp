// quorvanta-cli stats: the breakdown of a node as tab-separated lines with
// two decimals, the options that narrow it, and clear refusals of what it
// cannot read.
#include "support/StatisticsLedger.h"
#include "support/TestSupport.h"

using testsupport::runCommand;

namespace {

// The CLI executable path is fixed when the tests are built, so every command here runs that build
// of quorvanta-cli.
std::string cli() { return QUORVANTA_CLI_PATH; }

// Each test gets a fresh temporary home that holds an initialised database seeded with the
// statistics ledger.
class CliStats : public ::testing::Test {
protected:
    testsupport::TempFolder tmp;
    // This initialiser can use tmp only because tmp is declared first; members are constructed in
    // declaration order.
    std::string home = tmp.file("home");

    void SetUp() override
    {
        // A failed ASSERT leaves SetUp early, so no seeding runs on a home that was never created.
        ASSERT_EQ(runCommand(cli() + " init --home '" + home + "'").exitCode, 0);
        // This opens the database file that init created under the home folder, so the CLI reads
        // the same data.
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        testsupport::seedStatisticsLedger(*db);
    }

    // --home is appended after the caller's options, so every case reads the same seeded home.
    testsupport::CommandResult stats(const std::string& options)
    {
        // The home path is single-quoted so that spaces in the temporary path reach the CLI as one
        // argument.
        return runCommand(cli() + " stats " + options + " --home '" + home + "'");
    }
};

TEST_F(CliStats, PrintsTheBreakdownOfANode)
{
    // The header prints even when no line matches, as the last case shows.
    const std::string header = "code\tcategory\tamount\tpercent\n";
    struct Case {
        std::string options;
        std::string lines;
    };
    // Percent is the amount over the sum of the printed lines: 50.50 / (50.50 + 10.10 + 5.00) =
    // 50.50 / 65.60 = 76.98%. With --across, 30.30 and 20.20 are shown apart but keep the same
    // total. Lines run from the largest amount down. The codes 0a and 0A are separate categories.
    const Case cases[] = {
        {"--kind expense --from 2024-01-01 --to 2024-12-31 --node 00",
         "0001\t午餐\t50.50\t76.98\n0000\t早餐\t10.10\t15.40\n00\t餐饮\t5.00\t7.62\n"},
        {"--kind expense --from 2024-01-01 --to 2024-12-31 --node 00 --across",
         "0001\t午餐\t30.30\t46.19\n000100\t工作餐\t20.20\t30.79\n0000\t早餐\t10.10\t15.40\n00\t餐饮\t5.00\t7.62\n"},
        // Without --node: the top-level categories; without dates: every year.
        {"--kind expense", "00\t餐饮\t165.60\t74.73\n01\t交通\t40.00\t18.05\n0a\t小写\t9.00\t4.06\n0A\t大写\t7.00\t3.16\n"},
        {"--kind expense --node 0A", "0A\t大写\t7.00\t100.00\n"},
        {"--kind income", "00\t工资\t5000.00\t100.00\n"},
        {"--kind expense --person 李四", "01\t交通\t40.00\t66.45\n00\t餐饮\t20.20\t33.55\n"},
        {"--kind expense --account 现金 --to 2024-01-31 --node 00", "0000\t早餐\t110.10\t100.00\n"},
        {"--kind expense --from 2030-01-01", ""},
    };
    for (const Case& c : cases) {
        const auto r = stats(c.options);
        EXPECT_EQ(r.exitCode, 0) << c.options << "\n" << r.output;
        // The output must match exactly, so any extra text, different rounding or different
        // ordering fails.
        EXPECT_EQ(r.output, header + c.lines) << c.options;
    }
}

TEST_F(CliStats, RefusesWhatItCannotRead)
{
    struct Case {
        std::string options;
        std::string message;
    };
    // Both a missing kind and an unknown kind produce the same hint. An expense code is refused
    // under income, so --node is looked up only in the tree of the chosen kind.
    const Case cases[] = {
        {"", "--kind expense 或 --kind income"},
        {"--kind spending", "--kind expense 或 --kind income"},
        {"--kind expense --from 2024-02-30", "日期不正确: 2024-02-30"},
        {"--kind expense --to 2024/01/01", "日期不正确: 2024/01/01"},
        {"--kind expense --person 王五", "没有名为“王五”的人员"},
        {"--kind expense --account 信用卡", "没有简称为“信用卡”的帐户"},
        {"--kind expense --node 0b", "没有编码为“0b”的支出分类"},
        {"--kind income --node 0001", "没有编码为“0001”的收入分类"},
    };
    for (const Case& c : cases) {
        const auto r = stats(c.options);
        // Exit code 2 marks a refusal, as opposed to the 0 of a successful run.
        EXPECT_EQ(r.exitCode, 2) << c.options;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.options << "\n" << r.output;
        // Nothing of the table may be printed before the refusal.
        EXPECT_EQ(r.output.find("code\tcategory"), std::string::npos) << c.options;
    }
    // A home folder that init never created is refused the same way.
    const auto r = runCommand(cli() + " stats --kind expense --home '" + tmp.file("nowhere") + "'");
    EXPECT_EQ(r.exitCode, 2) << r.output;
}

} // namespace
