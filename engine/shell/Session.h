// Session: the session of one running program. Holds the settings file, the
// greeting, the preferred input method, the database connection, the logged-in
// user and the calendar messages, for the life of the process.
//
// Start-up order: the constructor sets the identity, opens the settings file,
// hands over to the updater copy, reads the greeting and the input method.
// Choosing and opening the database is then a separate step, because it may
// need to ask the user (chooseDatabase() says whether), and the windows layer
// owns the asking.
#pragma once
#include "engine/calendar/CalendarKeys.h"
#include "engine/shell/DataFolder.h"
#include "engine/shell/SettingsFile.h"
#include "engine/store/Database.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct LoggedInUser {
    std::string UserId;
    std::string UserCode;
    std::string UserName;
    std::string SexId;
    bool IsAdmin = false;
    bool CanQuery = false;
};

struct FontSpec {
    std::string name;
    int charSet = 1;
    int color = 0;
    int size = 9;
    int style = 0;   // bit set: 1 bold, 2 italic, 4 underline, 8 strike-out
    int height = -12;
};

struct DatabaseChoice {
    enum class Action {
        Open,          // open path
        CreateDefault, // first start: create path (the default file in the data folder)
        Ask,           // a stored path whose file is missing: ask the user, storedPath names it
    };
    Action action = Action::Open;
    std::string path;
    std::string storedPath;
};

// The database decision, without asking anybody: "Quorvanta.mdb" in the data
// folder wins; else the stored path when its file exists; with no stored path
// at all, a new default database; a stored path whose file is gone is asked.
DatabaseChoice ChooseDatabase(const std::string& dataFolder, const SettingsFile& settings);

// Starts the updater of the program folder (the executable's folder, where the
// program files are installed) without waiting. Where the folder is writable it
// runs a copy, so that the updater can replace its own file; the copy removes
// itself when it ends. In a folder this user may not write (a system-wide
// installation) nothing can be replaced anyway, so the updater itself runs, to
// tell about a new version. Silently does nothing when the updater is absent or
// the copy fails. Returns whether an updater was started.
bool StartUpdaterCopy(const std::string& programFolder);

class Session {
public:
    // launchUpdater: false in tests and tools that must not start programs.
    // programFolder: where the updater is looked for; empty means the
    // executable's folder.
    explicit Session(std::string dataFolder, bool launchUpdater = true, std::string programFolder = {});

    const std::string& dataFolder() const { return m_dataFolder; }
    SettingsFile& settings() { return *m_settings; }
    const std::vector<std::string>& greetingList() const { return m_greeting; }
    void setGreeting(const std::string& text);
    const std::string& imeName() const { return m_imeName; }
    void setImeName(const std::string& name) { m_imeName = name; }
    bool updaterStarted() const { return m_updaterStarted; }

    DatabaseChoice chooseDatabase() const { return ChooseDatabase(m_dataFolder, *m_settings); }
    // Opens an existing database file; when remember is set, the full path is
    // written to the settings (a file chosen by the user). Throws Error and
    // leaves the session without a connection on failure. While the
    // connection is open the session holds its folder's lock shared (see
    // FolderLock), so that no restore swaps the file underneath.
    void openDatabase(const std::string& path, bool remember = false);
    // Creates the default database in the data folder and opens it.
    void createDefaultDatabase();
    bool hasConnection() const { return m_connection != nullptr; }
    Database& connection();
    void closeDatabase()
    {
        m_connection.reset();
        m_folderLock.reset();
    }

    LoggedInUser CurrentUser;
    // The calendar hints of the logged-in user, one entry per key (a day, or a
    // festival's "S"/"M" key), as the last rebuild left them.
    std::vector<CalendarMessage> CalendarMessages;
    unsigned ThemeColour = 0;

    FontSpec loadFont(const FontSpec& current) const;
    void saveFont(const FontSpec& font);

private:
    std::string m_dataFolder;
    std::unique_ptr<SettingsFile> m_settings;
    std::vector<std::string> m_greeting;
    std::string m_imeName;
    // Declared first so that it is released after the connection has closed.
    std::unique_ptr<FolderLock> m_folderLock;
    std::unique_ptr<Database> m_connection;
    bool m_updaterStarted = false;
};

} // namespace engine
