// Data clearing over a demonstration household: what each option and group
// empties and keeps, that every stored balance still agrees with the lines
// afterwards, the refusals that keep referenced records, the rights check, one
// transaction, and the backup written before anything is cleared.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/ledger/BalanceChecker.h"
#include "engine/ledger/DemoData.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/maintenance/DataClearing.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/store/RecordNumber.h"

#include <filesystem>

namespace fs = std::filesystem;
using engine::ClearOption;
using engine::ClearSelection;
using testsupport::TempFolder;

namespace {

using O = ClearOption;

// Adds every member of each group to the extra selection, which is passed by value and returned,
// so a caller can combine groups with single options.
ClearSelection groups(std::initializer_list<engine::ClearGroup> gs, ClearSelection more = {})
{
    for (auto g : gs)
        for (auto o : engine::ClearGroupMembers(g)) more.insert(o);
    return more;
}

engine::LoggedInUser admin()
{
    // Builds the administrator user, with rights, that every clearing here runs as unless a case
    // supplies another.
    return testsupport::userOf(engine::AdminUserId, true);
}

std::string report(engine::Database& db)
{
    std::string text;
    // Produces one line for each balance that disagrees with the lines; empty when the check
    // passes.
    for (const auto& d : engine::CheckBalances(db).differences) text += engine::DescribeDifference(d) + "\n";
    return text;
}

// Everything a clearing could touch, to show that a refused or failed run
// changed nothing.
std::string digest(engine::Database& db)
{
    std::string d;
    // Row counts of every table a clearing could touch, account and budget sums, and the sum of
    // the counters. Equal digests before and after show that nothing was changed.
    for (const char* t : {"consume_record", "UserDoc", "BankType", "TreeStruMx", "ZCbudget", "Notepad", "FeastSun", "CalMsg",
                          "AddressList", "fixedsz", "Goods", "Stockpile", "MaxSn"})
        d += std::string(t) + ":" + db.scalarText(std::string("select count(*) from ") + t) + " ";
    d += db.scalarText("select sum(RMoney)||'/'||sum(Borrow)||'/'||sum(Loan) from BankType") + " ";
    d += db.scalarText("select sum(UseJe) from ZCbudget") + " " + db.scalarText("select sum(recnum) from MaxSn");
    return d;
}

// A demonstration household made once and copied for every test, with a note,
// a calendar hint, a goods row, a stock item and an open item of a contact.
class DataClearing : public ::testing::Test {
protected:
    // The household is built once for the suite and copied for each test. The folder lives on the
    // heap so that it outlasts the tests and is removed in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder;
        auto db = testsupport::makeDatabase(s_folder->file("demo.mdb"));
        engine::DemoOptions options;
        options.years = 1;
        options.endDate = "2024-05-31";
        engine::FillDemoData(*db, options);
        // Adds a note, a calendar hint, a goods row and a stock item, so that the note, hint,
        // goods and stock options have something to empty.
        db->exec("insert into Notepad(NDate,NUserId,NSubject,NMatter) values('2024-05-01','HRH00000001','买菜',' ')");
        db->exec("insert into CalMsg(xlh,MDate,MType,MValue) values(1,'2024-05-01','支出',100)");
        db->exec("insert into Goods(Goodsid,Goodsname,kcshl,CostJe) values('SPH00000001','大米',3,30000)");
        db->exec("insert into Stockpile(Stockid,StockName,mlv,cbje,kcje) values('KCH00000001','储藏室',0,0,0)");
        // The expense leaf now names the stock item, which the stock line below relies on.
        db->exec("update TreeStruMx set Stockid='KCH00000001' where TreeNodeCaption='买菜'");
        // A registered payable of a contact, as the receivables of other editions leave one.
        db->exec("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,userid,Customer,Linkid) select 'YFH00000001','货款',"
                 "50000,50000,'HRH00000001','HRH00000001',Linkid from AddressList order by Linkid limit 1");
        // The contact's payable balance is raised by the same 50000, so the balance check still
        // agrees with the registered item.
        db->exec("update AddressList set yfye=coalesce(yfye,0)+50000 where Linkid=(select min(Linkid) from AddressList)");
        // Lines that settle that payable, prepay the contact and move the stock item.
        const std::string contact = db->scalarText("select min(Linkid) from AddressList");
        const std::string person = db->scalarText("select min(userid) from UserDoc where userid<>'HRH00000001'");
        const std::string leaf = db->scalarText("select TreeNodeID from TreeStruMx where TreeNodeCaption='买菜'");
        using testsupport::sheetLine;
        using testsupport::yuan;
        // This settling line lowers the payable's remaining 50000 to 30000, as the "nothing
        // chosen" case expects.
        auto settles = sheetLine(*db, leaf, yuan(2), engine::CashAccountId, person, "2024-05-31");
        settles.TypeId = "YFH00000001";
        settles.Linkid = contact;
        auto prepays = sheetLine(*db, leaf, yuan(3), engine::CashAccountId, person, "2024-05-31");
        // With usuf set and a contact named, the line prepays that contact.
        prepays.usuf = true;
        prepays.Linkid = contact;
        auto stock = sheetLine(*db, leaf, yuan(4), engine::CashAccountId, person, "2024-05-31");
        stock.Stockid = "KCH00000001";
        // All three lines are posted as one day by the administrator.
        testsupport::postDay(*db, engine::SheetKind::Expense, {settles, prepays, stock}, admin(), "2024-05-31");
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    // Each test starts from its own copy of the household.
    void SetUp() override { fresh(); }

