#include "engine/maintenance/BackupRestore.h"
#include "engine/store/TextRules.h"

#include "engine/Error.h"
#include "engine/maintenance/WorkFiles.h"
#include "engine/shell/DataFolder.h"
#include "engine/Edition.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/shell/Session.h"
#include "engine/store/Database.h"
#include "engine/store/Schema.h"
#include "engine/store/SchemaUpgrade.h"

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* kBackupFailed = "备份文件失败！";
constexpr const char* kRestoreFailed = "恢复文件失败！";
constexpr const char* kRestoreSucceeded = "恢复文件成功,请重新登陆系统！";
constexpr const char* kInUse =
    "数据库正被其他程序使用（另一个正在运行的本程序、quorvanta-cli 或其他数据库工具），请先关闭它再恢复";

[[noreturn]] void failBackup(const std::string& reason)
{
    throw Error(std::string(kBackupFailed) + "\n" + reason);
}

[[noreturn]] void failRestore(const std::string& reason)
{
    throw Error(std::string(kRestoreFailed) + "\n" + reason);
}

// A library's own words, kept as a detail under the Chinese reason.
std::string detail(const std::string& text)
{
    return text.empty() ? std::string() : "\n（" + text + "）";
}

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
    return parent.empty() ? std::string(".") : parent.string();
}

// Reports progress in whole percent, only forwards, clamped to 0..100.
class Reporter {
public:
    explicit Reporter(const ProgressFn& fn) : m_fn(fn) {}
    void operator()(int percent)
    {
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
    const ProgressFn& m_fn;
    int m_last = -1;
};

// Flushes a file or folder to the disk, so that a rename that follows never
// exposes a name whose content is still only in memory.
void syncPath(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), folder ? (O_RDONLY | O_DIRECTORY | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC));
    if (fd < 0) {
        if (folder) return; // some file systems cannot open folders; the rename still happened
        throw Error("无法打开文件：" + path + "\n" + std::strerror(errno));
    }
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && !folder) throw Error("无法写入文件：" + path + "\n" + std::strerror(err));
}

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool startsWithZipSignature(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[4] = {};
    const bool zip = std::fread(head, 1, 4, f) == 4 && std::memcmp(head, "PK\x03\x04", 4) == 0;
    std::fclose(f);
    return zip;
}

// Why zip_open refused the archive at path, in words a user can act on.
std::string zipOpenProblem(const std::string& path, int code)
{
    std::string reason;
    switch (code) {
    case ZIP_ER_NOENT:
        reason = "文件不存在：";
        break;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        reason = "无法读取文件：";
        break;
    case ZIP_ER_NOZIP:
        // A file that begins like a zip but has no directory at its end was
        // cut short; anything else is no zip at all.
        reason = startsWithZipSignature(path) ? "压缩文件已损坏：" : "不是 zip 压缩文件：";
        break;
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        reason = "压缩文件已损坏：";
        break;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        reason = "压缩文件使用了不支持的压缩或加密方式：";
        break;
    case ZIP_ER_MEMORY:
        reason = "内存不足，无法读取压缩文件：";
        break;
    default:
        reason = "无法读取压缩文件：";
        break;
    }
    return reason + path + detail(zipErrorText(code));
}

// ---------------------------------------------------------------- snapshot

// Copies the database at source into the (empty) file at target with SQLite's
// online backup, which yields a consistent state even while another
// connection uses the file (its WAL included): a write in between makes the
// copy start again.
void snapshotDatabase(const std::string& source, const std::string& target, Reporter& report, int from, int to)
{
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
    if (rc != SQLITE_OK) throw Error("无法打开数据库文件：" + source + detail(sqlite3_errstr(rc)));
    // Short waits, counted below: a writer is given about ten seconds in all.
    sqlite3_busy_timeout(src, 100);
    rc = sqlite3_open_v2(target.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) throw Error("无法建立数据库副本：" + target + detail(sqlite3_errstr(rc)));
    sqlite3_exec(dst, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);

    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) throw Error("无法复制数据库" + detail(sqlite3_errmsg(dst)));
    int busyRounds = 0;
    for (;;) {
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
        if (rc != SQLITE_OK) break;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw Error("复制数据库失败：" + source + "\n数据库正被其他程序使用");
        const int primary = rc & 0xff;
        const std::string why = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? "数据库文件已损坏"
                                                                                        : "无法读取数据库";
        throw Error("复制数据库失败：" + source + "\n" + why + detail(sqlite3_errstr(rc)));
    }
    rc = sqlite3_close_v2(dst);
    dst = nullptr;
    if (rc != SQLITE_OK) throw Error("无法写入数据库副本：" + target + detail(sqlite3_errstr(rc)));
}

