// Expense budget: how much each person may spend on each expense category in a
// month, and what an overrun does. Table ZCbudget holds one row per month key
// ("2026年12月"), leaf expense category (BdgType = TreeNodeID) and person
// (BdgMan = UserDoc.userid).
//
// Contract:
//  - BdgJe is what the household plans; UseJe is what the ledger used of it.
//    Posting raises and lowers UseJe (DaySheet.h); this unit never moves it by
//    an amount of its own. A row it creates starts with the expense lines
//    already posted for its month, category and person (normally none, since a
//    budget is made before its month), and a save keeps each row's UseJe as it
//    is stored when the save runs, so an expense posted while the budget was
//    open on screen is not lost. Either way UseJe stays the sum of the row's
//    expense lines, which is what CheckBalances verifies.
//  - Action is "放过" (let pass), "提示" (warn) or "拦截" (block), or blank.
//  - Every write of one user action runs in one transaction; a failure throws
//    Error and leaves the month as it was.
#pragma once
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

inline constexpr const char* BudgetActionPass = "放过";
inline constexpr const char* BudgetActionWarn = "提示";
inline constexpr const char* BudgetActionBlock = "拦截";
// The three action texts in the order the pick list offers them.
const std::vector<std::string>& BudgetActionTexts();

// "如果要引用预算，必须先删除当前预算方案。"
extern const char* const CopyOntoExistingBudgetMessage;
// Shown when a new budget is asked for a month that already has one.
extern const char* const BudgetAlreadyExistsMessage;

// The budget month key of the month after the one of date ("2026-12-13" gives
// "2027年1月"). Empty for a text that is no date.
std::string NextBudgetMonthKey(std::string_view date);

// A month as a person types it: "2026年12月" (also "2026年01月") or "2026-12"
// ("2026-1"), blanks around it allowed. Gives the stored key ("2026年12月"), or
// nothing for any other text.
std::optional<std::string> ParseBudgetMonth(std::string_view text);

// The action column as typed: a text is cut at its first blank and the rest
// must be one of the three action texts; an empty text clears the action ("").
// Nothing when the text is refused.
std::optional<std::string> BudgetActionFromTyped(std::string_view typed);

struct BudgetRow {
    std::string BdgMonth;
    std::string BdgType;          // category id
    std::string TreeNodeCode;     // the category's position code (prefix filter)
    std::string TreeNodeCaption;
    std::string BdgMan;           // person id
    std::string UserName;
    Money BdgJe;                  // planned
    Money UseJe;                  // used
    std::string Action;
    std::string UserId;           // who last wrote the row
    std::string Remark;           // trimmed

    // What is left of the plan; below zero the row overran it.
    Money left() const { return BdgJe - UseJe; }
};

// The rows of a month, ordered by person name and category code. Rows whose
// category or person no longer exists are not listed.
std::vector<BudgetRow> LoadBudget(Database& db, const std::string& month);
// Whether the month has any stored row.
bool HasBudget(Database& db, const std::string& month);

// A new budget for a month without rows: every leaf expense category for every
// person, planned 0, action "放过", written by user. Returns the rows made.
// Throws Error(BudgetAlreadyExistsMessage) when the month has rows.
int NewBudget(Database& db, const std::string& month, const LoggedInUser& user);

// Copies the planned amounts and actions of fromMonth into month, which
// must have no rows (else Error(CopyOntoExistingBudgetMessage)). Returns the rows
// made.
int CopyBudget(Database& db, const std::string& month, const std::string& fromMonth, const LoggedInUser& user);

// Replaces the month's rows with rows (planned amount, action, remark of each
// category and person), written by user. UseJe is read again inside the save.
// An action that is not one of the three texts (or blank) is refused with the
// row's number.
void SaveBudget(Database& db, const std::string& month, const std::vector<BudgetRow>& rows, const LoggedInUser& user);

// Removes every row of the month.
void DeleteBudget(Database& db, const std::string& month);

// The months that have rows, earliest first.
std::vector<std::string> StoredBudgetMonths(Database& db);

} // namespace engine
