/*
 * Types into grid editors: typeIntoCell opens the cell's editor, finds the line edit inside
 * through editorLine, clears it and types through typeText, then presses Return and waits for the
 * editor to close.
 */
#include "support/Typing.h"

#include "ui/kit/DataGrid.h"
#include "ui/kit/GridEditors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QtTest>

namespace testsupport {

void typeText(QLineEdit* line, const QString& text)
{
    bool ascii = true;
    // A single character at or above 0x80 sends the whole text through insert instead of key
    // presses.
    for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii) QTest::keyClicks(line, text);
    else line->insert(text);
}

QLineEdit* editorLine(QWidget* editor)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
    if (auto* drop = qobject_cast<ui::DropDownEdit*>(editor)) return drop->lineEdit();
    return qobject_cast<QLineEdit*>(editor);
}

void typeIntoCell(ui::DataGrid* grid, int row, int column, const QString& text)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    QWidget* editor = grid->activeEditor();
    QVERIFY2(editor, "the cell has no editor");
    QLineEdit* line = editorLine(editor);
    QVERIFY2(line, "the cell's editor takes no typing");
    line->selectAll();
    line->del();
    // Empty text leaves the cell cleared.
    if (!text.isEmpty()) typeText(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_VERIFY(grid->activeEditor() == nullptr);
}

} // namespace testsupport
