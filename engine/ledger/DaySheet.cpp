/*
 * Implements day sheets of expenses and income: listing accounts and people, loading a stored day,
 * the line, save and budget checks, and the posting. LoadDaySheet and PostDaySheet's reversal both
 * build their condition from scopeOf, so the lines undone on a change are the same lines that were
 * loaded. PostDaySheet runs in one transaction: it repeats the line checks in validateLines
 * against the stored accounts and people, reverses the loaded day when Modifying, then hands each
 * line to LineWriter. LineWriter inserts the record and applies every balance effect of that line.
 */
#include "engine/ledger/DaySheet.h"

#include "engine/Error.h"
#include "engine/ledger/DayScope.h"
#include "engine/ledger/LedgerReversal.h"
#include "engine/store/TextRules.h"
#include "engine/store/Database.h"
#include "engine/store/RecordNumber.h"

#include <map>

namespace engine {

const char* const NoUsableAccountMessage = "当前没有可用的帐户，请设置帐户并设置为可支付。";
const char* const CrossMonthMessage = "此笔记录已跨月，不能再修改！请用高级用户登陆修改。";

namespace {

const char* kindWord(SheetKind kind)
{
    return kind == SheetKind::Expense ? "支出" : "收入";
}

// The index is zero-based and the label counts from one, so index 0 gives "第1行：".
std::string lineLabel(std::size_t index)
{
    return "第" + std::to_string(index + 1) + "行：";
}

// An administrator gets an empty userId, so DayScope::where() leaves out the user condition and
// covers everybody's lines. The filter is trimmed again here so that a sheet filled in by a caller
// matches the same records as a loaded one.
DayScope scopeOf(const DaySheet& sheet, const LoggedInUser& user)
{
    DayScope s;
    s.prefix = SheetPrefix(sheet.kind);
    s.date = sheet.LoadedDate;
    s.userId = user.IsAdmin ? std::string() : user.UserId;
    s.recordFilter = Trimmed(sheet.RecordIdFilter);
    return s;
}

std::string todayOf(const DaySheet& sheet)
{
    return sheet.today.empty() ? CurrentDateText() : sheet.today;
}

// A user without advanced rights changes only days of the current month: the
// loaded day, and every line it is saved with.
bool crossesMonth(const DaySheet& sheet, const LoggedInUser& user)
{
    // Only a sheet loaded for change is limited. A new sheet may be dated in any month, and an
    // administrator is never limited.
    if (!sheet.Modifying || user.IsAdmin) return false;
    const std::string month = MonthOfDate(todayOf(sheet));
    // The loaded day is checked first. After it, every line date is checked, so a line that was
    // moved out of the current month also counts as crossing.
    if (MonthOfDate(sheet.LoadedDate) != month) return true;
    for (const auto& line : sheet.lines)
        if (MonthOfDate(Trimmed(line.Rdate)) != month) return true;
    return false;
}

// Undoes the effects of the loaded lines and deletes them.
void reverseDay(Database& db, const DayScope& scope)
{
    // The binder captures the scope by reference. It stays valid because the scope outlives this
    // call.
    RemoveLedgerLines(db, {scope.where(), [&scope](Statement& st) { scope.bind(st); }});
}

struct AccountInfo {
    std::string shortName;
    bool payable = false;
};

// Keys are the ids exactly as stored. An account counts as payable for any nonzero Iskzf.
std::map<std::string, AccountInfo> loadAccounts(Database& db)
{
    std::map<std::string, AccountInfo> accounts;
    Statement q = db.cached("select BankId,ShortName,Iskzf from BankType");
    while (q.step()) accounts[q.text(0)] = AccountInfo{Trimmed(q.text(1)), q.int64(2) != 0};
    return accounts;
}

std::map<std::string, std::string> loadPeople(Database& db)
{
    std::map<std::string, std::string> people;
    Statement q = db.cached("select userid,UserName from UserDoc");
    while (q.step()) people[q.text(0)] = Trimmed(q.text(1));
    return people;
}

// The line checks the posting repeats, so that no caller can store a line the
// sheet would have refused.
void validateLines(Database& db, const DaySheet& sheet, const LoggedInUser& user)
{
    // Accounts and people are read once per call, not once per line.
    const auto accounts = loadAccounts(db);
    const auto people = loadPeople(db);
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const DaySheetLine& line = sheet.lines[i];
        // A modified line is written back under its own number. A number with another kind's
        // prefix would therefore file the line under the wrong kind.
        if (sheet.Modifying && !IsBlank(line.recordid) && Trimmed(line.recordid).substr(0, 3) != SheetPrefix(sheet.kind))
            throw Error(lineLabel(i) + "记录号 " + Trimmed(line.recordid) + " 不是" + kindWord(sheet.kind) + "记录");
        if (auto problem = CheckDaySheetLine(sheet.kind, line)) throw Error(lineLabel(i) + problem->message);
        // CheckDaySheetLine accepts a caption without an id. The id is what gets stored, so it is
        // required here. Because a category is now certain, a missing amount is refused as well,
        // and LineWriter::write may dereference Rmoney.
        if (IsBlank(line.TreeNodeID)) throw Error(lineLabel(i) + (sheet.kind == SheetKind::Expense ? "请填写支出类型！" : "请填写收入类型！"));
        const auto account = accounts.find(Trimmed(line.BankId));
        // The message shows the name on screen when there is one, and the trimmed id otherwise.
        const std::string accountName = line.BankName.empty() ? Trimmed(line.BankId) : line.BankName;
        if (account == accounts.end()) throw Error(lineLabel(i) + "帐户“" + accountName + "”不在帐户列表中");
        if (sheet.kind == SheetKind::Expense && !account->second.payable)
            throw Error(lineLabel(i) + "帐户“" + account->second.shortName + "”不是可支付帐户");
        const std::string person = Trimmed(line.Customer);
        const std::string personName = line.CustomerName.empty() ? person : line.CustomerName;
        // A user without advanced rights may post only lines for themselves, which matches the
        // list LoadSheetPeople offers.
        if (people.find(person) == people.end() || (!user.IsAdmin && person != user.UserId))
            throw Error(lineLabel(i) + "人员“" + personName + "”不在人员列表中");
        // These are the same conditions under which write() takes the stock path, where an expense
        // divides by 1 - mlv/100.
        if (sheet.kind == SheetKind::Expense && !IsBlank(line.Stockid) && IsBlank(line.TypeId) && !line.usuf && line.mlv == 100)
            throw Error(lineLabel(i) + "库存商品的毛利率为100%，计算库存金额时除数为零");
    }
}

// Statements of the writing step, taken from the connection's cache.
class LineWriter {
public:
    // The three statements every line needs are prepared once. Each write() resets them before
    // binding.
    LineWriter(Database& db, SheetKind kind)
        : m_db(db),
          m_expense(kind == SheetKind::Expense),
          m_insert(db.cached("insert into consume_record(recordid,recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,Rtime,"
                       "TreeNodeID,TypeId,Stockid,mlv,Linkid,piaohao,usuf,djbh) values(:recordid,:recordtype,:rmoney,:BankId,"
                       ":remark,:userid,:Customer,:rdate,:rtime,:TreeNodeID,:TypeId,:Stockid,:mlv,:Linkid,:piaohao,:usuf,:djbh)")),
          m_account(db.cached("update BankType set RMoney=coalesce(RMoney,0)+:delta where BankId=:BankId")),
          m_budget(db.cached("update ZCbudget set UseJe=coalesce(UseJe,0)+:Rmoney where BdgType=:BdgType and BdgMan=:BdgMan"
                       " and BdgMonth=:BdgMonth"))
    {
    }