// ---------------------------------------------------------------- archives

void zipProgress(zip_t*, double fraction, void* state)
{
    auto* s = static_cast<std::pair<Reporter*, std::pair<int, int>>*>(state);
    s->first->stage(s->second.first, s->second.second, fraction);
}

// Writes a new zip at archive holding the file at source as entryName.
void writeArchive(const std::string& archive, const std::string& source, const std::string& entryName,
                  Reporter& report, int from, int to)
{
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw Error("无法建立压缩文件：" + archive + detail(zipErrorText(err)));
    auto discard = [&](const std::string& what) {
        const std::string text = what + detail(zip_strerror(za));
        zip_discard(za);
        throw Error(text);
    };
    zip_source_t* src = zip_source_file(za, source.c_str(), 0, 0);
    if (!src) discard("无法读取数据库副本：" + source);
    const zip_int64_t index = zip_file_add(za, entryName.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(src);
        discard("无法写入压缩文件：" + archive);
    }
    struct stat st{};
    if (::stat(source.c_str(), &st) == 0) zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), st.st_mtime, 0);
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) != 0)
        discard("无法压缩数据库副本：" + archive);
    std::pair<Reporter*, std::pair<int, int>> state{&report, {from, to}};
    zip_register_progress_callback_with_state(za, 0.01, zipProgress, nullptr, &state);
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
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find_first_of("/\\", start);
        const auto part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return "备份文件中的文件名指向数据文件夹之外，已拒绝：" + name;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (name.find_first_of("/\\") != std::string::npos)
        return "备份文件中的数据库文件带有文件夹，应为 " + expected + "：" + name;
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
    zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) throw Error(zipOpenProblem(archivePath, err));
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::string problem;
    if (count <= 0) {
        problem = "备份文件中没有数据库文件：" + archivePath;
    } else if (count > 1) {
        problem = "备份文件中有 " + std::to_string(count) + " 个文件，一个备份只能含一个数据库文件：" + archivePath;
    } else {
        const char* name = zip_get_name(za, 0, ZIP_FL_ENC_GUESS);
        problem = entryNameProblem(name ? name : "", expectedEntry);
    }
    if (!problem.empty()) {
        zip_discard(za);
        throw Error(problem);
    }
    return za;
}

// ---------------------------------------------------------------- restored copy

