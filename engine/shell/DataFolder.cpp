#include "engine/shell/DataFolder.h"

#include "engine/Error.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

std::string ExecutableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path().string();
    return exe.parent_path().string();
}

std::string DefaultDataFolder()
{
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

void EnsureFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (!fs::is_directory(path)) throw Error("无法创建文件夹：" + path + (ec ? "\n" + ec.message() : std::string()));
}

} // namespace engine