    void write(const DaySheetLine& line, const std::string& recordid, const std::string& recorder, const std::string& time)
    {
        const Money amount = *line.Rmoney;
        const std::string bankId = Trimmed(line.BankId);
        const std::string customer = Trimmed(line.Customer);
        const std::string typeId = BlankIfEmpty(Trimmed(line.TypeId));
        const std::string stockId = BlankIfEmpty(Trimmed(line.Stockid));
        const std::string linkId = BlankIfEmpty(Trimmed(line.Linkid));
        const std::string remark = WithTrailingBlank(line.remark);
        // The line check trims the date; the stored day must be the same text,
        // or neither the day's load nor its budget row would find the line.
        const std::string date = Trimmed(line.Rdate);

        m_insert.reset();
        m_insert.bind(":recordid", recordid).bind(":recordtype", line.recordtype).bind(":rmoney", amount)
            .bind(":BankId", bankId).bind(":remark", remark).bind(":userid", recorder).bind(":Customer", customer)
            .bind(":rdate", date).bind(":rtime", time).bind(":TreeNodeID", Trimmed(line.TreeNodeID))
            .bind(":TypeId", typeId).bind(":Stockid", stockId).bind(":mlv", line.mlv).bind(":Linkid", linkId)
            .bind(":piaohao", WithTrailingBlank(line.piaohao)).bindYesNo(":usuf", line.usuf)
            .bind(":djbh", BlankIfEmpty(Trimmed(line.djbh)));
        m_insert.exec();

        // Only a plain stock line moves stock: one with a stock item, no settled payable or
        // receivable, and no prepayment.
        if (!IsBlank(stockId) && IsBlank(typeId) && !line.usuf) writeStock(line, recordid, recorder, date, time, amount, stockId, linkId, remark);

        m_account.reset();
        // An expense lowers the account and an income raises it. For example, an expense of 30
        // takes 30 off RMoney.
        m_account.bind(":delta", m_expense ? -amount : amount).bind(":BankId", bankId).exec();

        // The line settles a stored payable or receivable. Its remaining Rye drops by the amount,
        // and so does the contact's owed column (yfye for an expense, ysye for an income).
        if (!IsBlank(typeId)) {
            Statement fixed = m_db.cached("update fixedsz set Rye=coalesce(Rye,0)-:Rmoney where fixedid=:fixedid");
            fixed.bind(":Rmoney", amount).bind(":fixedid", typeId).exec();
            // The column name is spliced into the SQL text because a parameter cannot name a
            // column. owed() and prepaid() return only fixed literals.
            Statement contact = m_db.cached(std::string("update AddressList set ") + owed() + "=coalesce(" + owed() +
                                        ",0)-:Rmoney where Linkid=:Linkid");
            contact.bind(":Rmoney", amount).bind(":Linkid", linkId).exec();
        }
        // This runs after the insert, so the row exists. Rye becomes the amount minus the settled
        // fixedsz rows under the UFH or USH prefix that point at this record. For example, a
        // prepayment of 500 with 200 already used leaves 300.
        if (line.usuf) {
            Statement rest = m_db.cached("update consume_record set Rye=Rmoney-coalesce((select sum(Rmoney) from fixedsz"
                                 " where substr(fixedid,1,3)=:prefix and TypeId=:recordid),0) where recordid=:recordid");
            rest.bind(":prefix", m_expense ? "UFH" : "USH").bind(":recordid", recordid).exec();
            Statement contact = m_db.cached(std::string("update AddressList set ") + prepaid() + "=coalesce(" + prepaid() +
                                        ",0)+:Rmoney where Linkid=:Linkid");
            contact.bind(":Rmoney", amount).bind(":Linkid", linkId).exec();
        }
        if (m_expense) {
            // The month key comes from the same trimmed date that CheckBudget uses, so the row
            // that was checked is the row that is charged.
            m_budget.reset();
            m_budget.bind(":Rmoney", amount).bind(":BdgType", Trimmed(line.TreeNodeID)).bind(":BdgMan", customer)
                .bind(":BdgMonth", BudgetMonthKey(date)).exec();
        }
    }

private:
    const char* owed() const { return m_expense ? "yfye" : "ysye"; }
    const char* prepaid() const { return m_expense ? "ufye" : "usye"; }

