/*
 * Backs up the SQLite database into a single-entry zip archive, and restores it from such an
 * archive or from a plain database file. A backup first snapshots the live file with SQLite's
 * online backup into a temporary file and deflates it into a temporary archive. It then reopens
 * that archive with the same checks a restore uses, flushes it and only then renames it to its
 * final name. A restore extracts or copies into a temporary file beside the database, validates
 * it, moves old journal files aside and renames it over the database. TempFile removes leftovers
 * on any failure, and Reporter turns each stage's fraction into one forward-only percentage.
 */
#include "engine/maintenance/BackupDB.h"
#include "engine/store/TextRules.h"

#include "engine/Error.h"
#include "engine/shell/DataFolder.h"
#include "engine/shell/Edition.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/store/Database.h"

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace engine {

namespace {

// Every error thrown by BackupDatabase or RestoreDatabase starts with one of these headings, with
// the specific reason on the next line.
constexpr const char* kBackupFailed = "备份文件失败！";
constexpr const char* kRestoreFailed = "恢复文件失败！";

[[noreturn]] void failBackup(const std::string& reason)
{
    throw Error(std::string(kBackupFailed) + "\n" + reason);
}

[[noreturn]] void failRestore(const std::string& reason)
{
    throw Error(std::string(kRestoreFailed) + "\n" + reason);
}

// Casting through unsigned char keeps std::tolower defined for bytes above 127. Used for
// case-insensitive file extensions and entry names.
std::string lower(std::string s)
{
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string fileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string folderOf(const std::string& path)
{
    const auto parent = fs::path(path).parent_path();
    // A bare file name has no parent, so "x.mdb" yields "." and temporary files are created in the
    // current folder, next to it.
    return parent.empty() ? std::string(".") : parent.string();
}

// Reports progress in whole percent, only forwards, clamped to 0..100.
class Reporter {
public:
    explicit Reporter(const ProgressFn& fn) : m_fn(fn) {}
    // m_last starts at -1, so the first call with 0 is passed on. After 30, a later 25 is dropped,
    // and a repeated percent is sent only once.
    void operator()(int percent)
    {
        // Stage values arrive here: stage(50, 95, 0.5) gives 50 + int(45*0.5) = 72, and
        // out-of-range fractions are clamped to the stage's ends first.
        percent = std::clamp(percent, 0, 100);
        if (m_fn && percent > m_last) {
            m_last = percent;
            m_fn(percent);
        }
    }
    // Maps a fraction of one stage onto its share of the whole.
    void stage(int from, int to, double fraction)
    {
        (*this)(from + static_cast<int>((to - from) * std::clamp(fraction, 0.0, 1.0)));
    }

private:
    // Holds a reference, so a Reporter must not outlive the ProgressFn it was built from. Each
    // public function creates its Reporter on the stack from its own parameter.
    const ProgressFn& m_fn;
    int m_last = -1;
};

// A file with a unique temporary name in a given folder, removed again unless
// it was renamed into place (release()).
class TempFile {
public:
    // mkstemp replaces the six X's in place and creates the file exclusively, so two runs never
    // share a name. The descriptor is closed at once and only the name is kept, leaving an empty
    // file that later code opens by path.
    TempFile(const std::string& folder, const std::string& prefix)
    {
        // The folder is the destination's own folder, so the final rename stays within one file
        // system, where rename can replace a file in one step.
        std::string pattern = JoinPath(folder, prefix + "XXXXXX");
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw Error("无法在文件夹中建立临时文件：" + folder + "\n" + std::strerror(errno));
        ::close(fd);
        m_path = pattern;
    }
    ~TempFile()
    {
        if (!m_path.empty()) {
            std::remove(m_path.c_str());
            // Any rollback journal SQLite left beside the temporary database is removed as well.
            std::remove((m_path + "-journal").c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_path; }
    // Called after the rename, so the destructor no longer deletes the file that now lives under
    // its final name.
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

// Flushes a file or folder to the disk, so that a rename that follows never
// exposes a name whose content is still only in memory.
void syncPath(const std::string& path, bool folder)
{
    // Opening a folder read-only with O_DIRECTORY lets its entries, including a fresh rename, be
    // flushed too.
    const int fd = ::open(path.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) {
        if (folder) return; // some file systems cannot open folders; the rename still happened
        throw Error("无法打开文件：" + path + "\n" + std::strerror(errno));
    }
    const int rc = ::fsync(fd);
    // errno is saved before close, which may overwrite it. fsync failures on folders are ignored,
    // and only file failures throw.
    const int err = errno;
    ::close(fd);
    if (rc != 0 && !folder) throw Error("无法写入文件：" + path + "\n" + std::strerror(err));
}

// Turns a libzip error code, as zip_open reports it, into text, and finalises the error struct
// before returning.
std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// ---------------------------------------------------------------- snapshot

// Copies the database at source into the (empty) file at target with SQLite's
// online backup, which yields a consistent state even while another
// connection uses the file: a write in between makes the copy start again.
void snapshotDatabase(const std::string& source, const std::string& target, Reporter& report, int from, int to)
{
    // Closer closes both handles on every way out, including throws. sqlite3_close_v2 does nothing
    // with a null handle, which covers failed opens and the dst that is already closed below.
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    struct Closer {
        sqlite3*& a;
        sqlite3*& b;
        ~Closer()
        {
            sqlite3_close_v2(a);
            sqlite3_close_v2(b);
        }
    } closer{src, dst};

    // Opened for writing although only read: a database in WAL mode leaves its
    // -wal and -shm files behind after a read-only connection, while the last
    // writable one to close folds the WAL into the file and removes them.
    int rc = sqlite3_open_v2(source.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) throw Error("无法打开数据库文件：" + source + "\n" + sqlite3_errstr(rc));
    // Short waits, counted below: a writer is given about ten seconds in all.
    sqlite3_busy_timeout(src, 100);
    rc = sqlite3_open_v2(target.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) throw Error("无法建立数据库副本：" + target + "\n" + sqlite3_errstr(rc));
    // The copy keeps its journal in memory, so no -journal file appears beside the temporary name.
    sqlite3_exec(dst, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);

    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) throw Error(std::string("无法复制数据库：") + sqlite3_errmsg(dst));
    int busyRounds = 0;
    for (;;) {
        // Copies 256 pages per step. With 1000 pages in all and 744 still remaining, the fraction
        // is 256/1000 and stage(0, 50) reports 12.
        rc = sqlite3_backup_step(backup, 256);
        const int total = sqlite3_backup_pagecount(backup);
        if (total > 0)
            report.stage(from, to, static_cast<double>(total - sqlite3_backup_remaining(backup)) / total);
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Another connection is writing; wait for it, but not for ever.
            if (++busyRounds > 100) break;
            sqlite3_sleep(10);
            continue;
        }
        // Any other error ends the loop with rc not SQLITE_DONE, which is reported after finish.
        if (rc != SQLITE_OK) break;
    }
    // Finish runs on every exit from the loop, before the result is judged, to release the backup
    // object.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const std::string why = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? "数据库正被其他程序使用" : sqlite3_errstr(rc);
        throw Error("复制数据库失败：" + source + "\n" + why);
    }
    // dst is closed here rather than by Closer, so that a failure to write the copy is seen.
    // Clearing it keeps Closer from closing it twice.
    rc = sqlite3_close_v2(dst);
    dst = nullptr;
    if (rc != SQLITE_OK) throw Error("无法写入数据库副本：" + target + "\n" + sqlite3_errstr(rc));
}

// ---------------------------------------------------------------- archives

void zipProgress(zip_t*, double fraction, void* state)
{
    // state carries the Reporter and the stage bounds through libzip's void pointer.
    auto* s = static_cast<std::pair<Reporter*, std::pair<int, int>>*>(state);
    s->first->stage(s->second.first, s->second.second, fraction);
}

// Writes a new zip at archive holding the file at source as entryName.
void writeArchive(const std::string& archive, const std::string& source, const std::string& entryName,
                  Reporter& report, int from, int to)
{
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw Error("无法建立压缩文件：" + archive + "\n" + zipErrorText(err));
    // zip_strerror is read before zip_discard, which frees the archive handle without writing
    // anything.
    auto discard = [&](const std::string& what) {
        const std::string text = what + "\n" + zip_strerror(za);
        zip_discard(za);
        throw Error(text);
    };
    // Start 0 and length 0 take the whole file.
    zip_source_t* src = zip_source_file(za, source.c_str(), 0, 0);
    if (!src) discard("无法读取数据库副本：" + source);
    const zip_int64_t index = zip_file_add(za, entryName.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // When zip_file_add fails, the source is still owned here, so it is freed before the archive
    // is discarded.
    if (index < 0) {
        zip_source_free(src);
        discard("无法写入压缩文件：" + archive);
    }
    struct stat st{};
    // The entry's time is the snapshot file's modification time. If stat fails, the entry keeps
    // libzip's default.
    if (::stat(source.c_str(), &st) == 0) zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), st.st_mtime, 0);
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) != 0)
        discard("无法压缩数据库副本：" + archive);
    // state lives in this stack frame, which lasts until zip_close returns. The 0.01 asks libzip
    // to report progress in steps of about 1 %.
    std::pair<Reporter*, std::pair<int, int>> state{&report, {from, to}};
    zip_register_progress_callback_with_state(za, 0.01, zipProgress, nullptr, &state);
    // The compressed data is written only by zip_close. On failure the handle stays open, so it is
    // discarded here.
    if (zip_close(za) != 0) discard("无法写入压缩文件：" + archive);
}

