// Window tests of the settings dialogs: the navigation bar (arrows, the limit
// of ten, drag and drop, what apply writes), the notice settings (greeting and
// font, lunar line, hint kinds with their order, the rebuild), the input
// method and the date dialog.
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Toolbar.h"

#include "engine/Edition.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/NavigationButtons.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/shell/ShellSettings.h"
#include "ui/app/CommandRegistry.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/settings/DateDialog.h"
#include "ui/settings/DragList.h"
#include "ui/settings/InputMethodSettingsDialog.h"
#include "ui/settings/NavigationSettingsDialog.h"
#include "ui/settings/NoticeSettingsDialog.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using testsupport::TestHome;
using testsupport::whenModal;
namespace keys = engine::settings;

namespace {

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Clicks the row as a person does, Ctrl held to add it to the selection.
void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QListWidgetItem* item = list->item(row);
    // QVERIFY inside this helper returns from the helper only, so a missing row is recorded as a
    // failure while the calling test goes on.
    QVERIFY(item);
    // The row is scrolled into view first, since visualItemRect of a row outside the viewport
    // would give a point the click cannot reach.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

// Finds the row by exact caption and clicks it, with Ctrl held by default so the row joins the
// selection; an absent caption fails with the caption as the message, and with duplicates the
// first match is clicked.
void clickCaption(QListWidget* list, const QString& caption, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    const auto found = list->findItems(caption, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(caption));
    clickRow(list, list->row(found.first()), modifiers);
}

// Clicks a check box on its box, as a person does (the widget may be wider
// than its caption).
void clickCheck(QCheckBox* check)
{
    // Six pixels from the left edge, at half the height, falls on the indicator box rather than on
    // the caption.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
}

// The point of a row of the list, or the empty space below its last row.
QPoint rowPoint(QListWidget* list, int row)
{
    // A row index equal to the count stands for the free area under the rows, so a drop there goes
    // after the last row.
    if (row < list->count()) {
        list->scrollToItem(list->item(row));
        return list->visualItemRect(list->item(row)).center();
    }
    return QPoint(10, list->viewport()->height() - 4);
}

// What the platform sends while a drag started in from passes over the rows
// of to and is dropped on the last one: enter, a move over each row, drop.
// The drag carries what the list gives a drag started in it.
void dragOnto(ui::DragList* from, ui::DragList* to, const QList<int>& rows,
              const std::function<void()>& whileOverLastRow = {})
{
    // The list hands back a new QMimeData that this unique_ptr owns; it has to outlive every event
    // below, because each event only holds its raw pointer.
    std::unique_ptr<QMimeData> data(from->dragData());
    const QPoint first = rowPoint(to, rows.first());
    // The enter event must be accepted, otherwise the list ignores the moves and the drop that
    // follow.
    QDragEnterEvent enter(first, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QPoint last = first;
    // One move event per listed row lets the target react while hovering, for example the notice
    // kinds, which reorder live before the drop.
    for (int row : rows) {
        last = rowPoint(to, row);
        QDragMoveEvent move(last, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(to->viewport(), &move);
        QVERIFY(move.isAccepted());
    }
    // The callback runs after the last move and before the drop, so a test can see the list as it
    // looks mid-drag.
    if (whileOverLastRow) whileOverLastRow();
    // The drop goes to the point of the last move, where the mouse would be when released.
    QDropEvent drop(QPointF(last), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to->viewport(), &drop);
    QVERIFY(drop.isAccepted());
}

// Kind labels in their stored order, so two kind lists can be compared by order as well as
// content.
QStringList kindLabels(const engine::CalendarKindSettings& kinds)
{
    QStringList out;
    for (const auto& k : kinds) out << ui::Utf8(k.label);
    return out;
}

} // namespace

// Each test starts from a fresh home logged in as the administrator, so settings written by one
// test do not reach the next.
class TestSettingsDialogs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_home->loginAs(engine::AdminUserId);
    }
    void cleanup()
    {
        // The injected font chooser and input-method lister are cleared before the home goes,
        // since a test's stub may capture that test's locals by reference.
        ui::SetFontChooser({});
        ui::SetInputMethodLister({});
        m_home.reset();
    }

