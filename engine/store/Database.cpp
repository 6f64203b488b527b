#include "engine/store/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

// Strings of different byte length never match; otherwise bytes compare through std::tolower, so
// "Name" matches "NAME".
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Counts UTF-8 characters, as the Jet functions count characters, not bytes.
std::int64_t utf8Length(const unsigned char* s, int bytes)
{
    std::int64_t n = 0;
    // A byte counts unless it is a continuation byte (top bits 10), so a three-byte character
    // followed by a one-byte letter gives 2.
    for (int i = 0; i < bytes; ++i)
        if ((s[i] & 0xC0) != 0x80) ++n;
    return n;
}

void sqlLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const auto* s = sqlite3_value_text(argv[0]);
    sqlite3_result_int64(ctx, utf8Length(s, sqlite3_value_bytes(argv[0])));
}

// Year(d) / Month(d) of a "yyyy-mm-dd" text; NULL for anything else.
void sqlDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The user data points at kYear or kMonth, so one function serves both SQL names.
    const int which = *static_cast<int*>(sqlite3_user_data(ctx));
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // Seven characters reach the month digits at positions 5 and 6; position 4 is not checked.
    if (!s || std::strlen(s) < 7) { sqlite3_result_null(ctx); return; }
    for (int i : {0, 1, 2, 3, 5, 6})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) { sqlite3_result_null(ctx); return; }
    // Year is the four leading digits read as a number, Month the two after the separator: "07"
    // gives 7.
    if (which == 0)
        sqlite3_result_int(ctx, (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0'));
    else
        sqlite3_result_int(ctx, (s[5] - '0') * 10 + (s[6] - '0'));
}

int kYear = 0;
int kMonth = 1;

// Distinct SQL texts kept compiled; the program uses far fewer. A text beyond
// the bound is still served, compiled per use.
constexpr std::size_t kMaxCachedStatements = 256;

// With is_transparent and std::equal_to<>, the cache is searched with a string_view, without
// building a std::string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

} // namespace

// SQL text -> its compiled statement while idle, or null while it is out.
struct Database::StatementCache {
    std::mutex mutex;
    // A null value marks a statement that is out; entries are never erased before the destructor
    // runs, so the map holds at most kMaxCachedStatements texts.
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements;
};

// ---------------------------------------------------------------- Statement

Statement::Statement(Database& db, std::string_view sql) : m_db(&db), m_sql(sql)
{
    // Only the first statement of the text is compiled; a text of only whitespace or comments
    // gives a null statement, which is refused next.
    const int rc = sqlite3_prepare_v2(db.handle(), m_sql.c_str(), static_cast<int>(m_sql.size()), &m_stmt, nullptr);
    db.check(rc);
    if (!m_stmt) throw Error("空的SQL语句");
}

Statement::Statement(Database& db, sqlite3_stmt* stmt, std::string_view sql, bool cached)
    : m_db(&db), m_stmt(stmt), m_sql(sql), m_cached(cached)
{
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_cached(other.m_cached)
{
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (!m_stmt) return;
    if (m_cached) m_db->giveBack(m_stmt, std::move(m_sql));
    else sqlite3_finalize(m_stmt);
}

int Statement::parameterIndex(std::string_view name)
{
    // "amount" and ":amount" both look up ":amount"; SQLite answers 0 for a name the statement
    // lacks.
    std::string key = name.starts_with(':') ? std::string(name) : ":" + std::string(name);
    const int idx = sqlite3_bind_parameter_index(m_stmt, key.c_str());
    if (idx == 0) throw Error("SQL参数不存在: " + key);
    return idx;
}

Statement& Statement::bind(std::string_view name, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end after this call.
    m_db->check(sqlite3_bind_text(m_stmt, parameterIndex(name), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(std::string_view name, std::int64_t value)
{
    m_db->check(sqlite3_bind_int64(m_stmt, parameterIndex(name), value));
    return *this;
}

Statement& Statement::bind(std::string_view name, double value)
{
    m_db->check(sqlite3_bind_double(m_stmt, parameterIndex(name), value));
    return *this;
}

Statement& Statement::bindNull(std::string_view name)
{
    m_db->check(sqlite3_bind_null(m_stmt, parameterIndex(name)));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is copied before the reset; the reset returns the statement to its start so it
    // can run again or go back to the cache.
    const std::string message = sqlite3_errmsg(m_db->handle());
    sqlite3_reset(m_stmt);
    throw Error(message);
}

int Statement::exec()
{
    while (step()) {}
    // sqlite3_changes counts the connection's latest INSERT, UPDATE or DELETE, so after any other
    // kind of statement it reports an earlier change.
    return sqlite3_changes(m_db->handle());
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // Unlike the reset after a failed step, this also drops the bound values.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

std::string Statement::columnName(int i) const
{
    const char* n = sqlite3_column_name(m_stmt, i);
    return n ? n : "";
}

int Statement::columnIndex(std::string_view name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (equalsNoCase(columnName(i), name)) return i;
    return -1;
}

int Statement::requireColumn(std::string_view column) const
{
    const int i = columnIndex(column);
    if (i < 0) throw Error("查询结果中没有字段: " + std::string(column));
    return i;
}

bool Statement::isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }

std::string Statement::text(int i) const
{
    const auto* t = sqlite3_column_text(m_stmt, i);
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(m_stmt, i));
}

std::string_view Statement::view(int i) const
{
    const auto* t = sqlite3_column_text(m_stmt, i);
    if (!t) return {};
    return std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i)));
}

