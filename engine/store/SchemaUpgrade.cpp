/*
 * Brings a database of any earlier layout up to the current one. buildSteps lists numbered steps,
 * each a guard over the present layout and the statements to run when it holds; RunSchemaUpgrade
 * walks them in order inside one transaction, passes every statement through Runner, which reports
 * and records it, and refreshes Layout after each step that ran, so later guards see the new
 * tables. The steps also install triggers that refuse inexact balances and keep a table of
 * calendar day sums in step with the ledger. A failure skips the commit and comes back as a
 * message, not an exception.
 */
#include "engine/store/SchemaUpgrade.h"

#include "engine/Error.h"
#include "engine/store/Database.h"

#include <algorithm>
#include <functional>
#include <map>
#include <cctype>
#include <set>

namespace engine {

namespace {

// Create-table texts of the added tables, in SQLite's types: Currency becomes
// INTEGER ten-thousandths, yesno INTEGER (-1/0), text(n)/memo/datetime TEXT,
// COUNTER an autoincrement key.
constexpr const char* kCreateStockpile =
    "create table Stockpile(Stockid TEXT PRIMARY KEY NOT NULL, StockName TEXT, mlv INTEGER, cbje INTEGER, kcje INTEGER)";
constexpr const char* kCreateStockRecord =
    "create table Stock_record(sn INTEGER PRIMARY KEY AUTOINCREMENT, Stockid TEXT, RecordId TEXT, RecordType TEXT,"
    " mlv INTEGER, cbje INTEGER, kcje INTEGER, ml INTEGER, RDate TEXT, Rtime TEXT, Remark TEXT, UserId TEXT,"
    " Customer TEXT, TypeId TEXT, TreeNodeID TEXT)";
constexpr const char* kCreateAddressList =
    "create table AddressList(Linkid TEXT PRIMARY KEY NOT NULL, LinkCode TEXT, Linkman TEXT, Linkadd TEXT,"
    " Linkphone TEXT, ysye INTEGER, yfye INTEGER, Linkaccount TEXT, Email TEXT, QQMSN TEXT, xinde INTEGER,"
    " xindq INTEGER, beactive INTEGER, Remark TEXT)";
constexpr const char* kCreateCalMsg = "create table CalMsg(xlh INTEGER, MDate TEXT, MType TEXT, MValue INTEGER)";
constexpr const char* kCreateNotepad = "create table Notepad(NDate TEXT, NUserId TEXT, NSubject TEXT, NMatter TEXT)";
constexpr const char* kCreateFeastSun = "create table FeastSun(FDate TEXT, FLunar TEXT, FSubject TEXT, FMatter TEXT)";
constexpr const char* kCreateZCbudget =
    "create table ZCbudget(BdgMonth TEXT, BdgType TEXT, BdgMan TEXT, BdgJe INTEGER, UseJe INTEGER, Action TEXT,"
    " UserId TEXT, Remark TEXT)";
constexpr const char* kCreateGoods =
    "create table Goods(Goodsid TEXT, GoodsCode TEXT, Goodsname TEXT, Goodsgg TEXT, Goodscd TEXT, CostDj INTEGER,"
    " SellDj INTEGER, CostJe INTEGER, zjm TEXT, kcshl INTEGER, beactive INTEGER, Remark TEXT)";
constexpr const char* kCreateGoodsRecord =
    "create table Goods_record(djbh TEXT, Goodsid TEXT, Sort INTEGER, RDate TEXT, RTime TEXT, Stockid TEXT,"
    " shl INTEGER, CostDj INTEGER, SellDj INTEGER, koul INTEGER, dj INTEGER, CostJe INTEGER, je INTEGER,"
    " ml INTEGER, zftype INTEGER, Remark TEXT)";
constexpr const char* kCreateMenus =
    "create table Menus(MUser TEXT, MSerial TEXT, MCode INTEGER, MImage INTEGER, MHint TEXT, Remark TEXT)";
constexpr const char* kCreateHzZjm = "create table hz_zjm(hanzi TEXT, quanpin TEXT, zjm TEXT)";

// Indexes the ledger queries need on a million lines: name and statement.
const std::vector<std::pair<std::string, std::string>> kIndexes = {
    {"ix_consume_recordid", "create unique index if not exists ix_consume_recordid on consume_record(recordid)"},
    {"ix_consume_rdate", "create index if not exists ix_consume_rdate on consume_record(Rdate)"},
    {"ix_consume_bank", "create index if not exists ix_consume_bank on consume_record(BankId, Rdate)"},
    {"ix_consume_user", "create index if not exists ix_consume_user on consume_record(userid, Rdate)"},
    // A person's lines by date; it also carries the number and the amount, so
    // that the calendar's pass over every line reads the index alone instead
    // of the wide rows.
    {"ix_consume_person",
     "create index if not exists ix_consume_person on consume_record(Customer, Rdate, recordid, Rmoney)"},
    {"ix_consume_tree", "create index if not exists ix_consume_tree on consume_record(TreeNodeID)"},
    {"ix_consume_typeid", "create index if not exists ix_consume_typeid on consume_record(TypeId)"},
    {"ix_fixedsz_id", "create index if not exists ix_fixedsz_id on fixedsz(fixedid)"},
    {"ix_tree_code", "create index if not exists ix_tree_code on TreeStruMx(TreeCode, TreeNodeCode)"},
    {"ix_tree_id", "create index if not exists ix_tree_id on TreeStruMx(TreeNodeID)"},
    {"ix_userdoc_id", "create index if not exists ix_userdoc_id on UserDoc(userid)"},
    {"ix_userdoc_code", "create index if not exists ix_userdoc_code on UserDoc(UserCode)"},
    {"ix_bank_id", "create index if not exists ix_bank_id on BankType(BankId)"},
    {"ix_maxsn_prefix", "create unique index if not exists ix_maxsn_prefix on MaxSn(biaoshi)"},
    {"ix_budget", "create index if not exists ix_budget on ZCbudget(BdgMonth, BdgType, BdgMan)"},
    {"ix_calmsg", "create index if not exists ix_calmsg on CalMsg(MDate)"},
    {"ix_notepad", "create index if not exists ix_notepad on Notepad(NDate)"},
    {"ix_menus", "create index if not exists ix_menus on Menus(MUser, MSerial)"},
    {"ix_stock_record_id", "create index if not exists ix_stock_record_id on Stock_record(RecordId)"},
};

// Stored balances: each writer of ledger lines moves them with "column + amount"
// in SQL. When such a sum leaves the 64-bit integer range SQLite does not fail,
// it silently stores a floating-point value, and the balance is no longer exact.
// A trigger per balance column refuses any new value that is not an integer (or
// NULL), so every writer (day sheets, transfers, adjustments, loans, import) is
// held to the exact range at once and its transaction rolls back with the text.
// A ledger line's own remainder is inserted from a bound amount and can only
// leave the range through later updates; its table gets no insert guard, which
// would cost every posted line a trigger run.
struct BalanceColumn {
    const char* table;
    const char* column;
    const char* what; // the balance as the message names it
    // False only for consume_record's Rye, whose guard then covers updates alone.
    bool guardInsert = true;
};
// Twelve columns, each from a base table or from a step before 29 (1, 4, 5, 6, 10, 14), so step 29
// finds them all in place: each gets an update guard and all but consume_record.Rye an insert
// guard, 23 triggers in all.
constexpr BalanceColumn kBalanceColumns[] = {
    {"BankType", "RMoney", "帐户余额"},
    {"BankType", "Borrow", "帐户的借入合计"},
    {"BankType", "Loan", "帐户的借出合计"},
    {"AddressList", "ysye", "往来单位的应收余额"},
    {"AddressList", "yfye", "往来单位的应付余额"},
    {"AddressList", "usye", "往来单位的预收余额"},
    {"AddressList", "ufye", "往来单位的预付余额"},
    {"consume_record", "Rye", "借款或预收预付款的未结金额", false},
    {"fixedsz", "Rye", "应收应付款的未结金额"},
    {"Stockpile", "cbje", "库存的成本金额"},
    {"Stockpile", "kcje", "库存金额"},
    {"ZCbudget", "UseJe", "预算的已用金额"},
};

std::string balanceGuardName(const BalanceColumn& c, const char* event)
{
    // Gives names such as guard_BankType_RMoney_upd; step 29 checks each name to decide whether to
    // run.
    return std::string("guard_") + c.table + "_" + c.column + "_" + event;
}

// Name and statement of each guard trigger: one before an update of the column
// (other updates of the row do not fire it) and, where guarded, one before insert.
std::vector<std::pair<std::string, std::string>> balanceGuards()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : kBalanceColumns) {
        // An integer or NULL passes, so a column left empty still saves; a real or text value
        // aborts the statement with the message.
        const std::string when = std::string(" when typeof(new.") + c.column + ") not in ('integer','null') begin"
                                 " select raise(abort, '" + BalanceOutOfRangeMessage(c.what) + "'); end";
        if (c.guardInsert) {
            const std::string ins = balanceGuardName(c, "ins");
            out.emplace_back(ins, "create trigger if not exists " + ins + " before insert on " + c.table + when);
        }
        const std::string upd = balanceGuardName(c, "upd");
        out.emplace_back(upd, "create trigger if not exists " + upd + " before update of " + c.column + " on " + c.table + when);
    }
    return out;
}

