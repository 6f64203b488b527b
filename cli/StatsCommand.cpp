// quorvanta-cli stats: the breakdown of a category node as tab-separated lines
// under a header line: code, category, amount and share in percent, both with
// two decimals, largest amount first. Without --node the top-level categories;
// --across lists every booked category below the node instead of its
// children. --from/--to bound the dates (inclusive), --person and --account
// keep the lines of one person (by name) or one account (by short name).
// Exit 0 when listed, 2 when the request cannot be read or answered. It only
// reads.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "cli/TabText.h"
#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/masterdata/CategoryTree.h"
#include "engine/queries/CategoryStatistics.h"
#include "engine/store/TextRules.h"

#include <cstdio>
#include <iostream>

namespace cli {
namespace {

std::string percentText(double percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", percent);
    return std::string(text) == "-0.00" ? "0.00" : text;
}

// The id of the entry named name, or "" when nobody / no account has it.
std::string keyOf(const std::vector<engine::NamedId>& list, const std::string& name)
{
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].name == name) return list[i].id;
    return {};
}

int runStats(const Args& args)
{
    engine::StatisticsFilter filter;
    const std::string kind = args.get("kind");
    if (kind == "expense") {
        filter.kind = engine::StatisticsKind::Expense;
    } else if (kind == "income") {
        filter.kind = engine::StatisticsKind::Income;
    } else {
        std::cerr << "请用 --kind expense 或 --kind income 指定支出或收入。\n";
        return 2;
    }
    for (const char* option : {"from", "to"}) {
        if (!args.has(option)) continue;
        const std::string date = engine::Trimmed(args.get(option));
        if (!engine::IsValidDateText(date)) {
            std::cerr << "日期不正确: " << args.get(option) << "（应为 yyyy-mm-dd）\n";
            return 2;
        }
        (std::string(option) == "from" ? filter.from : filter.to) = date;
    }
    const std::string node = engine::Trimmed(args.get("node"));
    if (args.has("node") && node.empty()) {
        std::cerr << "请在 --node 后写出分类的编码。\n";
        return 2;
    }

    engine::CategoryBreakdown breakdown;
    try {
        auto session = openHome(args, false);
        engine::Database& db = session->connection();
        if (args.has("person")) {
            const std::string name = engine::Trimmed(args.get("person"));
            filter.personKey = keyOf(engine::LoadQueryPeople(db), name);
            if (filter.personKey.empty()) {
                std::cerr << "没有名为“" << name << "”的人员。\n";
                return 2;
            }
        }
        if (args.has("account")) {
            const std::string name = engine::Trimmed(args.get("account"));
            filter.accountKey = keyOf(engine::LoadQueryAccounts(db), name);
            if (filter.accountKey.empty()) {
                std::cerr << "没有简称为“" << name << "”的帐户。\n";
                return 2;
            }
        }
        if (!node.empty()) {
            engine::CategoryTree tree;
            engine::LoadCategoryTree(tree, db, engine::StatisticsTree(filter.kind));
            if (!engine::FindNodeByCode(tree, node)) {
                std::cerr << "没有编码为“" << node << "”的" << (kind == "expense" ? "支出" : "收入") << "分类。\n";
                return 2;
            }
        }
        // The command line reads the whole household, as an administrator does.
        engine::LoggedInUser reader;
        reader.UserId = engine::AdminUserId;
        reader.IsAdmin = true;
        breakdown = engine::QueryCategoryBreakdown(db, filter, node, args.has("across"), reader);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::cout << "code\tcategory\tamount\tpercent\n";
    for (const auto& r : breakdown.rows)
        std::cout << r.code << '\t' << TabField(r.caption) << '\t' << r.amount.format() << '\t' << percentText(r.percent)
                  << '\n';
    return 0;
}

const CliCommand statsCommand("stats",
                              "stats --kind expense|income [--node CODE] [--across] [--from DATE] [--to DATE]"
                              " [--person NAME] [--account SHORTNAME] [--home DIR]    按分类统计支出或收入"
                              "（不写 --node 时统计各顶层分类，--across 时列出各明细分类）",
                              {"kind", "node", "from", "to", "person", "account"}, {"across"}, {0, 0}, runStats);

} // namespace
} // namespace cli
