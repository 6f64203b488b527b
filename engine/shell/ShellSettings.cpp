/*
 * Reads and writes the desktop's notice settings (the greeting, its font, the lunar flag and which
 * calendar hint kinds show) and the input method. The Apply functions write the settings file and
 * then update the Session's copies. ApplyNoticeSettings rebuilds the calendar messages only while
 * a database is open.
 */
#include "engine/shell/ShellSettings.h"

#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

namespace engine {

namespace keys = settings;

CalendarKindSettings DefaultNoticeKinds()
{
    CalendarKindSettings kinds;
    // All six kinds start hidden, in this order.
    for (const char* label : {CalendarIncome, CalendarExpense, CalendarTransfer, CalendarLentDue, CalendarBorrowedDue,
                              CalendarNotes})
        kinds.push_back({label, false});
    return kinds;
}

CalendarKindSettings ReadNoticeKinds(const SettingsFile& settings)
{
    CalendarKindSettings kinds = ReadCalendarKindSettings(settings);
    // An empty result gives the defaults.
    return kinds.empty() ? DefaultNoticeKinds() : kinds;
}

void WriteNoticeKinds(SettingsFile& settings, const CalendarKindSettings& kinds)
{
    // Erasing first drops kinds missing from the new list and lets the keys be written again in
    // the list's order.
    settings.eraseSection(keys::CalendarKindsSection);
    for (const auto& kind : kinds) settings.writeBool(keys::CalendarKindsSection, kind.label, kind.shown);
}

bool ReadShowLunar(const SettingsFile& settings)
{
    return settings.readBool(keys::LunarSection, keys::ShowLunar, false);
}

NoticeSettings ReadNoticeSettings(Session& session, const FontSpec& currentFont)
{
    NoticeSettings notice;
    // An empty greeting list reads as an empty greeting.
    notice.greeting = session.greetingList().empty() ? std::string() : session.greetingList().front();
    notice.font = session.loadFont(currentFont);
    notice.showLunar = ReadShowLunar(session.settings());
    notice.kinds = ReadNoticeKinds(session.settings());
    return notice;
}

void ApplyNoticeSettings(Session& session, const NoticeSettings& notice)
{
    SettingsFile& settings = session.settings();
    settings.writeString(keys::GreetingSection, keys::GreetingText, notice.greeting);
    session.setGreeting(notice.greeting);
    session.saveFont(notice.font);
    settings.writeBool(keys::LunarSection, keys::ShowLunar, notice.showLunar);
    WriteNoticeKinds(settings, notice.kinds);
    // Full rebuild, so the messages reflect the new kind choices.
    if (session.hasConnection()) RebuildCalendarMessages(session, CalendarRebuild::Full);
}

void ApplyInputMethod(Session& session, const std::string& name)
{
    session.settings().writeString(keys::SystemSection, keys::ImeSetting, name);
    session.setImeName(name);
}

} // namespace engine
