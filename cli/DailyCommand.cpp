// quorvanta-cli daily: one month's income or expenses per day, one
// tab-separated line per day of the month under a header line, two decimals,
// days without lines as 0.00. --person NAME keeps the lines of one person (the
// line's own person; with --by-holder the holder of the line's account).
// Every account counts. Exit 0 when listed, 2 when it cannot be made (bad
// arguments, no database, a person nobody is called). It only reads.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/queries/DailySummary.h"
#include "engine/store/TextRules.h"

#include <charconv>
#include <iostream>

namespace cli {
namespace {

int wholeNumber(const std::string& text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : -1;
}

int runDaily(const Args& args)
{
    engine::DailySummaryFilter filter;
    filter.year = wholeNumber(args.get("year"));
    filter.month = wholeNumber(args.get("month"));
    if (filter.year < 1900 || filter.year > 9999 || filter.month < 1 || filter.month > 12) {
        std::cerr << "请用 --year 写出年份（如 2026），用 --month 写出月份（1 到 12）。\n";
        return 2;
    }
    const std::string kind = args.get("kind");
    if (kind != "expense" && kind != "income") {
        std::cerr << "请用 --kind expense（支出）或 --kind income（收入）。\n";
        return 2;
    }
    filter.kind = kind == "income" ? engine::DailyKind::Income : engine::DailyKind::Expense;
    filter.tie = args.has("by-holder") ? engine::PersonTie::AccountHolder : engine::PersonTie::LinePerson;
    const std::string name = engine::Trimmed(args.get("person"));
    if (args.has("person") && name.empty()) {
        std::cerr << "请在 --person 后写出人员的姓名。\n";
        return 2;
    }

    std::vector<engine::Money> days;
    try {
        auto session = openHome(args, false);
        auto& db = session->connection();
        if (!name.empty()) {
            filter.personKey.clear();
            for (const auto& p : engine::LoadQueryPeople(db))
                if (p.id != engine::AllKey && p.name == name) filter.personKey = p.id;
            if (filter.personKey.empty()) throw engine::Error("没有名为“" + name + "”的人员。");
        }
        // The command line answers for the whole household, as an
        // administrator sees it.
        engine::LoggedInUser household;
        household.UserId = engine::AdminUserId;
        household.IsAdmin = true;
        days = engine::QueryDailySummary(db, filter, household);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::cout << "day\tamount\n";
    for (std::size_t i = 0; i < days.size(); ++i) std::cout << i + 1 << '\t' << days[i].format() << '\n';
    return 0;
}

const CliCommand dailyCommand("daily",
                              "daily --year YYYY --month M --kind expense|income [--person NAME] [--by-holder] "
                              "[--home DIR]    列出一个月每天的支出或收入合计（--by-holder 按帐户对应人）",
                              {"year", "month", "kind", "person"}, {"by-holder"}, {0, 0}, runDaily);

} // namespace
} // namespace cli