    void addArrowStopsAtTenAndRemoveGivesBack()
    {
        ui::NavigationSettingsDialog dialog(m_home->session());
        dialog.show();
        auto* available = dialog.availableList();
        auto* added = dialog.addedList();
        // A fresh session starts with an empty bar, and the available list holds every registered
        // command in registry order; more than twelve are needed so twelve rows can be selected.
        QCOMPARE(added->count(), 0);
        QCOMPARE(texts(available), ui::RegisteredCommands());
        QVERIFY(available->count() > 12);

        // Twelve selected: taken from the bottom up while the bar has room.
        clickRow(available, 0);
        // Row 0 was clicked plainly and rows 1 to 11 with Ctrl, so rows 0 to 11 are selected
        // together.
        for (int row = 1; row < 12; ++row) clickRow(available, row, Qt::ControlModifier);
        const QStringList selected = texts(available).mid(0, 12);
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        QStringList expected;
        // The bar holds ten (MaxNavigationButtons), so of twelve selected rows it takes 11, 10,
        // down to 2, in that order, and rows 0 and 1 stay at the top of the available list.
        for (int i = 11; i >= 2; --i) expected << selected[i];
        QCOMPARE(texts(added), expected);
        QCOMPARE(texts(available).mid(0, 2), selected.mid(0, 2));
        // A second press with the bar full adds nothing, so the count stays at the maximum.
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        QCOMPARE(added->count(), engine::MaxNavigationButtons);

        // Removing two puts them back at the end of the available list.
        clickRow(added, 0);
        // Rows 0 and 3 of the bar are expected[0] and expected[3].
        clickRow(added, 3, Qt::ControlModifier);
        QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
        QCOMPARE(added->count(), 8);
        // The removed pair comes back bottom one first, expected[3] then expected[0], the same
        // order the add arrow uses, and the bar drops from ten to eight.
        QCOMPARE(texts(available).mid(available->count() - 2), (QStringList{expected[3], expected[0]}));
        QVERIFY(!texts(added).contains(expected[0]));
    }

    void applyWritesTheButtonsFromTheUsersMenu()
    {
        auto& settings = m_home->session().settings();
        // Four buttons before: the sections of the two that go must not stay.
        engine::WriteNavigationButtons(settings, {{"收入登记", "", 1}, {"支出登记", "", 2}, {"人员资料维护", "", 3},
                                                  {"数据备份", "", 4}},
                                       true);
        bool applied = false;
        // whenModal has to be set up before ShowNavigationSettings, because that call blocks in
        // the dialog's own loop until the handler presses OK.
        whenModal<ui::NavigationSettingsDialog>([&](ui::NavigationSettingsDialog* dialog) {
            QCOMPARE(texts(dialog->addedList()), (QStringList{"收入登记", "支出登记", "人员资料维护", "数据备份"}));
            QVERIFY(dialog->showCheck()->isChecked());
            clickRow(dialog->addedList(), 0);
            clickRow(dialog->addedList(), 2, Qt::ControlModifier);
            clickRow(dialog->addedList(), 3, Qt::ControlModifier);
            // Removing rows 0, 2 and 3 leaves only 支出登记; adding 借出还款 then gives a bar of two, and
            // the show check is cleared.
            QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
            clickCaption(dialog->availableList(), QStringLiteral("借出还款"), Qt::NoModifier);
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
            clickCheck(dialog->showCheck());
            QVERIFY(testsupport::pressOk(dialog));
        });
        // ShowNavigationSettings returns true only when the dialog was closed with OK and the
        // settings were written.
        applied = ui::ShowNavigationSettings(m_home->session());
        QVERIFY(applied);

        const auto buttons = engine::ReadNavigationButtons(settings);
        QCOMPARE(buttons.size(), std::size_t(2));
        QCOMPARE(ui::Utf8(buttons[0].caption), QStringLiteral("支出登记"));
        QCOMPARE(ui::Utf8(buttons[1].caption), QStringLiteral("借出还款"));
        // The hint comes from the third level of the menu; the old picture
        // number does not survive.
        QCOMPARE(ui::Utf8(buttons[1].hint), QStringLiteral("loan"));
        QVERIFY(!engine::ReadShowNavigation(settings));
        // Only two buttons are written now, so a section left over from the third of the four
        // earlier buttons would be stale.
        QVERIFY(!settings.hasSection("Button3"));

        // Cancel writes nothing.
        whenModal<ui::NavigationSettingsDialog>([&](ui::NavigationSettingsDialog* dialog) {
            clickRow(dialog->addedList(), 0);
            QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
            // The removal made before Cancel must not reach the settings, so two buttons are still
            // read back.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BCancel")), Qt::LeftButton);
        });
        QVERIFY(!ui::ShowNavigationSettings(m_home->session()));
        QCOMPARE(engine::ReadNavigationButtons(settings).size(), std::size_t(2));
    }

