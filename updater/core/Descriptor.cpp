/*
 * Parses one edition's section of the update descriptor into a Descriptor. It keeps every listed
 * file and records the first problem found with each one instead of dropping it. IsOffered then
 * decides whether the release applies to the installed version.
 */
#include "updater/core/Descriptor.h"

#include "engine/shell/SettingsFile.h"

#include <QHostAddress>
#include <algorithm>

namespace ravelup {

namespace {

// More would be a broken descriptor; the list stays readable.
constexpr int MaxFiles = 100;

// Only the literal name localhost or a loopback address literal counts; QHostAddress parses the
// text and does no name lookup.
bool IsLocalHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool IsSha256Hex(const QByteArray& text)
{
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

QString UrlProblem(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("地址无效：") + url.toString();
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https")) return {};
    if (scheme == QStringLiteral("http") && IsLocalHost(url.host())) return {};
    return QStringLiteral("只接受 https 地址：") + url.toString();
}

QString FileNameOfUrl(const QUrl& url)
{
    // The name is fully decoded, so an encoded slash or backslash in the last segment becomes
    // visible and the name is refused.
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        return {};
    return name;
}

Descriptor ReadDescriptor(const QString& path, const QString& edition)
{
    engine::SettingsFile file(path.toStdString());
    const std::string section = edition.toStdString();
    auto read = [&](const std::string& key) { return QString::fromStdString(file.readString(section, key)).trimmed(); };
    Descriptor d;
    d.version = read("filever");
    d.date = read("filedate");
    d.type = read("filetype");
    // A missing count means one file, a negative one gives no files, and a count above MaxFiles is
    // cut to MaxFiles.
    const int count = std::clamp(file.readInt(section, "filedcount", 1), 0, MaxFiles);
    for (int i = 1; i <= count; ++i) {
        const QString text = read("filename" + std::to_string(i));
        // An empty filenameN is skipped, so a file's index in d.files may be lower than its N.
        if (text.isEmpty()) continue;
        OfferedFile f;
        f.url = QUrl(text, QUrl::StrictMode);
        f.name = FileNameOfUrl(f.url);
        f.sha256 = read("filesha256" + std::to_string(i)).toLower().toLatin1();
        f.problem = UrlProblem(f.url);
        // The checks run in order and only the first problem is kept: address, then file name,
        // then checksum form.
        if (f.problem.isEmpty() && f.name.isEmpty()) f.problem = QStringLiteral("地址中没有文件名：") + text;
        if (f.problem.isEmpty() && !f.sha256.isEmpty() && !IsSha256Hex(f.sha256))
            f.problem = QStringLiteral("校验值不是 SHA-256：") + QString::fromLatin1(f.sha256);
        // A file with no usable name still gets a display name from the text after the last slash;
        // its problem is already set.
        if (f.name.isEmpty()) f.name = text.section(QLatin1Char('/'), -1);
        d.files.append(f);
    }
    return d;
}

bool IsOffered(const Descriptor& d, const QString& currentVersion)
{
    // Nothing is offered when the type is 1, when the version is empty, or when it equals the
    // installed one.
    if (d.type == QStringLiteral("1")) return false;
    return !d.version.isEmpty() && d.version != currentVersion;
}

} // namespace ravelup