    void writeStock(const DaySheetLine& line, const std::string& recordid, const std::string& recorder,
                    const std::string& date, const std::string& time, Money amount, const std::string& stockId, const std::string& linkId,
                    const std::string& remark)
    {
        Money cbje, kcje, ml;
        if (m_expense) {
            // The margin check is repeated here, so this division never runs with mlv 100 whatever
            // the caller skipped.
            if (line.mlv == 100) throw Error("库存商品的毛利率为100%，计算库存金额时除数为零");
            cbje = amount;
            // Worked example for an expense: 80 at mlv 20 gives kcje = 80 / 0.8 = 100, while cbje
            // stays 80.
            kcje = Money::fromDouble(RoundTo(2, amount.toDouble() / (1.0 - line.mlv / 100.0)));
        } else {
            // Worked example for an income: 100 at mlv 20 gives cbje 80, kcje 100 and ml 20.
            cbje = Money::fromDouble(RoundTo(2, amount.toDouble() * (1.0 - line.mlv / 100.0)));
            kcje = amount;
            ml = amount - cbje;
        }
        Statement ins = m_db.cached("insert into Stock_record(Stockid,RecordId,RecordType,mlv,cbje,kcje,ml,RDate,Rtime,Remark,UserId,"
                            "Customer,TreeNodeID,TypeId,Linkid) values(:Stockid,:recordid,:recordtype,:mlv,:cbje,:kcje,:ml,"
                            ":rdate,:rtime,:remark,:userid,:Customer,:TreeNodeID,' ',:LinkId)");
        ins.bind(":Stockid", stockId).bind(":recordid", recordid).bind(":recordtype", line.recordtype).bind(":mlv", line.mlv)
            .bind(":cbje", cbje).bind(":kcje", kcje).bind(":ml", ml).bind(":rdate", date).bind(":rtime", time)
            .bind(":remark", remark).bind(":userid", recorder).bind(":Customer", Trimmed(line.Customer))
            .bind(":TreeNodeID", Trimmed(line.TreeNodeID)).bind(":LinkId", linkId).exec();
        // The item's own margin divides the value at selling price.
        if (m_expense) {
            // The Stockpile update divides by the item's own stored margin, not the line's. That
            // margin is checked separately before SQL divides by 100 - 100.
            Statement margin = m_db.cached("select coalesce(mlv,0) from Stockpile where Stockid=:Stockid");
            margin.bind(":Stockid", stockId);
            if (margin.step() && margin.int64(0) == 100) throw Error("库存商品的毛利率为100%，计算库存金额时除数为零");
            Statement up = m_db.cached("update Stockpile set cbje=coalesce(cbje,0)+:cbje,"
                               "kcje=coalesce(kcje,0)+cast(round(:kcje*100.0/(100-coalesce(mlv,0))) as integer) where Stockid=:Stockid");
            up.bind(":cbje", amount).bind(":kcje", amount).bind(":Stockid", stockId).exec();
        } else {
            // An income takes the cost share amount × (100 - mlv) / 100 off cbje, rounded to whole
            // units, and the full amount off kcje.
            Statement up = m_db.cached("update Stockpile set cbje=coalesce(cbje,0)-cast(round(:cbje*(100-coalesce(mlv,0))/100.0) as integer),"
                               "kcje=coalesce(kcje,0)-:kcje where Stockid=:Stockid");
            up.bind(":cbje", amount).bind(":kcje", amount).bind(":Stockid", stockId).exec();
        }
    }

