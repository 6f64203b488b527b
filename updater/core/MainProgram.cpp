/*
 * Talks to the running main program over its local socket. AskMainProgram sends one newline-ended
 * command and waits in a nested event loop for a newline-ended answer. WaitForMainProgramToEnd
 * repeats the "state" question until the answer is empty.
 */
#include "updater/core/MainProgram.h"

#include "engine/shell/InstanceName.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace ravelup {

QString AskMainProgram(const QString& command, int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray answer;
    bool connected = false;
    // The command is written only once the connection exists. The flag separates "no program" from
    // "program gave no answer".
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] {
        connected = true;
        socket.write(command.toUtf8() + '\n');
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        // The loop ends at the first full line, an error, a disconnect or the timeout, whichever
        // comes first.
        if (answer.contains('\n')) loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Asynchronous, with an event loop: the program answering may live in
    // this very process (tests), and a dialog stays painted meanwhile.
    socket.connectToServer(QString::fromStdString(engine::InstanceServerName()));
    loop.exec();
    // A failed connection gives an empty answer. A connection with no answer before the timeout
    // also gives empty after trimming.
    if (!connected) return {};
    return QString::fromUtf8(answer).trimmed();
}

bool WaitForMainProgramToEnd(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Each round costs up to 500 ms of asking plus a 100 ms pause. The deadline is checked only
    // after a non-empty answer, so a 5000 ms wait can run about one round longer.
    while (!AskMainProgram(QStringLiteral("state"), 500).isEmpty()) {
        if (deadline.hasExpired()) return false;
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

} // namespace ravelup
