// Typing into the window kit's editors as a person does.
#pragma once
#include <QString>

class QLineEdit;
class QWidget;

namespace ui {
class DataGrid;
}

namespace testsupport {

// Key presses for plain ASCII text; a committed input-method text otherwise
// (QTest cannot press keys for Chinese characters).
void typeText(QLineEdit* line, const QString& text);

// The line edit a person types into inside a grid cell editor (a combo box,
// a drop-down edit or a plain line edit); nullptr for any other editor.
QLineEdit* editorLine(QWidget* editor);

// Opens the editor of the grid's cell as F2 does, types text over its content
// and presses Enter; fails the test when the cell has no editor to type into
// or the editor stays open.
void typeIntoCell(ui::DataGrid* grid, int row, int column, const QString& text);

} // namespace testsupport
