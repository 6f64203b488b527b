#include "engine/maintenance/WorkFiles.h"

#include "engine/Error.h"
#include "engine/shell/DataFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace engine {

namespace {

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Work files and kept files of this run, by full path.
std::set<std::string>& registry()
{
    static std::set<std::string> paths;
    return paths;
}

std::string folderOf(const std::string& path)
{
    const auto parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The companions in folder of the work file named root (without the file itself).
std::vector<std::string> companionsOf(const std::string& folder, const std::string& root)
{
    std::vector<std::string> paths;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string owner;
        if (name != root && IsWorkFileName(name, &owner) && owner == root) paths.push_back(it->path().string());
    }
    return paths;
}

// Removes a work file (or kept file) and its companions; failures are left
// for the next clean-up, which finds the files again.
void removeWithCompanions(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string name = fs::path(path).filename().string();
    for (const auto& companion : companionsOf(folder, name)) std::remove(companion.c_str());
    std::remove(path.c_str());
}

// Set once the process is ending by a signal: a work file made from then on
// is removed at once instead of being registered.
bool g_terminating = false;

void removeCurrentRun()
{
    std::lock_guard<std::mutex> guard(registryMutex());
    g_terminating = true;
    for (const auto& path : registry()) removeWithCompanions(path);
    registry().clear();
}

// The signal handler only wakes the clean-up thread: removing files needs
// folder listings, which a handler may not do.
int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int sig)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void cleanupThread()
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return; // the pipe is gone: nothing left to wait for
    }
    removeCurrentRun();
    const int sig = byte;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    _exit(128 + sig);
}

} // namespace

// ---------------------------------------------------------------- names

bool IsWorkFileName(const std::string& name, std::string* root)
{
    static const std::regex pattern(
        R"(^(\..+\.(?:mdb|bak|restore)-[A-Za-z0-9]{6})(|-journal|-wal|-shm|-previous|-old-journal|\.[A-Za-z0-9]{6})$)");
    std::smatch m;
    if (!std::regex_match(name, m, pattern)) return false;
    if (root) *root = m[1].str();
    return true;
}

// ---------------------------------------------------------------- WorkFile

WorkFile::WorkFile(const std::string& folder, const std::string& label)
{
    const std::string name = "." + label + "-XXXXXX";
    std::string root;
    if (!IsWorkFileName(name.substr(0, name.size() - 6) + "AAAAAA", &root))
        throw Error("临时文件名无效：" + name);
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string pattern = JoinPath(folder, name);
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) throw Error("无法在文件夹中建立临时文件：" + folder + "\n" + std::strerror(errno));
        // A clean-up of another process may have taken the new file for a
        // stale one in the moment before it was locked; then make another.
        struct stat byName{}, byFd{};
        const bool ours = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &byFd) == 0 &&
                          ::stat(pattern.c_str(), &byName) == 0 && byName.st_ino == byFd.st_ino &&
                          byName.st_dev == byFd.st_dev;
        if (!ours) {
            ::close(fd);
            continue;
        }
        m_path = pattern;
        m_fd = fd;
        RegisterWorkPath(m_path);
        return;
    }
    throw Error("无法在文件夹中建立临时文件：" + folder);
}

WorkFile::~WorkFile()
{
    if (m_path.empty()) return;
    UnregisterWorkPath(m_path);
    removeWithCompanions(m_path);
    ::close(m_fd);
}

void WorkFile::relock()
{
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw Error("临时文件已被移走：" + m_path + "\n" + why);
    }
    ::close(m_fd);
    m_fd = fd;
}

void WorkFile::release()
{
    if (m_path.empty()) return;
    UnregisterWorkPath(m_path);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void RegisterWorkPath(const std::string& path)
{
    std::unique_lock<std::mutex> guard(registryMutex());
    if (g_terminating) {
        // The clean-up has run and the process is about to end: this file
        // goes now, and this thread waits for the end.
        guard.unlock();
        removeWithCompanions(path);
        for (;;) ::pause();
    }
    registry().insert(path);
}

void UnregisterWorkPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(registryMutex());
    registry().erase(path);
}

// ---------------------------------------------------------------- clean-up

int RemoveStaleWorkFiles(const std::string& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    std::unique_ptr<FolderLock> lock;
    try {
        lock = FolderLock::acquire(folder, FolderLock::Mode::Shared, 0);
    } catch (const Error&) {
        return 0; // a folder that cannot be opened has nothing we could remove
    }
    if (!lock) return 0; // a restore is swapping files here right now

    // Work files by name, each with the companions found beside it.
    std::map<std::string, std::vector<std::string>> groups;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string root;
        if (IsWorkFileName(name, &root)) groups[root].push_back(it->path().string());
    }
    int removed = 0;
    for (const auto& [root, files] : groups) {
        const std::string rootPath = JoinPath(folder, root);
        const int fd = ::open(rootPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno != ENOENT) continue; // cannot tell whether it is in use: leave it
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // its run is still going
            continue;
        }
        // Unlocked, or gone while its companions stayed: nobody uses them.
        for (const auto& path : files)
            if (path != rootPath && std::remove(path.c_str()) == 0) ++removed;
        if (fd >= 0) {
            if (std::remove(rootPath.c_str()) == 0) ++removed;
            ::close(fd);
        }
    }
    return removed;
}

void InstallTerminationCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) throw Error(std::string("无法建立信号管道：") + std::strerror(errno));
        std::thread(cleanupThread).detach();
        struct sigaction action{};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    });
}

} // namespace engine
