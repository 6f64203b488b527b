// NoteDialog: the note card ("记事本"), a modal dialog on one dated note of a
// user. It shows the note of its date, owner and subject and reloads whenever
// the date changes; the logged-in user saves and deletes notes of his own,
// and another user's note is only shown. The rules (required fields, the
// replace of a note of the same subject, the calendar line of a deleted note)
// are the engine's (engine/calendar/Notepad.h).
#pragma once
#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class NoteDialog : public QDialog {
    Q_OBJECT
public:
    NoteDialog(engine::Session& session, const QString& ownerId, const QString& subject, const QDate& date,
               QWidget* parent = nullptr);

    QDateEdit* dateEdit() const { return m_date; }
    QLineEdit* subjectEdit() const { return m_subject; }
    QComboBox* typeBox() const { return m_type; }
    QPlainTextEdit* textEdit() const { return m_text; }
    QLabel* ownerLabel() const { return m_owner; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* viewAllButton() const { return m_viewAll; }
    // Whether the note shown belongs to somebody else (nothing can be changed).
    bool isReadOnly() const { return m_readOnly; }

private:
    QString dayText() const;
    void load();
    void confirm();
    void deleteNote();
    void viewAll();

    engine::Session& m_session;
    QString m_ownerId;
    QString m_openedSubject;
    bool m_deleted = false;
    bool m_readOnly = false;

    QDateEdit* m_date = nullptr;
    QLineEdit* m_subject = nullptr;
    QComboBox* m_type = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_owner = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_viewAll = nullptr;
};

} // namespace ui
