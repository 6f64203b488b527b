// The updater's work, shared by its dialog and by its unattended modes
// (--check, --install): fetch the descriptor, decide whether a release is
// offered, check that installing is possible now, install the offered files
// one by one, and record the installed or skipped version.
//
// Installing a file: download it into a private temporary folder, check its
// SHA-256 when the descriptor gives one, then
//   - a plain file is installed under its name in the program folder;
//   - a ".zip" is extracted in the temporary folder; when it holds a main
//     program ("Quorvanta", "Brelmosket", "Tandivore") or "Ravelup" at its top
//     level, that one file is installed under its program name; otherwise the
//     folder named after the archive ("c" for c.zip) is copied into the program
//     folder.
// The update succeeds when every file was installed; only then is the
// version recorded, so a file that failed is offered again next time.
#pragma once
#include "updater/core/Descriptor.h"
#include "updater/core/Installation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace ravelup {

class Downloader;

enum class RowState { None = -1, Working = 0, Done = 1, Failed = 2 };

struct CheckResult {
    enum class Status { Offered, NotOffered, Error };
    Status status = Status::Error;
    QString error;
    QString server;           // base URL used
    QString currentVersion;
    Descriptor descriptor;
};

class Updater : public QObject {
    Q_OBJECT
public:
    explicit Updater(Installation installation, QObject* parent = nullptr);
    ~Updater() override;

    const Installation& installation() const { return m_installation; }
    Downloader& downloader() { return *m_downloader; }

    // Downloads base URL + "upgrade.rar" as "update.ini" into the temporary
    // folder and reads the edition's section.
    CheckResult check();

    // Why installing is not possible now, or "" when it is: the main window is
    // open, or the program folder may not be written. A login dialog of the
    // main program is closed and its end awaited.
    QString refusal();

    // Installs files in order (rowState and progress report each step) and,
    // when every file was installed, records the version. Returns that.
    bool install(const CheckResult& offer);

    // Records version as current, so that it is not offered again.
    QString skip(const QString& version);

    // The last file's or the recording's failure text, per row.
    const QStringList& messages() const { return m_messages; }

signals:
    void rowState(int row, ravelup::RowState state, const QString& message);
    void progress(qint64 received, qint64 total);

private:
    QString installOne(const OfferedFile& file);
    QString workFolder();

    Installation m_installation;
    Downloader* m_downloader;
    std::unique_ptr<QTemporaryDir> m_work;
    QStringList m_messages;
};

} // namespace ravelup
