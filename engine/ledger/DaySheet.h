// Day sheets of expenses (XFH) and income (SRH): the lists a sheet offers,
// loading a stored day for change, the checks of a line and of a save, the
// budget check, and PostDaySheet, which writes a sheet into the ledger and
// brings every stored balance along in one transaction.
//
// A window gathers its state into a DaySheet and calls these functions; it
// keeps no SQL and no balance arithmetic of its own. Names on screen (account
// short name, person name, category caption) travel beside the ids, which are
// what is stored.
//
// Balance effects of one line of amount a (the reversal of a loaded day undoes
// exactly these, summed per key):
//   expense: BankType.RMoney - a; ZCbudget.UseJe + a (month, category, person);
//            TypeId set: fixedsz.Rye - a, AddressList.yfye - a;
//            usuf: AddressList.ufye + a, line Rye = a - used prepayment;
//            stock line: Stockpile.cbje + a, kcje + a / (1 - mlv/100).
//   income:  BankType.RMoney + a; TypeId set: fixedsz.Rye - a,
//            AddressList.ysye - a; usuf: AddressList.usye + a;
//            stock line: Stockpile.cbje - a * (1 - mlv/100), kcje - a.
#pragma once
#include "engine/shell/Session.h"
#include "engine/store/Money.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Database;

enum class SheetKind { Expense, Income };

// "XFH" or "SRH".
const char* SheetPrefix(SheetKind kind);

// One line of a day sheet. Ids are what is stored; the names beside them are
// what the sheet shows.
struct DaySheetLine {
    std::string recordid;      // empty for a new line; the stored number of a loaded line
    std::string recordtype;    // category caption
    std::string TypeId;        // payable/receivable (fixedsz) the line settles; blank normally
    std::optional<Money> Rmoney; // no value: nothing typed yet
    std::string BankId;        // account id (BankType.BankId)
    std::string BankName;      // account short name, as shown
    std::string Rdate;         // "yyyy-mm-dd"
    std::string userid;        // recorder (filled by the posting with the running user)
    std::string Customer;      // person id (UserDoc.userid)
    std::string CustomerName;  // person name, as shown
    std::string Linkman;       // contact name (hidden in this edition)
    std::string TreeNodeID;    // category id
    std::string remark;
    std::string Stockid;       // stock item linked to the category; blank when none
    int mlv = 0;               // margin percent of that stock item
    std::string Linkid;        // contact id; blank when none
    std::string piaohao;       // ticket number
    bool usuf = false;         // the line is a prepayment
    std::string djbh;          // goods voucher that produced the line; blank for hand-made lines
};

struct DaySheet {
    SheetKind kind = SheetKind::Expense;
    bool Modifying = false;        // loaded for change: posting first reverses LoadedDate
    std::string LoadedDate;        // "yyyy-mm-dd", the day that was loaded
    std::string RecordIdFilter;    // empty, or the one record that was loaded
    std::vector<DaySheetLine> lines;
    // Clock of the entry; empty means the system clock. Tests set them.
    std::string today;             // "yyyy-mm-dd"
    std::string nowTime;           // "hh:mm:ss"
};

// An entry of a name list that carries an id.
struct NamedId {
    std::string id;
    std::string name;
};

// Accounts a sheet offers, ordered by short name: payable accounts for an
// expense sheet, every account for an income sheet.
std::vector<NamedId> LoadSheetAccounts(Database& db, SheetKind kind);
// People a sheet offers, ordered by login code: everybody for a user with
// advanced rights, the user alone otherwise.
std::vector<NamedId> LoadSheetPeople(Database& db, const LoggedInUser& user);
// "当前没有可用的帐户，请设置帐户并设置为可支付。", shown when the account list is empty.
extern const char* const NoUsableAccountMessage;

// The stored lines of one day of the kind, for change: lines the user recorded
// (everybody's for advanced rights), limited to recordIdFilter when it is set,
// in record-number order. The result is Modifying when at least one line was
// found; otherwise it is a new sheet and NoLinesMessage() says why.
DaySheet LoadDaySheet(Database& db, SheetKind kind, const std::string& date, const LoggedInUser& user,
                      const std::string& recordIdFilter = {});
// "2024-05-01 您没有录入任何支出记录。" (收入 for income).
std::string NoLinesMessage(SheetKind kind, const std::string& date);

// Column a check points at, so that the window can select it.
enum class SheetColumn { None, Category, Amount, Account, Date, Person, PayDate };

struct LineProblem {
    std::string message;
    SheetColumn column = SheetColumn::None;
};

// The checks a line passes before it is stored in the sheet, in their order;
// the first that fails is returned ("请填写支出类型！", "请填写支出金额！",
// "请选择帐户！", "请选择日期！", "请选择人员！"; income: "请填写收入类型！",
// "请填写收入金额！"). The date must also be a real day "yyyy-mm-dd".
std::optional<LineProblem> CheckDaySheetLine(SheetKind kind, const DaySheetLine& line);
// A stored line without a category id is dropped from the sheet at once.
bool IsDroppableLine(const DaySheetLine& line);

// The cross-month message for users without advanced rights.
extern const char* const CrossMonthMessage;

// The checks of 保存 before the budget: voucher lines, the cross-month rule,
// an empty new sheet, a blank account or person on any line. Returns the first
// message, or nothing when the sheet may be saved. Every line is looked at,
// not only the one under the cursor: a loaded voucher line anywhere stops the
// save, and a user without advanced rights may neither change a loaded day of
// another month nor move a loaded line into one.
std::optional<std::string> CheckDaySheetSave(const DaySheet& sheet, const LoggedInUser& user);
// The checks the posting makes on every line against the stored accounts and
// people ("第1行：帐户“...”不在帐户列表中" and the like); throws Error naming the
// first line that fails. A window runs it before the budget question.
void CheckDaySheetLines(Database& db, const DaySheet& sheet, const LoggedInUser& user);

// The budget check of an expense sheet (income sheets have none).
enum class BudgetOutcome { Ok, Warn, Block };

struct BudgetFinding {
    int line = 0;               // index into sheet.lines
    BudgetOutcome outcome = BudgetOutcome::Ok;
    Money available;            // BdgJe - UseJe of the budget row
    std::string availableText;  // written plainly: "120", "99.5", "-3"
    // The full text to show: the question for Warn (answer Yes/No), the
    // refusal for Block.
    std::string message;
};

struct BudgetCheck {
    std::vector<BudgetFinding> findings; // one per line that goes beyond its budget
    bool blocked() const;                // some line is refused
    bool needsQuestion() const;          // some line asks whether to save
};

// Each line is compared on its own with what is left of its budget row
// (month, category, person); lines of one sheet are not added up.
BudgetCheck CheckBudget(Database& db, const DaySheet& sheet);

// Posts the sheet: when Modifying, reverses and deletes the stored lines of
// LoadedDate (of this user, or everybody's for advanced rights; only
// RecordIdFilter when set), then writes every line with all its effects.
// Modified lines keep their numbers; new ones draw the next number of the
// kind's prefix. Everything runs in one transaction (a savepoint inside a
// caller's transaction): any failure throws Error and leaves no line, balance
// or record number changed. Returns the record numbers written, in sheet order.
std::vector<std::string> PostDaySheet(Database& db, const DaySheet& sheet, const LoggedInUser& user);

} // namespace engine
