/*
 * Puts downloaded files into place: InstallFile copies one file, InstallFolder copies a tree
 * through it, and ExtractZip unpacks an archive. Every write goes through a save file, so a target
 * is replaced only by a complete copy. ExtractZip checks all entries before writing any, and
 * refuses the whole archive on an unsafe path or a link.
 */
#include "updater/core/Install.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <vector>

namespace ravelup {

namespace {

// Maps Unix mode bits to Qt permissions, with the owner bits setting both the Owner and User
// flags. Example: 0644 gives the owner read and write, and gives group and others read.
QFileDevice::Permissions PermissionsOfMode(int mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0020) p |= QFileDevice::WriteGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0002) p |= QFileDevice::WriteOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    return p;
}

// Writes data (read in pieces from source) to target through a save file.
QString WriteReplacing(QIODevice& source, const QString& target, QFileDevice::Permissions permissions)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("无法写入：") + target + QStringLiteral("\n") + out.errorString();
    // Copies in 64 KiB pieces, so a large file is never held in memory whole.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return QStringLiteral("无法读取：") + source.errorString();
        }
        if (n == 0) break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return QStringLiteral("无法写入：") + target + QStringLiteral("\n") + out.errorString();
        }
    }
    // Permissions are set before commit, so the file appears in place with them already applied.
    out.setPermissions(permissions);
    if (!out.commit()) return QStringLiteral("无法写入：") + target + QStringLiteral("\n") + out.errorString();
    return {};
}

struct ZipCloser {
    // The archive is only read, so it is closed with discard rather than written back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// An entry's name as a safe relative path, or "" when the entry is refused.
QString SafeEntryPath(const char* raw)
{
    const QString name = QString::fromUtf8(raw);
    // Absolute paths, backslashes and NUL characters are refused outright.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    // "C:" and the like: absolute on another system.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) return {};
    // Any . or .. part is refused; empty parts from doubled or trailing slashes are skipped, so
    // a/b/ stays a folder entry.
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QStringLiteral("..") || part == QStringLiteral(".")) return {};
    return name;
}

} // namespace

QString InstallFile(const QString& source, const QString& target, int mode)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取：") + source + QStringLiteral("\n") + in.errorString();
    const QFileInfo existing(target);
    const QFileDevice::Permissions permissions =
        existing.exists() ? QFile::permissions(target) : PermissionsOfMode(mode ? mode : 0644);
    return WriteReplacing(in, target, permissions);
}

QString InstallFolder(const QString& sourceFolder, const QString& targetFolder)
{
    // Hidden files are included, every subfolder is walked, and symbolic links are left out.
    QDirIterator it(sourceFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    const QDir source(sourceFolder);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        const QString target = QDir(targetFolder).filePath(relative);
        if (!QDir().mkpath(QFileInfo(target).path())) return QStringLiteral("无法创建文件夹：") + QFileInfo(target).path();
        // Only the owner's execute bit is carried over, as 0755 or 0644, and only for new targets,
        // since InstallFile keeps existing permissions.
        const int mode = (QFileInfo(file).permissions() & QFileDevice::ExeOwner) ? 0755 : 0644;
        // The first failure stops the walk; files copied before it stay in place.
        if (const QString problem = InstallFile(file, target, mode); !problem.isEmpty()) return problem;
    }
    return {};
}

QString ExtractZip(const QString& archive, const QString& folder)
{
    int err = 0;
    // ZIP_CHECKCONS makes the open check the archive's consistency, so a damaged archive is
    // refused before any entry is read.
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za) return QStringLiteral("不是有效的 zip 压缩包：") + QFileInfo(archive).fileName();

    // First every entry is checked; only a wholly acceptable archive is extracted.
    struct Entry {
        zip_int64_t index;
        QString path;
        bool isFolder;
        int mode;
    };
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), i, ZIP_FL_ENC_GUESS);
        // A name that cannot be read or is unsafe refuses the whole archive.
        const QString path = raw ? SafeEntryPath(raw) : QString();
        if (path.isEmpty())
            return QStringLiteral("压缩包中有不安全的路径，拒绝安装：") + QString::fromUtf8(raw ? raw : "?");
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        int mode = 0;
        if (zip_file_get_external_attributes(za.get(), i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            // For entries made on Unix, the mode sits in the upper 16 bits of the external
            // attributes. Entries from other systems keep mode 0 and are written as 0644.
            const unsigned unixMode = attributes >> 16;
            if (S_ISLNK(unixMode)) return QStringLiteral("压缩包中有链接，拒绝安装：") + path;
            mode = unixMode & 0777;
        }
        entries.push_back({i, path, path.endsWith(QLatin1Char('/')), mode});
    }

    const QDir root(folder);
    for (const Entry& e : entries) {
        const QString target = root.filePath(e.path);
        if (e.isFolder) {
            if (!QDir().mkpath(target)) return QStringLiteral("无法创建文件夹：") + target;
            continue;
        }
        // Parent folders are created even for archives that have no folder entries.
        if (!QDir().mkpath(QFileInfo(target).path())) return QStringLiteral("无法创建文件夹：") + QFileInfo(target).path();
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(za.get(), e.index, 0));
        if (!in) return QStringLiteral("无法读取压缩包中的文件：") + e.path;
        // A plain file already there (an earlier run) is replaced; a link
        // left in the temporary folder by someone else is not followed.
        if (QFileInfo(target).isSymLink()) QFile::remove(target);
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("无法写入：") + target;
        char buffer[64 * 1024];
        zip_int64_t n = 0;
        while ((n = zip_fread(in.get(), buffer, sizeof buffer)) > 0)
            if (out.write(buffer, n) != n) return QStringLiteral("无法写入：") + target;
        // A negative read result after the loop means the entry could not be decompressed, and its
        // partial output is not committed.
        if (n < 0) return QStringLiteral("压缩包已损坏：") + e.path;
        out.setPermissions(PermissionsOfMode(e.mode ? e.mode : 0644));
        if (!out.commit()) return QStringLiteral("无法写入：") + target;
    }
    return {};
}

} // namespace ravelup
