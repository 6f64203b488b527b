/*
 * Builds, checks and posts the loan and repayment sheets against the ledger table consume_record,
 * the account table BankType, the person table UserDoc and the contact table AddressList. Each
 * Load function reads one day's lines, limited by a DayScope, into a sheet. The Check functions
 * validate rows and the save. Each Post function runs in one transaction: it first repeats the
 * checks, then removes the loaded lines through RemoveLedgerLines, then writes every row again
 * together with its account, contact and (for repayments) loan-remainder moves. Loans and
 * repayments are linked through a repayment's TreeNodeID and the loan's Rye, so posting a loan
 * sheet must account for repayments that already exist.
 */
#include "engine/loans/LoanSheets.h"

#include "engine/Error.h"
#include "engine/ledger/DayScope.h"
#include "engine/ledger/LedgerReversal.h"
#include "engine/store/Database.h"
#include "engine/store/RecordNumber.h"
#include "engine/store/TextRules.h"

#include <map>
#include <set>

namespace engine {

namespace {

// Row indexes are zero-based and shown one-based, so index 0 gives "第1行：".
std::string lineLabel(std::size_t index)
{
    return "第" + std::to_string(index + 1) + "行：";
}

// A non-empty sheet.today replaces the system date for every month comparison.
template <typename Sheet>
std::string todayOf(const Sheet& sheet)
{
    return sheet.today.empty() ? CurrentDateText() : sheet.today;
}

// A user without advanced rights changes only days of the current month: the
// loaded day, and every row it is saved with.
template <typename Sheet>
bool crossesMonth(const Sheet& sheet, const LoggedInUser& user)
{
    // New sheets and administrators are never limited. For everyone else, the loaded day and each
    // row's trimmed date must fall in the month of today.
    if (!sheet.Modifying || user.IsAdmin) return false;
    const std::string month = MonthOfDate(todayOf(sheet));
    if (MonthOfDate(sheet.LoadedDate) != month) return true;
    for (const auto& line : sheet.lines)
        if (MonthOfDate(Trimmed(line.Rdate)) != month) return true;
    return false;
}

// An administrator gets an empty userId in the scope, which the header describes as everybody's
// lines. Anyone else is limited to his own lines.
template <typename Sheet>
DayScope scopeOf(const Sheet& sheet, const char* prefix, const LoggedInUser& user)
{
    DayScope s;
    s.prefix = prefix;
    s.date = sheet.LoadedDate;
    s.userId = user.IsAdmin ? std::string() : user.UserId;
    s.recordFilter = Trimmed(sheet.RecordIdFilter);
    return s;
}

// Only open loans are loaded for change, and so only they are taken out again.
std::string openLoansOf(const DayScope& scope, const std::string& alias = {})
{
    return scope.where(alias) + " and coalesce(" + alias + "Rye,0)<>0";
}

// Maps each BankId to its trimmed short name. The map serves both as the existence check and as
// the source of the account text in recordtype.
std::map<std::string, std::string> loadAccountNames(Database& db)
{
    std::map<std::string, std::string> accounts;
    Statement q = db.cached("select BankId,ShortName from BankType where BankId is not null");
    while (q.step()) accounts[q.text(0)] = Trimmed(q.text(1));
    return accounts;
}

// Only ids are needed: the person check tests membership only.
std::set<std::string> loadPersonIds(Database& db)
{
    std::set<std::string> people;
    Statement q = db.cached("select userid from UserDoc where userid is not null");
    while (q.step()) people.insert(q.text(0));
    return people;
}

// The account and person of a row must exist, and a user without advanced
// rights books only on himself.
void checkAccountAndPerson(const std::map<std::string, std::string>& accounts, const std::set<std::string>& people,
                           const LoggedInUser& user, std::size_t i, const std::string& bankId, const std::string& bankName,
                           const std::string& customer, const std::string& customerName)
{
    // The message falls back to the trimmed id when the row shows no account name.
    if (!accounts.count(Trimmed(bankId)))
        throw Error(lineLabel(i) + "帐户“" + (bankName.empty() ? Trimmed(bankId) : bankName) + "”不在帐户列表中");
    const std::string person = Trimmed(customer);
    // An administrator may book on any existing person; anyone else only on his own UserId.
    if (!people.count(person) || (!user.IsAdmin && person != user.UserId))
        throw Error(lineLabel(i) + "人员“" + (customerName.empty() ? person : customerName) + "”不在人员列表中");
}

// Names beside ids: a row whose account or person no longer exists shows the id.
std::string shownName(const Statement& q, int nameColumn, int idColumn)
{
    // The joins are left joins, so a null name means the account or person row is gone, and the id
    // is shown in its place.
    return q.isNull(nameColumn) ? Trimmed(q.text(idColumn)) : Trimmed(q.text(nameColumn));
}

// What the repayments of each loan have moved its remainder by (signed as stored).
constexpr const char* kRepaidSum = "coalesce((select sum(r.Rmoney) from consume_record r where r.TreeNodeID=a.recordid"
                                   " and substr(r.recordid,1,3) in ('HJR','HJC')),0)";

// What 保存 checks before the posting: the cross-month rule and an empty new sheet.
template <typename Sheet>
std::optional<std::string> checkSave(const Sheet& sheet, const LoggedInUser& user)
{
    // The cross-month rule is tested first, so a sheet that fails both checks reports the month
    // message. An empty modifying sheet is allowed: saving it removes the loaded lines.
    if (crossesMonth(sheet, user)) return std::string(CrossMonthMessage);
    if (sheet.lines.empty() && !sheet.Modifying) return std::string("没有可以保存的记录！");
    return std::nullopt;
}

// The posting repeats the save's rights checks; returns the time of the entry.
template <typename Sheet>
std::string postingTime(const Sheet& sheet, const LoggedInUser& user)
{
    // A modifying sheet's LoadedDate feeds the DayScope of the removal, so it must be a real day.
    // The cross-month rule is repeated here because posting does not depend on CheckSave having
    // been called.
    if (sheet.Modifying && !IsValidDateText(sheet.LoadedDate)) throw Error("载入的日期不正确：" + sheet.LoadedDate);
    if (crossesMonth(sheet, user)) throw Error(CrossMonthMessage);
    return sheet.nowTime.empty() ? CurrentTimeText() : sheet.nowTime;
}

// A changed sheet writes each loaded row once under its own number; any other
// number is not this sheet's (it would store a second line under it).
template <typename Sheet, typename Known>
void checkKeptNumbers(const Sheet& sheet, Known isLoaded, const char* what)
{
    // Only changed sheets are checked. A row with an empty id is new and gets a fresh number
    // later.
    if (!sheet.Modifying) return;
    std::set<std::string> kept;
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const std::string id = Trimmed(sheet.lines[i].recordid);
        // insert().second is false the second time an id appears, so two rows carrying one loaded
        // number are refused just like a number the load never showed.
        if (!id.empty() && (!isLoaded(id) || !kept.insert(id).second))
            throw Error(lineLabel(i) + what + " " + id + " 不是本次载入的记录，不能保存");
    }
}

// The account's balance with its borrowed (Borrow) or lent (Loan) total.
Statement accountUpdate(Database& db, bool borrow)
{
    // One statement moves RMoney and the Borrow or Loan total by the same signed amount. The
    // caller picks the sign: +A for a borrowing, -A for a lending, -A for an HJR repayment, +A for
    // an HJC repayment.
    return db.cached(borrow ? "update BankType set RMoney=coalesce(RMoney,0)+:amount,Borrow=coalesce(Borrow,0)+:amount"
                              " where BankId=:BankId"
                            : "update BankType set RMoney=coalesce(RMoney,0)+:amount,Loan=coalesce(Loan,0)+:amount"
                              " where BankId=:BankId");
}

void moveAccount(Statement& st, Money amount, const std::string& bankId)
{
    // The statement is cached and reused row after row, so it is reset before new values are
    // bound.
    st.reset();
    st.bind(":amount", amount).bind(":BankId", bankId).exec();
}

// What the household owes the contact (borrowing) or is owed (lending), moved by je.
Statement contactUpdate(Database& db, bool borrow, bool raise)
{
    const std::string column = borrow ? "yfye" : "ysye";
    // The caller always passes a positive je; raise alone decides the direction. Loans raise the
    // balance and repayments lower it.
    return db.cached("update AddressList set " + column + "=coalesce(" + column + ",0)" + (raise ? "+" : "-") +
                     ":je where Linkid=:Linkid");
}

void moveContact(Statement& st, Money je, const std::string& linkId)
{
    // Rows without a contact move no contact balance.
    if (IsBlank(linkId)) return;
    st.reset();
    st.bind(":je", je).bind(":Linkid", linkId).exec();
}

} // namespace

