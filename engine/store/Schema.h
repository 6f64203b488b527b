// The base layout of a new database and its first rows. Every later table and
// column comes from the schema upgrade, which a new database goes through like
// any older one, so both paths are exercised on every first start.
#pragma once
#include <memory>
#include <string>

namespace engine {

class Database;

// Base tables (ledger, open items, accounts, people, category trees, counters)
// with their first rows: the administrator, the cash account, the counters of
// the base prefixes and a default set of income and expense categories.
void CreateBaseSchema(Database& db);

// Creates the database file at path with the base layout. The file is built
// under a temporary name beside it and renamed into place when complete, so a
// failure never leaves a half-made database behind. Throws Error.
std::unique_ptr<Database> CreateBaseDatabaseFile(const std::string& path);

} // namespace engine