// The one entry a backup archive may hold, checked against the name the
// archive's own name asks for. Returns the reason for a refusal, or "".
std::string entryNameProblem(const std::string& name, const std::string& expected)
{
    if (name.empty()) return "备份文件中的数据库文件没有文件名";
    const bool absolute = name[0] == '/' || name[0] == '\\' ||
                          (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
    if (absolute) return "备份文件中的文件名是绝对路径，已拒绝：" + name;
    // Splits on both separators and rejects any component equal to "..". For example, "a/../x.mdb"
    // gives "a", then ".." and stops. The loop ends at the last part, where find returns npos.
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find_first_of("/\\", start);
        const auto part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return "备份文件中的文件名指向数据文件夹之外，已拒绝：" + name;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Even a harmless folder such as "sub/x.mdb" is refused, because the archive must hold a bare
    // file name.
    if (name.find_first_of("/\\") != std::string::npos)
        return "备份文件中的数据库文件带有文件夹，应为 " + expected + "：" + name;
    // Names compare case-insensitively, so X.MDB is accepted where x.mdb is expected.
    if (lower(name) != lower(expected))
        return "备份文件中的数据库文件名应为 " + expected + "，实际为 " + name;
    return {};
}

// Opens an archive for a restore and checks its layout; the one entry must be
// named expectedEntry. Throws Error with the reason; on success the caller
// owns the returned archive.
zip_t* openCheckedArchive(const std::string& archivePath, const std::string& expectedEntry)
{
    int err = 0;
    // ZIP_CHECKCONS makes libzip check the archive's central directory for consistency while
    // opening.
    zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za)
        throw Error("不是有效的备份文件，无法作为 zip 压缩文件打开：" + archivePath + "\n（" + zipErrorText(err) + "）");
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::string problem;
    // A negative count, which is libzip's error result, is treated like an empty archive.
    if (count <= 0) {
        problem = "备份文件中没有数据库文件：" + archivePath;
    } else if (count > 1) {
        problem = "备份文件中有 " + std::to_string(count) + " 个文件，一个备份只能含一个数据库文件：" + archivePath;
    } else {
        const char* name = zip_get_name(za, 0, ZIP_FL_ENC_GUESS);
        // A null name becomes "", which entryNameProblem reports as an entry without a name.
        problem = entryNameProblem(name ? name : "", expectedEntry);
    }
    if (!problem.empty()) {
        zip_discard(za);
        throw Error(problem);
    }
    return za;
}

