// Window tests of the festival settings, the festival card and the day
// details, driven as a user drives them: the card's boxes offer the days of the
// chosen month, refusals keep the card open with the focus on the field to
// correct, deleting asks Yes/No, the settings' OK and cancel; the day details
// open the ledger lines of a total, the loans due and the note behind a line.
#include "support/Builders.h"
#include "support/Events.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Typing.h"

#include "engine/calendar/CalendarMessages.h"
#include "engine/calendar/Festivals.h"
#include "engine/shell/SettingsKeys.h"
#include "ui/calendar/DayDetailsDialog.h"
#include "ui/calendar/FestivalCardDialog.h"
#include "ui/calendar/FestivalDialogs.h"
#include "ui/calendar/FestivalSettingsDialog.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/calendar/NoteDialog.h"
#include "ui/queries/DayDetailDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

using testsupport::TestHome;
using ui::DayDetailDialog;
using ui::DayDetailsDialog;
using ui::FestivalCardDialog;
using ui::FestivalSettingsDialog;
using ui::MessageAnswer;
using ui::ScriptedAnswerer;

namespace {

// Replaces what an editable box shows by typing, as a user does.
void typeInto(QComboBox* box, const QString& text)
{
    // Ctrl+A and then Backspace empty the box's line edit, so the typed text replaces what was
    // shown instead of being added to it; going through key events lets the box react as it does
    // to a user's typing.
    QLineEdit* line = box->lineEdit();
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

// The same replacement for a plain line edit: selectAll and Backspace clear it, and
// testsupport::typeText then enters the new text.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    testsupport::typeText(edit, text);
}

// Chooses "阳历" or "阴历" with the arrow keys.
void chooseCalendar(QComboBox* box, const char* name)
{
    box->setFocus();
    // findText returns -1 when no entry matches, and the check below stops the helper in that
    // case.
    const int wanted = box->findText(QString::fromUtf8(name));
    // QVERIFY returns from this helper only, not from the calling test. Without it, a wanted of -1
    // would leave the Up loop pressing forever, because index 0 can never fall below -1.
    QVERIFY(wanted >= 0);
    while (box->currentIndex() < wanted) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > wanted) QTest::keyClick(box, Qt::Key_Up);
}

// Clicks a row of a list dialog, once or twice.
void clickRow(ui::ListDialogFrame* dialog, int row, int column, bool twice = false)
{
    // The click point is the centre of the cell's visual rectangle, so the row must be scrolled
    // into view for the click to land on it.
    ui::DataGrid* grid = dialog->grid();
    const QPoint at = grid->visualRect(dialog->model()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // When twice is set, a single click comes first and makes the row current; the double click
    // then acts on that row.
    if (twice) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The row whose column shows text; -1 when none does.
int rowOf(ui::ListDialogFrame* dialog, int column, const QString& text)
{
    // A linear scan that stops at the first match, so with duplicate texts the top row wins.
    for (int r = 0; r < dialog->model()->rowCount(); ++r)
        if (dialog->model()->text(r, column) == text) return r;
    return -1;
}

int rowOf(FestivalSettingsDialog* dialog, const QString& name)
{
    return rowOf(dialog, FestivalSettingsDialog::ColName, name);
}

// Festivals are compared by their stored date text such as "10-18", the calendar name and the
// subject, all three exactly.
bool hasFestival(TestHome& home, const char* date, const char* calendar, const char* name)
{
    const auto all = engine::ListFestivals(home.db());
    return std::any_of(all.begin(), all.end(), [&](const engine::Festival& f) {
        return f.FDate == date && f.FLunar == calendar && f.FSubject == name;
    });
}

} // namespace

class FestivalWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void cardAddsAFestivalToTheSettingsList();
    void cardRefusalsKeepItOpenAtTheFieldToCorrect();
    void deleteAsksFirstAndCancelStillReturnsFalse();
    void dayDetailsOpenWhatLiesBehindEachLine();
    void dayDetailsOfAPersonOpenOnlyHisLines();
};

