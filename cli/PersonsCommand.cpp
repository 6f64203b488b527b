// quorvanta-cli persons: each person's total of income and of expenses over a
// range of days and its share of the grand total, as tab-separated lines
// under a header line (kind, person, amount, percent); the income lines come
// first, each kind largest first. Without --from or --to the range is open on
// that side. Exit 0 when listed, 2 when it cannot be (a day that is no day, a
// range backwards, no database). It only reads.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Error.h"
#include "engine/queries/PersonShares.h"

#include <cstdio>
#include <iostream>

namespace cli {
namespace {

std::string percentText(double percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", percent);
    return text;
}

int runPersons(const Args& args)
{
    try {
        auto session = openHome(args, false);
        const auto shares =
            engine::QueryPersonShares(session->connection(), args.get("from", "1900-01-01"), args.get("to", "9999-12-31"));
        std::cout << "kind\tperson\tamount\tpercent\n";
        for (const auto& [kind, list] : {std::pair{"income", &shares.income}, std::pair{"expense", &shares.expense}})
            for (const auto& r : list->rows)
                std::cout << kind << '\t' << r.name << '\t' << r.amount.format() << '\t' << percentText(r.percent) << '\n';
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    return 0;
}

const CliCommand personsCommand("persons",
                                "persons [--from DATE] [--to DATE] [--home DIR]    各成员收入和支出的合计及所占比例",
                                {"from", "to"}, {0, 0}, runPersons);

} // namespace
} // namespace cli