LoanMode LoanModeFromHint(std::string_view hint)
{
    // Any hint other than "borrow", an empty one included, gives Lend.
    return hint == "borrow" ? LoanMode::Borrow : LoanMode::Lend;
}

const char* LoanPrefix(LoanMode mode)
{
    return mode == LoanMode::Borrow ? "JRH" : "JCH";
}

const char* RepaymentPrefix(LoanMode mode)
{
    return mode == LoanMode::Borrow ? "HJR" : "HJC";
}

std::vector<NamedId> LoadLoanAccounts(Database& db)
{
    // Loan sheets offer the same account list as income sheets.
    return LoadSheetAccounts(db, SheetKind::Income);
}

std::vector<NamedId> LoadLoanPeople(Database& db, const LoggedInUser& user)
{
    return LoadSheetPeople(db, user);
}

// ---------------------------------------------------------------- loans

LoanSheet LoadLoanSheet(Database& db, LoanMode mode, const std::string& date, const LoggedInUser& user,
                        const std::string& recordIdFilter)
{
    LoanSheet sheet;
    sheet.mode = mode;
    sheet.LoadedDate = date;
    sheet.RecordIdFilter = Trimmed(recordIdFilter);
    // The scope is built from the sheet, so the load and a later post of the same sheet select the
    // same lines.
    const DayScope scope = scopeOf(sheet, LoanPrefix(mode), user);
    // Left joins: a loan whose account or person is gone is shown (by its id)
    // rather than hidden, since the save takes out every open loan of the scope.
    Statement q = db.cached("select a.recordid,a.Rmoney,a.Rye,a.BankId,b.ShortName,a.Rdate,a.Paydate,a.userid,a.Customer,"
                            "c.UserName,a.Linkid,d.Linkman,a.remark from consume_record a"
                            " left join BankType b on a.BankId=b.BankId left join UserDoc c on a.Customer=c.userid"
                            " left join AddressList d on a.Linkid=d.Linkid where " +
                            openLoansOf(scope, "a.") + " order by a.recordid");
    scope.bind(q);
    while (q.step()) {
        LoanLine line;
        line.recordid = q.text(0);
        const Money amount = q.money(1);
        // The stored sign of the kind is dropped: a lending stored as -500 loads as 500.
        line.Rmoney = amount < Money() ? -amount : amount;
        // The repaid part is Rmoney minus Rye. For a borrowing of 500 with Rye 300 this is 200.
        // For a lending, -500 - (-300) = -200, which loads as 200.
        const Money repaid = amount - q.money(2);
        line.repaid = repaid < Money() ? -repaid : repaid;
        line.BankId = q.text(3);
        line.BankName = shownName(q, 4, 3);
        line.Rdate = Trimmed(q.text(5));
        line.Paydate = Trimmed(q.text(6));
        line.userid = q.text(7);
        line.Customer = q.text(8);
        line.CustomerName = shownName(q, 9, 8);
        line.Linkid = Trimmed(q.text(10));
        line.Linkman = Trimmed(q.text(11));
        line.remark = Trimmed(q.text(12));
        sheet.lines.push_back(std::move(line));
    }
    // Only loans still open are found, so a fully repaid day loads as a new, empty sheet.
    sheet.Modifying = !sheet.lines.empty();
    return sheet;
}

