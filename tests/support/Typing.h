// Typing into the window kit's editors as a person does.
#pragma once
#include <QString>

class QLineEdit;
class QWidget;

namespace testsupport {

// Key presses for plain ASCII text; a committed input-method text otherwise
// (QTest cannot press keys for Chinese characters).
void typeText(QLineEdit* line, const QString& text);

// The line edit a person types into inside a grid cell editor (a combo box,
// a drop-down edit or a plain line edit); nullptr for any other editor.
QLineEdit* editorLine(QWidget* editor);

} // namespace testsupport
