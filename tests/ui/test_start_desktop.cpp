// Window tests of the start desktop: the navigation bar and its commands, the
// six figures for an administrator and for a person, the theme and where it
// goes, the small buttons with the rebuilds behind them, and the shell's
// calendar rebuild after a login.
#include "support/Builders.h"
#include "support/Events.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"
#include "support/Typing.h"
#include "support/Windows.h"

#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/NavigationButtons.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/shell/Themes.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/calendar/DayDetailsDialog.h"
#include "ui/calendar/MonthCalendar.h"
#include "ui/calendar/MonthDayGrid.h"
#include "ui/calendar/NoteDialog.h"
#include "ui/desktop/DesktopTheme.h"
#include "ui/desktop/NavigationBar.h"
#include "ui/desktop/StartDesktop.h"
#include "ui/kit/MessageService.h"
#include "ui/settings/DateDialog.h"
#include "ui/settings/DragList.h"
#include "ui/settings/NavigationSettingsDialog.h"
#include "ui/kit/Text.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ProgramStart.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QComboBox>
#include <QToolButton>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using testsupport::TestHome;
using ui::ScriptedAnswerer;

namespace {

// The exact text the message service shows when a navigation button's caption names no registered
// command; the first test compares the scripted answerer's last text against it.
const QString kUnknownCommand = QStringLiteral("您选择的功能系统中不存在或功能定义有误...");

// Today in yyyy-MM-dd form, the same form the calendar uses as a message key and the ledger lines
// use as their date, for example 2024-03-05.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Runs the desktop command with an empty hint, then looks the desktop up by its form name
// Fstartup. Returns null when no such form exists or its window never becomes exposed, so callers
// can QVERIFY the result before using it.
ui::StartDesktop* openDesktop()
{
    ui::RunCommand(QStringLiteral("启动桌面"), QString());
    auto* desktop = qobject_cast<ui::StartDesktop*>(ui::FindOpenForm(QStringLiteral("Fstartup")));
    if (desktop && !QTest::qWaitForWindowExposed(desktop->window())) return nullptr;
    return desktop;
}

// Closes the desktop (its frame inside a main window) and lets it be freed.
void closeDesktop(ui::StartDesktop* desktop)
{
    // The desktop usually sits in a frame inside the main window, so the parent is closed when
    // there is one. Flushing deferred deletes afterwards frees the objects at once, so a following
    // lookup by name no longer finds this desktop.
    QWidget* frame = desktop->parentWidget() ? desktop->parentWidget() : desktop;
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the first visible push button whose text matches exactly; hidden buttons with the same
// caption are skipped. Callers click the result directly, so a caption that is not found ends the
// test with a null dereference rather than a failed check.
QPushButton* buttonOf(QWidget* window, const QString& caption)
{
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->text() == caption && b->isVisible()) return b;
    return nullptr;
}

// Searches depth first: each entry is compared before its own submenu is searched, so the first
// match in menu order wins, even one nested a few levels down.
QAction* menuEntry(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) return a;
        if (a->menu())
            if (QAction* inner = menuEntry(a->menu(), caption)) return inner;
    }
    return nullptr;
}

// buttonRect is static and gives a position for any index, so this can also click where button n
// would be on a bar that has no such button.
void clickNavigationButton(ui::StartDesktop* desktop, int n)
{
    QTest::mouseClick(desktop->navigationBar(), Qt::LeftButton, {}, ui::NavigationBar::buttonRect(n).center());
}

// The lines the calendar holds for a key.
QStringList calendarLines(ui::StartDesktop* desktop, const QString& key)
{
    // The first entry with the key wins; a missing key and an entry with no lines both give an
    // empty list, so an isEmpty check covers both.
    for (const auto& e : desktop->calendar()->messages())
        if (e.key == key) return e.lines;
    return {};
}

// The lines the session's calendar hints hold for a key.
std::vector<std::string> sessionLines(const engine::Session& session, const QString& key)
{
    // The session stores std::string keys and lines, so the Qt key is converted with ui::Std
    // before comparing.
    for (const auto& m : session.CalendarMessages)
        if (m.key == ui::Std(key)) return m.lines;
    return {};
}