std::string NoLoansMessage(const std::string& date)
{
    return date + " 您没有录入任何记录；或欠款已经还清，不能修改。";
}

std::optional<LineProblem> CheckLoanLine(const LoanLine& line)
{
    // A missing amount and a zero amount both count as not filled in.
    if (!line.Rmoney || line.Rmoney->isZero()) return LineProblem{"请填写借款金额！", SheetColumn::Amount};
    // A loan is stored with the sign of its kind and loaded as its size, so a
    // negative amount would flip its effects at the next change.
    if (*line.Rmoney < Money()) return LineProblem{"借款金额不能为负数！", SheetColumn::Amount};
    if (IsBlank(line.BankId)) return LineProblem{"请选择帐户！", SheetColumn::Account};
    // Both dates are trimmed before validation, and the posting trims them again before storing.
    if (IsBlank(line.Rdate) || !IsValidDateText(Trimmed(line.Rdate))) return LineProblem{"请选择日期！", SheetColumn::Date};
    if (IsBlank(line.Paydate) || !IsValidDateText(Trimmed(line.Paydate)))
        return LineProblem{"请选择计划还款日期！", SheetColumn::PayDate};
    if (IsBlank(line.Customer)) return LineProblem{"请选择人员！", SheetColumn::Person};
    return std::nullopt;
}

