// quorvanta-cli monthly and persons: the exact lines a script reads, the
// person and by-person choices, and clear refusals of input they cannot use.
#include "support/Builders.h"
#include "support/TestSupport.h"

using testsupport::runCommand;
using testsupport::yuan;

namespace {

std::string cli() { return QUORVANTA_CLI_PATH; }

// Each test gets a home holding exactly five ledger lines: two people, one card each, and lines
// spread over January and March 2024 and January 2025.
class CliMonthly : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(runCommand(cli() + " init --home '" + home + "'").exitCode, 0);
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        // Clearing consume_record first removes whatever init put there, so the totals below come
        // only from these lines.
        db->exec("delete from consume_record");
        const auto li = testsupport::addPerson(*db, "李娜");
        const auto zhang = testsupport::addPerson(*db, "张子涵");
        testsupport::addAccountRow(*db, {.id = "BAK00000101", .shortName = "李娜卡", .owner = li.UserId});
        testsupport::addAccountRow(*db, {.id = "BAK00000102", .shortName = "张卡", .owner = zhang.UserId});
        // Prefixes mark the kind: SRH is income, XFH expense and BCK transfer, as the income,
        // expense and transfer columns below show.
        testsupport::addLedgerLine(*db, "SRH", "2024-01-05", yuan(1000), "BAK00000101", li.UserId);
        testsupport::addLedgerLine(*db, "XFH", "2024-01-06", yuan(250.5), "BAK00000102", li.UserId);
        testsupport::addLedgerLine(*db, "BCK", "2024-01-07", yuan(80), "BAK00000101", li.UserId);
        testsupport::addLedgerLine(*db, "XFH", "2024-03-01", yuan(0.25), "BAK00000101", zhang.UserId);
        testsupport::addLedgerLine(*db, "SRH", "2025-01-01", yuan(3), "BAK00000102", zhang.UserId);
    }

    testsupport::CommandResult run(const std::string& words) { return runCommand(cli() + " " + words + " --home '" + home + "'"); }

    testsupport::TempFolder tmp;
    const std::string home = tmp.file("home");
};

TEST_F(CliMonthly, MonthlyPrintsTheYearForEverybodyOnePersonOrEachPerson)
{
    auto r = run("monthly --year 2024");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Balance is income minus expense and leaves transfers out: 1000.00 − 250.50 = 749.50.
    // February has no lines and gets no row; the 2025 line is outside the year.
    EXPECT_EQ(r.output, "month\tincome\texpense\ttransfer\tbalance\n"
                        "2024年01月\t1000.00\t250.50\t80.00\t749.50\n"
                        "2024年03月\t0.00\t0.25\t0.00\t-0.25\n");
    // By the account holder: the expense on 张子涵's card is hers.
    r = run("monthly --year 2024 --person 张子涵");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "month\tincome\texpense\ttransfer\tbalance\n"
                        "2024年01月\t0.00\t250.50\t0.00\t-250.50\n");
    // Rows are grouped by account holder: 李娜's card carries the 1000.00 income, the 80.00 transfer
    // and the 0.25 expense recorded for 张子涵.
    r = run("monthly --year 2024 --by-person");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "month\tperson\tincome\texpense\ttransfer\tbalance\n"
                        "2024年01月\t张子涵\t0.00\t250.50\t0.00\t-250.50\n"
                        "2024年01月\t李娜\t1000.00\t0.00\t80.00\t1000.00\n"
                        "2024年03月\t李娜\t0.00\t0.25\t0.00\t-0.25\n");
    // A year with no lines prints the header alone.
    EXPECT_EQ(run("monthly --year 1999").output, "month\tincome\texpense\ttransfer\tbalance\n");
}

TEST_F(CliMonthly, PersonsPrintsEachKindsSharesOverTheRange)
{
    auto r = run("persons --from 2024-01-01 --to 2024-12-31");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // persons goes by each line's recorded person, not the holder, and gives each person's share
    // of that kind: 250.50 / 250.75 = 99.90% and 0.25 / 250.75 = 0.10%. Transfers are not listed.
    EXPECT_EQ(r.output, "kind\tperson\tamount\tpercent\n"
                        "income\t李娜\t1000.00\t100.00\n"
                        "expense\t李娜\t250.50\t99.90\n"
                        "expense\t张子涵\t0.25\t0.10\n");
    // Without --to the range has no end, so only the 2025 line falls in it.
    r = run("persons --from 2025-01-01");
    EXPECT_EQ(r.output, "kind\tperson\tamount\tpercent\n"
                        "income\t张子涵\t3.00\t100.00\n");
}

TEST_F(CliMonthly, RefusesWhatItCannotUse)
{
    struct Case {
        std::string words;
        std::string message;
    };
    // Each case exits 2 with its reason: year missing, too short, not numeric or out of range,
    // unknown person, conflicting choices, impossible date, reversed range.
    for (const auto& c : std::vector<Case>{{"monthly", "--year"},
                                           {"monthly --year 24", "--year"},
                                           {"monthly --year 2024x", "--year"},
                                           {"monthly --year 2101", "1900 到 2100"},
                                           {"monthly --year 2024 --person 无名氏", "没有名为“无名氏”的人员"},
                                           {"monthly --year 2024 --person 李娜 --by-person", "只能选一个"},
                                           {"persons --from 2024-02-30", "日期不正确：2024-02-30"},
                                           {"persons --from 2024-03-01 --to 2024-02-01", "结束日期不能早于开始日期"}}) {
        const auto r = run(c.words);
        EXPECT_EQ(r.exitCode, 2) << c.words;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.words << ": " << r.output;
    }
}

} // namespace
