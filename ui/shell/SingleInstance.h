// One running copy per user: the first copy listens on a local socket named
// after the application title and the user; a second start asks it to restore
// and raise its window and then ends silently. The same socket answers the
// updater's questions: "state" ("starting", "login" or "main") and
// "close-login" (close the login dialog so that an update can be installed).
// The socket is reachable only by the same user.
#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace ui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverName();
    // Asks a running copy to come to the front; true when one answered.
    static bool signalRunningCopy(const QString& name = serverName());
    // Sends one request to a running copy and returns its answer ("" if none).
    static QString request(const QString& command, const QString& name = serverName(), int timeoutMs = 2000);

    // Starts listening; false when another copy already listens.
    bool listen(const QString& name = serverName());

    std::function<void()> onRaise;
    std::function<QString()> state = [] { return QStringLiteral("starting"); };
    std::function<void()> onCloseLogin;

private:
    void handleConnection();
    QLocalServer* m_server;
};

} // namespace ui