std::string megabytes(std::uint64_t bytes)
{
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

void checkSize(std::uint64_t size, std::uint64_t limit)
{
    if (size > limit)
        throw Error("备份中的数据库文件过大：解压后 " + megabytes(size) + "，超过上限 " + megabytes(limit) +
                    "，不像是本程序的数据库");
}

std::uint32_t bigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// The first 100 bytes of a database file (its header) against the file's full
// size: the SQLite signature, a valid page size, and no fewer bytes than the
// pages the header counts. Returns the reason for a refusal, or "".
std::string headerProblem(const unsigned char* head, std::size_t have, std::uint64_t size, const std::string& whose)
{
    if (have < 100 || std::memcmp(head, "SQLite format 3", 16) != 0) return whose + "文件不是数据库文件";
    std::uint32_t pageSize = bigEndian(head + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return whose + "数据库文件已损坏（文件头无效）";
    // The page count is valid when the change counter matches "version valid for".
    const std::uint32_t pages = bigEndian(head + 28, 4);
    if (pages != 0 && bigEndian(head + 24, 4) == bigEndian(head + 92, 4) &&
        size < static_cast<std::uint64_t>(pages) * pageSize)
        return whose + "数据库文件不完整（文件头记录 " + std::to_string(pages) + " 页，文件只有 " +
               std::to_string(size / pageSize) + " 页）";
    return {};
}

// Writes the single entry of a checked archive into the file at target,
// refusing it before anything is written when its size or header is wrong.
void extractEntry(zip_t* za, const std::string& archivePath, const std::string& target, std::uint64_t limit,
                  Reporter& report, int from, int to)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw Error("压缩文件已损坏：" + archivePath + detail(zip_strerror(za)));
    checkSize(st.size, limit);
    CheckFreeSpace(folderOf(target), st.size);

    zip_file_t* zf = zip_fopen_index(za, 0, 0);
    if (!zf) throw Error("压缩文件已损坏：" + archivePath + detail(zip_strerror(za)));
    struct ZipFileCloser {
        zip_file_t*& f;
        ~ZipFileCloser()
        {
            if (f) zip_fclose(f);
        }
    } closeZf{zf};

    std::vector<unsigned char> buffer(1 << 16);
    auto readSome = [&](unsigned char* into, std::size_t want) -> std::size_t {
        const zip_int64_t n = zip_fread(zf, into, want);
        if (n < 0) throw Error("压缩文件已损坏：" + archivePath + detail(zip_file_strerror(zf)));
        return static_cast<std::size_t>(n);
    };
    // The header first: a foreign entry is refused before a byte is written.
    std::size_t have = 0;
    while (have < 100) {
        const std::size_t n = readSome(buffer.data() + have, 100 - have);
        if (n == 0) break;
        have += n;
    }
    if (const std::string problem = headerProblem(buffer.data(), have, st.size, "备份中的"); !problem.empty()) {
        // Read on without writing: damaged compressed data is the archive's
        // fault, and its checksum says so only at the end of the entry.
        while (readSome(buffer.data(), buffer.size()) > 0) {}
        const int closeError = zip_fclose(zf);
        zf = nullptr;
        if (closeError != 0) throw Error("压缩文件已损坏：" + archivePath + detail(zipErrorText(closeError)));
        throw Error(problem);
    }

    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) throw Error("无法写入临时文件：" + target + "\n" + std::strerror(errno));
    std::string problem;
    zip_uint64_t written = 0;
    std::size_t chunk = have;
    try {
        for (;;) {
            if (chunk > 0) {
                // Never more than the archive announced, whatever the data says.
                if (written + chunk > st.size) {
                    problem = "压缩文件已损坏：" + archivePath + "\n（数据比记录的长度长）";
                    break;
                }
                if (std::fwrite(buffer.data(), 1, chunk, out) != chunk) {
                    problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
                    break;
                }
                written += chunk;
                if (st.size > 0) report.stage(from, to, static_cast<double>(written) / static_cast<double>(st.size));
            }
            chunk = readSome(buffer.data(), buffer.size());
            if (chunk == 0) break;
        }
    } catch (const Error& e) {
        problem = e.what();
    }
    if (std::fclose(out) != 0 && problem.empty()) problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
    if (problem.empty()) {
        const int closeError = zip_fclose(zf);
        zf = nullptr;
        if (closeError != 0) problem = "压缩文件已损坏：" + archivePath + detail(zipErrorText(closeError));
    }
    if (problem.empty() && written != st.size) problem = "压缩文件已损坏（数据库文件不完整）：" + archivePath;
    if (!problem.empty()) throw Error(problem);
}

// Copies a plain database file, with the same checks as an archive's entry.
void copyDatabaseFile(const std::string& source, const std::string& target, std::uint64_t limit, Reporter& report,
                      int from, int to)
{
    std::error_code ec;
    const std::uint64_t total = fs::file_size(source, ec);
    if (ec) throw Error("无法读取文件：" + source + detail(ec.message()));
    checkSize(total, limit);
    CheckFreeSpace(folderOf(target), total);
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) throw Error("无法读取文件：" + source + "\n" + std::strerror(errno));
    std::vector<unsigned char> buffer(1 << 16);
    const std::size_t have = std::fread(buffer.data(), 1, 100, in);
    if (const std::string problem = headerProblem(buffer.data(), have, total, "所选的"); !problem.empty()) {
        std::fclose(in);
        throw Error(problem);
    }
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        throw Error("无法写入临时文件：" + target + "\n" + std::strerror(errno));
    }
    std::uint64_t done = 0;
    std::size_t n = have;
    std::string problem;
    for (;;) {
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out) != n) {
            problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
            break;
        }
        done += n;
        if (total > 0) report.stage(from, to, static_cast<double>(done) / static_cast<double>(total));
        n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n == 0) {
            if (std::ferror(in)) problem = "无法读取文件：" + source;
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0 && problem.empty()) problem = "无法写入临时文件：" + target + "\n" + std::strerror(errno);
    if (!problem.empty()) throw Error(problem);
}

