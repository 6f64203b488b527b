// RunSchemaUpgrade: brings any older database to the current layout at every
// start. Each step is guarded by a test of the current layout (names compared
// without case), so an up-to-date database runs nothing but the count of the
// default menu. All steps run in one transaction: any failing statement rolls
// back every step, the earlier ones included, and the database stays as it was.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Database;

struct UpgradeOptions {
    // Called before every statement with the step's name ("1", "8b", "19") and
    // the statement; throwing from it fails the upgrade there (tests use it).
    std::function<void(const std::string& step, const std::string& sql)> beforeStatement;
};

struct UpgradeResult {
    bool ok = true;
    // "数据库升级失败，" followed by the error text when ok is false.
    std::string message;
    // Every statement executed, in order (on failure: up to the failing one).
    std::vector<std::string> executed;
    // Names of the steps whose guard held.
    std::vector<std::string> stepsRun;
};

// Per person, day and kind (SRH, XFH, BCK), the total and the number of the
// ledger lines the calendar shows as amounts; kept current by triggers on
// consume_record.
inline constexpr const char* LedgerDaySumTable = "ledger_day_sum";
// The condition under which a consume_record row (named row) counts in the
// day sums.
std::string LedgerDaySumCondition(const std::string& row);
// Deletes every ledger line and the day sums with them, at the cost of one
// statement rather than a trigger run per line. Call it inside the caller's
// transaction: a rollback brings lines, sums and triggers back together.
void EmptyLedgerLines(Database& db);

UpgradeResult RunSchemaUpgrade(Database& db, const UpgradeOptions& options = {});

// The text with which the schema refuses a stored balance (what: "帐户余额",
// "预算的已用金额", ...) that would leave the exact integer range.
std::string BalanceOutOfRangeMessage(const std::string& what);

// The default menu: the 77 rows of user "standard".
struct MenuSeedRow {
    const char* serial;
    int code;      // string-table id of the caption; 1016 is the separator
    int image;     // -1 none
    const char* hint;
};
const std::vector<MenuSeedRow>& DefaultMenuSeed();

struct FestivalSeedRow {
    const char* date;   // "mm-dd"
    const char* kind;   // "阳历" solar or "阴历" lunar
    const char* name;
};
const std::vector<FestivalSeedRow>& DefaultFestivals();

} // namespace engine
