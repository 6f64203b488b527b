/*
 * Makes the read-only grid of a detail dialog with its footer, and widens the dialog to fit that
 * grid's columns. FitDialogToGrid sums the current column widths, so it gives a useful width only
 * once the grid's columns have their widths.
 */
#include "ui/kit/DetailGrid.h"

#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QDialog>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>

namespace ui {

DataGrid* NewDetailGrid(QDialog* dialog, GridModel* model, int labelColumn, int countColumn, int sumColumn)
{
    model->setReadOnly(true);
    auto* grid = new DataGrid(dialog);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFooterText(labelColumn, QStringLiteral("合计:"));
    // The lambda calls rowCount each time the footer function runs, so the count is not fixed when
    // the grid is built.
    grid->setFooterFunction(countColumn, [model] { return QStringLiteral("共%1条记录").arg(model->rowCount()); });
    grid->setFooterSum(sumColumn);
    return grid;
}

void FitDialogToGrid(QDialog* dialog, DataGrid* grid, int height)
{
    // Only the left margin is read; it is counted twice, for the two sides.
    const int margins = dialog->layout() ? dialog->layout()->contentsMargins().left() * 2 : 0;
    int width = grid->verticalHeader()->sizeHint().width() + grid->frameWidth() * 2 +
                grid->verticalScrollBar()->sizeHint().width() + margins;
    for (int column : grid->visibleColumns()) width += grid->columnWidth(column);
    QWidget* owner = dialog->parentWidget();
    const int room = owner ? owner->window()->width()
                           : (dialog->screen() ? dialog->screen()->availableGeometry().width() : 1280);
    // 40 pixels of the room stay free. With 767 pixels wanted and an 800-pixel-wide owner window,
    // the dialog gets 760.
    dialog->resize(qMin(width, room - 40), height);
}

} // namespace ui