std::optional<std::string> CheckLoanSave(const LoanSheet& sheet, const LoggedInUser& user)
{
    return checkSave(sheet, user);
}

std::vector<std::string> PostLoanSheet(Database& db, const LoanSheet& sheet, const LoggedInUser& user)
{
    // The rights and time are settled before the transaction opens.
    const std::string time = postingTime(sheet, user);
    const bool borrow = sheet.mode == LoanMode::Borrow;
    const char* prefix = LoanPrefix(sheet.mode);

    // Every write below up to commit belongs to this transaction. Any Error thrown before commit
    // leaves it uncommitted.
    Transaction tx(db);
    const auto accounts = loadAccountNames(db);
    const auto people = loadPersonIds(db);
    // All rows are checked before anything is removed or written, so one bad row stops the whole
    // sheet.
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const LoanLine& line = sheet.lines[i];
        if (auto problem = CheckLoanLine(line)) throw Error(lineLabel(i) + problem->message);
        checkAccountAndPerson(accounts, people, user, i, line.BankId, line.BankName, line.Customer, line.CustomerName);
    }

    // The loans the load showed, with what their repayments moved them by.
    std::map<std::string, Money> loaded;
    const DayScope scope = scopeOf(sheet, prefix, user);
    // The map is filled only for a modifying sheet. A new sheet has no loaded numbers, and
    // checkKeptNumbers returns at once for it.
    if (sheet.Modifying) {
        Statement q = db.cached(std::string("select a.recordid,") + kRepaidSum + " from consume_record a where " +
                                openLoansOf(scope, "a."));
        scope.bind(q);
        while (q.step()) loaded[q.text(0)] = q.money(1);
    }
    // After this check every non-empty id is a key of loaded, so the loaded[id] lookups below
    // never add entries.
    checkKeptNumbers(sheet, [&loaded](const std::string& id) { return loaded.count(id) > 0; }, "借款单");
    // A loan with repayments stays, at least as large as its repaid part: its
    // repayments would lose their loan.
    std::set<std::string> kept;
    // Rmoney is known to hold a value here, because CheckLoanLine passed for every row above.
    for (std::size_t i = 0; sheet.Modifying && i < sheet.lines.size(); ++i) {
        const std::string id = Trimmed(sheet.lines[i].recordid);
        if (id.empty()) continue;
        kept.insert(id);
        const Money repaid = loaded[id] < Money() ? -loaded[id] : loaded[id];
        // Example: a borrowing whose repayments total -200 may be lowered to 200 but not to 199.
        if (*sheet.lines[i].Rmoney < repaid)
            throw Error(lineLabel(i) + "借款单 " + id + " 已还款 " + repaid.format() + "，借款金额不能小于已还款金额");
    }
    // A loaded loan missing from the sheet is deleted by the removal below, which would orphan its
    // repayments.
    for (const auto& [id, repaid] : loaded)
        if (!repaid.isZero() && !kept.count(id)) throw Error("借款单 " + id + " 已有还款记录，不能删除");

    // The removal uses the same open-loan scope as the load, so closed loans of the day are never
    // touched.
    if (sheet.Modifying) RemoveLedgerLines(db, {openLoansOf(scope), [&scope](Statement& st) { scope.bind(st); }});

    Statement ins = db.cached("insert into consume_record(recordid,recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,Rtime,"
                              "Paydate,TreeNodeID,Rye,Linkid) values(:recordid,:recordtype,:rmoney,:BankId,:remark,:userid,"
                              ":Customer,:rdate,:rtime,:Paydate,' ',:rye,:Linkid)");
    Statement bank = accountUpdate(db, borrow);
    Statement contact = contactUpdate(db, borrow, true);
    std::vector<std::string> numbers;
    for (const auto& line : sheet.lines) {
        // Only a modifying sheet keeps numbers. On a new sheet any recordid is ignored and a fresh
        // number is drawn.
        std::string number = sheet.Modifying ? Trimmed(line.recordid) : std::string();
        // The repaid movement is read before a new number is drawn, so new rows get 0.
        const Money repaidMove = number.empty() ? Money() : loaded[number];
        if (number.empty()) number = NextRecordNumber(db, prefix);
        const Money amount = *line.Rmoney;
        const Money signedAmount = borrow ? amount : -amount;
        const std::string bankId = Trimmed(line.BankId);
        // at() cannot fail here: checkAccountAndPerson already confirmed every trimmed BankId is
        // in the map.
        const std::string shortName = accounts.at(bankId);
        const std::string linkId = BlankIfEmpty(Trimmed(line.Linkid));
        ins.reset();
        ins.bind(":recordid", number)
            .bind(":recordtype", borrow ? "借入:借入到" + shortName : "借出:从" + shortName + "借出")
            .bind(":rmoney", signedAmount).bind(":BankId", bankId).bind(":remark", WithTrailingBlank(line.remark))
            .bind(":userid", user.UserId).bind(":Customer", Trimmed(line.Customer)).bind(":rdate", Trimmed(line.Rdate))
            .bind(":rtime", time).bind(":Paydate", Trimmed(line.Paydate)).bind(":rye", signedAmount + repaidMove)
            .bind(":Linkid", linkId).exec();
        moveAccount(bank, signedAmount, bankId);
        // The contact is raised by the unsigned amount in both modes; contactUpdate picks the yfye
        // or ysye column.
        moveContact(contact, amount, linkId);
        numbers.push_back(std::move(number));
    }
    tx.commit();
    return numbers;
}

