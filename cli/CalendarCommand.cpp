// quorvanta-cli calendar YYYY-MM [--user CODE]: the month's calendar lines as
// the start desktop shows them to that user (default: the administrator). It
// rebuilds the calendar messages as a login does, with the hint kinds of the
// data folder's settings, and prints one tab-separated line per hint line of
// every day: the date, the day's lunar text and the line (a festival's name,
// or a hint's name and amount), under a header line. Lunar festivals appear on
// the day they fall on in that year. Exit 0 when listed, 2 when it cannot run
// (bad month, unknown user, no database).
#include "cli/CliCommand.h"
#include "cli/OpenHome.h"
#include "cli/TabText.h"
#include "engine/Error.h"
#include "engine/calendar/CalendarMessages.h"

#include <cstdio>
#include <iostream>
#include <optional>

namespace cli {
namespace {

// Strict "yyyy-mm" within the years the lunar calendar covers.
std::optional<std::pair<int, int>> parseMonth(const std::string& text)
{
    if (text.size() != 7 || text[4] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    if (year < engine::LunarFirstYear || year > engine::LunarLastYear - 1 || month < 1 || month > 12) return std::nullopt;
    return std::pair{year, month};
}

int runCalendar(const Args& args)
{
    const auto month = parseMonth(args.positional.at(0));
    if (!month) {
        std::cerr << "月份“" << args.positional.at(0) << "”不对，请写成 YYYY-MM（1900-01 到 2100-12）。\n";
        return 2;
    }
    std::vector<engine::CalendarDayLine> lines;
    try {
        auto session = openHome(args, false);
        auto& db = session->connection();
        const auto user = args.has("user") ? engine::FindUserByCode(db, args.get("user")) : engine::FindAdministrator(db);
        if (!user) {
            if (args.has("user")) throw engine::Error("没有登录代码为“" + args.get("user") + "”的用户。");
            throw engine::Error("数据库中没有管理员。");
        }
        session->CurrentUser = *user;
        const auto messages = engine::RebuildCalendarMessages(*session);
        lines = engine::MonthCalendarLines(messages, month->first, month->second);
    } catch (const engine::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::cout << "date\tlunar\tline\n";
    for (const auto& line : lines) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", line.day.year, line.day.month, line.day.day);
        std::cout << date << '\t' << TabField(line.lunarDay) << '\t' << TabField(line.text) << '\n';
    }
    return 0;
}

const CliCommand calendarCommand("calendar",
                                 "calendar YYYY-MM [--user CODE] [--home DIR]    列出一个月日历上每天的提示和节日"
                                 "（默认按管理员看到的）",
                                 {"user"}, {1, 1}, runCalendar);

} // namespace
} // namespace cli