// Writes the single entry of a checked archive into the file at target.
void extractEntry(zip_t* za, const std::string& archivePath, const std::string& target, Reporter& report, int from,
                  int to)
{
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size is required, because it drives the progress and the final completeness
    // check.
    if (zip_stat_index(za, 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw Error("无法读取备份文件：" + archivePath + "\n" + zip_strerror(za));
    zip_file_t* zf = zip_fopen_index(za, 0, 0);
    if (!zf) throw Error("无法读取备份文件中的数据库文件：" + archivePath + "\n" + zip_strerror(za));
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        zip_fclose(zf);
        throw Error("无法写入临时文件：" + target + "\n" + std::strerror(errno));
    }
    std::vector<char> buffer(1 << 16);
    zip_uint64_t written = 0;
    // Problems are collected rather than thrown, so that both the entry and the output file are
    // closed first. The first problem found is the one reported.
    std::string problem;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
        if (n < 0) {
            problem = "备份文件已损坏：" + archivePath + "\n" + zip_file_strerror(zf);
            break;
        }
        if (n == 0) break;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
            problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
            break;
        }
        written += static_cast<zip_uint64_t>(n);
        if (st.size > 0) report.stage(from, to, static_cast<double>(written) / static_cast<double>(st.size));
    }
    const int closeError = zip_fclose(zf);
    if (std::fclose(out) != 0 && problem.empty()) problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
    if (problem.empty() && closeError != 0) problem = "备份文件已损坏：" + archivePath + "\n" + zipErrorText(closeError);
    // A stream that ended early without an error still fails here when fewer bytes arrived than
    // the directory declared.
    if (problem.empty() && written != st.size) problem = "备份文件已损坏（数据库文件不完整）：" + archivePath;
    if (!problem.empty()) throw Error(problem);
}

