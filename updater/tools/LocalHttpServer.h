// A small HTTP server on 127.0.0.1 for the updater's tests and screenshots:
// answers GET requests with the files of one folder (404 for anything else),
// optionally slowly, in pieces, so that a download's progress can be seen.
// It runs on the thread that created it, inside that thread's event loop.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace ravelup {

class LocalHttpServer : public QObject {
public:
    explicit LocalHttpServer(const QString& folder, QObject* parent = nullptr) : QObject(parent), m_folder(folder)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    // Paths requested so far, in order ("/upgrade.rar").
    const QStringList& requests() const { return m_requests; }
    // Sends bodies in pieces of chunkBytes, one piece every intervalMs.
    void setSlow(int chunkBytes, int intervalMs)
    {
        m_chunk = chunkBytes;
        m_interval = intervalMs;
    }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString path = words.size() > 1 ? QString::fromUtf8(QByteArray::fromPercentEncoding(words.at(1))) : QString();
        m_requests.append(path);
        QFile file(QDir(m_folder).filePath(path.mid(1)));
        if (words.value(0) != "GET" || path.contains(QStringLiteral("..")) || !file.open(QIODevice::ReadOnly)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const QByteArray body = file.readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n");
        if (m_chunk <= 0) {
            socket->write(body);
            socket->disconnectFromHost();
            return;
        }
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QPointer<QTcpSocket> guarded(socket);
        connect(timer, &QTimer::timeout, socket, [guarded, timer, body, sent, this] {
            if (!guarded) return;
            guarded->write(body.mid(*sent, m_chunk));
            *sent += m_chunk;
            if (*sent >= body.size()) {
                timer->stop();
                guarded->disconnectFromHost();
            }
        });
        timer->start(m_interval);
    }

    QString m_folder;
    QTcpServer m_server;
    QStringList m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_chunk = 0;
    int m_interval = 0;
};

} // namespace ravelup