// The day sums of the calendar: per person, day and kind, the total and the
// number of the ledger lines the calendar shows as amounts (income SRH,
// expenses XFH, the incoming side of transfers BCK). Triggers keep the table
// current with every write of a line, whichever writer makes it, so that the
// calendar's rebuild reads a few thousand sums instead of every line of the
// ledger. Lines counts the lines behind a sum: a day whose lines add up to
// nothing still shows, and the row goes when its last line goes.
std::string daySumCondition(const char* row) { return LedgerDaySumCondition(row); }

} // namespace

// Builds the SQL test of whether a ledger row counts toward the day sums, with row as the alias:
// it needs a person and a date, and the number prefix is compared in upper case. For "bck00000012"
// with Rmoney 500 the row counts; with -500 it does not.
std::string LedgerDaySumCondition(const std::string& row)
{
    const std::string& r = row;
    const std::string kind = "upper(substr(" + r + ".recordid, 1, 3))";
    return r + ".Customer is not null and " + r + ".Rdate is not null and (" + kind + " in ('SRH', 'XFH') or (" + kind +
           " = 'BCK' and " + r + ".Rmoney > 0))";
}

namespace {

// Written without an upsert: SQLite rewrites "excluded." wrongly in a trigger
// when a table is renamed, which would leave the sums silently wrong.
std::string daySumAdd()
{
    const std::string table = LedgerDaySumTable;
    const std::string row = " Customer = new.Customer and Rdate = new.Rdate and Kind = upper(substr(new.recordid, 1, 3))";
    // Two statements share one condition: the insert creates a zero row for the person, day and
    // kind only when none exists, then the update adds the amount and one line to it. A NULL
    // amount counts as a line adding 0; a row failing the condition touches neither.
    return "insert into " + table + "(Customer, Rdate, Kind, Amount, Lines) select new.Customer, new.Rdate,"
           " upper(substr(new.recordid, 1, 3)), 0, 0 where " + daySumCondition("new") + " and not exists (select 1 from " +
           table + " where" + row + "); update " + table +
           " set Amount = Amount + coalesce(new.Rmoney, 0), Lines = Lines + 1 where" + row + " and " +
           daySumCondition("new") + ";";
}

std::string daySumRemove()
{
    const std::string row = " where Customer = old.Customer and Rdate = old.Rdate and Kind = upper(substr(old.recordid, 1, 3))";
    // Subtracts the old line's amount and one line, then deletes the sum once no line is left. The
    // delete is not gated by the condition, but it only removes rows already at zero lines.
    return "update " + std::string(LedgerDaySumTable) + " set Amount = Amount - coalesce(old.Rmoney, 0), Lines = Lines - 1" +
           row + " and " + daySumCondition("old") + "; delete from " + LedgerDaySumTable + row + " and Lines <= 0;";
}

// Order matters: index 0 is the insert trigger, 1 the delete trigger that EmptyLedgerLines drops
// and recreates, 2 the update trigger.
const char* const kDaySumTriggers[] = {"ledger_day_sum_ins", "ledger_day_sum_del", "ledger_day_sum_upd"};

std::string daySumDeleteTrigger()
{
    return std::string("create trigger ") + kDaySumTriggers[1] + " after delete on consume_record begin " + daySumRemove() +
           " end";
}

std::vector<std::string> daySumStatements()
{
    const std::string table = LedgerDaySumTable;
    std::vector<std::string> out;
    // Rebuilds from nothing: triggers and table go first, so running the step again never adds
    // sums twice.
    for (const char* t : kDaySumTriggers) out.push_back(std::string("drop trigger if exists ") + t);
    out.push_back("drop table if exists " + table);
    out.push_back("create table " + table +
                  "(Customer TEXT NOT NULL, Rdate TEXT NOT NULL, Kind TEXT NOT NULL, Amount INTEGER NOT NULL,"
                  " Lines INTEGER NOT NULL, primary key (Customer, Rdate, Kind)) without rowid");
    // Fills the sums from the lines already in the ledger before any trigger exists, with the same
    // condition and keys the triggers use, so the triggers continue from exact totals.
    out.push_back("insert into " + table +
                  "(Customer, Rdate, Kind, Amount, Lines) select Customer, Rdate, upper(substr(recordid, 1, 3)),"
                  " sum(coalesce(Rmoney, 0)), count(*) from consume_record r where " + daySumCondition("r") +
                  " group by Customer, Rdate, upper(substr(recordid, 1, 3))");
    out.push_back(std::string("create trigger ") + kDaySumTriggers[0] + " after insert on consume_record begin " + daySumAdd() + " end");
    out.push_back(daySumDeleteTrigger());
    // Fires only when a column the sum depends on changes, and removes the old line before adding
    // the new one: with an unchanged key the net change is the amount difference, and a sum whose
    // only line moves is deleted and recreated under the new key.
    out.push_back(std::string("create trigger ") + kDaySumTriggers[2] +
                  " after update of Customer, Rdate, recordid, Rmoney on consume_record begin " + daySumRemove() + " " +
                  daySumAdd() + " end");
    return out;
}

std::string maxSnRow(const char* prefix, const char* remark)
{
    // Values go into the statement text as literals; the callers here pass fixed prefixes and
    // remarks. The counter starts at 0, so the prefix's first number ends in 00000001.
    return std::string("insert into MaxSn(biaoshi,recnum,remark) values('") + prefix + "',0,'" + remark + "')";
}

// Table and column names are compared through this, so "Notepad" and "notepad" match.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Layout of the database as it is now, refreshed after each step that ran.
class Layout {
public:
    // Table names are read at once; columns, indexes and triggers are read on first use and
    // cached.
    explicit Layout(Database& db) : m_db(db) { refresh(); }
    void refresh()
    {
        m_tables.clear();
        for (const auto& t : m_db.tableNames()) m_tables.insert(lower(t));
        // The column, index and trigger caches are dropped, so the next lookup reads the database
        // again after a step changed it.
        m_columns.clear();
        m_indexes.clear();
        m_triggers.clear();
    }
    // Table and column lookups ignore case; index and trigger names must match exactly.
    bool hasTable(const std::string& t) const { return m_tables.count(lower(t)) != 0; }
    bool hasColumn(const std::string& table, const std::string& column)
    {
        auto key = lower(table);
        auto it = m_columns.find(key);
        // The first lookup of a table reads its columns once; later lookups use the cache until
        // refresh.
        if (it == m_columns.end()) {
            std::set<std::string> cols;
            for (const auto& c : m_db.columnNames(table)) cols.insert(lower(c));
            it = m_columns.emplace(key, std::move(cols)).first;
        }
        return it->second.count(lower(column)) != 0;
    }
    bool lacks(const std::string& table, const std::string& column) { return !hasColumn(table, column); }
    bool hasIndex(const std::string& name)
    {
        // An empty set stands for not yet read, so a database without indexes is read again on
        // every call.
        if (m_indexes.empty())
            for (const auto& n : m_db.indexNames()) m_indexes.insert(n);
        return m_indexes.count(name) != 0;
    }
    bool hasTrigger(const std::string& name)
    {
        if (m_triggers.empty()) {
            // Trigger names come straight from sqlite_master; the guards of steps 29 and 30 check
            // triggers by name.
            Statement q(m_db, "select name from sqlite_master where type='trigger'");
            while (q.step()) m_triggers.insert(q.text(0));
        }
        return m_triggers.count(name) != 0;
    }

private:
    Database& m_db;
    std::set<std::string> m_indexes;
    std::set<std::string> m_triggers;
    std::set<std::string> m_tables;
    std::map<std::string, std::set<std::string>> m_columns;
};

// One numbered upgrade: guard tells whether the present layout needs it, and statements run in
// order when it does.
struct Step {
    std::string name;
    std::function<bool(Layout&)> guard;
    std::vector<std::string> statements;
};

// notepadWasMissing is written by step 8's guard and read by step 8b's; every guard is called in
// list order, so 8's has run before 8b's.
std::vector<Step> buildSteps(bool& notepadWasMissing)
{
    std::vector<Step> steps;
    // Loan lines (JCH, JRH) start with their whole amount open in Rye; the second update sets it
    // to 0 for those whose TreeNodeID is not a blank, and other lines keep Rye NULL.
    steps.push_back({"1", [](Layout& l) { return l.lacks("consume_record", "Rye"); },
                     {"alter table consume_record add Rye INTEGER",
                      "update consume_record set Rye=RMoney where recordid like 'JCH%' or recordid like 'JRH%'",
                      "update consume_record set Rye=0 where (recordid like 'JCH%' or recordid like 'JRH%') and TreeNodeID<>' '"}});
    steps.push_back({"2", [](Layout& l) { return l.lacks("consume_record", "Paydate"); },
                     {"alter table consume_record add Paydate TEXT"}});
    steps.push_back({"3", [](Layout& l) { return l.lacks("UserDoc", "sexid"); },
                     {"alter table UserDoc add sexid TEXT"}});
    // Also adds the receivable and payable prefixes YSH and YFH, counters at 0.
    steps.push_back({"4", [](Layout& l) { return l.lacks("fixedsz", "Rye"); },
                     {"alter table fixedsz add Rye INTEGER", maxSnRow("YSH", "应收号"), maxSnRow("YFH", "应付号")}});
    // One column stands for the whole step, which creates Stockpile and Stock_record and adds
    // stock columns to three tables within the same transaction.
    steps.push_back({"5", [](Layout& l) { return l.lacks("fixedsz", "Stockid"); },
                     {"alter table fixedsz add Stockid TEXT", "alter table fixedsz add mlv INTEGER",
                      "alter table consume_record add Stockid TEXT", "alter table consume_record add mlv INTEGER",
                      "alter table TreeStruMx add Stockid TEXT", maxSnRow("KCH", "库存号"), maxSnRow("KTZ", "库存调整"),
                      kCreateStockpile, kCreateStockRecord}});
    // Checks consume_record for Linkid, though the step also adds it to fixedsz and creates
    // AddressList, so these arrive together.
    steps.push_back({"6", [](Layout& l) { return l.lacks("consume_record", "Linkid"); },
                     {"alter table fixedsz add Linkid TEXT", "alter table consume_record add Linkid TEXT",
                      maxSnRow("TXH", "通讯簿号"), kCreateAddressList}});
    steps.push_back({"7", [](Layout& l) { return !l.hasTable("CalMsg"); }, {kCreateCalMsg}});
    // The guard records whether Notepad was missing before this run, as a side effect of computing
    // its result.
    steps.push_back({"8", [&notepadWasMissing](Layout& l) { return notepadWasMissing = !l.hasTable("Notepad"); },
                     {kCreateNotepad}});
    // Only for a Notepad that existed before this run: a new one gets its later
    // columns at the next start.
    steps.push_back({"8b", [&notepadWasMissing](Layout& l) { return !notepadWasMissing && l.lacks("Notepad", "NType"); },
                     {// SQLite's TEXT already holds long bodies; the check keeps the
                      // statement's effect of failing when the column is absent.
                      "select NMatter from Notepad where 1=2", "alter table Notepad add NType TEXT",
                      "alter table CalMsg add UserId TEXT"}});
    {
        // Festival rows are written into the statements as literals; the table is created and
        // filled in one step, so an existing FeastSun is never filled again.
        Step s{"9", [](Layout& l) { return !l.hasTable("FeastSun"); }, {kCreateFeastSun}};
        for (const auto& f : DefaultFestivals())
            s.statements.push_back(std::string("insert into FeastSun(FDate,FLunar,FSubject,FMatter) values ('") + f.date +
                                   "','" + f.kind + "','" + f.name + "',' ')");
        steps.push_back(std::move(s));
    }
    steps.push_back({"10", [](Layout& l) { return !l.hasTable("ZCbudget"); }, {kCreateZCbudget}});
    steps.push_back({"11", [](Layout& l) { return l.lacks("UserDoc", "IDCard"); },
                     {"alter table UserDoc add IDCard TEXT", "alter table AddressList add LinkName TEXT",
                      "alter table AddressList add LinkSj TEXT", "alter table AddressList add LinkFax TEXT"}});
    steps.push_back({"12", [](Layout& l) { return l.lacks("Stock_record", "Linkid"); },
                     {"alter table Stock_record add Linkid TEXT"}});
    steps.push_back({"13", [](Layout& l) { return l.lacks("consume_record", "piaohao"); },
                     {"alter table consume_record add piaohao TEXT"}});
    // The new AddressList balances start at 0 rather than NULL, and the USH and UFH counters are
    // added.
    steps.push_back({"14", [](Layout& l) { return l.lacks("consume_record", "usuf"); },
                     {"alter table AddressList add usye INTEGER", "alter table AddressList add ufye INTEGER",
                      "alter table fixedsz add TypeId TEXT", "alter table fixedsz add Rtime TEXT",
                      "alter table consume_record add usuf INTEGER", "update AddressList set usye=0,ufye=0",
                      maxSnRow("USH", "预收号"), maxSnRow("UFH", "预付号")}});
    steps.push_back({"15", [](Layout& l) { return l.lacks("UserDoc", "pasask"); },
                     {"alter table UserDoc add pasask TEXT", "alter table UserDoc add pasans TEXT"}});
    steps.push_back({"16", [](Layout& l) { return !l.hasTable("Goods"); },
                     {kCreateGoods, kCreateGoodsRecord, maxSnRow("JHH", "进货号"), maxSnRow("JHT", "进货退出"),
                      maxSnRow("XSH", "销售号"), maxSnRow("XST", "销售退回"), maxSnRow("SYH", "损益号")}});
    steps.push_back({"17", [](Layout& l) { return l.lacks("fixedsz", "piaohao"); },
                     {"alter table fixedsz add piaohao TEXT", "alter table fixedsz add djbh TEXT",
                      "alter table consume_record add djbh TEXT"}});
    steps.push_back({"18", [](Layout& l) { return !l.hasTable("Menus"); }, {kCreateMenus}});
    // Step 19, the menu reseed, is run by the caller between 18 and 20.
    steps.push_back({"20", [](Layout& l) { return !l.hasTable("hz_zjm"); }, {kCreateHzZjm}});
    steps.push_back({"21", [](Layout& l) { return l.lacks("UserDoc", "query"); },
                     {"alter table UserDoc add query INTEGER"}});
    steps.push_back({"22", [](Layout& l) { return l.lacks("fixedsz", "zftypename"); },
                     {"alter table fixedsz add zftypename TEXT", "alter table consume_record add zftypename TEXT"}});
    steps.push_back({"23", [](Layout& l) { return l.lacks("fixedsz", "Custom1"); },
                     {"alter table fixedsz add Custom1 TEXT", "alter table fixedsz add Custom2 TEXT",
                      "alter table fixedsz add Custom3 TEXT", "alter table consume_record add Custom1 TEXT",
                      "alter table consume_record add Custom2 TEXT", "alter table consume_record add Custom3 TEXT"}});
    // The two tmp_ tables copy the column layout of consume_record and Goods_record as it stands
    // at this step, without rows.
    steps.push_back({"24", [](Layout& l) { return !l.hasTable("tmp_Gd_mast"); },
                     {"create table tmp_Gd_mast as select * from consume_record where 1=2",
                      "create table tmp_Gd_record as select * from Goods_record where 1=2",
                      "alter table tmp_Gd_mast add isover INTEGER"}});
    // Every stockpile present at the upgrade is marked -1, the yes value of the yes/no columns.
    steps.push_back({"25", [](Layout& l) { return l.lacks("Stockpile", "beactive"); },
                     {"alter table Stockpile add beactive INTEGER", "alter table Goods_record add UserId TEXT",
                      "alter table Goods_record add Customer TEXT", "alter table Goods_record add Stockid2 TEXT",
                      "update Stockpile set beactive = -1"}});
    // SQLite cannot add an autoincrement column to a table; a trigger numbers
    // new rows in insertion order instead.
    steps.push_back({"26", [](Layout& l) { return l.lacks("Goods_record", "plh"); },
                     {"alter table Goods_record add plh INTEGER",
                      "create trigger Goods_record_plh after insert on Goods_record when new.plh is null begin"
                      " update Goods_record set plh = (select coalesce(max(plh), 0) + 1 from Goods_record)"
                      " where rowid = new.rowid; end"}});
    steps.push_back({"27", [](Layout& l) { return l.lacks("Goods_record", "qtshl"); },
                     {"alter table Goods_record add qtshl INTEGER"}});
    {
        // Holds when any one index is missing; the step then runs every statement, each with "if
        // not exists", so present indexes stay. The two unique indexes fail on duplicate record
        // numbers or prefixes, and the whole upgrade fails with them.
        Step s{"28", [](Layout& l) {
                   for (const auto& [name, sql] : kIndexes)
                       if (!l.hasIndex(name)) return true;
                   return false;
               }, {}};
        // The person index of earlier versions, which ix_consume_person replaces.
        s.statements.push_back("drop index if exists ix_consume_customer");
        for (const auto& [name, sql] : kIndexes) s.statements.push_back(sql);
        steps.push_back(std::move(s));
    }
    {
        const auto guards = balanceGuards();
        // The guard keeps its own copy of the trigger list and holds when any name is missing; "if
        // not exists" leaves present triggers as they are.
        Step s{"29", [guards](Layout& l) {
                   for (const auto& [name, sql] : guards)
                       if (!l.hasTrigger(name)) return true;
                   return false;
               }, {}};
        for (const auto& [name, sql] : guards) s.statements.push_back(sql);
        steps.push_back(std::move(s));
    }
    {
        // Runs when the sum table or any of its three triggers is missing; the step then drops and
        // rebuilds all four, recomputing every sum from the ledger.
        Step s{"30", [](Layout& l) {
                   if (!l.hasTable(LedgerDaySumTable)) return true;
                   for (const char* t : kDaySumTriggers)
                       if (!l.hasTrigger(t)) return true;
                   return false;
               }, daySumStatements()};
        steps.push_back(std::move(s));
    }
    // Bill import: the keys of imported bill rows (so that a bill imported
    // again, or an overlapping one, posts nothing twice), the categories learned
    // from counterparties and goods keywords, and the platform payment methods
    // mapped to accounts.
    steps.push_back({"31", [](Layout& l) {
                         // All three tables use "if not exists", so a database holding only some
                         // of them gets the rest and keeps its rows.
                         return !l.hasTable("bill_import") || !l.hasTable("bill_rule") || !l.hasTable("bill_account");
                     },
                     {"create table if not exists bill_import(Source TEXT NOT NULL, ImportKey TEXT NOT NULL, recordid TEXT,"
                      " RefKey TEXT, ImportedAt TEXT, primary key(Source, ImportKey))",
                      "create index if not exists ix_bill_import_ref on bill_import(Source, RefKey)",
                      "create table if not exists bill_rule(Kind TEXT NOT NULL, Field TEXT NOT NULL, Pattern TEXT NOT NULL,"
                      " TreeNodeID TEXT, primary key(Kind, Field, Pattern))",
                      "create table if not exists bill_account(Source TEXT NOT NULL, Method TEXT NOT NULL, BankId TEXT,"
                      " primary key(Source, Method))"}});
    return steps;
}

// Runs or counts one upgrade statement: the beforeStatement hook sees the step and text first,
// then the text is recorded in the result, then it runs, so a statement that throws is already
// recorded.
class Runner {
public:
    Runner(Database& db, const UpgradeOptions& options, UpgradeResult& result)
        : m_db(db), m_options(options), m_result(result) {}

