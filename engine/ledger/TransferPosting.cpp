/*
 * Posts the transfer sheet. A transfer between two accounts is stored as a pair of BCK lines in
 * consume_record: an outgoing line of minus the amount on the source account and an incoming line
 * of plus it on the target, each pointing at the other through TypeId. A load shows only the
 * incoming line of each pair in the day scope. Saving a loaded day first hands exactly those pairs
 * to RemoveLedgerLines, which moves the account balances back, and then writes the sheet's lines
 * anew. PostTransferSheet repeats the checks of CheckTransferLine and CheckTransferSave inside its
 * transaction, and every line is checked before the first write.
 */
#include "engine/ledger/TransferPosting.h"

#include "engine/Error.h"
#include "engine/ledger/DayScope.h"
#include "engine/ledger/LedgerReversal.h"
#include "engine/store/TextRules.h"
#include "engine/store/Database.h"
#include "engine/store/RecordNumber.h"

#include <map>

namespace engine {

const char* const TooFewAccountsMessage = "当前还没有银行账户信息，请先添加银行帐户！";

namespace {

// The scope covers the BCK lines of the loaded date; an admin's scope carries an empty user id,
// anyone else's carries their own.
DayScope scopeOf(const TransferSheet& sheet, const LoggedInUser& user)
{
    DayScope s;
    s.prefix = "BCK";
    s.date = sheet.LoadedDate;
    s.userId = user.IsAdmin ? std::string() : user.UserId;
    s.recordFilter = Trimmed(sheet.RecordIdFilter);
    s.filterMatchesPartner = true;
    return s;
}

// Only a non-admin editing a loaded day is held to the current month. The loaded date and every
// line's date must fall in the month of today (sheet.today when set, else the clock): with today
// 2026-12-13, a line dated 2026-11-30 gives true.
bool crossesMonth(const TransferSheet& sheet, const LoggedInUser& user)
{
    if (!sheet.Modifying || user.IsAdmin) return false;
    const std::string month = MonthOfDate(sheet.today.empty() ? CurrentDateText() : sheet.today);
    if (MonthOfDate(sheet.LoadedDate) != month) return true;
    for (const auto& line : sheet.lines)
        if (MonthOfDate(Trimmed(line.Rdate)) != month) return true;
    return false;
}

// Rows are counted from 1 for the person reading the message: index 0 gives "第1行：".
std::string lineLabel(std::size_t index)
{
    return "第" + std::to_string(index + 1) + "行：";
}

// A load shows the incoming line (positive amount) of each pair in the scope.
std::string shownLines(const DayScope& scope)
{
    return "a.Rmoney>0 and " + scope.where("a.");
}

// What a save of a loaded day takes back: exactly the pairs its load showed,
// each shown line with the partner it points at (and that points back).
LineSelection loadedPairs(const DayScope& scope)
{
    // A partner is taken only when the TypeId links run both ways. The "in" test makes any
    // duplicate from the union all harmless.
    const std::string shown = shownLines(scope);
    return {"substr(recordid,1,3)='BCK' and recordid in (select a.recordid from consume_record a where " + shown +
                " union all select p.recordid from consume_record a join consume_record p on p.recordid=a.TypeId"
                " and p.TypeId=a.recordid where " + shown + ")",
            [scope](Statement& st) { scope.bind(st); }};
}

// The account's short name, or its id when the account no longer exists, so
// that a pair on a deleted account is shown rather than hidden.
std::string accountShown(const Statement& q, int nameColumn, int idColumn)
{
    return q.isNull(nameColumn) ? Trimmed(q.text(idColumn)) + "(帐户不存在)" : Trimmed(q.text(nameColumn));
}

} // namespace

std::vector<NamedId> LoadTransferAccounts(Database& db)
{
    return LoadSheetAccounts(db, SheetKind::Income);
}

TransferSheet LoadTransferSheet(Database& db, const std::string& date, const LoggedInUser& user, const std::string& recordIdFilter)
{
    TransferSheet sheet;
    sheet.LoadedDate = date;
    sheet.RecordIdFilter = Trimmed(recordIdFilter);
    const DayScope scope = scopeOf(sheet, user);
    // The shown line is the incoming one, so its BankId (joined as b) is the target account and
    // its TreeNodeID (joined as d) the source.
    Statement q = db.cached("select d.ShortName,b.ShortName,a.TreeNodeID,a.BankId,a.recordtype,a.Rmoney,a.Rdate,a.userid,"
                    "a.Customer,c.UserName,a.remark from consume_record a left join BankType b on a.BankId=b.BankId"
                    " left join BankType d on a.TreeNodeID=d.BankId left join UserDoc c on a.Customer=c.userid"
                    " where " + shownLines(scope) + " order by a.recordid");
    scope.bind(q);
    while (q.step()) {
        TransferLine line;
        line.frombank = accountShown(q, 0, 2);
        line.tobank = accountShown(q, 1, 3);
        line.frombankid = q.text(2);
        line.tobankid = q.text(3);
        line.RecordType = Trimmed(q.text(4));
        line.Rmoney = q.money(5);
        line.Rdate = q.text(6);
        line.UserId = q.text(7);
        line.Customer = q.text(8);
        // A person who no longer exists in UserDoc is shown by their id.
        line.CustomerName = q.isNull(9) ? Trimmed(q.text(8)) : Trimmed(q.text(9));
        line.remark = Trimmed(q.text(10));
        sheet.lines.push_back(std::move(line));
    }
    // A date with no shown lines loads as a new sheet; one with lines is a modification, whose
    // save first removes them.
    sheet.Modifying = !sheet.lines.empty();
    return sheet;
}

std::string NoTransfersMessage(const std::string& date)
{
    return date + " 您没有录入任何转帐记录。";
}

std::optional<LineProblem> CheckTransferLine(const TransferLine& line)
{
    const bool hasAmount = line.Rmoney.has_value();
    if (IsBlank(line.frombankid) && hasAmount) return LineProblem{"请填写转出帐户！", SheetColumn::Account};
    if (IsBlank(line.tobankid) && hasAmount) return LineProblem{"请填写转入帐户！", SheetColumn::Account};
    // Lines with an amount but a missing account were refused above. Here a line with an account
    // but no amount, or with a zero amount, is refused.
    if ((!hasAmount && (!IsBlank(line.frombankid) || !IsBlank(line.tobankid))) || (hasAmount && line.Rmoney->isZero()))
        return LineProblem{"请填写金额！", SheetColumn::Amount};
    if (IsBlank(line.Rdate) || !IsValidDateText(Trimmed(line.Rdate))) return LineProblem{"请选择日期！", SheetColumn::Date};
    if (IsBlank(line.Customer)) return LineProblem{"请选择人员！", SheetColumn::Person};
    return std::nullopt;
}

bool IsDroppableTransferLine(const TransferLine& line)
{
    // A line is dropped when no account is set by name or id, whatever its amount.
    return IsBlank(line.frombank) && IsBlank(line.tobank) && IsBlank(line.frombankid) && IsBlank(line.tobankid);
}

std::optional<std::string> CheckTransferSave(const TransferSheet& sheet, const LoggedInUser& user)
{
    if (crossesMonth(sheet, user)) return std::string(CrossMonthMessage);
    // An emptied sheet that was loaded still saves: the save removes all of the day's loaded
    // pairs.
    if (sheet.lines.empty() && !sheet.Modifying) return std::string("没有可以保存的记录！");
    return std::nullopt;
}

std::vector<std::string> PostTransferSheet(Database& db, const TransferSheet& sheet, const LoggedInUser& user)
{
    // The pairs to remove are found by the loaded date, so a malformed one is refused before any
    // write.
    if (sheet.Modifying && !IsValidDateText(sheet.LoadedDate)) throw Error("载入的日期不正确：" + sheet.LoadedDate);
    if (crossesMonth(sheet, user)) throw Error(CrossMonthMessage);
    const std::string time = sheet.nowTime.empty() ? CurrentTimeText() : sheet.nowTime;
    std::vector<std::string> numbers;

    Transaction tx(db);
    // Accounts and people are read once. Every line is checked against them before the first
    // write.
    std::map<std::string, std::string> accounts;
    {
        Statement q = db.cached("select BankId,ShortName from BankType");
        while (q.step()) accounts[q.text(0)] = Trimmed(q.text(1));
    }
    std::map<std::string, bool> people;
    {
        Statement q = db.cached("select userid from UserDoc");
        while (q.step()) people[q.text(0)] = true;
    }
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const TransferLine& line = sheet.lines[i];
        if (auto problem = CheckTransferLine(line)) throw Error(lineLabel(i) + problem->message);
        if (!accounts.count(Trimmed(line.frombankid))) throw Error(lineLabel(i) + "帐户“" + line.frombank + "”不在帐户列表中");
        if (!accounts.count(Trimmed(line.tobankid))) throw Error(lineLabel(i) + "帐户“" + line.tobank + "”不在帐户列表中");
        const std::string person = Trimmed(line.Customer);
        // A non-admin may post lines only for their own person id.
        if (!people.count(person) || (!user.IsAdmin && person != user.UserId))
            throw Error(lineLabel(i) + "人员“" + (line.CustomerName.empty() ? person : line.CustomerName) + "”不在人员列表中");
    }