    void dragAndDropMovesBetweenAndInsideTheLists()
    {
        ui::NavigationSettingsDialog dialog(m_home->session());
        dialog.show();
        auto* available = dialog.availableList();
        auto* added = dialog.addedList();
        const QStringList all = texts(available);

        // Two dragged across land at the end of the bar, bottom one first.
        clickRow(available, 1);
        clickRow(available, 4, Qt::ControlModifier);
        dragOnto(available, added, {0});
        // The bar was empty, so row 0 is its free area; the two selected rows land in bottom-first
        // order, all[4] then all[1].
        QCOMPARE(texts(added), (QStringList{all[4], all[1]}));

        // Inside a list the last clicked item goes to the row under the mouse.
        clickRow(available, 0);
        clickRow(available, 1, Qt::ControlModifier);
        // After the drag, available rows 0 and 1 hold all[0] and all[2]; the arrow appends them
        // bottom first, giving all[2] then all[0].
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        QCOMPARE(texts(added), (QStringList{all[4], all[1], all[2], all[0]}));
        clickRow(added, 3);
        // all[0], clicked at row 3, passes over rows 2 and 1 and is dropped on row 1, so the
        // others from row 1 on shift down by one.
        dragOnto(added, added, {2, 1});
        QCOMPARE(texts(added), (QStringList{all[4], all[0], all[1], all[2]}));
        clickRow(added, 0);
        // all[4] is dropped on the free area under the rows, which moves it from the top to the
        // end.
        dragOnto(added, added, {added->count()});
        QCOMPARE(texts(added), (QStringList{all[0], all[1], all[2], all[4]}));

        // Back to the long list of available functions, whatever its length.
        clickRow(added, 1);
        // Dropped on row 0 of the available list, the item still goes to its end rather than to
        // that row.
        dragOnto(added, available, {0});
        QCOMPARE(texts(added), (QStringList{all[0], all[2], all[4]}));
        QCOMPARE(texts(available).last(), all[1]);

        // A full bar takes nothing more by dragging either.
        while (added->count() < engine::MaxNavigationButtons) {
            clickRow(available, 0);
            QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        }
        const QStringList full = texts(added);
        clickRow(available, 0);
        // dragOnto checks that the enter, move and drop events are accepted, yet the full bar
        // keeps its ten items unchanged.
        dragOnto(available, added, {0});
        QCOMPARE(texts(added), full);
    }

