// The updater against a real HTTP server on this machine: the descriptor and
// the files are served from a temporary folder, the program and data folders
// are temporary too. Covers the offer rules, installing plain files and
// archives, the refusals that keep the program folder intact, the recorded
// versions, the dialog as a user drives it, and the program's unattended modes.
#include "updater/app/Messages.h"
#include "updater/app/Run.h"
#include "updater/app/UpdateDialog.h"
#include "updater/core/Install.h"
#include "updater/core/Installation.h"
#include "updater/core/Updater.h"
#include "updater/tools/LocalHttpServer.h"

#include "engine/shell/InstanceName.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDate>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <list>
#include <sys/stat.h>
#include <zip.h>

using namespace ravelup;
namespace keys = engine::settings;

// One entry of a test archive: its path inside the archive, its bytes, and its Unix type and
// permissions. For a link the bytes are the link target and mode is ignored. The default 0644
// makes a plain readable file.
struct ZipEntry {
    QByteArray name;
    QByteArray data;
    bool link = false;
    int mode = 0644;
};
// Needed so a QList<ZipEntry> can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(ZipEntry)

namespace {

// A missing or unreadable file yields an empty array, so comparisons against expected content fail
// rather than crash.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are created first, so nested paths such as "dl/skin.zip" can be written into a
// fresh temporary folder.
void writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Builds a zip at path whose entries carry Unix attributes. This lets tests produce executable
// files, symbolic links, absolute names and "../" names that ordinary archivers would not create.
void writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    int err = 0;
    // ZIP_TRUNCATE replaces an archive left at the same path instead of adding to it.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    // libzip reads the buffers when the archive is closed: they live until then.
    std::list<QByteArray> buffers;
    for (const ZipEntry& e : entries) {
        // A std::list is used because emplace_back never moves earlier elements, so each pointer
        // handed to libzip stays valid until zip_close.
        const QByteArray& data = buffers.emplace_back(e.data);
        // The last argument 0 tells libzip not to free the buffer, which the list owns.
        zip_source_t* src = zip_source_buffer(za, data.constData(), data.size(), 0);
        // The UTF-8 flag keeps names such as "skin/蓝色.SKN" intact. ZIP_FL_OVERWRITE lets a later
        // entry of the same name replace an earlier one instead of failing.
        const zip_int64_t index = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        QVERIFY(index >= 0);
        // Links get S_IFLNK with 0777; anything else is a regular file with its own mode, e.g.
        // S_IFREG | 0755 for the program entry in the install test.
        const unsigned mode = (e.link ? S_IFLNK | 0777 : S_IFREG | e.mode);
        // Unix archivers keep the file mode in the upper 16 bits of the external attributes, hence
        // the shift by 16.
        zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    QCOMPARE(zip_close(za), 0);
}

// Every file under folder, relative, sorted; hidden work files included.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Only files are listed, so folders, empty ones included, never appear. Hidden and System are
    // needed so leftover dot files or broken links would make a comparison fail.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A program folder, a data folder with the settings file, and a server.
struct Site {
    // Declaration order matters: served is constructed before server, which is given served.path()
    // as the folder it publishes.
    QTemporaryDir program, data, served;
    LocalHttpServer server{served.path()};

