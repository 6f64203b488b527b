// A description of a database for people who look after it: its tables, how
// many rows the main tables hold, and the record-number counters. Reading it
// changes nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Database;

struct RecordCounter {
    std::string prefix;   // MaxSn.biaoshi
    std::int64_t last = 0;
    std::string remark;
};

struct DatabaseSummary {
    std::string path;
    std::vector<std::string> tables;
    // Row counts; empty when the table does not exist (an old or foreign file).
    std::optional<std::int64_t> standardMenuRows;   // Menus of user 'standard'
    std::optional<std::int64_t> personalMenuRows;   // Menus of every other user
    std::optional<std::int64_t> festivals;          // FeastSun
    std::optional<std::int64_t> people;             // UserDoc
    std::optional<std::int64_t> accounts;           // BankType
    std::optional<std::int64_t> categories;         // TreeStruMx
    std::optional<std::int64_t> ledgerLines;        // consume_record
    std::vector<RecordCounter> counters;            // MaxSn, by prefix
};

DatabaseSummary DescribeDatabase(Database& db);

} // namespace engine
