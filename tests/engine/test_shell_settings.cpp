// The notice settings (greeting, lunar line, hint kinds in their order) and the
// preferred input method, as the settings dialogs apply them.
#include "support/TestSupport.h"

#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/shell/ShellSettings.h"

namespace keys = engine::settings;
using engine::CalendarKindSettings;

namespace {

// Collects the labels of the kinds in list order, so the tests can compare both which kinds there
// are and their order with one vector comparison.
std::vector<std::string> labels(const CalendarKindSettings& kinds)
{
    std::vector<std::string> out;
    for (const auto& k : kinds) out.push_back(k.label);
    return out;
}

} // namespace

// Reading and writing the hint kinds through a SettingsFile that starts out empty.
TEST(NoticeSettings, KindsDefaultWhileTheSectionIsEmptyAndKeepTheFileOrder)
{
    testsupport::TempFolder tmp;
    engine::SettingsFile ini(tmp.file("Quorvanta.ini"));
    // While the kinds section has no keys, all six default kinds come back, each switched off.
    const auto defaults = engine::ReadNoticeKinds(ini);
    EXPECT_EQ(labels(defaults), (std::vector<std::string>{"收入", "支出", "转账", "借出到期", "借入到期", "记事本"}));
    for (const auto& k : defaults) EXPECT_FALSE(k.shown) << k.label;

    // Rewriting puts the kinds in list order and drops keys no longer listed.
    ini.writeBool(keys::CalendarKindsSection, "旧的", true);
    // Writing a three-kind list must remove the stray key written just above and the three
    // defaults left out of the list, and keep the list's own order rather than the default order.
    engine::WriteNoticeKinds(ini, {{"记事本", true}, {"支出", false}, {"收入", true}});
    // A second SettingsFile opened on the same path reads what reached the file, not what the
    // first object may still hold in memory.
    engine::SettingsFile again(ini.path());
    const auto read = engine::ReadNoticeKinds(again);
    EXPECT_EQ(labels(read), (std::vector<std::string>{"记事本", "支出", "收入"}));
    EXPECT_TRUE(read[0].shown);
    EXPECT_FALSE(read[1].shown);
}

TEST(NoticeSettings, ApplyWritesEverythingAndRebuildsTheCalendar)
{
    testsupport::TempFolder tmp;
    // The settings of this session are kept in the temporary folder, so the Session made further
    // down on the same folder acts as a restart.
    engine::Session session(tmp.path(), false);
    {
        auto made = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
        ASSERT_TRUE(engine::RunSchemaUpgrade(*made).ok);   // the second start adds CalMsg
    }
    session.openDatabase(tmp.file("Quorvanta.mdb"));
    session.CurrentUser = testsupport::userOf("HRH00000001", true);
    auto& db = session.connection();
    // One expense record on 2024-03-05 for the current user, so that turning the 支出 kind on gives
    // the calendar one day key.
    db.exec("insert into consume_record(recordid,Rdate,Rmoney,Customer) values('XFH00000001','2024-03-05',120000,"
            "'HRH00000001')");

    // Starts from the stored settings and changes only the fields under test.
    engine::NoticeSettings notice = engine::ReadNoticeSettings(session, {});
    notice.greeting = "早上好\n记得记账";
    notice.font.name = "黑体";
    notice.font.size = 14;
    notice.showLunar = true;
    notice.kinds = {{"记事本", false}, {"支出", true}};
    // A single apply call must store every field and also rebuild the session's greetings and
    // calendar messages.
    engine::ApplyNoticeSettings(session, notice);

    // The greeting has a line break inside it but still stays one entry in the greeting list.
    ASSERT_EQ(session.greetingList().size(), 1u);
    EXPECT_EQ(session.greetingList()[0], notice.greeting);
    // A new Session on the same folder reads only from storage, so this proves the apply call
    // wrote the values and did not only change the open session.
    engine::Session restarted(tmp.path(), false);
    const auto reread = engine::ReadNoticeSettings(restarted, {});
    EXPECT_EQ(reread.greeting, notice.greeting);
    EXPECT_EQ(reread.font.name, "黑体");
    EXPECT_EQ(reread.font.size, 14);
    EXPECT_TRUE(reread.showLunar);
    EXPECT_EQ(labels(reread.kinds), labels(notice.kinds));

    // Day keys and festival keys of the session's calendar messages.
    auto keysOf = [&](bool festivals) {
        std::vector<std::string> out;
        for (const auto& m : session.CalendarMessages)
            if (engine::ParseFestivalKey(m.key).has_value() == festivals) out.push_back(m.key);
        return out;
    };
    // With 支出 on, the expense record gives exactly one day key; 记事本 is off, so no notepad days are
    // added.
    EXPECT_EQ(keysOf(false), (std::vector<std::string>{"2024-03-05"}));
    const auto festivals = keysOf(true);
    EXPECT_FALSE(festivals.empty());
    // Every kind off: only the festivals remain.
    notice.kinds = {{"记事本", false}, {"支出", false}};
    // Turning every kind off removes the day keys but must leave the festival keys exactly as they
    // were.
    engine::ApplyNoticeSettings(session, notice);
    EXPECT_TRUE(keysOf(false).empty());
    EXPECT_EQ(keysOf(true), festivals);
}

TEST(InputMethodSetting, ApplyMakesItTheSessionsAndSurvivesARestart)
{
    testsupport::TempFolder tmp;
    engine::Session session(tmp.path(), false);
    // The chosen input method goes into the open session at once, and a new Session on the same
    // folder reads it back, which shows that it was stored.
    engine::ApplyInputMethod(session, "rime");
    EXPECT_EQ(session.imeName(), "rime");
    EXPECT_EQ(engine::Session(tmp.path(), false).imeName(), "rime");
}