    void noticeApplyWritesRebuildsAndShowsTheGreeting()
    {
        auto& session = m_home->session();
        // An expense record dated 2024-03-05 gives the calendar one day entry while every kind is
        // shown.
        session.connection().exec(
            "insert into consume_record(recordid,Rdate,Rmoney,Customer) values('XFH00000001','2024-03-05',120000,"
            "'HRH00000001')");
        // Every kind on before: the day shows its expense.
        auto kinds = engine::DefaultNoticeKinds();
        for (auto& k : kinds) k.shown = true;
        engine::WriteNoticeKinds(session.settings(), kinds);
        // Rebuilding after writing the kinds puts the day entry and the festival entries into
        // CalendarMessages.
        engine::RebuildCalendarMessages(session);
        // Only keys that parse as day keys count as day entries; the other messages are counted as
        // festivals.
        auto dayKeys = [&] {
            QStringList out;
            for (const auto& m : session.CalendarMessages)
                if (engine::ParseDayKey(m.key)) out << ui::Utf8(m.key);
            return out;
        };
        QCOMPARE(dayKeys(), QStringList{QStringLiteral("2024-03-05")});
        // Everything except the single day entry counts as a festival, and that count must stay
        // the same after the kinds are switched off.
        const auto festivalCount = session.CalendarMessages.size() - 1;
        QVERIFY(festivalCount > 0);

        // The main window exists before the command runs, so its title band can be checked for the
        // new greeting afterwards.
        ui::MainWindow main(session);
        QFont chosen(QStringLiteral("Noto Sans"), 17);
        chosen.setBold(true);
        // The chooser stub returns the chosen font whatever font it is passed, so the font button
        // opens no real dialog.
        ui::SetFontChooser([&](const QFont&, QWidget*) { return std::optional<QFont>(chosen); });
        whenModal<ui::NoticeSettingsDialog>([&](ui::NoticeSettingsDialog* dialog) {
            QCOMPARE(dialog->kindList()->count(), int(kinds.size()));
            QVERIFY(!dialog->lunarCheck()->isChecked());
            // Every kind switched off with the keyboard.
            for (int row = 0; row < dialog->kindList()->count(); ++row) {
                clickRow(dialog->kindList(), row);
                // Space toggles the current item's check; every kind was shown before, so each one
                // turns unchecked.
                QTest::keyClick(dialog->kindList(), Qt::Key_Space);
                QCOMPARE(dialog->kindList()->item(row)->checkState(), Qt::Unchecked);
            }
            dialog->greetingEdit()->setFocus();
            // Ctrl+A selects the old greeting, so the typed text replaces it instead of being
            // added to it.
            QTest::keyClick(dialog->greetingEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->greetingEdit(), QStringLiteral("Good morning"));
            QTest::mouseClick(dialog->fontButton(), Qt::LeftButton);
            // The chosen font is put on the greeting edit straight away, before OK.
            QCOMPARE(dialog->greetingEdit()->font().pointSize(), 17);
            clickCheck(dialog->lunarCheck());
            QVERIFY(testsupport::pressOk(dialog));
        });
        // The command is run by its registered caption, and the whenModal handler above drives the
        // dialog it opens.
        QVERIFY(ui::RunCommand(QStringLiteral("提示信息设置"), QString()));

        // Only the festivals are left on the calendar.
        QVERIFY(dayKeys().isEmpty());
        QCOMPARE(session.CalendarMessages.size(), festivalCount);
        QCOMPARE(ui::Utf8(session.greetingList().at(0)), QStringLiteral("Good morning"));
        const auto notice = engine::ReadNoticeSettings(session, {});
        QCOMPARE(ui::Utf8(notice.font.name), chosen.family());
        QCOMPARE(notice.font.size, 17);
        // Bit 1 of the stored style records the bold set on the chosen font.
        QCOMPARE(notice.font.style & 1, 1);
        QVERIFY(notice.showLunar);
        // Switching the kinds off keeps their labels and their order.
        QCOMPARE(kindLabels(notice.kinds), kindLabels(kinds));
        for (const auto& k : notice.kinds) QVERIFY(!k.shown);
        // The title band scrolls the new greeting.
        QVERIFY(main.titleBand()->marqueeText().startsWith(QStringLiteral("Good morning")));
    }

