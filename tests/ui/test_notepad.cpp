// Window tests of the notepad: the note card (saving with its refusals and the
// replace question, cancelling, deleting, another user's note shown read-only,
// the date picker loading that day's note, "查看所有") and the note list with
// its quick search and choosing by double click.
#include "support/Builders.h"
#include "support/Events.h"
#include "support/Modal.h"
#include "support/TestHome.h"
#include "support/Typing.h"
#include "support/Windows.h"

#include "engine/calendar/Notepad.h"
#include "ui/calendar/NoteDialog.h"
#include "ui/calendar/NoteDialogs.h"
#include "ui/calendar/NoteListDialog.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <optional>

using testsupport::TestHome;
using testsupport::whenModal;
using ui::MessageAnswer;
using ui::NoteDialog;
using ui::NoteListDialog;
using ui::ScriptedAnswerer;

namespace {

const std::string kAdmin = "HRH00000001";
const std::string kLi = "HRH00000002";
const QDate kDay(2024, 3, 5);
const std::string kDayText = "2024-03-05";

// Clearing first makes each call replace the field's text rather than append to it, so a test can
// type a second value into the same field. The typing itself is left to testsupport::typeText.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    testsupport::typeText(edit, text);
}

// insertPlainText inserts at the cursor, so the clear is what makes the field hold exactly `text`
// afterwards. Focus is set first because the insert goes through the widget as a user edit would.
void typeInto(QPlainTextEdit* edit, const QString& text)
{
    edit->clear();
    edit->setFocus();
    edit->insertPlainText(text);
}

// Returns an empty optional when no note has that day, owner and subject. Tests use it both to
// read what the dialog saved and to prove that a delete removed the row.
std::optional<engine::Note> stored(TestHome& home, const std::string& day, const std::string& owner,
                                   const std::string& subject)
{
    return engine::LoadNote(home.db(), day, owner, subject);
}

// Counts every row of Notepad whatever its owner or day. This shows that a cancel wrote nothing
// and that a replace did not add a second row.
int noteCount(TestHome& home)
{
    return static_cast<int>(home.db().scalarInt("select count(*) from Notepad"));
}

// The admin logged in, with 李明 as a second member of the household.
std::unique_ptr<TestHome> household()
{
    auto home = std::make_unique<TestHome>();
    // Only the second member is inserted here. The logged-in admin comes from TestHome itself,
    // which is why the owner label later shows that person's name for kAdmin.
    testsupport::addPersonRow(home->db(), {.id = kLi, .code = "li", .name = "李明"});
    home->loginAs(kAdmin);
    return home;
}

} // namespace

// QTest runs each private slot as one test. Every test builds its own household(), so no database
// state carries from one test to the next.
class TestNotepad : public QObject {
    Q_OBJECT

private slots:
    void okRefusesMissingFieldsThenSavesTheNote();
    void replaceQuestionCancelKeepsTheDialogAndTheOldNote();
    void cancelWritesNothing();
    void anotherUsersPublicNoteIsReadOnly();
    void deletingWithoutConfirmationThenOkReportsTheChange();
    void changingTheDateLoadsThatDaysNote();
    void viewAllOpensTheChosenNote();
    void listSearchesAsTextAndChoosesByDoubleClick();
    void chooseNoteWithoutNotesShowsNothing();
};

