// quorvanta-cli backup / restore: the backup archives of the data folder's
// database, the same files the program's backup and restore dialogs make and
// read.
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/shell/DataFolder.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace cli {

namespace {

// Percentages on the terminal only, so that scripts read a clean output.
engine::ProgressFn terminalProgress(const char* what)
{
    if (!::isatty(STDERR_FILENO)) return {};
    return [what](int percent) {
        std::cerr << "\r" << what << " " << percent << "%" << (percent == 100 ? "\n" : "") << std::flush;
    };
}

int runBackup(const Args& args)
{
    std::unique_ptr<engine::Session> session;
    std::string folder;
    try {
        session = openHome(args, false);
        folder = args.has("to") ? args.get("to") : engine::BackupFolder(session->dataFolder(), session->settings());
        engine::EnsureBackupFolder(folder);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    try {
        const std::string archive = engine::BackupDatabase(engine::MaintenanceDatabasePath(session->dataFolder()),
                                                           folder, std::time(nullptr), terminalProgress("备份"));
        std::cout << archive << "\n";
        return 0;
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

// The restore opens no session: the database it replaces may be damaged or
// locked, which is often why a backup is being restored.
int runRestore(const Args& args)
{
    const std::string source = args.positional.front();
    if (const std::string problem = fileProblem(source); !problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
    }
    const std::string home = homeFolder(args);
    try {
        if (!engine::IsDirectory(home)) throw engine::Error("数据文件夹不存在：" + home);
        engine::CheckFolderReadable(home);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    const std::string database = engine::MaintenanceDatabasePath(home);
    try {
        engine::RestoreDatabase(source, database, terminalProgress("恢复"));
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "恢复文件成功：" << database << "\n";
    return 0;
}

const CliCommand backupCommand("backup",
                               "backup [--to DIR] [--home DIR]    把数据库备份为 .bak 压缩文件（默认放在备份路径），并输出其路径",
                               {"to"}, {0, 0}, runBackup);
const CliCommand restoreCommand("restore", "restore FILE [--home DIR]    用 .bak 备份文件或 .mdb 数据库文件恢复数据库", {},
                                {1, 1}, runRestore);

} // namespace
} // namespace cli