// Tables and their columns by lower-case name (the layout compares names
// without case), each with the name as written.
struct TableLayout {
    std::string name;
    std::map<std::string, std::string> columns;
};
using Layout = std::map<std::string, TableLayout>;

Layout layoutOf(Database& db)
{
    Layout layout;
    for (const auto& table : db.tableNames()) {
        auto& t = layout[lower(table)];
        t.name = table;
        for (const auto& column : db.columnNames(table)) t.columns[lower(column)] = column;
    }
    return layout;
}

// The layout of a new database before and after the schema upgrade, made once
// in memory by the same code that makes the real ones.
struct ReferenceLayouts {
    Layout base;
    Layout upgraded;
};

const ReferenceLayouts& referenceLayouts()
{
    static const ReferenceLayouts layouts = [] {
        ReferenceLayouts r;
        auto db = Database::openMemory();
        CreateBaseSchema(*db);
        r.base = layoutOf(*db);
        const auto result = RunSchemaUpgrade(*db);
        if (!result.ok) throw Error(result.message);
        r.upgraded = layoutOf(*db);
        return r;
    }();
    return layouts;
}

// What of `wanted` is missing from `have`: "table" or "table.column" names.
std::vector<std::string> missingFrom(const Layout& have, const Layout& wanted, bool columns)
{
    std::vector<std::string> missing;
    for (const auto& [key, table] : wanted) {
        const auto it = have.find(key);
        if (it == have.end()) {
            missing.push_back(table.name);
            continue;
        }
        if (!columns) continue;
        for (const auto& [columnKey, column] : table.columns)
            if (!it->second.columns.count(columnKey)) missing.push_back(table.name + "." + column);
    }
    return missing;
}

std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 8; ++i) text += (i ? "、" : "") + names[i];
    if (names.size() > 8) text += " 等 " + std::to_string(names.size()) + " 项";
    return text;
}

// Opens the restored copy at path and brings it to the state the program can
// use: whole (integrity_check), ours (base tables), upgraded (schema upgrade),
// complete (the current layout). Throws Error with the reason.
void prepareRestoredCopy(const std::string& path)
{
    std::unique_ptr<Database> db;
    try {
        db = Database::openExisting(path);
    } catch (const Error& e) {
        // The opener names the file, a temporary one here; keep SQLite's reason.
        std::string why = e.what();
        const auto lineBreak = why.find('\n');
        if (lineBreak != std::string::npos) why.erase(0, lineBreak + 1);
        throw Error("备份中的数据库文件已损坏，无法读取" + detail(why));
    }

    std::vector<std::string> findings;
    try {
        Statement check(*db, "PRAGMA integrity_check(20)");
        while (check.step()) findings.push_back(check.text(0));
    } catch (const Error& e) {
        findings.assign(1, e.what());
    }
    if (findings.size() != 1 || findings.front() != "ok") {
        std::string text;
        for (std::size_t i = 0; i < findings.size() && i < 3; ++i) text += (i ? "；" : "") + findings[i];
        if (findings.size() > 3) text += " ……";
        throw Error("备份中的数据库文件已损坏（完整性检查未通过）" + detail(text));
    }

    const auto& reference = referenceLayouts();
    const auto missingBase = missingFrom(layoutOf(*db), reference.base, /*columns*/ false);
    if (!missingBase.empty())
        throw Error("备份中的数据库不是本程序的数据库（缺少数据表 " + listed(missingBase) + "）");

    const auto upgrade = RunSchemaUpgrade(*db);
    if (!upgrade.ok) throw Error("备份中的数据库无法升级到本程序的版本\n" + upgrade.message);
    const auto missing = missingFrom(layoutOf(*db), reference.upgraded, /*columns*/ true);
    if (!missing.empty())
        throw Error("备份中的数据库不是本程序的数据库（升级后仍缺少 " + listed(missing) + "）");
}