// ----------------------------------------------------------- repayments

std::vector<OpenLoan> LoadOpenLoans(Database& db, const std::string& prefix, const LoggedInUser& user)
{
    // Only the two loan prefixes are accepted before the prefix is placed into the condition.
    if (prefix != "JRH" && prefix != "JCH") throw Error("未知的借款单类型：" + prefix);
    std::vector<OpenLoan> loans;
    Statement q = db.cached(std::string("select a.recordid,a.Rdate,a.recordtype,a.Rye,b.ShortName,a.userid,c.UserName,"
                                        "d.Linkman,a.remark,a.BankId,a.Customer from consume_record a"
                                        " left join AddressList d on a.Linkid=d.Linkid left join BankType b on a.BankId=b.BankId"
                                        " left join UserDoc c on a.Customer=c.userid"
                                        " where ") + PrefixRangeCondition("a.recordid", prefix) +
                            " and coalesce(a.Rye,0)<>0" +
                            (user.IsAdmin ? "" : " and a.userid=:userid") + " order by a.recordid");
    // The user parameter is bound only when its condition was added to the text.
    if (!user.IsAdmin) q.bind(":userid", user.UserId);
    while (q.step()) {
        OpenLoan loan;
        loan.recordid = q.text(0);
        loan.Rdate = Trimmed(q.text(1));
        loan.recordtype = Trimmed(q.text(2));
        loan.Rye = q.money(3);
        // The fallback columns are the ids selected last: BankId for the account and Customer for
        // the person.
        loan.BankName = shownName(q, 4, 9);
        loan.userid = q.text(5);
        loan.CustomerName = shownName(q, 6, 10);
        loan.Linkman = Trimmed(q.text(7));
        loan.remark = Trimmed(q.text(8));
        loans.push_back(std::move(loan));
    }
    return loans;
}

