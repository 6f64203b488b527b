/*
 * Locates the installation and reads and writes the updater's section of its settings file.
 * FindInstallation picks the edition first by a settings file in the data folder, then by a main
 * program file in the program folder. The name functions map edition and package-entry names to
 * program file names and build the change-log address. Each settings function opens its own
 * engine::SettingsFile on the path that FindInstallation chose.
 */
#include "updater/core/Installation.h"

#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace ravelup {

namespace keys = engine::settings;

std::optional<Installation> FindInstallation(const QString& programFolder, const QString& dataFolder)
{
    // Order matters: when settings files of both editions exist, the first listed one wins, in
    // both loops.
    const QList<QString> editions{QStringLiteral("Brelmosket"), QStringLiteral("Quorvanta")};
    auto settingsOf = [&](const QString& edition) { return QDir(dataFolder).filePath(edition + QStringLiteral(".ini")); };
    // The settings path is always under dataFolder, even when the edition is found by its program
    // file and the settings file does not exist yet.
    for (const QString& edition : editions)
        if (QFileInfo(settingsOf(edition)).isFile()) return Installation{edition, programFolder, settingsOf(edition)};
    // The program has not written its settings yet (its first start, or a
    // data folder apart from the program's): its file beside the updater
    // says which edition this is.
    for (const QString& edition : editions)
        if (QFileInfo(QDir(programFolder).filePath(MainProgramFileName(edition))).isFile())
            return Installation{edition, programFolder, settingsOf(edition)};
    // Neither settings file nor program file was found, so the caller gets no installation.
    return std::nullopt;
}

QString MainProgramFileName(const QString& edition)
{
    // Any edition other than the two named ones, including an unknown or empty name, gets the last
    // name.
    if (edition == QStringLiteral("Brelmosket")) return QStringLiteral("Coravesk财务管理");
    if (edition == QStringLiteral("Tandivore")) return QStringLiteral("Coravesk进销存财务");
    return QStringLiteral("家庭Linvoral");
}

QString InstalledProgramName(const QString& packageEntry)
{
    // Only these three names and the updater's own name give a file name. installOne calls this
    // only with the four entry names it looks for.
    if (packageEntry == QStringLiteral("Tandivore") || packageEntry == QStringLiteral("Brelmosket") ||
        packageEntry == QStringLiteral("Quorvanta"))
        return MainProgramFileName(packageEntry);
    if (packageEntry == QStringLiteral("Ravelup")) return packageEntry;
    return {};
}

QString ChangeLogUrl(const QString& edition)
{
    // For example, the edition "Quorvanta" gives ChangeLogSite followed by "logQuorvanta.htm".
    return QString::fromLatin1(ChangeLogSite) + QStringLiteral("log") + edition + QStringLiteral(".htm");
}

UpdateSettings ReadUpdateSettings(const Installation& inst)
{
    engine::SettingsFile file(inst.settingsPath.toStdString());
    UpdateSettings s;
    s.server = QString::fromStdString(file.readString(keys::UpdateSection, keys::UpdateServer, DefaultServer)).trimmed();
    // A value of only spaces is empty after trimming, so it also falls back to DefaultServer.
    if (s.server.isEmpty()) s.server = QString::fromLatin1(DefaultServer);
    // The trailing slash lets check() append "upgrade.rar" directly to the server.
    if (!s.server.endsWith(QLatin1Char('/'))) s.server += QLatin1Char('/');
    s.currentVersion = QString::fromStdString(file.readString(keys::UpdateSection, keys::UpdateCurrentVersion, "0.0")).trimmed();
    return s;
}

void WriteInstalledVersion(const Installation& inst, const QString& server, const QString& version, const QString& day)
{
    engine::SettingsFile file(inst.settingsPath.toStdString());
    file.writeString(keys::UpdateSection, keys::UpdateServer, server.toStdString());
    file.writeString(keys::UpdateSection, keys::UpdateCurrentVersion, version.toStdString());
    file.writeString(keys::UpdateSection, keys::UpdateLastTime, day.toStdString());
}

void WriteSkippedVersion(const Installation& inst, const QString& version)
{
    engine::SettingsFile file(inst.settingsPath.toStdString());
    // Only the current version is rewritten, so check() treats the skipped version exactly like an
    // installed one. The server and last-update keys stay as they were.
    file.writeString(keys::UpdateSection, keys::UpdateCurrentVersion, version.toStdString());
}

} // namespace ravelup
