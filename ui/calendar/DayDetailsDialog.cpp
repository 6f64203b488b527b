/*
 * Builds the day-details list for one day. The constructor lays out the grid with the day label
 * and two buttons. reload asks the engine for the day's message lines and turns each into a grid
 * row. openCurrentLine maps the current line to what it opens: ledger lines, due items or a note
 * dialog. After a note ends with OK, it rebuilds the calendar's notes and reloads. ShowDayDetails
 * runs the dialog modally and hands back whether a note changed.
 */
#include "ui/calendar/DayDetailsDialog.h"

#include "engine/Error.h"
#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/Session.h"
#include "ui/calendar/NoteDialogs.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"
#include "ui/queries/DayDetailDialog.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace ui {

namespace {

std::vector<GridColumn> dayColumns()
{
    // The four columns follow the Column enum order; date and owner are hidden but still carried
    // in each row for openCurrentLine.
    return {GridColumn::hiddenField(QStringLiteral("MDate")),
            GridColumn::text(QStringLiteral("MType"), QStringLiteral("类型"), 40),
            GridColumn::money(QStringLiteral("MValue"), QStringLiteral("金额"), 20),
            GridColumn::hiddenField(QStringLiteral("UserId"))};
}

} // namespace

DayDetailsDialog::DayDetailsDialog(engine::Session& session, const QString& day, QWidget* parent)
    : ListDialogFrame(dayColumns(), parent), m_session(session), m_day(day.trimmed())
{
    setObjectName(QStringLiteral("FSeeCalAll"));
    setWindowTitle(QStringLiteral("查看详细"));

    m_dayLabel = new QLabel(QStringLiteral("日期：") + m_day, this);
    m_dayLabel->setObjectName(QStringLiteral("LDate"));
    addAbove(m_dayLabel);
    addButton(QStringLiteral("查看明细"), QStringLiteral("BViewDetail"), [this] { openCurrentLine(); }, true);
    addButton(QStringLiteral("返  回"), QStringLiteral("BBack"), [this] { reject(); });
    setRowAction([this] { openCurrentLine(); });
    reload();
    fitToColumns(320);
}

void DayDetailsDialog::reload()
{
    // The selection is kept across a reload, clamped to row 0 when nothing was selected
    // (currentRow -1).
    const int current = std::max(currentRow(), 0);
    try {
        m_lines = engine::DayMessageLines(m_session.connection(), Std(m_day));
    } catch (const engine::Error& e) {
        // On an engine error the user is told and the list is emptied rather than left showing
        // lines of an earlier load.
        MessageService::information(this, Utf8(e.what()));
        m_lines.clear();
    }
    std::vector<QVariantList> rows;
    rows.reserve(m_lines.size());
    for (const auto& l : m_lines)
        rows.push_back({Utf8(l.MDate), Utf8(l.MType), l.MValue ? QVariant::fromValue(*l.MValue) : QVariant(),
                        Utf8(l.UserId)});
    setRows(rows, current);
}

void DayDetailsDialog::openCurrentLine()
{
    const int row = currentRow();
    // Grid rows map one to one onto m_lines by index; this also guards an empty list.
    if (row < 0 || row >= static_cast<int>(m_lines.size())) return;
    const engine::DayMessageLine line = m_lines[static_cast<std::size_t>(row)];
    const engine::DayLineTarget target = engine::DayLineTargetOf(line);
    const QString person = Utf8(engine::DayDetailsPersonKey(m_session.CurrentUser));
    switch (target.opens) {
    case engine::DayLineOpens::LedgerLines:
        ShowDayLines(m_session, Utf8(line.MDate), person, engine::PersonTie::LinePerson, Utf8(target.prefix), this);
        break;
    case engine::DayLineOpens::DueItems:
        ShowDayDueItems(m_session, Utf8(line.MDate), person, Utf8(target.prefix), this);
        break;
    case engine::DayLineOpens::Note: {
        const QDate date = QDate::fromString(Utf8(line.MDate), QStringLiteral("yyyy-MM-dd"));
        // ShowNoteDialog returns false unless the note dialog ended with OK; then nothing is
        // rebuilt or reloaded.
        if (!ShowNoteDialog(m_session, Utf8(line.UserId), Utf8(line.MType), date, this)) break;
        // Remembered for the caller, whatever later notes end with.
        m_noteChanged = true;
        try {
            engine::RebuildCalendarMessages(m_session, engine::CalendarRebuild::NotesOnly);
        } catch (const engine::Error& e) {
            // A failed rebuild is only reported; the list is still reloaded below.
            MessageService::information(this, Utf8(e.what()));
        }
        reload();
        break;
    }
    case engine::DayLineOpens::Nothing: break;
    }
}

bool ShowDayDetails(engine::Session& session, const QString& day, QWidget* parent)
{
    DayDetailsDialog dialog(session, day, parent);
    dialog.exec();
    return dialog.noteChanged();
}

} // namespace ui