RepaymentSheet PickLoansForRepayment(Database& db, LoanMode mode, const std::vector<std::string>& loanIds,
                                     const std::string& date)
{
    RepaymentSheet sheet;
    sheet.mode = mode;
    // An empty choice returns an empty sheet instead of running "in ()".
    if (loanIds.empty()) return sheet;
    // The chosen numbers are bound one by one; the list's length varies, so the
    // statement is not kept in the cache.
    std::string in;
    // For three ids this builds ":id0,:id1,:id2".
    for (std::size_t i = 0; i < loanIds.size(); ++i) in += (i ? ",:id" : ":id") + std::to_string(i);
    Statement q = db.prepare("select a.recordid,a.Rye,a.BankId,b.ShortName,a.userid,a.Customer,c.UserName,a.Linkid,d.Linkman,"
                             "a.remark from consume_record a left join BankType b on a.BankId=b.BankId"
                             " left join UserDoc c on a.Customer=c.userid left join AddressList d on a.Linkid=d.Linkid"
                             " where substr(a.recordid,1,3)=:prefix and coalesce(a.Rye,0)<>0 and a.recordid in (" +
                             in + ") order by a.recordid");
    // The prefix and Rye conditions drop ids of the other kind and loans that are already closed.
    q.bind(":prefix", LoanPrefix(mode));
    for (std::size_t i = 0; i < loanIds.size(); ++i) q.bind(":id" + std::to_string(i), Trimmed(loanIds[i]));
    while (q.step()) {
        RepaymentLine line;
        line.LoanId = q.text(0);
        line.outstanding = q.money(1);
        // The row starts with the whole outstanding amount as a size: a lending with Rye -300
        // gives 300.
        line.Rmoney = line.outstanding < Money() ? -line.outstanding : line.outstanding;
        line.BankId = q.text(2);
        line.BankName = shownName(q, 3, 2);
        line.Rdate = date;
        line.userid = q.text(4);
        line.Customer = q.text(5);
        line.CustomerName = shownName(q, 6, 5);
        line.Linkid = Trimmed(q.text(7));
        line.Linkman = Trimmed(q.text(8));
        line.remark = Trimmed(q.text(9));
        sheet.lines.push_back(std::move(line));
    }
    return sheet;
}

RepaymentSheet LoadRepaymentSheet(Database& db, LoanMode mode, const std::string& date, const LoggedInUser& user,
                                  const std::string& recordIdFilter)
{
    RepaymentSheet sheet;
    sheet.mode = mode;
    sheet.LoadedDate = date;
    sheet.RecordIdFilter = Trimmed(recordIdFilter);
    // Every repayment of the day in scope is loaded, not only open ones, since repayments carry no
    // Rye.
    const DayScope scope = scopeOf(sheet, RepaymentPrefix(mode), user);
    Statement q = db.cached("select a.recordid,a.TreeNodeID,a.Rmoney,a.BankId,b.ShortName,a.Rdate,a.userid,a.Customer,"
                            "c.UserName,a.Linkid,d.Linkman,a.remark from consume_record a"
                            " left join BankType b on a.BankId=b.BankId left join UserDoc c on a.Customer=c.userid"
                            " left join AddressList d on a.Linkid=d.Linkid where " +
                            scope.where("a.") + " order by a.recordid");
    scope.bind(q);
    while (q.step()) {
        RepaymentLine line;
        line.recordid = q.text(0);
        // A row's loan reference is its TreeNodeID; outstanding stays 0 because loaded rows are
        // checked at posting time.
        line.LoanId = Trimmed(q.text(1));
        const Money amount = q.money(2);
        line.Rmoney = amount < Money() ? -amount : amount;
        line.BankId = q.text(3);
        line.BankName = shownName(q, 4, 3);
        line.Rdate = Trimmed(q.text(5));
        line.userid = q.text(6);
        line.Customer = q.text(7);
        line.CustomerName = shownName(q, 8, 7);
        line.Linkid = Trimmed(q.text(9));
        line.Linkman = Trimmed(q.text(10));
        line.remark = Trimmed(q.text(11));
        sheet.lines.push_back(std::move(line));
    }
    sheet.Modifying = !sheet.lines.empty();
    return sheet;
}

