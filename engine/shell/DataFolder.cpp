/*
 * Finds the data folder and guards it. DefaultDataFolder picks the folder from the environment,
 * the executable's location or the user's data folder. EnsureFolder creates and checks it, and
 * FolderLock holds a flock() on it for as long as the returned object lives.
 */
#include "engine/shell/DataFolder.h"

#include "engine/Error.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

std::string ExecutableFolder()
{
    std::error_code ec;
    // On Linux, /proc/self/exe names the running binary; where it cannot be read, the current
    // folder is used instead.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path().string();
    return exe.parent_path().string();
}

std::string DefaultDataFolder()
{
    // Each step falls through only when the one before gives nothing: a set, non-empty home
    // variable, then a writable executable folder, then the XDG data home, then ~/.local/share,
    // then /tmp.
    if (const char* home = std::getenv("QUORVANTA_HOME"); home && *home) return home;
    const std::string exeFolder = ExecutableFolder();
    if (::access(exeFolder.c_str(), W_OK) == 0) return exeFolder;
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* userHome = std::getenv("HOME"); userHome && *userHome) base = std::string(userHome) + "/.local/share";
    else base = "/tmp";
    return JoinPath(base, "Quorvanta");
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // An empty folder gives the bare name; "data/" and "data" both join with "db" as "data/db".
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void CheckFolderReadable(const std::string& path)
{
    if (::access(path.c_str(), R_OK | X_OK) != 0)
        throw Error("无法读取数据文件夹：" + path + "\n" + std::strerror(errno));
}

void EnsureFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // Success is judged by is_directory, not by ec, so a folder that already existed passes even
    // when creation reported an error.
    if (!fs::is_directory(path)) throw Error("无法创建文件夹：" + path + (ec ? "\n" + ec.message() : std::string()));
    CheckFolderReadable(path);
}

// ---------------------------------------------------------------- FolderLock

std::unique_ptr<FolderLock> FolderLock::acquire(const std::string& folder, Mode mode, int waitMs)
{
    // Close-on-exec: a program started from here (the updater) must not
    // inherit the lock and keep it after this process has ended.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder that may be passed through but not listed cannot be
        // locked; the database in it may still be used, as before.
        if (errno == EACCES || errno == EPERM) return std::unique_ptr<FolderLock>(new FolderLock(-1));
        throw Error("无法打开文件夹：" + folder + "\n" + std::strerror(errno));
    }
    // LOCK_NB keeps each attempt from blocking. The loop below polls every 20 ms until the
    // deadline, so a waitMs of 0 gives exactly one try.
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, operation) == 0) return std::unique_ptr<FolderLock>(new FolderLock(fd));
        const int err = errno;
        // A signal that interrupts the call is not a refusal, so the lock is tried again at once.
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            // No flock() here (some network file systems): nothing to hold.
            ::close(fd);
            return std::unique_ptr<FolderLock>(new FolderLock(-1));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

FolderLock::~FolderLock()
{
    // Closing the descriptor releases the flock(); an unheld lock has -1 and closes nothing.
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace engine
