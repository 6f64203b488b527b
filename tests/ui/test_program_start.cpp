// The running program and the maintenance commands: a start clears the work
// files that killed backups and restores left behind, and while the program
// has the database open quorvanta-cli cannot restore over it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/shell/SingleInstance.h"

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

// Runs the command-line tool at the path built in as QUORVANTA_CLI_PATH, with error output merged
// into the standard output so message checks see both. If it has not finished within 60 s, the
// default Run comes back: exit code -1 and empty output.
Run cli(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUORVANTA_CLI_PATH), args);
    Run r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// A file that cannot be opened reads as an empty array, so the before-and-after comparison still
// works if the database is missing.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY here returns only from this helper, not from the calling test.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT
private slots:
    void startClearsStaleWorkFilesAndHoldsTheDatabase()
    {
        QTemporaryDir home;
        const QString db = home.filePath(QStringLiteral("Quorvanta.mdb"));
        QCOMPARE(cli({QStringLiteral("init"), QStringLiteral("--home"), home.path()}).exitCode, 0);
        const Run backup = cli({QStringLiteral("backup"), QStringLiteral("--home"), home.path()});
        QCOMPARE(backup.exitCode, 0);
        // The archive path is taken from the first line of the backup output.
        const QString archive = backup.output.section(QLatin1Char('\n'), 0, 0);
        QVERIFY(QFileInfo::exists(archive));

        // These names have the shape of work files left by an interrupted restore (with its
        // journal) and by a backup in BACK. The program's start must remove all four.
        const QStringList stale = {home.filePath(QStringLiteral(".Quorvanta.mdb.restore-AbC123")),
                                   home.filePath(QStringLiteral(".Quorvanta.mdb.restore-AbC123-journal")),
                                   home.filePath(QStringLiteral("BACK/.Quorvanta20120101000000.mdb-XyZ789")),
                                   home.filePath(QStringLiteral("BACK/.Quorvanta20120101000000.bak-Qq1234.Rr5678"))};
        for (const QString& f : stale) touch(f);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANTA_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The suffix carries this test's pid so the server name does not clash with other
        // instances. qputenv sets it here too, so serverName() works out the same name the program
        // will use.
        const QString suffix = QStringLiteral("start%1").arg(QCoreApplication::applicationPid());
        env.insert(QStringLiteral("QUORVANTA_INSTANCE_SUFFIX"), suffix);
        qputenv("QUORVANTA_INSTANCE_SUFFIX", suffix.toUtf8());
        const QString name = ui::SingleInstance::serverName();

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUORVANTA_APP_PATH), {});
        QVERIFY(program.waitForStarted());
        // Polls until the program answers "login", for up to 20 s. The stale files are checked
        // only after this, because the start clears them.
        QTRY_COMPARE_WITH_TIMEOUT(ui::SingleInstance::request(QStringLiteral("state"), name, 500),
                                  QStringLiteral("login"), 20000);
        for (const QString& f : stale) QVERIFY2(!QFileInfo::exists(f), qPrintable(f));

        // The program has the database open: a restore from outside is refused.
        const QByteArray before = contentOf(db);
        Run restore = cli({QStringLiteral("restore"), archive, QStringLiteral("--home"), home.path()});
        QCOMPARE(restore.exitCode, 1);
        QVERIFY2(restore.output.contains(QStringLiteral("数据库正被其他程序使用")), qPrintable(restore.output));
        QVERIFY(contentOf(db) == before);

        // Closing the program releases the database. After it exits, the same restore succeeds, so
        // the earlier refusal came from the open database.
        QCOMPARE(ui::SingleInstance::request(QStringLiteral("close-login"), name), QStringLiteral("ok"));
        QVERIFY(program.waitForFinished(10000));
        restore = cli({QStringLiteral("restore"), archive, QStringLiteral("--home"), home.path()});
        QCOMPARE(restore.exitCode, 0);
        // Unset so later code in this process does not reach for this program's server.
        qunsetenv("QUORVANTA_INSTANCE_SUFFIX");
    }
};

QTEST_MAIN(TestProgramStart)
#include "test_program_start.moc"
