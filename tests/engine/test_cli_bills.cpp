// quorvanta-cli import --from: bill files of every layout through the same
// plan and posting as the import window, with the counts, the dry run, the
// refusal of rows without a category, and bad files that post nothing.
#include "support/Builders.h"
#include "support/TestSupport.h"

using testsupport::runCommand;

namespace {

std::string cli() { return QUORVANTA_CLI_PATH; }
// Fixture files are looked up under the bills subfolder of the folder named by
// QUORVANTA_TEST_DATA.
std::string fixture(const std::string& name) { return std::string(QUORVANTA_TEST_DATA) + "/bills/" + name; }

// Each test starts from a freshly initialized home folder, so ledger and import history never
// carry over between tests; within one test they accumulate across runs.
class CliBills : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(runCommand(cli() + " init --home '" + home + "'").exitCode, 0);
        // The handle is opened only to add the extra leaf and goes out of scope before any command
        // runs.
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        // A caption with a leaf in both trees (the income tree has its own 其他).
        testsupport::addLeaf(*db, "其他", engine::SheetKind::Expense, "其他支出");
    }

    testsupport::CommandResult import(const std::string& args)
    {
        // The home folder is quoted for the shell, but args is passed through as typed, so the
        // shell splits each caller's file and option words.
        return runCommand(cli() + " import " + args + " --home '" + home + "'");
    }
    std::int64_t count(const std::string& sql)
    {
        // A fresh connection per query, so each count sees what the separate command-line process
        // has written.
        return engine::Database::openExisting(home + "/Quorvanta.mdb")->scalarInt(sql);
    }
    // Counts only records whose ids start with XFH or SRH; rows with other prefixes are left out.
    std::int64_t lines() { return count("select count(*) from consume_record where recordid like 'XFH%' or recordid like 'SRH%'"); }

    testsupport::TempFolder tmp;
    std::string home = tmp.file("home");
};

TEST_F(CliBills, AlipayBillPostsOnceWithRefundNettedAndCounts)
{
    // Without a fallback the counterparties that need a rule are listed and nothing is posted.
    const auto missing = import("--from alipay " + fixture("alipay.csv") + " --account 现金");
    // Exit code 1 marks a refusal about the file's rows, as opposed to 2 for the usage errors seen
    // in RefusalsPostNothing.
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    for (const char* name : {"某某餐厅", "某某超市", "李小红"}) EXPECT_NE(missing.output.find(name), std::string::npos) << name;
    EXPECT_EQ(missing.output.find("某某服饰店"), std::string::npos) << "a closed transaction needs no rule";
    // An expense-only fallback still leaves the income row without one.
    const auto expenseOnly = import("--from alipay " + fixture("alipay.csv") + " --account 现金 --category 其他杂项");
    EXPECT_EQ(expenseOnly.exitCode, 1) << expenseOnly.output;
    EXPECT_NE(expenseOnly.output.find("李小红"), std::string::npos) << expenseOnly.output;
    // Both refused runs leave the ledger empty.
    EXPECT_EQ(lines(), 0);

    const auto dry = import("--from alipay " + fixture("alipay.csv") + " --account 现金 --category 其他 --dry-run");
    EXPECT_EQ(dry.exitCode, 0) << dry.output;
    // The dry run prints each planned line as tab-separated fields, here an expense of 100.00 to
    // 某某超市 filed under the fallback category 其他 and the account 现金.
    EXPECT_NE(dry.output.find("支出\t100.00\t某某超市\t日用品一批\t导入\t其他\t现金\t系统管理员"), std::string::npos) << dry.output;
    EXPECT_NE(dry.output.find("跳过：退款已在原付款中抵扣"), std::string::npos) << dry.output;
    EXPECT_NE(dry.output.find("跳过：不计收支"), std::string::npos) << dry.output;
    EXPECT_NE(dry.output.find("跳过：交易未完成（交易关闭）"), std::string::npos) << dry.output;
    EXPECT_NE(dry.output.find("将导入 3 行"), std::string::npos) << dry.output;
    // A dry run reports the plan but writes no ledger lines.
    EXPECT_EQ(lines(), 0);

    const auto posted = import("--from alipay " + fixture("alipay.csv") + " --account 现金 --category 其他");
    EXPECT_EQ(posted.exitCode, 0) << posted.output;
    EXPECT_NE(posted.output.find("已导入 3 行；以前已导入 0 行，不计收支 1 行，退款抵扣 1 行，其他跳过 1 行。"), std::string::npos)
        << posted.output;
    // The stored balance is kept in ten-thousandths of a yuan: one 3000 receipt less expenses of
    // 58 and 100 leaves 2842, stored as 28,420,000.
    EXPECT_EQ(count("select RMoney from BankType where ShortName='现金'"), (3000 - 58 - 100) * 10000);

    // No --category this time: every row is already known, so none needs a rule. The 3 posted rows
    // plus the netted refund give the 4 previously imported rows.
    const auto again = import("--from alipay " + fixture("alipay.csv") + " --account 现金");
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_NE(again.output.find("已导入 0 行；以前已导入 4 行，不计收支 1 行，退款抵扣 0 行，其他跳过 1 行。"), std::string::npos)
        << again.output;
    // Re-importing the same file adds nothing.
    EXPECT_EQ(lines(), 3);

    // A later export overlapping the first: only its new row is posted.
    const auto overlap = import("--from alipay " + fixture("alipay_overlap.csv") + " --account 现金 --category 其他");
    EXPECT_EQ(overlap.exitCode, 0) << overlap.output;
    EXPECT_NE(overlap.output.find("已导入 1 行；以前已导入 1 行，不计收支 0 行，退款抵扣 0 行，其他跳过 1 行。"), std::string::npos)
        << overlap.output;
    EXPECT_EQ(lines(), 4);
    // check exits 0, so the stored balances still agree with the posted flow after all imports.
    EXPECT_EQ(runCommand(cli() + " check --home '" + home + "'").exitCode, 0);
}