void TestNotepad::okRefusesMissingFieldsThenSavesTheNote()
{
    auto home = household();
    home->session().ThemeColour = 0x0000ff; // red, as Windows stores it (0x00BBGGRR)
    ScriptedAnswerer answers;
    bool stayedOpen = false;
    // The callback is registered before ShowNoteDialog is called. It receives the dialog that call
    // opens and drives it while the call is still running, so the checks after the call see the
    // final result.
    whenModal<NoteDialog>([&](NoteDialog* d) {
        // The desktop's "记事本" button: a subject that matches no note.
        QCOMPARE(d->subjectEdit()->text(), QString());
        QCOMPARE(d->typeBox()->currentText(), QStringLiteral("公开"));
        // With the stored value 0x0000ff the low byte is red under the 0x00BBGGRR layout, which
        // gives QColor(255, 0, 0). Reading the value as RGB would give blue.
        QCOMPARE(d->textEdit()->palette().color(QPalette::Text), QColor(255, 0, 0));
        QVERIFY(d->okButton()->isEnabled());

        // The first OK with an empty subject is refused with the title message, and the dialog
        // stays open.
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        QCOMPARE(answers.lastText(), QStringLiteral("必须填写一个标题。"));
        // The surrounding spaces are dropped before saving, which is why the note is later found
        // under the bare subject "交电费".
        typeInto(d->subjectEdit(), QStringLiteral("  交电费 "));
        // Content made only of spaces counts as empty, so OK is refused with the content message.
        typeInto(d->textEdit(), QStringLiteral("  "));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        QCOMPARE(answers.lastText(), QStringLiteral("必须填写内容。"));
        // After the refusal, focus has to end on the text edit. QTRY keeps polling for up to 2000
        // ms because the focus change may arrive through queued events.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(d->textEdit()), 2000);
        // Captured here because the dialog's visibility can no longer be checked once
        // ShowNoteDialog has returned.
        stayedOpen = d->isVisible();

        // The line break must survive the save, as the stored text checked further down shows.
        typeInto(d->textEdit(), QStringLiteral("月底前\n交清"));
        // The type is chosen by its shown text. The stored NType holds that same text.
        d->typeBox()->setCurrentIndex(d->typeBox()->findText(QStringLiteral("私有")));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    // True means OK closed the dialog after a save.
    QVERIFY(ui::ShowNoteDialog(home->session(), QString::fromStdString(kAdmin), QStringLiteral("***"), kDay));
    QVERIFY(stayedOpen);
    // Exactly two messages were shown, the two refusals. The successful save itself shows no
    // message.
    QCOMPARE(answers.messages().size(), std::size_t(2));
    const auto note = stored(*home, kDayText, kAdmin, "交电费");
    QVERIFY(note);
    QCOMPARE(QString::fromStdString(note->NMatter), QStringLiteral("月底前\n交清"));
    QCOMPARE(QString::fromStdString(note->NType), QStringLiteral("私有"));

    // Without a theme colour the text keeps the style's colour.
    home->session().ThemeColour = 0;
    // The palette is applied by the constructor alone, so the dialog never has to be shown for
    // this check.
    NoteDialog plain(home->session(), QString::fromStdString(kAdmin), QStringLiteral("***"), kDay);
    QCOMPARE(plain.textEdit()->palette().color(QPalette::Text), QApplication::palette(plain.textEdit()).color(QPalette::Text));
}

void TestNotepad::replaceQuestionCancelKeepsTheDialogAndTheOldNote()
{
    auto home = household();
    engine::SaveNote(home->db(), kDayText, kAdmin, "交电费", "旧内容", engine::NotePublic);
    ScriptedAnswerer answers;
    bool openAfterCancel = false;
    QString oldTextAfterCancel;
    whenModal<NoteDialog>([&](NoteDialog* d) {
        // The trailing space is trimmed, so this subject matches the stored note and OK asks the
        // replace question instead of saving a new note.
        typeInto(d->subjectEdit(), QStringLiteral("交电费 "));
        typeInto(d->textEdit(), QStringLiteral("新内容"));
        // The answer has to be queued before the click because the question is asked during the
        // click itself. Cancel must leave both the dialog and the stored text unchanged.
        answers.queueAnswer(MessageAnswer::Cancel);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        QCOMPARE(answers.lastText(), QStringLiteral("是否要更新为新内容？如果要另存请点取消并改变主题。"));
        openAfterCancel = d->isVisible();
        // Read from the database while the dialog is still open, proving that the cancelled
        // question wrote nothing.
        oldTextAfterCancel = QString::fromStdString(stored(*home, kDayText, kAdmin, "交电费")->NMatter);

        // The second OK asks the question again, and this Ok answer lets the dialog overwrite the
        // note.
        answers.queueAnswer(MessageAnswer::Ok);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QVERIFY(ui::ShowNoteDialog(home->session(), QString::fromStdString(kAdmin), QStringLiteral("***"), kDay));
    QVERIFY(openAfterCancel);
    QCOMPARE(oldTextAfterCancel, QStringLiteral("旧内容"));
    QCOMPARE(answers.messages().size(), std::size_t(2));
    // An empty queue means both queued answers were used, so the question was asked on each of the
    // two clicks.
    QVERIFY(answers.unanswered().isEmpty());
    // A single row remains: the note was replaced in place rather than saved as a copy.
    QCOMPARE(noteCount(*home), 1);
    QCOMPARE(QString::fromStdString(stored(*home, kDayText, kAdmin, "交电费")->NMatter), QStringLiteral("新内容"));
}

void TestNotepad::cancelWritesNothing()
{
    auto home = household();
    ScriptedAnswerer answers;
    whenModal<NoteDialog>([&](NoteDialog* d) {
        typeInto(d->subjectEdit(), QStringLiteral("交电费"));
        typeInto(d->textEdit(), QStringLiteral("内容"));
        // Cancel closes the dialog even though both fields are filled.
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    });
    // False is returned, nothing is stored and no message is shown.
    QVERIFY(!ui::ShowNoteDialog(home->session(), QString::fromStdString(kAdmin), QStringLiteral("***"), kDay));
    QCOMPARE(noteCount(*home), 0);
    QVERIFY(answers.messages().empty());
}

void TestNotepad::anotherUsersPublicNoteIsReadOnly()
{
    auto home = household();
    engine::SaveNote(home->db(), kDayText, kLi, "家长会", "下午三点", engine::NotePublic);
    ScriptedAnswerer answers;
    // The admin is logged in, but the dialog is opened for the other member's note, so it loads
    // that note with every edit control locked.
    whenModal<NoteDialog>([&](NoteDialog* d) {
        QCOMPARE(d->subjectEdit()->text(), QStringLiteral("家长会"));
        QCOMPARE(d->textEdit()->toPlainText(), QStringLiteral("下午三点"));
        // The owner label shows the owner's name, not the logged-in user's name.
        QCOMPARE(d->ownerLabel()->text(), QStringLiteral("填写人：李明"));
        QVERIFY(d->isReadOnly());
        QVERIFY(!d->dateEdit()->isEnabled());
        QVERIFY(!d->typeBox()->isEnabled());
        QVERIFY(d->subjectEdit()->isReadOnly());
        QVERIFY(d->textEdit()->isReadOnly());
        QVERIFY(!d->okButton()->isEnabled());
        QVERIFY(!d->deleteButton()->isEnabled());
        // Clicks on the disabled buttons change nothing.
        QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        // A click on the disabled OK neither saves nor closes the dialog.
        QVERIFY(d->isVisible());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    });
    QVERIFY(!ui::ShowNoteDialog(home->session(), QString::fromStdString(kLi), QStringLiteral("家长会"), kDay));
    // The note survives both clicks.
    QVERIFY(stored(*home, kDayText, kLi, "家长会"));
    QVERIFY(answers.messages().empty());

    // The owner himself may change it.
    home->loginAs(kLi);
    NoteDialog own(home->session(), QString::fromStdString(kLi), QStringLiteral("家长会"), kDay);
    QVERIFY(!own.isReadOnly());
    QVERIFY(own.okButton()->isEnabled() && own.deleteButton()->isEnabled() && own.dateEdit()->isEnabled());
}

void TestNotepad::deletingWithoutConfirmationThenOkReportsTheChange()
{
    auto home = household();
    engine::SaveNote(home->db(), kDayText, kAdmin, "交电费", "内容", engine::NotePublic);
    // Adds a CalMsg row with the note's date, subject and owner. The final count below shows that
    // deleting the note removes this row too.
    home->db().exec("insert into CalMsg(xlh,MDate,MType,UserId) values(8,'2024-03-05','交电费','HRH00000001')");
    ScriptedAnswerer answers;
    bool goneBeforeOk = false;
    whenModal<NoteDialog>([&](NoteDialog* d) {
        QCOMPARE(d->textEdit()->toPlainText(), QStringLiteral("内容"));
        // The delete asks for no confirmation, since no message is recorded, and it removes the
        // note immediately rather than on OK.
        QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
        goneBeforeOk = !stored(*home, kDayText, kAdmin, "交电费");
        QCOMPARE(d->subjectEdit()->text(), QString());
        QCOMPARE(d->textEdit()->toPlainText(), QString());
        // OK on the now empty fields closes the dialog with true instead of refusing. The dialog
        // remembers that a delete changed the data.
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    // True tells the caller that something changed, even though nothing was saved.
    QVERIFY(ui::ShowNoteDialog(home->session(), QString::fromStdString(kAdmin), QStringLiteral("交电费"), kDay));
    QVERIFY(goneBeforeOk);
    QVERIFY(answers.messages().empty());
    QCOMPARE(home->db().scalarInt("select count(*) from CalMsg where MDate='2024-03-05'"), 0);

    // Without a delete, OK on empty fields is refused as usual.
    whenModal<NoteDialog>([&](NoteDialog* d) {
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        QCOMPARE(answers.lastText(), QStringLiteral("必须填写一个标题。"));
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    });
    QVERIFY(!ui::ShowNoteDialog(home->session(), QString::fromStdString(kAdmin), QStringLiteral("***"), kDay));
}

void TestNotepad::changingTheDateLoadsThatDaysNote()
{
    auto home = household();
    engine::SaveNote(home->db(), kDayText, kAdmin, "买菜", "周二", engine::NotePublic);
    engine::SaveNote(home->db(), "2024-03-12", kAdmin, "买菜", "下周二", engine::NotePrivate);
    // Built directly and never shown: a date change alone reloads the fields for the subject on
    // the new day.
    NoteDialog d(home->session(), QString::fromStdString(kAdmin), QStringLiteral("买菜"), kDay);
    QCOMPARE(d.textEdit()->toPlainText(), QStringLiteral("周二"));
    d.dateEdit()->setDate(QDate(2024, 3, 12));
    QCOMPARE(d.textEdit()->toPlainText(), QStringLiteral("下周二"));
    // The loaded note's type replaces the one shown for the previous day.
    QCOMPARE(d.typeBox()->currentText(), QStringLiteral("私有"));
    // The owner label names the logged-in admin, taken from TestHome's own person row.
    QCOMPARE(d.ownerLabel()->text(), QStringLiteral("填写人：系统管理员"));
    // No note exists on that day, so the subject is cleared and the type returns to the default
    // 公开.
    d.dateEdit()->setDate(QDate(2024, 3, 13));
    QCOMPARE(d.subjectEdit()->text(), QString());
    QCOMPARE(d.typeBox()->currentText(), QStringLiteral("公开"));
}

void TestNotepad::viewAllOpensTheChosenNote()
{
    auto home = household();
    engine::SaveNote(home->db(), "2024-01-02", kAdmin, "年初", "计划", engine::NotePublic);
    engine::SaveNote(home->db(), "2024-06-30", kAdmin, "年中", "总结", engine::NotePrivate);
    // 李明's public note: the note card opens read-only, the list shows the
    // user's own notes, and the chosen one is his to change.
    engine::SaveNote(home->db(), kDayText, kLi, "家长会", "下午", engine::NotePublic);
    QStringList listed;
    bool editableAfterChoice = false;
    // The outer callback drives the note card. The inner one is registered before 查看所有 is clicked,
    // so it receives the list that the click opens from inside the card.
    whenModal<NoteDialog>([&](NoteDialog* d) {
        QVERIFY(d->isReadOnly());
        whenModal<NoteListDialog>([&](NoteListDialog* list) {
            // Records the subjects of the notes the list holds, in the order compared further
            // down.
            for (const auto& n : list->shownNotes()) listed << QString::fromStdString(n.NSubject);
            auto* grid = list->grid();
            // Row 1 is the second note listed; column 2 holds the subject, as the search test
            // reads it. Return chooses the current row.
            grid->setCurrentIndex(list->model()->index(1, 2));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::mouseClick(d->viewAllButton(), Qt::LeftButton);
        // Choosing a note moves the card to that note's date and loads its subject and text.
        QCOMPARE(d->dateEdit()->date(), QDate(2024, 6, 30));
        QCOMPARE(d->subjectEdit()->text(), QStringLiteral("年中"));
        QCOMPARE(d->textEdit()->toPlainText(), QStringLiteral("总结"));
        // The chosen note belongs to the logged-in user, so the card is no longer read-only.
        editableAfterChoice = !d->isReadOnly() && d->okButton()->isEnabled();
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    });
    QVERIFY(!ui::ShowNoteDialog(home->session(), QString::fromStdString(kLi), QStringLiteral("家长会"), kDay));
    QCOMPARE(listed, (QStringList{QStringLiteral("年初"), QStringLiteral("年中")}));
    QVERIFY(editableAfterChoice);
}

void TestNotepad::listSearchesAsTextAndChoosesByDoubleClick()
{
    auto home = household();
    struct Row {
        const char* day;
        const char* subject;
        const char* text;
    };
    // The subjects and texts contain %, _, * and ' so the searches below can show that search text
    // is matched literally.
    const Row rows[] = {
        {"2024-01-01", "100% 完成", "普通"},
        {"2024-01-02", "file_name", "a*b 和 it's"},
        {"2024-01-03", "filename", "说'好'"},
        {"2024-01-04", "水电", "50%"},
    };
    for (const Row& r : rows) engine::SaveNote(home->db(), r.day, kAdmin, r.subject, r.text, engine::NotePublic);

    struct Search {
        QString text;
        bool subjectsOnly;
        QStringList subjects;
    };
    // Each entry gives the search text, the state of the subjects-only box and the subjects
    // expected, in list order. For example, "%" matches the subject "100% 完成" and the text "50%",
    // but with subjects only it matches just the first. "_" finds file_name but not filename. "'"
    // is found only in texts. "FILE" ignores case. A single space lists all four rows although
    // only one subject contains a space.
    const QList<Search> searches = {
        {QStringLiteral("%"), false, {QStringLiteral("100% 完成"), QStringLiteral("水电")}},
        {QStringLiteral("%"), true, {QStringLiteral("100% 完成")}},
        {QStringLiteral("_"), false, {QStringLiteral("file_name")}},
        {QStringLiteral("*"), false, {QStringLiteral("file_name")}},
        {QStringLiteral("'"), false, {QStringLiteral("file_name"), QStringLiteral("filename")}},
        {QStringLiteral("'"), true, {}},
        {QStringLiteral("FILE"), true, {QStringLiteral("file_name"), QStringLiteral("filename")}},
        {QStringLiteral(" "), true, {QStringLiteral("100% 完成"), QStringLiteral("file_name"), QStringLiteral("filename"),
                                     QStringLiteral("水电")}},
    };
    QDate date;
    QString subject;
    whenModal<NoteListDialog>([&](NoteListDialog* list) {
        // The list's object name is what the empty-list test counts open windows by.
        QCOMPARE(list->objectName(), QStringLiteral("FPDAmx"));
        // All four notes are shown before any search text is typed.
        QCOMPARE(list->model()->rowCount(), 4);
        for (const Search& s : searches) {
            // The box is clicked only when it has to change, as a person would.
            if (list->subjectsOnlyBox()->isChecked() != s.subjectsOnly)
                QTest::mouseClick(list->subjectsOnlyBox(), Qt::LeftButton, {}, QPoint(4, list->subjectsOnlyBox()->height() / 2));
            // Confirms that the click really toggled the box before the search is typed.
            QCOMPARE(list->subjectsOnlyBox()->isChecked(), s.subjectsOnly);
            // The list filters as the text is typed, with no button pressed. Clearing first makes
            // each search stand alone.
            typeInto(list->searchEdit(), s.text);
            QStringList shown;
            for (int r = 0; r < list->model()->rowCount(); ++r)
                shown << list->model()->index(r, 2).data().toString();
            QCOMPARE(shown, s.subjects);
        }
        typeInto(list->searchEdit(), QStringLiteral("_"));
        QCOMPARE(list->model()->rowCount(), 1);
        auto* grid = list->grid();
        const QRect cell = grid->visualRect(list->model()->index(0, 2));
        // The single click selects the cell first; the double click on the same point then chooses
        // that row and closes the list.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    // True, with the date and subject of the chosen row written back through the two out
    // arguments.
    QVERIFY(ui::ChooseNote(home->session(), date, subject));
    QCOMPARE(date, QDate(2024, 1, 2));
    QCOMPARE(subject, QStringLiteral("file_name"));

    // Cancel chooses nothing.
    whenModal<NoteListDialog>([&](NoteListDialog* list) {
        // The list's cancel button is looked up by its name BCancel.
        QTest::mouseClick(list->button(QStringLiteral("BCancel")), Qt::LeftButton);
    });
    QVERIFY(!ui::ChooseNote(home->session(), date, subject));
}

void TestNotepad::chooseNoteWithoutNotesShowsNothing()
{
    auto home = household();
    // Only somebody else has notes.
    engine::SaveNote(home->db(), kDayText, kLi, "家长会", "下午", engine::NotePublic);
    bool opened = false;
    // Should the list open anyway, this closes it instead of leaving the test waiting.
    QTimer::singleShot(0, [&] {
        if (auto* list = qobject_cast<NoteListDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            list->reject();
        }
    });
    QDate date;
    QString subject;
    // The logged-in user has no notes, so ChooseNote returns false without showing the list.
    QVERIFY(!ui::ChooseNote(home->session(), date, subject));
    // Lets the queued single-shot run, so `opened` records whether a list had become the active
    // modal window.
    testsupport::drainEvents();
    QVERIFY(!opened);
    // No window carrying the list's object name is left open.
    QCOMPARE(testsupport::openWindowsNamed(QStringLiteral("FPDAmx")), 0);
}

QTEST_MAIN(TestNotepad)
#include "test_notepad.moc"
