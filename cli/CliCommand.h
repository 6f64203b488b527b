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

// How many words may follow the command name besides its options.
struct Arity {
    std::size_t min = 0;
    std::size_t max = 0;
};

struct CliCommand {
    // valueOptions: names of options that take a value ("--home DIR"); every
    // command also takes --home. Any other option, or a number of words
    // outside arity, prints the usage and exits 2 before the handler runs.
    CliCommand(std::string name, std::string usage, std::vector<std::string> valueOptions, Arity arity,
               Handler handler);
    // flagOptions: names of options that take no value ("--all"); Args holds
    // them with an empty value.
    CliCommand(std::string name, std::string usage, std::vector<std::string> valueOptions,
               std::vector<std::string> flagOptions, Arity arity, Handler handler);
};

struct Registered {
    std::string usage;
    std::vector<std::string> valueOptions;
    Arity arity;
    Handler handler;
    std::vector<std::string> flagOptions;
};
std::map<std::string, Registered>& registry();

// The data folder for this call: --home, else the program's data folder.
std::string homeFolder(const Args& args);

// Why path cannot be read as an input file ("文件不存在：…", "不是一个文件：…",
// "无法读取文件：…"), or "" when it can.
std::string fileProblem(const std::string& path);

} // namespace cli
