/*
 * Opens the data folder's database for the command-line commands and defines the init and info
 * commands. openHome checks the folder with std::filesystem and lets the session choose the
 * database as it does at start-up. It then opens that database, creates the default one only when
 * create is set, or throws engine::Error. openHomeUpgraded runs the schema upgrade on top of
 * openHome. init opens with create and upgrades, info opens without create and changes nothing,
 * and both end in printDatabaseSummary.
 */
#include "cli/OpenHome.h"

#include "engine/Error.h"
#include "engine/maintenance/DatabaseSummary.h"
#include "engine/shell/DataFolder.h"
#include "engine/store/SchemaUpgrade.h"

#include <filesystem>
#include <iostream>

namespace cli {

std::unique_ptr<engine::Session> openHome(const Args& args, bool create)
{
    namespace fs = std::filesystem;
    const std::string home = homeFolder(args);
    std::error_code ec;
    // With an error code, status reports not_found for a missing path and none when the path could
    // not be examined for another reason, so none is the case whose ec gives the cause.
    const auto type = fs::status(home, ec).type();
    if (type == fs::file_type::none)
        throw engine::Error("无法读取数据文件夹：" + home + "\n" + ec.message());
    if (type != fs::file_type::not_found && type != fs::file_type::directory)
        throw engine::Error("数据文件夹不是一个文件夹：" + home);
    // Without create, a missing folder is an error; with create, a missing folder goes on to the
    // session.
    if (!create && type == fs::file_type::not_found) throw engine::Error("数据文件夹不存在：" + home);
    // A folder whose files cannot be listed would look empty: refuse it
    // before anything takes it for a new data folder.
    if (type == fs::file_type::directory) engine::CheckFolderReadable(home);
    auto session = std::make_unique<engine::Session>(home, /*launchUpdater*/ false);
    const auto choice = session->chooseDatabase();
    // Ask means the database path stored in the settings does not exist. The command line never
    // shows a dialog, so it refuses and names that stored path.
    switch (choice.action) {
    case engine::DatabaseChoice::Action::Open:
        session->openDatabase(choice.path);
        break;
    case engine::DatabaseChoice::Action::CreateDefault:
        if (!create) throw engine::Error("数据文件夹中还没有数据库：" + home + "\n请先运行 quorvanta-cli init");
        session->createDefaultDatabase();
        break;
    case engine::DatabaseChoice::Action::Ask:
        throw engine::Error("设置中的数据库文件不存在：" + choice.storedPath);
    }
    return session;
}

std::unique_ptr<engine::Session> openHomeUpgraded(const Args& args)
{
    auto session = openHome(args, true);
    // The database opened or just created by openHome is upgraded here. A failed upgrade becomes
    // an engine::Error carrying the upgrade's own message.
    const auto result = engine::RunSchemaUpgrade(session->connection());
    if (!result.ok) throw engine::Error(result.message);
    return session;
}

void printDatabaseSummary(engine::Database& db, std::ostream& out)
{
    const engine::DatabaseSummary s = engine::DescribeDatabase(db);
    out << "数据库: " << s.path << "\n";
    out << "数据表(" << s.tables.size() << "):";
    for (const auto& t : s.tables) out << " " << t;
    out << "\n";
    // Each count is optional: no value means the table is absent, printed as 无此表 rather than as
    // zero.
    auto count = [](const std::optional<std::int64_t>& n) { return n ? std::to_string(*n) : std::string("无此表"); };
    out << "默认菜单行: " << count(s.standardMenuRows) << "\n";
    out << "个人菜单行: " << count(s.personalMenuRows) << "\n";
    out << "节日: " << count(s.festivals) << "\n";
    out << "人员: " << count(s.people) << "\n";
    out << "帐户: " << count(s.accounts) << "\n";
    out << "分类: " << count(s.categories) << "\n";
    out << "流水行: " << count(s.ledgerLines) << "\n";
    out << "编号计数器:\n";
    for (const auto& c : s.counters) out << "  " << c.prefix << "\t" << c.last << "\t" << c.remark << "\n";
}

namespace {

// Exits 2 when the folder or database cannot be opened, 1 when the upgrade fails after opening,
// and 0 after printing the steps run and the summary.
int runInit(const Args& args)
{
    std::unique_ptr<engine::Session> session;
    try {
        session = openHome(args, true);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    const auto result = engine::RunSchemaUpgrade(session->connection());
    if (!result.ok) {
        std::cerr << result.message << "\n";
        return 1;
    }
    std::cout << "升级步骤:";
    for (const auto& s : result.stepsRun) std::cout << " " << s;
    std::cout << "（执行语句 " << result.executed.size() << " 条）\n";
    printDatabaseSummary(session->connection(), std::cout);
    return 0;
}

// Opens with create off, so a folder without a database is refused instead of being given one, and
// no upgrade runs.
int runInfo(const Args& args)
{
    std::unique_ptr<engine::Session> session;
    try {
        session = openHome(args, false);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    printDatabaseSummary(session->connection(), std::cout);
    return 0;
}

const CliCommand initCommand("init", "init [--home DIR]    建立或升级数据文件夹中的数据库，并列出其内容", {}, {0, 0},
                             runInit);
const CliCommand infoCommand("info", "info [--home DIR]    列出数据库的内容，不做任何修改", {}, {0, 0}, runInfo);

} // namespace
} // namespace cli
