// What others owe the household and what it owes others, read from the ledger
// and the open items: the two lists of the receivables window in its two
// modes, the detail of one document with everything booked against it, and
// the list of loans of the command line. Everything here only reads.
//
// Mode 1, receivables and payables:
//   upper list: money lent (JCH lines) and receivables (fixedsz YSH rows);
//   lower list: money borrowed (JRH lines) and payables (fixedsz YFH rows).
// Mode 2, prepayments:
//   upper list: advance receipts (SRH lines marked usuf);
//   lower list: advance payments (XFH lines marked usuf).
// Each row shows the amount, what was paid back (amount - remaining) and the
// remaining amount Rye. The upper lists and the open items show all three by
// their size (money lent is stored negative); the lower lists' ledger lines
// show them as stored, which for borrowing and payments made is positive.
//
// Filters:
//  - open items only (Rye not 0) unless viewAll;
//  - overdue only (mode 1): a planned repayment day before today;
//  - the person an item belongs to (Customer), "%" for everybody. A user
//    without advanced rights only ever sees his own items, whatever key the
//    caller passes;
//  - the contact (LinkId), "%" for every contact; an item without a contact
//    matches only "%".
// Every key is a bound parameter.
#pragma once
#include "engine/ledger/DaySheet.h"
#include "engine/queries/QueryLists.h"
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

enum class ReceivablesMode { LoansAndItems = 1, Prepayments = 2 };
// "usuf" gives the prepayments; "ysyf", and every other hint (the command
// "借款欠款查询" passes none), the receivables and payables.
ReceivablesMode ReceivablesModeFromHint(std::string_view hint);
// "应收应付查询" / "预收预付查询".
const char* ReceivablesCaption(ReceivablesMode mode);

struct ReceivablesFilter {
    ReceivablesMode mode = ReceivablesMode::LoansAndItems;
    bool viewAll = false;          // "查看所有": settled items too
    bool overdueOnly = false;      // "过滤已逾期": mode 1 only
    std::string today;             // "yyyy-mm-dd", for the overdue filter; empty: the system clock
    std::string personKey = AllKey;
    std::string linkKey = AllKey;
};

struct ReceivableRow {
    std::string recordid;
    std::string recordtype;
    std::string TypeId;
    Money amount;                  // Rmoney1 (upper) / Rmoney (lower)
    Money Payje;                   // paid back or offset
    Money balance;                 // Rye1 (upper) / Rye (lower)
    std::string BankId;            // blank for open items, which carry no account
    std::string Rdate;
    std::string Paydate;           // mode 1: planned repayment day (NextDate of an open item)
    std::string userid;
    std::string Customer;
    std::string TreeNodeID;
    std::string remark;
    std::string Linkman;
};

struct ReceivablesLists {
    std::vector<ReceivableRow> upper;
    std::vector<ReceivableRow> lower;
};

ReceivablesLists QueryReceivables(Database& db, const ReceivablesFilter& filter, const LoggedInUser& user);

// The person box: for an administrator "所有" (key "%") and then everybody,
// by id; for anybody else the user alone.
std::vector<NamedId> LoadReceivablesPeople(Database& db, const LoggedInUser& user);

// ---------------------------------------------------------------- detail

struct LoanDetailLine {
    std::string recordid;
    std::string djtype;            // "借出单", "借入还款", "应收款", "抵预付款", ...
    std::string recordtype;
    Money Rmoney;                  // the document positive as stored, each offset negative
    std::string BankId;            // account short name
    std::string Rdate;
    std::string paydate;
    std::string username;
    std::string remark;
};

struct LoanDetailRows {
    std::vector<LoanDetailLine> lines;
    bool hasPaydate = false;       // loans and open items have a due day; prepayments none
    Money total() const;
};

// The document recordId followed by every line booked against it, by the
// first three characters of the number:
//   JCH/JRH: the loan with its positive amount, then each repayment (HJC/HJR
//            whose TreeNodeID names it) negative, so the sum is what is still owed;
//   YSH/YFH: the open item, then the day-sheet lines whose TypeId names it;
//   SRH/XFH: the prepayment, then the open items (USH/UFH) whose TypeId names it.
// Offsets come by date and number. Any other number gives no lines.
LoanDetailRows LoanDetail(Database& db, const std::string& recordId);

// ---------------------------------------------------- command-line list

struct LoanListFilter {
    bool all = false;              // settled loans too
    bool overdueOnly = false;
    std::string today;             // empty: the system clock
    std::string personName;        // empty: everybody
};

struct LoanListRow {
    std::string recordid;
    std::string kind;              // "借出" (JCH) or "借入" (JRH)
    std::string Rdate;
    std::string Paydate;
    std::string person;
    std::string account;
    Money amount;                  // positive
    Money repaid;                  // positive
    Money remaining;               // positive
    std::string remark;
};

// The loans (JCH and JRH lines), open ones only unless all, by date and
// number. A personName that names nobody is refused with Error.
std::vector<LoanListRow> ListLoans(Database& db, const LoanListFilter& filter);

} // namespace engine
