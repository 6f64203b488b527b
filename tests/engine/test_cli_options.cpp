// quorvanta-cli's argument checking and the messages of inputs it cannot use:
// every refusal prints the reason, exits 2 and touches no data folder.
#include "support/TestSupport.h"

#include "engine/shell/DataFolder.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempFolder;

namespace {

std::string cli() { return QUORVANTA_CLI_PATH; }

// Single-quotes a path for the shell command line.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

} // namespace

// Mistyped options and stray words never fall back to the default data
// folder: QUORVANTA_HOME points at a folder that must not come into being.
TEST(CliOptions, UnknownOptionsAndExtraWordsExitTwoAndTouchNothing)
{
    TempFolder tmp;
    // Never created: after every case it must still be absent.
    const std::string fallback = tmp.file("default-home");
    const std::string home = tmp.file("home");
    ASSERT_EQ(runCommand(cli() + " init --home " + quoted(home)).exitCode, 0);
    // Snapshot of the database bytes, compared after every case has run.
    const std::string before = readFile(home + "/Quorvanta.mdb");
    fs::create_directories(tmp.file("csv"));
    // A CSV holding only a header line gives the import cases a real file to name.
    testsupport::writeFile(tmp.file("csv/a.csv"), "date,category,amount,account,person,remark\n");

    const std::pair<std::string, std::string> cases[] = {
        {"init --hme " + quoted(home), "未知选项: --hme"},
        {"check extra words --bogus", "未知选项: --bogus"},
        {"check --home " + quoted(home) + " extra", "多余的参数: extra"},
        {"info --home " + quoted(home) + " -v", "未知选项: -v"},
        {"info --home " + quoted(home) + " --home " + quoted(home), "选项重复"},
        {"backup --home " + quoted(home) + " --to", "缺少参数"},
        {"backup --home " + quoted(home) + " --too " + quoted(tmp.file("out")), "未知选项: --too"},
        {"restore --home " + quoted(home), "缺少参数"},
        {"restore a.bak b.bak --home " + quoted(home), "多余的参数: b.bak"},
        {"import --kind expense --home " + quoted(home), "缺少参数"},
        {"import --kind expense --usr admin " + quoted(tmp.file("csv/a.csv")) + " --home " + quoted(home),
         "未知选项: --usr"},
        {"demo --lines 5 --home " + quoted(home) + " --yaers 2", "未知选项: --yaers"},
        {"lunar 2024-01-01 2024-01-02 2024-01-03", "多余的参数: 2024-01-03"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        // Every case runs with the fallback home set, since several cases give no --home at all.
        const auto r = runCommand("QUORVANTA_HOME=" + quoted(fallback) + " " + cli() + " " + args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        // Besides the reason, each refusal prints the usage line.
        EXPECT_NE(r.output.find("用法: quorvanta-cli "), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(fallback)) << "the default data folder was used";
        // The backup case with the mistyped --too must not create the target folder.
        EXPECT_FALSE(fs::exists(tmp.file("out")));
    }
    EXPECT_EQ(readFile(home + "/Quorvanta.mdb"), before);

    // Asking for a command's usage is no error; "--" ends the options.
    auto r = runCommand(cli() + " backup --help");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("backup [--to DIR]"), std::string::npos) << r.output;
    // A trailing -- with nothing after it is accepted.
    r = runCommand(cli() + " info --home " + quoted(home) + " --");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(CliOptions, InputsThatAreNoFilesAreNamedAsSuch)
{
    TempFolder tmp;
    const std::string home = tmp.file("home");
    ASSERT_EQ(runCommand(cli() + " init --home " + quoted(home)).exitCode, 0);
    // A folder named like a CSV file, so the check must look at what the path is, not at its name.
    fs::create_directories(tmp.file("folder.csv"));
    const std::string before = readFile(home + "/Quorvanta.mdb");
    const std::pair<std::string, std::string> cases[] = {
        {"import --kind expense " + quoted(tmp.file("folder.csv")), "不是一个文件"},
        {"import --kind expense " + quoted(tmp.file("missing.csv")), "文件不存在"},
        {"restore " + quoted(tmp.file("folder.csv")), "不是一个文件"},
        {"restore " + quoted(tmp.file("missing.bak")), "文件不存在"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const auto r = runCommand(cli() + " " + args + " --home " + quoted(home));
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        // Neither a folder nor a missing file may be reported as an empty input.
        EXPECT_EQ(r.output.find("为空"), std::string::npos) << r.output;
    }
    EXPECT_EQ(readFile(home + "/Quorvanta.mdb"), before);
}

// A data folder whose files cannot be listed is not an empty one: nothing
// may be created in it and nobody is told that it holds no database. Run as
// an unprivileged user, since the superuser reads every folder.
TEST(CliOptions, UnreadableDataFolderIsNamedAndNothingIsCreated)
{
    std::string asUser;
    // As root, the commands run through setpriv as uid and gid 65534 with no groups; without
    // setpriv the test is skipped.
    if (::geteuid() == 0) {
        if (runCommand("command -v setpriv").exitCode != 0) GTEST_SKIP() << "needs setpriv to drop root";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    TempFolder tmp;
    // Others get search rights on the temporary folder so the unprivileged user can reach home and
    // a.csv inside it.
    fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string home = tmp.file("home");
    ASSERT_EQ(runCommand(cli() + " init --home " + quoted(home)).exitCode, 0);
    testsupport::writeFile(tmp.file("a.csv"), "date,category,amount,account,person,remark\n");
    fs::permissions(tmp.file("a.csv"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // home loses every permission, so no unprivileged user can list or enter it.
    fs::permissions(home, fs::perms::none);
    // The listing opens home to its owner just long enough to read the names, then closes it
    // again; sorting makes the before and after lists comparable.
    const auto listing = [&] {
        std::vector<std::string> names;
        fs::permissions(home, fs::perms::owner_all);
        for (const auto& e : fs::directory_iterator(home)) names.push_back(e.path().filename().string());
        fs::permissions(home, fs::perms::none);
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();

    // init and import are included: neither may create a database or any other file in the
    // unreadable folder.
    const std::string commands[] = {"info", "check", "backup", "init", "import --kind expense " + quoted(tmp.file("a.csv"))};
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        const auto r = runCommand(asUser + cli() + " " + command + " --home " + quoted(home));
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("无法读取数据文件夹"), std::string::npos) << r.output;
        // The message must not claim that no database exists yet.
        EXPECT_EQ(r.output.find("还没有数据库"), std::string::npos) << r.output;
    }
    EXPECT_EQ(listing(), before);
    fs::permissions(home, fs::perms::owner_all);
}

// A difference smaller than a cent is shown with the decimals that make it.
TEST(CliOptions, CheckShowsASubCentDifference)
{
    TempFolder tmp;
    const std::string home = tmp.file("home");
    ASSERT_EQ(runCommand(cli() + " init --home " + quoted(home)).exitCode, 0);
    {
        auto db = engine::Database::openExisting(home + "/Quorvanta.mdb");
        // Adds 1 to the stored balance, which is kept in ten-thousandths of a yuan, so it is off
        // by 0.0001 from the flow.
        db->exec("update BankType set RMoney=RMoney+1 where BankId='BAK00000001'");
    }
    const auto r = runCommand(cli() + " check --home " + quoted(home));
    // check exits 1 on a mismatch and prints the stored value and the difference with four
    // decimals, so 0.0001 does not round to 0.00.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("存储 0.0001，流水应为 0.00，相差 0.0001"), std::string::npos) << r.output;
}
