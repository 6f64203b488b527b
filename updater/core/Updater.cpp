/*
 * Carries out the updater's steps: check, refusal, install and skip. check and installOne share
 * one temporary work folder, which workFolder creates lazily and which lives until the Updater is
 * destroyed. installOne removes each download and unpacked folder when it returns. install calls
 * installOne row by row, emitting rowState and progress, and writes the version only after every
 * row succeeded. Settings failures arrive as engine::Error and become message text.
 */
#include "updater/core/Updater.h"

#include "engine/Error.h"
#include "updater/core/Downloader.h"
#include "updater/core/Install.h"
#include "updater/core/MainProgram.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace ravelup {

namespace {

QByteArray Sha256OfFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty digest, which never equals a non-empty expected value, so
    // the file is refused.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    // The digest is lowercase hex, so it matches only a descriptor value written the same way.
    return hash.result().toHex();
}

// Files of the installation's data that no update may replace.
bool IsProtectedName(const QString& name)
{
    // The extensions are compared without regard to case, but "_Ravelup" must match exactly.
    const QString lower = name.toLower();
    return lower.endsWith(QStringLiteral(".ini")) || lower.endsWith(QStringLiteral(".mdb")) ||
           name == QStringLiteral("_Ravelup");
}

} // namespace

Updater::Updater(Installation installation, QObject* parent)
    : QObject(parent), m_installation(std::move(installation)), m_downloader(new Downloader(this))
{
    connect(m_downloader, &Downloader::progress, this, &Updater::progress);
}

Updater::~Updater() = default;

QString Updater::workFolder()
{
    // If creation fails, m_work is left empty, so the next call tries again.
    if (!m_work) {
        m_work = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Ravelup-XXXXXX")));
        if (!m_work->isValid()) {
            m_work.reset();
            return {};
        }
    }
    return m_work->path();
}

CheckResult Updater::check()
{
    CheckResult r;
    UpdateSettings settings;
    try {
        settings = ReadUpdateSettings(m_installation);
    } catch (const engine::Error& e) {
        r.error = QString::fromUtf8(e.what());
        return r;
    }
    r.server = settings.server;
    r.currentVersion = settings.currentVersion;
    const QString folder = workFolder();
    if (folder.isEmpty()) {
        r.error = QStringLiteral("无法在临时文件夹中建立工作文件夹：") + QDir::tempPath();
        return r;
    }
    const QString ini = QDir(folder).filePath(QStringLiteral("update.ini"));
    // The old descriptor is removed first, so a failed fetch cannot leave it behind to be read.
    // The isFile test below catches a fetch that reported no error but wrote nothing.
    QFile::remove(ini);
    // The descriptor is a few lines of text.
    r.error = m_downloader->fetch(QUrl(settings.server + QStringLiteral("upgrade.rar")), ini, 1 << 20);
    if (!r.error.isEmpty()) return r;
    if (!QFileInfo(ini).isFile()) {
        r.error = QStringLiteral("没有取到升级说明文件");
        return r;
    }
    try {
        r.descriptor = ReadDescriptor(ini, m_installation.edition);
    } catch (const engine::Error& e) {
        r.error = QString::fromUtf8(e.what());
        return r;
    }
    // Only this line sets status. Every earlier return keeps the default Error.
    r.status = IsOffered(r.descriptor, r.currentVersion) ? CheckResult::Status::Offered : CheckResult::Status::NotOffered;
    return r;
}

QString Updater::refusal()
{
    QString state = AskMainProgram(QStringLiteral("state"));
    // A login dialog is closed and its end awaited for up to 5 s. Any answer to the second
    // question still refuses.
    if (state == QStringLiteral("login")) {
        AskMainProgram(QStringLiteral("close-login"));
        WaitForMainProgramToEnd(5000);
        state = AskMainProgram(QStringLiteral("state"));
    }
    if (!state.isEmpty()) return QStringLiteral("升级前，请先退出要升级的程序...");
    const QByteArray folder = QFile::encodeName(m_installation.programFolder);
    // Only the folder is tested for writing, not each file in it. access uses the real user's
    // rights.
    if (::access(folder.constData(), W_OK) != 0)
        return QStringLiteral("程序文件夹不能写入：") + m_installation.programFolder +
               QStringLiteral("\n请用安装本软件的方式（例如软件包管理器）升级。");
    return {};
}

