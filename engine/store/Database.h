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
    int requireColumn(std::string_view column) const;
    int parameterIndex(std::string_view name);

    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::string m_sql;
};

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

    // Throws Error with SQLite's current message when rc is an error code.
    void check(int rc, std::string_view what = {}) const;

private:
    Database(sqlite3* db, std::string path);
    void configure();

    sqlite3* m_db;
    std::string m_path;
    int m_savepointDepth = 0;
    friend class Transaction;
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