    Database& m_db;
    bool m_expense;
    Statement m_insert;
    Statement m_account;
    Statement m_budget;
};

} // namespace

const char* SheetPrefix(SheetKind kind)
{
    return kind == SheetKind::Expense ? "XFH" : "SRH";
}

std::vector<NamedId> LoadSheetAccounts(Database& db, SheetKind kind)
{
    std::vector<NamedId> list;
    // An expense sheet lists only accounts with Iskzf = -1.
    Statement q = db.cached(kind == SheetKind::Expense ? "select BankId,ShortName from BankType where Iskzf=-1 order by ShortName"
                                               : "select BankId,ShortName from BankType order by ShortName");
    while (q.step()) list.push_back({q.text(0), Trimmed(q.text(1))});
    return list;
}

std::vector<NamedId> LoadSheetPeople(Database& db, const LoggedInUser& user)
{
    std::vector<NamedId> list;
    Statement q = db.cached(user.IsAdmin ? "select userid,UserName from UserDoc order by UserCode"
                                 : "select userid,UserName from UserDoc where userid=:userid order by UserCode");
    if (!user.IsAdmin) q.bind(":userid", user.UserId);
    while (q.step()) list.push_back({q.text(0), Trimmed(q.text(1))});
    return list;
}

DaySheet LoadDaySheet(Database& db, SheetKind kind, const std::string& date, const LoggedInUser& user,
                      const std::string& recordIdFilter)
{
    DaySheet sheet;
    sheet.kind = kind;
    sheet.LoadedDate = date;
    sheet.RecordIdFilter = Trimmed(recordIdFilter);
    const DayScope scope = scopeOf(sheet, user);
    // Columns are qualified with "a." because BankId, userid and Linkid also exist in the joined
    // tables. Left joins keep a line whose account, person or contact is missing; its name then
    // comes back empty.
    Statement q = db.cached("select a.recordid,a.recordtype,a.TypeId,a.Rmoney,a.BankId,b.ShortName,a.Rdate,a.userid,a.Customer,"
                    "c.UserName,a.TreeNodeID,a.Stockid,a.mlv,d.Linkman,a.Linkid,a.remark,a.piaohao,a.usuf,a.djbh"
                    " from consume_record a left join AddressList d on a.Linkid=d.Linkid"
                    " left join BankType b on a.BankId=b.BankId left join UserDoc c on a.Customer=c.userid"
                    " where " + scope.where("a.") + " order by a.recordid");
    scope.bind(q);
    while (q.step()) {
        DaySheetLine line;
        line.recordid = q.text(0);
        line.recordtype = Trimmed(q.text(1));
        line.TypeId = Trimmed(q.text(2));
        line.Rmoney = q.money(3);
        line.BankId = q.text(4);
        line.BankName = Trimmed(q.text(5));
        line.Rdate = q.text(6);
        line.userid = q.text(7);
        line.Customer = q.text(8);
        line.CustomerName = Trimmed(q.text(9));
        line.TreeNodeID = q.text(10);
        line.Stockid = Trimmed(q.text(11));
        // A null margin loads as 0, and a null usuf loads as not a prepayment.
        line.mlv = q.isNull(12) ? 0 : q.integer(12);
        line.Linkman = Trimmed(q.text(13));
        line.Linkid = Trimmed(q.text(14));
        line.remark = Trimmed(q.text(15));
        line.piaohao = Trimmed(q.text(16));
        line.usuf = !q.isNull(17) && q.int64(17) != 0;
        line.djbh = Trimmed(q.text(18));
        sheet.lines.push_back(std::move(line));
    }
    // When nothing is found, the sheet is new, but LoadedDate still holds the date that was asked
    // for.
    sheet.Modifying = !sheet.lines.empty();
    return sheet;
}