// Where the calendar shows a day of its month.
QPoint cellCentre(ui::MonthCalendar* calendar, int day)
{
    // Scans rows 1 to 6 across seven columns and returns the centre of the first cell whose text
    // is the day number. A day that is not shown gives a null point.
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col)
            if (calendar->cellText(col, row) == QString::number(day)) return calendar->grid()->cellRect(col, row).center();
    return {};
}

// Counts the day-details dialogs that open while it lives, closing each.
class DetailsWatch {
public:
    // A 10 ms timer polls for an active modal DayDetailsDialog, records its day label and rejects
    // it so its modal loop returns. The polling only runs while an event loop does, either a
    // dialog's own loop or an explicit drain. It stops when the watch is destroyed.
    DetailsWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<ui::DayDetailsDialog*>(QApplication::activeModalWidget())) {
                days << d->dayLabel()->text();
                d->reject();
            }
        });
        m_timer.start(10);
    }
    // The day labels of the dialogs that were caught, in the order they opened.
    QStringList days;

private:
    QTimer m_timer;
};

// Switches on each listed hint kind in the calendar kinds section of the settings, so the calendar
// builds hints of those kinds.
void showHintKinds(engine::Session& session, std::initializer_list<const char*> kinds)
{
    for (const char* kind : kinds) session.settings().writeBool(engine::settings::CalendarKindsSection, kind, true);
}

} // namespace

class TestStartDesktop : public QObject {
    Q_OBJECT

private slots:
    // Deletes any start desktop a test left open, so the next test's lookup of Fstartup cannot
    // find a stale one.
    void cleanup() { testsupport::deleteOpenWindows<ui::StartDesktop>(); }

    void emptyBarDoesNothingAndAnUnknownCaptionSaysSo()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        ScriptedAnswerer answers;
        // An empty button list with the desktop switched on. The final argument is the show flag;
        // a later test passes false to run with no desktop.
        engine::WriteNavigationButtons(home.session().settings(), {}, true);
        auto* desktop = openDesktop();
        QVERIFY(desktop);
        QVERIFY(desktop->navigationBar()->buttons().empty());
        // Clicks where a first button would be: no message appears and the cursor stays an arrow.
        clickNavigationButton(desktop, 0);
        testsupport::drainEvents();
        QVERIFY(answers.messages().empty());
        QCOMPARE(desktop->navigationBar()->cursor().shape(), Qt::ArrowCursor);
        closeDesktop(desktop);