    void run(const std::string& step, const std::string& sql)
    {
        if (m_options.beforeStatement) m_options.beforeStatement(step, sql);
        m_result.executed.push_back(sql);
        m_db.exec(sql);
    }

    std::int64_t count(const std::string& step, const std::string& sql)
    {
        if (m_options.beforeStatement) m_options.beforeStatement(step, sql);
        m_result.executed.push_back(sql);
        return m_db.scalarInt(sql);
    }

private:
    Database& m_db;
    // Held by reference; a Runner lives only inside RunSchemaUpgrade, while options and result
    // outlive it.
    const UpgradeOptions& m_options;
    UpgradeResult& m_result;
};

void reseedMenus(Runner& runner, Database& db)
{
    const auto& seed = DefaultMenuSeed();
    // Compares only the number of standard rows with the seed: an equal count keeps the rows as
    // they are, any other count replaces them all with the seed.
    if (runner.count("19", "select count(*) from Menus where MUser='standard'") == static_cast<std::int64_t>(seed.size()))
        return;
    runner.run("19", "delete from Menus where MUser='standard'");
    for (const auto& row : seed) {
        // Seed text goes into the statement as literals, with MUser 'standard' for every row.
        runner.run("19", std::string("insert into Menus(MUser,MSerial,MCode,MImage,MHint) values('standard','") + row.serial +
                             "'," + std::to_string(row.code) + "," + std::to_string(row.image) + ",'" + row.hint + "')");
    }
    (void)db;
}

} // namespace

