/*
 * Builds the modal note card and keeps its fields in step with the stored note of the chosen date,
 * owner and subject. load() fills every field from engine::LoadNote and makes the card read-only
 * when the owner is not the logged-in user; it runs at construction, on every date change, and
 * after a delete or a pick from the list. confirm() validates with engine::CheckNote, asks before
 * replacing a note of the same subject, then saves and accepts. deleteNote() removes the note of
 * the typed subject and marks the card, so that an empty OK still ends with Accepted. Every engine
 * call runs through RunEngineAction, and a failure leaves the card open.
 */
#include "ui/calendar/NoteDialog.h"

#include "engine/calendar/Notepad.h"
#include "engine/shell/Session.h"
#include "engine/store/TextRules.h"
#include "ui/app/EngineAction.h"
#include "ui/calendar/NoteDialogs.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>

namespace ui {

namespace {

const QString kReadFailed = QStringLiteral("读取记事失败...");

// The session's theme colour, a Windows colour value 0x00BBGGRR; 0 keeps the
// style's own text colour.
void applyThemeColour(QWidget* widget, unsigned colour)
{
    if (colour == 0) return;
    QPalette palette = widget->palette();
    // Example: 0x000080FF gives red 0xFF, green 0x80 and blue 0x00.
    palette.setColor(QPalette::Text, QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff));
    widget->setPalette(palette);
}

} // namespace

