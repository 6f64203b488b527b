// Data clearing: empties chosen groups of tables so that a household can start
// over, for example after trying the program out.
//
// Contract:
//  - Only an administrator (LoggedInUser::IsAdmin) may clear; anybody else is
//    refused with NoClearingRightMessage and nothing changes.
//  - The chosen options run in the order of ClearingOptions(), all inside one
//    transaction: any failure rolls every option back and throws Error.
//  - Clearing never leaves a stored balance that disagrees with the ledger
//    lines (CheckBalances stays clean): ledger lines are taken out through
//    RemoveLedgerLines, which moves back every balance they had moved, and the
//    figures that only lines feed (account balance, borrowed, lent, used
//    budget) are then set to 0 where no line can remain.
//  - Nothing is cleared that lines or budget rows staying behind still name:
//    people (as recorder or person), accounts, a category tree, contacts and
//    open items. Such a choice is refused, before anything is written, with a
//    message that names the options to check as well (ClearingRefusal). The
//    logged-in administrator's own person record is never cleared away under
//    him: clearing people is refused unless he is the built-in administrator.
//    Accounts held by a person who goes are then held by everybody ("%").
//  - A statement over a table this database does not have is skipped: such a
//    table holds nothing to clear.
//  - ClearSessionData first writes a backup of the open database into the
//    backup folder (a consistent online copy) and clears only when the backup
//    was written; the backup's path is returned for the final message.
#pragma once
#include "engine/maintenance/BackupRestore.h"

#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Database;
class Session;
struct LoggedInUser;

// The options, numbered in the order they run.
enum class ClearOption {
    Records = 1,       // "清空收支记录": every ledger line
    People,            // "清空人员资料"
    IncomeTypes,       // "清空收入类型资料": the income tree (earning_type)
    ExpenseTypes,      // "清空支出类型资料": the expense tree (consume_type)
    Accounts,          // "清空银行资料": every account but cash, cash reset
    Loans,             // "清空借款记录": loans and repayments
    OpenItems,         // receivables, payables, advances (hidden)
    Contacts,          // contacts (hidden)
    StockItems,        // stock items (hidden)
    StockRecords,      // stock movements (hidden)
    Budgets,           // "清空预算记录"
    Notes,             // "清空记事本表"
    CalendarHints,     // "清空日历提醒表"
    Festivals,         // "清空日历节日表"
    GoodsRecords,      // goods voucher lines (hidden)
    GoodsAndPlaces,    // goods and stock places (hidden)
};

struct ClearOptionInfo {
    ClearOption option;
    const char* caption;
    bool shown;   // offered as a check box in this edition
};

// Every option in the order of execution.
const std::vector<ClearOptionInfo>& ClearingOptions();
const ClearOptionInfo& ClearingOptionInfo(ClearOption option);

enum class ClearGroup {
    MasterData,       // "清空所有资料"
    BusinessRecords,  // "清空所有业务记录"
    SystemTables,     // "清空所有系统表"
};
const char* ClearGroupCaption(ClearGroup group);
// The options a group check box sets to its own state, hidden ones included.
const std::vector<ClearOption>& ClearGroupMembers(ClearGroup group);

using ClearSelection = std::set<ClearOption>;

inline constexpr const char* NoClearingRightMessage =
    "您没有权限清空数据，请以有管理员权限的用户登陆将可以使用此功能。";
inline constexpr const char* ClearingDoneMessage = "数据清空完成.";
inline constexpr const char* ClearingFailedHeading = "数据清空出错...";

// Why this selection may not be cleared by user now: the rights message, or
// what still names the records to be cleared and which options to add.
// Empty when the clearing may run. Reads only.
std::string ClearingRefusal(Database& db, const LoggedInUser& user, const ClearSelection& selection);

// Clears the selection in one transaction. Throws Error with the refusal (see
// ClearingRefusal) or the database's message; nothing is changed then.
// progress is told the share of options done.
void ClearData(Database& db, const LoggedInUser& user, const ClearSelection& selection,
               const ProgressFn& progress = {});

// The clearing of the running program: refuses as ClearData does, backs the
// session's open database up into the configured backup folder (named by
// now), then clears. Returns the backup archive's path. A failed backup
// throws its Error and clears nothing.
std::string ClearSessionData(Session& session, const ClearSelection& selection, std::time_t now,
                             const ProgressFn& progress = {});

// "数据清空完成." with the backup's path on a line of its own.
std::string ClearingDoneText(const std::string& backupPath);

} // namespace engine
