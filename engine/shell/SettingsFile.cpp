#include "engine/shell/SettingsFile.h"

#include "engine/Error.h"

#include <SimpleIni.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace engine {

struct SettingsFile::Impl {
    CSimpleIniA ini{/*utf8*/ true, /*multiKey*/ false, /*multiLine*/ true};
};

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path))
{
    reload();
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::reload()
{
    m_impl = std::make_unique<Impl>();
    m_impl->ini.SetSpaces(false); // "key=value", as the classic ini API writes
    std::ifstream probe(m_path);
    if (probe.good()) {
        probe.close();
        // An unreadable file behaves like a missing one: defaults everywhere, and
        // the next write replaces it with a sound file.
        if (m_impl->ini.LoadFile(m_path.c_str()) < 0) m_impl->ini.Reset();
    }
}

std::string SettingsFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const
{
    const char* v = m_impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : fallback;
}

int SettingsFile::readInt(const std::string& section, const std::string& key, int fallback) const
{
    const char* v = m_impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == v || (end && *end)) return fallback;
    return static_cast<int>(n);
}

bool SettingsFile::readBool(const std::string& section, const std::string& key, bool fallback) const
{
    const char* v = m_impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (end == v || (end && *end)) return fallback;
    return n != 0;
}

void SettingsFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    m_impl->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    save();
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
    return m_impl->ini.GetSection(section.c_str()) != nullptr;
}

bool SettingsFile::hasKey(const std::string& section, const std::string& key) const
{
    return m_impl->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

std::vector<std::string> SettingsFile::keys(const std::string& section) const
{
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllKeys(section.c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& e : names) out.emplace_back(e.pItem);
    return out;
}

std::vector<std::string> SettingsFile::sections() const
{
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& e : names) out.emplace_back(e.pItem);
    return out;
}

void SettingsFile::eraseSection(const std::string& section)
{
    if (m_impl->ini.Delete(section.c_str(), nullptr)) save();
}

void SettingsFile::eraseKey(const std::string& section, const std::string& key)
{
    if (m_impl->ini.Delete(section.c_str(), key.c_str())) save();
}

void SettingsFile::save()
{
    std::string text;
    if (m_impl->ini.Save(text) < 0) throw Error("无法写入设置文件：" + m_path);
    // Write beside and rename, so a crash never leaves half a settings file.
    const std::string tmp = m_path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) { std::remove(tmp.c_str()); throw Error("无法写入设置文件：" + m_path); }
    }
    if (std::rename(tmp.c_str(), m_path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw Error("无法写入设置文件：" + m_path);
    }
}

} // namespace engine
