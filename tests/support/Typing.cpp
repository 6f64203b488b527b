#include "support/Typing.h"

#include "ui/kit/GridEditors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace testsupport {

void typeText(QLineEdit* line, const QString& text)
{
    bool ascii = true;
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

} // namespace testsupport
