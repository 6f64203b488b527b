// Backup and restore of the database file.
//
// A backup archive is a standard zip file named EditionId + "yyyymmddhhnnss" +
// ".bak" (local time) holding exactly one entry, the database copy named with
// the same base name and ".mdb", stored without folders, e.g.
// Quorvanta20121231235959.bak holding Quorvanta20121231235959.mdb.
//
// Contract:
//  - A backup copies a consistent snapshot of the database (SQLite's online
//    backup), even while the program holds the file open, and writes the
//    archive under a temporary name that is renamed into place only when it is
//    complete. No database copy is left in the backup folder.
//  - A restore first makes a checked copy beside the database: the source is
//    a readable zip with exactly one entry whose name is the archive's base
//    name + ".mdb" (no folders, nothing that leaves the target folder), or a
//    plain ".mdb" file. The entry's size is read from the archive and its
//    SQLite header from its first bytes before anything is written, so an
//    oversized or foreign entry is refused at once; free disk space is checked
//    too. The copy must pass PRAGMA integrity_check, hold the base tables and
//    pass the schema upgrade, after which it must have the full current layout.
//  - Only then is the database replaced, in one rename, under two locks: the
//    database folder's FolderLock (no session of this program or of
//    quorvanta-cli holds the database open) and SQLite's exclusive lock (no
//    other connection reads or writes; a crashed writer's hot journal is
//    rolled back into the old file first, a WAL is merged into it). A
//    transaction in progress anywhere refuses the restore. No journal, WAL or
//    shared-memory file of the old database stays beside the new one.
//  - The previous file is kept until the new one has opened, and put back if
//    it does not. Any refusal throws engine::Error ("恢复文件失败！" and the
//    reason in Chinese, the library's own text only as a detail) and leaves
//    the database byte for byte as it was.
//  - Temporary files are work files (WorkFiles.h): a killed run's are removed
//    at the next backup, restore or start.
//  - Both operations work on the database file at its default place, the
//    data folder's DatabaseFileName, whichever file the session opened.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SettingsFile;
class Session;

// Progress of a long operation in percent, 0 to 100, never decreasing; the
// last call reports 100 when the operation succeeded.
using ProgressFn = std::function<void(int percent)>;

// EditionId + the 14-digit local time "yyyymmddhhnnss".
std::string BackupBaseName(std::time_t now);
// BackupBaseName(now) + ".bak".
std::string BackupArchiveName(std::time_t now);
// The name the database copy must have inside the archive at archivePath:
// the archive's file name with its extension replaced by ".mdb".
std::string ArchiveEntryName(const std::string& archivePath);

// The database file that backup and restore work on: the data folder's
// "Quorvanta.mdb".
std::string MaintenanceDatabasePath(const std::string& dataFolder);

// "BACK" inside the data folder.
std::string DefaultBackupFolder(const std::string& dataFolder);
// The backup folder from section "系统设置", key "备份路径": the default folder
// when the value is empty or the classic ".\BACK\"; a relative path is taken
// relative to the data folder.
std::string BackupFolder(const std::string& dataFolder, const SettingsFile& settings);
void SaveBackupFolder(SettingsFile& settings, const std::string& folder);
// Creates the folder (and its parents) when missing; throws Error
// "不能创建文件夹" + folder when that fails.
void EnsureBackupFolder(const std::string& folder);

// Backs the database up into folder (created when missing) as
// baseName + ".bak" holding baseName + ".mdb"; an existing archive of that
// name is replaced. Returns the archive's path. Throws Error
// ("备份文件失败！" and the reason) and leaves no partial file behind.
std::string BackupDatabase(const std::string& databasePath, const std::string& folder, const std::string& baseName,
                           const ProgressFn& progress = {});
// The same with the base name of the time now; when an archive of that second
// exists already, the next free second is taken, so no earlier backup is replaced.
std::string BackupDatabase(const std::string& databasePath, const std::string& folder, std::time_t now,
                           const ProgressFn& progress = {});

// The backup offered when the main window closes: the configured folder (see
// BackupFolder), the default database file and the current time. Throws Error
// "Cannot create " + folder when the folder cannot be made, and the backup
// error when the backup fails, so that the window can stay open.
std::string BackupOnExit(const std::string& dataFolder, const SettingsFile& settings, std::time_t now,
                         const ProgressFn& progress = {});

struct BackupFileInfo {
    std::string path;
    std::string name;        // file name
    std::time_t time = 0;    // from the name when it carries a timestamp, else the file's modification time
    bool namedByTime = false;
    std::uintmax_t size = 0;
};
// The ".bak" files of a folder (extension in any letter case), newest first.
// A missing folder gives an empty list.
std::vector<BackupFileInfo> ListBackups(const std::string& folder);

// Checks an archive's layout as a restore would, changing nothing; returns
// the entry name. Throws Error with the reason.
std::string CheckBackupArchive(const std::string& archivePath);

// The largest database a restore accepts. A household ledger of a million
// lines takes about 300 MB; 8 GiB leaves more than twenty-five times that, and
// refuses an archive that would unpack into something no household keeps.
constexpr std::uint64_t MaxRestoredDatabaseBytes = std::uint64_t(8) << 30;

// Throws Error ("磁盘空间不足" ...) unless folder's file system has room for
// bytes more, with a reserve for the schema upgrade's journal.
void CheckFreeSpace(const std::string& folder, std::uint64_t bytes);

// Puts a backup in place of the database file at databasePath, which no
// connection of this process may hold open. source is a ".bak" archive or a
// plain ".mdb" database file (extension in any letter case); anything else is
// refused. Throws Error ("恢复文件失败！" and the reason) and then leaves the
// database untouched.
void RestoreDatabase(const std::string& source, const std::string& databasePath, const ProgressFn& progress = {},
                     std::uint64_t maxDatabaseBytes = MaxRestoredDatabaseBytes);

// What a restore of the database a session has open did.
struct RestoreOutcome {
    enum class State {
        Restored,   // the restored database is open in the session
        Refused,    // nothing changed; the previous database is open again
        NoDatabase, // the session could open no database afterwards
    };
    State state = State::Refused;
    // For the user: "恢复文件成功,请重新登陆系统！" or "恢复文件失败！" and why.
    std::string message;
};

// The restore of the running program and of quorvanta-cli: checks the source,
// closes the session's connection, replaces the database at target (see
// RestoreDatabase), and opens the session's database again. Any failure puts
// the previous file back and reopens it; the outcome says what happened.
RestoreOutcome RestoreSessionDatabase(Session& session, const std::string& source, const std::string& target,
                                      const ProgressFn& progress = {});

} // namespace engine