    // The default version 2.77.10 is older than the 2.78 that publishFiles publishes, so a default
    // Site has something to offer.
    explicit Site(const QString& currentVersion = QStringLiteral("2.77.10"))
    {
        // The settings file is written before any updater exists, so the data folder alone
        // identifies the Quorvanta edition and names the local server.
        engine::SettingsFile ini(settingsPath().toStdString());
        ini.writeString(keys::UpdateSection, keys::UpdateServer, server.baseUrl().toStdString());
        ini.writeString(keys::UpdateSection, keys::UpdateCurrentVersion, currentVersion.toStdString());
    }
    QString settingsPath() const { return data.filePath(QStringLiteral("Quorvanta.ini")); }
    QString setting(const char* key) const
    {
        return QString::fromStdString(engine::SettingsFile(settingsPath().toStdString()).readString(keys::UpdateSection, key));
    }
    // Dereferences without a check; this holds only while the settings file is present, as the
    // constructor ensures.
    Installation installation() const { return *FindInstallation(program.path(), data.path()); }
    // Every served file sits under "dl/" next to the descriptor, with baseUrl used directly as the
    // prefix.
    QString url(const QString& file) const { return server.baseUrl() + QStringLiteral("dl/") + file; }
    // Publishes a descriptor for the edition; lines are "key=value".
    void publish(const QStringList& lines, const QString& edition = QStringLiteral("Quorvanta"))
    {
        // The descriptor is always served as "upgrade.rar" at the server root. Its content is INI
        // text with one section named after the edition, which is why other editions' sections can
        // share the file.
        writeAll(served.filePath(QStringLiteral("upgrade.rar")),
                 (QStringLiteral("[%1]\n").arg(edition) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    // Returns the download URL, so a test can serve a file and name it in a descriptor in one
    // step.
    QString serve(const QString& name, const QByteArray& data)
    {
        writeAll(served.filePath(QStringLiteral("dl/") + name), data);
        return url(name);
    }
    // Publishes version 2.78 with the given files (name, optional checksum).
    void publishFiles(const QList<QPair<QString, QByteArray>>& files)
    {
        // filedcount states how many numbered fileN lines follow. The numbering starts at 1, so
        // the second file becomes filename2 and filesha2562.
        QStringList lines{QStringLiteral("filever=2.78"), QStringLiteral("filedate=2026-12-01"),
                          QStringLiteral("filetype=0"), QStringLiteral("filedcount=%1").arg(files.size())};
        for (int i = 0; i < files.size(); ++i) {
            lines << QStringLiteral("filename%1=%2").arg(i + 1).arg(url(files[i].first));
            // An empty checksum leaves the filesha256 line out, so that file is installed without
            // verification.
            if (!files[i].second.isEmpty()) lines << QStringLiteral("filesha256%1=%2").arg(i + 1).arg(QString::fromLatin1(files[i].second));
        }
        publish(lines);
    }
};

// Lowercase hex digest, the form written into filesha256 lines.
QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); }

// Stands in for the main program on its single-instance socket.
class FakeMainProgram : public QObject {
public:
    // m_state is what the fake answers to "state", e.g. "main" or "login"; every other command
    // gets "ok". removeServer first clears a socket left by an earlier run, so listen does not
    // fail.
    explicit FakeMainProgram(QString state) : m_state(std::move(state))
    {
        const QString name = QString::fromStdString(engine::InstanceServerName());
        QLocalServer::removeServer(name);
        m_server.listen(name);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            // Several clients may connect; each socket deletes itself on disconnect, and one
            // readyRead may carry several lines, hence the inner loop.
            while (QLocalSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    while (s->canReadLine()) {
                        const QByteArray command = s->readLine().trimmed();
                        commands << QString::fromUtf8(command);
                        s->write(command == "state" ? m_state.toUtf8() + '\n' : QByteArray("ok\n"));
                        s->flush();
                        // The program ends once its login dialog is closed.
                        if (command == "close-login") QTimer::singleShot(50, this, [this] { m_server.close(); });
                    }
                });
            }
        });
    }
    // Every command received, in arrival order, so tests can assert that "close-login" was or was
    // not sent.
    QStringList commands;

private:
    QString m_state;
    QLocalServer m_server;
};

} // namespace

// Receives the URLs the dialog opens in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // Called by QDesktopServices through the slot name given to setUrlHandler, so it must remain a
    // slot named open.
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

