// The start desktop ("启动桌面", window name "Fstartup"): the first thing a
// family sees after logging in. At the left the navigation bar with a big
// button per command of the settings and the button "导航栏设置"; at the right
// the month calendar with the lunar line, the calendar hints of the logged-in
// user and the festivals, five small buttons above it and this month's and
// this year's income, expenses and balance below it. It also carries the
// program's colour theme: the desktop's gradients, the calendar's skin and the
// session's ThemeColour (the main window's title band), stored in the settings
// so that the next start uses it again.
//
// Showing or activating the desktop (with a user logged in) applies the stored
// theme and does what "刷新日历" does: rebuild the calendar hints in full and
// reload the calendar. A desktop opened right after the login's own rebuild
// only loads the hints on its first showing: nothing can have changed in
// between, and a second rebuild would double the wait after the login.
#pragma once
#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/Themes.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

class QMenu;
class QMdiSubWindow;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class MonthCalendar;
class NavigationBar;

class StartDesktop : public QWidget {
    Q_OBJECT
public:
    explicit StartDesktop(engine::Session& session, QWidget* parent = nullptr);

    NavigationBar* navigationBar() const { return m_nav; }
    MonthCalendar* calendar() const { return m_calendar; }
    QMenu* popupMenu() const { return m_menu; }
    // The six figures as drawn, "本月收入:12.00" ... "本年结余:-3.00"; empty
    // while nobody is logged in.
    const QStringList& figureTexts() const { return m_figures; }
    const engine::Theme& theme() const { return *m_theme; }
    // The session's hints are fresh: the first showing loads them as they are.
    void useFreshHints() { m_hintsFresh = true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loggedIn() const;
    void activated();
    // The desktop's and the calendar's colours only.
    void paintTheme(const engine::Theme& theme);
    // Those, the session's ThemeColour (the title band) and the figures.
    void applyTheme(const engine::Theme& theme);
    void chooseTheme(const engine::Theme& theme);
    void computeFigures();
    void reloadCalendar();
    void rebuild(engine::CalendarRebuild mode);

    void openNavigationSettings();
    void openNoticeSettings();
    void openFestivalSettings();
    void openNotepad();
    void showDetails();
    void refreshCalendar();
    void backToToday();
    void goToDate();

    engine::Session& m_session;
    const engine::Theme* m_theme;
    NavigationBar* m_nav;
    MonthCalendar* m_calendar;
    QList<QWidget*> m_pictures;   // painted in the theme's gradient
    QWidget* m_figurePicture;
    QMenu* m_menu;
    QStringList m_figures;
    QDate m_figuresDay;
    bool m_shown = false;
    bool m_active = false;
    bool m_hintsFresh = false;
};

// The window name, "Fstartup".
QString StartDesktopName();

// Shows the open start desktop or opens a new one (command "启动桌面").
// hintsJustRebuilt: the session's calendar hints were rebuilt for the logged-in
// user a moment ago (the login), so a new desktop need not rebuild them.
QWidget* ShowStartDesktop(engine::Session& session, bool hintsJustRebuilt = false);

// session.ThemeColour from the stored theme (kept for an unknown name), for
// the title band of a main window built before any desktop.
void ApplyStoredThemeColour(engine::Session& session);

// After the navigation bar settings were applied: the open desktop closes, and
// a new one opens when "是否显示导航栏" is on, so that the new buttons show.
void ReopenStartDesktop(engine::Session& session);

} // namespace ui
