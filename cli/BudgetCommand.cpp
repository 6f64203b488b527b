// quorvanta-cli budget MONTH: the expense budget of a month (typed "2026年12月"
// or "2026-12"), one tab-separated line per category and person after a
// header: category, person, planned, used, left (planned - used) and the
// overrun action, amounts with two decimals. It only reads. Exit 2 for a
// month it cannot read or a data folder it cannot open.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"

#include "engine/Error.h"
#include "engine/ledger/ExpenseBudget.h"

#include <iostream>

namespace cli {
namespace {

int runBudget(const Args& args)
{
    const auto month = engine::ParseBudgetMonth(args.positional[0]);
    if (!month) {
        std::cerr << "预算月不正确: " << args.positional[0] << "（应为 2026年12月 或 2026-12）\n";
        return 2;
    }
    std::vector<engine::BudgetRow> rows;
    try {
        auto session = openHome(args, false);
        rows = engine::LoadBudget(session->connection(), *month);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::cout << "category\tperson\tplanned\tused\tleft\taction\n";
    for (const auto& r : rows)
        std::cout << r.TreeNodeCaption << "\t" << r.UserName << "\t" << r.BdgJe.format() << "\t" << r.UseJe.format() << "\t"
                  << r.left().format() << "\t" << r.Action << "\n";
    return 0;
}

const CliCommand budgetCommand("budget",
                               "budget MONTH [--home DIR]    列出一个月的支出预算（MONTH 如 2026年12月 或 2026-12）：支出类型、"
                               "支出人、预算金额、使用金额、剩余、超预算处理",
                               {}, {1, 1}, runBudget);

} // namespace
} // namespace cli