std::string NoRepaymentsMessage(const std::string& date)
{
    return date + " 您没有录入任何借款记录。";
}

bool AcceptsRepaymentAmount(const RepaymentLine& line, Money typed, bool modifying)
{
    // A negative amount is never accepted. In a modifying sheet any other amount passes, because
    // the loaded repayments are given back before the post checks the loan.
    if (typed < Money()) return false;
    if (modifying) return true;
    // Example: outstanding -300 accepts 300 and refuses 350.
    const Money owed = line.outstanding < Money() ? -line.outstanding : line.outstanding;
    return typed <= owed;
}

std::optional<LineProblem> CheckRepaymentLine(const RepaymentLine& line)
{
    // A row with an amount but no loan passes this check; PostRepaymentSheet refuses it
    // separately.
    if (IsBlank(line.LoanId) && !line.Rmoney) return LineProblem{"请选择借款单！", SheetColumn::Category};
    if (!line.Rmoney || line.Rmoney->isZero()) return LineProblem{"请填写还款金额！", SheetColumn::Amount};
    if (*line.Rmoney < Money()) return LineProblem{"还款金额不能为负数！", SheetColumn::Amount};
    if (IsBlank(line.Rdate) || !IsValidDateText(Trimmed(line.Rdate))) return LineProblem{"请选择日期！", SheetColumn::Date};
    return std::nullopt;
}

bool IsDroppableRepaymentLine(const RepaymentLine& line)
{
    // A row with a blank LoanId is dropped, whatever amount it carries.
    return IsBlank(line.LoanId);
}

std::optional<std::string> CheckRepaymentSave(const RepaymentSheet& sheet, const LoggedInUser& user)
{
    return checkSave(sheet, user);
}

