/*
 * Builds the desktop from the navigation bar and its settings button, two blend strips, a top
 * picture holding five small buttons, the month calendar and a bottom picture showing the figures.
 * m_theme points into engine::Themes(). paintTheme() recolours every widget in m_pictures, the
 * calendar and the bar, while applyTheme() also sets the session's ThemeColour and recomputes the
 * figures. The constructor paints the default theme, computes the figures and loads the session's
 * hints. The first showEvent() hooks MDI activation and calls activated(), which applies the
 * stored theme and then either loads fresh hints once or rebuilds them in full. The free functions
 * open, raise or reopen the single desktop by its object name.
 */
#include "ui/desktop/StartDesktop.h"

#include "engine/Error.h"
#include "engine/calendar/DesktopFigures.h"
#include "engine/shell/NavigationButtons.h"
#include "engine/shell/Session.h"
#include "engine/shell/SettingsKeys.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/EngineAction.h"
#include "ui/app/OpenWindows.h"
#include "ui/app/ShellEvents.h"
#include "ui/calendar/DayDetailsDialog.h"
#include "ui/calendar/FestivalDialogs.h"
#include "ui/calendar/Gradients.h"
#include "ui/calendar/MonthCalendar.h"
#include "ui/calendar/NoteDialogs.h"
#include "ui/desktop/DesktopTheme.h"
#include "ui/desktop/NavigationBar.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/settings/SettingsDialogs.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A decorative picture: a blend between two colours in one of the painter's
// styles, with something drawn over it.
class BlendPicture : public QWidget {
public:
    // The optional overlay is drawn after the blend with the same painter.
    BlendPicture(int style, std::function<void(QPainter&)> over = {}) : m_style(style), m_over(std::move(over)) {}
    void setColours(const QColor& first, const QColor& second)
    {
        m_first = first;
        m_second = second;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintBlend(p, m_style, m_first, rect(), m_second);
        if (m_over) m_over(p);
    }

private:
    int m_style;
    std::function<void(QPainter&)> m_over;
    QColor m_first;
    QColor m_second;
};

// Copies the QDate's fields into the engine's date type.
engine::CivilDate civil(const QDate& d) { return {d.year(), d.month(), d.day()}; }

QFont smallFont()
{
    QFont f = ProgramFont();
    f.setPointSize(Str(776).toInt());
    return f;
}

} // namespace

// Used as the object name, so OpenOrRaise and FindOpenForm find the open desktop by it.
QString StartDesktopName() { return QStringLiteral("Fstartup"); }

