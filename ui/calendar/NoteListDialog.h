// NoteListDialog: the list of the logged-in user's notes ("记事本明细") with a
// quick search over subjects, or subjects and texts; choosing a row returns
// its date and subject.
#pragma once
#include "engine/calendar/Notepad.h"
#include "ui/kit/ListDialogFrame.h"

#include <QDate>
#include <QString>

#include <vector>

class QCheckBox;
class QLineEdit;

namespace ui {

class NoteListDialog : public ListDialogFrame {
    Q_OBJECT
public:
    NoteListDialog(std::vector<engine::Note> notes, QWidget* parent = nullptr);

    QLineEdit* searchEdit() const { return m_search; }
    QCheckBox* subjectsOnlyBox() const { return m_subjectsOnly; }
    // The rows the search lets through, in list order.
    const std::vector<engine::Note>& shownNotes() const { return m_shown; }
    // The note chosen ("选  择" or a double click); valid after Accepted.
    QDate chosenDate() const { return m_chosenDate; }
    QString chosenSubject() const { return m_chosenSubject; }

private:
    void search();
    void choose();

    std::vector<engine::Note> m_notes;
    std::vector<engine::Note> m_shown;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_subjectsOnly = nullptr;
    QDate m_chosenDate;
    QString m_chosenSubject;
};

} // namespace ui
