// The grid of a detail dialog (the lines behind a row of a query window):
// read-only rows, whole rows marked, and under them "合计:", the number of
// lines ("共N条记录") and the sum of the amounts; and the dialog's width to
// show every column.
#pragma once

class QDialog;

namespace ui {

class DataGrid;
class GridModel;

// A grid named "DBGrid1" over model (made read-only) with the footer
// "合计:" under labelColumn, "共N条记录" under countColumn and the sum under
// sumColumn.
DataGrid* NewDetailGrid(QDialog* dialog, GridModel* model, int labelColumn, int countColumn, int sumColumn);

// Makes the dialog wide enough for every shown column of grid, as far as the
// window it opens over (or the screen) allows, and height pixels high.
void FitDialogToGrid(QDialog* dialog, DataGrid* grid, int height);

} // namespace ui
