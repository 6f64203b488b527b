// What a restore must never do to a household's data: swap the database under
// a writer or a running program, replay an old journal or WAL into the new
// file, unpack an archive that could never be a ledger, or leave
// database-sized temporary files behind when it is interrupted. And the
// session's restore: check, close, swap, reopen, whatever happens.
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/maintenance/WorkFiles.h"
#include "engine/shell/DataFolder.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

const std::string kArchiveBase = "Quorvanta20120101000000";

std::string personName(const std::string& dbPath)
{
    auto db = engine::Database::openExisting(dbPath);
    return db->scalarText("select UserName from UserDoc where userid='HRH00000002'");
}

// A data folder whose database holds the person "张三", and a backup of it.
struct Home {
    TempFolder dir;
    std::string db = dir.file("Quorvanta.mdb");
    std::string archive;
    explicit Home(int fillerMegabytes = 0)
    {
        auto conn = testsupport::makeDatabase(db);
        conn->exec("insert into UserDoc(userid, UserCode, UserName) values('HRH00000002', 'zhang', '张三')");
        if (fillerMegabytes > 0) {
            // Incompressible rows, so that backups and restores take a while.
            conn->exec("create table Filler(x BLOB)");
            conn->exec("with recursive n(i) as (select 1 union all select i+1 from n where i<" +
                       std::to_string(fillerMegabytes * 1024) + ") insert into Filler select randomblob(1024) from n");
        }
        archive = engine::BackupDatabase(db, dir.file("BACK"), kArchiveBase);
    }
    void rename(const std::string& name)
    {
        engine::Database::openExisting(db)->exec("update UserDoc set UserName='" + name + "' where userid='HRH00000002'");
    }
};

std::vector<std::string> hiddenFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A process started in the background, output discarded.
class Background {
public:
    explicit Background(const std::vector<std::string>& argv)
    {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    }
    ~Background()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    void signal(int sig) { ::kill(m_pid, sig); }
    // The raw wait status.
    int wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }
    bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// Polls a condition every few milliseconds, for at most the given time.
template <class F>
bool waitFor(F condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// A Python writer on the database: opens it (journal mode as given), runs
// `work` in a transaction that stays open, says "ready" by creating a file,
// waits for the file "go", commits and writes "committed".
struct Writer {
    TempFolder signals;
    std::unique_ptr<Background> process;
    Writer(const std::string& db, const std::string& journalMode, const std::string& work)
    {
        writeFile(signals.file("writer.py"),
                  "import os, sqlite3, sys, time\n"
                  "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
                  "c.execute('pragma journal_mode=" + journalMode + "')\n"
                  "c.execute('pragma cache_size=10')\n"
                  "c.execute('begin immediate')\n" + work +
                  "open(sys.argv[2] + '/ready', 'w').close()\n"
                  "for i in range(3000):\n"
                  "    if os.path.exists(sys.argv[2] + '/go'): break\n"
                  "    time.sleep(0.01)\n"
                  "c.execute('commit')\n"
                  "open(sys.argv[2] + '/committed', 'w').close()\n");
        process = std::make_unique<Background>(
            std::vector<std::string>{"python3", signals.file("writer.py"), db, signals.path()});
        EXPECT_TRUE(waitFor([&] { return fs::exists(signals.file("ready")); })) << "the writer did not start";
    }
    // Lets the writer commit; true when it could.
    bool finish()
    {
        writeFile(signals.file("go"), "");
        const int status = process->wait();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(signals.file("committed"));
    }
};

const char* kBigUpdate = "c.execute(\"update UserDoc set UserName='王五' where userid='HRH00000002'\")\n"
                         "c.execute('create table More(x)')\n"
                         "for i in range(2000): c.execute('insert into More values(?)', (os.urandom(1000),))\n";

} // namespace

