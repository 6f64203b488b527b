// Backup and restore of the database file: names, round trips through every
// kind of source, archives that standard tools read, refusals that leave the
// database untouched, folders, listing and the command line.
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Builds a time_t from local calendar fields, the form BackupDatabase and ListBackups take and
// give back; mktime reads the fields in the machine's local zone, so the expected names below hold
// in any zone.
std::time_t localTime(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 leaves daylight saving to mktime, so a summer date does not come out an hour off and
    // change the digits of an archive name.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Inserts the one person every test looks up again by the fixed userid 'HRH00000002'; the name
// goes through a bound parameter, so Chinese names need no quoting.
void addPerson(engine::Database& db, const std::string& name)
{
    db.prepare("insert into UserDoc(userid, UserCode, UserName) values('HRH00000002', 'zhang', :name)")
        .bind("name", name)
        .exec();
}

// Opens its own connection on the path, so it reads what is on disk after a restore and not what
// an older connection last saw.
std::string personName(const std::string& dbPath)
{
    auto db = engine::Database::openExisting(dbPath);
    return db->scalarText("select UserName from UserDoc where userid='HRH00000002'");
}

// Lists files and folders alike, sorted so that comparisons with an expected vector do not depend
// on directory order; directory_iterator throws on a missing folder, so each call also requires
// the folder to exist.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A zip written with libzip, entries given as (name, content).
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int err = 0;
    // ZIP_TRUNCATE empties a file already at the path.
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The ASSERT macros in this void helper return from the helper, not from the calling test,
    // which then goes on to restore whatever was written.
    ASSERT_NE(za, nullptr);
    for (const auto& [name, content] : entries) {
        // libzip keeps the buffer until zip_close; the strings outlive it.
        zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
        ASSERT_NE(src, nullptr);
        // Names are stored flagged as UTF-8, so the entry names that test path handling reach the
        // restore exactly as given.
        ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(za);
    }
    // libzip writes the archive only at zip_close, reading the buffers then; a nonzero result
    // fails the test.
    ASSERT_EQ(zip_close(za), 0);
}

// A data folder with the program's database holding one person "张三".
struct Home {
    TempFolder dir;
    std::string db = dir.file("Quorvanta.mdb");
    std::unique_ptr<engine::Database> conn;
    Home()
    {
        conn = testsupport::makeDatabase(db);
        addPerson(*conn, "张三");
    }
};

} // namespace

TEST(BackupNames, TimestampArchiveAndEntry)
{
    // Archive names are the local time as year, month, day, hour, minute and second, each
    // zero-padded: 2009-3-5 7:08:09 gives 20090305070809.
    EXPECT_EQ(engine::BackupArchiveName(localTime(2012, 12, 31, 23, 59, 59)), "Quorvanta20121231235959.bak");
    EXPECT_EQ(engine::BackupArchiveName(localTime(2009, 3, 5, 7, 8, 9)), "Quorvanta20090305070809.bak");
    const std::pair<const char*, const char*> entries[] = {
        {"/x/BACK/Quorvanta20121231235959.bak", "Quorvanta20121231235959.mdb"},
        {"Quorvanta20121231235959.BAK", "Quorvanta20121231235959.mdb"},
        {"/x/mine.bak", "mine.mdb"},
    };
    // The entry name drops any folder and swaps the .bak extension, in either case, for .mdb.
    for (const auto& [archive, entry] : entries) EXPECT_EQ(engine::ArchiveEntryName(archive), entry) << archive;
}

