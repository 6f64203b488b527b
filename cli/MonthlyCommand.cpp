// quorvanta-cli monthly: the monthly balance of one year as tab-separated
// lines under a header line (month, income, expense, transfer, balance), for
// everybody or, with --person, one person; a line belongs to a person through
// the holder of its account, as in the window's default. --by-person breaks
// the year down by account holder and puts the person after the month. The
// command line works as the owner of the data folder: no person rule. Exit 0
// when listed, 2 when it cannot be (bad year, a person nobody is called, no
// database). It only reads.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/queries/MonthlyBalance.h"

#include <charconv>
#include <iostream>

namespace cli {
namespace {

void printAmounts(const engine::MonthlyBalanceRow& r)
{
    std::cout << r.income.format() << '\t' << r.expense.format() << '\t' << r.transfer.format() << '\t'
              << r.balance.format() << '\n';
}

int runMonthly(const Args& args)
{
    const std::string yearText = args.get("year");
    int year = 0;
    const auto [end, ec] = std::from_chars(yearText.data(), yearText.data() + yearText.size(), year);
    if (yearText.size() != 4 || ec != std::errc() || end != yearText.data() + yearText.size()) {
        std::cerr << "请在 --year 后写出四位数的年份（" << engine::MonthlyFirstYear << " 到 " << engine::MonthlyLastYear
                  << "）。\n";
        return 2;
    }
    if (args.has("person") && args.has("by-person")) {
        std::cerr << "--person 和 --by-person 只能选一个。\n";
        return 2;
    }
    engine::LoggedInUser owner;
    owner.UserId = engine::AdminUserId;
    owner.IsAdmin = true;
    try {
        auto session = openHome(args, false);
        auto& db = session->connection();
        if (args.has("by-person")) {
            const auto rows = engine::QueryMonthlyBalanceByPerson(db, year, engine::PersonTie::AccountHolder, owner);
            std::cout << "month\tperson\tincome\texpense\ttransfer\tbalance\n";
            for (const auto& r : rows) {
                std::cout << r.row.month << '\t' << r.person << '\t';
                printAmounts(r.row);
            }
            return 0;
        }
        engine::MonthlyBalanceFilter filter;
        filter.year = year;
        if (args.has("person")) {
            const std::string name = args.get("person");
            filter.personKey.clear();
            for (const auto& p : engine::LoadQueryPeople(db))
                if (p.id != engine::AllKey && p.name == name) {
                    filter.personKey = p.id;
                    break;
                }
            if (filter.personKey.empty()) {
                std::cerr << "没有名为“" << name << "”的人员。\n";
                return 2;
            }
        }
        const auto rows = engine::QueryMonthlyBalance(db, filter, owner);
        std::cout << "month\tincome\texpense\ttransfer\tbalance\n";
        for (const auto& r : rows) {
            std::cout << r.month << '\t';
            printAmounts(r);
        }
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    return 0;
}

const CliCommand monthlyCommand("monthly",
                                "monthly --year YYYY [--person NAME | --by-person] [--home DIR]    "
                                "每月结余表：各月收入、支出、转账和结余（按帐户对应人）",
                                {"year", "person"}, {"by-person"}, {0, 0}, runMonthly);

} // namespace
} // namespace cli
