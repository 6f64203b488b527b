/*
 * Shows the calendar's festivals in a list dialog, read from the engine through the session's
 * connection, with the current festival's hidden description in a read-only memo below. Adding
 * goes through the festival card and deleting goes through the engine. Each success reloads the
 * whole list and reselects a row, so m_festivals and the grid rows stay in step index for index.
 * The changes reach the engine at once, so they stay even when the dialog is then closed with "取
 * 消(&C)".
 */
#include "ui/calendar/FestivalSettingsDialog.h"

#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/calendar/FestivalDialogs.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The column order matches the Column enum, so ColMatter (3) reads the hidden FMatter field for
// the memo.
std::vector<GridColumn> festivalColumns()
{
    return {GridColumn::text(QStringLiteral("FDate"), QStringLiteral("日期"), 12),
            GridColumn::text(QStringLiteral("FLunar"), QStringLiteral("阴历/阳历"), 16),
            GridColumn::text(QStringLiteral("FSubject"), QStringLiteral("节日"), 20),
            GridColumn::hiddenField(QStringLiteral("FMatter"))};
}

} // namespace

FestivalSettingsDialog::FestivalSettingsDialog(engine::Session& session, QWidget* parent)
    : ListDialogFrame(festivalColumns(), parent), m_session(session)
{
    setObjectName(QStringLiteral("FEspecialDay"));
    setWindowTitle(QStringLiteral("节日设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* below = new QWidget(this);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    belowLayout->addWidget(new QLabel(QStringLiteral("节日描述："), below));
    m_description = new QPlainTextEdit(below);
    m_description->setObjectName(QStringLiteral("Memo1"));
    m_description->setReadOnly(true);
    // The memo is four text lines tall plus 12 pixels for its frame and margins.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 4 + 12);
    belowLayout->addWidget(m_description);
    addBelow(below);

    addButton(QStringLiteral("删除(&D)"), QStringLiteral("BDelete"), [this] { deleteFestival(); });
    addButton(QStringLiteral("增加(&S)"), QStringLiteral("BAdd"), [this] { addFestival(); });
    addButton(QStringLiteral("确 定(&S)"), QStringLiteral("BOk"), [this] { accept(); }, true);
    addButton(QStringLiteral("取 消(&C)"), QStringLiteral("BCancel"), [this] { reject(); });

    // Row -1 (no current row) clears the memo instead of reading a row.
    setCurrentRowChanged([this](int row) {
        m_description->setPlainText(row >= 0 ? model()->text(row, ColMatter) : QString());
    });
    reload(0);
    fitToColumns(560);
}

void FestivalSettingsDialog::reload(int current)
{
    // On an engine error the message is shown and the list is emptied, so the grid shows no rows
    // rather than stale ones.
    try {
        m_festivals = engine::ListFestivals(m_session.connection());
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        m_festivals.clear();
    }
    std::vector<QVariantList> rows;
    rows.reserve(m_festivals.size());
    for (const auto& f : m_festivals)
        rows.push_back({Utf8(f.FDate), Utf8(f.FLunar), Utf8(f.FSubject), Utf8(f.FMatter)});
    setRows(rows, current);
}

void FestivalSettingsDialog::addFestival()
{
    // The argument is the size before reloading: with 5 festivals row 5 is selected, the new sixth
    // one if the engine lists it last.
    if (!ShowFestivalCard(m_session, this)) return;
    // The new festival is the last one.
    reload(static_cast<int>(m_festivals.size()));
}

void FestivalSettingsDialog::deleteFestival()
{
    const int row = currentRow();
    // Guards against no selection (-1) and against a row the vector does not hold.
    if (row < 0 || row >= static_cast<int>(m_festivals.size())) return;
    if (!MessageService::askYesNo(this, QStringLiteral("确实要删除当前节日吗？"))) return;
    const engine::Festival festival = m_festivals[static_cast<std::size_t>(row)];
    // The engine deletes by date and lunar/solar kind; the list is reloaded and the same row index
    // reselected only when the action reports success.
    if (RunEngineAction(this, [&] { engine::DeleteFestival(m_session.connection(), festival.FDate, festival.FLunar); },
                        QStringLiteral("删除失败...")))
        reload(row);
}

bool ShowFestivalSettings(engine::Session& session, QWidget* parent)
{
    FestivalSettingsDialog dialog(session, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
