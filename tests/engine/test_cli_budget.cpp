// quorvanta-cli budget: a month's budget as tab-separated lines, either way of
// typing the month, and a clear refusal of a month it cannot read.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/Edition.h"
#include "engine/ledger/ExpenseBudget.h"

using testsupport::runCommand;
using testsupport::yuan;

namespace {

std::string cli() { return QUORVANTA_CLI_PATH; }

// Builds a June 2024 budget for two categories and one person, spends on both, and checks the
// printed report for three ways of writing the month.
TEST(CliBudget, PrintsTheMonthsRowsWithWhatIsLeft)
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
        const std::string food = testsupport::addLeaf(*db, "买菜");
        const std::string fruit = testsupport::addLeaf(*db, "水果");
        const std::string card = testsupport::addAccount(*db, "工资卡", true, yuan(1000));
        // Pruning the tree leaves and the people to the two new leaves and 李娜 makes the new budget
        // hold exactly two rows, one per leaf.
        db->exec("delete from TreeStruMx where TreeNodeID not in ('" + food + "','" + fruit + "')");
        db->exec("delete from UserDoc where userid<>'" + wife.UserId + "'");
        engine::NewBudget(*db, "2024年6月", admin);
        auto rows = engine::LoadBudget(*db, "2024年6月");
        ASSERT_EQ(rows.size(), 2u);
        // rows[0] is 买菜 and rows[1] is 水果, in the order the expected output below shows them.
        rows[0].BdgJe = yuan(300);
        rows[0].Action = "提示";
        rows[1].BdgJe = yuan(20.5);
        rows[1].Action = "拦截";
        engine::SaveBudget(*db, "2024年6月", rows, admin);
        // Both expenses fall on 2024-06-03, inside the budget month, and go to the two budgeted
        // categories for 李娜.
        testsupport::postDay(*db, engine::SheetKind::Expense,
                             {testsupport::sheetLine(*db, food, yuan(120.25), card, wife.UserId, "2024-06-03"),
                              testsupport::sheetLine(*db, fruit, yuan(30), card, wife.UserId, "2024-06-03")},
                             admin);
    }
    // left is planned minus used and may go negative: 300.00 − 120.25 = 179.75 and 20.50 − 30.00 =
    // −9.50.
    const std::string expected = "category\tperson\tplanned\tused\tleft\taction\n"
                                 "买菜\t李娜\t300.00\t120.25\t179.75\t提示\n"
                                 "水果\t李娜\t20.50\t30.00\t-9.50\t拦截\n";
    for (const char* month : {"2024年6月", "2024-06", "2024-6"}) {
        const auto r = runCommand(cli() + " budget '" + month + "' --home '" + home + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, expected) << month;
    }
    // A month without a budget: the header alone.
    auto r = runCommand(cli() + " budget 2024-07 --home '" + home + "'");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "category\tperson\tplanned\tused\tleft\taction\n");

    for (const char* bad : {"2024-13", "六月", "2024/06"}) {
        r = runCommand(cli() + " budget '" + bad + "' --home '" + home + "'");
        // Each unreadable month exits 2, and the message repeats the text as given.
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.output.find(std::string("预算月不正确: ") + bad), std::string::npos) << r.output;
    }
    r = runCommand(cli() + " budget 2024-06 --home '" + tmp.file("nowhere") + "'");
    // A home folder that does not exist exits 2.
    EXPECT_EQ(r.exitCode, 2) << r.output;
}

} // namespace
