// The details of one calendar day ("查看详细"): the day's calendar lines, each
// opening what lies behind it (the ledger lines of a total, the loans or open
// items falling due, or the note).
#pragma once
#include <QString>

class QWidget;

namespace engine {
class Session;
}

namespace ui {

// day: "yyyy-mm-dd". Modal; true when a note dialog opened from it ended with
// OK (the caller then renews the calendar's notes).
bool ShowDayDetails(engine::Session& session, const QString& day, QWidget* parent = nullptr);

} // namespace ui
