// quorvanta-cli import: posts expense or income lines from a CSV file
// (date,category,amount,account,person,remark) through the same checks and
// posting as the day sheets, or imports a payment-platform or bank bill
// (--from) with the same recognition, de-duplication and stored rules as the
// import window. A file with any bad line posts nothing.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Error.h"
#include "engine/bills/BillImport.h"
#include "engine/ledger/CsvImport.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace cli {
namespace {

// Prints the usage registered under "import" and gives exit 2, for options that do not fit
// together.
int usage()
{
    std::cerr << "用法: " << registry()["import"].usage << "\n";
    return 2;
}

// The id of the entry of that name, or "" when the list has none.
std::string idNamed(const std::vector<engine::NamedId>& list, const std::string& name)
{
    // The name must match exactly, without trimming. With duplicate names, the first entry's id
    // wins.
    for (const auto& e : list)
        if (e.name == name) return e.id;
    return {};
}

// Every kind other than Expense is shown as income.
const char* kindWord(engine::SheetKind kind) { return kind == engine::SheetKind::Expense ? "支出" : "收入"; }

// Prints one tab-separated line per planned bill row. A checked row shows the amount it would post
// and its category (or a placeholder), account and person. An unchecked row shows why it is
// skipped, or "未选中" when there is no reason.
void printRow(const engine::BillProposal& p)
{
    std::cout << "第" << p.row.line << "行\t" << p.row.date << "\t" << kindWord(p.kind) << "\t"
              << (p.checked ? p.amount : p.row.amount).format() << "\t" << p.row.counterparty << "\t" << p.row.goods << "\t";
    if (p.checked)
        std::cout << "导入\t" << (p.categoryCaption.empty() ? "（无类别）" : p.categoryCaption) << "\t" << p.bankName << "\t"
                  << p.personName;
    else
        std::cout << "跳过：" << (p.reason.empty() ? "未选中" : p.reason);
    std::cout << "\n";
}

// The same counts serve the dry-run plan and the posted result; only the leading verb changes.
void printCounts(const engine::BillImportCounts& c, bool dryRun)
{
    std::cout << (dryRun ? "将导入 " : "已导入 ") << c.posted << " 行；以前已导入 " << c.alreadyImported << " 行，不计收支 "
              << c.neutral << " 行，退款抵扣 " << c.refundsNetted << " 行，其他跳过 " << c.skipped << " 行。\n";
}

// The steps run in this order: check the source and the file, open the upgraded database, resolve
// the user and the optional defaults (any unknown one exits 2), plan, list when dry-running, stop
// on uncategorised counterparties, and post last.
int runBillImport(const Args& args)
{
    const auto source = engine::BillSourceFromName(args.get("from"));
    // An unknown --from name, or --kind given together with --from, is refused.
    if (!source || args.has("kind")) return usage();
    const std::string file = args.positional[0];
    if (const std::string problem = fileProblem(file); !problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
    }
    std::unique_ptr<engine::Session> session;
    engine::LoggedInUser user;
    engine::BillImportDefaults defaults;
    try {
        session = openHomeUpgraded(args);
        engine::Database& db = session->connection();
        user = engine::LoadLedgerUser(db, args.get("user"));
        if (args.has("account")) {
            // The default account is looked up among the accounts that income sheets offer.
            defaults.bankId = idNamed(engine::LoadSheetAccounts(db, engine::SheetKind::Income), args.get("account"));
            if (defaults.bankId.empty()) throw engine::Error("没有简称为“" + args.get("account") + "”的帐户");
        }
        if (args.has("person")) {
            defaults.personId = idNamed(engine::LoadSheetPeople(db, user), args.get("person"));
            if (defaults.personId.empty()) throw engine::Error("人员“" + args.get("person") + "”不在人员列表中");
        }
        // One caption is searched for among both expense and income categories. A match on either
        // side is enough, and the side that misses stays empty.
        if (args.has("category")) {
            const std::string caption = args.get("category");
            defaults.fallbackCategoryId = engine::FindBillCategory(db, engine::SheetKind::Expense, caption);
            defaults.fallbackIncomeCategoryId = engine::FindBillCategory(db, engine::SheetKind::Income, caption);
            if (defaults.fallbackCategoryId.empty() && defaults.fallbackIncomeCategoryId.empty())
                throw engine::Error("没有名为“" + caption + "”的明细类别");
        }
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    engine::Database& db = session->connection();
    engine::BillImportPlan plan;
    try {
        // A bill that cannot be read or planned exits 1, before anything is posted.
        plan = engine::PlanBillImport(db, engine::ReadBillFile(file, *source), user, defaults);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n没有导入任何记录。\n";
        return 1;
    }
    const bool dryRun = args.has("dry-run");
    // The listing comes before the counterparty check, so a dry run still shows its plan even when
    // it then exits 1.
    if (dryRun) {
        for (const auto& p : plan.rows) printRow(p);
        printCounts(engine::CountBillPlan(plan), true);
    }
    // Any counterparty without a category rule stops the import with exit 1, in a dry run as well
    // as in a real run.
    if (const auto missing = engine::UncategorisedCounterparties(plan); !missing.empty()) {
        std::cerr << "以下交易对方还没有类别规则（可用 --category 指定默认类别）：\n";
        for (const auto& name : missing) std::cerr << "  " << name << "\n";
        if (!dryRun) std::cerr << "没有导入任何记录。\n";
        return 1;
    }
    // A dry run ends here with 0 and never posts.
    if (dryRun) return 0;
    engine::BillPostResult result;
    try {
        // Posting is the only step that writes. If it fails, the message says that nothing was
        // imported, and it exits 1.
        result = engine::PostBillImport(db, plan, user);
    } catch (const engine::Error& e) {
        std::cerr << "保存失败...\n" << e.what() << "\n没有导入任何记录。\n";
        return 1;
    }
    for (const auto& w : result.warnings) std::cout << "提示：" << w << "\n";
    printCounts(result.counts, false);
    return 0;
}

int runImport(const Args& args)
{
    // --from chooses the bill path. Otherwise this is a CSV import, which needs --kind expense or
    // income.
    if (args.has("from")) return runBillImport(args);
    const std::string kindText = args.get("kind");
    if (kindText != "expense" && kindText != "income") return usage();
    // These options belong to bill imports only, so a CSV import refuses them.
    if (args.has("dry-run") || args.has("account") || args.has("person") || args.has("category")) return usage();
    const std::string file = args.positional[0];
    if (const std::string problem = fileProblem(file); !problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
    }
    // The whole file is read into memory as raw bytes before the database is opened.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "无法读取文件：" << file << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::unique_ptr<engine::Session> session;
    engine::CsvImportOptions options;
    options.kind = kindText == "expense" ? engine::SheetKind::Expense : engine::SheetKind::Income;
    try {
        session = openHomeUpgraded(args);
        options.user = engine::LoadLedgerUser(session->connection(), args.get("user"));
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    engine::CsvImportResult result;
    try {
        result = engine::ImportDaySheetsCsv(session->connection(), text.str(), options);
    } catch (const engine::Error& e) {
        std::cerr << "保存失败...\n" << e.what() << "\n";
        return 1;
    }
    for (const auto& w : result.warnings) std::cout << "提示：" << w << "\n";
    // When nothing was posted, each problem is printed, prefixed with file:line when it has a line
    // number above 0, and the exit is 1.
    if (!result.posted) {
        for (const auto& p : result.problems) {
            if (p.lineNumber > 0) std::cerr << file << ":" << p.lineNumber << ": ";
            std::cerr << p.message << "\n";
        }
        std::cerr << "文件中有错误，没有导入任何记录。\n";
        return 1;
    }
    std::cout << "已导入 " << result.linesPosted << " 行，" << result.sheetsPosted << " 张登记单（登记人 "
              << options.user.UserName << "）。\n";
    return 0;
}

// Six options take values and --dry-run is a flag. Exactly one word, the file, must follow the
// command name.
const CliCommand importCommand("import",
                               "import --kind expense|income FILE [--user CODE] [--home DIR]    从CSV文件导入支出或收入"
                               "（表头 date,category,amount,account,person,remark）\n"
                               "  import --from alipay|wechat|cmb|icbc|boc FILE [--account SHORTNAME] [--person NAME]"
                               " [--category CAPTION] [--dry-run] [--user CODE] [--home DIR]    导入支付宝、微信支付或银行账单",
                               {"kind", "from", "account", "person", "category", "user"}, {"dry-run"}, {1, 1}, runImport);

} // namespace
} // namespace cli
