#include "engine/maintenance/DataClearing.h"

#include "engine/store/SchemaUpgrade.h"

#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/ledger/LedgerReversal.h"
#include "engine/shell/Session.h"
#include "engine/store/Database.h"
#include "engine/store/SchemaUpgrade.h"


namespace engine {

namespace {

const std::vector<ClearOptionInfo> kOptions = {
    {ClearOption::Records, "清空收支记录", true},
    {ClearOption::People, "清空人员资料", true},
    {ClearOption::IncomeTypes, "清空收入类型资料", true},
    {ClearOption::ExpenseTypes, "清空支出类型资料", true},
    {ClearOption::Accounts, "清空银行资料", true},
    {ClearOption::Loans, "清空借款记录", true},
    {ClearOption::OpenItems, "清空应收应付款预收预付款记录", false},
    {ClearOption::Contacts, "清空客商资料", false},
    {ClearOption::StockItems, "清空库存资料", false},
    {ClearOption::StockRecords, "清空库存记录", false},
    {ClearOption::Budgets, "清空预算记录", true},
    {ClearOption::Notes, "清空记事本表", true},
    {ClearOption::CalendarHints, "清空日历提醒表", true},
    {ClearOption::Festivals, "清空日历节日表", true},
    {ClearOption::GoodsRecords, "清空商品进销明细", false},
    {ClearOption::GoodsAndPlaces, "清空商品及库位资料", false},
};

// One statement of an option, run only when its table (and column, where the
// table gained it in an upgrade) exists.
struct Step {
    const char* table;
    const char* column;
    const char* sql;
};

// The statements of the options that only empty and reset tables. The ledger
// options (records, loans) take their lines out through RemoveLedgerLines
// first; see clearLines.
std::vector<Step> stepsOf(ClearOption option)
{
    switch (option) {
    case ClearOption::Records:
        // Every line is gone, so nothing can feed these figures any more.
        return {{"BankType", nullptr, "update BankType set RMoney=0,Borrow=0,Loan=0"},
                {"ZCbudget", nullptr, "update ZCbudget set UseJe=0"},
                {"MaxSn", nullptr, "update MaxSn set recnum=0 where biaoshi in ('SRH','XFH','BTZ','BCK')"}};
    case ClearOption::People:
        // An account held by a person who goes is held by everybody.
        return {{"BankType", nullptr,
                 "update BankType set Owner='%' where Owner in (select userid from UserDoc where userid<>'HRH00000001')"},
                {"UserDoc", nullptr, "delete from UserDoc where userid<>'HRH00000001'"},
                {"MaxSn", nullptr, "update MaxSn set recnum=1 where biaoshi='HRH'"}};
    case ClearOption::IncomeTypes:
        return {{"TreeStruMx", nullptr, "delete from TreeStruMx where TreeCode='earning_type'"}};
    case ClearOption::ExpenseTypes:
        return {{"TreeStruMx", nullptr, "delete from TreeStruMx where TreeCode='consume_type'"}};
    case ClearOption::Accounts:
        // The cash account stays as a new database has it: payable, active,
        // for every person.
        return {{"BankType", nullptr, "delete from BankType where BankId<>'BAK00000001'"},
                {"BankType", nullptr,
                 "update BankType set BankName='现金',ShortName='现金',RMoney=0,Borrow=0,Loan=0,Owner='%',Iskzf=-1,"
                 "beactive=1 where BankId='BAK00000001'"},
                {"MaxSn", nullptr, "update MaxSn set recnum=1 where biaoshi='BAK'"}};
    case ClearOption::Loans:
        return {{"BankType", nullptr, "update BankType set Borrow=0,Loan=0"},
                {"MaxSn", nullptr, "update MaxSn set recnum=0 where biaoshi in ('JRH','JCH','HJR','HJC')"}};
    case ClearOption::OpenItems:
        return {{"fixedsz", nullptr, "delete from fixedsz"},
                {"AddressList", "usye", "update AddressList set ysye=0,yfye=0,usye=0,ufye=0"},
                {"MaxSn", nullptr, "update MaxSn set recnum=0 where biaoshi in ('YSH','YFH','USH','UFH')"}};
    case ClearOption::Contacts:
        return {{"AddressList", nullptr, "delete from AddressList"},
                {"MaxSn", nullptr, "update MaxSn set recnum=0 where biaoshi='TXH'"}};
    case ClearOption::StockItems:
        return {{"Stockpile", nullptr, "delete from Stockpile"},
                {"TreeStruMx", "Stockid", "update TreeStruMx set Stockid=' '"},
                {"MaxSn", nullptr, "update MaxSn set recnum=0 where biaoshi='KCH'"}};
    case ClearOption::StockRecords:
        return {{"Stock_record", nullptr, "delete from Stock_record"},
                {"Stockpile", nullptr, "update Stockpile set cbje=0,kcje=0"},
                {"MaxSn", nullptr, "update MaxSn set recnum=0 where biaoshi='KTZ'"}};
    case ClearOption::Budgets:
        return {{"ZCbudget", nullptr, "delete from ZCbudget"}};
    case ClearOption::Notes:
        return {{"Notepad", nullptr, "delete from Notepad"}};
    case ClearOption::CalendarHints:
        return {{"CalMsg", nullptr, "delete from CalMsg"}};
    case ClearOption::Festivals:
        return {{"FeastSun", nullptr, "delete from FeastSun"}};
    case ClearOption::GoodsRecords:
        return {{"Goods_record", nullptr, "delete from Goods_record"},
                {"Goods", nullptr, "update Goods set kcshl=0,CostJe=0"},
                {"MaxSn", nullptr,
                 "update MaxSn set recnum=0 where biaoshi in ('JHH','JHT','XSH','XST','YLH','CPH','SYH','DCH','DRH')"}};
    case ClearOption::GoodsAndPlaces:
        return {{"Goods", nullptr, "delete from Goods"},
                {"Stockpile", nullptr, "delete from Stockpile"},
                {"MaxSn", nullptr, "update MaxSn set recnum=0 where biaoshi in ('SPH','KCH')"}};
    }
    return {};
}

// Loans and repayments, as ranges of the record number so that its index
// finds them.
constexpr const char* kLoanKinds = "(recordid>='HJC' and recordid<'HJD') or (recordid>='HJR' and recordid<'HJS')"
                                   " or (recordid>='JCH' and recordid<'JCI') or (recordid>='JRH' and recordid<'JRI')";

// The lines whose effects reach beyond the account, the used budget and the
// loans' own remainders: day-sheet lines that settled an open item, made a
// prepayment or moved stock, and loans or repayments of a contact.
constexpr const char* kLinesWithFurtherEffects =
    "(substr(recordid,1,3) in ('XFH','SRH') and (trim(coalesce(TypeId,''))<>'' or coalesce(usuf,0)<>0"
    " or trim(coalesce(Stockid,''))<>'')) or (substr(recordid,1,3) in ('JRH','JCH','HJR','HJC')"
    " and trim(coalesce(Linkid,''))<>'')";

// Takes the ledger lines of a records or loans option out, moving back every
// balance they had moved.
void clearLines(Database& db, ClearOption option)
{
    const auto none = [](Statement&) {};
    if (option == ClearOption::Loans) RemoveLedgerLines(db, {kLoanKinds, none});
    if (option != ClearOption::Records) return;
    // Every line goes, and the figures only lines feed are then set to 0:
    // only the lines that moved something else are moved back. They are
    // found in one pass and handed over by number, so that the reversal's
    // statements look them up through the number's index instead of reading
    // the whole ledger each. The rest go in one unconditional delete, which
    // empties the calendar's day sums with them.
    db.exec("create temporary table if not exists clear_lines(recordid TEXT PRIMARY KEY)");
    db.exec("delete from temp.clear_lines");
    db.exec(std::string("insert into temp.clear_lines select recordid from consume_record where recordid is not null and (") +
            kLinesWithFurtherEffects + ")");
    if (db.scalarInt("select exists(select 1 from temp.clear_lines)") != 0)
        RemoveLedgerLines(db, {"recordid in (select recordid from temp.clear_lines)", none});
    db.exec("delete from temp.clear_lines");
    if (db.hasTable("Stock_record") && db.scalarInt("select exists(select 1 from Stock_record)") != 0)
        db.exec("delete from Stock_record where RecordId in"
                " (select recordid from consume_record where substr(recordid,1,3) in ('XFH','SRH'))");
    EmptyLedgerLines(db);
}

bool has(const ClearSelection& s, ClearOption o)
{
    return s.count(o) > 0;
}

std::string quoted(ClearOption o)
{
    return std::string("“") + ClearingOptionInfo(o).caption + "”";
}

// What the rows that stay after the clearing are checked against.
class Remainder {
public:
    Remainder(Database& db, const ClearSelection& s) : m_db(db), m_selection(s)
    {
        if (has(s, ClearOption::Records)) m_lines.clear();   // no line stays
        else if (has(s, ClearOption::Loans)) m_lines = std::string("not (") + kLoanKinds + ")";
        else m_lines = "1=1";
    }

