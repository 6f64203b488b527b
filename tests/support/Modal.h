// Answering a modal dialog the code under test opens: the test says what to do
// with it before pressing the button that opens it. A dialog that does not
// open within the time allowed fails the test, and whatever modal window is
// open then is closed, so a test never hangs.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <type_traits>

namespace testsupport {

// Runs act on the modal window of type T once it is open; the window is
// rejected (a dialog) or closed (a modal sheet) afterwards if act left it open.
template <typename T>
void whenModal(std::function<void(T*)> act, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, clock, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
            if (dialog->isVisible()) {
                if constexpr (std::is_base_of_v<QDialog, T>) dialog->reject();
                else dialog->close();
            }
            return;
        }
        if (clock->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        else if (modal) modal->close();
        QTest::qFail(qPrintable(QStringLiteral("no %1 opened within %2 ms")
                                    .arg(QString::fromLatin1(T::staticMetaObject.className()))
                                    .arg(timeoutMs)),
                     __FILE__, __LINE__);
    });
    timer->start();
}

} // namespace testsupport