// A writer in the middle of a transaction: the restore waits briefly, then
// refuses, and the writer's journal, transaction and commit stay intact.
TEST(RestoreInUse, RefusedWhileAnotherProcessWrites)
{
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        Home home;
        Writer writer(home.db, mode, kBigUpdate);
        const std::string journal = home.db + (std::string(mode) == "wal" ? "-wal" : "-journal");
        ASSERT_TRUE(fs::exists(journal));
        const std::string journalBefore = readFile(journal);

        const auto r = runCommand(std::string(QUORVANTA_CLI_PATH) + " restore '" + home.archive + "' --home '" +
                                  home.dir.path() + "'");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("数据库正被其他程序使用"), std::string::npos) << r.output;
        EXPECT_TRUE(readFile(journal) == journalBefore) << "the journal changed";

        EXPECT_TRUE(writer.finish()) << "the writer lost its database";
        EXPECT_EQ(personName(home.db), "王五");
        EXPECT_EQ(engine::Database::openExisting(home.db)->scalarText("PRAGMA integrity_check"), "ok");
    }
}

// A session of this program (or of the command line) that has the database
// open holds it, idle or not, in rollback or WAL mode alike.
TEST(RestoreInUse, RefusedWhileASessionHasTheDatabaseOpen)
{
    Home home;
    home.rename("李四");
    auto session = std::make_unique<engine::Session>(home.dir.path(), /*launchUpdater*/ false);
    session->openDatabase(home.db);
    const std::string before = readFile(home.db);
    const std::string restore =
        std::string(QUORVANTA_CLI_PATH) + " restore '" + home.archive + "' --home '" + home.dir.path() + "'";

    auto r = runCommand(restore);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("数据库正被其他程序使用"), std::string::npos) << r.output;
    EXPECT_TRUE(readFile(home.db) == before) << "the database changed";
    EXPECT_EQ(session->connection().scalarText("select UserName from UserDoc where userid='HRH00000002'"), "李四");
    session->connection().exec("update UserDoc set UserCode='still-writable' where userid='HRH00000002'");

    session.reset();
    r = runCommand(restore);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(personName(home.db), "张三");
}

// The session's restore: a refused file, a database in use elsewhere and a
// good archive. The session always ends with a connection, on the data that
// is now in place.
TEST(RestoreInUse, SessionRestoreReopensWhatIsInPlace)
{
    Home home;
    home.rename("李四");
    engine::Session session(home.dir.path(), /*launchUpdater*/ false);
    session.openDatabase(home.db);
    const auto nameInSession = [&] {
        return session.connection().scalarText("select UserName from UserDoc where userid='HRH00000002'");
    };

    writeFile(home.dir.file("fake.bak"), "not a zip");
    auto outcome = engine::RestoreSessionDatabase(session, home.dir.file("fake.bak"), home.db);
    EXPECT_EQ(outcome.state, engine::RestoreOutcome::State::Refused);
    EXPECT_EQ(outcome.message.rfind("恢复文件失败！\n不是 zip 压缩文件", 0), 0u) << outcome.message;
    ASSERT_TRUE(session.hasConnection());
    EXPECT_EQ(nameInSession(), "李四");

    {
        // Refused only after the session closed its connection: it reopens.
        // (The session keeps its file in WAL mode, so the writer joins it.)
        Writer writer(home.db, "wal", "c.execute(\"update UserDoc set UserCode='w' where userid='HRH00000002'\")\n");
        outcome = engine::RestoreSessionDatabase(session, home.archive, home.db);
        EXPECT_EQ(outcome.state, engine::RestoreOutcome::State::Refused);
        EXPECT_NE(outcome.message.find("数据库正被其他程序使用"), std::string::npos) << outcome.message;
        EXPECT_TRUE(writer.finish());
    }
    ASSERT_TRUE(session.hasConnection());
    EXPECT_EQ(nameInSession(), "李四");

    std::vector<int> progress;
    outcome = engine::RestoreSessionDatabase(session, home.archive, home.db, [&](int p) { progress.push_back(p); });
    EXPECT_EQ(outcome.state, engine::RestoreOutcome::State::Restored);
    EXPECT_EQ(outcome.message, "恢复文件成功,请重新登陆系统！");
    ASSERT_TRUE(session.hasConnection());
    EXPECT_EQ(nameInSession(), "张三");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(hiddenFilesIn(home.dir.path()).empty());
}