    // Whether a staying ledger line meets condition (columns of consume_record).
    bool lineWhere(const std::string& condition) const
    {
        if (m_lines.empty()) return false;
        return m_db.scalarInt("select exists(select 1 from consume_record where (" + m_lines + ") and (" + condition +
                              "))") != 0;
    }

    bool budgetWhere(const std::string& condition) const
    {
        if (has(m_selection, ClearOption::Budgets) || !m_db.hasTable("ZCbudget")) return false;
        return m_db.scalarInt("select exists(select 1 from ZCbudget where " + condition + ")") != 0;
    }

private:
    Database& m_db;
    const ClearSelection& m_selection;
    std::string m_lines;   // condition of the staying lines; empty: none stays
};

// "“清空人员资料”：还有收支记录引用这些资料，请同时勾选“清空收支记录”。"
std::string referenceLine(ClearOption option, bool lines, bool budgets)
{
    std::string what, add;
    if (lines) {
        what = "收支记录";
        add = quoted(ClearOption::Records);
    }
    if (budgets) {
        what += std::string(what.empty() ? "" : "和") + "预算记录";
        add += std::string(add.empty() ? "" : "和") + quoted(ClearOption::Budgets);
    }
    return quoted(option) + "：还有" + what + "引用这些资料，请同时勾选" + add + "。";
}

} // namespace

const std::vector<ClearOptionInfo>& ClearingOptions()
{
    return kOptions;
}

const ClearOptionInfo& ClearingOptionInfo(ClearOption option)
{
    return kOptions.at(static_cast<std::size_t>(option) - 1);
}

const char* ClearGroupCaption(ClearGroup group)
{
    switch (group) {
    case ClearGroup::MasterData: return "清空所有资料";
    case ClearGroup::BusinessRecords: return "清空所有业务记录";
    case ClearGroup::SystemTables: return "清空所有系统表";
    }
    return "";
}

const std::vector<ClearOption>& ClearGroupMembers(ClearGroup group)
{
    using O = ClearOption;
    static const std::vector<O> master = {O::People, O::Contacts, O::StockItems, O::Accounts,
                                          O::IncomeTypes, O::ExpenseTypes, O::GoodsAndPlaces};
    static const std::vector<O> business = {O::Records, O::Loans, O::StockRecords, O::OpenItems,
                                            O::GoodsRecords, O::Budgets};
    static const std::vector<O> system = {O::Notes, O::CalendarHints, O::Festivals};
    switch (group) {
    case ClearGroup::MasterData: return master;
    case ClearGroup::BusinessRecords: return business;
    case ClearGroup::SystemTables: return system;
    }
    return system;
}

std::string ClearingRefusal(Database& db, const LoggedInUser& user, const ClearSelection& s)
{
    if (!user.IsAdmin) return NoClearingRightMessage;
    const Remainder stays(db, s);
    std::vector<std::string> lines;
    const auto referenced = [&](ClearOption option, const std::string& lineCondition, const std::string& budgetCondition) {
        if (!has(s, option)) return;
        const bool byLines = stays.lineWhere(lineCondition);
        const bool byBudgets = !budgetCondition.empty() && stays.budgetWhere(budgetCondition);
        if (byLines || byBudgets) lines.push_back(referenceLine(option, byLines, byBudgets));
    };

    const std::string people = std::string("(select userid from UserDoc where userid<>'") + AdminUserId + "')";
    if (has(s, ClearOption::People) && user.UserId != AdminUserId)
        lines.push_back(quoted(ClearOption::People) + "：当前登录的用户也会被清除，请以系统管理员登陆后再清空人员资料。");
    referenced(ClearOption::People, "userid in " + people + " or Customer in " + people,
               "BdgMan in " + people + " or UserId in " + people);
    const auto tree = [](const char* code) {
        return std::string("(select TreeNodeID from TreeStruMx where TreeCode='") + code + "')";
    };
    referenced(ClearOption::IncomeTypes, "TreeNodeID in " + tree("earning_type"), "BdgType in " + tree("earning_type"));
    referenced(ClearOption::ExpenseTypes, "TreeNodeID in " + tree("consume_type"), "BdgType in " + tree("consume_type"));
    // The cash account stays, but its figures are reset: no line of any
    // account may stay.
    referenced(ClearOption::Accounts, "BankId in (select BankId from BankType)", "");
    if (db.hasTable("AddressList") && db.hasColumn("consume_record", "Linkid")) {
        const std::string contact = "trim(coalesce(Linkid,''))<>'' and Linkid in (select Linkid from AddressList)";
        referenced(ClearOption::Contacts, contact, "");
        // Open items: lines that settled one, prepayments, and lines that
        // moved a contact's balance.
        if (db.hasColumn("consume_record", "usuf"))
            referenced(ClearOption::OpenItems,
                       contact + " or coalesce(usuf,0)<>0 or (substr(recordid,1,3) in ('XFH','SRH') and"
                                 " trim(coalesce(TypeId,''))<>'')",
                       "");
    }
    if (lines.empty()) return {};
    std::string text = "以下资料不能清空：";
    for (const auto& l : lines) text += "\n" + l;
    return text + "\n没有清空任何数据。";
}

void ClearData(Database& db, const LoggedInUser& user, const ClearSelection& selection, const ProgressFn& progress)
{
    const std::string refusal = ClearingRefusal(db, user, selection);
    if (!refusal.empty()) throw Error(refusal);
    const int total = static_cast<int>(selection.size());
    int done = 0;
    if (progress) progress(0);
    Transaction tx(db);
    for (const auto& info : kOptions) {
        if (!has(selection, info.option)) continue;
        clearLines(db, info.option);
        for (const Step& step : stepsOf(info.option)) {
            const bool present = step.column ? db.hasColumn(step.table, step.column) : db.hasTable(step.table);
            if (present) db.exec(step.sql);
        }
        ++done;
        if (progress && done < total) progress(done * 100 / total);
    }
    tx.commit();
    if (progress) progress(100);
}

std::string ClearSessionData(Session& session, const ClearSelection& selection, std::time_t now, const ProgressFn& progress)
{
    Database& db = session.connection();
    const std::string refusal = ClearingRefusal(db, session.CurrentUser, selection);
    if (!refusal.empty()) throw Error(refusal);
    const std::string folder = BackupFolder(session.dataFolder(), session.settings());
    EnsureBackupFolder(folder);
    // The backup takes the first 60 percent, the clearing the rest.
    const auto share = [&progress](int from, int to) -> ProgressFn {
        if (!progress) return {};
        return [&progress, from, to](int percent) { progress(from + percent * (to - from) / 100); };
    };
    const std::string archive = BackupDatabase(db.path(), folder, now, share(0, 60));
    ClearData(db, session.CurrentUser, selection, share(60, 100));
    return archive;
}

std::string ClearingDoneText(const std::string& backupPath)
{
    return std::string(ClearingDoneMessage) + "\n" + backupPath;
}

} // namespace engine
