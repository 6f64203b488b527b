// The settings the user tailors the shell with, besides the navigation bar:
// - the notices: the greeting of the title band with its font, whether the
//   calendar shows lunar dates, and which calendar hint kinds are shown in
//   which order (section "日历显示": one key per kind, the file order is the
//   display order). Applying them writes everything and rebuilds the calendar
//   messages in full, so that the calendar shows the new choice at once;
// - the preferred input method (section "系统设置", key "输入法设置").
#pragma once
#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/Session.h"

#include <string>
#include <vector>

namespace engine {

class SettingsFile;

// The kinds offered while the section holds no key, in this order, all off:
// "收入", "支出", "转账", "借出到期", "借入到期", "记事本".
CalendarKindSettings DefaultNoticeKinds();

// The section in file order, or the default kinds when it holds no key.
CalendarKindSettings ReadNoticeKinds(const SettingsFile& settings);
// Erases the section and writes every kind in list order with its flag.
void WriteNoticeKinds(SettingsFile& settings, const CalendarKindSettings& kinds);

// Section "农历", key "显示农历" (default false).
bool ReadShowLunar(const SettingsFile& settings);

struct NoticeSettings {
    std::string greeting;   // may hold line breaks
    FontSpec font;          // the greeting font
    bool showLunar = false;
    CalendarKindSettings kinds;
};

// What the session and its settings file hold now.
NoticeSettings ReadNoticeSettings(Session& session, const FontSpec& currentFont);

// Writes the greeting (and makes it the session's greeting), its font, the
// lunar choice and the kinds, then rebuilds the calendar messages of the
// logged-in user in full (when a database is open). A database error of the
// rebuild propagates; the settings stay written.
void ApplyNoticeSettings(Session& session, const NoticeSettings& notice);

// Makes name the session's preferred input method and writes it.
void ApplyInputMethod(Session& session, const std::string& name);

} // namespace engine
