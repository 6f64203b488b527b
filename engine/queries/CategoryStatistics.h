// Category statistics: how the income or the expense lines of a date range
// divide among the categories of a node, month by month for one node, and the
// lines booked on one category. Everything here only reads.
//
// Contract:
//  - Lines of a kind are the ledger lines whose record number starts with
//    "SRH" (income) or "XFH" (expense), booked on a category of that kind's
//    tree, dated from..to inclusive ("yyyy-mm-dd"; an empty from or to leaves
//    that end open), of one person (consume_record.Customer) or everybody
//    ("%"), on one account (BankId) or every account ("%"). The person rule
//    is the engine's: a user who may not query others gets his own lines,
//    whatever key the caller passes (EffectivePersonKey).
//  - A node is named by its position code; "" is the top of the tree, whose
//    children are the top-level categories. A node's lines are those booked
//    on it or below it: on a category whose code begins with the node's code,
//    compared character by character ("0A" and "0a" are different nodes).
//  - The breakdown of a node gives one row per child of the node that has
//    lines below it, with the lines booked on the node itself in a row of the
//    node's own; across levels it gives one row per booked category below the
//    node instead, whatever its depth. Rows come by amount, largest first.
//  - Amounts are exact sums. Each row's share is its amount in percent of the
//    node's total, computed from the exact sums, so the shares add up to 100;
//    a node without lines gives no rows, and a total of exactly zero (lines
//    that cancel out) gives shares of 0 rather than a division by zero.
//  - Every key is a bound parameter; the date index (Rdate) carries the range.
#pragma once
#include "engine/masterdata/CategoryTree.h"
#include "engine/queries/QueryLists.h"
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <string>
#include <vector>

namespace engine {

class Database;

// The window's kind numbers: 1 income analysis, 2 expense analysis.
enum class StatisticsKind { Income = 1, Expense = 2 };

// "收入统计分析" / "支出统计分析".
const char* StatisticsCaption(StatisticsKind kind);
// "SRH" / "XFH": the record numbers of the kind's lines.
const char* StatisticsLinePrefix(StatisticsKind kind);
// The category tree of the kind.
CategoryKind StatisticsTree(StatisticsKind kind);

struct StatisticsFilter {
    StatisticsKind kind = StatisticsKind::Expense;
    std::string from;                  // "yyyy-mm-dd"; empty: from the first line
    std::string to;                    // "yyyy-mm-dd"; empty: to the last line
    std::string personKey = AllKey;    // userid or "%"
    std::string accountKey = AllKey;   // BankId or "%"
};

// One row of a breakdown.
struct CategoryShare {
    std::string typeId;    // TreeNodeID of the row's category
    std::string caption;   // TreeNodeCaption (recordtype)
    std::string code;      // TreeNodeCode
    Money amount;          // Rmoney
    double percent = 0;    // moneyPercent
};

struct CategoryBreakdown {
    std::vector<CategoryShare> rows;
    Money total;           // every line of the node, the divisor of the shares
};

// The breakdown of the node with code nodeCode ("" for the top level), by
// its children or, across levels, by every booked category below it.
CategoryBreakdown QueryCategoryBreakdown(Database& db, const StatisticsFilter& filter, const std::string& nodeCode,
                                         bool acrossLevels, const LoggedInUser& user);

// One calendar month of a node.
struct MonthAmount {
    std::string month;     // "2009年03月"
    Money amount;
};

// The node with all its descendants month by month: one row per month that
// has lines, in calendar order.
std::vector<MonthAmount> QueryCategoryMonths(Database& db, const StatisticsFilter& filter, const std::string& nodeCode,
                                             const LoggedInUser& user);

// "2009-03" (or a whole day text) as "2009年03月".
std::string StatisticsMonthText(const std::string& date);

// A line booked exactly on one category, for the detail dialog.
struct CategoryLine {
    std::string Rtype;       // "XFH" / "SRH"
    std::string Rdate;
    std::string recordtype;  // the category's caption
    Money Rmoney;
    std::string ShortName;   // the account's short name
    std::string remark;
    std::string Linkman;     // the counterparty, blank without one
    std::string username;    // the line's person
};

// The kind's lines booked on the category typeId itself (not below it), by
// date and number. Lines whose person or account row is missing are listed
// too, with those names blank, so that the lines add up to the breakdown.
std::vector<CategoryLine> QueryCategoryLines(Database& db, const StatisticsFilter& filter, const std::string& typeId,
                                             const LoggedInUser& user);

} // namespace engine
