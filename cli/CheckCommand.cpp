// quorvanta-cli check: recomputes every stored balance from the ledger lines and
// lists each difference, with the time the check took. Exit 0 when all agree,
// 1 when any differs, 2 when the check cannot run. It only reads.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"

#include <chrono>
#include <iomanip>
#include <iostream>

namespace cli {
namespace {

int runCheck(const Args& args)
{
    std::unique_ptr<engine::Session> session;
    engine::BalanceReport report;
    double seconds = 0;
    try {
        session = openHome(args, false);
        const auto t0 = std::chrono::steady_clock::now();
        report = engine::CheckBalances(session->connection());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::cout << "已核对: 帐户 " << report.accountsChecked << " 个，借款 " << report.loansChecked << " 笔，预付预收 "
              << report.prepaymentsChecked << " 笔，往来单位 " << report.contactsChecked << " 个，预算 " << report.budgetRowsChecked << " 行，日历每日合计 " << report.daySumsChecked << " 行（用时 " << std::fixed
              << std::setprecision(2) << seconds << " 秒）\n";
    for (const auto& d : report.differences) std::cout << engine::DescribeDifference(d) << "\n";
    if (report.ok()) {
        std::cout << "所有余额与流水一致。\n";
        return 0;
    }
    std::cout << "发现 " << report.differences.size() << " 处余额与流水不一致。\n";
    return 1;
}

const CliCommand checkCommand("check", "check [--home DIR]    用流水重新计算所有存储的余额，列出不一致之处（0 一致，1 有差异，2 无法运行）",
                              {}, {0, 0}, runCheck);

} // namespace
} // namespace cli
