// quorvanta-cli flow: an account's or a person's flow as tab-separated lines
// with signed amounts and the running balance, and clear refusals.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/Edition.h"

using testsupport::runCommand;
using testsupport::yuan;

namespace {

std::string cli() { return QUORVANTA_CLI_PATH; }

TEST(CliFlow, ListsSignedAmountsWithRunningBalance)
{
    testsupport::TempFolder tmp;
    const std::string home = tmp.file("home");
    ASSERT_EQ(runCommand(cli() + " init --home '" + home + "'").exitCode, 0);
    // Record ids are generated when posting, so they are captured from postDay and spliced into
    // the expected output.
    std::string in, out, other;
    {
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        engine::LoggedInUser admin;
        admin.UserId = engine::AdminUserId;
        admin.IsAdmin = true;
        const auto wife = testsupport::addPerson(*db, "李娜");
        const auto son = testsupport::addPerson(*db, "张小明");
        const std::string food = testsupport::addLeaf(*db, "买菜");
        const std::string pay = testsupport::addLeaf(*db, "工资", engine::SheetKind::Income, "职业收入");
        const std::string card = testsupport::addAccount(*db, "工资卡");
        const std::string cash = testsupport::addAccount(*db, "现金");
        // The remark holds a tab, which the output shows as a space so the line keeps its ten
        // columns.
        out = testsupport::postDay(*db, engine::SheetKind::Expense,
                                   {testsupport::sheetLine(*db, food, yuan(30), card, wife.UserId, "2024-05-21", "早\t市")},
                                   admin).at(0);
        in = testsupport::postDay(*db, engine::SheetKind::Income,
                                  {testsupport::sheetLine(*db, pay, yuan(100), card, son.UserId, "2024-05-20")}, admin).at(0);
        other = testsupport::postDay(*db, engine::SheetKind::Expense,
                                     {testsupport::sheetLine(*db, food, yuan(7.5), cash, wife.UserId, "2024-05-22")},
                                     admin).at(0);
    }
    const std::string header = "date\tweekday\trecordid\tkind\ttype\tamount\tbalance\taccount\tperson\tremark\n";
    // For an account, amounts are signed: income positive, expense negative.
    auto r = runCommand(cli() + " flow --account 工资卡 --home '" + home + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Rows come in date order, not posting order: the income posted second is dated earlier and
    // comes first, and the balance runs 100.00, then 100.00 − 30.00 = 70.00.
    EXPECT_EQ(r.output, header + "2024-05-20\t星期一\t" + in + "\t收入\t工资\t100.00\t100.00\t工资卡\t张小明\t\n" +
                            "2024-05-21\t星期二\t" + out + "\t支出\t买菜\t-30.00\t70.00\t工资卡\t李娜\t早 市\n");

    r = runCommand(cli() + " flow --person 李娜 --from 2024-05-22 --home '" + home + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // 李娜's 30.00 on 2024-05-21 falls before --from, and the balance starts from zero at the range:
    // −7.50, not −37.50.
    EXPECT_EQ(r.output, header + "2024-05-22\t星期三\t" + other + "\t支出\t买菜\t-7.50\t-7.50\t现金\t李娜\t\n");

    // Accounts here are held by everybody ("%"), so nobody holds one.
    r = runCommand(cli() + " flow --person 李娜 --by-holder --home '" + home + "'");
    EXPECT_EQ(r.output, header);

    // Refused: an unknown account or person, both or neither given, and a date that does not
    // exist; each exits 2 without a header.
    for (const char* bad : {" flow --account 不存在", " flow --person 无名氏", " flow --account 工资卡 --person 李娜", " flow",
                            " flow --account 工资卡 --from 2024-13-45"}) {
        r = runCommand(cli() + bad + " --home '" + home + "'");
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_EQ(r.output.find("date\t"), std::string::npos) << bad;
    }
}

} // namespace