// Extracts or copies source into a work file beside databasePath and prepares
// it (see prepareRestoredCopy). The work file is removed on any failure.
std::unique_ptr<WorkFile> makeRestoredCopy(const std::string& source, const std::string& databasePath,
                                           std::uint64_t limit, Reporter& report)
{
    std::error_code ec;
    if (!fs::exists(source, ec)) throw Error("文件不存在：" + source);
    if (!fs::is_regular_file(source, ec)) throw Error("不是一个文件：" + source);
    const std::string ext = lower(fs::path(source).extension().string());
    if (ext != ".bak" && ext != ".mdb") throw Error("只能用 .bak 备份文件或 .mdb 数据库文件恢复：" + source);
    const std::string folder = folderOf(databasePath);
    if (!fs::is_directory(folder, ec)) throw Error("数据库所在的文件夹不存在：" + folder);
    if (fs::is_directory(databasePath, ec)) throw Error("数据库文件的位置是一个文件夹：" + databasePath);

    RemoveStaleWorkFiles(folder);
    auto copy = std::make_unique<WorkFile>(folder, fileNameOf(databasePath) + ".restore");
    if (ext == ".bak") {
        zip_t* za = openCheckedArchive(source, ArchiveEntryName(source));
        try {
            extractEntry(za, source, copy->path(), limit, report, 0, 60);
        } catch (...) {
            zip_discard(za);
            throw;
        }
        zip_discard(za);
    } else {
        copyDatabaseFile(source, copy->path(), limit, report, 0, 60);
    }
    prepareRestoredCopy(copy->path());
    report(85);
    return copy;
}

// ---------------------------------------------------------------- the swap

void removeIfPresent(const std::string& path)
{
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        throw Error("无法删除文件：" + path + "\n" + std::strerror(errno));
}

// SQLite's exclusive lock on a database file, held until close(): no other
// connection can read or write the file meanwhile. A transaction in progress
// elsewhere makes the constructor throw the in-use message after waitMs.
class ExclusiveAccess {
public:
    ExclusiveAccess(const std::string& path, int waitMs)
    {
        const int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            close();
            throw Error("无法打开数据库文件：" + path + detail(why));
        }
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, waitMs);
        run("PRAGMA locking_mode=EXCLUSIVE");
        // Taking the lock reads the file: a hot journal of a crashed writer
        // is rolled back into it on the way.
        const int begin = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if ((begin & 0xff) == SQLITE_NOTADB) {
            // The old file is no database: nobody can be using it.
            m_notADatabase = true;
            close();
            return;
        }
        if ((begin & 0xff) == SQLITE_BUSY || (begin & 0xff) == SQLITE_LOCKED) {
            close();
            throw Error(kInUse);
        }
        if (begin != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(m_db);
            close();
            throw Error("无法锁定数据库文件：" + path + detail(why));
        }
        run("COMMIT"); // the lock stays: locking_mode=EXCLUSIVE keeps it
    }
    ~ExclusiveAccess() { close(); }
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

    bool notADatabase() const { return m_notADatabase; }
    std::string journalMode() { return queryText("PRAGMA journal_mode"); }
    // Merges the WAL into the file and returns to a rollback journal.
    void leaveWal()
    {
        if (lower(queryText("PRAGMA journal_mode=DELETE")) != "delete")
            throw Error("无法合并数据库的 WAL 日志" + detail(sqlite3_errmsg(m_db)));
    }
    void close()
    {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

private:
    void run(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(m_db);
            close();
            throw Error("无法锁定数据库文件" + detail(why));
        }
    }
    std::string queryText(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        std::string text;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            if (t) text = reinterpret_cast<const char*>(t);
        }
        sqlite3_finalize(st);
        return text;
    }

    sqlite3* m_db = nullptr;
    bool m_notADatabase = false;
};