void copyFile(const std::string& source, const std::string& target, Reporter& report, int from, int to)
{
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) throw Error("无法读取文件：" + source + "\n" + std::strerror(errno));
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        throw Error("无法写入临时文件：" + target + "\n" + std::strerror(errno));
    }
    std::error_code ec;
    // If the size cannot be read, ec stays set and the copy reports no progress.
    const auto total = fs::file_size(source, ec);
    std::vector<char> buffer(1 << 16);
    std::uintmax_t done = 0;
    std::string problem;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out) != n) {
            problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
            break;
        }
        done += n;
        if (!ec && total > 0) report.stage(from, to, static_cast<double>(done) / static_cast<double>(total));
        // A short read means either end of file or an error. ferror tells them apart, so a read
        // error is not taken for a complete copy.
        if (n < buffer.size()) {
            if (std::ferror(in)) problem = "无法读取文件：" + source;
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0 && problem.empty()) problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
    if (!problem.empty()) throw Error(problem);
}

bool parseStamp(const std::string& digits, std::time_t& out)
{
    // Accepts exactly fourteen digits, read as year, month, day, hour, minute and second.
    if (digits.size() != 14 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    auto num = [&](std::size_t pos, std::size_t len) { return std::stoi(digits.substr(pos, len)); };
    std::tm tm{};
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(4, 2) - 1;
    tm.tm_mday = num(6, 2);
    tm.tm_hour = num(8, 2);
    tm.tm_min = num(10, 2);
    tm.tm_sec = num(12, 2);
    // tm_isdst -1 lets mktime decide whether daylight saving applies. A day beyond the month's
    // length, such as the 31st of a 30-day month, passes the range check and is normalised by
    // mktime into the next month.
    tm.tm_isdst = -1;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 60)
        return false;
    out = std::mktime(&tm);
    // -1 is mktime's failure value, so that result is refused.
    return out != static_cast<std::time_t>(-1);
}

} // namespace

