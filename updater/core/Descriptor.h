// The update descriptor: an ini text on the download server ("upgrade.rar"
// under the server's base URL) with one section per edition:
//   filever      version offered
//   filedate     date text shown in the list
//   filetype     "1" marks a release that installations do not take
//   filedcount   number of files (default 1)
//   filenameN    full URL of file N
//   filesha256N  optional SHA-256 (hex) of file N; when given, a file whose
//                checksum differs is not installed
// Addresses must be https; plain http is accepted only for the local machine,
// since whatever is fetched becomes the program.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace ravelup {

struct OfferedFile {
    QString name;        // last segment of the URL's path
    QUrl url;
    QByteArray sha256;   // lower-case hex, empty when the descriptor gives none
    QString problem;     // why the file cannot be taken; empty when it can
};

struct Descriptor {
    QString version;
    QString date;
    QString type;
    QList<OfferedFile> files;
};

// Reads the section of edition from the descriptor file at path.
Descriptor ReadDescriptor(const QString& path, const QString& edition);

// Whether an installation at currentVersion is offered this release.
bool IsOffered(const Descriptor& d, const QString& currentVersion);

// Empty when url may be fetched; otherwise why not.
QString UrlProblem(const QUrl& url);

// The file name a URL is saved and installed under: the last segment of its
// path. Empty when that is no plain file name.
QString FileNameOfUrl(const QUrl& url);

} // namespace ravelup
