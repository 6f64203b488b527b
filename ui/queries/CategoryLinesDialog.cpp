/*
 * Shows, in a modal read-only dialog, the income or expense lines booked on one category, and
 * fetches them for ShowCategoryLines. ShowCategoryLines queries the engine with the statistics
 * filter and the session's user, and builds the dialog only when lines came back. The constructor
 * turns each line into a row whose value order matches both lineColumns and the Column enum.
 * Printing and export work on the same grid; the printout carries the blue heading and the grid's
 * footer texts.
 */
#include "ui/queries/CategoryLinesDialog.h"

#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DetailGrid.h"
#include "ui/kit/ExportGridToFile.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The column order must match the Column enum and the eight values the constructor puts in each
// row; only the titles change with income.
std::vector<GridColumn> lineColumns(bool income)
{
    // The literals are UTF-8 bytes given as char pointers, so they are decoded with fromUtf8.
    auto title = [income](const char* expense, const char* earning) { return QString::fromUtf8(income ? earning : expense); };
    GridColumn linkman = GridColumn::text(QStringLiteral("Linkman"), QStringLiteral("客商名称"), 20);
    // Counterparties are kept from the second edition on.
    linkman.hidden = engine::EditionLevel <= 1;
    return {GridColumn::hiddenField(QStringLiteral("Rtype")),
            GridColumn::date(QStringLiteral("Rdate"), QStringLiteral("日期"), 16),
            GridColumn::text(QStringLiteral("recordtype"), title("支出类型", "收入类型"), 20),
            GridColumn::money(QStringLiteral("Rmoney"), title("支出金额", "收入金额"), 16),
            GridColumn::text(QStringLiteral("ShortName"), title("支出帐户", "收入帐户"), 16),
            GridColumn::text(QStringLiteral("username"), title("支出人", "收入人"), 16),
            GridColumn::text(QStringLiteral("remark"), QStringLiteral("备  注"), 30),
            linkman};
}

} // namespace

CategoryLinesDialog::CategoryLinesDialog(const std::vector<engine::CategoryLine>& lines, const QString& caption,
                                         const QString& from, const QString& to, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FDataQueryMx"));
    setWindowTitle(QStringLiteral("查询明细"));
    setFont(ProgramFont());
    // Only the first line's Rtype sets the kind: "SRH" gives income wording, and an empty list
    // gives expense wording.
    const bool income = !lines.empty() && lines.front().Rtype == "SRH";

    m_heading = new QLabel((income ? QStringLiteral("收入类型：") : QStringLiteral("支出类型：")) + caption +
                               QStringLiteral("，从") + from + QStringLiteral("到") + to + QStringLiteral("的查询明细"),
                           this);
    m_heading->setObjectName(QStringLiteral("LHeading"));
    QPalette palette = m_heading->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    m_heading->setPalette(palette);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    m_model = new GridModel(lineColumns(income), this);
    std::vector<QVariantList> values;
    values.reserve(lines.size());
    for (const auto& l : lines)
        values.push_back({Utf8(l.Rtype), Utf8(l.Rdate), Utf8(l.recordtype), QVariant::fromValue(l.Rmoney),
                          Utf8(l.ShortName), Utf8(l.username), Utf8(l.remark), Utf8(l.Linkman)});
    m_model->setRows(values);
    m_grid = NewDetailGrid(this, m_model, ColDate, ColType, ColAmount);

    auto* print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("BPrint"));
    auto* exportButton = new QPushButton(QStringLiteral("导出Exce"), this);
    exportButton->setObjectName(QStringLiteral("BExport"));
    // Inside a QDialog, push buttons are auto-default, so without this Enter would press one of
    // them.
    for (QPushButton* b : {print, exportButton}) b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] {
        // Prints in landscape with the heading text as the title line and the grid's footer texts
        // under the rows.
        PreviewGrid(this, m_grid, windowTitle(), m_heading->text(), QPageLayout::Landscape, m_grid->footerTexts());
    });
    connect(exportButton, &QPushButton::clicked, this, [this] { ExportGridToFile(this, m_grid, windowTitle()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_heading, 1);
    buttons->addWidget(print);
    buttons->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    FitDialogToGrid(this, m_grid, 380);
}

bool ShowCategoryLines(engine::Session& session, const engine::StatisticsFilter& filter, const QString& typeId,
                       const QString& caption, QWidget* parent)
{
    std::vector<engine::CategoryLine> lines;
    try {
        // A query that throws is reported to the user and counts as not opened.
        lines = engine::QueryCategoryLines(session.connection(), filter, Std(typeId), session.CurrentUser);
    } catch (const engine::Error& e) {
        MessageService::information(parent, Utf8(e.what()));
        return false;
    }
    // A category with no lines of its own returns false without showing anything.
    if (lines.empty()) return false;
    CategoryLinesDialog dialog(lines, caption, Utf8(filter.from), Utf8(filter.to), parent);
    dialog.exec();
    return true;
}

} // namespace ui