std::string NoLinesMessage(SheetKind kind, const std::string& date)
{
    return date + " 您没有录入任何" + kindWord(kind) + "记录。";
}

std::optional<LineProblem> CheckDaySheetLine(SheetKind kind, const DaySheetLine& line)
{
    // A category counts when either its id or its caption is present.
    const bool hasCategory = !IsBlank(line.TreeNodeID) || !IsBlank(line.recordtype);
    const bool hasAmount = line.Rmoney.has_value();
    if (!hasCategory && hasAmount) return LineProblem{std::string("请填写") + kindWord(kind) + "类型！", SheetColumn::Category};
    // A zero amount is refused in the same way as a missing one.
    if ((hasCategory && !hasAmount) || (hasAmount && line.Rmoney->isZero()))
        return LineProblem{std::string("请填写") + kindWord(kind) + "金额！", SheetColumn::Amount};
    if (IsBlank(line.BankId)) return LineProblem{"请选择帐户！", SheetColumn::Account};
    // The date must be a real day once blanks are trimmed.
    if (IsBlank(line.Rdate) || !IsValidDateText(Trimmed(line.Rdate))) return LineProblem{"请选择日期！", SheetColumn::Date};
    if (IsBlank(line.Customer)) return LineProblem{"请选择人员！", SheetColumn::Person};
    return std::nullopt;
}

bool IsDroppableLine(const DaySheetLine& line)
{
    return IsBlank(line.TreeNodeID);
}

std::optional<std::string> CheckDaySheetSave(const DaySheet& sheet, const LoggedInUser& user)
{
    // A line made from a goods voucher stops any change to the loaded sheet. This is checked
    // before the cross-month rule.
    if (sheet.Modifying) {
        for (const auto& line : sheet.lines)
            if (!IsBlank(line.djbh)) return std::string("此单据为商品进销收支，不能修改！");
        if (crossesMonth(sheet, user)) return std::string(CrossMonthMessage);
    }
    // A loaded sheet whose lines were all removed may still be saved. Posting it then only
    // reverses the loaded day, which deletes those lines.
    if (sheet.lines.empty() && !sheet.Modifying) return std::string("没有可以保存的记录！");
    for (const auto& line : sheet.lines) {
        if (IsBlank(line.BankId)) return std::string("请选择一个帐户！");
        if (IsBlank(line.Customer)) return std::string("请选择一个人员！");
    }
    return std::nullopt;
}

bool BudgetCheck::blocked() const
{
    for (const auto& f : findings)
        if (f.outcome == BudgetOutcome::Block) return true;
    return false;
}

bool BudgetCheck::needsQuestion() const
{
    for (const auto& f : findings)
        if (f.outcome == BudgetOutcome::Warn) return true;
    return false;
}