// ---------------------------------------------------------------- names and folders

std::string BackupBaseName(std::time_t now)
{
    std::tm tm{};
    // Uses local time, formatted as the fourteen digits parseStamp reads back, so ListBackups can
    // date a backup by its name.
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    return std::string(EditionId) + stamp;
}

std::string BackupArchiveName(std::time_t now)
{
    return BackupBaseName(now) + ".bak";
}

std::string ArchiveEntryName(const std::string& archivePath)
{
    // Only the extension changes: "x.bak" gives "x.mdb", the same entry name BackupDatabase writes
    // as baseName + ".mdb".
    return fs::path(fileNameOf(archivePath)).replace_extension(".mdb").string();
}

std::string MaintenanceDatabasePath(const std::string& dataFolder)
{
    return JoinPath(dataFolder, DatabaseFileName);
}

std::string DefaultBackupFolder(const std::string& dataFolder)
{
    return JoinPath(dataFolder, "BACK");
}

std::string BackupFolder(const std::string& dataFolder, const SettingsFile& settings)
{
    const std::string value = Trimmed(settings.readString(settings::SystemSection, settings::BackupPath));
    // No setting, or the default folder written in any of these relative forms, means BACK in the
    // data folder. Other relative paths are taken under the data folder, and absolute ones are
    // used as they are.
    static const char* const classic[] = {".\\BACK\\", ".\\BACK", "./BACK/", "./BACK", "BACK", "BACK/"};
    if (value.empty() || std::find(std::begin(classic), std::end(classic), value) != std::end(classic))
        return DefaultBackupFolder(dataFolder);
    if (fs::path(value).is_relative()) return JoinPath(dataFolder, value);
    return value;
}

void SaveBackupFolder(SettingsFile& settings, const std::string& folder)
{
    settings.writeString(settings::SystemSection, settings::BackupPath, folder);
}

void EnsureBackupFolder(const std::string& folder)
{
    std::error_code ec;
    // Creation errors are ignored and the directory test afterwards decides, so an existing folder
    // passes and a path naming a file fails.
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (folder.empty() || !fs::is_directory(folder, ec)) throw Error("不能创建文件夹" + folder);
}

// ---------------------------------------------------------------- backup

std::string BackupDatabase(const std::string& databasePath, const std::string& folder, const std::string& baseName,
                           const ProgressFn& progress)
{
    Reporter report(progress);
    report(0);
    // The base name becomes a file name inside folder, so separators and the names . and .. are
    // refused.
    if (baseName.empty() || baseName.find_first_of("/\\") != std::string::npos || baseName == "." || baseName == "..")
        failBackup("备份文件名无效：" + baseName);
    EnsureBackupFolder(folder);
    if (!FileExists(databasePath)) failBackup("数据库文件不存在：" + databasePath);
    if (!HasSqliteHeader(databasePath)) failBackup("不是本程序的数据库文件：" + databasePath);

    const std::string entryName = baseName + ".mdb";
    const std::string archive = JoinPath(folder, baseName + ".bak");
    try {
        // Both temporary files lie in the backup folder and begin with a dot. Leaving the try
        // block, normally or by a throw, removes the snapshot and, unless it was released, the
        // partial archive.
        TempFile snapshot(folder, "." + entryName + "-");
        // Progress runs from 0 to 50 for the snapshot and 50 to 95 for compressing, then reaches
        // 100 at the end.
        snapshotDatabase(databasePath, snapshot.path(), report, 0, 50);
        TempFile partial(folder, "." + baseName + ".bak-");
        writeArchive(partial.path(), snapshot.path(), entryName, report, 50, 95);
        // Read the new archive back before it takes the real name.
        zip_t* check = openCheckedArchive(partial.path(), entryName);
        zip_discard(check);
        // Data is flushed before the rename and the folder after it, so the final name never
        // points at content that has not reached the disk.
        syncPath(partial.path(), false);
        if (std::rename(partial.path().c_str(), archive.c_str()) != 0)
            throw Error("无法写入备份文件：" + archive + "\n" + std::strerror(errno));
        partial.release();
        syncPath(folder, true);
    } catch (const Error& e) {
        // Errors raised inside the try get the backup heading here, while the earlier checks call
        // failBackup directly.
        failBackup(e.what());
    }
    report(100);
    return archive;
}