QString Updater::installOne(const OfferedFile& file)
{
    // A problem recorded in the descriptor stops this row before anything is downloaded.
    if (!file.problem.isEmpty()) return file.problem;
    if (IsProtectedName(file.name)) return QStringLiteral("不能用升级文件替换：") + file.name;
    const QString folder = workFolder();
    if (folder.isEmpty()) return QStringLiteral("无法在临时文件夹中建立工作文件夹：") + QDir::tempPath();
    const QString downloaded = QDir(folder).filePath(file.name);
    // Removes a copy left from an earlier row with the same name.
    QFile::remove(downloaded);
    if (QString problem = m_downloader->fetch(file.url, downloaded); !problem.isEmpty()) return problem;
    // On every return after a successful fetch, including after InstallFile has copied it, the
    // download is deleted.
    struct RemoveAfter {
        QString path;
        ~RemoveAfter() { QFile::remove(path); }
    } removeDownloaded{downloaded};

    if (!file.sha256.isEmpty() && Sha256OfFile(downloaded) != file.sha256)
        return QStringLiteral("文件校验值不符，没有安装：") + file.name;

    const QDir program(m_installation.programFolder);
    // The ".zip" test ignores case. A plain file gets InstallFile's default mode, so it keeps the
    // permissions of the file it replaces.
    if (!file.name.toLower().endsWith(QStringLiteral(".zip"))) return InstallFile(downloaded, program.filePath(file.name));

    const QString unpacked = QDir(folder).filePath(QStringLiteral("unpacked-") + file.name);
    // Clears an unpacked folder left from an earlier run, so old entries cannot be installed.
    QDir(unpacked).removeRecursively();
    struct RemoveFolderAfter {
        QString path;
        ~RemoveFolderAfter() { QDir(path).removeRecursively(); }
    } removeUnpacked{unpacked};
    if (!QDir().mkpath(unpacked)) return QStringLiteral("无法创建文件夹：") + unpacked;
    if (QString problem = ExtractZip(downloaded, unpacked); !problem.isEmpty()) return problem;

    // The first entry found in this order is installed with mode 0755, and the rest of the archive
    // is ignored.
    for (const char* entry : {"Tandivore", "Brelmosket", "Quorvanta", "Ravelup"}) {
        const QString extracted = QDir(unpacked).filePath(QString::fromLatin1(entry));
        if (QFileInfo(extracted).isFile())
            return InstallFile(extracted, program.filePath(InstalledProgramName(QString::fromLatin1(entry))), 0755);
    }
    // For example, "c.zip" gives "c". A name that is just ".zip" gives an empty base, which is
    // refused.
    const QString base = file.name.left(file.name.size() - 4);
    const QString packaged = QDir(unpacked).filePath(base);
    if (base.isEmpty() || !QFileInfo(packaged).isDir())
        return QStringLiteral("压缩包中没有文件夹“") + base + QStringLiteral("”：") + file.name;
    return InstallFolder(packaged, program.filePath(base));
}

bool Updater::install(const CheckResult& offer)
{
    const auto& files = offer.descriptor.files;
    m_messages = QStringList();
    // One message per row, left empty for a row that succeeded.
    for (int i = 0; i < files.size(); ++i) m_messages.append(QString());
    // An empty file list counts as failure, so no version is recorded.
    bool allInstalled = !files.isEmpty();
    for (int row = 0; row < files.size(); ++row) {
        emit rowState(row, RowState::Working, {});
        // Resets the progress display before this row's download reports its own progress.
        emit progress(0, 0);
        const QString problem = installOne(files.at(row));
        // A failed row does not stop the later rows. Each row is still attempted and reported.
        m_messages[row] = problem;
        if (!problem.isEmpty()) allInstalled = false;
        emit rowState(row, problem.isEmpty() ? RowState::Done : RowState::Failed, problem);
    }
    if (!allInstalled) return false;
    try {
        WriteInstalledVersion(m_installation, offer.server, offer.descriptor.version,
                              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const engine::Error& e) {
        // This message is appended after the per-row entries, so messages() then has one more
        // entry than there are rows.
        m_messages.append(QStringLiteral("文件已安装，但无法记录版本：") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QString Updater::skip(const QString& version)
{
    try {
        WriteSkippedVersion(m_installation, version);
    } catch (const engine::Error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace ravelup