// The previous database, kept until the new one has opened. As a second
// name of the old file (a hard link) it may go with the work files when the
// run is interrupted; as the old file's only name (moved aside where a file
// system has no hard links) it is never removed before the new file is in
// place.
class PreviousFile {
public:
    PreviousFile() = default;
    PreviousFile(std::string kept, std::string databasePath, bool secondName)
        : m_kept(std::move(kept)), m_db(std::move(databasePath)), m_registered(secondName)
    {
        if (m_registered) RegisterWorkPath(m_kept);
    }
    ~PreviousFile() { discard(); }
    PreviousFile(PreviousFile&& o) noexcept
        : m_kept(std::move(o.m_kept)), m_db(std::move(o.m_db)), m_registered(o.m_registered)
    {
        o.m_kept.clear();
    }
    PreviousFile& operator=(PreviousFile&& o) noexcept
    {
        discard();
        m_kept = std::move(o.m_kept);
        m_db = std::move(o.m_db);
        m_registered = o.m_registered;
        o.m_kept.clear();
        return *this;
    }
    // Puts the previous file back in place of the new one. Throws Error, and
    // then leaves the previous file where it is, named in the message.
    void putBack()
    {
        if (m_kept.empty()) return;
        const bool moved = std::rename(m_kept.c_str(), m_db.c_str()) == 0;
        const std::string why = std::strerror(errno);
        forget();
        if (!moved) throw Error("无法放回原来的数据库文件：" + m_db + "\n原文件保存在 " + m_kept + "\n" + why);
        syncPath(folderOf(m_db), true);
    }
    void discard()
    {
        if (m_kept.empty()) return;
        std::remove(m_kept.c_str()); // a leftover second name goes with the next clean-up
        forget();
    }

private:
    void forget()
    {
        if (m_registered) UnregisterWorkPath(m_kept);
        m_kept.clear();
    }

    std::string m_kept;
    std::string m_db;
    bool m_registered = false;
};

// A free name beside the database for its previous file: "Quorvanta.mdb.previous",
// numbered when taken.
std::string asideName(const std::string& databasePath)
{
    std::error_code ec;
    std::string name = databasePath + ".previous";
    for (int n = 2; fs::exists(name, ec); ++n) name = databasePath + ".previous-" + std::to_string(n);
    return name;
}

// Renames the prepared copy over the database at databasePath, the database's
// folder lock held exclusively by the caller. Returns the previous file.
PreviousFile swapIntoPlace(WorkFile& copy, const std::string& databasePath)
{
    std::error_code ec;
    const bool hadDatabase = fs::exists(databasePath, ec);

    // The restored file takes over the permissions of the one it replaces.
    struct stat st{};
    if (::stat(databasePath.c_str(), &st) == 0) ::chmod(copy.path().c_str(), st.st_mode & 07777);
    syncPath(copy.path(), false);

    PreviousFile previous;
    if (hadDatabase) {
        // First pass: merge a WAL into the old file and leave WAL mode. That
        // connection is closed again before the swap, because closing a WAL
        // connection deletes the journal by name, which would then be the new
        // file's.
        {
            ExclusiveAccess merge(databasePath, 3000);
            if (!merge.notADatabase() && lower(merge.journalMode()) == "wal") merge.leaveWal();
        }
        // Second pass: hold the lock across the swap.
        ExclusiveAccess lock(databasePath, 3000);
        if (!lock.notADatabase() && lower(lock.journalMode()) == "wal") throw Error(kInUse);
        // What lies beside the old file now is no live journal: a hot one was
        // rolled back when the lock was taken, a WAL was merged. None of it may
        // meet the new file.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) removeIfPresent(databasePath + suffix);

        const std::string link = copy.path() + "-previous";
        if (::link(databasePath.c_str(), link.c_str()) == 0) {
            previous = PreviousFile(link, databasePath, /*secondName*/ true);
            if (std::rename(copy.path().c_str(), databasePath.c_str()) != 0)
                throw Error("无法替换数据库文件：" + databasePath + "\n" + std::strerror(errno));
        } else {
            // A file system without hard links: move the old file aside first,
            // under a plain name that no clean-up takes for a work file.
            const std::string aside = asideName(databasePath);
            if (std::rename(databasePath.c_str(), aside.c_str()) != 0)
                throw Error("无法替换数据库文件：" + databasePath + "\n" + std::strerror(errno));
            previous = PreviousFile(aside, databasePath, /*secondName*/ false);
            if (std::rename(copy.path().c_str(), databasePath.c_str()) != 0) {
                const std::string why = std::strerror(errno);
                previous.putBack();
                throw Error("无法替换数据库文件：" + databasePath + "\n" + why);
            }
        }
        copy.release();
    } else {
        if (std::rename(copy.path().c_str(), databasePath.c_str()) != 0)
            throw Error("无法替换数据库文件：" + databasePath + "\n" + std::strerror(errno));
        copy.release();
    }
    syncPath(folderOf(databasePath), true);
    return previous;
}