// In WAL mode committed data may live only in the -wal file. A backup holds
// it; a restore neither loses the new data to the old WAL nor replays it.
TEST(RestoreWal, BackupHoldsTheWalAndRestoreLeavesNoOldWalBehind)
{
    Home home;
    // A writer commits in WAL mode and dies without a checkpoint.
    writeFile(home.dir.file("wal.py"),
              "import os, sqlite3, sys\n"
              "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
              "c.execute('pragma journal_mode=wal')\n"
              "c.execute('pragma wal_autocheckpoint=0')\n"
              "c.execute(\"update UserDoc set UserName='王五' where userid='HRH00000002'\")\n"
              "c.execute('create table More(x)')\n"
              "for i in range(500): c.execute('insert into More values(?)', (os.urandom(1000),))\n"
              "os._exit(0)\n");
    auto r = runCommand("python3 '" + home.dir.file("wal.py") + "' '" + home.db + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    fs::remove(home.dir.file("wal.py"));
    ASSERT_GT(fs::file_size(home.db + "-wal"), 100000u);

    const std::string walArchive = engine::BackupDatabase(home.db, home.dir.file("BACK"), "Quorvanta20130101000000");
    {
        TempFolder other;
        testsupport::makeDatabase(other.file("Quorvanta.mdb"));
        engine::RestoreDatabase(walArchive, other.file("Quorvanta.mdb"));
        EXPECT_EQ(personName(other.file("Quorvanta.mdb")), "王五") << "the backup lost what was in the WAL";
    }

    engine::RestoreDatabase(home.archive, home.db);
    EXPECT_FALSE(fs::exists(home.db + "-wal"));
    EXPECT_FALSE(fs::exists(home.db + "-shm"));
    auto db = engine::Database::openExisting(home.db);
    EXPECT_EQ(db->scalarText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db->scalarText("select UserName from UserDoc where userid='HRH00000002'"), "张三");
    EXPECT_FALSE(db->hasTable("More"));
}

// An older database (the base layout only) is upgraded on its way in.
TEST(RestoreChecks, OlderDatabaseIsUpgradedBeforeTheSwap)
{
    TempFolder old;
    engine::CreateBaseDatabaseFile(old.file("Quorvanta.mdb"));
    const std::string archive = engine::BackupDatabase(old.file("Quorvanta.mdb"), old.path(), kArchiveBase);
    Home home;
    engine::RestoreDatabase(archive, home.db);
    auto db = engine::Database::openExisting(home.db);
    EXPECT_EQ(db->scalarInt("select count(*) from Menus where MUser='standard'"), 78);
    EXPECT_EQ(personName(home.db), "") << "the old database's people, not the replaced one's";
}

// Restoring is how a damaged database is mended: the command line replaces
// it without having to open it first.
TEST(RestoreChecks, DamagedDatabaseCanBeReplaced)
{
    Home home;
    const std::string garbage(static_cast<std::size_t>(fs::file_size(home.db)), '\x5a');
    writeFile(home.db, garbage);
    const auto r = runCommand(std::string(QUORVANTA_CLI_PATH) + " restore '" + home.archive + "' --home '" +
                              home.dir.path() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(personName(home.db), "张三");
}

// An entry that is too large or no database is refused from the archive's
// directory and its first bytes, before anything is written: the progress,
// which counts written bytes, never moves.
TEST(RestoreChecks, OversizedOrForeignEntriesAreRefusedBeforeWriting)
{
    Home home;
    const std::string before = readFile(home.db);
    TempFolder src;
    const std::string zeros = src.file(kArchiveBase + ".bak");
    {
        const std::string content(64u << 20, '\0');
        int err = 0;
        zip_t* za = zip_open(zeros.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        zip_source_t* s = zip_source_buffer(za, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(za, (kArchiveBase + ".mdb").c_str(), s, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    struct Case {
        const char* what;
        std::string source;
        std::uint64_t limit;
        std::string reason;
    } cases[] = {
        {"a real backup over a small limit", home.archive, 64 * 1024, "过大"},
        {"64 MiB of zeros", zeros, engine::MaxRestoredDatabaseBytes, "不是数据库文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int highest = 0;
        try {
            engine::RestoreDatabase(c.source, home.db, [&](int p) { highest = std::max(highest, p); }, c.limit);
            ADD_FAILURE() << "accepted";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(highest, 0);
        EXPECT_TRUE(readFile(home.db) == before) << "the database changed";
        EXPECT_TRUE(hiddenFilesIn(home.dir.path()).empty());
    }

    try {
        engine::CheckFreeSpace(home.dir.path(), std::uint64_t(1) << 62);
        ADD_FAILURE() << "an exabyte fitted";
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("磁盘空间不足", 0), 0u) << e.what();
    }
    EXPECT_NO_THROW(engine::CheckFreeSpace(home.dir.path(), 1024));
}

// Work files of killed runs go at the next backup or restore; a work file
// whose run is still going, and everything else in the folders, stays.
TEST(WorkFiles, StaleOnesGoAtTheNextBackupAndRestore)
{
    Home home;
    const std::string back = home.dir.file("BACK");
    const std::vector<std::string> staleInBack = {
        ".Quorvanta20120101000000.mdb-AbC123",        ".Quorvanta20120101000000.mdb-AbC123-journal",
        ".Quorvanta20120101000000.bak-XyZ789",        ".Quorvanta20120101000000.bak-XyZ789.Qq1234",
        ".my own name.bak-K2k2k2.Zz9999", // libzip's file whose archive is gone
    };
    const std::vector<std::string> staleInHome = {".Quorvanta.mdb.restore-Rr5678", ".Quorvanta.mdb.restore-Rr5678-wal",
                                                  ".Quorvanta.mdb.restore-Rr5678-previous"};
    const std::vector<std::string> keep = {".hidden.mdb-notes", ".Quorvanta.mdb-AbC12", "notes.bak-AbC123"};
    for (const auto& n : staleInBack) writeFile(back + "/" + n, "x");
    for (const auto& n : staleInHome) writeFile(home.dir.file(n), "x");
    for (const auto& n : keep) writeFile(back + "/" + n, "x");
    engine::WorkFile live(back, "Quorvanta20991231000000.mdb"); // a backup running right now

    const std::string archive = engine::BackupDatabase(home.db, back, "Quorvanta20120202000000");
    for (const auto& n : staleInBack) EXPECT_FALSE(fs::exists(back + "/" + n)) << n;
    for (const auto& n : keep) EXPECT_TRUE(fs::exists(back + "/" + n)) << n;
    EXPECT_TRUE(fs::exists(live.path()));
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(fs::exists(home.archive));

    engine::RestoreDatabase(archive, home.db);
    for (const auto& n : staleInHome) EXPECT_FALSE(fs::exists(home.dir.file(n))) << n;
    EXPECT_TRUE(hiddenFilesIn(home.dir.path()).empty());
}

// SIGTERM or SIGINT in the middle of a backup or restore: the process ends
// by the signal, as before, and takes its work files with it. The database is
// whole either way.
TEST(WorkFiles, TerminationRemovesTheCurrentRunsFiles)
{
    Home home(48);
    const std::string cli = QUORVANTA_CLI_PATH;
    const std::string back = home.dir.file("BACK");
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::string folder; // where its work files appear
        int sig;
    } cases[] = {
        {"backup, SIGTERM", {cli, "backup", "--home", home.dir.path()}, back, SIGTERM},
        {"backup, SIGINT", {cli, "backup", "--home", home.dir.path()}, back, SIGINT},
        {"restore, SIGTERM", {cli, "restore", home.archive, "--home", home.dir.path()}, home.dir.path(), SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = readFile(home.db);
        Background run(c.argv);
        ASSERT_TRUE(waitFor([&] { return !hiddenFilesIn(c.folder).empty() || !run.running(); }));
        ASSERT_TRUE(run.running()) << "finished before it could be interrupted";
        run.signal(c.sig);
        const int status = run.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        EXPECT_EQ(hiddenFilesIn(c.folder), std::vector<std::string>{});
        EXPECT_TRUE(readFile(home.db) == before) << "the database changed";
    }
}
