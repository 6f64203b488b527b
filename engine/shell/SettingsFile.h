// SettingsFile: the program's ini file, read key by key on demand and written
// at once on every change, like the classic ini API. Sections and keys keep the
// order in which they were first written or read from the file (the calendar
// hint kinds rely on it). Booleans are "1" and "0"; values holding line breaks
// are written as multi-line blocks so that they survive a round trip.
// A missing file is not an error: every read returns its default and the first
// write creates the file.
//
// The file is shared: the updater writes its section while the program runs,
// and two objects (two windows, two processes) may hold the same file. So
// nothing is cached: every read parses the file as it is now, and every change
// is a read-modify-write of the current file under an exclusive lock, written
// to a temporary file and renamed into place, so a reader sees either the old
// or the new file and no writer drops another's keys.
#pragma once
#include <functional>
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

private:
    struct Impl;
    // The file as it is now, parsed afresh.
    std::unique_ptr<Impl> current() const;
    // Applies change to the current file and writes the result back when the
    // change reports that it changed something. Throws Error when the file
    // cannot be written.
    void modify(const std::function<bool(Impl&)>& change);

    std::string m_path;
};

} // namespace engine