StartDesktop::StartDesktop(engine::Session& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_theme(&engine::Themes()[0])
{
    setObjectName(StartDesktopName());
    setWindowTitle(Str(52));
    setFont(ProgramFont());

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The navigation bar with its settings button under it.
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    m_nav = new NavigationBar;
    // A read failure only shows its message; the bar stays empty and the desktop is still built.
    try {
        m_nav->setButtons(engine::ReadNavigationButtons(m_session.settings()));
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    connect(m_nav, &NavigationBar::commandRequested, this,
            [](const QString& caption, const QString& hint) { RunCommand(caption, hint); });
    left->addWidget(m_nav, 1);
    auto* settingsButton = new QPushButton(Str(55));
    settingsButton->setFont(smallFont());
    settingsButton->setObjectName(QStringLiteral("NavSettingsButton"));
    settingsButton->setFixedWidth(NavigationBar::BarWidth);
    connect(settingsButton, &QPushButton::clicked, this, &StartDesktop::openNavigationSettings);
    left->addWidget(settingsButton);
    root->addLayout(left);

    // Two decorative strips between the bar and the calendar.
    for (int style : {0, 5}) {
        auto* strip = new BlendPicture(style);
        strip->setFixedWidth(16);
        m_pictures << strip;
        root->addWidget(strip);
    }

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    auto* top = new BlendPicture(4);
    top->setObjectName(QStringLiteral("TopPicture"));
    m_pictures << top;
    // The buttons are laid out inside the top picture, which paints their background.
    auto* buttons = new QHBoxLayout(top);
    buttons->setContentsMargins(8, 4, 8, 4);
    // Caption string ids are paired with member slots and connected by member-function pointer.
    const std::pair<int, void (StartDesktop::*)()> small[] = {
        {617, &StartDesktop::openNoticeSettings}, {618, &StartDesktop::openFestivalSettings},
        {619, &StartDesktop::openNotepad},        {620, &StartDesktop::showDetails},
        {621, &StartDesktop::refreshCalendar}};
    for (const auto& [caption, slot] : small) {
        auto* b = new QPushButton(Str(caption));
        b->setFont(smallFont());
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    right->addWidget(top);

    m_calendar = new MonthCalendar;
    m_calendar->setObjectName(QStringLiteral("OBCalendar"));
    m_calendar->setFont(smallFont());
    m_calendar->setShowCHCal(m_session.settings().readBool(engine::settings::LunarSection, engine::settings::ShowLunar, false));
    right->addWidget(m_calendar, 1);

    // m_figures is read at paint time: up to six texts in white, each 134 pixels wide, at x
    // positions 135 apart. An empty list draws only the blend.
    m_figurePicture = new BlendPicture(1, [this](QPainter& p) {
        QFont f(Str(625));
        f.setPointSize(10);
        p.setFont(f);
        p.setPen(Qt::white);
        const int xs[6] = {5, 140, 275, 410, 545, 680};
        for (int i = 0; i < m_figures.size() && i < 6; ++i)
            p.drawText(QRect(xs[i], 10, 134, p.fontMetrics().height() + 2), Qt::AlignLeft | Qt::AlignTop, m_figures[i]);
    });
    m_figurePicture->setObjectName(QStringLiteral("BottomPicture"));
    m_figurePicture->setFixedHeight(34);
    m_pictures << m_figurePicture;
    right->addWidget(m_figurePicture);
    root->addLayout(right, 1);

    // The calendar's pop-up menu.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("CalendarMenu"));
    connect(m_menu->addAction(QStringLiteral("返回今天")), &QAction::triggered, this, &StartDesktop::backToToday);
    connect(m_menu->addAction(QStringLiteral("指定日期")), &QAction::triggered, this, &StartDesktop::goToDate);
    connect(m_menu->addAction(QStringLiteral("记 事 本")), &QAction::triggered, this, &StartDesktop::openNotepad);
    connect(m_menu->addAction(QStringLiteral("查看详细")), &QAction::triggered, this, &StartDesktop::showDetails);
    QMenu* themes = m_menu->addMenu(QStringLiteral("主题风格"));
    themes->setObjectName(QStringLiteral("ThemeMenu"));
    // A QActionGroup is exclusive by default, so only one theme stays checked.
    auto* group = new QActionGroup(themes);
    for (const engine::Theme& theme : engine::Themes()) {
        QAction* a = themes->addAction(Utf8(theme.caption));
        a->setCheckable(true);
        a->setData(Utf8(theme.name));
        group->addAction(a);
        // The lambda holds a reference to the element of Themes(), as m_theme does, so that
        // storage must outlive the desktop.
        connect(a, &QAction::triggered, this, [this, &theme] { chooseTheme(theme); });
    }
    m_calendar->setPopupMenu(m_menu);
    connect(m_calendar, &MonthCalendar::doubleClicked, this, &StartDesktop::showDetails);
    // Another month: the theme again, and with it the figures of that month.
    connect(m_calendar, &MonthCalendar::monthChanged, this, [this] { applyTheme(*m_theme); });
    // Figures are per month, so moving within the same year and month keeps them and runs no
    // query.
    connect(m_calendar, &MonthCalendar::dateChanged, this, [this] {
        const QDate d = m_calendar->date();
        if (d.year() != m_figuresDay.year() || d.month() != m_figuresDay.month()) computeFigures();
    });
    // A clearing renewed the session's hints; the figures come from the cleared lines.
    connect(&ShellEvents::instance(), &ShellEvents::dataCleared, this, [this] {
        computeFigures();
        reloadCalendar();
    });

    // Only paintTheme() runs here, so the session's ThemeColour and themeChanged are left alone
    // until the stored theme is applied. It runs last because it needs the calendar, the bar,
    // every picture and the theme menu.
    paintTheme(*m_theme);   // the default colours until the stored theme is applied
    computeFigures();
    reloadCalendar();
}

// Logged in means the current user id is not empty.
bool StartDesktop::loggedIn() const { return !m_session.CurrentUser.UserId.empty(); }

void StartDesktop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing sets anything up; later show events reach the base class only.
    if (m_shown) return;
    m_shown = true;
    m_calendar->loaded();
    // Activation of the desktop among the program's windows.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
                if (!w) return;   // the program itself lost the focus
                const bool active = w == sub;
                // activated() runs only when the desktop changes from inactive to active, not on
                // each signal for an already active desktop.
                if (active && !m_active) activated();
                m_active = active;
            });
        }
        // Setting this before the first activated() keeps the subWindowActivated signal for this
        // same subwindow from running it a second time.
        m_active = true;   // a desktop is shown to be worked with: open-or-raise activates it
    }
    activated();
}