std::string BalanceOutOfRangeMessage(const std::string& what)
{
    // The same text goes inside single quotes into every guard trigger's raise(abort, ...), so
    // what must contain no quote.
    return "金额太大：保存后" + what + "将超出可以精确记录的范围，本次保存已取消。";
}

UpgradeResult RunSchemaUpgrade(Database& db, const UpgradeOptions& options)
{
    UpgradeResult result;
    try {
        // One transaction spans every step; tx.commit() is reached only after all of them
        // succeeded.
        Transaction tx(db);
        Runner runner(db, options, result);
        Layout layout(db);
        bool notepadWasMissing = false;
        const auto steps = buildSteps(notepadWasMissing);
        for (const auto& step : steps) {
            // Step 19 runs before the guard of step 20 on every upgrade, whatever the layout; step
            // 18 has by then made sure Menus exists. It is listed in stepsRun even when the counts
            // match and nothing changes.
            if (step.name == "20") {
                result.stepsRun.push_back("19");
                reseedMenus(runner, db);
            }
            if (!step.guard(layout)) continue;
            // A step is listed before its statements run, so a failing step still appears in
            // stepsRun.
            result.stepsRun.push_back(step.name);
            for (const auto& sql : step.statements) runner.run(step.name, sql);
            layout.refresh();
        }
        tx.commit();
    } catch (const std::exception& e) {
        // Any std::exception ends the walk before the commit; stepsRun and executed still show how
        // far it got.
        result.ok = false;
        result.message = std::string("数据库升级失败，") + e.what();
    }
    return result;
}

