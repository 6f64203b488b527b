// quorvanta-cli demo: fills the data folder's database with a demonstration
// household (creating and upgrading the database as a first start does).
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DemoData.h"
#include "engine/shell/DemoSettings.h"
#include "engine/store/SchemaUpgrade.h"

#include <chrono>
#include <iostream>

namespace cli {
namespace {

// Accepts only 1 to 12 ASCII digits, so a sign, a space or an empty value is refused and
// std::stoll never sees text it cannot convert or a number too large for long long; "007" gives 7.
bool parseCount(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoll(text);
    return true;
}

// The fill calls this only for ledgers of 200000 lines or more. It writes to stderr, so stdout
// keeps just the summary.
void showProgress(long long lines)
{
    std::cerr << "  已写入 " << lines << " 行流水...\n";
}

int runDemo(const Args& args)
{
    engine::DemoOptions options;
    long long n = 0;
    if (args.has("years")) {
        if (!parseCount(args.get("years"), n) || n < 1 || n > 100) {
            std::cerr << "--years 应为 1 到 100 的整数\n";
            return 2;
        }
        options.years = static_cast<int>(n);
    }
    // When --years is absent, the years follow the line count as n / 15000, kept between 2 and 30:
    // 300000 lines give 20 years, 10000 give 0 and so 2, and 900000 give 60 and so 30.
    if (args.has("lines")) {
        if (!parseCount(args.get("lines"), n) || n < 1) {
            std::cerr << "--lines 应为正整数\n";
            return 2;
        }
        options.lines = n;
        // A large ledger is spread over more years, as a long-kept one would be.
        if (!args.has("years")) options.years = static_cast<int>(std::min<long long>(30, std::max<long long>(2, n / 15000)));
    }
    // Any digit string is taken as a seed, 0 included; only a sign or a non-digit is refused.
    if (args.has("seed")) {
        if (!parseCount(args.get("seed"), n)) {
            std::cerr << "--seed 应为非负整数\n";
            return 2;
        }
        options.seed = static_cast<std::uint32_t>(n);
    }
    // The end date goes on as typed and is not checked here; it is empty when --end is absent.
    options.endDate = args.get("end");

    // Failing to open or upgrade the database exits 2 before any demonstration data is written.
    std::unique_ptr<engine::Session> session;
    try {
        session = openHomeUpgraded(args);
        // A demo household has been in use for years: a database made just
        // now gets the layout of its second start (the notes' visibility).
        const auto second = engine::RunSchemaUpgrade(session->connection());
        if (!second.ok) throw engine::Error(second.message);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    // The timing covers only the fill, not the opening or the schema upgrade.
    const auto t0 = std::chrono::steady_clock::now();
    engine::DemoSummary summary;
    try {
        summary = engine::FillDemoData(session->connection(), options, options.lines >= 200000 ? showProgress : nullptr);
    } catch (const engine::Error& e) {
        std::cerr << "生成演示数据失败：" << e.what() << "\n";
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "演示数据已写入 " << session->connection().path() << "\n";
    std::cout << "期间 " << summary.firstDate << " 至 " << summary.lastDate << "，流水 " << summary.ledgerLines << " 行，帐户 "
              << summary.accounts << " 个，预算 " << summary.budgetRows << " 行（用时 " << seconds << " 秒）\n";
    std::cout << "演示人员（登录密码都是 " << options.password << "）:\n";
    for (const auto& l : summary.logins)
        std::cout << "  " << l.code << "\t" << l.name << (l.isAdmin ? "\t高级用户" : "") << "\n";
    // The settings are written after the data. If this fails, it exits 1 and the filled database
    // stays as it is.
    try {
        engine::WriteDemoDesktopSettings(session->settings(), session->connection());
    } catch (const engine::Error& e) {
        std::cerr << "写入演示设置失败：" << e.what() << "\n";
        return 1;
    }
    std::cout << "设置已改为显示全部日历提示和农历，导航栏放上常用功能（" << session->settings().path() << "）\n";
    // The balance check runs last, over the database just filled. Any difference goes to stderr
    // and makes the exit 1.
    const auto report = engine::CheckBalances(session->connection());
    if (!report.ok()) {
        for (const auto& d : report.differences) std::cerr << engine::DescribeDifference(d) << "\n";
        std::cerr << "余额核对未通过。\n";
        return 1;
    }
    std::cout << "余额核对通过。\n";
    return 0;
}

const CliCommand demoCommand("demo",
                             "demo [--years N] [--lines N] [--seed N] [--end yyyy-mm-dd] [--home DIR]    "
                             "在数据库中生成演示家庭的数据（演示人员的登录密码为 123）",
                             {"years", "lines", "seed", "end"}, {0, 0}, runDemo);

} // namespace
} // namespace cli
