// How the database file is journaled: WAL with synchronous=FULL on a local
// folder, the rollback journal on network file systems; backups of a WAL
// database are one self-contained file, and a restore never lets the WAL of
// the replaced file into the restored one.
#include "support/TestSupport.h"

#include "engine/maintenance/BackupRestore.h"

#include <zip.h>

#include <filesystem>

namespace fs = std::filesystem;
using engine::Database;
using engine::JournalMode;
using testsupport::TempFolder;

namespace {

void expectWalWithFullSync(Database& db, const std::string& what)
{
    EXPECT_EQ(db.journalMode(), JournalMode::Wal) << what;
    EXPECT_EQ(db.scalarText("PRAGMA journal_mode"), "wal") << what;
    EXPECT_EQ(db.scalarInt("PRAGMA synchronous"), 2) << what << ": synchronous=FULL";
}

void setPersonName(Database& db, const std::string& name)
{
    db.prepare("update UserDoc set UserName=:n where userid='HRH00000001'").bind(":n", name).exec();
}

std::string personName(Database& db)
{
    return db.scalarText("select UserName from UserDoc where userid='HRH00000001'");
}

// The single entry of a backup archive, written to target.
void extractOnlyEntry(const std::string& archive, const std::string& target)
{
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    ASSERT_EQ(zip_get_num_entries(za, 0), 1);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(za, 0, 0, &st), 0);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, 0, 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zip_fread(f, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
    zip_fclose(f);
    zip_discard(za);
    testsupport::writeFile(target, bytes);
}

} // namespace

TEST(JournalMode, NewAndExistingDatabasesRunInWalWithFullSync)
{
    TempFolder dir;
    {
        auto created = testsupport::makeDatabase(dir.file("Quorvanta.mdb"));
        expectWalWithFullSync(*created, "new database");
    }
    // A database made with the rollback journal, as every earlier version did.
    const std::string older = dir.file("older.mdb");
    const auto made = testsupport::runCommand("python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                              "c.execute('pragma journal_mode=delete'); c.execute('create table t(x)'); "
                                              "c.execute('insert into t values(1)'); c.commit()\" '" + older + "'");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    {
        auto db = Database::openExisting(older);
        expectWalWithFullSync(*db, "existing database");
        db->exec("insert into t values(2)");
    }
    auto again = Database::openExisting(older);
    EXPECT_EQ(again->scalarInt("select sum(x) from t"), 3);
}

TEST(JournalMode, NetworkFileSystemsKeepTheRollbackJournal)
{
    struct Case {
        const char* name;
        unsigned long type; // statfs f_type
        JournalMode expected;
    };
    const Case cases[] = {
        {"ext4", 0xEF53, JournalMode::Wal},         {"btrfs", 0x9123683E, JournalMode::Wal},
        {"xfs", 0x58465342, JournalMode::Wal},      {"tmpfs", 0x01021994, JournalMode::Wal},
        {"NFS", 0x6969, JournalMode::Rollback},     {"SMB", 0x517B, JournalMode::Rollback},
        {"CIFS", 0xFF534D42, JournalMode::Rollback}, {"SMB2", 0xFE534D42, JournalMode::Rollback},
        {"9P", 0x01021997, JournalMode::Rollback},  {"FUSE", 0x65735546, JournalMode::Rollback},
        {"AFS", 0x5346414F, JournalMode::Rollback}, {"Ceph", 0x00C36400, JournalMode::Rollback},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::PreferredJournalMode(c.type), c.expected) << c.name;

    TempFolder dir;
    EXPECT_EQ(engine::PreferredJournalMode(dir.path()), JournalMode::Wal) << "the test folder is local";
    EXPECT_EQ(engine::PreferredJournalMode(dir.file("no/such/folder")), JournalMode::Rollback)
        << "a folder whose file system cannot be found out gets the journal that works everywhere";
}

TEST(JournalMode, BackupOfAWalDatabaseIsOneConsistentFile)
{
    TempFolder dir;
    const std::string path = dir.file("Quorvanta.mdb");
    auto db = testsupport::makeDatabase(path);
    db->exec("PRAGMA wal_autocheckpoint=0"); // what is committed now stays in the WAL
    db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    setPersonName(*db, "只在WAL中");
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    {
        engine::Transaction pending(*db); // not committed: not part of the backup
        setPersonName(*db, "未提交");
        const std::string archive = engine::BackupDatabase(path, dir.file("BACK"), "Quorvanta20240501120000");
        pending.rollback();

        TempFolder alone;
        const std::string copy = alone.file("copy.mdb");
        extractOnlyEntry(archive, copy);
        auto restored = Database::openExisting(copy);
        EXPECT_EQ(personName(*restored), "只在WAL中");
        EXPECT_EQ(restored->scalarText("PRAGMA integrity_check"), "ok");
    }
    EXPECT_EQ(personName(*db), "只在WAL中");
}

// A program killed after committing leaves its WAL beside the file. The
// restore puts the backup in place; that WAL belongs to the replaced file and
// must not be replayed into the restored one.
TEST(JournalMode, RestoreDoesNotReplayTheWalOfTheReplacedFile)
{
    TempFolder dir;
    const std::string path = dir.file("Quorvanta.mdb");
    std::string archive;
    {
        auto db = testsupport::makeDatabase(path);
        setPersonName(*db, "备份时");
        archive = engine::BackupDatabase(path, dir.file("BACK"), "Quorvanta20240501120000");
    }
    const auto crashed = testsupport::runCommand(
        "python3 -c \"import os,sqlite3,sys; c=sqlite3.connect(sys.argv[1], isolation_level=None); "
        "c.execute('pragma wal_autocheckpoint=0'); "
        "c.execute(\\\"update UserDoc set UserName='崩溃前' where userid='HRH00000001'\\\"); "
        "c.execute('create table Filler(x)'); os._exit(0)\" '" + path + "'");
    ASSERT_EQ(crashed.exitCode, 0) << crashed.output;
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);

    engine::RestoreDatabase(archive, path);
    EXPECT_FALSE(fs::exists(path + "-wal"));
    auto db = Database::openExisting(path);
    EXPECT_EQ(personName(*db), "备份时");
    EXPECT_FALSE(db->hasTable("Filler"));
    EXPECT_EQ(db->scalarText("PRAGMA integrity_check"), "ok");
}