void FestivalWindowsTest::cardAddsAFestivalToTheSettingsList()
{
    TestHome home;
    ScriptedAnswerer answers;
    int before = -1;
    QStringList added;
    QString memo;
    QVector<int> dayCounts;
    // whenModal only registers the handler. It runs once ShowFestivalSettings, further down, opens
    // the settings dialog modally; the card's handler is likewise registered before BAdd opens the
    // card.
    testsupport::whenModal<FestivalSettingsDialog>([&](FestivalSettingsDialog* settings) {
        QVERIFY(settings->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        before = settings->model()->rowCount();
        testsupport::whenModal<FestivalCardDialog>([&](FestivalCardDialog* card) {
            // A new card starts on month 12, day 31 of the solar calendar.
            QCOMPARE(card->monthBox()->currentText(), QStringLiteral("12"));
            QCOMPARE(card->dayBox()->currentText(), QStringLiteral("31"));
            QCOMPARE(card->calendarBox()->currentText(), QStringLiteral("阳历"));
            // The day box follows the month and the calendar.
            typeInto(card->monthBox(), QStringLiteral("02"));
            // The day counts traced: solar month 02 gives 29, lunar 02 gives 30, lunar 4 gives 30,
            // and solar 4 gives 30.
            dayCounts << card->dayBox()->count();
            chooseCalendar(card->calendarBox(), "阴历");
            dayCounts << card->dayBox()->count();
            typeInto(card->monthBox(), QStringLiteral("4"));
            dayCounts << card->dayBox()->count();
            chooseCalendar(card->calendarBox(), "阳历");
            dayCounts << card->dayBox()->count();
            typeInto(card->monthBox(), QStringLiteral("10"));
            typeInto(card->dayBox(), QStringLiteral("18"));
            typeInto(card->nameEdit(), QStringLiteral("结婚纪念日"));
            card->descriptionMemo()->setFocus();
            QTest::keyClicks(card->descriptionMemo(), QStringLiteral("dinner"));
            QTest::mouseClick(card->okButton(), Qt::LeftButton);
            // OK with valid fields hides the card, and control returns to the BAdd click in the
            // settings handler.
            QVERIFY(!card->isVisible());
        });
        settings->button(QStringLiteral("BAdd"))->click();
        // Once the card has closed, the settings list's current row is the one just added, which
        // the cells read below show.
        const int row = settings->currentRow();
        for (int c : {FestivalSettingsDialog::ColDate, FestivalSettingsDialog::ColCalendar, FestivalSettingsDialog::ColName})
            added << settings->model()->text(row, c);
        // The description typed on the card shows in the settings dialog's memo for the current
        // row.
        memo = settings->descriptionMemo()->toPlainText();
        QTest::mouseClick(settings->button(QStringLiteral("BOk")), Qt::LeftButton);
    });
    // Leaving the settings by BOk makes ShowFestivalSettings return true.
    QVERIFY(ui::ShowFestivalSettings(home.session()));
    // No message box was raised anywhere on the way.
    QVERIFY(answers.texts().isEmpty());
    QCOMPARE(dayCounts, (QVector<int>{29, 30, 30, 30}));
    QCOMPARE(added, (QStringList{QStringLiteral("10-18"), QStringLiteral("阳历"), QStringLiteral("结婚纪念日")}));
    QCOMPARE(memo, QStringLiteral("dinner"));
    // The count grows by exactly one, so the add stored a single festival.
    QCOMPARE(static_cast<int>(engine::ListFestivals(home.db()).size()), before + 1);
    QVERIFY(hasFestival(home, "10-18", "阳历", "结婚纪念日"));
}

void FestivalWindowsTest::cardRefusalsKeepItOpenAtTheFieldToCorrect()
{
    TestHome home;
    ScriptedAnswerer answers;
    // Each step fills all four fields afresh and presses OK. The step's message decides whether a
    // refusal is expected, and focusName names the widget that must then hold the focus.
    struct Step {
        const char* name;
        const char* month;
        const char* day;
        const char* calendar;
        const char* message;       // a part of the message; nullptr: accepted
        const char* focusName;     // the object name of the field to correct
    };
    // 05-01 阳历 (劳动节) is there from the start.
    const std::vector<Step> steps = {
        {"", "05", "01", "阳历", "节日名称不能为空!", "EName"},
        {"五一", "05", "01", "阳历", "当前日期出现重复，请检查!", "CBMonth"},
        {"五一", "04", "31", "阳历", "01到30", "CBDay"},
        {"五一", "13", "01", "阳历", "01到12", "CBMonth"},
        {"五一", "02", "31", "阴历", "01到30", "CBDay"},
        {"五一", "05", "01", "阴历", nullptr, nullptr},
    };
    // One card serves every step: a refusal keeps it open for the next step, and the accepted step
    // ends the handler by returning.
    testsupport::whenModal<FestivalCardDialog>([&](FestivalCardDialog* card) {
        for (const Step& s : steps) {
            // Clearing the answerer makes each step count only its own message.
            answers.clear();
            typeInto(card->nameEdit(), QString::fromUtf8(s.name));
            // The calendar is chosen before the month and day, because the day box offers the days
            // of the chosen month and calendar.
            chooseCalendar(card->calendarBox(), s.calendar);
            typeInto(card->monthBox(), QString::fromUtf8(s.month));
            typeInto(card->dayBox(), QString::fromUtf8(s.day));
            QTest::mouseClick(card->okButton(), Qt::LeftButton);
            // Pending events are processed so that the message and any focus change have happened
            // before the checks.
            testsupport::drainEvents();
            if (!s.message) {
                QVERIFY(answers.messages().empty());
                QVERIFY(!card->isVisible());
                return;
            }
            // Exactly one message for each refusal, with the caption 信息提示.
            QCOMPARE(answers.messages().size(), std::size_t(1));
            QCOMPARE(answers.messages()[0].caption, QStringLiteral("信息提示"));
            QVERIFY2(answers.lastText().contains(QString::fromUtf8(s.message)), qPrintable(answers.lastText()));
            QVERIFY(card->isVisible());
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            // The expected field is found by its object name.
            QWidget* expected = card->findChild<QWidget*>(QString::fromLatin1(s.focusName));
            // The focus may sit on a child of the field, such as the line edit inside an editable
            // combo box, hence the ancestor test.
            QVERIFY2(focus == expected || expected->isAncestorOf(focus), s.message);
        }
    });
    // Step traces: 05-01 阳历 collides with 劳动节 and sends the focus to the month; 04-31 and lunar
    // 02-31 fail with 01到30 on the day; 13 fails with 01到12 on the month; 05-01 阴历 passes because
    // the calendar differs.
    const auto before = engine::ListFestivals(home.db()).size();
    QVERIFY(ui::ShowFestivalCard(home.session()));
    // Only the accepted step stored a festival, so the count rises by one.
    QCOMPARE(engine::ListFestivals(home.db()).size(), before + 1);
    QVERIFY(hasFestival(home, "05-01", "阴历", "五一"));
    // The existing solar 05-01 is untouched by the lunar one added on the same month and day.
    QVERIFY(hasFestival(home, "05-01", "阳历", "劳动节"));
}

void FestivalWindowsTest::deleteAsksFirstAndCancelStillReturnsFalse()
{
    TestHome home;
    // Month and day go in separately here, but the festival is listed and matched as "03-08".
    engine::AddFestival(home.db(), {"03", "08", "阳历", "妇女节", "送花"});
    engine::AddFestival(home.db(), {"03", "12", "阳历", "植树节", "种树"});
    ScriptedAnswerer answers;
    QStringList memos;
    int afterNo = -1, afterYes = -1;
    testsupport::whenModal<FestivalSettingsDialog>([&](FestivalSettingsDialog* settings) {
        // The row is looked up by name, because the list also holds the festivals present from the
        // start.
        const int row = rowOf(settings, QStringLiteral("妇女节"));
        QVERIFY(row >= 0);
        clickRow(settings, row, FestivalSettingsDialog::ColName);
        memos << settings->descriptionMemo()->toPlainText();
        // Each queued answer is given to the next question, so No goes to the first delete and Yes
        // to the second.
        answers.queueAnswer(MessageAnswer::No);
        QTest::mouseClick(settings->button(QStringLiteral("BDelete")), Qt::LeftButton);
        afterNo = rowOf(settings, QStringLiteral("妇女节"));
        answers.queueAnswer(MessageAnswer::Yes);
        QTest::mouseClick(settings->button(QStringLiteral("BDelete")), Qt::LeftButton);
        afterYes = rowOf(settings, QStringLiteral("妇女节"));
        // The next festival takes the deleted one's place.
        QCOMPARE(settings->currentRow(), row);
        memos << settings->descriptionMemo()->toPlainText();
        QTest::mouseClick(settings->button(QStringLiteral("BCancel")), Qt::LeftButton);
    });
    // Cancel makes ShowFestivalSettings return false even though the delete has already been
    // stored, as the database checks below show.
    QVERIFY(!ui::ShowFestivalSettings(home.session()));
    // Both delete presses asked the same question.
    QCOMPARE(answers.texts(), (QStringList{QStringLiteral("确实要删除当前节日吗？"), QStringLiteral("确实要删除当前节日吗？")}));
    // Every queued answer was used up.
    QVERIFY(answers.unanswered().isEmpty());
    QVERIFY(afterNo >= 0);
    QCOMPARE(afterYes, -1);
    // The memos are taken before and after the delete: 送花 of 妇女节, then 种树 of 植树节, which moved up
    // into the same row.
    QCOMPARE(memos, (QStringList{QStringLiteral("送花"), QStringLiteral("种树")}));
    QVERIFY(!hasFestival(home, "03-08", "阳历", "妇女节"));
    QVERIFY(hasFestival(home, "03-12", "阳历", "植树节"));
}

namespace {

const std::string kAdmin = "HRH00000001";
const std::string kLi = "HRH00000002";
const std::string kCash = "BAK00000002";
const char* const kDay = "2024-03-05";

// On 2024-03-05: the administrator earns 800 and spends 30, li spends 12.5;
// 500 lent by the administrator falls due; the administrator's own note and
// li's public note. li may view other people's records.
void makeDay(TestHome& home)
{
    auto& db = home.db();
    // li is allowed to query, so the next test shows that even so only his own lines appear.
    testsupport::addPersonRow(db, {.id = kLi, .code = "li", .name = "李娜", .canQuery = true});
    testsupport::addAccountRow(db, {.id = kCash, .shortName = "现金"});
    // Traced through the expected values: the SRH line gives 收入=800.00, and the two XFH lines give
    // 支出=42.50, that is 30 + 12.5 for the administrator.
    testsupport::addLedgerLine(db, "SRH", kDay, testsupport::yuan(800), kCash, kAdmin);
    testsupport::addLedgerLine(db, "XFH", kDay, testsupport::yuan(30), kCash, kAdmin);
    testsupport::addLedgerLine(db, "XFH", kDay, testsupport::yuan(12.5), kCash, kLi);
    // A 借出 record of -500 whose Paydate is the day shows as 借出到期=-500.00; it was lent on
    // 2024-01-10.
    db.prepare("insert into consume_record(recordid,BankId,recordtype,Rmoney,Rye,Rdate,Paydate,userid,Customer,remark)"
               " values('JCH00000001',:bank,'借出',:m,:m,'2024-01-10',:day,:admin,:admin,' ')")
        .bind(":bank", kCash).bind(":m", testsupport::yuan(-500)).bind(":day", kDay).bind(":admin", kAdmin).exec();
    // Every note gets the body 内容, which the note dialog shows when the note is opened.
    auto note = [&](const std::string& owner, const char* subject, const char* type) {
        db.prepare("insert into Notepad(NDate,NUserId,NSubject,NMatter,NType) values(:d,:u,:s,'内容',:t)")
            .bind(":d", kDay).bind(":u", owner).bind(":s", subject).bind(":t", type).exec();
    };
    note(kAdmin, "交电费", "私有");
    note(kLi, "李娜的聚会", "公开");
    auto& settings = home.session().settings();
    // True is written for each of the four calendar kinds, so that income, expense, loans due and
    // notes are all switched on in the settings.
    for (const char* kind : {engine::CalendarIncome, engine::CalendarExpense, engine::CalendarLentDue, engine::CalendarNotes})
        settings.writeBool(engine::settings::CalendarKindsSection, kind, true);
}

// The amounts of the day detail once it opens; it is closed with Esc.
void readDetail(QStringList& amounts)
{
    // Like whenModal elsewhere, this only registers the handler; the amounts are read once a click
    // opens the detail. Esc then closes it so that the caller's next step can go on.
    testsupport::whenModal<DayDetailDialog>([&amounts](DayDetailDialog* d) {
        for (int r = 0; r < d->model()->rowCount(); ++r) amounts << d->model()->text(r, DayDetailDialog::ColAmount);
        QTest::keyClick(d->grid(), Qt::Key_Escape);
    });
}

// Notes show their subject in the type column, so this finds total rows and note rows alike.
int typeRow(DayDetailsDialog* d, const char* type)
{
    return rowOf(d, DayDetailsDialog::ColType, QString::fromUtf8(type));
}

} // namespace

void FestivalWindowsTest::dayDetailsOpenWhatLiesBehindEachLine()
{
    TestHome home;
    makeDay(home);
    home.loginAs(kAdmin);
    // The day's lines are rebuilt after the data is in place and the user has logged in, and
    // before the dialog opens.
    engine::RebuildCalendarMessages(home.session());
    ScriptedAnswerer answers;
    QStringList types, income, due;
    bool othersReadOnly = false, othersOkEnabled = true;
    int newNoteRow = -1;
    testsupport::whenModal<DayDetailsDialog>([&](DayDetailsDialog* d) {
        QCOMPARE(d->objectName(), QStringLiteral("FSeeCalAll"));
        // The label shows the day passed to ShowDayDetails.
        QCOMPARE(d->dayLabel()->text(), QStringLiteral("日期：2024-03-05"));
        for (int r = 0; r < d->model()->rowCount(); ++r)
            types << d->model()->text(r, DayDetailsDialog::ColType) + "=" + d->model()->text(r, DayDetailsDialog::ColValue);
        // A total by the button, a due loan by double click.
        clickRow(d, typeRow(d, "收入"), DayDetailsDialog::ColType);
        // The handler registered here serves the BViewDetail press on the selected 收入 row just
        // below.
        readDetail(income);
        QTest::mouseClick(d->button(QStringLiteral("BViewDetail")), Qt::LeftButton);
        // A second handler is registered for the detail opened by the double click on 借出到期.
        readDetail(due);
        clickRow(d, typeRow(d, "借出到期"), DayDetailsDialog::ColType, true);
        // The user's own note: saved under a new subject, it joins the list.
        testsupport::whenModal<ui::NoteDialog>([&](ui::NoteDialog* note) {
            QCOMPARE(note->textEdit()->toPlainText(), QStringLiteral("内容"));
            typeInto(note->subjectEdit(), QStringLiteral("交水费"));
            QTest::mouseClick(note->okButton(), Qt::LeftButton);
        });
        clickRow(d, typeRow(d, "交电费"), DayDetailsDialog::ColType, true);
        // The list now holds a row for the new subject 交水费.
        newNoteRow = typeRow(d, "交水费");
        // Another user's public note opens read-only; leaving it by cancel
        // does not undo that a note was saved from here.
        testsupport::whenModal<ui::NoteDialog>([&](ui::NoteDialog* note) {
            othersReadOnly = note->isReadOnly();
            othersOkEnabled = note->okButton()->isEnabled();
            QTest::mouseClick(note->cancelButton(), Qt::LeftButton);
        });
        // Selecting li's note and pressing BViewDetail opens it, just as a double click would.
        clickRow(d, typeRow(d, "李娜的聚会"), DayDetailsDialog::ColType);
        QTest::mouseClick(d->button(QStringLiteral("BViewDetail")), Qt::LeftButton);
        // BBack closes the day details; the true result checked below comes from the note saved
        // earlier.
        QTest::mouseClick(d->button(QStringLiteral("BBack")), Qt::LeftButton);
    });
    QVERIFY(ui::ShowDayDetails(home.session(), QString::fromUtf8(kDay)));
    // Rows come in the order 收入, 支出, 借出到期, then the notes, and the value column is empty for
    // notes.
    QCOMPARE(types, (QStringList{QStringLiteral("收入=800.00"), QStringLiteral("支出=42.50"), QStringLiteral("借出到期=-500.00"),
                                 QStringLiteral("交电费="), QStringLiteral("李娜的聚会=")}));
    QCOMPARE(income, QStringList{QStringLiteral("800.00")});
    QCOMPARE(due, QStringList{QStringLiteral("-500.00")});
    QVERIFY(newNoteRow >= 0);
    QVERIFY(othersReadOnly);
    // The other user's note cannot be saved, since its OK button is disabled.
    QVERIFY(!othersOkEnabled);
    QVERIFY(answers.unanswered().isEmpty());
}

void FestivalWindowsTest::dayDetailsOfAPersonOpenOnlyHisLines()
{
    TestHome home;
    makeDay(home);
    home.loginAs(kLi);
    engine::RebuildCalendarMessages(home.session());
    ScriptedAnswerer answers;
    QStringList types, expenses;
    testsupport::whenModal<DayDetailsDialog>([&](DayDetailsDialog* d) {
        for (int r = 0; r < d->model()->rowCount(); ++r) types << d->model()->text(r, DayDetailsDialog::ColType);
        // Registered before the double click on 支出 below, which opens the detail.
        readDetail(expenses);
        clickRow(d, typeRow(d, "支出"), DayDetailsDialog::ColType, true);
        // Esc leaves the day details without saving anything, so ShowDayDetails returns false.
        QTest::keyClick(d->grid(), Qt::Key_Escape);
    });
    QVERIFY(!ui::ShowDayDetails(home.session(), QString::fromUtf8(kDay)));
    // His expense and the public note; not the administrator's lines or private note.
    QCOMPARE(types, (QStringList{QStringLiteral("支出"), QStringLiteral("李娜的聚会")}));
    // Only li's own 12.5 appears, not the administrator's 30.
    QCOMPARE(expenses, QStringList{QStringLiteral("12.50")});
}

// QTEST_MAIN creates the application object and runs each private slot; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(FestivalWindowsTest)
#include "test_festivals.moc"
