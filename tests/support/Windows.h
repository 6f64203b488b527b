// Removing what a window test left open, so that the next test starts with
// no window of its own kind on screen.
#pragma once
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace testsupport {

// Deletes every top-level window of type T (a test's windows live over its own
// data folder, which is gone once the test ends).
template <typename T>
void deleteOpenWindows()
{
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<T*>(w)) open << w;
    for (const auto& w : open) delete w.data();
}

// How many top-level windows carry that name (open-or-raise must make one).
inline int openWindowsNamed(const QString& name)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) ++n;
    return n;
}

} // namespace testsupport
