// The small dialogs that tailor the shell: the navigation bar of the start
// desktop ("导航栏设置"), the greeting and calendar hints ("提示信息设置"), the
// preferred input method ("输入法设置") and the date dialog ("选择一个日期").
// Everything they change goes to the settings file.
#pragma once
#include <QDate>
#include <QFont>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace engine {
class Session;
}

namespace ui {

// Modal; true when applied ("应  用"): the buttons and the choice of
// "显示导航栏与日历" are in the settings file (section "导航栏"), and the caller
// closes the start desktop and, when the check box was on, opens it again.
bool ShowNavigationSettings(engine::Session& session, QWidget* parent = nullptr);

// Modal; true when applied: greeting, its font, the lunar line and the hint
// kinds are written and the calendar messages were rebuilt in full.
bool ShowNoticeSettings(engine::Session& session, QWidget* parent = nullptr);

// Modal; true when applied: the preferred input method is written and in use.
bool ShowInputMethodSettings(engine::Session& session, QWidget* parent = nullptr);

// Asks for a date from 1100-01-01 to 2100-12-31 starting at date; true with the
// chosen date on "确  定" (an impossible date is not accepted).
bool SelectDate(QDate& date, QWidget* parent = nullptr);

// "提示信息设置", "输入法设置" and "菜单维护" (the navigation bar settings belong to
// the start desktop, which rebuilds itself after them).
void RegisterSettingsCommands(engine::Session& session);

// The system dialogs the settings dialogs use, replaceable so that tests can
// answer them; an empty function puts the real one back.
// The font dialog of the greeting: the chosen font, or nothing when cancelled.
using FontChooser = std::function<std::optional<QFont>(const QFont& current, QWidget* parent)>;
void SetFontChooser(FontChooser chooser);
// The input methods the desktop offers (ListInputMethods).
using InputMethodLister = std::function<QStringList()>;
void SetInputMethodLister(InputMethodLister lister);

} // namespace ui