    // The household as it was made, again.
    void fresh()
    {
        // The open database is closed first so that its files can be removed and replaced.
        m_db.reset();
        const std::string path = m_folder.file("Quorvanta.mdb");
        // Leftover -wal and -shm files are removed so the copy is not opened with a stale journal.
        // copy_file also fails when the target already exists.
        for (const char* end : {"", "-wal", "-shm"}) fs::remove(path + end);
        fs::copy_file(s_folder->file("demo.mdb"), path);
        m_db = engine::Database::openExisting(path);
        // The copy must check clean, so any disagreement found later comes from the clearing.
        ASSERT_TRUE(engine::CheckBalances(*m_db).ok()) << report(*m_db);
    }

    engine::Database& db() { return *m_db; }
    std::int64_t count(const std::string& sql) { return m_db->scalarInt(sql); }

    static TempFolder* s_folder;
    TempFolder m_folder;
    std::unique_ptr<engine::Database> m_db;
};

TempFolder* DataClearing::s_folder = nullptr;

// A query and what it must give after the clearing: a number, or any number
// above 0 (kept).
struct Expect {
    const char* sql;
    // A value of -1 means the query must return more than zero, so the rows were kept.
    std::int64_t value = -1;   // -1: more than 0
};

TEST_F(DataClearing, EachOptionEmptiesWhatItNamesKeepsTheRestAndLeavesTheBalancesRight)
{
    const struct {
        const char* name;
        ClearSelection selection;
        std::vector<Expect> expects;
    } cases[] = {
        // Also shows what the lines of the fixture moved beyond the ledger.
        {"nothing chosen",
         {},
         {{"select count(*) from consume_record"},
          {"select count(*) from UserDoc where userid<>'HRH00000001'"},
          {"select count(*) from BankType where Owner in (select userid from UserDoc where userid<>'HRH00000001')"},
          {"select Rye from fixedsz where fixedid='YFH00000001'", 30000},
          {"select count(*) from AddressList where coalesce(ufye,0)<>0"},
          {"select count(*) from Stockpile where coalesce(cbje,0)<>0"},
          {"select count(*) from Stock_record"}}},
        {"records",
         {O::Records},
         {{"select count(*) from consume_record", 0},
          {"select count(*) from BankType where RMoney<>0 or Borrow<>0 or Loan<>0", 0},
          {"select count(*) from BankType where BankId<>'BAK00000001'"},
          {"select count(*) from ZCbudget"},
          {"select count(*) from ZCbudget where UseJe<>0", 0},
          {"select count(*) from MaxSn where biaoshi in ('XFH','SRH','BCK','BTZ') and recnum<>0", 0},
          {"select recnum from MaxSn where biaoshi='JRH'"},
          // What was registered outside the ledger stays owed, and what the
          // lines moved outside the ledger is moved back.
          {"select sum(yfye) from AddressList", 50000},
          {"select Rye from fixedsz where fixedid='YFH00000001'", 50000},
          {"select count(*) from AddressList where coalesce(ufye,0)<>0", 0},
          {"select count(*) from Stockpile where coalesce(cbje,0)<>0 or coalesce(kcje,0)<>0", 0},
          {"select count(*) from Stock_record", 0},
          {"select count(*) from UserDoc where userid<>'HRH00000001'"}}},
        {"loans",
         {O::Loans},
         {{"select count(*) from consume_record where substr(recordid,1,3) in ('JRH','JCH','HJR','HJC')", 0},
          {"select count(*) from consume_record where substr(recordid,1,3)='XFH'"},
          {"select count(*) from BankType where Borrow<>0 or Loan<>0", 0},
          {"select count(*) from BankType where RMoney<>0"},
          {"select count(*) from MaxSn where biaoshi in ('JRH','JCH','HJR','HJC') and recnum<>0", 0},
          {"select recnum from MaxSn where biaoshi='XFH'"}}},
        {"budgets", {O::Budgets}, {{"select count(*) from ZCbudget", 0}, {"select count(*) from consume_record"}}},
        {"notes, hints and festivals",
         {O::Notes, O::CalendarHints, O::Festivals},
         {{"select count(*) from Notepad", 0}, {"select count(*) from CalMsg", 0}, {"select count(*) from FeastSun", 0}}},
        {"records, people and budgets",
         {O::Records, O::People, O::Budgets},
         {{"select count(*) from UserDoc", 1},
          {"select count(*) from UserDoc where userid='HRH00000001' and admin<>0", 1},
          {"select recnum from MaxSn where biaoshi='HRH'", 1},
          {"select count(*) from BankType where Owner<>'%' and Owner not in (select userid from UserDoc)", 0},
          {"select count(*) from BankType where BankId<>'BAK00000001'"}}},
        {"records and accounts",
         {O::Records, O::Accounts},
         {{"select count(*) from BankType", 1},
          {"select count(*) from BankType where BankId='BAK00000001' and BankName='现金' and ShortName='现金'"
           " and RMoney=0 and Borrow=0 and Loan=0 and Iskzf<>0 and beactive=1", 1},
          {"select recnum from MaxSn where biaoshi='BAK'", 1}}},
        // Each tree option clears the tree its caption names.
        {"records and the income tree",
         {O::Records, O::IncomeTypes},
         {{"select count(*) from TreeStruMx where TreeCode='earning_type'", 0},
          {"select count(*) from TreeStruMx where TreeCode='consume_type'"}}},
        {"records, budgets and the expense tree",
         {O::Records, O::Budgets, O::ExpenseTypes},
         {{"select count(*) from TreeStruMx where TreeCode='consume_type'", 0},
          {"select count(*) from TreeStruMx where TreeCode='earning_type'"}}},
        {"all business records",
         groups({engine::ClearGroup::BusinessRecords}),
         {{"select count(*) from consume_record", 0},
          {"select count(*) from ZCbudget", 0},
          {"select count(*) from fixedsz", 0},
          {"select count(*) from AddressList where yfye<>0 or ysye<>0", 0},
          {"select count(*) from AddressList"},
          {"select count(*) from Goods where kcshl<>0 or CostJe<>0", 0},
          {"select count(*) from Notepad"}}},
        // The hidden contacts, stock and goods options run when a group checks them.
        {"all master data and all business records",
         groups({engine::ClearGroup::MasterData, engine::ClearGroup::BusinessRecords}),
         {{"select count(*) from consume_record", 0},
          {"select count(*) from UserDoc", 1},
          {"select count(*) from BankType", 1},
          {"select count(*) from TreeStruMx", 0},
          {"select count(*) from AddressList", 0},
          {"select count(*) from Goods", 0},
          {"select count(*) from Stockpile", 0},
          {"select count(*) from FeastSun"}}},
        {"all system tables",
         groups({engine::ClearGroup::SystemTables}),
         {{"select count(*) from Notepad", 0}, {"select count(*) from FeastSun", 0}, {"select count(*) from ZCbudget"}}},
    };
    // Every case starts from a fresh copy because each clearing changes the database.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        std::vector<int> progress;
        // Progress must be reported, must never go backwards and must finish at 100.
        ASSERT_NO_THROW(engine::ClearData(db(), admin(), c.selection, [&](int p) { progress.push_back(p); }));
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        for (const auto& e : c.expects) {
            if (e.value < 0) EXPECT_GT(count(e.sql), 0) << e.sql;
            else EXPECT_EQ(count(e.sql), e.value) << e.sql;
        }
        // Whatever was cleared, every stored balance must still agree with the lines that remain.
        const auto check = engine::CheckBalances(db());
        EXPECT_TRUE(check.ok()) << report(db());
    }
}

