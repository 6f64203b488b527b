// ExportGridToFile: the export command of the query windows. Asks for a file
// ("Excel 工作表(*.xlsx)"), writes what the grid shows (the titles of the shown
// columns in row 1, then every shown row in the order on screen, amounts as
// numbers) and reports the outcome. Hidden columns (record keys and the like)
// are left out; the grid's current cell is not moved.
#pragma once
#include "engine/output/XlsxExport.h"

#include <QString>

class QTableView;
class QWidget;

namespace ui {

// What the grid shows, as a table for the spreadsheet writer. Money columns (by
// the model's column type, or cells holding engine::Money) and number columns
// become numbers; everything else is the cell's shown text.
engine::ExportTable GridExportTable(const QTableView* grid);

// The whole command: file dialog, export with a progress dialog for long lists,
// message. Returns true when the file was written.
bool ExportGridToFile(QWidget* parent, QTableView* grid, const QString& defaultName);

// Writes the grid to the given file without asking; lists of 10,000 rows and
// more show a progress dialog that can cancel. Returns the number of rows
// written, or -1 when cancelled (no file is written then). Throws engine::Error
// when the file cannot be written.
int WriteGridToXlsx(QWidget* parent, const QTableView* grid, const QString& path, const QString& sheetName);

} // namespace ui
