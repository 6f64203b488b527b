/*
 * Installs shipped files from a resource folder into the data folder once each, and keeps a list
 * file of every entry already handled. InstallShippedFiles reads the list and copies each unlisted
 * file only when no file of that name exists yet. It appends each handled entry and rewrites the
 * list through QSaveFile once at the end. Errors are gathered as lines in an optional string while
 * the remaining files go on.
 */
#include "ui/kit/ShippedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace ui {

namespace {

QStringList readList(const QString& path)
{
    QFile file(path);
    // A list that cannot be opened, such as on first use, reads as empty, so every file counts as
    // not yet installed.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

bool writeList(const QString& path, const QStringList& names)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("# Shipped files installed here once; a deleted one is not put back.\n");
    for (const QString& name : names) file.write(name.toUtf8() + '\n');
    // commit replaces the list only when every write succeeded, so a failed write leaves the
    // previous list in place.
    return file.commit();
}

void addError(QString* error, const QString& text)
{
    if (!error) return;
    // Reasons are joined one per line.
    if (!error->isEmpty()) *error += QLatin1Char('\n');
    *error += text;
}

} // namespace

QString ShippedFilesListName() { return QStringLiteral(".shipped-files"); }

int InstallShippedFiles(const QString& dataFolder, const QString& resourceFolder, const QStringList& fileNames,
                        const QString& subFolder, QString* error)
{
    const QString listPath = QDir(dataFolder).filePath(ShippedFilesListName());
    QStringList listed = readList(listPath);
    const QSet<QString> known(listed.cbegin(), listed.cend());
    const QDir target(subFolder.isEmpty() ? dataFolder : QDir(dataFolder).filePath(subFolder));
    int written = 0;
    bool listChanged = false;
    for (const QString& name : fileNames) {
        // Entries carry the subfolder, so "a.css" installed into "skin" is listed as "skin/a.css"
        // and does not block a same-named file in another folder.
        const QString entry = subFolder.isEmpty() ? name : subFolder + QLatin1Char('/') + name;
        if (known.contains(entry)) continue;
        const QString path = target.filePath(name);
        if (!QFileInfo::exists(path)) {
            QFile source(QDir(resourceFolder).filePath(name));
            QSaveFile out(path);
            // The target folder is created only after the source has opened; on any failure the
            // entry is not listed, so the next call tries again.
            if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(target.path()) || !out.open(QIODevice::WriteOnly)) {
                addError(error, QStringLiteral("无法写入文件：") + path);
                continue;
            }
            out.write(source.readAll());
            if (!out.commit()) {
                addError(error, QStringLiteral("无法写入文件：") + path);
                continue;
            }
            // The copy is made writable by its owner and readable by others, so the user can
            // change it.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
            ++written;
        }
        // Installed now, or already there (the user's own copy): either way
        // it is never installed again.
        listed << entry;
        listChanged = true;
    }
    // The list is rewritten only when an entry was added.
    if (listChanged && !writeList(listPath, listed)) addError(error, QStringLiteral("无法写入文件：") + listPath);
    return written;
}

} // namespace ui
