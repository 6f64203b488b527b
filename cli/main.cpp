// quorvanta-cli: the command-line front of the engine, for scripting, headless
// use and maintenance. Every command takes --home DIR.
#include "cli/CliCommand.h"
#include "engine/Error.h"
#include "engine/shell/DataFolder.h"

#include <algorithm>
#include <iostream>

namespace cli {

std::map<std::string, Registered>& registry()
{
    static std::map<std::string, Registered> commands;
    return commands;
}

CliCommand::CliCommand(std::string name, std::string usage, std::vector<std::string> valueOptions, Handler handler)
{
    valueOptions.push_back("home");
    registry()[std::move(name)] = Registered{std::move(usage), std::move(valueOptions), std::move(handler)};
}

std::string homeFolder(const Args& args)
{
    if (args.has("home")) return args.get("home");
    return engine::DefaultDataFolder();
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
    cli::Args args;
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) == 0 && word.size() > 2) {
            std::string key = word.substr(2);
            const bool takesValue = std::find(cmd.valueOptions.begin(), cmd.valueOptions.end(), key) != cmd.valueOptions.end();
            if (takesValue) {
                if (i + 1 >= argc) {
                    std::cerr << "选项 --" << key << " 缺少参数\n用法: " << cmd.usage << "\n";
                    return 2;
                }
                args.options[key] = argv[++i];
            } else {
                args.options[key] = "";
            }
        } else {
            args.positional.push_back(word);
        }
    }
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
