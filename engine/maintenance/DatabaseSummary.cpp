/*
 * Fills a DatabaseSummary by reading the database: its path, table names, row counts of the main
 * tables and every MaxSn counter row. A count is queried only when its table exists, so an old or
 * foreign file yields an empty count instead of a failing query.
 */
#include "engine/maintenance/DatabaseSummary.h"

#include "engine/store/Database.h"

namespace engine {

DatabaseSummary DescribeDatabase(Database& db)
{
    DatabaseSummary s;
    s.path = db.path();
    s.tables = db.tableNames();
    auto countOf = [&db](const char* table, const char* sql) -> std::optional<std::int64_t> {
        if (!db.hasTable(table)) return std::nullopt;
        return db.scalarInt(sql);
    };
    // Menus rows split on MUser; a row with a null MUser is in neither count, because `<>` with
    // null is not true.
    s.standardMenuRows = countOf("Menus", "select count(*) from Menus where MUser='standard'");
    s.personalMenuRows = countOf("Menus", "select count(*) from Menus where MUser<>'standard'");
    s.festivals = countOf("FeastSun", "select count(*) from FeastSun");
    s.people = countOf("UserDoc", "select count(*) from UserDoc");
    s.accounts = countOf("BankType", "select count(*) from BankType");
    s.categories = countOf("TreeStruMx", "select count(*) from TreeStruMx");
    s.ledgerLines = countOf("consume_record", "select count(*) from consume_record");
    // Without MaxSn the counters stay empty; otherwise they come in prefix order.
    if (db.hasTable("MaxSn")) {
        Statement q(db, "select biaoshi, recnum, remark from MaxSn order by biaoshi");
        while (q.step()) s.counters.push_back({q.text(0), q.int64(1), q.text(2)});
    }
    return s;
}

} // namespace engine
