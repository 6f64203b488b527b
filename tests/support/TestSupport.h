// Small fixtures shared by the engine tests: a temporary folder per test and a
// complete new database in it.
#pragma once
#include "engine/shell/MenuModel.h"
#include "engine/shell/Session.h"
#include "engine/store/Database.h"
#include "engine/store/Schema.h"
#include "engine/store/SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A new database as the program makes it on a first start: base layout, then
// the full upgrade.
inline std::unique_ptr<engine::Database> makeDatabase(const std::string& path)
{
    auto db = engine::CreateBaseDatabaseFile(path);
    auto result = engine::RunSchemaUpgrade(*db);
    if (!result.ok) throw std::runtime_error(result.message);
    return db;
}

// The first menu node of that caption, depth first; nullptr when none.
inline const engine::MenuNode* findMenuNode(const std::vector<engine::MenuNode>& nodes, const std::string& caption)
{
    for (const auto& n : nodes) {
        if (n.caption == caption) return &n;
        if (const auto* c = findMenuNode(n.children, caption)) return c;
    }
    return nullptr;
}

// A logged-in user with the given rights, as the login fills it.
inline engine::LoggedInUser userOf(const std::string& id, bool admin, bool query = false)
{
    engine::LoggedInUser u;
    u.UserId = id;
    u.IsAdmin = admin;
    u.CanQuery = query;
    return u;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command, capturing standard output and standard error together.
inline CommandResult runCommand(const std::string& command)
{
    CommandResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace testsupport
