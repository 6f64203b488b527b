// Command registry of quorvanta-cli. Each command lives in its own file and
// registers itself with a static CliCommand object; main() only dispatches.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cli {

struct Args {
    std::vector<std::string> positional;            // words after the command name
    std::map<std::string, std::string> options;     // "--key value" and "--flag" ("" value)
    bool has(const std::string& key) const { return options.count(key) != 0; }
    std::string get(const std::string& key, const std::string& fallback = {}) const
    {
        auto it = options.find(key);
        return it == options.end() ? fallback : it->second;
    }
};

// Exit codes: 0 success, 1 the command ran and found a problem in its input or
// data, 2 it could not run (bad arguments, bad folder, not a database).
using Handler = std::function<int(const Args&)>;

struct CliCommand {
    // valueOptions: names of options that take a value ("--home DIR").
    CliCommand(std::string name, std::string usage, std::vector<std::string> valueOptions, Handler handler);
};

struct Registered {
    std::string usage;
    std::vector<std::string> valueOptions;
    Handler handler;
};
std::map<std::string, Registered>& registry();

// The data folder for this call: --home, else the program's data folder.
std::string homeFolder(const Args& args);

} // namespace cli
