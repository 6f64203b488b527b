// Database: the one SQLite connection of a process, with named parameters,
// typed reads and a transaction guard.
//
// Contract:
//  - Parameters are written ":name" in the SQL text and bound by name, with or
//    without the colon, case-sensitively as SQLite does. Every value that comes
//    from a person is bound, never spliced into SQL text.
//  - Money columns hold INTEGER ten-thousandths; yes/no columns hold -1 and 0;
//    dates are TEXT "yyyy-mm-dd".
//  - Transaction rolls back on destruction unless commit() ran; DDL inside it is
//    undone too (SQLite's DDL is transactional). Nested guards become savepoints.
//  - Table and column names for layout checks compare case-insensitively.
//  - Every SQLite failure surfaces as engine::Error carrying SQLite's message.
//  - Hot statements come from the connection's statement cache (cached()): each
//    SQL text is compiled once and handed out again, reset and with its
//    bindings cleared. A text that is already out (a statement used again while
//    an earlier use of it is still stepping) gets a fresh statement. SQLite
//    recompiles a cached statement itself when the schema has changed since.
//  - A database file runs in WAL mode with synchronous=FULL, so that a
//    committed day survives a power cut; on a network file system, where WAL's
//    shared memory cannot be trusted, or where WAL cannot be switched on, it
//    keeps the rollback journal.
#pragma once
#include "engine/Error.h"
#include "engine/store/Money.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Database;

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    Statement& bind(std::string_view name, std::string_view text);
    Statement& bind(std::string_view name, const char* text) { return bind(name, std::string_view(text)); }
    Statement& bind(std::string_view name, const std::string& text) { return bind(name, std::string_view(text)); }
    Statement& bind(std::string_view name, std::int64_t value);
    Statement& bind(std::string_view name, int value) { return bind(name, static_cast<std::int64_t>(value)); }
    Statement& bind(std::string_view name, double value);
    Statement& bind(std::string_view name, Money value) { return bind(name, value.units()); }
    Statement& bindYesNo(std::string_view name, bool value) { return bind(name, std::int64_t(value ? -1 : 0)); }
    Statement& bindNull(std::string_view name);

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs the statement to its end and returns the number of rows changed.
    int exec();
    void reset();

    int columnCount() const;
    std::string columnName(int i) const;
    // Index of the column with this name (case-insensitive), or -1.
    int columnIndex(std::string_view name) const;

    bool isNull(int i) const;
    std::string text(int i) const;
    // The column's text without a copy; valid until the next step or reset.
    std::string_view view(int i) const;
    std::int64_t int64(int i) const;
    int integer(int i) const { return static_cast<int>(int64(i)); }
    double real(int i) const;
    Money money(int i) const { return Money::fromUnits(int64(i)); }
    bool yesNo(int i) const { return int64(i) != 0; }

    std::string text(std::string_view column) const { return text(requireColumn(column)); }
    std::int64_t int64(std::string_view column) const { return int64(requireColumn(column)); }
    Money money(std::string_view column) const { return money(requireColumn(column)); }
    bool yesNo(std::string_view column) const { return yesNo(requireColumn(column)); }

    const std::string& sql() const { return m_sql; }

private:
    friend class Database;
    Statement(Database& db, sqlite3_stmt* stmt, std::string_view sql, bool cached);
    int requireColumn(std::string_view column) const;
    int parameterIndex(std::string_view name);

    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::string m_sql;
    bool m_cached = false; // given back to the cache instead of finalized
};

// How the file's changes are journaled.
enum class JournalMode { Wal, Rollback, Memory };

// True for the file systems (statfs f_type) on which a WAL database must not be
// kept: network and cluster file systems, whose other clients do not share the
// memory map of the WAL index, and FUSE, which fronts such stores as often as
// local ones.
bool IsNetworkFileSystem(unsigned long fsType);
// The journal a database file at path should get: Rollback when the file's
// folder lies on a network file system (or its type cannot be found out), Wal
// otherwise.
JournalMode PreferredJournalMode(const std::string& path);
// The same decision for a known file-system type.
JournalMode PreferredJournalMode(unsigned long fsType);

class Database {
public:
    // Opens an existing SQLite file for reading and writing. A missing file, a
    // file whose head is not SQLite's, or one SQLite cannot read is refused with
    // an Error and left untouched.
    static std::unique_ptr<Database> openExisting(const std::string& path);
    // Creates a new empty database file (the file must not exist yet).
    static std::unique_ptr<Database> createNew(const std::string& path);
    // A private in-memory database, for tests and scratch work.
    static std::unique_ptr<Database> openMemory();

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements without parameters.
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(*this, sql); }
    // A statement of the cache (see the contract above). Use it for statements
    // that run again and again: posting, record numbers, checks.
    Statement cached(std::string_view sql);
    // How many compiled statements wait in the cache.
    std::size_t cachedStatementCount() const;
    // First column of the first row as integer (0 when there is no row).
    std::int64_t scalarInt(std::string_view sql);
    std::string scalarText(std::string_view sql);

    std::vector<std::string> tableNames();
    std::vector<std::string> columnNames(std::string_view table);
    bool hasTable(std::string_view table);
    bool hasColumn(std::string_view table, std::string_view column);
    std::vector<std::string> indexNames();

    bool inTransaction() const;
    std::int64_t lastInsertRowId() const;
    const std::string& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    JournalMode journalMode() const { return m_journalMode; }

    // Throws Error with SQLite's current message when rc is an error code.
    void check(int rc, std::string_view what = {}) const;

private:
    struct StatementCache;
    Database(sqlite3* db, std::string path);
    void configure();
    void setJournal(JournalMode wanted);
    void giveBack(sqlite3_stmt* stmt, std::string&& sql);

    sqlite3* m_db;
    std::string m_path;
    int m_savepointDepth = 0;
    JournalMode m_journalMode = JournalMode::Memory;
    std::unique_ptr<StatementCache> m_cache;
    friend class Transaction;
    friend class Statement;
};

// Rolls back unless committed. The outermost guard opens "BEGIN IMMEDIATE" so a
// writer never deadlocks upgrading a read lock; inner guards are savepoints.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Database& m_db;
    std::string m_savepoint; // empty for the outermost transaction
    bool m_open = true;
};

// True when the first 16 bytes of the file are SQLite's header string.
bool HasSqliteHeader(const std::string& path);

} // namespace engine