TEST(Backup, RoundTripWhileTheDatabaseIsOpen)
{
    Home home;
    const std::string folder = home.dir.file("BACK"); // missing: the backup creates it
    std::vector<int> progress;
    // The callback gets each progress percentage as the backup goes; the test keeps them all so it
    // can check their order afterwards.
    const std::string archive = engine::BackupDatabase(home.db, folder, localTime(2012, 12, 31, 23, 59, 59),
                                                       [&](int p) { progress.push_back(p); });
    // The archive path is the folder joined with "/" and the name built from the given time.
    EXPECT_EQ(archive, folder + "/Quorvanta20121231235959.bak");
    // Only the archive remains: no database copy, no temporary file.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"Quorvanta20121231235959.bak"});
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // Values may repeat but never go back: is_sorted accepts equal neighbours.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Reads the archive back and returns the name of its one entry, the archive's stem with .mdb.
    EXPECT_EQ(engine::CheckBackupArchive(archive), "Quorvanta20121231235959.mdb");

    // Changed after the backup, so only a real restore brings back "张三".
    home.conn->exec("update UserDoc set UserName='李四' where userid='HRH00000002'");
    // The connection is closed before the file under it is replaced.
    home.conn.reset();
    progress.clear();
    engine::RestoreDatabase(archive, home.db, [&](int p) { progress.push_back(p); });
    EXPECT_EQ(personName(home.db), "张三");
    // Restore progress must also end at 100; its first value is not checked.
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Nothing extracted beside the archive or left beside the database.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"Quorvanta20121231235959.bak"});
    // Only the folder and the database: no journal, WAL or shared-memory file is left beside it
    // once the connection is closed.
    EXPECT_EQ(filesIn(home.dir.path()), (std::vector<std::string>{"BACK", "Quorvanta.mdb"}));
}

TEST(Backup, BackupsOfTheSameSecondKeepEachOther)
{
    Home home;
    const std::string folder = home.dir.file("BACK");
    const auto now = localTime(2012, 12, 31, 23, 59, 59);
    const std::string first = engine::BackupDatabase(home.db, folder, now);
    home.conn->exec("update UserDoc set UserName='李四' where userid='HRH00000002'");
    // Same time as the first backup: the name it would get is taken, so the archive moves on by
    // one second.
    const std::string second = engine::BackupDatabase(home.db, folder, now);
    EXPECT_EQ(first, folder + "/Quorvanta20121231235959.bak");
    // One second past 2012-12-31 23:59:59 carries through every field, giving 20130101000000.
    EXPECT_EQ(second, folder + "/Quorvanta20130101000000.bak");
    // The first archive still holds the state before the change.
    home.conn.reset();
    engine::RestoreDatabase(first, home.db);
    // The first archive still restores the name from before the change, so the second backup did
    // not overwrite it.
    EXPECT_EQ(personName(home.db), "张三");
}

TEST(Backup, SnapshotHoldsOnlyCommittedData)
{
    Home home;
    // The transaction stays open on the Home's own connection while the backup runs.
    engine::Transaction tx(*home.conn);
    home.conn->exec("update UserDoc set UserName='未提交' where userid='HRH00000002'");
    // This overload takes the archive stem directly instead of a time.
    const std::string archive = engine::BackupDatabase(home.db, home.dir.file("BACK"), "Quorvanta20120101000000");
    tx.rollback();
    home.conn.reset();
    // A fresh connection after the rollback, to make a committed change that the restore must
    // undo.
    home.conn = engine::Database::openExisting(home.db);
    home.conn->exec("update UserDoc set UserName='李四' where userid='HRH00000002'");
    home.conn.reset();
    engine::RestoreDatabase(archive, home.db);
    // "张三" comes back, not "未提交": the backup saw only committed rows while the transaction was
    // open.
    EXPECT_EQ(personName(home.db), "张三");
}

