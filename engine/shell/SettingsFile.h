// SettingsFile: the program's ini file, read key by key on demand and written
// at once on every change, like the classic ini API. Sections and keys keep the
// order in which they were first written or read from the file (the calendar
// hint kinds rely on it). Booleans are "1" and "0"; values holding line breaks
// are written as multi-line blocks so that they survive a round trip.
// A missing file is not an error: every read returns its default and the first
// write creates the file.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SettingsFile {
public:
    explicit SettingsFile(std::string path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& path() const { return m_path; }

    std::string readString(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
    int readInt(const std::string& section, const std::string& key, int fallback = 0) const;
    // Any whole number other than 0 reads as true; other text gives the default.
    bool readBool(const std::string& section, const std::string& key, bool fallback = false) const;

    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInt(const std::string& section, const std::string& key, int value);
    void writeBool(const std::string& section, const std::string& key, bool value);

    bool hasSection(const std::string& section) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    // Keys of a section in file order.
    std::vector<std::string> keys(const std::string& section) const;
    std::vector<std::string> sections() const;
    void eraseSection(const std::string& section);
    void eraseKey(const std::string& section, const std::string& key);

    // Rereads the file (another program, the updater, may have written it).
    void reload();

private:
    void save();

    std::string m_path;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
