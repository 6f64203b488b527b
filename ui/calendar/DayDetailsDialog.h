// The details of one calendar day ("查看详细"): the day's calendar lines, each
// opening what lies behind it (the ledger lines of a total, the loans or open
// items falling due, or the note).
#pragma once
#include "engine/calendar/DayMessages.h"
#include "ui/kit/ListDialogFrame.h"

#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace engine {
class Session;
}

namespace ui {

// day: "yyyy-mm-dd". Modal; true when a note dialog opened from it ended with
// OK (the caller then renews the calendar's notes).
bool ShowDayDetails(engine::Session& session, const QString& day, QWidget* parent = nullptr);

// The dialog behind ShowDayDetails. "查看明细", a double click or Enter opens
// the current line; a note saved or deleted from it renews the calendar's
// notes and the list at once.
class DayDetailsDialog : public ListDialogFrame {
    Q_OBJECT
public:
    enum Column { ColDate, ColType, ColValue, ColOwner };

    DayDetailsDialog(engine::Session& session, const QString& day, QWidget* parent = nullptr);

    QLabel* dayLabel() const { return m_dayLabel; }
    // Whether a note dialog opened from here ended with OK.
    bool noteChanged() const { return m_noteChanged; }

private:
    void reload();
    void openCurrentLine();

    engine::Session& m_session;
    QString m_day;
    std::vector<engine::DayMessageLine> m_lines;
    QLabel* m_dayLabel = nullptr;
    bool m_noteChanged = false;
};

} // namespace ui