TEST_F(CliBills, BankAndWeChatBills)
{
    // One bill source, with the substrings its dry run must show and the number of lines it posts.
    struct Case {
        std::string args;
        std::vector<std::string> shown;
        int posted;
    };
    const std::vector<Case> cases = {
        // Bank rows of platform payments are left to the platforms' bills.
        {"--from cmb " + fixture("cmb.csv"), {"支付宝-某某餐厅\t快捷支付\t跳过：已由支付宝账单导入", "跳过：已由微信支付账单导入", "将导入 2 行"}, 2},
        {"--from icbc " + fixture("icbc.csv"), {"跳过：已由支付宝账单导入", "将导入 2 行"}, 2},
        {"--from boc " + fixture("boc.csv"), {"跳过：已由支付宝账单导入", "跳过：已由微信支付账单导入", "将导入 1 行"}, 1},
        {"--from wechat " + fixture("wechat.csv"), {"支出\t35.50\t某某水果店", "跳过：不计收支", "将导入 3 行"}, 3},
        {"--from wechat " + fixture("wechat.xlsx"), {"跳过：已全额退款", "收入\t12.00\t王小二", "将导入 1 行"}, 1},
    };
    std::int64_t total = 0;
    // Each source is dry-run and then posted into the same home, so the expected line count is the
    // running total: 2, 4, 5, 8, 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto dry = import(c.args + " --account 现金 --category 其他 --dry-run");
        EXPECT_EQ(dry.exitCode, 0) << dry.output;
        for (const auto& s : c.shown) EXPECT_NE(dry.output.find(s), std::string::npos) << s << "\n" << dry.output;
        const auto r = import(c.args + " --account 现金 --category 其他");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        total += c.posted;
        EXPECT_EQ(lines(), total);
    }
}

TEST_F(CliBills, RefusalsPostNothing)
{
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"--from wechat " + fixture("bad_amount.csv"), 1, "文件“bad_amount.csv”第5行：金额“12,x”不是有效的金额。"},
        {"--from alipay " + fixture("encrypted.csv"), 1, "不是可读的账单"},
        {"--from alipay " + fixture("truncated.csv"), 1, "第28行"},
        {"--from alipay " + fixture("wechat.csv"), 1, "不是支付宝账单"},
        {"--from paypal " + fixture("alipay.csv"), 2, "用法"},
        {"--from alipay " + fixture("alipay.csv") + " --account 不存在 --category 其他", 2, "没有简称为“不存在”的帐户"},
        {"--from alipay " + fixture("alipay.csv") + " --account 现金 --category 不存在", 2, "没有名为“不存在”的明细类别"},
        {"--from alipay " + fixture("alipay.csv") + " --account 现金 --person 不存在", 2, "不在人员列表中"},
        // No account for the rows: the posting's own check names the line.
        {"--from alipay " + fixture("alipay.csv") + " --category 其他", 1, "行：请选择帐户！"},
    };
    // Usage and name errors (unknown source, account, category, person) exit 2; unreadable,
    // wrong-layout or invalid files and the missing account exit 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = import(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_EQ(lines(), 0);
    // No refused run leaves a bill_import row behind either.
    EXPECT_EQ(count("select count(*) from bill_import"), 0);
}

} // namespace
