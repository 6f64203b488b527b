/*
 * Tests the INI-style SettingsFile and the Session start-up logic built on it. SettingsFile
 * returns caller defaults when the file or key is missing or unparsable, creates the file on its
 * first write, and keeps keys in write order and multi-line values intact. Several holders of one
 * path see each other's writes and hand edits, which means every write starts from the file's
 * current content and replaces it by renaming a finished copy. Session tests cover first-start
 * defaults, font persistence, the order ChooseDatabase uses to pick a database, remembering an
 * opened file, and copying, launching and reaping the updater.
 */
#include "support/TestSupport.h"

#include "engine/Error.h"
#include "engine/shell/DataFolder.h"
#include "engine/Edition.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/shell/Session.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace keys = engine::settings;
using engine::SettingsFile;

TEST(SettingsFile, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    testsupport::TempFolder tmp;
    const auto path = tmp.file("Quorvanta.ini");
    SettingsFile ini(path);
    // Reading from a file that does not exist yet gives the passed default, or an empty string for
    // strings, and does not create the file.
    EXPECT_EQ(ini.readString(keys::SkinSection, keys::SkinLoadFrom), "");
    EXPECT_TRUE(ini.readBool(keys::NavSection, keys::NavVisible, true));
    EXPECT_FALSE(ini.readBool(keys::LunarSection, keys::ShowLunar, false));
    EXPECT_EQ(ini.readInt(keys::NavSection, keys::NavButtonCount, 0), 0);
    EXPECT_FALSE(engine::FileExists(path));
    ini.writeBool(keys::LunarSection, keys::ShowLunar, true);
    EXPECT_TRUE(engine::FileExists(path));
    // A true boolean is written as 1 under its key.
    EXPECT_NE(testsupport::readFile(path).find("显示农历=1"), std::string::npos);
}

TEST(SettingsFile, RoundTripKeepsOrderBooleansAndLineBreaks)
{
    testsupport::TempFolder tmp;
    const auto path = tmp.file("Quorvanta.ini");
    {
        SettingsFile ini(path);
        ini.writeBool(keys::CalendarKindsSection, "支出", true);
        ini.writeBool(keys::CalendarKindsSection, "收入", false);
        ini.writeBool(keys::CalendarKindsSection, "借出", true);
        ini.writeBool(keys::CalendarKindsSection, "备忘", true);
        ini.writeString(keys::GreetingSection, keys::GreetingText, "早上好\n记得记账\n  今天也加油");
        ini.writeString(keys::NavButtonSection(2), keys::NavButtonCaption, "支出登记");
    }
    SettingsFile again(path);
    // Keys come back in the order they were first written, not sorted.
    EXPECT_EQ(again.keys(keys::CalendarKindsSection), (std::vector<std::string>{"支出", "收入", "借出", "备忘"}));
    EXPECT_TRUE(again.readBool(keys::CalendarKindsSection, "支出"));
    EXPECT_FALSE(again.readBool(keys::CalendarKindsSection, "收入", true));
    // A value with line breaks and leading spaces comes back byte for byte.
    EXPECT_EQ(again.readString(keys::GreetingSection, keys::GreetingText), "早上好\n记得记账\n  今天也加油");
    // NavButtonSection(2) and NavButtonCaption resolve to the plain names Button2 and Caption, so
    // the literal lookup finds the same entry.
    EXPECT_EQ(again.readString("Button2", "Caption"), "支出登记");

    // Erasing and rewriting a section writes the new order.
    again.eraseSection(keys::CalendarKindsSection);
    again.writeBool(keys::CalendarKindsSection, "备忘", true);
    again.writeBool(keys::CalendarKindsSection, "支出", false);
    // A separate holder sees the new order without the other holder being closed, so eraseSection
    // and each write reach the file immediately.
    SettingsFile third(path);
    EXPECT_EQ(third.keys(keys::CalendarKindsSection), (std::vector<std::string>{"备忘", "支出"}));
}

TEST(SettingsFile, MalformedValuesFallBackToDefaults)
{
    testsupport::TempFolder tmp;
    const auto path = tmp.file("Quorvanta.ini");
    testsupport::writeFile(path, "[导航栏]\nButtonCount=abc\n是否显示导航栏=yes\n[农历]\n显示农历=0\ngarbage line\n");
    SettingsFile ini(path);
    // abc is not a number, so the default 0 is returned.
    EXPECT_EQ(ini.readInt(keys::NavSection, keys::NavButtonCount, 0), 0);
    // yes is not an accepted boolean, so the default true wins; 0 below reads as false even with a
    // default of true.
    EXPECT_TRUE(ini.readBool(keys::NavSection, keys::NavVisible, true));
    // The garbage line is skipped rather than making the whole file unreadable.
    EXPECT_FALSE(ini.readBool(keys::LunarSection, keys::ShowLunar, true));
}

