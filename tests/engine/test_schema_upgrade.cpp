/*
 * Tests the schema upgrade routine by running RunSchemaUpgrade against a fresh base database or an
 * older-looking one, then checking tables, columns, seeded rows, counters and indexes through
 * hasTable, hasColumn and scalar queries. The result it returns carries ok and message, plus
 * stepsRun and executed lists, which show which steps and statements actually ran. Repeated runs
 * check that an up-to-date database does almost nothing, that a damaged standard menu is reseeded,
 * and that a failure in any step rolls back every earlier step. A final pair of tests drive the
 * same upgrade through SchemaUpgradeThread and compare the resulting index set.
 */
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/Edition.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/store/SchemaUpgradeThread.h"

#include <algorithm>

using engine::RunSchemaUpgrade;

namespace {

// Each test declares its TempFolder before the database handle, so by C++ destruction order the
// handle is released before the folder goes away.
std::unique_ptr<engine::Database> baseDatabase(const testsupport::TempFolder& tmp)
{
    return engine::CreateBaseDatabaseFile(tmp.file("Quorvanta.mdb"));
}

} // namespace

TEST(SchemaUpgrade, NewDatabaseGetsEveryTableCounterFestivalAndTheMenu)
{
    testsupport::TempFolder tmp;
    auto db = baseDatabase(tmp);
    // First run on a new base database: every table, column and seed row checked below must come
    // from this single call.
    const auto result = RunSchemaUpgrade(*db);
    ASSERT_TRUE(result.ok) << result.message;

    for (const char* t : {"consume_record", "fixedsz", "BankType", "UserDoc", "TreeStruMx", "MaxSn", "AddressList",
                          "ZCbudget", "Notepad", "CalMsg", "FeastSun", "Menus", "hz_zjm", "Stockpile", "Stock_record",
                          "Goods", "Goods_record", "tmp_Gd_mast", "tmp_Gd_record"})
        EXPECT_TRUE(db->hasTable(t)) << t;
    for (const char* c : {"Rye", "Paydate", "Stockid", "mlv", "Linkid", "piaohao", "usuf", "djbh", "zftypename",
                          "Custom1", "Custom2", "Custom3"})
        EXPECT_TRUE(db->hasColumn("consume_record", c)) << c;
    for (const char* c : {"sexid", "IDCard", "pasask", "pasans", "query"}) EXPECT_TRUE(db->hasColumn("UserDoc", c)) << c;
    EXPECT_TRUE(db->hasColumn("Goods_record", "plh"));
    EXPECT_TRUE(db->hasColumn("tmp_Gd_mast", "isover"));
    // Notepad is new in this run, so its later columns wait for the next start.
    EXPECT_FALSE(db->hasColumn("Notepad", "NType"));

    EXPECT_EQ(db->scalarInt("select count(*) from Menus where MUser='standard'"), 78);
    EXPECT_EQ(db->scalarInt("select count(*) from FeastSun"), 16);
    EXPECT_EQ(db->scalarInt("select count(*) from FeastSun where FLunar='阴历'"), 7);
    EXPECT_EQ(db->scalarText("select FSubject from FeastSun where FDate='08-15' and FLunar='阴历'"), "中秋节");
    // Each counter prefix must have exactly one MaxSn row; a missing or duplicated prefix gives a
    // count other than 1, and the streamed prefix names the failing one.
    for (const char* p : {"XFH", "SRH", "BCK", "BTZ", "JCH", "JRH", "HJC", "HJR", "BAK", "HRH", "TID", "YSH", "YFH",
                          "USH", "UFH", "TXH", "KCH", "KTZ", "JHH", "JHT", "XSH", "XST", "SYH"}) {
        // A fresh statement is prepared on each pass so the :p binding never carries over from the
        // previous prefix.
        engine::Statement q(*db, "select count(*) from MaxSn where biaoshi=:p");
        q.bind(":p", p);
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.int64(0), 1) << p;
    }

    // First rows.
    engine::Statement admin(*db, "select UserCode, UserPassword, admin from UserDoc where userid='HRH00000001'");
    ASSERT_TRUE(admin.step());
    EXPECT_EQ(admin.text(0), "admin");
    // The stored password is a 30-character scrambled form, not the plain text; unscrambling it
    // must give back AdminInitialPassword.
    EXPECT_EQ(admin.text(1).size(), 30u);
    EXPECT_EQ(engine::UnscramblePassword(admin.text(1)), engine::AdminInitialPassword);
    // The admin flag is stored as -1, the same value the bank row check below expects in Iskzf.
    EXPECT_EQ(admin.int64(2), -1);
    EXPECT_EQ(db->scalarText("select ShortName from BankType where BankId='BAK00000001' and Iskzf=-1 and beactive=1"), "现金");
    // Default categories: two levels, and only leaves are bookable.
    EXPECT_GT(db->scalarInt("select count(*) from TreeStruMx where TreeCode='consume_type' and HasChildren='否'"), 10);
    EXPECT_GT(db->scalarInt("select count(*) from TreeStruMx where TreeCode='Earning_type' and HasChildren='否'"), 3);
    EXPECT_EQ(db->scalarInt("select count(*) from TreeStruMx where length(TreeNodeCode) > 4"), 0);
    // The TID counter must equal the largest numeric tail of TreeNodeID after its three-letter
    // prefix (substr from the 1-based position 4). For example, if the last seeded node is
    // TID00000020, recnum must be 20.
    EXPECT_EQ(db->scalarInt("select max(cast(substr(TreeNodeID, 4) as integer)) from TreeStruMx"),
              db->scalarInt("select recnum from MaxSn where biaoshi='TID'"));
}

