// quorvanta-cli flow: the income and expense flow of one account (--account,
// by its short name) or one person (--person, by name; by the lines' own
// person, or with --by-holder by the holder of their account), optionally
// limited to a period, as tab-separated lines under a header line: amounts
// signed as the flow shows them (expenses negative) and the running balance.
// Exit 0 when listed, 2 when the flow cannot be made (no database, an unknown
// name, a date that is not one). It only reads.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/queries/FlowQuery.h"
#include "engine/store/TextRules.h"

#include <iostream>

namespace cli {
namespace {

std::string field(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return engine::Trimmed(out);
}

// The id of the entry called name, or "" when nobody or nothing is.
std::string idOf(const std::vector<engine::NamedId>& list, const std::string& name)
{
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].name == engine::Trimmed(name)) return list[i].id;
    return {};
}

int runFlow(const Args& args)
{
    if (args.has("account") == args.has("person")) {
        std::cerr << "请用 --account 写出帐户简称，或用 --person 写出人员姓名（二者选一）。\n";
        return 2;
    }
    engine::FlowFilter filter;
    filter.from = args.get("from");
    filter.to = args.get("to");
    // The command line reads the whole household, as its administrator.
    engine::LoggedInUser admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    try {
        auto session = openHome(args, false);
        engine::Database& db = session->connection();
        if (args.has("account")) {
            filter.accountKey = idOf(engine::LoadQueryAccounts(db), args.get("account"));
            if (filter.accountKey.empty()) throw engine::Error("没有简称为“" + args.get("account") + "”的帐户。");
        } else {
            filter.personKey = idOf(engine::LoadQueryPeople(db), args.get("person"));
            if (filter.personKey.empty()) throw engine::Error("没有名为“" + args.get("person") + "”的人员。");
            filter.tie = args.has("by-holder") ? engine::PersonTie::AccountHolder : engine::PersonTie::LinePerson;
        }
        const engine::FlowResult flow = engine::RunFlowQuery(db, filter, admin);
        std::cout << "date\tweekday\trecordid\tkind\ttype\tamount\tbalance\taccount\tperson\tremark\n";
        for (std::size_t i = 0; i < flow.size(); ++i) {
            const engine::FlowRow& r = flow.row(i);
            std::cout << flow.dateText(i) << '\t' << flow.weekdayText(i) << '\t' << field(flow.recordId(i)) << '\t'
                      << engine::FlowKindData(r.kind).text << '\t' << field(flow.text(r.recordType)) << '\t'
                      << flow.amount(i).format() << '\t' << flow.balance(i).format() << '\t'
                      << field(flow.text(r.account)) << '\t' << field(flow.text(r.person)) << '\t'
                      << field(flow.text(r.remark)) << '\n';
        }
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    return 0;
}

const CliCommand flowCommand("flow",
                             "flow --account SHORTNAME | --person NAME [--by-holder] [--from DATE] [--to DATE] [--home DIR]"
                             "    列出帐户或人员的收支流水及结存金额",
                             {"account", "person", "from", "to"}, {"by-holder"}, {0, 0}, runFlow);

} // namespace
} // namespace cli