TEST_F(DataClearing, NextNumbersStartAgainAfterTheCounters)
{
    // The kept administrator holds number 1 and the kept cash account holds BAK number 1, so those
    // counters go on at 2. The line counter starts again at 1.
    engine::ClearData(db(), admin(), {O::Records, O::People, O::Budgets, O::Accounts});
    EXPECT_EQ(engine::NextRecordNumber(db(), "HRH"), "HRH00000002");
    EXPECT_EQ(engine::NextRecordNumber(db(), "BAK"), "BAK00000002");
    EXPECT_EQ(engine::NextRecordNumber(db(), "XFH"), "XFH00000001");
}

TEST_F(DataClearing, RefusesToClearWhatStayingRecordsStillNameAndChangesNothing)
{
    // Another administrator in the household, used below as the logged-in user for two of the
    // refusals.
    const std::string head = db().scalarText("select userid from UserDoc where userid<>'HRH00000001' and admin<>0");
    ASSERT_FALSE(head.empty());
    const struct {
        const char* name;
        ClearSelection selection;
        engine::LoggedInUser user;
        std::vector<std::string> mentions;
        std::vector<std::string> notMentioned;
    } cases[] = {
        {"people named by lines and budgets", {O::People}, admin(), {"“清空人员资料”", "“清空收支记录”和“清空预算记录”"}, {}},
        {"people named by budgets only", {O::People, O::Records}, admin(), {"请同时勾选“清空预算记录”"}, {"“清空收支记录”"}},
        {"accounts", {O::Accounts, O::Budgets}, admin(), {"“清空银行资料”", "“清空收支记录”"}, {"“清空预算记录”"}},
        // Clearing the loans leaves the other lines on the accounts.
        {"accounts with the loans only", {O::Accounts, O::Loans}, admin(), {"“清空银行资料”", "“清空收支记录”"}, {}},
        {"income tree", {O::IncomeTypes}, admin(), {"“清空收入类型资料”"}, {"“清空支出类型资料”", "“清空预算记录”"}},
        {"expense tree named by budgets", {O::ExpenseTypes, O::Records}, admin(), {"“清空支出类型资料”", "“清空预算记录”"}, {"“清空收入类型资料”"}},
        {"contacts named by loans", {O::Contacts}, admin(), {"“清空客商资料”", "“清空收支记录”"}, {}},
        {"open items of contacts that loans name", {O::OpenItems, O::Budgets}, admin(), {"“清空应收应付款预收预付款记录”"}, {}},
        {"all master data", groups({engine::ClearGroup::MasterData}), admin(),
         {"“清空人员资料”", "“清空收入类型资料”", "“清空支出类型资料”", "“清空银行资料”", "“清空客商资料”"}, {}},
        {"the logged-in administrator is another person", {O::People, O::Records, O::Budgets},
         testsupport::userOf(head, true), {"当前登录的用户也会被清除"}, {}},
        {"no right", {O::Notes}, testsupport::userOf(head, false), {engine::NoClearingRightMessage}, {}},
    };
    // The database is not refreshed between cases, so each case depends on the ones before it
    // having changed nothing.
    const std::string before = digest(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal text can be asked for without clearing, and ClearData throws exactly that
        // text.
        const std::string refusal = engine::ClearingRefusal(db(), c.user, c.selection);
        for (const auto& m : c.mentions) EXPECT_NE(refusal.find(m), std::string::npos) << refusal;
        for (const auto& m : c.notMentioned) EXPECT_EQ(refusal.find(m), std::string::npos) << refusal;
        try {
            engine::ClearData(db(), c.user, c.selection);
            ADD_FAILURE() << "cleared";
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
        EXPECT_EQ(digest(db()), before);
    }
}

TEST_F(DataClearing, AFailingStatementUndoesTheWholeRun)
{
    // The trigger makes deleting any note abort with its message partway through the run.
    db().exec("create trigger keep_notes before delete on Notepad begin select raise(abort, '记事本被锁定'); end");
    const std::string before = digest(db());
    try {
        engine::ClearData(db(), admin(), {O::Records, O::Budgets, O::Notes});
        ADD_FAILURE() << "cleared";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("记事本被锁定"), std::string::npos) << e.what();
    }
    // Even the records and budgets cleared before the notes are back, because the whole run is one
    // transaction.
    EXPECT_EQ(digest(db()), before);
    // No transaction is left open after the failure.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(DataClearing, ATableThisDatabaseLacksHoldsNothingToClear)
{
    // Dropping these tables shows that a clearing does not fail on a table the database lacks.
    db().exec("drop table Goods_record; drop table Goods; drop table Stock_record");
    ASSERT_NO_THROW(engine::ClearData(db(), admin(), {O::GoodsRecords, O::GoodsAndPlaces, O::StockRecords, O::Notes}));
    // The options still empty their tables that do exist.
    EXPECT_EQ(count("select count(*) from Stockpile"), 0);
    EXPECT_EQ(count("select count(*) from Notepad"), 0);
}

// The running program's clearing: a backup of the data as it was, then the clearing.
TEST(SessionClearing, BacksUpFirstAndClearsOnlyWhenTheBackupWasWritten)
{
    TempFolder home;
    // The session is built without launching the updater.
    engine::Session session(home.path(), /*launchUpdater*/ false);
    session.createDefaultDatabase();
    ASSERT_TRUE(engine::RunSchemaUpgrade(session.connection()).ok);
    session.CurrentUser = admin();
    const std::string cash = engine::CashAccountId;
    // One ledger line of 1000000 units on the cash account; the account's balance is set to the
    // same amount to match it.
    testsupport::addLedgerLine(session.connection(), "BCK", "2024-05-01", engine::Money::fromUnits(1000000), cash, engine::AdminUserId);
    session.connection().exec("update BankType set RMoney=1000000 where BankId='BAK00000001'");

    // A backup folder that cannot be made: nothing is cleared.
    testsupport::writeFile(home.file("blocker"), "x");
    session.settings().writeString(engine::settings::SystemSection, engine::settings::BackupPath, home.file("blocker") + "/in/");
    // The backup fails, so the clearing never starts and the line is still there.
    EXPECT_THROW(engine::ClearSessionData(session, {O::Records}, std::time(nullptr)), engine::Error);
    EXPECT_EQ(session.connection().scalarInt("select count(*) from consume_record"), 1);

    session.settings().writeString(engine::settings::SystemSection, engine::settings::BackupPath, home.file("saved") + "/");
    // The returned path is the archive written before the clearing.
    const std::string archive = engine::ClearSessionData(session, {O::Records}, std::time(nullptr));
    EXPECT_EQ(fs::path(archive).parent_path(), fs::path(home.file("saved")));
    EXPECT_EQ(session.connection().scalarInt("select count(*) from consume_record"), 0);
    EXPECT_EQ(engine::ClearingDoneText(archive), "数据清空完成.\n" + archive);

    // The archive holds the data from before the clearing.
    TempFolder other;
    // Restoring the archive elsewhere shows that it holds the line as it was before the clearing.
    engine::RestoreDatabase(archive, other.file("Quorvanta.mdb"));
    auto restored = engine::Database::openExisting(other.file("Quorvanta.mdb"));
    EXPECT_EQ(restored->scalarInt("select count(*) from consume_record"), 1);

    // A refusal comes before the backup: no second archive.
    session.CurrentUser.IsAdmin = false;
    // The time passed differs from the first run's. The refusal comes first, so no second archive
    // appears.
    EXPECT_THROW(engine::ClearSessionData(session, {O::Notes}, std::time(nullptr) + 5), engine::Error);
    // The backup folder still holds exactly one entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.file("saved")), fs::directory_iterator{}), 1);
}

} // namespace