class TestRavelup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Our own socket name: a real program of this user is never asked.
        qputenv("QUORVANTA_INSTANCE_SUFFIX", "ravelup-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    }
    // Tests install recorders that capture a local list by reference; clearing the recorder after
    // each test keeps later messages from reaching a destroyed list.
    void cleanup() { SetMessageRecorder({}); }

    // Checks, in order: an empty pair of folders has no installation; the program file alone is
    // enough; a data-folder ini names the edition; and when Quorvanta.ini and Brelmosket.ini both
    // exist, Brelmosket is reported.
    void editionIsFoundByItsSettingsFile()
    {
        QTemporaryDir program, data;
        QVERIFY(!FindInstallation(program.path(), data.path()));
        // Before the program's first settings are written, its file tells.
        writeAll(program.filePath(QStringLiteral("家庭Linvoral")), "");
        QCOMPARE(FindInstallation(program.path(), data.path())->settingsPath, data.filePath(QStringLiteral("Quorvanta.ini")));
        QFile::remove(program.filePath(QStringLiteral("家庭Linvoral")));
        writeAll(data.filePath(QStringLiteral("Quorvanta.ini")), "");
        QCOMPARE(FindInstallation(program.path(), data.path())->edition, QStringLiteral("Quorvanta"));
        writeAll(data.filePath(QStringLiteral("Brelmosket.ini")), "");
        const auto inst = FindInstallation(program.path(), data.path());
        QCOMPARE(inst->edition, QStringLiteral("Brelmosket"));
        QCOMPARE(inst->settingsPath, data.filePath(QStringLiteral("Brelmosket.ini")));
        QCOMPARE(inst->programFolder, program.path());
    }

    // Each row gives the installed version, the descriptor's lines, whether an offer is expected,
    // and the file names expected from the URLs' last path segment. For example, "filedcount
    // missing" lists two files but only filename1 counts, so the names are just "c.zip".
    void offerRules_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("descriptor");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QStringList>("names");
        const QString f1 = QStringLiteral("filename1=https://example.org/a/b/c.zip");
        const QString f2 = QStringLiteral("filename2=https://example.org/d.txt");
        QTest::newRow("same version") << "2.78" << QStringList{"filever=2.78", "filetype=0", f1} << false << QStringList{"c.zip"};
        QTest::newRow("newer version") << "2.77" << QStringList{"filever=2.78", "filetype=0", f1} << true << QStringList{"c.zip"};
        QTest::newRow("filetype 1 withheld") << "2.77" << QStringList{"filever=2.78", "filetype=1", f1} << false << QStringList{"c.zip"};
        QTest::newRow("other filetype taken") << "2.77" << QStringList{"filever=2.78", "filetype=beta", f1} << true << QStringList{"c.zip"};
        QTest::newRow("no version") << "2.77" << QStringList{"filetype=0", f1} << false << QStringList{"c.zip"};
        QTest::newRow("filedcount missing: one file") << "2.77" << QStringList{"filever=2.78", f1, f2} << true << QStringList{"c.zip"};
        QTest::newRow("two files") << "2.77" << QStringList{"filever=2.78", "filedcount=2", f1, f2} << true << QStringList{"c.zip", "d.txt"};
    }
    // The Brelmosket section comes first and offers 9.9, so a parser that read the first section
    // or the highest version would fail these rows.
    void offerRules()
    {
        QFETCH(QString, installed);
        QFETCH(QStringList, descriptor);
        Site site(installed);
        // Another edition's section, offering more, is not ours.
        writeAll(site.served.filePath(QStringLiteral("upgrade.rar")),
                 ("[Brelmosket]\nfilever=9.9\nfilename1=https://example.org/other.zip\n[Quorvanta]\n" + descriptor.join('\n') + '\n').toUtf8());
        Updater updater(site.installation());
        const CheckResult r = updater.check();
        QFETCH(bool, offered);
        QCOMPARE(r.status, offered ? CheckResult::Status::Offered : CheckResult::Status::NotOffered);
        QCOMPARE(r.currentVersion, installed);
        QStringList got;
        for (const OfferedFile& f : r.descriptor.files) got << f.name;
        QFETCH(QStringList, names);
        QCOMPARE(got, names);
        // A check downloads only the descriptor, never the offered files, whatever the outcome.
        QCOMPARE(site.server.requests(), QStringList{"/upgrade.rar"});
    }

    // Only a Brelmosket section is published, so the Quorvanta installation finds no section of
    // its own and nothing is offered.
    void descriptorOfAnotherEditionIsNotOffered()
    {
        Site site(QStringLiteral("1.0"));
        site.publish({"filever=9.9", "filename1=https://example.org/x.zip"}, QStringLiteral("Brelmosket"));
        Updater updater(site.installation());
        QCOMPARE(updater.check().status, CheckResult::Status::NotOffered);
    }

    // Files with refused addresses or a malformed checksum ("xyz" is not a hex digest) are still
    // listed with a problem text rather than dropped, so the offer stands with all 4 entries. Then
    // a remote plain-http server makes the whole check an error that mentions https.
    void unsafeAddressesAreRefused()
    {
        Site site(QStringLiteral("1.0"));
        site.publish({"filever=2.0", "filedcount=4", "filename1=http://example.org/plain.txt", "filename2=ftp://example.org/f.txt",
                      "filename3=https://example.org/dir/", "filename4=https://example.org/ok.txt", "filesha2564=xyz"});
        Updater updater(site.installation());
        const CheckResult r = updater.check();
        QCOMPARE(r.status, CheckResult::Status::Offered);
        QCOMPARE(r.descriptor.files.size(), 4);
        for (const OfferedFile& f : r.descriptor.files) QVERIFY2(!f.problem.isEmpty(), qPrintable(f.url.toString()));

        // The server itself: plain http only to this machine.
        engine::SettingsFile(site.settingsPath().toStdString())
            .writeString(keys::UpdateSection, keys::UpdateServer, "http://update.example.org/");
        const CheckResult remote = updater.check();
        QCOMPARE(remote.status, CheckResult::Status::Error);
        QVERIFY(remote.error.contains(QStringLiteral("https")));
    }

    void unreachableServerIsAnError()
    {
        Site site;
        // Listening on port 0 takes a free port; closing it leaves a port where nothing answers.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        engine::SettingsFile(site.settingsPath().toStdString())
            .writeString(keys::UpdateSection, keys::UpdateServer, QStringLiteral("http://127.0.0.1:%1/").arg(port).toStdString());
        Updater updater(site.installation());
        QCOMPARE(updater.check().status, CheckResult::Status::Error);
        // A server without a descriptor likewise, and one that sends no end of it.
        Site empty;
        Updater second(empty.installation());
        QCOMPARE(second.check().status, CheckResult::Status::Error);
        // 2 << 20 is 2097152 bytes of ';' after a valid header. The check must treat a descriptor
        // this large as an error instead of reading it to the end.
        writeAll(empty.served.filePath(QStringLiteral("upgrade.rar")), "[Quorvanta]\nfilever=2.78\n" + QByteArray(2 << 20, ';'));
        QCOMPARE(second.check().status, CheckResult::Status::Error);
    }

    // Started at each program start the updater says nothing unless it has
    // something to offer; asked from the menu it always answers.
    void startWithoutAnOffer_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("not installed") << "no ini" << false << 2 << "信息提示:升级程序必须放在软件安装目录才能使用。";
        QTest::newRow("nothing new at start") << "same version" << false << 1 << "";
        QTest::newRow("nothing new from menu") << "same version" << true << 1 << "信息提示:已是最新版本，不需要升级。";
        QTest::newRow("no server at start") << "no server" << false << 2 << "";
        QTest::newRow("no server from menu") << "no server" << true << 2 << "信息提示:无法取得升级信息：";
    }
    void startWithoutAnOffer()
    {
        QFETCH(QString, situation);
        QFETCH(bool, fromMenu);
        // Installed 2.78 equals the 2.78 that publishFiles offers, so "same version" needs no
        // further setup.
        Site site(QStringLiteral("2.78"));
        site.publishFiles({{"a.txt", {}}});
        if (situation == QStringLiteral("no ini")) QFile::remove(site.settingsPath());
        if (situation == QStringLiteral("no server")) QFile::remove(site.served.filePath(QStringLiteral("upgrade.rar")));
        QStringList messages;
        SetMessageRecorder([&messages](const QString& caption, const QString& text) { messages << caption + text; });
        QFETCH(int, exitCode);
        QCOMPARE(RunDialog(site.program.path(), site.data.path(), fromMenu), exitCode);
        QFETCH(QString, message);
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
        // In none of these situations may an offered file be downloaded.
        QVERIFY(!site.server.requests().contains(QStringLiteral("/dl/a.txt")));
    }

    // Besides the plain file, two archives are tested. Quorvanta.zip installs only its "Quorvanta"
    // entry, as the program file 家庭Linvoral. skin.zip installs only what lies under the folder of
    // the archive's own name, with subfolders; notes.txt and other.txt must not appear.
    void installsPlainFilesAndArchives()
    {
        Site site(QStringLiteral("2.77.10"));
        writeAll(site.program.filePath(QStringLiteral("readme.txt")), "old text");
        // Owner read and write plus others read, without execute, so the test can tell whether a
        // replaced file keeps its old permissions.
        QFile::setPermissions(site.program.filePath(QStringLiteral("readme.txt")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        site.serve(QStringLiteral("readme.txt"), "new text");
        QTemporaryDir scratch;
        writeZip(scratch.filePath(QStringLiteral("Quorvanta.zip")), {{"Quorvanta", "#!/bin/sh\necho new\n", false, 0755}, {"notes.txt", "ignored"}});
        writeZip(scratch.filePath(QStringLiteral("skin.zip")),
                 {{"skin/", ""}, {"skin/蓝色.SKN", "QWidget{}"}, {"skin/sub/a.txt", "a"}, {"other.txt", "not copied"}});
        const QByteArray program = readAll(scratch.filePath(QStringLiteral("Quorvanta.zip")));
        site.serve(QStringLiteral("Quorvanta.zip"), program);
        site.serve(QStringLiteral("skin.zip"), readAll(scratch.filePath(QStringLiteral("skin.zip"))));
        site.publishFiles({{"readme.txt", sha256("new text")}, {"Quorvanta.zip", {}}, {"skin.zip", {}}});

        Updater updater(site.installation());
        const CheckResult r = updater.check();
        QCOMPARE(r.status, CheckResult::Status::Offered);
        QSignalSpy states(&updater, &Updater::rowState);
        QVERIFY(updater.install(r));

        QCOMPARE(readAll(site.program.filePath(QStringLiteral("readme.txt"))), QByteArray("new text"));
        // A replaced file keeps its permissions; a new program file can run.
        QCOMPARE(QFile::permissions(site.program.filePath(QStringLiteral("readme.txt"))) & QFile::ExeOwner, QFile::Permissions());
        QVERIFY(QFile::permissions(site.program.filePath(QStringLiteral("readme.txt"))) & QFile::ReadOther);
        QCOMPARE(readAll(site.program.filePath(QStringLiteral("家庭Linvoral"))), QByteArray("#!/bin/sh\necho new\n"));
        QVERIFY(QFileInfo(site.program.filePath(QStringLiteral("家庭Linvoral"))).isExecutable());
        // The exact listing also proves that no downloaded archive, temporary or hidden work file
        // is left behind.
        QCOMPARE(filesUnder(site.program.path()),
                 (QStringList{"readme.txt", "skin/sub/a.txt", "skin/蓝色.SKN", "家庭Linvoral"}));
        QCOMPARE(readAll(site.program.filePath(QStringLiteral("skin/蓝色.SKN"))), QByteArray("QWidget{}"));

        // Each row reports Working and then a final state; keeping only final states must give
        // rows 0, 1 and 2 in order, each finished once.
        QList<int> finalStates;
        for (const auto& args : states)
            if (args.at(1).value<RowState>() != RowState::Working) finalStates << args.at(0).toInt();
        QCOMPARE(finalStates, (QList<int>{0, 1, 2}));
        QCOMPARE(site.setting(keys::UpdateCurrentVersion), QStringLiteral("2.78"));
        QCOMPARE(site.setting(keys::UpdateServer), site.server.baseUrl());
        // The last update date is stored as yyyy-MM-dd only after a complete install.
        QCOMPARE(site.setting(keys::UpdateLastTime), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // Installed: the same version is not offered again.
        QCOMPARE(updater.check().status, CheckResult::Status::NotOffered);
    }

    // Each row names the served file, the archive to build (none for a plain file or for a
    // non-archive), and a substring the first message must contain. Every row is a case the
    // installer must refuse, such as a path leaving the folder, a link entry, or the edition's own
    // settings file.
    void refusedFilesLeaveTheProgramFolderAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<ZipEntry>>("zip"); // empty: a plain file with a wrong checksum
        QTest::addColumn<QString>("reason");
        QTest::newRow("checksum differs") << "readme.txt" << QList<ZipEntry>{} << "校验值不符";
        // The first entry is harmless; the test later checks it was not extracted either, so
        // refusal happens before anything is written.
        QTest::newRow("zip with ../") << "pack.zip" << QList<ZipEntry>{{"pack/ok.txt", "ok"}, {"pack/../../escaped.txt", "x"}} << "不安全";
        QTest::newRow("zip with absolute path") << "pack.zip" << QList<ZipEntry>{{"/tmp/ravelup-absolute.txt", "x"}} << "不安全";
        QTest::newRow("zip with a link") << "pack.zip" << QList<ZipEntry>{{"pack/link", "/etc/passwd", true}} << "链接";
        QTest::newRow("not a zip") << "pack.zip" << QList<ZipEntry>{} << "zip";
        QTest::newRow("no folder of its name") << "pack.zip" << QList<ZipEntry>{{"other/a.txt", "a"}} << "没有文件夹";
        QTest::newRow("settings file") << "Quorvanta.ini" << QList<ZipEntry>{} << "不能";
    }
    void refusedFilesLeaveTheProgramFolderAlone()
    {
        QFETCH(QString, name);
        QFETCH(QList<ZipEntry>, zip);
        QFETCH(QString, reason);
        Site site(QStringLiteral("2.77.10"));
        writeAll(site.program.filePath(QStringLiteral("readme.txt")), "old text");
        QTemporaryDir scratch;
        // With no archive built, these bytes are served: they miss the published checksum for
        // readme.txt, are not a zip for pack.zip, and are simply content for Quorvanta.ini.
        QByteArray content = "tampered text";
        if (!zip.isEmpty()) {
            writeZip(scratch.filePath(name), zip);
            content = readAll(scratch.filePath(name));
        }
        site.serve(name, content);
        site.serve(QStringLiteral("good.txt"), "good");
        // The checksum is that of what the maker published, not of what is served.
        const QByteArray published = name == QStringLiteral("readme.txt") ? sha256("new text") : QByteArray();
        // The refused file is row 0 and good.txt is row 1, so they are the first and second pairs
        // of rowState emissions checked below.
        site.publishFiles({{name, published}, {"good.txt", {}}});
        const QStringList before = filesUnder(site.program.path());

        Updater updater(site.installation());
        QSignalSpy states(&updater, &Updater::rowState);
        QVERIFY(!updater.install(updater.check()));
        QVERIFY2(updater.messages().value(0).contains(reason), qPrintable(updater.messages().value(0)));
        // Index 1 is row 0's final state, after its Working at index 0; index 3 is row 1's final
        // state.
        QCOMPARE(states.at(1).at(1).value<RowState>(), RowState::Failed);
        // The other file still comes; nothing else is written anywhere.
        QCOMPARE(states.at(3).at(1).value<RowState>(), RowState::Done);
        QStringList expectedFiles = QStringList(before) << "good.txt";
        expectedFiles.sort();
        QCOMPARE(filesUnder(site.program.path()), expectedFiles);
        QCOMPARE(readAll(site.program.filePath(QStringLiteral("readme.txt"))), QByteArray("old text"));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/ravelup-absolute.txt")));
        QVERIFY(!QFile::exists(site.program.filePath(QStringLiteral("../escaped.txt"))));
        if (!zip.isEmpty()) {
            // Extracting the refused archive by itself writes nothing at all.
            const QString into = scratch.filePath(QStringLiteral("a/b"));
            QDir().mkpath(into);
            // ExtractZip alone must report the refusal, except for the missing-folder case, where
            // the archive is acceptable and only the install step refuses it.
            QVERIFY(!ExtractZip(scratch.filePath(name), into).isEmpty() || reason == QStringLiteral("没有文件夹"));
            // Extracting into a/b and then listing a also catches entries that climb one level out
            // of the target.
            if (reason != QStringLiteral("没有文件夹")) QCOMPARE(filesUnder(scratch.filePath(QStringLiteral("a"))), QStringList());
            QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("escaped.txt"))));
        }
        // Not every file was installed: the version is offered again.
        QCOMPARE(site.setting(keys::UpdateCurrentVersion), QStringLiteral("2.77.10"));
    }

    // missing.txt is published but never served, so it must end Failed while the other two rows
    // are Done.
    void dialogUpgradeShowsRowStatesAndProgress()
    {
        Site site(QStringLiteral("2.77.10"));
        const QByteArray big(200 * 1024, 'x');
        site.serve(QStringLiteral("big.dat"), big);
        site.serve(QStringLiteral("small.txt"), "small");
        site.publishFiles({{"big.dat", sha256(big)}, {"small.txt", {}}, {"missing.txt", {}}});
        // Qt reports a download's progress at most every 100 ms: half a second.
        site.server.setSlow(16 * 1024, 40);
        Updater updater(site.installation());
        const CheckResult offer = updater.check();
        int restarts = 0;
        UpdateDialog dialog(updater, offer, [&restarts] { ++restarts; });
        dialog.show();

        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("FileList"));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("big.dat"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("2.78"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("2026-12-01"));
        QCOMPARE(list->topLevelItem(0)->data(0, UpdateDialog::StateRole).toInt(), int(RowState::None));
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
        QList<QPair<int, int>> seen; // value, maximum while the big file comes
        // Each change is recorded with the maximum at that moment, so values of the big download
        // can be told apart from other steps of the bar.
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) { seen.append({v, bar->maximum()}); });
        auto* upgrade = dialog.findChild<QPushButton*>(QStringLiteral("UpgradeButton"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"));
        bool disabledWhileWorking = false;
        // Progress signals arrive only while work runs, so this records whether both buttons were
        // disabled during it.
        connect(&updater, &Updater::progress, this, [&] { disabledWhileWorking |= !upgrade->isEnabled() && !cancel->isEnabled(); });

        QTest::mouseClick(upgrade, Qt::LeftButton);
        // The upgrade button's new label means the run has ended; QTRY waits for it while the
        // event loop serves the downloads.
        QTRY_COMPARE(upgrade->text(), QStringLiteral("查看更新"));
        QCOMPARE(cancel->text(), QStringLiteral("完 成"));
        QVERIFY(disabledWhileWorking);
        QVERIFY(upgrade->isEnabled() && cancel->isEnabled());
        const QList<int> expected{int(RowState::Done), int(RowState::Done), int(RowState::Failed)};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(list->topLevelItem(row)->data(0, UpdateDialog::StateRole).toInt(), expected[row]);
        QVERIFY(!list->topLevelItem(0)->icon(0).isNull());
        // The bar followed the big download through intermediate values to its size.
        bool partial = false, full = false;
        for (const auto& [value, maximum] : seen) {
            // Only values whose maximum equals the big file's 204800 bytes count, e.g. 16384 of
            // 204800 is partial and 204800 of 204800 is full.
            partial |= maximum == big.size() && value > 0 && value < maximum;
            full |= maximum == big.size() && value == maximum;
        }
        QVERIFY(partial);
        QVERIFY(full);
        QCOMPARE(readAll(site.program.filePath(QStringLiteral("big.dat"))), big);
        // One file failed: the version stays to be offered again.
        QCOMPARE(site.setting(keys::UpdateCurrentVersion), QStringLiteral("2.77.10"));
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("StatusLabel"))->text().contains(QStringLiteral("missing.txt")));

        // "查看更新" opens the edition's change log and closes the dialog.
        UrlCatcher catcher;
        // Registering a handler for https catches the change log URL here instead of opening a
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QTest::mouseClick(upgrade, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(ChangeLogUrl(QStringLiteral("Quorvanta")))});
        QVERIFY(!dialog.isVisible());
        // By the end of the test the restart callback has run exactly once.
        QCOMPARE(restarts, 1);
    }

    // Skipping stores the offered version as current, so it is not offered again. It leaves the
    // last update date unset and downloads nothing.
    void skippingAVersionStoresItAndRestarts()
    {
        Site site(QStringLiteral("2.77.10"));
        site.publishFiles({{"a.txt", {}}});
        Updater updater(site.installation());
        int restarts = 0;
        UpdateDialog dialog(updater, updater.check(), [&restarts] { ++restarts; });
        dialog.show();
        QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("SkipVersionBox")), Qt::LeftButton);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(restarts, 1);
        QCOMPARE(site.setting(keys::UpdateCurrentVersion), QStringLiteral("2.78"));
        QVERIFY(site.setting(keys::UpdateLastTime).isEmpty());
        QCOMPARE(updater.check().status, CheckResult::Status::NotOffered);
        QVERIFY(!site.server.requests().contains(QStringLiteral("/dl/a.txt")));
    }

    // The fake answers "main" to the state query. The click must only show the message; the button
    // keeps its label and stays usable, nothing is downloaded, and the login-closing command is
    // never sent.
    void refusedWhileTheMainWindowIsOpen()
    {
        Site site(QStringLiteral("2.77.10"));
        site.serve(QStringLiteral("a.txt"), "a");
        site.publishFiles({{"a.txt", {}}});
        FakeMainProgram mainProgram(QStringLiteral("main"));
        QStringList messages;
        SetMessageRecorder([&messages](const QString& caption, const QString& text) { messages << caption + text; });
        Updater updater(site.installation());
        UpdateDialog dialog(updater, updater.check(), [] {});
        dialog.show();
        auto* upgrade = dialog.findChild<QPushButton*>(QStringLiteral("UpgradeButton"));
        QTest::mouseClick(upgrade, Qt::LeftButton);
        QCOMPARE(messages, QStringList{QStringLiteral("信息提示:升级前，请先退出要升级的程序...")});
        QVERIFY(upgrade->isEnabled());
        QCOMPARE(upgrade->text(), QStringLiteral("升 级"));
        QVERIFY(!site.server.requests().contains(QStringLiteral("/dl/a.txt")));
        QVERIFY(!QFile::exists(site.program.filePath(QStringLiteral("a.txt"))));
        QVERIFY(!mainProgram.commands.contains(QStringLiteral("close-login")));
    }

    // With the fake reporting "login", closeMainProgramLogin must ask for the state first and then
    // send close-login, after which the fake stops listening and the upgrade proceeds.
    void theLoginDialogIsClosedBeforeInstalling()
    {
        Site site(QStringLiteral("2.77.10"));
        site.serve(QStringLiteral("a.txt"), "a");
        site.publishFiles({{"a.txt", {}}});
        FakeMainProgram mainProgram(QStringLiteral("login"));
        Updater updater(site.installation());
        const CheckResult offer = updater.check();
        UpdateDialog dialog(updater, offer, [] {});
        dialog.closeMainProgramLogin();
        QCOMPARE(mainProgram.commands, (QStringList{"state", "close-login"}));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("UpgradeButton")), Qt::LeftButton);
        QCOMPARE(readAll(site.program.filePath(QStringLiteral("a.txt"))), QByteArray("a"));
    }

    // Runs the real program in a child process with --check and --install. Exit codes: 0 means
    // something is offered or everything installed, 1 means nothing offered or a file failed, 2
    // means an error or an unknown option.
    void unattendedModes()
    {
        Site site(QStringLiteral("2.77.10"));
        site.serve(QStringLiteral("a.txt"), "a");
        site.publishFiles({{"a.txt", {}}, {"b.txt", {}}});
        // The program works on its own folder: it runs from the program folder.
        const QString exe = site.program.filePath(QStringLiteral("Ravelup"));
        // RAVELUP_PATH is a build definition giving the built program's location; the copy lets it
        // find the installation from its own folder.
        QVERIFY(QFile::copy(QStringLiteral(RAVELUP_PATH), exe));
        auto run = [&](const QString& file, const QStringList& args, QString* output) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // QUORVANTA_HOME points the child at the temporary data folder and its settings file.
            env.insert(QStringLiteral("QUORVANTA_HOME"), site.data.path());
            p.setProcessEnvironment(env);
            p.start(file, args);
            // The server answers on this thread: wait with the event loop running.
            QSignalSpy finished(&p, &QProcess::finished);
            // waitForFinished would block this thread, and with it the local server the child
            // downloads from. A child still running after 60 seconds makes run return -1.
            if (!finished.wait(60000)) return -1;
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            return p.exitCode();
        };
        QString out;
        QCOMPARE(run(exe, {QStringLiteral("--check")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("当前版本：2.77.10")) && out.contains(QStringLiteral("提供版本：2.78")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("a.txt")) && out.contains(QStringLiteral("b.txt")), qPrintable(out));

        // b.txt is published but not yet served, so the install ends with code 1 and the current
        // version is not advanced.
        QCOMPARE(run(exe, {QStringLiteral("--install")}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("a.txt：已安装")) && out.contains(QStringLiteral("b.txt：失败")), qPrintable(out));
        QCOMPARE(readAll(site.program.filePath(QStringLiteral("a.txt"))), QByteArray("a"));
        QCOMPARE(site.setting(keys::UpdateCurrentVersion), QStringLiteral("2.77.10"));

        // Once b.txt is served, a second install completes, records 2.78, and a following check
        // finds nothing and returns 1.
        site.serve(QStringLiteral("b.txt"), "b");
        QCOMPARE(run(exe, {QStringLiteral("--install")}, &out), 0);
        QCOMPARE(site.setting(keys::UpdateCurrentVersion), QStringLiteral("2.78"));
        QCOMPARE(run(exe, {QStringLiteral("--check")}, &out), 1);

        // The working copy removes itself when it ends.
        const QString copy = site.program.filePath(QStringLiteral("_Ravelup"));
        QVERIFY(QFile::copy(exe, copy));
        QCOMPARE(run(copy, {QStringLiteral("--check")}, &out), 1);
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(exe));

        // Unreachable server, and no installation at all: errors.
        engine::SettingsFile(site.settingsPath().toStdString()).writeString(keys::UpdateSection, keys::UpdateServer, "http://127.0.0.1:1/");
        QCOMPARE(run(exe, {QStringLiteral("--check")}, &out), 2);
        // Without the settings file there is no installation; install must fail with code 2 and
        // print that the updater must be placed in the program folder.
        QFile::remove(site.settingsPath());
        QCOMPARE(run(exe, {QStringLiteral("--install")}, &out), 2);
        QVERIFY2(out.contains(QStringLiteral("升级程序必须放在软件安装目录才能使用。")), qPrintable(out));
        QCOMPARE(run(exe, {QStringLiteral("--bogus")}, &out), 2);
    }

};

QTEST_MAIN(TestRavelup)
#include "test_ravelup.moc"