TEST(SettingsFile, TwoHoldersOfOneFileSeeAndKeepEachOthersWrites)
{
    testsupport::TempFolder tmp;
    const auto path = tmp.file("Quorvanta.ini");
    SettingsFile program(path), updater(path);
    program.writeString(keys::SkinSection, keys::SkinLoadFrom, "skin/蓝色.SKN");
    updater.writeString(keys::UpdateSection, keys::UpdateServer, "update.example.org");
    program.writeBool(keys::LunarSection, keys::ShowLunar, true);

    // A read sees what the other holder wrote after this one was opened.
    EXPECT_EQ(program.readString(keys::UpdateSection, keys::UpdateServer), "update.example.org");
    EXPECT_EQ(updater.readString(keys::SkinSection, keys::SkinLoadFrom), "skin/蓝色.SKN");
    EXPECT_TRUE(updater.readBool(keys::LunarSection, keys::ShowLunar));
    // sections lists sections in the order they first appeared in the file, whichever holder wrote
    // them.
    EXPECT_EQ(program.sections(), (std::vector<std::string>{keys::SkinSection, keys::UpdateSection, keys::LunarSection}));

    // A change made by hand (or by a program of its own) survives the next write too.
    testsupport::writeFile(path, testsupport::readFile(path) + "[手工]\n备注=第一行\n");
    // This write comes from a holder opened before the hand edit, yet the hand-added section must
    // survive it.
    updater.eraseKey(keys::SkinSection, keys::SkinLoadFrom);
    SettingsFile fresh(path);
    EXPECT_EQ(fresh.readString("手工", "备注"), "第一行");
    EXPECT_FALSE(fresh.hasKey(keys::SkinSection, keys::SkinLoadFrom));
    EXPECT_EQ(fresh.readString(keys::UpdateSection, keys::UpdateServer), "update.example.org");
}