// SQLite reads a NULL column as 0, so only isNull tells NULL from zero.
std::int64_t Statement::int64(int i) const { return sqlite3_column_int64(m_stmt, i); }
double Statement::real(int i) const { return sqlite3_column_double(m_stmt, i); }

// ----------------------------------------------------------------- Database

Database::Database(sqlite3* db, std::string path)
    : m_db(db), m_path(std::move(path)), m_cache(std::make_unique<StatementCache>())
{
}

Database::~Database()
{
    // Only idle statements are non-null here; sqlite3_close_v2 defers the close, rather than
    // failing, while other statements remain unfinalized.
    for (auto& [sql, stmt] : m_cache->statements) sqlite3_finalize(stmt);
    m_cache->statements.clear();
    sqlite3_close_v2(m_db);
}

Statement Database::cached(std::string_view sql)
{
    {
        std::lock_guard lock(m_cache->mutex);
        const auto it = m_cache->statements.find(sql);
        if (it != m_cache->statements.end() && it->second) {
            // Emptying the slot makes a second use of this text, during this one, compile its own
            // twin.
            sqlite3_stmt* stmt = std::exchange(it->second, nullptr);
            return Statement(*this, stmt, sql, true);
        }
    }
    sqlite3_stmt* stmt = nullptr;
    // A text not yet in the map gets its entry only when this statement is given back.
    const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    check(rc);
    if (!stmt) throw Error("空的SQL语句");
    return Statement(*this, stmt, sql, true);
}

void Database::giveBack(sqlite3_stmt* stmt, std::string&& sql)
{
    // Ends the statement's read of the file and drops the values bound to it,
    // so that an idle statement holds neither a snapshot nor a person's data.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::lock_guard lock(m_cache->mutex);
    auto it = m_cache->statements.find(sql);
    // An empty slot takes the statement, even a twin whose original is still out; that original is
    // then finalized on its return.
    if (it != m_cache->statements.end() && !it->second) {
        it->second = stmt;
        return;
    }
    // New texts get a slot while fewer than 256 are held; past that, they are compiled per use and
    // finalized on return.
    if (it == m_cache->statements.end() && m_cache->statements.size() < kMaxCachedStatements) {
        try {
            m_cache->statements.emplace(std::move(sql), stmt);
            return;
        } catch (const std::bad_alloc&) {
            // No room to keep it: finalized below like any surplus statement.
        }
    }
    // A twin of a statement that is already back, or one beyond the bound.
    sqlite3_finalize(stmt);
}

std::size_t Database::cachedStatementCount() const
{
    std::lock_guard lock(m_cache->mutex);
    std::size_t n = 0;
    for (const auto& entry : m_cache->statements)
        if (entry.second) ++n;
    return n;
}

bool HasSqliteHeader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    // A file shorter than 16 bytes fails the read; the 16 bytes compared include the literal's
    // terminating zero.
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "SQLite format 3", 16) == 0;
}