const std::vector<FestivalSeedRow>& DefaultFestivals()
{
    // Dates are month-day text; each row also names its calendar and the festival. Step 9 inserts
    // every row with a blank matter.
    static const std::vector<FestivalSeedRow> rows = {
        {"01-01", "阳历", "元旦"},   {"02-14", "阳历", "情人节"}, {"04-05", "阳历", "清明节"},
        {"05-01", "阳历", "劳动节"}, {"06-01", "阳历", "儿童节"}, {"08-01", "阳历", "建军节"},
        {"09-10", "阳历", "教师节"}, {"10-01", "阳历", "国庆节"}, {"12-25", "阳历", "圣诞节"},
        {"01-01", "阴历", "春节"},   {"01-15", "阴历", "元宵节"}, {"05-05", "阴历", "端午节"},
        {"07-07", "阴历", "七夕节"}, {"08-15", "阴历", "中秋节"}, {"09-09", "阴历", "重阳节"},
        {"12-08", "阴历", "腊八节"},
    };
    return rows;
}

const std::vector<MenuSeedRow>& DefaultMenuSeed()
{
    // Serials grow two digits per menu level: "01" is a top entry, "0107" its child, "010701" a
    // child of that. The number of rows here is what step 19 compares with.
    static const std::vector<MenuSeedRow> rows = {
        {"01", 1013, 0, " "},       {"0101", 1014, 0, " "},     {"0102", 1015, 0, " "},
        {"0103", 1019, 0, " "},
        {"0104", 1016, -1, " "},    {"0105", 16, 0, " "},       {"0106", 1016, -1, " "},
        {"0107", 17, 0, " "},       {"010701", 17, 0, "loan"},  {"010702", 18, 0, "loan"},
        {"0108", 19, 0, " "},       {"010801", 19, 0, "borrow"}, {"010802", 20, 0, "borrow"},
        {"0109", 1016, -1, " "},    {"0110", 21, 0, "receivable"}, {"0111", 22, 0, "payable"},
        {"0112", 1016, -1, " "},    {"0113", 788, 0, "Unearned"}, {"0114", 789, 0, "subsist"},
        {"0115", 1016, -1, " "},    {"0116", 23, 0, "zcysd"},
        {"02", 24, 1, " "},         {"0201", 25, 1, "user"},    {"0202", 26, 1, "bank"},
        {"0203", 27, 1, " "},       {"0204", 28, 1, " "},       {"0205", 1016, -1, " "},
        {"0206", 29, 1, "BankQry"}, {"0207", 30, 1, "AccountYe"}, {"0208", 1016, -1, " "},
        {"0210", 31, 1, "ysyf"},    {"0211", 823, 1, "usuf"},
        {"03", 32, 2, " "},         {"0301", 33, 2, "Earning"}, {"0302", 34, 2, "Consume"},
        {"0303", 1016, -1, " "},    {"0304", 35, 2, "Earning"}, {"0305", 36, 2, "payout"},
        {"0306", 1016, -1, " "},    {"0307", 37, 2, " "},       {"0308", 38, 2, " "},
        {"0309", 978, 2, " "},      {"0310", 1016, -1, " "},    {"0311", 39, 2, "yscx"},
        {"0312", 1016, -1, " "},    {"0313", 40, 2, " "},
        {"04", 41, 3, " "},         {"0401", 42, 4, " "},       {"0402", 1016, -1, " "},
        {"0403", 43, 5, " "},       {"0404", 44, 6, "BankDoc"}, {"0405", 45, 5, "AddessList"},
        {"0406", 1016, -1, " "},    {"0407", 46, 7, "Earning"}, {"0408", 47, 8, "Consume"},
        {"0409", 1016, -1, " "},    {"0410", 48, 6, " "},
        {"05", 51, 9, " "},         {"0501", 52, 9, " "},       {"0502", 55, 9, " "},
        {"0503", 56, 9, " "},       {"0504", 786, 9, " "},      {"0505", 61, 23, " "},
        {"050501", 62, 24, " "},    {"050502", 1016, -1, " "},  {"0506", 1016, -1, " "},
        {"0507", 57, 12, " "},      {"050701", 58, 12, " "},    {"050702", 59, 13, " "},
        {"06", 63, 17, " "},        {"0601", 64, 18, " "},      {"0602", 1016, -1, " "},
        {"07", 65, 19, " "},        {"0701", 1017, 18, " "},    {"0702", 1016, -1, " "},
        {"0705", 68, 21, " "},      {"0706", 1016, -1, " "},    {"0707", 69, 22, " "},
    };
    return rows;
}

void EmptyLedgerLines(Database& db)
{
    // Before step 30 has run there is no sum table and no trigger, so a plain delete suffices.
    if (!db.hasTable(LedgerDaySumTable)) {
        db.exec("delete from consume_record");
        return;
    }
    // Without a delete trigger SQLite empties the table at once instead of
    // running the trigger for every line; the sums go with the lines.
    db.exec(std::string("drop trigger if exists ") + kDaySumTriggers[1]);
    db.exec("delete from consume_record");
    db.exec(std::string("delete from ") + LedgerDaySumTable);
    // Recreated from the same text step 30 uses, so the trigger matches what the upgrade's guard
    // expects.
    db.exec(daySumDeleteTrigger());
}

} // namespace engine