// Every kind of source a restore accepts: our archive, a plain database file,
// and an archive written by another zip tool with the matching entry name.
TEST(Restore, AcceptsArchivesAndPlainDatabaseFiles)
{
    struct Case {
        const char* name;
        // Builds the source inside the given folder and returns its path; the Home supplies the
        // database to copy or back up.
        std::function<std::string(const Home&, const TempFolder&)> make;
    };
    const Case cases[] = {
        {"own archive",
         [](const Home& h, const TempFolder& t) {
             return engine::BackupDatabase(h.db, t.path(), "Quorvanta20120101000000");
         }},
        {"plain .MDB file",
         [](const Home& h, const TempFolder& t) {
             // A plain copy of a file in WAL mode holds what was checkpointed.
             h.conn->exec("PRAGMA wal_checkpoint(TRUNCATE)");
             fs::copy_file(h.db, t.file("copy.MDB"));
             return t.file("copy.MDB");
         }},
        {"archive of another tool",
         [](const Home& h, const TempFolder& t) {
             h.conn->exec("PRAGMA wal_checkpoint(TRUNCATE)");
             fs::copy_file(h.db, t.file("Quorvanta20120202020202.mdb"));
             // Run from inside the folder so zipfile stores the entry under its bare name, which
             // matches the archive's stem.
             const auto r = runCommand("cd '" + t.path() + "' && python3 -c \"import zipfile; z=zipfile.ZipFile('"
                                       "Quorvanta20120202020202.bak','w',zipfile.ZIP_DEFLATED); "
                                       "z.write('Quorvanta20120202020202.mdb'); z.close()\"");
             EXPECT_EQ(r.exitCode, 0) << r.output;
             // Only the archive remains, so the restore cannot be reading the loose copy.
             fs::remove(t.file("Quorvanta20120202020202.mdb"));
             return t.file("Quorvanta20120202020202.bak");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Home for each case, so one case's restore never feeds the next.
        Home home;
        TempFolder backups;
        const std::string source = c.make(home, backups);
        // Changed after the source was made, so each restore must bring back "张三" from that
        // source.
        home.conn->exec("update UserDoc set UserName='李四' where userid='HRH00000002'");
        home.conn.reset();
        engine::RestoreDatabase(source, home.db);
        EXPECT_EQ(personName(home.db), "张三");
        EXPECT_TRUE(fs::exists(source)) << "the source stays";
    }
}

TEST(Backup, StandardZipToolsReadTheArchive)
{
    Home home;
    const std::string archive = engine::BackupDatabase(home.db, home.dir.file("BACK"), "Quorvanta20121231235959");

    // unzip -l lists each entry after a space and ends with a count line; a zero exit code shows
    // the tool read the archive.
    auto r = runCommand("unzip -l '" + archive + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(" Quorvanta20121231235959.mdb\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 file"), std::string::npos) << r.output;

    // testzip returns None only when every entry's CRC checks out; the script then prints the
    // names joined by '|' and the entry's first 15 bytes without a trailing newline.
    r = runCommand("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                   "assert z.testzip() is None; print('|'.join(z.namelist())); "
                   "sys.stdout.write(z.read(z.namelist()[0])[:15].decode())\" '" + archive + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // One name and no '|' means one entry, and that entry starts with the SQLite file header.
    EXPECT_EQ(r.output, "Quorvanta20121231235959.mdb\nSQLite format 3");
}

// A copy of the program's database with the index ix_userdoc_code out of
// step with its rows: the kind of damage a copy taken without its journal
// after a crash has. quick_check passes it; integrity_check does not.
std::string databaseWithBrokenIndex(const TempFolder& dir)
{
    const std::string path = dir.file("broken-index.mdb");
    {
        auto db = testsupport::makeDatabase(path);
        addPerson(*db, "张三");
        // writable_schema lets the stored CREATE INDEX be rewritten to name UserName while the
        // index keeps the entries it was built with, so it no longer matches the rows it claims to
        // cover.
        db->exec("PRAGMA writable_schema=ON");
        db->exec("update sqlite_master set sql='CREATE INDEX ix_userdoc_code on UserDoc(UserName)'"
                 " where name='ix_userdoc_code'");
    }
    // Reopened after the inner scope closed the first connection, so the rewritten definition is
    // read from the file; both checks prove the damage is of the intended kind.
    auto db = engine::Database::openExisting(path);
    EXPECT_EQ(db->scalarText("PRAGMA quick_check"), "ok") << "the damage must be one quick_check misses";
    EXPECT_NE(db->scalarText("PRAGMA integrity_check"), "ok");
    // Returns the bytes so a case can put them in an archive as its entry.
    return readFile(path);
}

// Archives and files a restore must refuse; each names what is wrong in
// Chinese on the line under "恢复文件失败！" and leaves the database byte for
// byte as it was, with no stray file beside it.
TEST(Restore, RefusesBadSourcesAndLeavesTheDatabaseUntouched)
{
    TempFolder spare;
    // Three small databases that are not the program's: one with an unrelated table, one with only
    // UserDoc, and one with all six table names, each having a single column x.
    const std::string otherDb = spare.file("other.mdb");
    {
        auto db = engine::Database::createNew(otherDb);
        db->exec("create table Notes(x TEXT)");
    }
    const std::string onlyUserDoc = spare.file("userdoc.mdb");
    // The connection from createNew is a temporary closed at the end of this statement, so the
    // file is complete before readFile reads it.
    engine::Database::createNew(onlyUserDoc)->exec("create table UserDoc(x)");
    const std::string foreignColumns = spare.file("foreign-columns.mdb");
    engine::Database::createNew(foreignColumns)
        ->exec("create table consume_record(x); create table fixedsz(x); create table BankType(x);"
               " create table UserDoc(x); create table TreeStruMx(x); create table MaxSn(x)");
    TempFolder programDbFolder;
    // A valid program database whose bytes the cases put into archives, either whole, cut or under
    // a wrong entry name.
    testsupport::makeDatabase(programDbFolder.file("Quorvanta.mdb"));
    const std::string programDb = readFile(programDbFolder.file("Quorvanta.mdb"));
    // The entry name a restore expects inside an archive named Quorvanta20120101000000.bak.
    const std::string expected = "Quorvanta20120101000000.mdb";

    enum class Damage { None, Cut, Flipped, Missing }; // applied to a real backup archive
    struct Case {
        const char* what;
        const char* file;                                          // source file name
        std::vector<std::pair<std::string, std::string>> entries;  // zip entries; empty: raw content below
        std::string raw;
        std::string reason;                                        // part of the reason line
        Damage damage = Damage::None;
    };
    // Reasons are matched as parts of a line, so each case gives only its distinguishing words.
    // "database cut short" keeps half the file; "damaged database" keeps its first 4096 bytes and
    // fills the rest with one repeated byte, so the length is right but the pages are not.
    const std::vector<Case> cases = {
        {"missing file", "Quorvanta20120101000000.bak", {}, "", "文件不存在", Damage::Missing},
        {"text file renamed .bak", "Quorvanta20120101000000.bak", {}, "just some text\n", "不是 zip 压缩文件"},
        {"zip without entries", "Quorvanta20120101000000.bak", {}, std::string("PK\x05\x06", 4) + std::string(18, '\0'),
         "没有数据库文件"},
        {"archive cut short", "Quorvanta20120101000000.bak", {}, "", "压缩文件已损坏", Damage::Cut},
        {"archive with damaged data", "Quorvanta20120101000000.bak", {}, "", "压缩文件已损坏", Damage::Flipped},
        {"wrong entry name", "Quorvanta20120101000000.bak", {{"Quorvanta.mdb", programDb}}, "", "应为 " + expected},
        {"two entries", "Quorvanta20120101000000.bak", {{expected, programDb}, {"readme.txt", "x"}}, "", "2 个文件"},
        {"parent folder", "Quorvanta20120101000000.bak", {{"../" + expected, programDb}}, "", "之外"},
        {"parent folder, backslash", "Quorvanta20120101000000.bak", {{"..\\" + expected, programDb}}, "", "之外"},
        {"absolute path", "Quorvanta20120101000000.bak", {{"/tmp/" + expected, programDb}}, "", "绝对路径"},
        {"in a folder", "Quorvanta20120101000000.bak", {{"sub/" + expected, programDb}}, "", "文件夹"},
        {"entry is no database", "Quorvanta20120101000000.bak", {{expected, "not a database at all"}}, "",
         "不是数据库文件"},
        {"entry is a foreign database", "Quorvanta20120101000000.bak", {{expected, readFile(otherDb)}}, "",
         "不是本程序的数据库（缺少数据表 BankType"},
        {"only a table UserDoc", "Quorvanta20120101000000.bak", {{expected, readFile(onlyUserDoc)}}, "",
         "不是本程序的数据库"},
        {"base tables of another layout", "Quorvanta20120101000000.bak", {{expected, readFile(foreignColumns)}}, "",
         "备份中的数据库"},
        {"database cut short", "Quorvanta20120101000000.bak", {{expected, programDb.substr(0, programDb.size() / 2)}},
         "", "数据库文件不完整"},
        {"damaged database", "Quorvanta20120101000000.bak",
         {{expected, programDb.substr(0, 4096) + std::string(programDb.size() - 4096, '\x5a')}}, "", "数据库文件已损坏"},
        {"index out of step", "Quorvanta20120101000000.bak", {{expected, databaseWithBrokenIndex(spare)}}, "",
         "完整性检查未通过"},
        {".mdb that is text", "old.mdb", {}, "hello", "不是数据库文件"},
        {"other extension", "Quorvanta20120101000000.zip", {{expected, programDb}}, "", ".bak"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        // Closed before the bytes are read, so nothing more is written to the database while the
        // case runs.
        home.conn.reset();
        const std::string before = readFile(home.db);
        TempFolder src;
        const std::string source = src.file(c.file);
        if (c.damage == Damage::Cut || c.damage == Damage::Flipped) {
            // A good archive under the stem the cases expect, made in a subfolder so its path
            // differs from source; its bytes are then cut or altered and written at source.
            const auto good = engine::BackupDatabase(home.db, src.file("good"), "Quorvanta20120101000000");
            std::string bytes = readFile(good);
            if (c.damage == Damage::Cut) {
                // Half the bytes: a 6000-byte archive keeps its first 3000 and loses its end.
                bytes.resize(bytes.size() / 2);
            } else {
                // Inside the compressed data, past the 30-byte local header and the name.
                for (std::size_t i = 200; i < 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
            }
            writeFile(source, bytes);
        } else if (!c.entries.empty()) {
            writeZip(source, c.entries);
        } else if (c.damage != Damage::Missing) {
            writeFile(source, c.raw);
        }

        // Each case must throw engine::Error; a normal return counts as a failure, and the checks
        // below still run.
        try {
            engine::RestoreDatabase(source, home.db);
            ADD_FAILURE() << "restore accepted " << c.what;
        } catch (const engine::Error& e) {
            const std::string text = e.what();
            // rfind at position 0 matches only at the start, so this checks that the message
            // begins with the heading and its newline.
            ASSERT_EQ(text.rfind("恢复文件失败！\n", 0), 0u) << text;
            const std::string reasonLine = text.substr(text.find('\n') + 1).substr(0, text.find('\n', text.find('\n') + 1));
            EXPECT_NE(reasonLine.find(c.reason), std::string::npos) << text;
        }
        // Byte for byte against the copy read before the attempt.
        EXPECT_TRUE(readFile(home.db) == before) << "the database changed";
        // Only the database in the data folder: no extracted or temporary file is left.
        EXPECT_EQ(filesIn(home.dir.path()), std::vector<std::string>{"Quorvanta.mdb"});
    }
}

// A program that died in the middle of a write leaves a hot journal beside the
// database. It belongs to the replaced file and must not be replayed into the
// restored one.
TEST(Restore, HotJournalOfTheReplacedFileIsNotReplayed)
{
    Home home;
    // The archive is taken before the change to 李四, which the restore must undo.
    const std::string archive = engine::BackupDatabase(home.db, home.dir.file("BACK"), "Quorvanta20120101000000");
    home.conn->exec("update UserDoc set UserName='李四' where userid='HRH00000002'");
    home.conn.reset();

    // Another process writes more than its cache holds, so pages reach the
    // file and the journal is synced, then dies before committing.
    writeFile(home.dir.file("crash.py"),
              "import os, sqlite3, sys\n"
              "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
              "c.execute('pragma journal_mode=delete')\n"
              "c.execute('pragma cache_size=10')\n"
              "c.execute('begin')\n"
              "c.execute(\"update UserDoc set UserName='王五' where userid='HRH00000002'\")\n"
              "c.execute('create table Filler(x)')\n"
              "for i in range(3000): c.execute('insert into Filler values(?)', (os.urandom(1000),))\n"
              "os._exit(0)\n");
    // The script keeps the rollback journal in delete mode, allows ten pages of cache so the write
    // spills into the file, and ends with os._exit, which skips closing the connection: the
    // journal stays behind and the exit code is 0.
    const auto r = runCommand("python3 '" + home.dir.file("crash.py") + "' '" + home.db + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    fs::remove(home.dir.file("crash.py"));
    // A non-empty journal beside the database is what a later connection would replay; the test
    // needs it present before the restore.
    ASSERT_GT(fs::file_size(home.db + "-journal"), 0u);

    engine::RestoreDatabase(archive, home.db);
    // The restore removes the journal together with the file it belonged to.
    EXPECT_FALSE(fs::exists(home.db + "-journal"));
    EXPECT_EQ(personName(home.db), "张三");
    auto db = engine::Database::openExisting(home.db);
    // integrity_check passes and Filler is absent, so no page of the crashed write reached the
    // restored file.
    EXPECT_EQ(db->scalarText("PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(db->hasTable("Filler"));
}

TEST(Backup, FailuresLeaveNoFileBehind)
{
    TempFolder dir;
    // plain is a file, so no folder can be made under it.
    writeFile(dir.file("plain"), "x");
    // The folder cannot be made under a plain file.
    try {
        engine::BackupDatabase(dir.file("Quorvanta.mdb"), dir.file("plain/BACK"), "Quorvanta20120101000000");
        ADD_FAILURE() << "backup into an impossible folder succeeded";
    } catch (const engine::Error& e) {
        // This failure's message is the bare text and path, with no heading line, unlike the
        // failures below.
        EXPECT_EQ(std::string(e.what()), "不能创建文件夹" + dir.file("plain/BACK"));
    }
    // No database, and a file that is not one.
    writeFile(dir.file("text.mdb"), "not a database");
    // One path that does not exist and one file that holds text, not a database.
    for (const char* db : {"missing.mdb", "text.mdb"}) {
        SCOPED_TRACE(db);
        try {
            engine::BackupDatabase(dir.file(db), dir.file("BACK"), "Quorvanta20120101000000");
            ADD_FAILURE() << "backup succeeded";
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("备份文件失败！\n", 0), 0u) << e.what();
        }
        // filesIn throws on a missing folder, so this also requires BACK to exist, empty, after
        // the failed backup.
        EXPECT_TRUE(filesIn(dir.file("BACK")).empty());
    }
}

TEST(BackupFolder, FromTheSettingsWithDefaults)
{
    TempFolder dir;
    engine::SettingsFile settings(dir.file("Quorvanta.ini"));
    const std::string data = dir.path();
    // Blank or whitespace values fall back to BACK under the data folder; relative values with
    // either separator and a trailing one resolve under the data folder without the trailing
    // separator; an absolute value is kept as written, trailing slash included.
    const std::pair<std::string, std::string> cases[] = {
        {"", data + "/BACK"},
        {"  ", data + "/BACK"},
        {".\\BACK\\", data + "/BACK"},
        {"./BACK/", data + "/BACK"},
        {"/srv/backups/", "/srv/backups/"},
        {"mine", data + "/mine"},
    };
    for (const auto& [value, folder] : cases) {
        // Saving keeps the value as given, blanks included, as the read-back shows.
        engine::SaveBackupFolder(settings, value);
        EXPECT_EQ(settings.readString(engine::settings::SystemSection, engine::settings::BackupPath), value);
        EXPECT_EQ(engine::BackupFolder(data, settings), folder) << "'" << value << "'";
    }
}

TEST(BackupOnExit, UsesTheConfiguredFolderAndTheDefaultDatabase)
{
    Home home;
    engine::SettingsFile settings(home.dir.file("Quorvanta.ini"));
    // With no folder saved, the archive goes to BACK under the data folder and holds the
    // Quorvanta.mdb found there.
    const std::string archive = engine::BackupOnExit(home.dir.path(), settings, localTime(2012, 12, 31, 23, 59, 59));
    EXPECT_EQ(archive, home.dir.file("BACK/Quorvanta20121231235959.bak"));
    EXPECT_EQ(engine::CheckBackupArchive(archive), "Quorvanta20121231235959.mdb");

    writeFile(home.dir.file("plain"), "x");
    // The saved folder sits under a file, so it cannot be created.
    engine::SaveBackupFolder(settings, home.dir.file("plain/sub"));
    try {
        engine::BackupOnExit(home.dir.path(), settings, localTime(2012, 12, 31, 23, 59, 59));
        ADD_FAILURE() << "backup into an impossible folder succeeded";
    } catch (const engine::Error& e) {
        // The expected message is in English and names the configured folder, unlike the Chinese
        // text BackupDatabase gives for the same kind of failure.
        EXPECT_EQ(std::string(e.what()), "Cannot create " + home.dir.file("plain/sub"));
    }
}

TEST(BackupList, BakFilesNewestFirstWithTheirTime)
{
    TempFolder dir;
    // Two archives named by time, one with .BAK in capitals, a hand-made name, a file with another
    // extension, and a name whose month 13 is no date; folder.bak below is a folder.
    for (const char* name : {"Quorvanta20120101000000.bak", "Quorvanta20121231235959.BAK", "hand made.bak", "notes.txt",
                             "Quorvanta20121399000000.bak"})
        writeFile(dir.file(name), "x");
    fs::create_directory(dir.file("folder.bak"));
    const std::time_t old = localTime(2001, 1, 1, 0, 0, 0);
    // Thirty years back (24*365*30 hours) puts its modification time before 2001, as checked
    // below; the month-13 file goes back forty years and so sorts last.
    fs::last_write_time(dir.file("hand made.bak"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 30));
    fs::last_write_time(dir.file("Quorvanta20121399000000.bak"),
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 40));

    const auto list = engine::ListBackups(dir.path());
    std::vector<std::string> names;
    for (const auto& b : list) names.push_back(b.name);
    // Newest first: the two timestamped names by the time in their names, then the other two by
    // file time; notes.txt and the folder are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Quorvanta20121231235959.BAK", "Quorvanta20120101000000.bak",
                                               "hand made.bak", "Quorvanta20121399000000.bak"}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].time, localTime(2012, 12, 31, 23, 59, 59));
    EXPECT_TRUE(list[0].namedByTime);
    EXPECT_FALSE(list[2].namedByTime);
    EXPECT_FALSE(list[3].namedByTime) << "month 13 is no timestamp";
    EXPECT_LT(list[2].time, old);
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(engine::ListBackups(dir.file("missing")).empty());
}

TEST(CliBackup, BackupThenRestoreAndRefusals)
{
    TempFolder tmp;
    // Path of the command-line program, given to the build as a macro.
    const std::string cli = QUORVANTA_CLI_PATH;
    const std::string home = tmp.file("home");
    // init creates the data folder with its database.
    ASSERT_EQ(runCommand(cli + " init --home '" + home + "'").exitCode, 0);

    // stderr is discarded, so the first line of the output is the archive path the command prints.
    auto r = runCommand(cli + " backup --home '" + home + "' --to '" + tmp.file("out") + "' 2>/dev/null");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string archive = r.output.substr(0, r.output.find('\n'));
    EXPECT_EQ(archive.rfind(tmp.file("out") + "/Quorvanta", 0), 0u) << archive;
    EXPECT_TRUE(fs::exists(archive)) << archive;

    // Without --to, the archive goes to BACK under the data folder.
    r = runCommand(cli + " backup --home '" + home + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.rfind(home + "/BACK/Quorvanta", 0), 0u) << "default folder: " << r.output;

    {
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        // Added after the first archive was made, in a scope that closes the connection before the
        // command runs.
        addPerson(*db, "王五");
    }
    r = runCommand(cli + " restore '" + archive + "' --home '" + home + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("恢复文件成功"), std::string::npos) << r.output;
    // The archive predates the row, so after the restore the lookup finds none and the name is
    // empty.
    EXPECT_EQ(personName(home + "/Quorvanta.mdb"), "");

    writeFile(tmp.file("Quorvanta20120101000000.bak"), "text");
    // Exit code 1 for a source that is read and refused; 2 for a missing file, a missing argument,
    // a missing data folder and a target folder under the database file.
    const std::pair<std::string, int> refusals[] = {
        {cli + " restore '" + tmp.file("Quorvanta20120101000000.bak") + "' --home '" + home + "'", 1},
        {cli + " restore '" + tmp.file("missing.bak") + "' --home '" + home + "'", 2},
        {cli + " restore --home '" + home + "'", 2},
        {cli + " backup --home '" + tmp.file("nohome") + "'", 2},
        {cli + " backup --home '" + home + "' --to '" + home + "/Quorvanta.mdb/x'", 2},
    };
    const std::string before = readFile(home + "/Quorvanta.mdb");
    for (const auto& [command, code] : refusals) {
        r = runCommand(command);
        EXPECT_EQ(r.exitCode, code) << command << "\n" << r.output;
        // Each refusal must print something.
        EXPECT_FALSE(r.output.empty()) << command;
    }
    // None of the refusals changed the database.
    EXPECT_EQ(readFile(home + "/Quorvanta.mdb"), before);
}