bool parseStamp(const std::string& digits, std::time_t& out)
{
    if (digits.size() != 14 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    auto num = [&](std::size_t pos, std::size_t len) { return std::stoi(digits.substr(pos, len)); };
    std::tm tm{};
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(4, 2) - 1;
    tm.tm_mday = num(6, 2);
    tm.tm_hour = num(8, 2);
    tm.tm_min = num(10, 2);
    tm.tm_sec = num(12, 2);
    tm.tm_isdst = -1;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 60)
        return false;
    out = std::mktime(&tm);
    return out != static_cast<std::time_t>(-1);
}

// Puts the prepared copy in place of the database at databasePath under the
// folder's exclusive lock; on return the new file is in place and has opened,
// or the previous one is back and Error says why.
void replaceDatabase(WorkFile& copy, const std::string& databasePath, Reporter& report)
{
    auto folderLock = FolderLock::acquire(folderOf(databasePath), FolderLock::Mode::Exclusive, 3000);
    if (!folderLock) throw Error(kInUse);
    PreviousFile previous = swapIntoPlace(copy, databasePath);
    report(95);
    try {
        Database::openExisting(databasePath);
    } catch (const Error& e) {
        previous.putBack();
        throw Error("恢复后的数据库无法打开，已放回原来的数据库文件" + detail(e.what()));
    }
    previous.discard();
}

} // namespace

void CheckFreeSpace(const std::string& folder, std::uint64_t bytes)
{
    struct statvfs vfs{};
    if (::statvfs(folder.c_str(), &vfs) != 0) return; // unknown: the write itself will tell
    const std::uint64_t available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // The copy, and room for the upgrade's journal.
    const std::uint64_t reserve = std::max<std::uint64_t>(bytes / 4, 16u << 20);
    if (bytes > available || available - bytes < reserve)
        throw Error("磁盘空间不足：" + folder + " 只剩 " + megabytes(available) + "，恢复需要约 " +
                    megabytes(bytes + reserve));
}

// ---------------------------------------------------------------- names and folders

std::string BackupBaseName(std::time_t now)
{
    std::tm tm{};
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
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (folder.empty() || !fs::is_directory(folder, ec)) throw Error("不能创建文件夹" + folder);
}

// ---------------------------------------------------------------- backup

std::string BackupDatabase(const std::string& databasePath, const std::string& folder, const std::string& baseName,
                           const ProgressFn& progress)
{
    Reporter report(progress);
    report(0);
    if (baseName.empty() || baseName.find_first_of("/\\") != std::string::npos || baseName == "." || baseName == "..")
        failBackup("备份文件名无效：" + baseName);
    EnsureBackupFolder(folder);
    if (!FileExists(databasePath)) failBackup("数据库文件不存在：" + databasePath);
    if (!HasSqliteHeader(databasePath)) failBackup("不是本程序的数据库文件：" + databasePath);

    const std::string entryName = baseName + ".mdb";
    const std::string archive = JoinPath(folder, baseName + ".bak");
    RemoveStaleWorkFiles(folder);
    try {
        WorkFile snapshot(folder, entryName);
        snapshotDatabase(databasePath, snapshot.path(), report, 0, 50);
        WorkFile partial(folder, baseName + ".bak");
        writeArchive(partial.path(), snapshot.path(), entryName, report, 50, 95);
        partial.relock();
        // Read the new archive back before it takes the real name.
        zip_t* check = openCheckedArchive(partial.path(), entryName);
        zip_discard(check);
        syncPath(partial.path(), false);
        if (std::rename(partial.path().c_str(), archive.c_str()) != 0)
            throw Error("无法写入备份文件：" + archive + "\n" + std::strerror(errno));
        partial.release();
        syncPath(folder, true);
    } catch (const Error& e) {
        failBackup(e.what());
    }
    report(100);
    return archive;
}