NoteDialog::NoteDialog(engine::Session& session, const QString& ownerId, const QString& subject, const QDate& date,
                       QWidget* parent)
    : QDialog(parent), m_session(session), m_ownerId(ownerId), m_openedSubject(subject)
{
    setObjectName(QStringLiteral("FWordPDA"));
    setWindowTitle(QStringLiteral("记事本"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    // An invalid date, such as a default QDate, opens the card on today.
    m_date = new QDateEdit(date.isValid() ? date : QDate::currentDate());
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_subject = NewCardEdit("ESubject", {});
    // The stored subject holds at most 50 characters.
    m_subject->setMaxLength(50);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("CBType"));
    // Item 0 is the public type; load() falls back to it when the stored type matches no item.
    m_type->addItems({QString::fromUtf8(engine::NotePublic), QString::fromUtf8(engine::NotePrivate)});
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("MMatter"));
    // Tab moves the focus on instead of putting a tab character into the note text.
    m_text->setTabChangesFocus(true);
    m_text->setMinimumSize(360, 180);
    applyThemeColour(m_text, session.ThemeColour);
    m_owner = new QLabel;
    m_owner->setObjectName(QStringLiteral("LOwner"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(7);
    form->addRow(QStringLiteral("日期："), m_date);
    form->addRow(QStringLiteral("主题："), m_subject);
    form->addRow(QStringLiteral("是否所有人都可见："), m_type);
    form->addRow(QStringLiteral("内容："), m_text);
    form->addRow(QString(), m_owner);

    QHBoxLayout* buttons = NewOkCancelRow(m_ok, m_cancel);
    m_delete = new QPushButton(QStringLiteral("删  除"));
    m_delete->setObjectName(QStringLiteral("BDelete"));
    m_viewAll = new QPushButton(QStringLiteral("查看所有"));
    m_viewAll->setObjectName(QStringLiteral("BViewAll"));
    for (QPushButton* b : {m_delete, m_viewAll}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    // After OK and Cancel, before the closing stretch.
    buttons->insertWidget(3, m_delete);
    buttons->insertWidget(4, m_viewAll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(form, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Each time focus enters the subject or the text, the preferred input method is switched on
    // for that widget.
    for (QWidget* e : {static_cast<QWidget*>(m_subject), static_cast<QWidget*>(m_text)})
        OnFocusIn(e, [e] { ActivatePreferredIme(e); });
    // Connected after the date edit got its start date, so construction itself triggers no load; a
    // later date change reloads with the same owner and opened subject.
    connect(m_date, &QDateEdit::dateChanged, this, [this] { load(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteNote(); });
    connect(m_viewAll, &QPushButton::clicked, this, [this] { viewAll(); });

    // load() comes last because it writes to every widget, the buttons included.
    load();
    m_subject->setFocus();
}

QString NoteDialog::dayText() const
{
    return m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void NoteDialog::load()
{
    std::optional<engine::Note> note;
    RunEngineAction(this, [&] {
        // When the read fails, note stays empty and the fields show an empty note.
        note = engine::LoadNote(m_session.connection(), Std(dayText()), Std(m_ownerId), Std(m_openedSubject));
    }, kReadFailed);
    const engine::Note shown = note.value_or(engine::Note{});
    m_owner->setText(QStringLiteral("填写人：") + Utf8(shown.UserName));
    m_subject->setText(Utf8(shown.NSubject));
    m_text->setPlainText(Utf8(shown.NMatter));
    // A note without a visibility, and a new one, count as public.
    const int type = m_type->findText(Utf8(shown.NType));
    m_type->setCurrentIndex(type >= 0 ? type : 0);

    // Read-only depends on the owner alone, so another user's card stays locked even on a date
    // where that user has no note.
    m_readOnly = Std(m_ownerId) != m_session.CurrentUser.UserId;
    m_date->setEnabled(!m_readOnly);
    m_type->setEnabled(!m_readOnly);
    m_subject->setReadOnly(m_readOnly);
    m_text->setReadOnly(m_readOnly);
    m_delete->setEnabled(!m_readOnly);
    m_ok->setEnabled(!m_readOnly);
}

void NoteDialog::confirm()
{
    if (m_readOnly) return;
    const std::string subject = Std(m_subject->text());
    const std::string text = Std(m_text->toPlainText());
    // A note deleted here and nothing typed since: the calendar still has to
    // learn of the delete.
    if (m_deleted && engine::IsBlank(subject) && engine::IsBlank(text)) {
        accept();
        return;
    }
    // CheckNote names the first missing field, and focus goes to it; any value other than Subject
    // is taken to mean the text.
    const engine::NoteCheck check = engine::CheckNote(subject, text);
    if (check.missing != engine::NoteField::None) {
        MessageService::information(this, Utf8(check.message));
        if (check.missing == engine::NoteField::Subject) m_subject->setFocus();
        else m_text->setFocus();
        return;
    }
    engine::Database& db = m_session.connection();
    const std::string day = Std(dayText());
    // Saving always uses the logged-in user, never m_ownerId; read-only mode already keeps other
    // owners' cards from reaching this point.
    const std::string& user = m_session.CurrentUser.UserId;
    bool exists = false;
    // A failed lookup or save returns without accepting, so the typed note stays on screen.
    if (!RunEngineAction(this, [&] { exists = engine::NoteExists(db, day, user, subject); })) return;
    // Declining the replace question keeps the card open, so another subject can be typed.
    if (exists && !MessageService::confirm(this, Utf8(engine::NoteReplaceQuestion))) return;
    if (!RunEngineAction(this, [&] { engine::SaveNote(db, day, user, subject, text, Std(m_type->currentText())); }))
        return;
    accept();
}

void NoteDialog::deleteNote()
{
    if (m_readOnly) return;
    const std::string subject = Std(m_subject->text());
    const std::string text = Std(m_text->toPlainText());
    // Deleting needs both fields filled, as saving does; otherwise nothing happens and no message
    // is shown.
    if (engine::CheckNote(subject, text).missing != engine::NoteField::None) return;
    if (!RunEngineAction(this, [&] {
            // The delete uses the subject as typed now, which can differ from the subject the card
            // was opened with.
            engine::DeleteNote(m_session.connection(), Std(dayText()), m_session.CurrentUser.UserId, subject);
        }, QStringLiteral("删除失败...")))
        return;
    // Set only after a successful delete; confirm() then accepts an empty card, so the caller
    // still refreshes.
    m_deleted = true;
    load();
}

void NoteDialog::viewAll()
{
    QDate date;
    QString subject;
    if (!ChooseNote(m_session, date, subject, this)) return;
    // The list holds the logged-in user's own notes.
    m_ownerId = Utf8(m_session.CurrentUser.UserId);
    // The chosen subject replaces the opened one, so later date changes load that note.
    m_openedSubject = subject;
    {
        // Blocks dateChanged, so load() does not run for the new date with the old subject; it
        // runs once, below.
        const QSignalBlocker quiet(m_date);
        // An invalid chosen date leaves the date edit as it was.
        if (date.isValid()) m_date->setDate(date);
    }
    load();
}

bool ShowNoteDialog(engine::Session& session, const QString& ownerId, const QString& subject, const QDate& date,
                    QWidget* parent)
{
    NoteDialog dialog(session, ownerId, subject, date, parent);
    // True only for Accepted, which comes from a save, or from a delete followed by an empty OK.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
