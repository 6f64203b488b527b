// quorvanta-cli lunar FROM [TO]: the lunar calendar of a range of days, one
// line per day, for checking the lunar tables and for scripts. It needs no
// data folder and no database.
//
// Line: date, lunar year, month, day, solar-term index, the calendar's day
// text, and the stem-branch year name of the Gregorian year, joined by tabs.
// Days outside the lunar range print 0 0 0 and empty texts.
#include "cli/CliCommand.h"
#include "engine/calendar/LunarCalendar.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace cli {
namespace {

// Strict "yyyy-mm-dd" with a real calendar day.
std::optional<long> parseDay(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (!engine::IsValidCivilDate(year, month, day)) return std::nullopt;
    return engine::DateSerial(year, month, day);
}

void appendNumber(std::string& out, int value)
{
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%d", value);
    out.append(buffer, static_cast<std::size_t>(n));
}

int runLunar(const Args& args)
{
    const auto from = parseDay(args.positional[0]);
    if (!from) {
        std::cerr << "日期无效: " << args.positional[0] << "（应为 yyyy-mm-dd）\n";
        return 2;
    }
    const auto to = args.positional.size() == 2 ? parseDay(args.positional[1]) : from;
    if (!to) {
        std::cerr << "日期无效: " << args.positional[1] << "（应为 yyyy-mm-dd）\n";
        return 2;
    }
    if (*from > *to) {
        std::cerr << "起始日期晚于结束日期: " << args.positional[0] << " > " << args.positional[1] << "\n";
        return 2;
    }

    std::string out;
    out.reserve(1 << 20);
    int yearOfText = 0;
    std::string yearText;
    for (long serial = *from; serial <= *to; ++serial) {
        const engine::CivilDate d = engine::DateFromSerial(serial);
        const engine::LunarDate lunar = engine::SolarToLunar(d.year, d.month, d.day);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
        out += date;
        out += '\t';
        appendNumber(out, lunar.year);
        out += '\t';
        appendNumber(out, lunar.month);
        out += '\t';
        appendNumber(out, lunar.day);
        out += '\t';
        appendNumber(out, engine::SolarTermIndex(d.year, d.month, d.day));
        out += '\t';
        if (lunar.valid()) {
            out += engine::LunarDayText(d.year, d.month, d.day);
            out += '\t';
            if (d.year != yearOfText) {
                yearOfText = d.year;
                yearText = engine::LunarYearText(d.year);
            }
            out += yearText;
        } else {
            out += '\t';
        }
        out += '\n';
        if (out.size() > (1u << 20) - 256) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}

const CliCommand lunarCommand("lunar",
                              "lunar FROM [TO]      列出每天的农历：日期、农历年、月、日、节气序号、农历文字、年份干支"
                              "（日期格式 yyyy-mm-dd）",
                              {}, {1, 2}, runLunar);

} // namespace
} // namespace cli