void StartDesktop::activated()
{
    // With nobody logged in, the desktop keeps the colours painted so far and its hints.
    if (!loggedIn()) return;
    const engine::Theme* stored = engine::FindTheme(engine::ReadThemeName(m_session.settings()));
    applyTheme(stored ? *stored : *m_theme);   // an unknown name keeps the current colours
    // Fresh hints are used only once: the first activation just loads them, and later ones rebuild
    // in full.
    if (m_hintsFresh) {
        m_hintsFresh = false;
        reloadCalendar();
        return;
    }
    rebuild(engine::CalendarRebuild::Full);
}

void StartDesktop::paintTheme(const engine::Theme& theme)
{
    // Stored first, so that later applyTheme(*m_theme) calls repeat this theme.
    m_theme = &theme;
    const QColor start = StoredColour(theme.start);
    const QColor end = StoredColour(theme.end);
    m_calendar->setSkinSta(end);
    m_calendar->setSkinEnd(StoredColour(theme.themeColour));
    m_nav->setThemeColour(end);
    for (QWidget* w : m_pictures) static_cast<BlendPicture*>(w)->setColours(start, end);
    // The submenu is found by its object name; each action is checked when its stored name equals
    // the theme's name.
    if (QMenu* themes = m_menu->findChild<QMenu*>(QStringLiteral("ThemeMenu")))
        for (QAction* a : themes->actions()) a->setChecked(a->data().toString() == Utf8(theme.name));
}

void StartDesktop::applyTheme(const engine::Theme& theme)
{
    paintTheme(theme);
    m_session.ThemeColour = theme.themeColour;
    computeFigures();
    // Emitted after the session's colour is set, so listeners read the new value.
    emit ShellEvents::instance().themeChanged();
}

// Only a choice from the menu writes the name to the settings; applying it on activation does not.
void StartDesktop::chooseTheme(const engine::Theme& theme)
{
    applyTheme(theme);
    engine::WriteThemeName(m_session.settings(), theme.name);
}

void StartDesktop::computeFigures()
{
    // The day is recorded even when no query runs, so the dateChanged check compares against the
    // last computed month.
    m_figuresDay = m_calendar->date();
    m_figures.clear();
    if (loggedIn() && m_session.hasConnection()) {
        engine::DesktopFigures f;
        // RunEngineAction runs the query with the given failure text and reports whether it
        // succeeded; on failure the list stays empty.
        const bool ok = RunEngineAction(this, [&] {
            f = engine::QueryDesktopFigures(m_session.connection(), engine::DesktopPersonKey(m_session.CurrentUser),
                                            civil(m_figuresDay));
        }, QStringLiteral("读取收支数据失败..."));
        if (ok) {
            const std::pair<const char*, engine::Money> figures[] = {
                {"本月收入:", f.monthIncome}, {"本月支出:", f.monthExpense}, {"本月结余:", f.monthBalance},
                {"本年收入:", f.yearIncome},  {"本年支出:", f.yearExpense},  {"本年结余:", f.yearBalance}};
            for (const auto& [label, value] : figures) m_figures << QString::fromUtf8(label) + Utf8(value.format());
        }
    }
    // The overlay is repainted even when the list is empty, so old figures disappear.
    m_figurePicture->update();
}

