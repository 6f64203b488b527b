// Window tests of the data clearing dialog: the rights check, the group boxes
// (hidden options included), the refusal of referenced records, the question,
// and a clearing that writes its backup, renews the calendar hints and says
// where the backup went.
#include "support/Builders.h"
#include "support/TestHome.h"

#include "engine/Edition.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/maintenance/DataClearing.h"
#include "engine/shell/SettingsKeys.h"
#include "ui/app/CommandRegistry.h"
#include "ui/app/OpenWindows.h"
#include "ui/app/ShellEvents.h"
#include "ui/calendar/MonthCalendar.h"
#include "ui/desktop/StartDesktop.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/maintenance/DataClearingDialog.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using engine::ClearGroup;
using engine::ClearOption;
using testsupport::TestHome;

namespace {

// Clicks a check box on its box, as a person does.
void clickCheck(QCheckBox* check)
{
    // The press lands 6 pixels in from the left edge at half the widget's height, inside the
    // indicator at the start of the box rather than on its label text.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
}

// Returns nullptr when the command fails, when no open form has that name, when the form found is
// not a DataClearingDialog, or when the window is not exposed in time. Each caller checks the
// result with QVERIFY before using it.
ui::DataClearingDialog* openDialog()
{
    if (!ui::RunCommand(ui::Str(42), QString())) return nullptr;
    auto* dialog = qobject_cast<ui::DataClearingDialog*>(ui::FindOpenForm(QStringLiteral("FClearDB")));
    // Waiting for exposure gives the dialog real geometry, so the clicks that follow reach the
    // intended child widgets.
    if (dialog && !QTest::qWaitForWindowExposed(dialog)) return nullptr;
    return dialog;
}

// Runs a one-value query on the test home's database, either a count or a single column of one
// row.
std::int64_t count(TestHome& home, const char* sql)
{
    return home.db().scalarInt(sql);
}

} // namespace

// Each slot builds its own TestHome, so no database rows, login or settings carry over from one
// test to the next.
class TestDataClearing : public QObject {
    Q_OBJECT

private slots:
    void nonAdministratorIsRefusedBeforeAnyQuestion()
    {
        TestHome home;
        const auto member = testsupport::addPerson(home.db(), "李四");
        home.loginAs(member.UserId);
        home.db().exec("insert into Notepad(NDate,NUserId,NSubject,NMatter) values('2024-05-01','HRH00000002','买菜',' ')");
        // The answerer keeps every message shown while it lives, so the test can count and read
        // them afterwards.
        ui::ScriptedAnswerer answers;
        auto* dialog = openDialog();
        QVERIFY(dialog);
        clickCheck(dialog->optionBox(ClearOption::Notes));
        QVERIFY(dialog->optionBox(ClearOption::Notes)->isChecked());
        QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
        // Exactly one message, and it is the refusal, so the confirmation question was never
        // reached.
        QCOMPARE(answers.messages().size(), std::size_t(1));
        QCOMPARE(answers.lastText(), ui::Utf8(engine::NoClearingRightMessage));
        QCOMPARE(answers.messages().back().caption, QStringLiteral("信息提示:"));
        // The single Notepad row inserted above is still there, and the empty backup path shows
        // that no backup was written.
        QCOMPARE(count(home, "select count(*) from Notepad"), std::int64_t(1));
        QVERIFY(dialog->lastBackup().isEmpty());
        // openDialog hands back a raw pointer and the dialog stays open, so the test deletes it
        // itself.
        delete dialog;
    }

    void groupsSetTheirMembersHiddenOnesIncluded()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        auto* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库初始化清空"));
        // A box exists for every option, including those that are not shown. Each box is visible
        // exactly when its entry is marked shown, and every box starts unchecked.
        for (const auto& info : engine::ClearingOptions()) {
            QCOMPARE(dialog->optionBox(info.option)->isVisibleTo(dialog), info.shown);
            QVERIFY(!dialog->optionBox(info.option)->isChecked());
        }
        // A second run of the command brings the same dialog forward.
        QCOMPARE(openDialog(), dialog);