        // One button whose caption names no registered command; clicking it reports the
        // unknown-command text.
        engine::WriteNavigationButtons(home.session().settings(), {{"没有这个功能", "x", 0}}, true);
        desktop = openDesktop();
        clickNavigationButton(desktop, 0);
        QCOMPARE(answers.lastText(), kUnknownCommand);
    }

    void hoverHighlightsAndAClickRunsTheButtonsCommand()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        QStringList ran;
        // The fake command records caption and hint joined by a bar, so the click below can check
        // both.
        ui::RegisterCommand(QStringLiteral("测试功能"), [&ran](const QString& caption, const QString& hint) {
            ran << caption + QLatin1Char('|') + hint;
        });
        engine::WriteNavigationButtons(home.session().settings(),
                                       {{"支出登记", "", 3}, {"测试功能", "Consume", 5}}, true);
        auto* desktop = openDesktop();
        auto* bar = desktop->navigationBar();
        QCOMPARE(int(bar->buttons().size()), 2);

        // Inside the second button, on its frame, between the buttons.
        const QRect second = ui::NavigationBar::buttonRect(1);
        // A pointer position, the index that hoveredButton should report there (-1 for none), and
        // the cursor shape expected at that point.
        struct Case {
            QPoint at;
            int button;
            Qt::CursorShape cursor;
        };
        // The top-left corner lies on the button's frame and does not count as inside it. The last
        // point is three pixels above the second button.
        for (const Case& c : {Case{second.center(), 1, Qt::PointingHandCursor}, Case{second.topLeft(), -1, Qt::ArrowCursor},
                              Case{ui::NavigationBar::buttonRect(0).center(), 0, Qt::PointingHandCursor},
                              Case{QPoint(80, second.top() - 3), -1, Qt::ArrowCursor}}) {
            QTest::mouseMove(bar, c.at);
            // Hover is updated through mouse events, so the check retries for up to two seconds.
            QTRY_COMPARE_WITH_TIMEOUT(bar->hoveredButton(), c.button, 2000);
            QCOMPARE(bar->cursor().shape(), c.cursor);
        }
        // The highlight is painted: the button's picture differs from its normal look.
        QTest::mouseMove(bar, second.center());
        QTRY_COMPARE_WITH_TIMEOUT(bar->hoveredButton(), 1, 2000);
        // Keeps the lit picture of the second button; once the pointer is away from every button,
        // the same rectangle must paint differently.
        const QImage lit = bar->image().copy(second);
        QTest::mouseMove(bar, QPoint(80, 20));
        QTRY_COMPARE_WITH_TIMEOUT(bar->hoveredButton(), -1, 2000);
        QVERIFY(bar->image().copy(second) != lit);

        // Runs the registered fake command with the button's caption and its hint.
        clickNavigationButton(desktop, 1);
        QCOMPARE(ran, QStringList{QStringLiteral("测试功能|Consume")});
        // A button runs a real command: the expense sheet opens.
        clickNavigationButton(desktop, 0);
        QVERIFY(ui::FindOpenForm(QStringLiteral("FConsume")));
        // The expense sheet is not a start desktop, so cleanup would not delete it; it is deleted
        // here instead.
        delete ui::FindOpenForm(QStringLiteral("FConsume"));
    }

    void navigationSettingsRebuildTheDesktopOrCloseIt()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        engine::WriteNavigationButtons(home.session().settings(), {}, true);
        // The QPointer turns null once the first desktop is deleted, which is what the check after
        // the click relies on.
        QPointer<ui::StartDesktop> first = openDesktop();
        // From the desktop's own button: a new desktop with the new button.
        testsupport::whenModal<ui::NavigationSettingsDialog>([](ui::NavigationSettingsDialog* d) {
            const auto found = d->availableList()->findItems(QStringLiteral("支出登记"), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            found[0]->setSelected(true);
            d->addButton()->click();
            d->applyButton()->click();
        });
        buttonOf(first, QStringLiteral("导航栏设置"))->click();
        // Flushes deferred deletes so the replaced desktop is really gone before the pointer is
        // checked and the new one is looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        auto* second = qobject_cast<ui::StartDesktop*>(ui::FindOpenForm(QStringLiteral("Fstartup")));
        QVERIFY(second);
        QCOMPARE(int(second->navigationBar()->buttons().size()), 1);
        QCOMPARE(second->navigationBar()->buttons()[0].caption, std::string("支出登记"));

        // From the command, with the desktop switched off: it closes for good.
        testsupport::whenModal<ui::NavigationSettingsDialog>([](ui::NavigationSettingsDialog* d) {
            d->showCheck()->click();
            QVERIFY(!d->showCheck()->isChecked());
            d->applyButton()->click();
        });
        QVERIFY(ui::RunCommand(QStringLiteral("导航栏设置"), QString()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ui::FindOpenForm(QStringLiteral("Fstartup")));
    }

    void figuresOfTheMonthAndYearForAnAdministratorAndForAPerson()
    {
        TestHome home;
        auto& db = home.db();
        const auto li = testsupport::addPerson(db, "李娜");
        const auto zhang = testsupport::addPerson(db, "张子涵");
        const std::string bank = testsupport::addAccount(db, "家用现金");
        const QDate now = QDate::currentDate();
        // February when the current month is January, otherwise January; either way a different
        // month of the same year.
        const QDate otherMonth(now.year(), now.month() == 1 ? 2 : 1, 1);   // same year
        // Adds one ledger line of the given kind, dated that day, for an amount in yuan, on the
        // household account and owned by the given user.
        auto line = [&](const char* kind, const QDate& day, double amount, const engine::LoggedInUser& who) {
            testsupport::addLedgerLine(db, kind, ui::Std(day.toString(QStringLiteral("yyyy-MM-dd"))),
                                       testsupport::yuan(amount), bank, who.UserId);
        };
        // SRH lines count as income and XFH lines as expense. The line dated a year back falls
        // outside both the month and the year figures.
        line("SRH", QDate(now.year(), now.month(), 1), 1000, li);
        line("XFH", now, 200.5, li);
        line("XFH", now, 30, zhang);
        line("SRH", otherMonth, 50, zhang);
        line("SRH", now.addYears(-1), 7777, li);

        struct Case {
            std::string userId;
            QStringList figures;
        };
        // The administrator sees every user's lines: month income 1000, expense 200.5 + 30 =
        // 230.5, balance 769.5; year income 1000 + 50 = 1050, balance 1050 − 230.5 = 819.5. 李娜
        // sees only her own lines: 1000 − 200.5 = 799.5 for both periods. 张子涵 has 50 of income in
        // the year against 30 of expense, which gives 20.
        const Case cases[] = {
            {engine::AdminUserId,
             {"本月收入:1000.00", "本月支出:230.50", "本月结余:769.50", "本年收入:1050.00", "本年支出:230.50", "本年结余:819.50"}},
            {li.UserId,
             {"本月收入:1000.00", "本月支出:200.50", "本月结余:799.50", "本年收入:1000.00", "本年支出:200.50", "本年结余:799.50"}},
            // No income this month: 0 and the expenses as a negative balance.
            {zhang.UserId,
             {"本月收入:0.00", "本月支出:30.00", "本月结余:-30.00", "本年收入:50.00", "本年支出:30.00", "本年结余:20.00"}},
        };
        // Each user logs in and gets a fresh desktop, which is closed before the next login so the
        // next lookup finds the new one.
        for (const Case& c : cases) {
            home.loginAs(c.userId);
            auto* desktop = openDesktop();
            QCOMPARE(desktop->figureTexts(), c.figures);
            closeDesktop(desktop);
        }
    }

    void otherMonthsBringTheirFigures()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        const auto li = testsupport::addPerson(home.db(), "李娜");
        const std::string bank = testsupport::addAccount(home.db(), "家用现金");
        const QDate now = QDate::currentDate();
        // The previous month, which may fall in the previous year; the administrator sees 李娜's 60
        // there.
        const QDate before = now.addMonths(-1);
        testsupport::addLedgerLine(home.db(), "SRH", ui::Std(before.toString(QStringLiteral("yyyy-MM-dd"))),
                                   testsupport::yuan(60), bank, li.UserId);
        testsupport::addLedgerLine(home.db(), "XFH", "2024-03-05", testsupport::yuan(4), bank, li.UserId);
        auto* desktop = openDesktop();
        QCOMPARE(desktop->figureTexts().value(0), QStringLiteral("本月收入:0.00"));

        // The calendar's previous-month button.
        auto* previous = desktop->calendar()->findChildren<QToolButton*>().value(0);
        QVERIFY(previous && previous->text().startsWith(QStringLiteral("←")));
        previous->click();
        QCOMPARE(desktop->calendar()->date().month(), before.month());
        // The figures follow the month the calendar shows, not the current one.
        QCOMPARE(desktop->figureTexts().value(0), QStringLiteral("本月收入:60.00"));

        // "指定日期" from the menu, then "返回今天".
        testsupport::whenModal<ui::DateDialog>([](ui::DateDialog* d) {
            // The month and day boxes are zero-based, so indexes 2 and 4 select March 5, as the
            // date check below shows.
            d->yearBox()->setValue(2024);
            d->monthBox()->setCurrentIndex(2);
            d->dayBox()->setCurrentIndex(4);
            QVERIFY(testsupport::pressOk(d));
        });
        menuEntry(desktop->popupMenu(), QStringLiteral("指定日期"))->trigger();
        QCOMPARE(desktop->calendar()->date(), QDate(2024, 3, 5));
        // Figure 2 is the month's balance: March 2024 has no income and 4 of expense, which gives
        // −4.00.
        QCOMPARE(desktop->figureTexts().value(2), QStringLiteral("本月结余:-4.00"));
        menuEntry(desktop->popupMenu(), QStringLiteral("返回今天"))->trigger();
        QCOMPARE(desktop->calendar()->date(), now);
        QCOMPARE(desktop->figureTexts().value(0), QStringLiteral("本月收入:0.00"));
    }

    void themeFromTheMenuIsStoredAndAppliedByTheNextDesktopAndTheTitleBand()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        auto& session = home.session();
        // The test clears the desktop opener and the calendar rebuilder at its end so later tests
        // do not call them.
        ui::InstallCalendarDesk(session);
        ui::MainWindow main(session);
        main.show();
        // The main window opened the desktop (the bar is on by default).
        auto* desktop = qobject_cast<ui::StartDesktop*>(ui::FindOpenForm(QStringLiteral("Fstartup")));
        QVERIFY(desktop);
        // Mblue is the theme in use before anything is stored.
        QCOMPARE(QString::fromUtf8(desktop->theme().name), QStringLiteral("Mblue"));

        QAction* rose = menuEntry(desktop->popupMenu(), QStringLiteral("浪漫玫瑰"));
        QVERIFY(rose);
        // A single trigger stores the name, sets the session colour, recolours the title band and
        // reskins the calendar. The gradient starts at the theme's end colour and ends at its
        // theme colour.
        rose->trigger();
        const engine::Theme* red = engine::FindTheme("Mred");
        QCOMPARE(engine::ReadThemeName(session.settings()), std::string("Mred"));
        QCOMPARE(session.ThemeColour, red->themeColour);
        QCOMPARE(main.titleBand()->themeColour(), ui::StoredColour(red->themeColour));
        QCOMPARE(desktop->calendar()->skinSta(), ui::StoredColour(red->end));
        QCOMPARE(desktop->calendar()->skinEnd(), ui::StoredColour(red->themeColour));
        QVERIFY(rose->isChecked());

        // A new desktop (and a new start) uses the stored theme.
        closeDesktop(desktop);
        QVERIFY(!ui::FindOpenForm(QStringLiteral("Fstartup")));
        // Zeroing the colour shows that ApplyStoredThemeColour reads it back from the stored name.
        session.ThemeColour = 0;
        ui::ApplyStoredThemeColour(session);
        QCOMPARE(session.ThemeColour, red->themeColour);
        // Zeroed again so the check after opening proves that the new desktop applies the stored
        // theme by itself.
        session.ThemeColour = 0;
        desktop = openDesktop();
        QCOMPARE(QString::fromUtf8(desktop->theme().name), QStringLiteral("Mred"));
        QCOMPARE(desktop->calendar()->skinEnd(), ui::StoredColour(red->themeColour));
        QCOMPARE(session.ThemeColour, red->themeColour);

        // An unknown stored name keeps the colours in use.
        engine::WriteThemeName(session.settings(), "Mpurple");
        ui::ApplyStoredThemeColour(session);
        QCOMPARE(session.ThemeColour, red->themeColour);
        QVERIFY(ui::MainMdiArea());
        // Clears the hooks set up for the main window so they do not run in later tests.
        ui::SetStartDesktopOpener({});
        ui::SetCalendarRebuilder({});
    }

    void refreshPicksUpANewlyPostedLine()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        showHintKinds(home.session(), {engine::CalendarExpense});
        const auto li = testsupport::addPerson(home.db(), "李娜");
        const std::string bank = testsupport::addAccount(home.db(), "家用现金");
        auto* desktop = openDesktop();
        QVERIFY(calendarLines(desktop, today()).isEmpty());

        // Posted after the desktop was built, so the calendar keeps its old hints until it is
        // refreshed.
        testsupport::addLedgerLine(home.db(), "XFH", ui::Std(today()), testsupport::yuan(12.5), bank, li.UserId);
        QVERIFY(calendarLines(desktop, today()).isEmpty());
        buttonOf(desktop, QStringLiteral("刷新日历"))->click();
        // The refresh rebuilds both the hints and the figures: one expense line of 12.50 for
        // today.
        QCOMPARE(calendarLines(desktop, today()), QStringList{QStringLiteral("支出=12.50")});
        QVERIFY(desktop->figureTexts().contains(QStringLiteral("本月支出:12.50")));
    }

    void notepadButtonSavesANoteThatTheCalendarShowsAtOnce()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        showHintKinds(home.session(), {engine::CalendarNotes});
        auto* desktop = openDesktop();
        // Yesterday, or tomorrow on the first of the month, so the day is always in the current
        // month and never today.
        const QDate day = QDate::currentDate().addDays(QDate::currentDate().day() > 1 ? -1 : 1);
        desktop->calendar()->setDate(day);
        const QString key = day.toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(calendarLines(desktop, key).isEmpty());

        bool opened = false;
        testsupport::whenModal<ui::NoteDialog>([&](ui::NoteDialog* note) {
            opened = true;
            // The note dialog opens on the day the calendar shows, with an empty subject.
            QCOMPARE(note->dateEdit()->date(), day);   // the calendar's day, an empty note
            QVERIFY(note->subjectEdit()->text().isEmpty());
            testsupport::typeText(note->subjectEdit(), QStringLiteral("交物业费"));
            note->textEdit()->insertPlainText(QStringLiteral("带上缴费单"));
            QVERIFY(testsupport::pressOk(note));
        });
        buttonOf(desktop, QStringLiteral("记事本"))->click();
        QVERIFY(opened);
        // The new note appears at once, as its subject followed by '=', without a manual refresh.
        QCOMPARE(calendarLines(desktop, key), QStringList{QStringLiteral("交物业费=")});

        // Cancelled: nothing is rebuilt (a line written meanwhile stays unseen).
        home.db().exec("insert into Notepad(NDate,NUserId,NSubject,NMatter,NType) values('" + ui::Std(key) + "','" +
                       engine::AdminUserId + "','另一条','x','公开')");
        testsupport::whenModal<ui::NoteDialog>([](ui::NoteDialog* note) { note->cancelButton()->click(); });
        // The menu entry's caption has spaces between its characters, unlike the button's caption.
        QAction* menuNote = menuEntry(desktop->popupMenu(), QStringLiteral("记 事 本"));
        menuNote->trigger();
        QCOMPARE(calendarLines(desktop, key), QStringList{QStringLiteral("交物业费=")});
    }

    void detailsOpenOnlyForADayWithHints()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        showHintKinds(home.session(), {engine::CalendarExpense});
        const auto li = testsupport::addPerson(home.db(), "李娜");
        const std::string bank = testsupport::addAccount(home.db(), "家用现金");
        const QDate now = QDate::currentDate();
        // Yesterday, or tomorrow on the first, so the day lies in the same month and has no ledger
        // line.
        const QDate quiet = now.addDays(now.day() > 1 ? -1 : 1);   // same month, nothing on it
        testsupport::addLedgerLine(home.db(), "XFH", ui::Std(today()), testsupport::yuan(9), bank, li.UserId);
        auto* desktop = openDesktop();
        auto* calendar = desktop->calendar();

        // The watch is created before any trigger, so every details dialog opened below is counted
        // and closed.
        DetailsWatch watch;
        QPushButton* details = buttonOf(desktop, QStringLiteral("查看详细"));
        calendar->setDate(quiet);
        // The details button, a double click on the day's cell and the menu entry are the three
        // ways tried; on the quiet day none of them opens a dialog.
        details->click();
        QTest::mouseDClick(calendar->grid(), Qt::LeftButton, {}, cellCentre(calendar, quiet.day()));
        menuEntry(desktop->popupMenu(), QStringLiteral("查看详细"))->trigger();
        testsupport::drainEvents();
        QVERIFY(watch.days.isEmpty());

        calendar->setDate(now);
        details->click();
        QTest::mouseDClick(calendar->grid(), Qt::LeftButton, {}, cellCentre(calendar, now.day()));
        menuEntry(desktop->popupMenu(), QStringLiteral("查看详细"))->trigger();
        // On today, which has a hint, each of the three ways opens one dialog labelled with the
        // date.
        QCOMPARE(watch.days, QStringList(3, QStringLiteral("日期：") + today()));
    }

    void activatingTheDesktopAgainRefreshesItsHints()
    {
        TestHome home;
        auto& session = home.session();
        home.loginAs(engine::AdminUserId);
        showHintKinds(session, {engine::CalendarExpense});
        const auto li = testsupport::addPerson(home.db(), "李娜");
        const std::string bank = testsupport::addAccount(home.db(), "家用现金");
        testsupport::addLedgerLine(home.db(), "XFH", ui::Std(today()), testsupport::yuan(5), bank, li.UserId);
        ui::InstallCalendarDesk(session);
        // Builds the session's hints before the main window opens the desktop, so the first check
        // sees the 5.00 line.
        ui::RunCalendarRebuild();
        ui::MainWindow main(session);
        main.show();
        auto* desktop = qobject_cast<ui::StartDesktop*>(ui::FindOpenForm(QStringLiteral("Fstartup")));
        QVERIFY(desktop);
        QCOMPARE(calendarLines(desktop, today()), QStringList{QStringLiteral("支出=5.00")});

        // Another window comes to the front; a line is posted; the user picks
        // the desktop from the window list.
        ui::ShowMdiChild(new QWidget, QStringLiteral("Fsome"));
        testsupport::addLedgerLine(home.db(), "XFH", ui::Std(today()), testsupport::yuan(2), bank, li.UserId);
        main.windowListMenu()->popup(QPoint(0, 0));   // filled as it opens
        QAction* entry = menuEntry(main.windowListMenu(), QStringLiteral("启动桌面"));
        QVERIFY(entry);
        // Activating the desktop again rebuilds its hints and figures: 5 + 2 = 7.00.
        entry->trigger();
        // Closes the menu that was opened only so that it would fill itself.
        main.windowListMenu()->close();
        QCOMPARE(calendarLines(desktop, today()), QStringList{QStringLiteral("支出=7.00")});
        QVERIFY(desktop->figureTexts().contains(QStringLiteral("本月支出:7.00")));
        ui::SetStartDesktopOpener({});
        ui::SetCalendarRebuilder({});
    }

    void loginAndLogoutRebuildTheHintsOfTheUserWhoCame()
    {
        TestHome home;
        auto& session = home.session();
        showHintKinds(session, {engine::CalendarExpense});
        const auto li = testsupport::addPerson(home.db(), "李娜");
        const auto zhang = testsupport::addPerson(home.db(), "张子涵");
        const std::string bank = testsupport::addAccount(home.db(), "家用现金");
        testsupport::addLedgerLine(home.db(), "XFH", ui::Std(today()), testsupport::yuan(8), bank, li.UserId);
        testsupport::addLedgerLine(home.db(), "XFH", ui::Std(today()), testsupport::yuan(3), bank, zhang.UserId);
        ui::InstallCalendarDesk(session);
        home.loginAs(li.UserId);
        ui::RunCalendarRebuild();
        // With 李娜 logged in, the rebuild keeps only her own expense of 8.00 and leaves out 张子涵's
        // 3.00.
        QCOMPARE(sessionLines(session, today()), std::vector<std::string>{"支出=8.00"});

        // Without the desktop, which would rebuild them itself.
        engine::WriteNavigationButtons(session.settings(), {}, false);
        ui::MainWindow main(session);
        main.show();
        QVERIFY(!ui::FindOpenForm(QStringLiteral("Fstartup")));
        // The login function stands for a login that succeeds as 张子涵; logout calls it and then
        // rebuilds the hints.
        main.setLoginFunction([&] {
            home.loginAs(zhang.UserId);
            return true;
        });
        QVERIFY(main.logout());
        // The hints now belong to the user who logged in: only the 3.00 line.
        QCOMPARE(sessionLines(session, today()), std::vector<std::string>{"支出=3.00"});

        // A rebuild that fails is shown, leaves no hints of the user before,
        // and the program goes on.
        ScriptedAnswerer answers;
        // Dropping the table makes the next rebuild fail. The failure shows exactly one message
        // and leaves the session with no hints.
        home.db().exec("drop table CalMsg");
        ui::RunCalendarRebuild();
        QCOMPARE(int(answers.messages().size()), 1);
        QVERIFY(session.CalendarMessages.empty());
        ui::SetStartDesktopOpener({});
        ui::SetCalendarRebuilder({});
    }
};

// Creates the application object and runs each private slot in turn, with cleanup after each one.
QTEST_MAIN(TestStartDesktop)
#include "test_start_desktop.moc"