std::unique_ptr<Database> Database::openExisting(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("数据库文件不存在：" + path);
    // Checked before SQLite opens the file, and the open has no SQLITE_OPEN_CREATE, so a refused
    // path is left as it was.
    if (!HasSqliteHeader(path))
        throw Error("不是本程序的数据库文件：" + path);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The wrapper owns the handle before rc is checked, so a failed open still has its handle
    // closed by the destructor.
    std::unique_ptr<Database> db(new Database(raw, path));
    if (rc != SQLITE_OK) throw Error("无法打开数据库文件：" + path + "\n" + sqlite3_errstr(rc));
    db->configure();
    // A damaged file passes the header test but fails its first real read.
    try {
        // Reading sqlite_master makes SQLite parse the schema, which is where a damaged file first
        // fails.
        db->scalarInt("select count(*) from sqlite_master");
    } catch (const Error& e) {
        throw Error("无法读取数据库文件：" + path + "\n" + e.what());
    }
    db->setJournal(PreferredJournalMode(path));
    return db;
}

std::unique_ptr<Database> Database::createNew(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) throw Error("数据库文件已存在：" + path);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<Database> db(new Database(raw, path));
    if (rc != SQLITE_OK) throw Error("无法创建数据库文件：" + path + "\n" + sqlite3_errstr(rc));
    db->configure();
    db->setJournal(PreferredJournalMode(path));
    return db;
}

std::unique_ptr<Database> Database::openMemory()
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<Database> db(new Database(raw, ":memory:"));
    if (rc != SQLITE_OK) throw Error(sqlite3_errstr(rc));
    db->configure();
    return db;
}

void Database::configure()
{
    // The busy timeout is in milliseconds: a statement waits up to five seconds for another
    // connection's lock before failing.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    // SQLITE_DETERMINISTIC lets SQLite use these functions in indexes and reuse a result for the
    // same argument.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(sqlite3_create_function(m_db, "len", 1, flags, nullptr, sqlLen, nullptr, nullptr));
    check(sqlite3_create_function(m_db, "Year", 1, flags, &kYear, sqlDatePart, nullptr, nullptr));
    check(sqlite3_create_function(m_db, "Month", 1, flags, &kMonth, sqlDatePart, nullptr, nullptr));
    exec("PRAGMA foreign_keys=OFF");
    // A commit is on the disk when it returns, in either journal.
    exec("PRAGMA synchronous=FULL");
}

void Database::setJournal(JournalMode wanted)
{
    if (wanted == JournalMode::Wal) {
        try {
            if (equalsNoCase(scalarText("PRAGMA journal_mode=WAL"), "wal")) {
                m_journalMode = JournalMode::Wal;
                return;
            }
        } catch (const Error&) {
            // WAL cannot be used here (a read-only folder, a locking failure):
            // the rollback journal below works wherever the file can be written.
            m_journalMode = JournalMode::Rollback;
        }
    }
    // Also takes back a file that was left in WAL mode, should its folder now
    // be a network share.
    scalarText("PRAGMA journal_mode=DELETE");
    m_journalMode = JournalMode::Rollback;
}

bool IsNetworkFileSystem(unsigned long fsType)
{
    // f_type may be signed and wider than 32 bits; masking to the low 32 bits lets a sign-extended
    // 0xFF534D42 still match.
    switch (fsType & 0xFFFFFFFFul) {
    case 0x6969ul:     // NFS
    case 0x517Bul:     // SMB
    case 0xFF534D42ul: // CIFS
    case 0xFE534D42ul: // SMB2
    case 0x01021997ul: // 9P (also WSL's Windows drives)
    case 0x5346414Ful: // AFS
    case 0x6B414653ul: // kAFS
    case 0x73757245ul: // Coda
    case 0x564Cul:     // NCP
    case 0x00C36400ul: // Ceph
    case 0x0BD00BD0ul: // Lustre
    case 0x01161970ul: // GFS2
    case 0x7461636Ful: // OCFS2
    case 0x65735546ul: // FUSE (sshfs, rclone and the like)
        return true;
    default:
        return false;
    }
}

JournalMode PreferredJournalMode(unsigned long fsType)
{
    return IsNetworkFileSystem(fsType) ? JournalMode::Rollback : JournalMode::Wal;
}

