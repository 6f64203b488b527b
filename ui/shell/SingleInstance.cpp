/*
 * Keeps one copy of the program per user over a QLocalServer. A new start first calls
 * signalRunningCopy, and only when nobody answers does it create a SingleInstance and listen. The
 * protocol is one text command per line, answered by one text line: request is the client side and
 * handleConnection the server side. onRaise, state and onCloseLogin are plain members that the
 * owner swaps as the program moves from start-up to login to the main window.
 */
#include "ui/shell/SingleInstance.h"

#include "engine/shell/InstanceName.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace ui {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Emitted for each batch of arrivals; handleConnection drains every pending connection each
    // time.
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::handleConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    // The updater computes the same name through the same engine rule.
    return QString::fromStdString(engine::InstanceServerName());
}

QString SingleInstance::request(const QString& command, const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return {};
    socket.write(command.toUtf8() + '\n');
    socket.waitForBytesWritten(timeoutMs); // may already be written by now
    // Reading stops at the first newline. Each wait gets the full timeout again, so a slow answer
    // can take longer than timeoutMs in total.
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
    return QString::fromUtf8(answer).trimmed();
}

bool SingleInstance::signalRunningCopy(const QString& name)
{
    return request(QStringLiteral("raise"), name) == QStringLiteral("ok");
}

bool SingleInstance::listen(const QString& name)
{
    if (m_server->listen(name)) return true;
    // A socket left behind by a copy that did not end cleanly answers nobody.
    QLocalSocket probe;
    probe.connectToServer(name);
    // A live copy answers within 500 ms, so listening is left to it.
    if (probe.waitForConnected(500)) return false;
    // Nobody answered, so the name belongs to a stale socket, which is removed before the second
    // try.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void SingleInstance::handleConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto answerLines = [this, socket] {
            while (socket->canReadLine()) {
                const QString command = QString::fromUtf8(socket->readLine()).trimmed();
                QString answer = QStringLiteral("unknown");
                if (command == QStringLiteral("raise")) {
                    if (onRaise) onRaise();
                    answer = QStringLiteral("ok");
                } else if (command == QStringLiteral("state")) {
                    answer = state ? state() : QStringLiteral("starting");
                } else if (command == QStringLiteral("close-login")) {
                    answer = QStringLiteral("ok");
                    // Answered first: closing the dialog may end this program.
                    socket->write(answer.toUtf8() + '\n');
                    socket->flush();
                    socket->waitForBytesWritten(1000);
                    if (onCloseLogin) onCloseLogin();
                    // The answer has already been written, so the common write below is skipped
                    // for this command.
                    continue;
                }
                socket->write(answer.toUtf8() + '\n');
                socket->flush();
            }
        };
        connect(socket, &QLocalSocket::readyRead, socket, answerLines);
        // Data may have arrived with the connection already.
        if (socket->bytesAvailable() > 0) answerLines();
    }
}

} // namespace ui
