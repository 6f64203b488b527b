// Work files: the temporary files of backup and restore. Each is a hidden file
// beside its target, "." + label + "-XXXXXX" with a label that ends in ".mdb",
// ".bak" or ".restore", and the process that made it holds an flock() on it
// for as long as it exists. SQLite and libzip make files of their own next to
// a work file, named after it ("-journal", "-wal", "-shm", ".XXXXXX"); this
// module counts them with their work file.
//
// A work file that nobody holds belongs to a run that ended without cleaning
// up (killed, crashed, power cut). RemoveStaleWorkFiles removes those and
// their companions at the next backup, restore or start; the current run's
// are removed when it is ended by SIGINT or SIGTERM (InstallTerminationCleanup).
#pragma once
#include <string>

namespace engine {

class WorkFile {
public:
    // Creates folder/.<label>-XXXXXX, empty and locked. Throws Error.
    WorkFile(const std::string& folder, const std::string& label);
    // Removes the file and its companions unless it was released.
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    const std::string& path() const { return m_path; }
    // Locks the file again after a library replaced it under the same name
    // (libzip writes an archive beside it and renames it over). Throws Error.
    void relock();
    // The file was renamed into its place: it is no work file any more.
    void release();

private:
    std::string m_path;
    int m_fd = -1;
};

// Also removed at SIGINT or SIGTERM while registered: a file that a run makes
// next to a work file of its own but that outlives it (the previous database
// a restore keeps until the new one has opened).
void RegisterWorkPath(const std::string& path);
void UnregisterWorkPath(const std::string& path);

// Whether name (a file name without folder) is a work file or a companion of
// one; root receives the work file's own name.
bool IsWorkFileName(const std::string& name, std::string* root = nullptr);

// Removes the work files of ended runs, and their companions, from folder.
// Skipped while a restore holds the folder (see FolderLock). Never throws;
// returns how many files were removed.
int RemoveStaleWorkFiles(const std::string& folder);

// Blocks SIGINT and SIGTERM in the calling thread and every thread it starts
// later, and waits for them on a thread of its own. On either signal that
// thread removes the current run's work files and then ends the process with
// the signal, as the default action would have. Call first in main(), before
// any other thread exists.
void InstallTerminationCleanup();

} // namespace engine