        // Walks all options, hidden ones included, and gathers the checked ones into a selection,
        // so the result can be compared with a group's member list as a set.
        const auto checked = [&] {
            engine::ClearSelection s;
            for (const auto& info : engine::ClearingOptions())
                if (dialog->optionBox(info.option)->isChecked()) s.insert(info.option);
            return s;
        };
        const auto members = [](ClearGroup g) {
            const auto& m = engine::ClearGroupMembers(g);
            return engine::ClearSelection(m.begin(), m.end());
        };
        clickCheck(dialog->groupBox(ClearGroup::MasterData));
        QCOMPARE(checked(), members(ClearGroup::MasterData));
        QVERIFY(checked().count(ClearOption::Contacts) && checked().count(ClearOption::GoodsAndPlaces));
        clickCheck(dialog->groupBox(ClearGroup::SystemTables));
        // SystemTables adds exactly three options that are not already in MasterData, and
        // Festivals is one of them.
        QCOMPARE(checked().size(), members(ClearGroup::MasterData).size() + 3);
        QVERIFY(checked().count(ClearOption::Festivals));
        // Unchecking a group unchecks its members, also those checked one by one.
        clickCheck(dialog->optionBox(ClearOption::Budgets));
        // The first click checks the whole group and the second unchecks it. Budgets, which was
        // checked on its own, goes along with the rest.
        clickCheck(dialog->groupBox(ClearGroup::BusinessRecords));
        clickCheck(dialog->groupBox(ClearGroup::BusinessRecords));
        clickCheck(dialog->groupBox(ClearGroup::MasterData));
        // Once MasterData is unchecked as well, only the SystemTables members remain checked.
        QCOMPARE(checked(), members(ClearGroup::SystemTables));

        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BCancel")), Qt::LeftButton);
        // QTRY polls so that the close has time to take effect through the event loop before the
        // form disappears from the open list.
        QTRY_VERIFY(!ui::FindOpenForm(QStringLiteral("FClearDB")));
    }

    void clearingRefusesAsksBacksUpAndRenewsTheHints()
    {
        TestHome home;
        home.loginAs(engine::AdminUserId);
        auto& db = home.db();
        // Sets up one expense line of 12 for today, from the cash account, naming the new person.
        // This gives the desktop a monthly figure and gives People a referenced record.
        const auto member = testsupport::addPerson(db, "李四");
        const std::string leaf = testsupport::addLeaf(db, "早点");
        const std::string today = ui::Std(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        testsupport::postDay(db, engine::SheetKind::Expense,
                             {testsupport::sheetLine(db, leaf, testsupport::yuan(12), engine::CashAccountId, member.UserId, today)},
                             home.session().CurrentUser, today);
        const QString backups = home.file(QStringLiteral("backups/"));
        // The backup folder setting points inside the test home, so the completion message can be
        // checked to start with this path.
        home.session().settings().writeString(engine::settings::SystemSection, engine::settings::BackupPath, ui::Std(backups));
        // The start desktop shows this month's expense and the festivals.
        ui::RunCommand(QStringLiteral("启动桌面"), QString());
        auto* desktop = qobject_cast<ui::StartDesktop*>(ui::FindOpenForm(QStringLiteral("Fstartup")));
        QVERIFY(desktop);
        QTRY_VERIFY(desktop->figureTexts().contains(QStringLiteral("本月支出:12.00")));
        QVERIFY(!desktop->calendar()->messages().isEmpty());
        // The session's calendar hints are non-empty before clearing, so their later emptiness
        // shows that they were rebuilt.
        QVERIFY(!home.session().CalendarMessages.empty());
        // The spy counts dataCleared. The run with nothing checked already counts once, while a
        // cancelled or refused run adds nothing.
        QSignalSpy cleared(&ui::ShellEvents::instance(), &ui::ShellEvents::dataCleared);

        ui::ScriptedAnswerer answers;
        auto* dialog = openDialog();
        QVERIFY(dialog);
        QPushButton* clear = dialog->clearButton();

        // Nothing checked: still asked, and reported with its backup.
        answers.queueAnswer(ui::MessageAnswer::Ok);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(answers.messages().front().text, QStringLiteral("确定要做数据清空吗?"));
        QCOMPARE(answers.messages().front().buttons, ui::MessageButtons::OkCancelSafe);
        // The report is two lines, a heading and then the backup file. section(…, 1) takes
        // everything after the first newline, and that must equal lastBackup.
        QVERIFY(answers.lastText().startsWith(QStringLiteral("数据清空完成.\n") + backups));
        QCOMPARE(answers.lastText().section(QLatin1Char('\n'), 1), dialog->lastBackup());
        QVERIFY(QFileInfo::exists(dialog->lastBackup()));
        answers.clear();

        // People that a line names: refused without a question, nothing cleared.
        clickCheck(dialog->optionBox(ClearOption::People));
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(answers.messages().size(), std::size_t(1));
        QVERIFY2(answers.lastText().contains(QStringLiteral("“清空收支记录”")), qPrintable(answers.lastText()));
        // UserDoc keeps both of its rows, because the refusal stops the clearing before anything
        // is deleted.
        QCOMPARE(count(home, "select count(*) from UserDoc"), std::int64_t(2));

        // Cancelled: nothing cleared either.
        clickCheck(dialog->optionBox(ClearOption::Records));
        clickCheck(dialog->optionBox(ClearOption::Festivals));
        // People is still checked and Records now covers the expense line, so the question is
        // asked. Cancel must leave the line in place and send no dataCleared.
        answers.queueAnswer(ui::MessageAnswer::Cancel);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(count(home, "select count(*) from consume_record"), std::int64_t(1));
        QCOMPARE(cleared.count(), 1);

        answers.clear();
        // Kept so the test can show that the next successful clearing writes a new backup file
        // rather than reusing this one.
        const QString firstBackup = dialog->lastBackup();
        answers.queueAnswer(ui::MessageAnswer::Ok);
        QTest::mouseClick(clear, Qt::LeftButton);
        // The queued Ok was consumed, which proves that the question was asked before clearing.
        QVERIFY(answers.unanswered().isEmpty());
        QCOMPARE(answers.lastText(), QStringLiteral("数据清空完成.\n") + dialog->lastBackup());
        QVERIFY(dialog->lastBackup() != firstBackup);
        QCOMPARE(count(home, "select count(*) from consume_record"), std::int64_t(0));
        // The new person is gone and one UserDoc row remains. The checked account's balance column
        // drops to 0 once its only expense line has been removed.
        QCOMPARE(count(home, "select count(*) from UserDoc"), std::int64_t(1));
        QCOMPARE(count(home, "select count(*) from FeastSun"), std::int64_t(0));
        QCOMPARE(count(home, "select RMoney from BankType where BankId='BAK00000001'"), std::int64_t(0));
        // The hints were rebuilt from what is left, and the shell was told.
        QVERIFY(home.session().CalendarMessages.empty());
        QCOMPARE(cleared.count(), 2);
        // The desktop's monthly figure and its calendar both reflect the cleared data, which shows
        // they reacted to the dataCleared signal.
        QVERIFY(desktop->figureTexts().contains(QStringLiteral("本月支出:0.00")));
        QVERIFY(desktop->calendar()->messages().isEmpty());
        // The dialog stays open for more.
        QCOMPARE(ui::FindOpenForm(QStringLiteral("FClearDB")), dialog);
        delete dialog;
        // The desktop is deleted through its top-level window, so the whole window goes and not
        // just the embedded widget.
        delete desktop->window();
    }
};

// Creates the application and runs each private slot in turn. The moc include after this is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDataClearing)
#include "test_data_clearing.moc"
