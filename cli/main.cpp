// quorvanta-cli: the command-line front of the engine, for scripting, headless
// use and maintenance. Every command takes --home DIR.
#include "cli/CliCommand.h"
#include "engine/Error.h"
#include "engine/maintenance/WorkFiles.h"
#include "engine/shell/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace cli {

// A function-local static is built on first call, so CliCommand objects defined in other files can
// register during static initialisation in any order. std::map keeps the commands sorted by name,
// which is the order printUsage lists them in.
std::map<std::string, Registered>& registry()
{
    static std::map<std::string, Registered> commands;
    return commands;
}

// Every command accepts --home DIR, so home joins each command's value options. Registering a
// second command under the same name replaces the first entry.
CliCommand::CliCommand(std::string name, std::string usage, std::vector<std::string> valueOptions, Arity arity,
                       Handler handler)
{
    valueOptions.push_back("home");
    registry()[std::move(name)] = Registered{std::move(usage), std::move(valueOptions), arity, std::move(handler), {}};
}

// name is copied into the delegated call, not moved, because it is needed again to find the entry
// and attach the flag options.
CliCommand::CliCommand(std::string name, std::string usage, std::vector<std::string> valueOptions,
                       std::vector<std::string> flagOptions, Arity arity, Handler handler)
    : CliCommand(name, std::move(usage), std::move(valueOptions), arity, std::move(handler))
{
    registry()[name].flagOptions = std::move(flagOptions);
}

std::string homeFolder(const Args& args)
{
    if (args.has("home")) return args.get("home");
    return engine::DefaultDataFolder();
}

// Returns an empty string when path is a readable regular file. Otherwise it returns one message,
// checked in order: missing, status error, a folder, not a regular file, or refused by access()
// with errno's text.
std::string fileProblem(const std::string& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return "文件不存在：" + path;
    if (ec) return "无法读取文件：" + path + "\n" + ec.message();
    if (status.type() == std::filesystem::file_type::directory) return "不是一个文件，而是一个文件夹：" + path;
    if (status.type() != std::filesystem::file_type::regular) return "不是一个普通文件：" + path;
    if (::access(path.c_str(), R_OK) != 0) return "无法读取文件：" + path + "\n" + std::strerror(errno);
    return {};
}

} // namespace cli

namespace {

void printUsage(std::ostream& out)
{
    out << "用法: quorvanta-cli <命令> [参数] [--home DIR]\n命令:\n";
    for (const auto& [name, cmd] : cli::registry()) out << "  " << cmd.usage << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Work files of an interrupted backup or restore go with the process.
    engine::InstallTerminationCleanup();
    // With no command at all, usage goes to stderr with exit 2; an explicit help request prints it
    // to stdout and exits 0.
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        printUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    auto it = cli::registry().find(name);
    if (it == cli::registry().end()) {
        std::cerr << "未知命令: " << name << "\n";
        printUsage(std::cerr);
        return 2;
    }
    const auto& cmd = it->second;
    // Every word is checked before the command runs: a mistyped option must
    // not fall back to a default (the default data folder) and do something.
    auto refuse = [&](const std::string& why) {
        std::cerr << why << "\n用法: quorvanta-cli " << cmd.usage << "\n";
        return 2;
    };
    cli::Args args;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        // A lone "-", an empty word and any word not starting with '-' are positional, as is every
        // word after "--".
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
            args.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            std::cout << "用法: quorvanta-cli " << cmd.usage << "\n";
            return 0;
        }
        // A single-dash word such as -x gives an empty key, which is refused below as an unknown
        // option.
        const std::string key = word.rfind("--", 0) == 0 ? word.substr(2) : std::string();
        // Flags take no value and are stored as an empty string so that has() finds them.
        if (!key.empty() && std::find(cmd.flagOptions.begin(), cmd.flagOptions.end(), key) != cmd.flagOptions.end()) {
            if (args.has(key)) return refuse("选项重复: " + word);
            args.options[key] = "";
            continue;
        }
        if (key.empty() || std::find(cmd.valueOptions.begin(), cmd.valueOptions.end(), key) == cmd.valueOptions.end())
            return refuse("未知选项: " + word);
        if (args.has(key)) return refuse("选项重复: " + word);
        // A value option takes the next word whatever it is, even one that starts with '-'.
        if (i + 1 >= argc) return refuse("选项 " + word + " 缺少参数");
        args.options[key] = argv[++i];
    }
    // Example: with arity {1, 2} and three positionals, the third one is reported as surplus.
    if (args.positional.size() > cmd.arity.max)
        return refuse("多余的参数: " + args.positional[cmd.arity.max]);
    if (args.positional.size() < cmd.arity.min) return refuse("缺少参数");
    // The handler's return value is the exit code. An engine::Error or other std::exception that
    // escapes becomes a message on stderr and exit 2.
    try {
        return cmd.handler(args);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "错误: " << e.what() << "\n";
        return 2;
    }
}