TEST(SchemaUpgrade, SecondStartAddsNotepadColumnsThenOnlyCountsTheMenu)
{
    testsupport::TempFolder tmp;
    auto db = baseDatabase(tmp);
    ASSERT_TRUE(RunSchemaUpgrade(*db).ok);

    const auto second = RunSchemaUpgrade(*db);
    ASSERT_TRUE(second.ok) << second.message;
    EXPECT_TRUE(db->hasColumn("Notepad", "NType"));
    EXPECT_TRUE(db->hasColumn("CalMsg", "UserId"));
    // Step "8b" is what adds the Notepad and CalMsg columns on the run after Notepad was created.
    EXPECT_NE(std::find(second.stepsRun.begin(), second.stepsRun.end(), "8b"), second.stepsRun.end());

    const auto third = RunSchemaUpgrade(*db);
    ASSERT_TRUE(third.ok) << third.message;
    // executed lists only the statements that were actually sent, so a single entry proves every
    // other step was skipped on an up-to-date database.
    ASSERT_EQ(third.executed.size(), 1u);
    EXPECT_EQ(third.executed[0], "select count(*) from Menus where MUser='standard'");
}

TEST(SchemaUpgrade, EditedStandardMenuIsReseededAndUserMenusStay)
{
    testsupport::TempFolder tmp;
    auto db = baseDatabase(tmp);
    ASSERT_TRUE(RunSchemaUpgrade(*db).ok);
    // Removes the standard rows whose MSerial starts with 03 and adds two rows for another user,
    // so the standard count drops below 78 while user rows exist.
    db->exec("delete from Menus where MUser='standard' and MSerial like '03%'");
    db->exec("insert into Menus(MUser,MSerial,MCode,MImage,MHint) values('HRH00000002','01',1013,0,' ')");
    db->exec("insert into Menus(MUser,MSerial,MCode,MImage,MHint) values('HRH00000002','0101',1014,0,' ')");

    const auto result = RunSchemaUpgrade(*db);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(db->scalarInt("select count(*) from Menus where MUser='standard'"), 78);
    // Reseeding touches only the standard rows; the user's two rows must survive unchanged.
    EXPECT_EQ(db->scalarInt("select count(*) from Menus where MUser='HRH00000002'"), 2);
    // Reseeded in order: the first row is the first top menu.
    EXPECT_EQ(db->scalarText("select MSerial from Menus where MUser='standard' order by rowid limit 1"), "01");
    EXPECT_EQ(db->scalarText("select MHint from Menus where MUser='standard' and MSerial='010701'"), "loan");
}

TEST(SchemaUpgrade, FailureInALateStepUndoesEveryStepAndReportsTheError)
{
    testsupport::TempFolder tmp;
    auto db = baseDatabase(tmp);
    engine::UpgradeOptions options;
    // The hook is called before each statement with its step name; throwing here aborts the run at
    // step "26" as if that statement had failed.
    options.beforeStatement = [](const std::string& step, const std::string&) {
        if (step == "26") throw engine::Error("磁盘已满");
    };
    const auto result = RunSchemaUpgrade(*db, options);
    EXPECT_FALSE(result.ok);
    // The reported message is the fixed failure prefix followed by the thrown error's text.
    EXPECT_EQ(result.message, "数据库升级失败，磁盘已满");
    EXPECT_FALSE(db->hasColumn("consume_record", "Rye"));
    EXPECT_FALSE(db->hasTable("Menus"));
    EXPECT_FALSE(db->hasTable("FeastSun"));
    // The YSH counter row is also gone, so seeded counter rows roll back along with schema
    // changes.
    EXPECT_EQ(db->scalarInt("select count(*) from MaxSn where biaoshi='YSH'"), 0);

    // A real failing statement does the same: a leftover table named like one
    // the upgrade creates breaks step 16 and nothing before it stays.
    db->exec("create table Goods_record(x INTEGER)");
    const auto natural = RunSchemaUpgrade(*db);
    EXPECT_FALSE(natural.ok);
    // Only the prefix is checked, because the rest of the message is the database's own error
    // text.
    EXPECT_NE(natural.message.find("数据库升级失败，"), std::string::npos);
    EXPECT_FALSE(db->hasColumn("consume_record", "Rye"));
}

