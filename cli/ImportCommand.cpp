// quorvanta-cli import: posts expense or income lines from a CSV file
// (date,category,amount,account,person,remark) through the same checks and
// posting as the day sheets. A file with any bad line posts nothing.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "engine/Error.h"
#include "engine/ledger/CsvImport.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace cli {
namespace {

int runImport(const Args& args)
{
    const std::string kindText = args.get("kind");
    if (kindText != "expense" && kindText != "income") {
        std::cerr << "用法: " << registry()["import"].usage << "\n";
        return 2;
    }
    const std::string file = args.positional[0];
    if (const std::string problem = fileProblem(file); !problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
    }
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

const CliCommand importCommand("import",
                               "import --kind expense|income FILE [--user CODE] [--home DIR]    从CSV文件导入支出或收入"
                               "（表头 date,category,amount,account,person,remark）",
                               {"kind", "user"}, {1, 1}, runImport);

} // namespace
} // namespace cli