TEST(SettingsFile, WritersAtTheSameTimeLoseNothingAndLeaveOnlyTheFile)
{
    testsupport::TempFolder tmp;
    const auto path = tmp.file("Quorvanta.ini");
    testsupport::writeFile(path, "[导航栏]\nButtonCount=0\n");
    ::chmod(path.c_str(), 0644);
    constexpr int kKeys = 40;
    // Three holders opened before any of them writes, then writing at once.
    SettingsFile first(path), second(path), third(path);
    // The latch holds all three writers until each has arrived, so their writes overlap.
    std::latch start(3);
    std::atomic<int> failedWrites{0};
    // Errors are counted rather than rethrown, because an exception leaving a std::thread function
    // ends the program through std::terminate.
    auto writer = [&](SettingsFile* ini, const std::string& section) {
        start.arrive_and_wait();
        for (int i = 0; i < kKeys; ++i) {
            try {
                ini->writeInt(section, "键" + std::to_string(i), i);
            } catch (const engine::Error&) {
                ++failedWrites;
            }
        }
    };
    std::thread a(writer, &first, "甲"), b(writer, &second, "乙");
    // The main thread is the third writer, matching the latch count of 3.
    writer(&third, "丙");
    a.join();
    b.join();
    EXPECT_EQ(failedWrites.load(), 0);

    SettingsFile ini(path);
    for (const char* section : {"甲", "乙", "丙"}) {
        // Each section must hold all 40 keys, so no writer's change was lost to another writer's
        // replacement.
        ASSERT_EQ(ini.keys(section).size(), static_cast<std::size_t>(kKeys)) << section;
        EXPECT_EQ(ini.readInt(section, "键" + std::to_string(kKeys - 1), -1), kKeys - 1) << section;
    }
    // The key from the file's original content must survive 120 interleaved writes.
    EXPECT_TRUE(ini.hasKey(keys::NavSection, keys::NavButtonCount));
    // Replaced by renaming a finished copy: no temporary file stays behind and
    // the file keeps its permissions.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Quorvanta.ini"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Session, FirstStartDefaults)
{
    testsupport::TempFolder tmp;
    // The data folder is the temp folder and false keeps the updater from being launched.
    engine::Session s(tmp.path(), false);
    ASSERT_EQ(s.greetingList().size(), 1u);
    EXPECT_EQ(s.greetingList()[0], "欢迎使用<<家庭Linvoral>>");
    EXPECT_EQ(s.imeName(), "");
    EXPECT_EQ(s.settings().readString(keys::SkinSection, keys::SkinLoadFrom), "");
    EXPECT_EQ(s.settings().path(), tmp.file("Quorvanta.ini"));
    const auto font = s.loadFont({"宋体", 134, 255, 11, 1, -15});
    EXPECT_EQ(font.name, "宋体");
    EXPECT_EQ(font.size, 11);
    s.saveFont({"黑体", 134, 16711680, 14, 3, -19});
    engine::Session again(tmp.path(), false);
    // An empty default font still yields the saved values, so saveFont persisted them for the new
    // Session.
    const auto saved = again.loadFont({});
    EXPECT_EQ(saved.name, "黑体");
    EXPECT_EQ(saved.color, 16711680);
    EXPECT_EQ(saved.style, 3);
}

TEST(Session, DatabaseChoice)
{
    using Action = engine::DatabaseChoice::Action;
    testsupport::TempFolder home, elsewhere;
    SettingsFile ini(home.file("Quorvanta.ini"));

    // Nothing anywhere: a first start creates the default without asking.
    auto c = engine::ChooseDatabase(home.path(), ini);
    EXPECT_EQ(c.action, Action::CreateDefault);
    EXPECT_EQ(c.path, home.file("Quorvanta.mdb"));

    // A stored path whose file is gone: ask.
    ini.writeString(keys::DatabaseSection, keys::DatabasePath, elsewhere.file("family.mdb"));
    c = engine::ChooseDatabase(home.path(), ini);
    // A stored path whose file is missing gives Ask and reports the stored path rather than
    // creating anything.
    EXPECT_EQ(c.action, Action::Ask);
    EXPECT_EQ(c.storedPath, elsewhere.file("family.mdb"));

    // The stored file exists: use it.
    testsupport::makeDatabase(elsewhere.file("family.mdb"));
    c = engine::ChooseDatabase(home.path(), ini);
    EXPECT_EQ(c.action, Action::Open);
    EXPECT_EQ(c.path, elsewhere.file("family.mdb"));

    // A database in the data folder wins whatever the settings say.
    testsupport::makeDatabase(home.file("Quorvanta.mdb"));
    // Once a database exists in the data folder it is chosen even though the settings still point
    // elsewhere.
    c = engine::ChooseDatabase(home.path(), ini);
    EXPECT_EQ(c.action, Action::Open);
    EXPECT_EQ(c.path, home.file("Quorvanta.mdb"));
}

TEST(Session, ChosenFileIsRememberedAndBadFilesAreRefused)
{
    testsupport::TempFolder home, elsewhere;
    testsupport::makeDatabase(elsewhere.file("family.mdb"));
    {
        engine::Session s(home.path(), false);
        // remember=true stores the opened path in the settings, which the next Session reads
        // through chooseDatabase.
        s.openDatabase(elsewhere.file("family.mdb"), /*remember*/ true);
        EXPECT_TRUE(s.hasConnection());
    }
    engine::Session s(home.path(), false);
    const auto c = s.chooseDatabase();
    EXPECT_EQ(c.action, engine::DatabaseChoice::Action::Open);
    EXPECT_EQ(c.path, elsewhere.file("family.mdb"));

    testsupport::writeFile(elsewhere.file("notes.mdb"), "not a database");
    // A file that is not a database makes openDatabase throw; no connection is left open and the
    // remembered path keeps its earlier value.
    EXPECT_THROW(s.openDatabase(elsewhere.file("notes.mdb"), true), engine::Error);
    EXPECT_FALSE(s.hasConnection());
    EXPECT_EQ(s.settings().readString(keys::DatabaseSection, keys::DatabasePath), elsewhere.file("family.mdb"));
}

TEST(Session, UpdaterHandOffCopiesAndStartsTheUpdaterWhenPresent)
{
    testsupport::TempFolder tmp;
    // With no Ravelup in the folder, StartUpdaterCopy returns false and creates no _Ravelup.
    EXPECT_FALSE(engine::StartUpdaterCopy(tmp.path())); // absent: silently nothing
    EXPECT_FALSE(engine::FileExists(tmp.file("_Ravelup")));

    // A stand-in updater that leaves a mark when it runs.
    const auto marker = tmp.file("started.txt");
    testsupport::writeFile(tmp.file("Ravelup"), "#!/bin/sh\necho run >> '" + marker + "'\n");
    ::chmod(tmp.file("Ravelup").c_str(), 0755);
    testsupport::writeFile(tmp.file("_Ravelup"), "old copy");
    engine::Session s(tmp.path(), /*launchUpdater*/ true, /*programFolder*/ tmp.path());
    EXPECT_TRUE(s.updaterStarted());
    // The stale _Ravelup is overwritten with an exact copy of Ravelup before it is started.
    EXPECT_EQ(testsupport::readFile(tmp.file("_Ravelup")), testsupport::readFile(tmp.file("Ravelup")));
    // The updater runs on its own, so the marker is polled for up to 100 × 20 ms = 2 seconds.
    for (int i = 0; i < 100 && !engine::FileExists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(testsupport::readFile(marker), "run\n");
    // The finished updater is collected: no zombie child stays behind while
    // the program runs on.
    const auto zombieChildren = [] {
        int zombies = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream in(entry.path() / "stat");
            std::string stat;
            if (!in || !std::getline(in, stat)) continue;
            // The process name in /proc/<pid>/stat sits in parentheses and may contain spaces or
            // ')', so parsing starts after the last ')', where the state field comes before the
            // parent pid.
            const auto close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 1));
            char state = 0;
            long ppid = 0;
            rest >> state >> ppid;
            if (state == 'Z' && ppid == static_cast<long>(::getpid())) ++zombies;
        }
        return zombies;
    };
    int zombies = zombieChildren();
    // Reaping may lag behind the updater's exit, so zombies are polled for up to 2 seconds before
    // the count must be 0.
    for (int i = 0; i < 100 && zombies > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        zombies = zombieChildren();
    }
    EXPECT_EQ(zombies, 0);
}
