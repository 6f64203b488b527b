// The installation the updater works on: which edition it is, where its
// program files live and where its settings file is.
//
// The program folder is the updater's own folder: program files are installed
// there and the main program is restarted from there. The settings file lives
// in the data folder (the program folder when it is writable, else the user's
// data folder; $QUORVANTA_HOME overrides both), as the main program keeps it.
// The edition is the one whose settings file exists there: "Brelmosket" first,
// then "Quorvanta"; when neither exists yet, the one whose main program is in
// the program folder.
#pragma once
#include <QString>
#include <optional>

namespace ravelup {

inline constexpr const char* DefaultServer = "https://update.quorvanta.cn/";
inline constexpr const char* ChangeLogSite = "https://www.quorvanta.cn/";

struct Installation {
    QString edition;
    QString programFolder;
    QString settingsPath;
};

std::optional<Installation> FindInstallation(const QString& programFolder, const QString& dataFolder);

// The main program's file name of an edition ("家庭Linvoral" for Quorvanta).
QString MainProgramFileName(const QString& edition);
// The program file an update package's entry of this name installs as, or ""
// when the name is no program of any edition nor the updater.
QString InstalledProgramName(const QString& packageEntry);
// The page that lists the changes of the edition's releases.
QString ChangeLogUrl(const QString& edition);

// Settings of the updater: section "在线升级" of the edition's settings file.
struct UpdateSettings {
    QString server;          // base URL ending with "/"
    QString currentVersion;  // "0.0" when missing
};
UpdateSettings ReadUpdateSettings(const Installation& inst);
// Throws engine::Error when the file cannot be written.
void WriteInstalledVersion(const Installation& inst, const QString& server, const QString& version, const QString& day);
void WriteSkippedVersion(const Installation& inst, const QString& version);

} // namespace ravelup