std::string BackupDatabase(const std::string& databasePath, const std::string& folder, std::time_t now,
                           const ProgressFn& progress)
{
    return BackupDatabase(databasePath, folder, BackupBaseName(now), progress);
}

std::string BackupOnExit(const std::string& dataFolder, const SettingsFile& settings, std::time_t now,
                         const ProgressFn& progress)
{
    const std::string folder = BackupFolder(dataFolder, settings);
    try {
        EnsureBackupFolder(folder);
    } catch (const Error&) {
        // Any folder failure is reported in English with the folder path, replacing
        // EnsureBackupFolder's text.
        throw Error("Cannot create " + folder);
    }
    return BackupDatabase(MaintenanceDatabasePath(dataFolder), folder, now, progress);
}

std::vector<BackupFileInfo> ListBackups(const std::string& folder)
{
    std::vector<BackupFileInfo> list;
    std::error_code ec;
    // A missing folder gives an empty list rather than an error. An iteration error ends the loop
    // quietly with whatever was gathered so far.
    if (!fs::is_directory(folder, ec)) return list;
    const std::string prefix = EditionId;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        // Requires at least one character before an extension that matches .bak in any case.
        if (name.size() < 5 || lower(name.substr(name.size() - 4)) != ".bak") continue;
        BackupFileInfo info;
        info.path = it->path().string();
        info.name = name;
        info.size = it->file_size(fileEc);
        const std::string stem = name.substr(0, name.size() - 4);
        // Names made of EditionId plus a valid stamp are dated by the name and marked namedByTime.
        // Any other .bak file is dated by its modification time, and if stat fails its time stays
        // as BackupFileInfo leaves it.
        if (stem.rfind(prefix, 0) == 0 && parseStamp(stem.substr(prefix.size()), info.time)) {
            info.namedByTime = true;
        } else {
            struct stat st{};
            if (::stat(info.path.c_str(), &st) == 0) info.time = st.st_mtime;
        }
        list.push_back(std::move(info));
    }
    // Newest first; equal times are ordered by name, descending.
    std::sort(list.begin(), list.end(), [](const BackupFileInfo& a, const BackupFileInfo& b) {
        return a.time != b.time ? a.time > b.time : a.name > b.name;
    });
    return list;
}

// ---------------------------------------------------------------- restore

std::string CheckBackupArchive(const std::string& archivePath)
{
    // The entry must be named after the archive itself. The name returned is the one stored
    // inside.
    zip_t* za = openCheckedArchive(archivePath, ArchiveEntryName(archivePath));
    const std::string name = zip_get_name(za, 0, ZIP_FL_ENC_GUESS);
    zip_discard(za);
    return name;
}

void CheckRestorableDatabase(const std::string& path)
{
    // The header test comes first, so a file that is not a database is refused before anything
    // tries to open it.
    if (!HasSqliteHeader(path)) throw Error("备份中的文件不是数据库文件");
    std::unique_ptr<Database> db;
    try {
        db = Database::openExisting(path);
    } catch (const Error& e) {
        // The opener names the file, a temporary one here; keep SQLite's reason.
        std::string why = e.what();
        // Drops everything up to the first line break, the part naming the temporary file, and
        // keeps the rest.
        const auto lineBreak = why.find('\n');
        if (lineBreak != std::string::npos) why.erase(0, lineBreak + 1);
        throw Error("备份中的数据库已损坏，无法读取\n" + why);
    }
    if (!db->hasTable("UserDoc")) throw Error("备份中的数据库不是本程序的数据库（没有人员表 UserDoc）");
    std::string verdict;
    try {
        // quick_check returns "ok" for a sound database. Any other text, or the text of an error
        // thrown while running it, becomes the reason.
        verdict = db->scalarText("PRAGMA quick_check");
    } catch (const Error& e) {
        verdict = e.what();
    }
    if (verdict != "ok") throw Error("备份中的数据库已损坏\n" + verdict);
}

