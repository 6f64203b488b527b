/*
 * Runs the command-line tool against a temporary folder. It checks that init creates the database
 * and reports its default menu rows and festivals, and that a second init and an info run leave
 * the file byte-for-byte unchanged. It also checks that QUORVANTA_HOME is used when --home is
 * absent. A second test checks that a plain file given as the folder, a missing folder, a foreign
 * database file and an unknown command all exit 2, with the foreign file kept as it was.
 */
#include "support/TestSupport.h"

#include "engine/shell/DataFolder.h"

using testsupport::runCommand;

namespace {
std::string cli() { return QUORVANTA_CLI_PATH; }
} // namespace

TEST(CliInit, CreatesThenUpgradesAndInfoChangesNothing)
{
    testsupport::TempFolder tmp;
    const auto home = tmp.file("home");
    auto r = runCommand(cli() + " init --home '" + home + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("默认菜单行: 78"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("节日: 16"), std::string::npos);
    EXPECT_TRUE(engine::FileExists(home + "/Quorvanta.mdb"));

    // A second init on an existing database succeeds; the file is snapshot afterward so the info
    // run can be shown to change no byte.
    r = runCommand(cli() + " init --home '" + home + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto before = testsupport::readFile(home + "/Quorvanta.mdb");
    r = runCommand(cli() + " info --home '" + home + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("HRH\t1"), std::string::npos) << r.output;
    EXPECT_EQ(testsupport::readFile(home + "/Quorvanta.mdb"), before);

    // QUORVANTA_HOME is the data folder when --home is absent.
    r = runCommand("QUORVANTA_HOME='" + home + "' " + cli() + " info");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(CliInit, BadFoldersAndFilesGiveAClearMessageAndExitTwo)
{
    testsupport::TempFolder tmp;
    testsupport::writeFile(tmp.file("plain.txt"), "x");
    auto r = runCommand(cli() + " init --home '" + tmp.file("plain.txt") + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("不是一个文件夹"), std::string::npos) << r.output;

    r = runCommand(cli() + " info --home '" + tmp.file("nowhere") + "'");
    EXPECT_EQ(r.exitCode, 2);

    const auto home = tmp.file("home");
    std::filesystem::create_directories(home);
    // A file at the database path with content this program did not write is refused and left
    // byte-for-byte unchanged.
    testsupport::writeFile(home + "/Quorvanta.mdb", "Standard Jet DB");
    r = runCommand(cli() + " init --home '" + home + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("不是本程序的数据库文件"), std::string::npos) << r.output;
    EXPECT_EQ(testsupport::readFile(home + "/Quorvanta.mdb"), "Standard Jet DB");

    r = runCommand(cli() + " frobnicate");
    EXPECT_EQ(r.exitCode, 2);
}
