// quorvanta-cli loans: the loans lent (借出) and borrowed (借入) as
// tab-separated lines under a header line, open ones only unless --all;
// --overdue keeps those whose planned repayment day is before today, --person
// those of one person (by name). Exit 0 when listed, 2 when the list cannot be
// made (no database, a person nobody is called). It only reads.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "cli/TabText.h"
#include "engine/Error.h"
#include "engine/loans/ReceivablesQuery.h"

#include <iostream>

namespace cli {
namespace {

int runLoans(const Args& args)
{
    engine::LoanListFilter filter;
    filter.all = args.has("all");
    filter.overdueOnly = args.has("overdue");
    filter.personName = args.get("person");
    if (args.has("person") && filter.personName.find_first_not_of(' ') == std::string::npos) {
        std::cerr << "请在 --person 后写出人员的姓名。\n";
        return 2;
    }
    std::vector<engine::LoanListRow> rows;
    try {
        auto session = openHome(args, false);
        rows = engine::ListLoans(session->connection(), filter);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::cout << "recordid\tkind\tdate\tpaydate\tperson\taccount\tamount\trepaid\tremaining\tremark\n";
    for (const auto& r : rows)
        std::cout << r.recordid << '\t' << r.kind << '\t' << r.Rdate << '\t' << r.Paydate << '\t' << TabField(r.person) << '\t'
                  << TabField(r.account) << '\t' << r.amount.format() << '\t' << r.repaid.format() << '\t'
                  << r.remaining.format() << '\t' << TabField(r.remark) << '\n';
    return 0;
}

const CliCommand loansCommand("loans",
                              "loans [--all] [--overdue] [--person NAME] [--home DIR]    列出未还清的借出和借入款"
                              "（--all 含已还清的，--overdue 只列已逾期的）",
                              {"person"}, {"all", "overdue"}, {0, 0}, runLoans);

} // namespace
} // namespace cli