void RestoreDatabase(const std::string& source, const std::string& databasePath, const ProgressFn& progress)
{
    Reporter report(progress);
    report(0);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) failRestore("找不到要恢复的文件：" + source);
    const std::string ext = lower(fs::path(source).extension().string());
    // Extensions compare case-insensitively. A .bak is extracted, while a .mdb is copied as it is.
    if (ext != ".bak" && ext != ".mdb") failRestore("只能用 .bak 备份文件或 .mdb 数据库文件恢复：" + source);
    const std::string folder = folderOf(databasePath);
    if (!fs::is_directory(folder, ec)) failRestore("数据库所在的文件夹不存在：" + folder);
    if (fs::is_directory(databasePath, ec)) failRestore("数据库文件的位置是一个文件夹：" + databasePath);

    try {
        // The temporary file lies in the database's own folder, so the final rename replaces the
        // database in one step on the same file system.
        TempFile restored(folder, "." + fileNameOf(databasePath) + ".restore-");
        if (ext == ".bak") {
            zip_t* za = openCheckedArchive(source, ArchiveEntryName(source));
            try {
                // The archive handle belongs to this function, so it is discarded on failure
                // before the error is passed on, and again on success.
                extractEntry(za, source, restored.path(), report, 0, 70);
            } catch (...) {
                zip_discard(za);
                throw;
            }
            zip_discard(za);
        } else {
            copyFile(source, restored.path(), report, 0, 70);
        }
        // The live database is touched only after the restored copy passes every check, so any
        // earlier failure leaves it as it was.
        CheckRestorableDatabase(restored.path());
        report(90);

        // The restored file takes over the permissions of the one it replaces.
        struct stat st{};
        // Applies only when the old file exists. Otherwise the restored file keeps the permissions
        // mkstemp gave it.
        if (::stat(databasePath.c_str(), &st) == 0) ::chmod(restored.path().c_str(), st.st_mode & 07777);
        syncPath(restored.path(), false);

        // A rollback journal or a WAL left by a crash belongs to the old file;
        // SQLite would replay it into the restored one. Keep them aside until
        // the rename has happened, and put them back if it fails.
        std::vector<std::pair<std::string, std::string>> aside; // (own name, name aside)
        const auto putBack = [&] {
            for (const auto& [own, moved] : aside) std::rename(moved.c_str(), own.c_str());
        };
        // Each existing companion file is renamed next to the temporary name. If any rename fails,
        // the files already moved go back and the database stays untouched.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const std::string own = databasePath + suffix;
            if (!fs::exists(own, ec)) continue;
            const std::string moved = restored.path() + "-old" + suffix;
            if (std::rename(own.c_str(), moved.c_str()) != 0) {
                const std::string why = std::strerror(errno);
                putBack();
                throw Error("无法移开旧数据库的日志文件：" + own + "\n" + why);
            }
            aside.emplace_back(own, moved);
        }
        // If replacing the database fails, the moved journals are put back so the old database
        // finds them again.
        if (std::rename(restored.path().c_str(), databasePath.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            putBack();
            throw Error("无法替换数据库文件：" + databasePath + "\n" + why);
        }
        restored.release();
        // After a successful rename the old journals are deleted, and any failure to delete them
        // is ignored.
        for (const auto& entry : aside) std::remove(entry.second.c_str());
        // Flushes the folder so that the new name survives a crash.
        syncPath(folder, true);
    } catch (const Error& e) {
        // Every failure inside, from extraction to rename, gets the restore heading. By this point
        // TempFile has already removed the temporary file and its journal during unwinding.
        failRestore(e.what());
    }
    report(100);
}

} // namespace engine