TEST(SchemaUpgrade, OldDatabaseMissingSeveralAddedTablesCatchesUpKeepingItsRows)
{
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // Two rows are inserted before Rye is dropped: one with a blank TreeNodeID and one with a set
    // TreeNodeID, so the upgrade must derive Rye for each case.
    db->exec("insert into consume_record(recordid, Rmoney, BankId, Rdate, TreeNodeID) values('JCH00000001', 500000, 'BAK00000001', '2009-03-01', ' ')");
    db->exec("insert into consume_record(recordid, Rmoney, BankId, Rdate, TreeNodeID) values('JRH00000001', 200000, 'BAK00000001', '2009-03-02', 'x')");
    // Make it look like a database from before several additions (the balance
    // guards among them).
    db->exec("drop trigger guard_consume_record_Rye_upd;"
             "drop table ZCbudget; drop table Menus; drop table FeastSun; drop table hz_zjm;"
             "alter table consume_record drop column Rye; alter table UserDoc drop column query;");
    // The upgrade must recreate the four dropped tables, the query column and the Rye column while
    // keeping the existing consume_record rows.
    const auto result = RunSchemaUpgrade(*db);
    ASSERT_TRUE(result.ok) << result.message;
    for (const char* t : {"ZCbudget", "Menus", "FeastSun", "hz_zjm"}) EXPECT_TRUE(db->hasTable(t)) << t;
    EXPECT_TRUE(db->hasColumn("UserDoc", "query"));
    // Open loans get their remaining amount; settled ones (TreeNodeID set) get 0.
    EXPECT_EQ(db->scalarInt("select Rye from consume_record where recordid='JCH00000001'"), 500000);
    EXPECT_EQ(db->scalarInt("select Rye from consume_record where recordid='JRH00000001'"), 0);
    // After the upgrade there is exactly one admin row.
    EXPECT_EQ(db->scalarInt("select count(*) from UserDoc where userid='HRH00000001'"), 1);
    // The dropped balance guard trigger is recreated along with the Rye column it watches.
    EXPECT_EQ(db->scalarInt("select count(*) from sqlite_master where name='guard_consume_record_Rye_upd'"), 1);
}

TEST(SchemaUpgrade, RunsOnTheWorkerThread)
{
    testsupport::TempFolder tmp;
    auto db = baseDatabase(tmp);
    // Constructing the worker runs the upgrade on its thread; wait blocks until the run is done
    // and returns the same kind of result as the direct call.
    engine::SchemaUpgradeThread worker(*db);
    const auto& result = worker.wait();
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(worker.finished());
    EXPECT_EQ(db->scalarInt("select count(*) from Menus where MUser='standard'"), 78);
}

TEST(SchemaUpgrade, NewAndOlderDatabasesEndWithEveryIndex)
{
    // The indexes the ledger's queries need on a large ledger.
    const std::vector<std::string> expected = {
        "ix_consume_recordid", "ix_consume_rdate", "ix_consume_bank", "ix_consume_user", "ix_consume_person",
        "ix_consume_tree",     "ix_consume_typeid", "ix_fixedsz_id", "ix_tree_code",   "ix_tree_id",
        "ix_userdoc_id",       "ix_userdoc_code",  "ix_bank_id",     "ix_maxsn_prefix", "ix_budget",
        "ix_calmsg",           "ix_notepad",       "ix_menus",       "ix_stock_record_id"};
    const auto expectAll = [&](engine::Database& db, const char* when) {
        // Index names are read once per call, so each check sees the state right after the
        // preceding upgrade.
        const auto names = db.indexNames();
        for (const auto& name : expected)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " missing " << when;
    };

    testsupport::TempFolder tmp;
    auto db = baseDatabase(tmp);
    ASSERT_TRUE(RunSchemaUpgrade(*db).ok);
    expectAll(*db, "in a new database");

    // An older database that has some of the indexes, the menu's among them,
    // gets the ones it lacks; its narrower person index goes.
    db->exec("drop index ix_stock_record_id; drop index ix_consume_typeid; drop index ix_budget;"
             " drop index ix_consume_person; create index ix_consume_customer on consume_record(Customer, Rdate)");
    const auto result = RunSchemaUpgrade(*db);
    ASSERT_TRUE(result.ok) << result.message;
    expectAll(*db, "after upgrading an older database");
    const auto names = db->indexNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "ix_consume_customer"), names.end());

    // Record numbers and counter prefixes are unique by index.
    db->exec("insert into consume_record(recordid, Rmoney) values('XFH00000001', 1)");
    // The unique index on recordid makes a second row with the same record number fail with
    // engine::Error.
    EXPECT_THROW(db->exec("insert into consume_record(recordid, Rmoney) values('XFH00000001', 2)"), engine::Error);
    // MaxSn already holds an XFH row from seeding, so this insert fails on the unique prefix
    // index.
    EXPECT_THROW(db->exec("insert into MaxSn(biaoshi, recnum) values('XFH', 5)"), engine::Error);
}