void StartDesktop::reloadCalendar()
{
    // Converts the session's hints to the calendar's Qt types, one entry per key with its lines in
    // order.
    QList<CalendarMessageEntry> entries;
    entries.reserve(static_cast<qsizetype>(m_session.CalendarMessages.size()));
    for (const engine::CalendarMessage& m : m_session.CalendarMessages) {
        CalendarMessageEntry e;
        e.key = Utf8(m.key);
        for (const std::string& line : m.lines) e.lines << Utf8(line);
        entries << e;
    }
    m_calendar->setMessages(entries);
}

void StartDesktop::rebuild(engine::CalendarRebuild mode)
{
    RunEngineAction(this, [&] { engine::RebuildCalendarMessages(m_session, mode); }, QStringLiteral("刷新日历失败..."));
    // The calendar is reloaded even when the rebuild fails, and then shows whatever hints the
    // session holds.
    reloadCalendar();
}

void StartDesktop::openNavigationSettings()
{
    // ReopenStartDesktop closes this desktop and may open a new one.
    if (ShowNavigationSettings(m_session, this)) ReopenStartDesktop(m_session);
}

void StartDesktop::openNoticeSettings()
{
    // A cancelled dialog leaves everything as it was.
    if (!ShowNoticeSettings(m_session, this)) return;
    // The notice settings rebuilt the hints already.
    m_calendar->setShowCHCal(m_session.settings().readBool(engine::settings::LunarSection, engine::settings::ShowLunar, false));
    reloadCalendar();
}

void StartDesktop::openFestivalSettings()
{
    if (ShowFestivalSettings(m_session, this)) rebuild(engine::CalendarRebuild::NotesOnly);
}

void StartDesktop::openNotepad()
{
    if (ShowNoteDialog(m_session, Utf8(m_session.CurrentUser.UserId), QStringLiteral("***"), m_calendar->date(), this))
        rebuild(engine::CalendarRebuild::NotesOnly);
}

void StartDesktop::showDetails()
{
    // The key uses the yyyy-MM-dd form that the hints are matched by; days without a hint open no
    // details.
    const std::string day = Std(m_calendar->date().toString(QStringLiteral("yyyy-MM-dd")));
    const auto& messages = m_session.CalendarMessages;
    const bool hasEntry = std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.key == day; });
    if (hasEntry && ShowDayDetails(m_session, Utf8(day), this)) rebuild(engine::CalendarRebuild::NotesOnly);
}

void StartDesktop::refreshCalendar()
{
    // Reapplies the current theme (which sets the title band and recomputes the figures) before
    // rebuilding every hint.
    applyTheme(*m_theme);
    rebuild(engine::CalendarRebuild::Full);
}

void StartDesktop::backToToday() { m_calendar->setDate(QDate::currentDate()); }

void StartDesktop::goToDate()
{
    QDate date = QDate::currentDate();
    // The dialog starts at today's date, not at the calendar's date.
    if (SelectDate(date, this)) m_calendar->setDate(date);
}

QWidget* ShowStartDesktop(engine::Session& session, bool hintsJustRebuilt)
{
    // The factory runs only when no desktop is open, so hintsJustRebuilt has no effect on a
    // desktop that is merely raised.
    return OpenOrRaise(StartDesktopName(), [&session, hintsJustRebuilt] {
        auto* desktop = new StartDesktop(session);
        if (hintsJustRebuilt) desktop->useFreshHints();
        return desktop;
    });
}

void ApplyStoredThemeColour(engine::Session& session)
{
    // An unknown name leaves the session's ThemeColour as it is.
    if (const engine::Theme* theme = engine::FindTheme(engine::ReadThemeName(session.settings())))
        session.ThemeColour = theme->themeColour;
}

void ReopenStartDesktop(engine::Session& session)
{
    if (QWidget* open = FindOpenForm(StartDesktopName())) {
        // Out of the way of the new one at once; it is freed once closed.
        open->setObjectName(QString());
        QWidget* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        (frame ? frame : open)->close();
    }
    // With the navigation setting off, no desktop is opened again.
    if (engine::ReadShowNavigation(session.settings())) ShowStartDesktop(session);
}

} // namespace ui