    // The old pairs' balance effects are moved back before the new lines add theirs. Saving an
    // unchanged sheet leaves balances as they were, though its lines get new numbers.
    if (sheet.Modifying) RemoveLedgerLines(db, loadedPairs(scopeOf(sheet, user)));

    Statement ins = db.cached("insert into consume_record(recordid,BankId,TreeNodeID,RecordType,Rmoney,Rdate,Rtime,UserId,Customer,"
                      "TypeId,remark) values(:recordid,:BankId,:TreeNodeID,:RecordType,:Rmoney,:Rdate,:Rtime,:UserId,"
                      ":Customer,:TypeId,:remark)");
    Statement bal = db.cached("update BankType set RMoney=coalesce(RMoney,0)+:delta where BankId=:BankId");
    for (const auto& line : sheet.lines) {
        // Each line takes two numbers: a for the outgoing line, b for the incoming one.
        const std::string a = NextRecordNumber(db, "BCK");
        const std::string b = NextRecordNumber(db, "BCK");
        const std::string from = Trimmed(line.frombankid), to = Trimmed(line.tobankid);
        const std::string text = accounts[from] + " 转到 " + accounts[to];
        const Money amount = *line.Rmoney;
        const std::string remark = WithTrailingBlank(line.remark);
        auto insert = [&](const std::string& id, const std::string& bank, const std::string& other,
                          const std::string& partner, Money value) {
            ins.reset();
            ins.bind(":recordid", id).bind(":BankId", bank).bind(":TreeNodeID", other).bind(":RecordType", text)
                .bind(":Rmoney", value).bind(":Rdate", Trimmed(line.Rdate)).bind(":Rtime", time).bind(":UserId", user.UserId)
                .bind(":Customer", Trimmed(line.Customer)).bind(":TypeId", partner).bind(":remark", remark).exec();
            bal.reset();
            bal.bind(":delta", value).bind(":BankId", bank).exec();
        };
        // Example: 100 from X to Y writes a on X with -100 and TypeId b, and b on Y with +100 and
        // TypeId a. X's balance falls by 100 and Y's rises by 100.
        insert(a, from, to, b, -amount);
        insert(b, to, from, a, amount);
        // The numbers are returned in order, a then b for each line.
        numbers.push_back(a);
        numbers.push_back(b);
    }
    tx.commit();
    return numbers;
}

} // namespace engine
