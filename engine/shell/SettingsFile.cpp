/*
 * Implements SettingsFile on SimpleIni and keeps no parsed state between calls. current() parses
 * the file afresh for every query and takes no lock, relying on writers replacing the file by
 * rename. modify() opens and flocks the file, checks that the path still names the file it locked,
 * and parses it. It then applies the change, serialises the result into a temporary file with the
 * same permission bits and renames that over the path. The typed writes all go through
 * writeString, and the erase calls check for existence before they modify.
 */
#include "engine/shell/SettingsFile.h"

#include "engine/Error.h"

#include <SimpleIni.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

struct SettingsFile::Impl {
    Impl() { ini.SetSpaces(false); } // "key=value", as the classic ini API writes

    // An unreadable text behaves like a missing file: defaults everywhere, and
    // the next write replaces it with a sound file.
    void parse(const std::string& text)
    {
        // Reset discards anything LoadData had partly loaded, so no half-parsed keys remain.
        if (!text.empty() && ini.LoadData(text) < 0) ini.Reset();
    }

    // With multiKey off each key holds one value, so SetValue replaces the old value instead of
    // adding a second.
    CSimpleIniA ini{/*utf8*/ true, /*multiKey*/ false, /*multiLine*/ true};
};

namespace {

// Owns one descriptor and is not copyable, so the descriptor is closed once. A negative value
// means nothing is owned.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting a failed close (a write that did not reach the file).
    bool close()
    {
        // The descriptor is cleared before closing, so the destructor never closes it a second
        // time, even when close fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads until read returns 0 at end of file, retrying on EINTR. On any other error it returns
// false with errno left for the caller.
bool readAll(int fd, std::string& text)
{
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// Short writes advance done and the loop writes the rest. Empty text writes nothing and returns
// true.
bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path)) {}

SettingsFile::~SettingsFile() = default;

// A missing or unopenable file gives an empty Impl, so every read returns its default.
std::unique_ptr<SettingsFile::Impl> SettingsFile::current() const
{
    auto impl = std::make_unique<Impl>();
    std::ifstream in(m_path, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        impl->parse(text.str());
    }
    return impl;
}

void SettingsFile::modify(const std::function<bool(Impl&)>& change)
{
    const auto failure = [this](const std::string& reason) { return Error("无法写入设置文件：" + m_path + "\n" + reason); };
    // Writers lock the file itself. A writer that waited while another replaced
    // the file holds a lock on the old one, so it checks that the name still
    // leads to the file it locked and otherwise starts over on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_CREAT lets the first write create the file. Read access is enough for flock, and the
        // new file's mode is later copied to the replacement.
        FileDescriptor file(::open(m_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666));
        if (file.get() < 0) throw failure(std::strerror(errno));
        while (::flock(file.get(), LOCK_EX) != 0)
            if (errno != EINTR) throw failure(std::strerror(errno));
        struct stat locked {}, named {};
        if (::fstat(file.get(), &locked) != 0) throw failure(std::strerror(errno));
        // Example: writer A locks inode 1 and writer B waits on it. A renames its temporary file
        // (inode 2) over the path. B wakes, finds inode 2 under the name, and loops; its old
        // descriptor closes at the end of the iteration and it retries on inode 2. A vanished path
        // retries too.
        if (::stat(m_path.c_str(), &named) != 0 || named.st_ino != locked.st_ino || named.st_dev != locked.st_dev)
            continue;

        std::string text;
        if (!readAll(file.get(), text)) throw failure(std::strerror(errno));
        Impl impl;
        impl.parse(text);
        // A change that reports nothing changed writes nothing, and the lock goes with the
        // descriptor.
        if (!change(impl)) return;
        std::string output;
        if (impl.ini.Save(output) < 0) throw failure("设置内容无法保存");

        // Write beside and rename, so that a crash never leaves half a file and
        // a reader never sees one.
        std::string tmp = m_path + ".tmp-XXXXXX";
        // mkostemp fills in the X's of tmp in place. The temporary file sits beside the target, so
        // the rename stays within one filesystem.
        FileDescriptor out(::mkostemp(tmp.data(), O_CLOEXEC));
        if (out.get() < 0) throw failure(std::strerror(errno));
        // If fchmod fails, nothing is written.
        const bool written = ::fchmod(out.get(), locked.st_mode & 07777) == 0 && writeAll(out.get(), output);
        // Saved before close can overwrite errno.
        const int writeError = errno;
        // A failed close also counts as a failed write. Either way the temporary file is removed.
        if (!out.close() || !written) {
            std::remove(tmp.c_str());
            throw failure(std::strerror(written ? errno : writeError));
        }
        if (std::rename(tmp.c_str(), m_path.c_str()) != 0) {
            const int renameError = errno;
            std::remove(tmp.c_str());
            throw failure(std::strerror(renameError));
        }
        return; // closing the old file releases the lock
    }
    // Reached only after 100 attempts that each found the path replaced.
    throw failure("设置文件一直在被其他程序改写");
}

