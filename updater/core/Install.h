// Putting downloaded files into the program folder.
//
// Each file is written beside its target under a hidden temporary name and
// renamed over the target, so a failed or interrupted update leaves every
// program file either old or new, never half-written. Update archives are
// checked whole before anything is extracted: an entry with an absolute
// path, a ".." part, or one that is a link refuses the archive, so nothing is
// ever written outside the folder it is extracted into.
#pragma once
#include <QString>
#include <QStringList>

namespace ravelup {

// Copies source to target as described above. The file keeps the target's
// permissions when it replaces one; a new file gets mode (0 = 0644).
// Empty on success, otherwise the reason.
QString InstallFile(const QString& source, const QString& target, int mode = 0);

// Copies every file under sourceFolder into targetFolder (created as needed),
// each one by InstallFile. Empty on success.
QString InstallFolder(const QString& sourceFolder, const QString& targetFolder);

// Extracts the zip archive into folder (existing files are overwritten,
// stored folders recreated). Empty on success; on a refused or unreadable
// archive nothing is written.
QString ExtractZip(const QString& archive, const QString& folder);

} // namespace ravelup