    void draggedKindFollowsTheMouseAndKeepsItsPlace()
    {
        auto& session = m_home->session();
        ui::NoticeSettingsDialog dialog(session);
        dialog.show();
        auto* list = dialog.kindList();
        const QStringList before = texts(list);
        // The kind list opens in the order of the default kinds.
        QCOMPARE(before, kindLabels(engine::DefaultNoticeKinds()));
        clickRow(list, before.size() - 1);
        // Space on the last row switches that kind on; it is read back below as shown once it has
        // moved to the top.
        QTest::keyClick(list, Qt::Key_Space);
        QStringList whileDragging;
        // The drag passes over rows 4, 2 and 0, and the callback records the list after the last
        // move but before the drop.
        dragOnto(list, list, {4, 2, 0}, [&] { whileDragging = texts(list); });
        QStringList expected = before;
        // The last label moves to the top and the rest shift down one; for labels a, b, c this
        // gives c, a, b.
        expected.move(before.size() - 1, 0);
        QCOMPARE(whileDragging, expected);   // moved live, before the drop
        QCOMPARE(texts(list), expected);
        // Pressing OK on the shown, non-modal dialog writes the kinds too.
        QVERIFY(testsupport::pressOk(&dialog));

        const auto kinds = engine::ReadNoticeKinds(session.settings());
        QCOMPARE(kindLabels(kinds), expected);
        // The moved kind keeps the check it had before the drag.
        QVERIFY(kinds[0].shown);
    }