std::string BackupDatabase(const std::string& databasePath, const std::string& folder, std::time_t now,
                           const ProgressFn& progress)
{
    // Two backups within one second (two deletions in a row, say) must not
    // replace each other: the earlier one holds the older state. The next free
    // second keeps the archive's name format.
    std::error_code ec;
    while (fs::exists(JoinPath(folder, BackupBaseName(now) + ".bak"), ec)) ++now;
    return BackupDatabase(databasePath, folder, BackupBaseName(now), progress);
}

std::string BackupOnExit(const std::string& dataFolder, const SettingsFile& settings, std::time_t now,
                         const ProgressFn& progress)
{
    const std::string folder = BackupFolder(dataFolder, settings);
    try {
        EnsureBackupFolder(folder);
    } catch (const Error&) {
        throw Error("Cannot create " + folder);
    }
    return BackupDatabase(MaintenanceDatabasePath(dataFolder), folder, now, progress);
}

std::vector<BackupFileInfo> ListBackups(const std::string& folder)
{
    std::vector<BackupFileInfo> list;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return list;
    const std::string prefix = EditionId;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 5 || lower(name.substr(name.size() - 4)) != ".bak") continue;
        BackupFileInfo info;
        info.path = it->path().string();
        info.name = name;
        info.size = it->file_size(fileEc);
        const std::string stem = name.substr(0, name.size() - 4);
        if (stem.rfind(prefix, 0) == 0 && parseStamp(stem.substr(prefix.size()), info.time)) {
            info.namedByTime = true;
        } else {
            struct stat st{};
            if (::stat(info.path.c_str(), &st) == 0) info.time = st.st_mtime;
        }
        list.push_back(std::move(info));
    }
    std::sort(list.begin(), list.end(), [](const BackupFileInfo& a, const BackupFileInfo& b) {
        return a.time != b.time ? a.time > b.time : a.name > b.name;
    });
    return list;
}

// ---------------------------------------------------------------- restore

std::string CheckBackupArchive(const std::string& archivePath)
{
    zip_t* za = openCheckedArchive(archivePath, ArchiveEntryName(archivePath));
    const std::string name = zip_get_name(za, 0, ZIP_FL_ENC_GUESS);
    zip_discard(za);
    return name;
}

void RestoreDatabase(const std::string& source, const std::string& databasePath, const ProgressFn& progress,
                     std::uint64_t maxDatabaseBytes)
{
    Reporter report(progress);
    report(0);
    try {
        auto copy = makeRestoredCopy(source, databasePath, maxDatabaseBytes, report);
        replaceDatabase(*copy, databasePath, report);
    } catch (const Error& e) {
        failRestore(e.what());
    }
    report(100);
}

RestoreOutcome RestoreSessionDatabase(Session& session, const std::string& source, const std::string& target,
                                      const ProgressFn& progress)
{
    Reporter report(progress);
    report(0);
    RestoreOutcome outcome;
    const std::string reopen = session.hasConnection() ? session.connection().path() : target;

    // Checked while the session still works: a refused file changes nothing.
    std::unique_ptr<WorkFile> copy;
    try {
        copy = makeRestoredCopy(source, target, MaxRestoredDatabaseBytes, report);
    } catch (const Error& e) {
        outcome.message = std::string(kRestoreFailed) + "\n" + e.what();
        return outcome;
    }

    session.closeDatabase();
    std::string failure;
    try {
        replaceDatabase(*copy, target, report);
    } catch (const Error& e) {
        failure = e.what();
    }
    copy.reset();

    // The session opens its database again, restored or not.
    std::string reopenProblem;
    try {
        session.openDatabase(reopen);
    } catch (const Error& e) {
        reopenProblem = e.what();
    }
    if (failure.empty() && reopenProblem.empty()) {
        outcome.state = RestoreOutcome::State::Restored;
        outcome.message = kRestoreSucceeded;
        report(100);
        return outcome;
    }
    if (failure.empty()) {
        outcome.state = RestoreOutcome::State::NoDatabase;
        outcome.message = "恢复文件成功，但数据库无法重新打开，请重新启动程序。\n" + reopenProblem;
        return outcome;
    }
    outcome.message = std::string(kRestoreFailed) + "\n" + failure;
    if (!reopenProblem.empty()) {
        outcome.state = RestoreOutcome::State::NoDatabase;
        outcome.message += "\n原来的数据库也无法重新打开：" + reopenProblem;
    }
    return outcome;
}

} // namespace engine
