/*
 * Decides which database file to open, starts the updater without waiting for it, and keeps the
 * session's state. The constructor reads the greeting and the input method from the settings file
 * in the data folder. Opening or creating a database first takes the shared lock of its folder,
 * and drops that lock again if the open throws, so a lock is held only together with a connection.
 * Font fields are read and written as one key each in the greeting section.
 */
#include "engine/shell/Session.h"
#include "engine/store/TextRules.h"

#include "engine/Error.h"
#include "engine/shell/DataFolder.h"
#include "engine/Edition.h"
#include "engine/shell/SettingsKeys.h"
#include "engine/store/Schema.h"

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace engine {

std::string settings::DefaultGreeting()
{
    return std::string("欢迎使用<<") + ProductTitle + ">>";
}

DatabaseChoice ChooseDatabase(const std::string& dataFolder, const SettingsFile& settings)
{
    // Example: with no file in the data folder and a stored path whose file is gone, the result is
    // Ask with an empty path and storedPath set. When the data folder's file exists, the stored
    // path is never read and storedPath stays empty.
    DatabaseChoice choice;
    const std::string local = JoinPath(dataFolder, DatabaseFileName);
    if (FileExists(local)) {
        choice.path = local;
        return choice;
    }
    const std::string stored = Trimmed(settings.readString(settings::DatabaseSection, settings::DatabasePath));
    choice.storedPath = stored;
    if (!stored.empty() && FileExists(stored)) {
        choice.path = stored;
        return choice;
    }
    if (stored.empty()) {
        choice.action = DatabaseChoice::Action::CreateDefault;
        choice.path = local;
        return choice;
    }
    choice.action = DatabaseChoice::Action::Ask;
    return choice;
}

bool StartUpdaterCopy(const std::string& programFolder)
{
    namespace fs = std::filesystem;
    const std::string source = JoinPath(programFolder, UpdaterFileName);
    if (!FileExists(source)) return false;
    std::string started = source;
    // In a writable folder a copy runs. Otherwise started stays the updater itself. A failed copy
    // starts nothing and returns false.
    if (::access(programFolder.c_str(), W_OK) == 0) {
        started = JoinPath(programFolder, UpdaterCopyFileName);
        std::error_code ec;
        fs::copy_file(source, started, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
        ::chmod(started.c_str(), 0755);
    }
    // Started in its own session so that it outlives this program and is not
    // tied to our terminal. Nobody waits for it to finish; a thread of its own
    // collects its exit status so that it leaves no zombie behind while this
    // program keeps running.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(started.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn reports failure through its return value. The attributes are destroyed before
    // that check, so they are freed on both paths.
    const int rc = posix_spawn(&pid, started.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

// The data folder is ensured before the settings file is made inside it, and the updater is
// started before the greeting is read.
Session::Session(std::string dataFolder, bool launchUpdater, std::string programFolder) : m_dataFolder(std::move(dataFolder))
{
    EnsureFolder(m_dataFolder);
    m_settings = std::make_unique<SettingsFile>(JoinPath(m_dataFolder, SettingsFileName));
    if (launchUpdater) m_updaterStarted = StartUpdaterCopy(programFolder.empty() ? ExecutableFolder() : programFolder);
    // The default applies only when the key is absent; a key with an empty value gives an empty
    // greeting.
    m_greeting.push_back(m_settings->readString(settings::GreetingSection, settings::GreetingText, settings::DefaultGreeting()));
    m_imeName = m_settings->readString(settings::SystemSection, settings::ImeSetting);
}

void Session::setGreeting(const std::string& text)
{
    // Replaces the whole list with one entry and changes only the session, not the settings file.
    m_greeting.assign(1, text);
}

namespace {

// The shared lock of the folder that holds the database at path. A restore
// holds it exclusively for a few seconds at most, so a start waits that long.
std::unique_ptr<FolderLock> shareDatabaseFolder(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path().string();
    // A bare file name such as "a.mdb" has an empty parent, so the current folder is locked
    // instead. A null lock means it could not be had in time.
    auto lock = FolderLock::acquire(parent.empty() ? "." : parent, FolderLock::Mode::Shared, 10000);
    if (!lock) throw Error("数据库正在被恢复，请稍后再试：" + path);
    return lock;
}

} // namespace

void Session::openDatabase(const std::string& path, bool remember)
{
    // Releases any previous connection and its lock first, so after a failure below the session
    // holds neither.
    closeDatabase();
    m_folderLock = shareDatabaseFolder(path);
    try {
        m_connection = Database::openExisting(path);
    } catch (const Error&) {
        m_folderLock.reset();
        throw;
    }
    if (remember) {
        std::error_code ec;
        // A relative "db/a.mdb" opened from /home/u is stored as "/home/u/db/a.mdb". If absolute
        // fails, the path is stored as given.
        const auto full = std::filesystem::absolute(path, ec);
        m_settings->writeString(settings::DatabaseSection, settings::DatabasePath, ec ? path : full.string());
    }
}

void Session::createDefaultDatabase()
{
    closeDatabase();
    // The path is not written to the settings, because ChooseDatabase finds this file first on the
    // next start.
    const std::string path = JoinPath(m_dataFolder, DatabaseFileName);
    m_folderLock = shareDatabaseFolder(path);
    try {
        m_connection = CreateBaseDatabaseFile(path);
    } catch (const Error&) {
        m_folderLock.reset();
        throw;
    }
}

Database& Session::connection()
{
    if (!m_connection) throw Error("数据库没有打开");
    return *m_connection;
}

FontSpec Session::loadFont(const FontSpec& current) const
{
    using namespace settings;
    // Each field falls back to its own value in current. A file with only Size set yields that
    // size and current's other fields.
    FontSpec f;
    f.name = m_settings->readString(GreetingSection, FontName, current.name);
    f.charSet = m_settings->readInt(GreetingSection, FontCharSet, current.charSet);
    f.color = m_settings->readInt(GreetingSection, FontColor, current.color);
    f.size = m_settings->readInt(GreetingSection, FontSize, current.size);
    f.style = m_settings->readInt(GreetingSection, FontStyle, current.style);
    f.height = m_settings->readInt(GreetingSection, FontHeight, current.height);
    return f;
}

void Session::saveFont(const FontSpec& font)
{
    using namespace settings;
    // Six separate writes, each one a full locked read-modify-write of the file.
    m_settings->writeString(GreetingSection, FontName, font.name);
    m_settings->writeInt(GreetingSection, FontCharSet, font.charSet);
    m_settings->writeInt(GreetingSection, FontColor, font.color);
    m_settings->writeInt(GreetingSection, FontSize, font.size);
    m_settings->writeInt(GreetingSection, FontStyle, font.style);
    m_settings->writeInt(GreetingSection, FontHeight, font.height);
}

} // namespace engine
