// Files that ship with the program and live in the data folder, where the user
// may change or delete them (skins, the day-sheet report templates). Each is
// installed once: the data folder's list ".shipped-files" names every shipped
// file that was installed there (or found there already). A listed file that is
// missing was deleted by the user and stays deleted; a file that exists is the
// user's, changed or not, and is never overwritten.
#pragma once
#include <QString>
#include <QStringList>

namespace ui {

// The name of the list in the data folder.
QString ShippedFilesListName();

// Installs the given files of the resource folder resourceFolder (":/skin")
// into dataFolder/subFolder (subFolder "" for the data folder itself), each
// only when the list does not name it yet. Returns how many files were
// written. A file that cannot be written, or a list that cannot be saved,
// puts the reason into error (the other files are still installed).
int InstallShippedFiles(const QString& dataFolder, const QString& resourceFolder, const QStringList& fileNames,
                        const QString& subFolder, QString* error = nullptr);

} // namespace ui