std::vector<std::string> PostRepaymentSheet(Database& db, const RepaymentSheet& sheet, const LoggedInUser& user)
{
    const std::string time = postingTime(sheet, user);
    const bool borrow = sheet.mode == LoanMode::Borrow;
    const char* prefix = RepaymentPrefix(sheet.mode);

    Transaction tx(db);
    const auto accounts = loadAccountNames(db);
    const auto people = loadPersonIds(db);
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const RepaymentLine& line = sheet.lines[i];
        // This check is needed because CheckRepaymentLine lets a blank LoanId through when an
        // amount is set.
        if (IsBlank(line.LoanId)) throw Error(lineLabel(i) + "请选择借款单！");
        if (auto problem = CheckRepaymentLine(line)) throw Error(lineLabel(i) + problem->message);
        checkAccountAndPerson(accounts, people, user, i, line.BankId, line.BankName, line.Customer, line.CustomerName);
    }

    const DayScope scope = scopeOf(sheet, prefix, user);
    std::set<std::string> loaded;
    if (sheet.Modifying) {
        // The same scope as LoadRepaymentSheet, so the loaded numbers match what the sheet showed.
        Statement q = db.cached("select a.recordid from consume_record a where " + scope.where("a."));
        scope.bind(q);
        while (q.step()) loaded.insert(q.text(0));
    }
    checkKeptNumbers(sheet, [&loaded](const std::string& id) { return loaded.count(id) > 0; }, "还款单");

    // Gives the loans back what the loaded repayments took, and takes those out.
    if (sheet.Modifying) RemoveLedgerLines(db, {scope.where(), [&scope](Statement& st) { scope.bind(st); }});

    Statement loanOf = db.cached("select Rye,userid from consume_record where recordid=:loan");
    Statement ins = db.cached("insert into consume_record(recordid,recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,Rtime,"
                              "TreeNodeID,Linkid) values(:recordid,:recordtype,:rmoney,:BankId,:remark,:userid,:Customer,"
                              ":rdate,:rtime,:TreeNodeID,:Linkid)");
    Statement bank = accountUpdate(db, borrow);
    Statement rest = db.cached("update consume_record set Rye=coalesce(Rye,0)+:amount where recordid=:loan");
    Statement contact = contactUpdate(db, borrow, false);
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const RepaymentLine& line = sheet.lines[i];
        const std::string loanId = Trimmed(line.LoanId);
        const Money amount = *line.Rmoney;
        // The loan as it stands now: after the loaded repayments were given
        // back and the rows above were written.
        if (loanId.substr(0, 3) != LoanPrefix(sheet.mode))
            throw Error(lineLabel(i) + "借款单 " + loanId + (borrow ? " 不是借入单" : " 不是借出单"));
        loanOf.reset();
        loanOf.bind(":loan", loanId);
        if (!loanOf.step()) throw Error(lineLabel(i) + "借款单 " + loanId + " 不存在");
        const Money rye = loanOf.money(0);
        const std::string recorder = loanOf.text(1);
        // The read is finished before the same loan row is updated below.
        loanOf.reset();
        if (!user.IsAdmin && recorder != user.UserId) throw Error(lineLabel(i) + "借款单 " + loanId + " 不是您录入的借款");
        // Rye is positive for a borrowing and negative for a lending, so owed is the remainder as
        // a size. Rye is re-read for each row, so two rows on one loan together cannot exceed it:
        // with 300 owed, rows of 200 and 150 fail on the second.
        const Money owed = borrow ? rye : -rye;
        if (owed < amount)
            throw Error(lineLabel(i) + "借款单 " + loanId + " 尚欠 " + (owed < Money() ? Money() : owed).format() +
                        "，还款金额 " + amount.format() + " 超出欠款");

        std::string number = sheet.Modifying ? Trimmed(line.recordid) : std::string();
        if (number.empty()) number = NextRecordNumber(db, prefix);
        // A borrowing's repayment leaves the account (-A); a lending's repayment comes in (+A).
        const Money signedAmount = borrow ? -amount : amount;
        const std::string bankId = Trimmed(line.BankId);
        const std::string shortName = accounts.at(bankId);
        const std::string linkId = BlankIfEmpty(Trimmed(line.Linkid));
        ins.reset();
        ins.bind(":recordid", number)
            .bind(":recordtype", borrow ? "借入还款:从" + shortName + "还出" : "借出还款:还入到" + shortName)
            .bind(":rmoney", signedAmount).bind(":BankId", bankId).bind(":remark", WithTrailingBlank(line.remark))
            .bind(":userid", user.UserId).bind(":Customer", Trimmed(line.Customer)).bind(":rdate", Trimmed(line.Rdate))
            .bind(":rtime", time).bind(":TreeNodeID", loanId).bind(":Linkid", linkId).exec();
        moveAccount(bank, signedAmount, bankId);
        rest.reset();
        // The same signed amount moves Rye towards 0: a borrowing with Rye 300 repaid by 100
        // becomes 200, and a lending at -300 becomes -200.
        rest.bind(":amount", signedAmount).bind(":loan", loanId).exec();
        // The contact balance is lowered by the unsigned amount, since contactUpdate was built
        // with raise false.
        moveContact(contact, amount, linkId);
        numbers.push_back(std::move(number));
    }
    tx.commit();
    return numbers;
}

} // namespace engine
