// Calendar message keys: festival and day keys read or refused, and what a
// message list puts on a day (solar and lunar festivals, leap lunar months,
// lunar days that do not exist, year boundaries, the day's message lines).
#include "engine/calendar/CalendarKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

TEST(CalendarKeys, FestivalKeys)
{
    struct Case {
        const char* key;
        std::optional<FestivalKey> expected;
    };
    const Case cases[] = {
        {"S05-01", FestivalKey{FestivalCalendar::Solar, 5, 1}},
        {"M12-30", FestivalKey{FestivalCalendar::Lunar, 12, 30}},
        {"M02-30", FestivalKey{FestivalCalendar::Lunar, 2, 30}},   // read; whether a day has it is another matter
        {"X05-01", std::nullopt},
        {"s05-01", std::nullopt},
        {"S5-01", std::nullopt},
        {"S05-1", std::nullopt},
        {"S05-001", std::nullopt},
        {"S05/01", std::nullopt},
        {"S0a-01", std::nullopt},
        {"S05-01 ", std::nullopt},
        {"2020-05-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFestivalKey(c.key), c.expected) << c.key;
}

TEST(CalendarKeys, DayKeys)
{
    struct Case {
        const char* key;
        std::optional<CivilDate> expected;
    };
    const Case cases[] = {
        {"2020-05-04", CivilDate{2020, 5, 4}},
        {"2020-5-4", CivilDate{2020, 5, 4}},
        {" 2020-05-04\t", CivilDate{2020, 5, 4}},
        {"2024-02-29", CivilDate{2024, 2, 29}},
        {"2023-02-29", std::nullopt},   // no such day
        {"2020-13-01", std::nullopt},
        {"2020-00-10", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"20-05-04", std::nullopt},
        {"20200-05-04", std::nullopt},
        {"2020-005-04", std::nullopt},
        {"2020-05-04x", std::nullopt},
        {"2020/05/04", std::nullopt},
        {"S05-04", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDayKey(c.key), c.expected) << c.key;
}

TEST(CalendarKeys, MessageLinesSplitAtTheFirstEqualsSign)
{
    EXPECT_EQ(SplitMessageLine("收入=100.00"), (MessageLine{"收入", "100.00"}));
    EXPECT_EQ(SplitMessageLine("开会="), (MessageLine{"开会", ""}));
    EXPECT_EQ(SplitMessageLine("记事"), (MessageLine{"记事", ""}));
    EXPECT_EQ(SplitMessageLine("a=b=c"), (MessageLine{"a", "b=c"}));
    EXPECT_EQ(SplitMessageLine("=5"), (MessageLine{"", "5"}));
}

namespace {

// One list with every kind of key, as the calendar gets it.
const std::vector<CalendarMessage>& messageList()
{
    static const std::vector<CalendarMessage> list = {
        {"S05-04", {"青年节="}},
        {"2020-05-04", {"收入=100.00", "支出=25.5"}},
        {"M04-12", {"家宴="}},                      // 2020-05-04 is lunar 4-12
        {" 2020-5-4 ", {"开会="}},                  // the same day, written loosely
        {"2020-06-04", {"收入=9.00"}},
        {"X05-04", {"无效="}},                      // six characters, no festival: ignored
        {"S05-4x", {"无效="}},
        {"S06-04", {}},                             // no lines: nothing to show
        {"M04-01", {"初一="}},                      // 2020-04-23 and, in the leap 4th month, 2020-05-23
        {"M12-30", {"除夕="}},                      // lunar 2019-12-30 is 2020-01-24; 2021-12 has 29 days
        {"M12-29", {"小除夕="}},
        {"M01-01", {"春节="}},
        {"S01-01", {"元旦="}},
        {"M02-30", {"二月三十="}},                  // 2024-04-08: no Gregorian date has the numbers 2-30
        {"M02-29", {"二月廿九="}},                  // 2024-04-07
        {"S02-29", {"闰日="}},
    };
    return list;
}

using Names = std::vector<std::string>;

} // namespace

TEST(CalendarKeys, MarksOfADay)
{
    struct Case {
        CivilDate day;
        bool showLunar;
        Names festivals;
        std::vector<MessageLine> lines;
    };
    const std::vector<MessageLine> may4Lines = {{"收入", "100.00"}, {"支出", "25.5"}, {"开会", ""}};
    const Case cases[] = {
        // Solar and lunar festivals in the list's order, and both entries of the day.
        {{2020, 5, 4}, true, {"青年节", "家宴"}, may4Lines},
        // Without the lunar line only the solar festival.
        {{2020, 5, 4}, false, {"青年节"}, may4Lines},
        {{2020, 5, 3}, true, {}, {}},
        {{2020, 6, 4}, true, {}, {{"收入", "9.00"}}},
        {{2021, 5, 4}, true, {"青年节"}, {}},   // a solar festival every year, messages only on their day
        // The regular 4th month and the leap 4th month that follows it.
        {{2020, 4, 23}, true, {"初一"}, {}},
        {{2020, 5, 23}, true, {"初一"}, {}},
        // Year boundaries: the lunar year ends in the next Gregorian year.
        {{2020, 1, 1}, true, {"元旦"}, {}},
        {{2020, 1, 23}, true, {"小除夕"}, {}},
        {{2020, 1, 24}, true, {"除夕"}, {}},
        {{2020, 1, 25}, true, {"春节"}, {}},
        {{2022, 1, 31}, true, {"小除夕"}, {}},   // 2021's 12th month has 29 days: no 除夕
        {{2022, 2, 1}, true, {"春节"}, {}},
        // Lunar 2-30 forms no date and matches nothing; 2-29 does.
        {{2024, 4, 7}, true, {"二月廿九"}, {}},
        {{2024, 4, 8}, true, {}, {}},
        {{2024, 2, 29}, true, {"闰日"}, {}},
        // Outside the lunar table only solar festivals.
        {{1900, 1, 1}, true, {"元旦"}, {}},
    };
    for (const auto& c : cases) {
        const DayMarks marks = MarksOfDay(messageList(), c.day, c.showLunar);
        const std::string at = std::to_string(c.day.year) + "-" + std::to_string(c.day.month) + "-"
                               + std::to_string(c.day.day) + (c.showLunar ? " lunar" : "");
        EXPECT_EQ(marks.festivals, c.festivals) << at;
        EXPECT_EQ(marks.lines, c.lines) << at;
    }
}

TEST(CalendarKeys, LunarFestivalOfAMissingThirtiethFallsOnNoDayOfItsYear)
{
    // Lunar 2021-12 has 29 days: "M12-30" appears nowhere from the lunar
    // 2021-12-01 (2022-01-03) to the next new year, while "M12-29" appears once.
    const std::vector<CalendarMessage> list = {{"M12-30", {"除夕="}}, {"M12-29", {"廿九="}}};
    int thirtieth = 0;
    int twentyNinth = 0;
    for (long serial = DateSerial(2022, 1, 1); serial <= DateSerial(2022, 2, 28); ++serial) {
        const CivilDate day = DateFromSerial(serial);
        const DayMarks marks = MarksOfDay(list, day, true);
        for (const auto& name : marks.festivals) {
            thirtieth += name == "除夕" ? 1 : 0;
            twentyNinth += name == "廿九" ? 1 : 0;
        }
    }
    EXPECT_EQ(thirtieth, 0);
    EXPECT_EQ(twentyNinth, 1);
    // The year before has its 30th.
    EXPECT_EQ(MarksOfDay(list, CivilDate{2021, 2, 11}, true).festivals, Names{"除夕"});
}