JournalMode PreferredJournalMode(const std::string& path)
{
    struct statfs st{};
    // A file system whose type cannot be found out is treated like a network one.
    if (::statfs(path.c_str(), &st) != 0) return JournalMode::Rollback;
    return PreferredJournalMode(static_cast<unsigned long>(st.f_type));
}

void Database::check(int rc, std::string_view what) const
{
    // SQLITE_ROW and SQLITE_DONE are step results, not failures, so any rc from a step can be
    // passed here.
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    std::string message = sqlite3_errmsg(m_db);
    if (!what.empty()) message = std::string(what) + ": " + message;
    throw Error(message);
}

void Database::exec(std::string_view sql)
{
    // sqlite3_exec needs a zero-terminated text, which a string_view does not promise.
    std::string text(sql);
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // err is allocated by SQLite; when it is null, the generic text of the code is used
        // instead.
        std::string message = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Error(message);
    }
}

std::int64_t Database::scalarInt(std::string_view sql)
{
    Statement st(*this, sql);
    // Compiled per call, not cached; a NULL first column also gives 0.
    return st.step() ? st.int64(0) : 0;
}

std::string Database::scalarText(std::string_view sql)
{
    Statement st(*this, sql);
    return st.step() ? st.text(0) : std::string();
}

std::vector<std::string> Database::tableNames()
{
    std::vector<std::string> names;
    // The escaped underscore keeps "sqlite_" literal in the pattern, leaving out SQLite's own
    // tables such as sqlite_sequence.
    Statement st(*this, "select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' order by name");
    while (st.step()) names.push_back(st.text(0));
    return names;
}

std::vector<std::string> Database::columnNames(std::string_view table)
{
    std::vector<std::string> names;
    Statement st(*this, "select name from pragma_table_info(:t) order by cid");
    st.bind(":t", table);
    while (st.step()) names.push_back(st.text(0));
    return names;
}

std::vector<std::string> Database::indexNames()
{
    std::vector<std::string> names;
    Statement st(*this, "select name from sqlite_master where type='index' and name not like 'sqlite\\_%' escape '\\' order by name");
    while (st.step()) names.push_back(st.text(0));
    return names;
}

bool Database::hasTable(std::string_view table)
{
    const auto names = tableNames();
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return equalsNoCase(n, table); });
}

bool Database::hasColumn(std::string_view table, std::string_view column)
{
    const auto names = columnNames(table);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return equalsNoCase(n, column); });
}

bool Database::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }
std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : m_db(db)
{
    // Nested guards become savepoints numbered by depth: the first nested guard opens "sp1", one
    // inside it "sp2".
    if (db.inTransaction()) {
        m_savepoint = "sp" + std::to_string(++db.m_savepointDepth);
        db.cached("SAVEPOINT " + m_savepoint).exec();
    } else {
        // IMMEDIATE takes the write lock at once, so the busy timeout is waited out here, not at
        // the first write.
        db.cached("BEGIN IMMEDIATE").exec();
    }
}

Transaction::~Transaction()
{
    if (!m_open) return;
    try {
        rollback();
    } catch (const Error&) {
        // A failed rollback leaves SQLite to undo the journal when the connection
        // closes; there is nothing more a destructor can do.
    }
}

void Transaction::commit()
{
    if (!m_open) throw Error("事务已经结束");
    // m_open is cleared only after success, so a failed COMMIT or RELEASE leaves the guard open
    // for the destructor to roll back.
    if (m_savepoint.empty()) m_db.cached("COMMIT").exec();
    else { m_db.cached("RELEASE " + m_savepoint).exec(); --m_db.m_savepointDepth; }
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open) return;
    // Cleared first, so a rollback that throws is not tried again by the destructor.
    m_open = false;
    if (m_savepoint.empty()) {
        // SQLite can already have ended the transaction itself after some errors, and ROLLBACK
        // without one fails.
        if (m_db.inTransaction()) m_db.cached("ROLLBACK").exec();
    } else {
        --m_db.m_savepointDepth;
        // ROLLBACK TO undoes the work but keeps the savepoint; the RELEASE then removes it,
        // leaving the outer transaction running.
        m_db.cached("ROLLBACK TO " + m_savepoint).exec();
        m_db.cached("RELEASE " + m_savepoint).exec();
    }
}

} // namespace engine