// The fallback is returned only for an absent key; an empty value returns "".
std::string SettingsFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const
{
    const auto impl = current();
    const char* v = impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : fallback;
}

int SettingsFile::readInt(const std::string& section, const std::string& key, int fallback) const
{
    const auto impl = current();
    const char* v = impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Leading blanks are skipped by strtol and trailing blanks by the loop. " 42 " reads 42;
    // "42abc", "" and "  " give the fallback.
    if (end == v || (end && *end)) return fallback;
    return static_cast<int>(n);
}

bool SettingsFile::readBool(const std::string& section, const std::string& key, bool fallback) const
{
    const auto impl = current();
    const char* v = impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // Unlike readInt, trailing blanks are not skipped: "1 " gives the fallback. "2" and "-1" read
    // true, and "true" gives the fallback.
    if (end == v || (end && *end)) return fallback;
    return n != 0;
}

void SettingsFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    // SetValue adds a missing section. The file is rewritten even when the value is unchanged.
    modify([&](Impl& impl) { return impl.ini.SetValue(section.c_str(), key.c_str(), value.c_str()) >= 0; });
}

void SettingsFile::writeInt(const std::string& section, const std::string& key, int value)
{
    writeString(section, key, std::to_string(value));
}

void SettingsFile::writeBool(const std::string& section, const std::string& key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

bool SettingsFile::hasSection(const std::string& section) const
{
    return current()->ini.GetSection(section.c_str()) != nullptr;
}

bool SettingsFile::hasKey(const std::string& section, const std::string& key) const
{
    return current()->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

namespace {

std::vector<std::string> inLoadOrder(CSimpleIniA::TNamesDepend& names)
{
    // LoadOrder sorting gives the order in which names were first loaded or added. The pItem
    // strings belong to the parsed Impl, so they are copied while it is alive.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& e : names) out.emplace_back(e.pItem);
    return out;
}

} // namespace

std::vector<std::string> SettingsFile::keys(const std::string& section) const
{
    const auto impl = current();
    CSimpleIniA::TNamesDepend names;
    impl->ini.GetAllKeys(section.c_str(), names);
    return inLoadOrder(names);
}

std::vector<std::string> SettingsFile::sections() const
{
    const auto impl = current();
    CSimpleIniA::TNamesDepend names;
    impl->ini.GetAllSections(names);
    return inLoadOrder(names);
}

void SettingsFile::eraseSection(const std::string& section)
{
    // Nothing to erase: leave the file alone (and do not create it).
    if (!hasSection(section)) return;
    modify([&](Impl& impl) { return impl.ini.Delete(section.c_str(), nullptr); });
}

void SettingsFile::eraseKey(const std::string& section, const std::string& key)
{
    if (!hasKey(section, key)) return;
    modify([&](Impl& impl) { return impl.ini.Delete(section.c_str(), key.c_str()); });
}

} // namespace engine
