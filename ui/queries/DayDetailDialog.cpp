/*
 * Shows one day's lines in a modal read-only dialog. ShowDayLines and ShowDayDueItems differ only
 * in which engine query supplies the lines. Each wraps its query in a lambda and passes it to
 * showDetail, which normalizes the day text, runs the query, reports any engine error and opens
 * the dialog only when lines came back. The dialog puts each line into the columns of its Column
 * enum, gives the footer a count and a sum of the amounts, and sizes itself to its columns.
 */
#include "ui/queries/DayDetailDialog.h"

#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace ui {

namespace {

// The order must match the nine values the constructor puts in each row, both hidden fields first.
std::vector<GridColumn> detailColumns()
{
    GridColumn linkman = GridColumn::text(QStringLiteral("Linkman"), QStringLiteral("客商"), 20);
    linkman.hidden = engine::EditionLevel <= 1;   // counterparties are kept from the next edition on
    return {GridColumn::hiddenField(QStringLiteral("RecordId")),
            GridColumn::hiddenField(QStringLiteral("Rtype")),
            GridColumn::date(QStringLiteral("Rdate"), QStringLiteral("日期"), 12),
            GridColumn::text(QStringLiteral("recordtype"), QStringLiteral("类型"), 18),
            GridColumn::money(QStringLiteral("Rmoney"), QStringLiteral("金额"), 10),
            GridColumn::text(QStringLiteral("username"), QStringLiteral("人员"), 10),
            GridColumn::text(QStringLiteral("ShortName"), QStringLiteral("帐户"), 12),
            GridColumn::text(QStringLiteral("remark"), QStringLiteral("备注"), 30),
            linkman};
}

// Reads the lines and shows them; false when there is nothing to show or
// they cannot be read (which is said).
bool showDetail(const QString& dayText, QWidget* parent, const std::function<std::vector<engine::DayLine>()>& read)
{
    std::vector<engine::DayLine> lines;
    QString day;
    try {
        // Normalizing inside the try means a day text the engine rejects is reported like a failed
        // read; the normalized text is used only for the heading.
        day = Utf8(engine::NormalizeDayText(Std(dayText)));
        lines = read();
    } catch (const engine::Error& e) {
        MessageService::information(parent, Utf8(e.what()));
        return false;
    }
    // No lines means no dialog and no message, only false.
    if (lines.empty()) return false;
    DayDetailDialog dialog(day, lines, parent);
    dialog.exec();
    return true;
}

} // namespace

DayDetailDialog::DayDetailDialog(const QString& day, const std::vector<engine::DayLine>& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FdayQueryMx"));
    setWindowTitle(QStringLiteral("查询明细"));
    setFont(ProgramFont());

    m_heading = new QLabel(day + QStringLiteral(" 明细"), this);
    m_heading->setObjectName(QStringLiteral("LTitle"));
    m_heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = m_heading->font();
    headingFont.setPointSize(14);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    m_model = new GridModel(detailColumns(), this);
    std::vector<QVariantList> values;
    values.reserve(lines.size());
    for (const auto& l : lines)
        values.push_back({Utf8(l.recordid), Utf8(l.Rtype), Utf8(l.Rdate), Utf8(l.recordtype), QVariant::fromValue(l.Rmoney),
                          Utf8(l.username), Utf8(l.ShortName), Utf8(l.remark), Utf8(l.Linkman)});
    m_model->setRows(values);
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFooterText(ColDate, QStringLiteral("合计："));
    // The count is worked out from the model each time the footer is drawn, e.g. "共12条记录" for
    // twelve lines.
    m_grid->setFooterFunction(ColType, [this] { return QStringLiteral("共%1条记录").arg(m_model->rowCount()); });
    m_grid->setFooterSum(ColAmount);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_heading);
    layout->addWidget(m_grid, 1);
    // Wide enough for every column, as far as the window it opens over (or
    // the screen) allows.
    int width = m_grid->verticalHeader()->sizeHint().width() + m_grid->frameWidth() * 2 +
                m_grid->verticalScrollBar()->sizeHint().width() + layout->contentsMargins().left() * 2;
    for (int column : m_grid->visibleColumns()) width += m_grid->columnWidth(column);
    // The available width is that of the parent's top-level window, else the screen's free width,
    // else 1280 when there is no screen.
    const int room = parent ? parent->window()->width() : (screen() ? screen()->availableGeometry().width() : 1280);
    // Keeps 40 pixels spare: columns needing 900 over an 800-pixel window give a width of 760,
    // always 360 high.
    resize(qMin(width, room - 40), 360);
}

bool ShowDayLines(engine::Session& session, const QString& dayText, const QString& personKey, engine::PersonTie tie,
                  const QString& prefix, QWidget* parent)
{
    // The by-reference captures last long enough because showDetail calls the lambda before it
    // returns.
    return showDetail(dayText, parent, [&] {
        return engine::DayLines(session.connection(), Std(dayText), Std(personKey), tie, Std(prefix), session.CurrentUser);
    });
}

bool ShowDayDueItems(engine::Session& session, const QString& dayText, const QString& personKey, const QString& prefix,
                     QWidget* parent)
{
    return showDetail(dayText, parent, [&] {
        // Same path as ShowDayLines, but the due-item query takes no person tie.
        return engine::DayDueItems(session.connection(), Std(dayText), Std(personKey), Std(prefix), session.CurrentUser);
    });
}

} // namespace ui
