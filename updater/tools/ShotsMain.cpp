// Renders the update dialog in the middle of a real download to a PNG file:
// a local server offers three files and sends the second one slowly; the
// picture is taken when about half of it has arrived.
//   ravelup-shots --out DIR
#include "updater/app/UpdateDialog.h"
#include "updater/tools/LocalHttpServer.h"

#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <zip.h>

int main(int argc, char** argv)
{
    // Running a real download and capturing the dialog partway through needs the GUI application
    // and its event loop.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The test is > 0 because index 0 is the program's own name. Without "--out", pictures go to
    // "shots".
    const int outAt = args.indexOf(QStringLiteral("--out"));
    const QString out = outAt > 0 ? args.value(outAt + 1) : QStringLiteral("shots");
    QDir().mkpath(out);
    // A socket name of its own: a running program of this user is not asked.
    qputenv("QUORVANTA_INSTANCE_SUFFIX", "ravelup-shots");

    // The three folders are removed on exit. The program folder stays empty, so FindInstallation
    // finds the edition only by the settings file written below.
    QTemporaryDir program, data, served;
    QDir(served.path()).mkpath(QStringLiteral("dl"));
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(served.filePath(QStringLiteral("dl/") + name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    // Real packages: a stored (uncompressed) program file of some size each.
    auto zipOf = [&](const QString& name, const char* entry, int size) {
        // Random bytes stored uncompressed keep each archive about as large as size, so its
        // download lasts long enough to watch.
        QByteArray content(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) content[i] = char(QRandomGenerator::global()->generate());
        const QString path = served.filePath(QStringLiteral("dl/") + name);
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        const zip_int64_t index = zip_file_add(za, entry, zip_source_buffer(za, content.constData(), content.size(), 0), 0);
        zip_set_file_compression(za, index, ZIP_CM_STORE, 0);
        zip_close(za);
    };
    // Each entry name is one that installOne looks for, so each archive installs a single program
    // file.
    zipOf(QStringLiteral("Ravelup.zip"), "Ravelup", 40 * 1024);
    zipOf(QStringLiteral("Quorvanta.zip"), "Quorvanta", 600 * 1024);
    put(QStringLiteral("Payout.fr3"), QByteArray(8 * 1024, 'p'));
    ravelup::LocalHttpServer server(served.path());
    {
        QFile d(served.filePath(QStringLiteral("upgrade.rar")));
        d.open(QIODevice::WriteOnly);
        const QString base = server.baseUrl() + QStringLiteral("dl/");
        // The descriptor lists the three served files in download order, each by its full address
        // under dl/.
        d.write(QStringLiteral("[Quorvanta]\nfilever=2.78.1\nfiledate=2026-12-01\nfiletype=0\nfiledcount=3\n"
                               "filename1=%1Ravelup.zip\nfilename2=%1Quorvanta.zip\nfilename3=%1Payout.fr3\n")
                    .arg(base)
                    .toUtf8());
    }
    engine::SettingsFile ini(QDir(data.path()).filePath(QStringLiteral("Quorvanta.ini")).toStdString());
    ini.writeString(engine::settings::UpdateSection, engine::settings::UpdateServer, server.baseUrl().toStdString());
    // check() must find this version offered, or main exits with 1.
    ini.writeString(engine::settings::UpdateSection, engine::settings::UpdateCurrentVersion, "2.77.10");

    // Dereferenced without a test, because the settings file written just above makes
    // FindInstallation succeed.
    ravelup::Updater updater(*ravelup::FindInstallation(program.path(), data.path()));
    const ravelup::CheckResult offer = updater.check();
    if (offer.status != ravelup::CheckResult::Status::Offered) {
        qWarning("no offer: %s", qPrintable(offer.error));
        return 1;
    }
    ravelup::UpdateDialog dialog(updater, offer, [] {});
    dialog.show();
    // Slowed only after check(), so the descriptor arrived at once. At 16 KiB every 30 ms, the 600
    // KiB archive needs about 38 pieces, roughly 1.1 s.
    server.setSlow(16 * 1024, 30);

    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    bool taken = false;
    QObject::connect(bar, &QProgressBar::valueChanged, &dialog, [&](int value) {
        // A maximum of at least 600 KiB selects the second file. At half of it, the picture is
        // taken once.
        if (taken || bar->maximum() < 600 * 1024 || value < bar->maximum() / 2) return;
        taken = true;
        const QString file = QDir(out).filePath(QStringLiteral("updater-download.png"));
        if (!dialog.grab().save(file)) qWarning("cannot write %s", qPrintable(file));
        // The running send timer reads m_chunk on each tick, so the next piece carries the rest of
        // the body.
        server.setSlow(1 << 30, 1); // the rest at once
    });
    // Queued with zero delay, so the click happens after dialog.exec() has started its event loop.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QPushButton*>(QStringLiteral("UpgradeButton"))->click();
        const QString done = QDir(out).filePath(QStringLiteral("updater-done.png"));
        dialog.grab().save(done);
        dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
    dialog.exec();
    // Succeeds only when the mid-download picture was taken.
    return taken ? 0 : 1;
}
