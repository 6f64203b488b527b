// The data folder: where the settings file, the database, backups, skins and
// report templates live. QUORVANTA_HOME wins; otherwise the executable's folder
// when it is writable (portable use); otherwise $XDG_DATA_HOME/Quorvanta.
#pragma once
#include <string>

namespace engine {

std::string ExecutableFolder();
std::string DefaultDataFolder();
// Joins a folder and a file name with exactly one '/'.
std::string JoinPath(const std::string& folder, const std::string& name);
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates the folder and its parents; throws Error when that fails.
void EnsureFolder(const std::string& path);

} // namespace engine
