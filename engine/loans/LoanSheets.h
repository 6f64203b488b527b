// Loans and their repayment: money a household member borrowed (JRH) or lent
// (JCH), and the repayments against them (HJR pays back a borrowing, HJC
// collects a lending). A loan is one ledger line whose Rye is what is still
// owed; a repayment is one ledger line whose TreeNodeID names its loan. The
// loan and repayment sheets gather their rows into the structs below and call
// these functions; the window keeps no SQL and no balance arithmetic.
//
// Stored loan line (amount A > 0 as typed, R = the part already repaid):
//   borrowing JRH: Rmoney +A, Rye A - R, recordtype "借入:借入到" + account;
//   lending   JCH: Rmoney -A, Rye -A + R, recordtype "借出:从" + account + "借出";
//   BankId, Customer (person id), userid (recorder), Rdate, rtime, Paydate,
//   remark + " ", TreeNodeID " ", Linkid (contact id or " ").
// Balances moved by one loan of A (account K, contact C when Linkid is set):
//   borrowing: K.RMoney +A, K.Borrow +A, C.yfye +A;
//   lending:   K.RMoney -A, K.Loan -A,   C.ysye +A.
// Stored repayment line (amount A > 0) on loan L:
//   HJR: Rmoney -A, recordtype "借入还款:从" + account + "还出";
//   HJC: Rmoney +A, recordtype "借出还款:还入到" + account;
//   TreeNodeID = L's recordid; Rye and Paydate are not written.
// Balances moved by one repayment of A:
//   HJR: K.RMoney -A, K.Borrow -A, L.Rye -A, C.yfye -A;
//   HJC: K.RMoney +A, K.Loan +A,   L.Rye +A, C.ysye -A.
// A loan is open while its Rye is not 0. Taking lines out again (a modified
// day, a deleted person) goes through RemoveLedgerLines, the one inverse of
// every kind of line.
#pragma once
#include "engine/ledger/DaySheet.h"
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

// Borrowing (the menu hint "borrow") or lending (every other hint, "loan").
enum class LoanMode { Borrow = 1, Lend = 2 };
LoanMode LoanModeFromHint(std::string_view hint);
const char* LoanPrefix(LoanMode mode);      // "JRH" / "JCH"
const char* RepaymentPrefix(LoanMode mode); // "HJR" / "HJC"

// Accounts a loan or repayment sheet offers: every account, by short name.
std::vector<NamedId> LoadLoanAccounts(Database& db);
// People the sheets offer, by login code: everybody for an administrator
// (IsAdmin), the user alone otherwise.
std::vector<NamedId> LoadLoanPeople(Database& db, const LoggedInUser& user);

// ---------------------------------------------------------------- loans

struct LoanLine {
    std::string recordid;          // empty for a new row; the stored number of a loaded one
    std::optional<Money> Rmoney;   // the positive amount; no value: nothing typed yet
    Money repaid;                  // the part already repaid (loaded rows); 0 for a new row
    std::string BankId;            // account id
    std::string BankName;          // account short name, as shown
    std::string Rdate;             // "yyyy-mm-dd"
    std::string Paydate;           // planned repayment day, "yyyy-mm-dd"
    std::string userid;            // recorder of a loaded line
    std::string Customer;          // person id
    std::string CustomerName;      // person name, as shown
    std::string Linkid;            // contact id; blank when none (carried through unchanged)
    std::string Linkman;           // contact name, as shown
    std::string remark;
};

struct LoanSheet {
    LoanMode mode = LoanMode::Borrow;
    bool Modifying = false;        // loaded for change: posting first removes the loaded loans
    std::string LoadedDate;        // "yyyy-mm-dd"
    std::string RecordIdFilter;    // empty, or the one loan that was loaded
    std::vector<LoanLine> lines;
    std::string today;             // empty: the system clock ("yyyy-mm-dd")
    std::string nowTime;           // empty: the system clock ("hh:mm:ss")
};

// The open loans (Rye not 0) of the mode recorded on date: the user's own, or
// everybody's for an administrator; only recordIdFilter when set; by record
// number. Modifying when any was found.
LoanSheet LoadLoanSheet(Database& db, LoanMode mode, const std::string& date, const LoggedInUser& user,
                        const std::string& recordIdFilter = {});
// "2024-05-01 您没有录入任何记录；或欠款已经还清，不能修改。"
std::string NoLoansMessage(const std::string& date);

