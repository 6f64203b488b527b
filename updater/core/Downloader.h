// Downloads one URL into a file on the caller's thread: a local event loop
// runs while the transfer goes on, so a dialog stays responsive and its
// progress bar moves (progress() carries the bytes received and the total, or
// -1 when the server does not say). The target file is written beside itself
// and renamed into place only when the transfer is complete.
#pragma once
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace ravelup {

class Downloader : public QObject {
    Q_OBJECT
public:
    explicit Downloader(QObject* parent = nullptr);

    // Empty on success, otherwise the reason the file is not there. A body
    // larger than maxBytes (when not negative) is refused.
    QString fetch(const QUrl& url, const QString& target, qint64 maxBytes = -1);
    // A transfer that stalls this long fails.
    void setStallTimeoutMs(int ms) { m_stallMs = ms; }

signals:
    void progress(qint64 received, qint64 total);

private:
    QNetworkAccessManager* m_network;
    int m_stallMs = 30000;
};

} // namespace ravelup
