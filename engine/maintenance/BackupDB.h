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
//  - A restore checks the archive before anything is replaced: it must be a
//    readable zip with exactly one entry whose name is the archive's base name
//    + ".mdb" (no folders, nothing that leaves the target folder), and the
//    extracted file must be a readable SQLite database of this program (it has
//    the table UserDoc). The file is extracted beside the database under a
//    temporary name, checked, and renamed over the database in one step. Any
//    refusal throws engine::Error with a Chinese message and leaves the
//    database byte for byte as it was.
//  - The caller closes its connection to the database before a restore and
//    opens it again (the program ends) afterwards.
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
// The same with the base name of the time now.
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

// Checks an archive as a restore would, changing nothing; returns the entry
// name. Throws Error with the reason.
std::string CheckBackupArchive(const std::string& archivePath);

// Puts a backup in place of the database file at databasePath. source is a
// ".bak" archive or a plain ".mdb" database file (extension in any letter
// case); anything else is refused. Throws Error ("恢复文件失败！" and the
// reason) and then leaves the database untouched.
void RestoreDatabase(const std::string& source, const std::string& databasePath, const ProgressFn& progress = {});

// The checks a restored file must pass: SQLite header, readable, table UserDoc.
// Throws Error with the reason.
void CheckRestorableDatabase(const std::string& path);

} // namespace engine