// The row checks, in order: "请填写借款金额！" (empty or 0), "借款金额不能为负数！"
// (a loan is stored with its kind's sign and loaded as its size, so a negative
// amount would flip at the next change), "请选择帐户！", "请选择日期！",
// "请选择计划还款日期！" (column PayDate), "请选择人员！"; dates must be real days.
std::optional<LineProblem> CheckLoanLine(const LoanLine& line);
// Before posting: the cross-month rule for users who are not administrators
// (CrossMonthMessage) and "没有可以保存的记录！" for an empty new sheet.
std::optional<std::string> CheckLoanSave(const LoanSheet& sheet, const LoggedInUser& user);

// Posts the sheet in one transaction: when Modifying, removes exactly the
// loans the load showed (with every balance they moved), then writes each row
// as a loan line with its balances. Loaded rows keep their numbers, new rows
// draw the next JRH/JCH number. A loaded loan that already has repayments
// can neither be left out of the sheet nor lowered below its repaid part
// (its repayments would lose their loan); such a save is refused with Error.
// A row of a changed sheet may carry only a number the load showed, once.
// The account and person must exist; a user without advanced rights books
// only on himself. Returns the numbers written, in sheet order.
std::vector<std::string> PostLoanSheet(Database& db, const LoanSheet& sheet, const LoggedInUser& user);

// ----------------------------------------------------------- repayments

// An open loan offered for repayment (the document picker's row).
struct OpenLoan {
    std::string recordid;
    std::string Rdate;
    std::string recordtype;
    Money Rye;                     // outstanding, signed as stored (lending: negative)
    std::string BankName;
    std::string userid;
    std::string CustomerName;
    std::string Linkman;
    std::string remark;
};

// The open loans of the prefix ("JRH" or "JCH") the user may repay: the
// user's own, everybody's for an administrator; by record number.
std::vector<OpenLoan> LoadOpenLoans(Database& db, const std::string& prefix, const LoggedInUser& user);

struct RepaymentLine {
    std::string recordid;          // empty for a new row; the stored number of a loaded one
    std::string LoanId;            // the loan repaid (stored as TreeNodeID)
    std::optional<Money> Rmoney;   // the positive amount
    Money outstanding;             // after a pick: the loan's signed Rye; loaded rows: 0
    std::string BankId;            // the loan's account
    std::string BankName;
    std::string Rdate;             // "yyyy-mm-dd"
    std::string userid;
    std::string Customer;          // person id (the loan's)
    std::string CustomerName;
    std::string Linkid;
    std::string Linkman;
    std::string remark;
};

struct RepaymentSheet {
    LoanMode mode = LoanMode::Borrow;
    bool Modifying = false;
    std::string LoadedDate;
    std::string RecordIdFilter;
    std::vector<RepaymentLine> lines;
    std::string today;
    std::string nowTime;
};

// A new sheet with one row per chosen open loan (ids that are not open loans
// of the mode are left out): the whole outstanding amount, dated date, the
// loan's account, person, contact and remark.
RepaymentSheet PickLoansForRepayment(Database& db, LoanMode mode, const std::vector<std::string>& loanIds,
                                     const std::string& date);
// The repayments of the mode recorded on date (the user's own, everybody's
// for an administrator; only recordIdFilter when set).
RepaymentSheet LoadRepaymentSheet(Database& db, LoanMode mode, const std::string& date, const LoggedInUser& user,
                                  const std::string& recordIdFilter = {});
// "2024-05-01 您没有录入任何借款记录。"
std::string NoRepaymentsMessage(const std::string& date);

// Whether a typed amount may replace the row's amount: in a new sheet only up
// to what the loan still owes; in a modifying sheet any amount (the save
// checks it against the loan after giving back the loaded repayments).
bool AcceptsRepaymentAmount(const RepaymentLine& line, Money typed, bool modifying);
// The row checks: "请选择借款单！" (no loan and no amount), "请填写还款金额！"
// (empty or 0), "还款金额不能为负数！", "请选择日期！". A negative typed amount is
// never accepted.
std::optional<LineProblem> CheckRepaymentLine(const RepaymentLine& line);
// A row without a loan reference is dropped from the sheet at once.
bool IsDroppableRepaymentLine(const RepaymentLine& line);
std::optional<std::string> CheckRepaymentSave(const RepaymentSheet& sheet, const LoggedInUser& user);

// Posts the sheet in one transaction: when Modifying, gives back and removes
// exactly the loaded repayments, then writes each row with its balances and
// moves its loan's Rye towards 0. Every written row gets a number (loaded rows
// keep theirs, new rows draw the next HJR/HJC number). A row whose loan does
// not exist, is of the other kind, or owes less than the amount (after giving
// back the loaded repayments and taking the rows above) is refused with Error
// naming the loan; so is a loan another user recorded, for a user without
// advanced rights. Returns the numbers written, in sheet order.
std::vector<std::string> PostRepaymentSheet(Database& db, const RepaymentSheet& sheet, const LoggedInUser& user);

} // namespace engine
