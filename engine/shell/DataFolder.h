// The data folder: where the settings file, the database, backups, skins and
// report templates live. QUORVANTA_HOME wins; otherwise the executable's folder
// when it is writable (portable use); otherwise $XDG_DATA_HOME/Quorvanta.
#pragma once
#include <memory>
#include <string>

namespace engine {

std::string ExecutableFolder();
std::string DefaultDataFolder();
// Joins a folder and a file name with exactly one '/'.
std::string JoinPath(const std::string& folder, const std::string& name);
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates the folder and its parents; throws Error when that fails, and
// "无法读取数据文件夹：" + path when the folder exists but its files cannot be
// listed or reached: such a folder would otherwise look empty, and a new
// database would be made in place of the one it holds.
void EnsureFolder(const std::string& path);
// The same check alone, for a folder that must already exist.
void CheckFolderReadable(const std::string& path);

// A lock on the folder that holds a database. Every session that has the
// database open holds it shared; a restore holds it exclusively while it
// swaps the file, so a restore never replaces the database under a running
// program or command. It is a flock() on the folder itself: nothing is
// written, and the kernel drops the lock when its holder ends, however it
// ends. On a file system without flock(), or on a folder this user may not
// list, the lock holds nothing and SQLite's own file locks are the only guard.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };
    // Waits up to waitMs for the lock; nullptr when another holder keeps it
    // that long. Throws Error when the folder cannot be opened.
    static std::unique_ptr<FolderLock> acquire(const std::string& folder, Mode mode, int waitMs);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // False when the file system offers no such lock.
    bool held() const { return m_fd >= 0; }

private:
    explicit FolderLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace engine