BudgetCheck CheckBudget(Database& db, const DaySheet& sheet)
{
    BudgetCheck result;
    // Income sheets have no budget, so the result has no findings.
    if (sheet.kind != SheetKind::Expense) return result;
    Statement q = db.cached("select BdgJe,UseJe,Action from ZCbudget where BdgMonth=:BdgMonth and BdgType=:BdgType and BdgMan=:BdgMan"
                    " order by rowid limit 1");
    for (std::size_t i = 0; i < sheet.lines.size(); ++i) {
        const DaySheetLine& line = sheet.lines[i];
        // A line without an amount is skipped, and one statement is reset and rebound for each
        // remaining line.
        if (!line.Rmoney) continue;
        q.reset();
        q.bind(":BdgMonth", BudgetMonthKey(Trimmed(line.Rdate))).bind(":BdgType", Trimmed(line.TreeNodeID))
            .bind(":BdgMan", Trimmed(line.Customer));
        Money available;
        std::string action;
        // When no budget row exists, the action stays empty and the outcome below is Ok, so the
        // line gives no finding.
        if (q.step()) {
            available = q.money(0) - q.money(1);
            action = Trimmed(q.text(2));
        }
        // An amount equal to what is left passes. For example, BdgJe 300 and UseJe 250 leave 50; a
        // line of 60 goes beyond it, and a line of 50 does not.
        if (*line.Rmoney <= available) continue;
        // Any action text other than the two recognised words lets an overrun through without a
        // finding.
        BudgetOutcome outcome = action == "提示" ? BudgetOutcome::Warn : action == "拦截" ? BudgetOutcome::Block : BudgetOutcome::Ok;
        if (outcome == BudgetOutcome::Ok) continue;

        // When the line carries no caption or person name, the stored ones are read so that the
        // message can name them.
        std::string caption = Trimmed(line.recordtype);
        if (caption.empty()) {
            Statement c = db.cached("select TreeNodeCaption from TreeStruMx where TreeNodeID=:id");
            c.bind(":id", Trimmed(line.TreeNodeID));
            if (c.step()) caption = Trimmed(c.text(0));
        }
        std::string person = Trimmed(line.CustomerName);
        if (person.empty()) {
            Statement p = db.cached("select UserName from UserDoc where userid=:id");
            p.bind(":id", Trimmed(line.Customer));
            if (p.step()) person = Trimmed(p.text(0));
        }
        BudgetFinding f;
        // The index refers to sheet.lines in their order at the time of the check.
        f.line = static_cast<int>(i);
        f.outcome = outcome;
        f.available = available;
        f.availableText = available.formatPlain();
        f.message = "预算类型：" + caption + "、支出人：" + person + " 的可用预算不足。\n当前可用预算为：" + f.availableText +
                    (outcome == BudgetOutcome::Warn ? "元。是否要继续存盘？" : "元。已被拦截，请修改后再存盘!");
        result.findings.push_back(std::move(f));
    }
    return result;
}

void CheckDaySheetLines(Database& db, const DaySheet& sheet, const LoggedInUser& user)
{
    validateLines(db, sheet, user);
}

std::vector<std::string> PostDaySheet(Database& db, const DaySheet& sheet, const LoggedInUser& user)
{
    // Reversal selects by LoadedDate, so a loaded sheet must carry a real day.
    if (sheet.Modifying && !IsValidDateText(sheet.LoadedDate)) throw Error("载入的日期不正确：" + sheet.LoadedDate);
    if (crossesMonth(sheet, user)) throw Error(CrossMonthMessage);
    // Every line of one posting gets the same time.
    const std::string time = sheet.nowTime.empty() ? CurrentTimeText() : sheet.nowTime;
    std::vector<std::string> numbers;
    numbers.reserve(sheet.lines.size());

    Transaction tx(db);
    // The checks run inside the transaction, so they see the same accounts and people that the
    // writes use.
    validateLines(db, sheet, user);
    // The loaded lines are reversed first, which frees their record numbers for reuse and restores
    // the balances before the new effects are added.
    if (sheet.Modifying) reverseDay(db, scopeOf(sheet, user));
    LineWriter writer(db, sheet.kind);
    for (const auto& line : sheet.lines) {
        // A line of a loaded sheet that has no number yet is treated as new and draws the next
        // number of the kind's prefix. The number is drawn inside the transaction.
        std::string number = sheet.Modifying ? Trimmed(line.recordid) : std::string();
        if (number.empty()) number = NextRecordNumber(db, SheetPrefix(sheet.kind));
        writer.write(line, number, user.UserId, time);
        numbers.push_back(std::move(number));
    }
    tx.commit();
    return numbers;
}

} // namespace engine