    void inputMethodPreselectionAndChoice_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("preselected");
        // The rows expect the first method when fewer than three are listed and the third
        // otherwise; with none listed the box shows empty text.
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("one") << QStringList{"pinyin"} << QStringLiteral("pinyin");
        QTest::newRow("two") << QStringList{"pinyin", "rime"} << QStringLiteral("pinyin");
        QTest::newRow("three") << QStringList{"xkb:us::eng", "pinyin", "rime"} << QStringLiteral("rime");
        QTest::newRow("four") << QStringList{"xkb:us::eng", "pinyin", "rime", "wubi"} << QStringLiteral("rime");
    }
    void inputMethodPreselectionAndChoice()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, preselected);
        auto& session = m_home->session();
        // Session and preferred method both start as "before", so the test can see what the dialog
        // switches and what Cancel puts back.
        session.setImeName("before");
        ui::SetPreferredInputMethod(QStringLiteral("before"));
        // The stub lister gives the dialog this row's list in place of the installed methods.
        ui::SetInputMethodLister([installed] { return installed; });

        {
            // The dialog lives in its own scope, so it is gone before the modal run below opens a
            // new one.
            ui::InputMethodSettingsDialog dialog(session);
            dialog.show();
            QCOMPARE(dialog.methodBox()->currentText(), preselected);
            // Apply is enabled, and the none label hidden, only when at least one method is
            // listed.
            QCOMPARE(dialog.applyButton()->isEnabled(), !installed.isEmpty());
            QCOMPARE(dialog.noneLabel()->isVisible(), installed.isEmpty());
            if (installed.isEmpty()) {
                QCOMPARE(ui::Utf8(session.imeName()), QStringLiteral("before"));
                // With nothing listed there is nothing to choose, so this row ends here with the
                // session's method untouched.
                return;
            }
            // Offered and chosen methods are in use at once; cancel goes back.
            QCOMPARE(ui::Utf8(session.imeName()), preselected);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BCancel")), Qt::LeftButton);
            QCOMPARE(ui::Utf8(session.imeName()), QStringLiteral("before"));
            QCOMPARE(ui::PreferredInputMethod(), QStringLiteral("before"));
        }

        whenModal<ui::InputMethodSettingsDialog>([&](ui::InputMethodSettingsDialog* dialog) {
            auto* box = dialog->methodBox();
            box->setFocus();
            // Home picks the first entry, and the change takes effect in the session and as the
            // preferred method at once, before OK.
            QTest::keyClick(box, Qt::Key_Home);
            QCOMPARE(ui::Utf8(session.imeName()), installed.first());
            QCOMPARE(ui::PreferredInputMethod(), installed.first());
            QVERIFY(testsupport::pressOk(dialog));
        });
        QVERIFY(ui::RunCommand(QStringLiteral("输入法设置"), QString()));
        // OK stores the chosen method under the system section, where it is read back by its key.
        QCOMPARE(ui::Utf8(session.settings().readString(keys::SystemSection, keys::ImeSetting)), installed.first());
    }

    void dateDialogTakesOnlyDatesThatExist_data()
    {
        QTest::addColumn<QString>("year");   // as typed
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("accepted");
        // The accepted years run from 1100 to 2100; the rows probe both edges and a date that does
        // not exist.
        QTest::newRow("February 30") << "2024" << 2 << 30 << false;
        QTest::newRow("February 29 of a leap year") << "2024" << 2 << 29 << true;
        // 2100 is divisible by 100 but not by 400, so it has no February 29.
        QTest::newRow("February 29 of 2100") << "2100" << 2 << 29 << false;
        QTest::newRow("last day offered") << "2100" << 12 << 31 << true;
        QTest::newRow("first day offered") << "1100" << 1 << 1 << true;
        QTest::newRow("year 2101") << "2101" << 1 << 1 << false;
        QTest::newRow("year 1099") << "1099" << 12 << 31 << false;
    }
    void dateDialogTakesOnlyDatesThatExist()
    {
        QFETCH(QString, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, accepted);
        // The answerer records every message box the dialog raises, so a refusal can be counted
        // without a person answering it.
        ui::ScriptedAnswerer answers;
        const QDate start(2023, 6, 15);
        QDate date = start;
        whenModal<ui::DateDialog>([&](ui::DateDialog* dialog) {
            QSpinBox* spin = dialog->yearBox();
            spin->setFocus();
            // Ctrl+A selects the spin box's text, so the typed year replaces the old one.
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, year);
            QTest::keyClick(dialog->monthBox(), Qt::Key_Home);
            // Home goes to the first month, and each Down moves one month on, so month 2 takes one
            // Down and month 12 eleven.
            for (int m = 1; m < month; ++m) QTest::keyClick(dialog->monthBox(), Qt::Key_Down);
            QTest::keyClick(dialog->dayBox(), Qt::Key_Home);
            for (int d = 1; d < day; ++d) QTest::keyClick(dialog->dayBox(), Qt::Key_Down);
            // pressOk returns whether the dialog accepted the date.
            QCOMPARE(testsupport::pressOk(dialog), accepted);
            // A refusal says why and keeps the dialog open.
            QCOMPARE(answers.messages().size(), std::size_t(accepted ? 0 : 1));
            QCOMPARE(dialog->isVisible(), !accepted);
        });
        // SelectDate returns true only on acceptance, and only then does it write the chosen date
        // into its argument.
        QCOMPARE(ui::SelectDate(date), accepted);
        // A refused date leaves the caller's date at its starting value, June 15 of 2023.
        QCOMPARE(date, accepted ? QDate(year.toInt(), month, day) : start);
    }

    void dateDialogYearStaysInItsRange()
    {
        ui::DateDialog dialog(QDate(2100, 12, 31));
        dialog.show();
        // Up at the highest year and Down at the lowest both leave the year where it is.
        QTest::keyClick(dialog.yearBox(), Qt::Key_Up);
        QCOMPARE(dialog.yearBox()->value(), 2100);
        ui::DateDialog first(QDate(1100, 1, 1));
        first.show();
        QTest::keyClick(first.yearBox(), Qt::Key_Down);
        QCOMPARE(first.yearBox()->value(), 1100);
        ui::DateDialog outside(QDate(900, 1, 1));
        // A starting date outside 1100 to 2100 is not taken; the year box shows the current year
        // instead.
        QCOMPARE(outside.yearBox()->value(), QDate::currentDate().year());
    }

private:
    std::unique_ptr<TestHome> m_home;
};

QTEST_MAIN(TestSettingsDialogs)
#include "test_settings_dialogs.moc"
