/*
 * Fetches one URL into a save file while a local event loop runs. Each chunk is written as it
 * arrives, and only the first error is kept. The file is committed only when no error was found.
 */
#include "updater/core/Downloader.h"

#include "updater/core/Descriptor.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace ravelup {

Downloader::Downloader(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Never from https down to http on a redirect.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QString Downloader::fetch(const QUrl& url, const QString& target, qint64 maxBytes)
{
    if (const QString problem = UrlProblem(url); !problem.isEmpty()) return problem;
    // The save file writes elsewhere until commit, so a failed download leaves any existing target
    // untouched.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("无法写入文件：") + target + QStringLiteral("\n") + file.errorString();

    QNetworkRequest request(url);
    request.setTransferTimeout(m_stallMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    QString error;
    qint64 received = 0;
    // Counts and writes whatever is buffered, and past maxBytes aborts the reply. Example: with
    // maxBytes 1000 and chunks of 600 and 500, the second chunk aborts the reply and is not
    // written.
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (maxBytes >= 0 && received > maxBytes && error.isEmpty()) {
            error = QStringLiteral("文件超过 %1 字节").arg(maxBytes);
            reply->abort();
            return;
        }
        if (!chunk.isEmpty() && file.write(chunk) != chunk.size() && error.isEmpty())
            error = QStringLiteral("无法写入文件：") + target + QStringLiteral("\n") + file.errorString();
    };
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, drain);
    connect(reply, &QNetworkReply::downloadProgress, this, &Downloader::progress);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so the loop runs only
    // otherwise. The drain after it takes any bytes left in the buffer.
    if (!reply->isFinished()) loop.exec();
    drain();

    if (error.isEmpty() && reply->error() != QNetworkReply::NoError) error = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP status was given, which is not treated as failure.
    if (error.isEmpty() && status != 0 && status != 200) error = QStringLiteral("服务器回答 %1").arg(status);
    // reply->url() is the address after redirects, so the final address must pass the same rule as
    // the first.
    if (error.isEmpty() && UrlProblem(reply->url()).size()) error = UrlProblem(reply->url());
    reply->deleteLater();
    if (!error.isEmpty()) {
        file.cancelWriting();
        return QStringLiteral("下载失败：") + url.toString() + QStringLiteral("\n") + error;
    }
    if (!file.commit()) return QStringLiteral("无法写入文件：") + target + QStringLiteral("\n") + file.errorString();
    return {};
}

} // namespace ravelup
