// The notepad: the note dialog ("记事本") that edits one dated note of a user,
// and the list dialog ("记事本明细") of the user's notes with a quick search.
// A note is identified by its date, its owner and its subject.
#pragma once
#include <QDate>
#include <QString>

class QWidget;

namespace engine {
class Session;
}

namespace ui {

// Opens the note (date, owner, subject) modally; a subject that matches no
// note ("***") starts an empty note of that date. Another user's note opens
// read-only. True when the dialog ended with OK (a note was saved, or one was
// deleted and the fields left empty); the caller then renews the calendar's
// notes.
bool ShowNoteDialog(engine::Session& session, const QString& ownerId, const QString& subject, const QDate& date,
                    QWidget* parent = nullptr);

// The logged-in user's notes in the list dialog. False at once, showing
// nothing, when the user has no notes; true with the chosen note's date and
// subject when the user chose one.
bool ChooseNote(engine::Session& session, QDate& date, QString& subject, QWidget* parent = nullptr);

} // namespace ui
