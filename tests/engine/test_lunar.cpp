// Lunar calendar: the tables checked against published calendar dates, the
// conversion and text rules at their edges, and the quorvanta-cli lunar command.
#include "support/TestSupport.h"

#include "engine/calendar/LunarCalendar.h"

#include <chrono>
#include <sstream>
#include <vector>

using namespace engine;
using testsupport::runCommand;

namespace {

// Reads fixed positions of "yyyy-mm-dd" without checking the separators or the range, so
// "2024-13-01" reaches the engine as month 13; std::stoi throws on a non-numeric field.
CivilDate parse(const std::string& text)
{
    return CivilDate{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
}

// Goes through day serials so month and year ends need no special case: "1919-02-01" minus one day
// is 1919-01-31.
CivilDate addDays(const CivilDate& d, long days) { return DateFromSerial(DateSerial(d.year, d.month, d.day) + days); }

// Chinese New Year (lunar 1-1) of 1901 ... 2100, as published.
const char* const kSpringFestivals =
    "1901-02-19 1902-02-08 1903-01-29 1904-02-16 1905-02-04 1906-01-25 1907-02-13 1908-02-02 1909-01-22 1910-02-10 1911-01-30 1912-02-18 1913-02-06 1914-01-26 1915-02-14 1916-02-03 1917-01-23 1918-02-11 1919-02-01 1920-02-20 1921-02-08 1922-01-28 1923-02-16 1924-02-05 1925-01-24 1926-02-13 1927-02-02 1928-01-23 1929-02-10 1930-01-30 1931-02-17 1932-02-06 1933-01-26 1934-02-14 1935-02-04 1936-01-24 1937-02-11 1938-01-31 1939-02-19 1940-02-08 1941-01-27 1942-02-15 1943-02-05 1944-01-25 1945-02-13 1946-02-02 1947-01-22 1948-02-10 1949-01-29 1950-02-17 1951-02-06 1952-01-27 1953-02-14 1954-02-03 1955-01-24 1956-02-12 1957-01-31 1958-02-18 1959-02-08 1960-01-28 1961-02-15 1962-02-05 1963-01-25 1964-02-13 1965-02-02 1966-01-21 1967-02-09 1968-01-30 1969-02-17 1970-02-06 1971-01-27 1972-02-15 1973-02-03 1974-01-23 1975-02-11 1976-01-31 1977-02-18 1978-02-07 1979-01-28 1980-02-16 1981-02-05 1982-01-25 1983-02-13 1984-02-02 1985-02-20 1986-02-09 1987-01-29 1988-02-17 1989-02-06 1990-01-27 1991-02-15 1992-02-04 1993-01-23 1994-02-10 1995-01-31 1996-02-19 1997-02-07 1998-01-28 1999-02-16 2000-02-05 2001-01-24 2002-02-12 2003-02-01 2004-01-22 2005-02-09 2006-01-29 2007-02-18 2008-02-07 2009-01-26 2010-02-14 2011-02-03 2012-01-23 2013-02-10 2014-01-31 2015-02-19 2016-02-08 2017-01-28 2018-02-16 2019-02-05 2020-01-25 2021-02-12 2022-02-01 2023-01-22 2024-02-10 2025-01-29 2026-02-17 2027-02-06 2028-01-26 2029-02-13 2030-02-03 2031-01-23 2032-02-11 2033-01-31 2034-02-19 2035-02-08 2036-01-28 2037-02-15 2038-02-04 2039-01-24 2040-02-12 2041-02-01 2042-01-22 2043-02-10 2044-01-30 2045-02-17 2046-02-06 2047-01-26 2048-02-14 2049-02-02 2050-01-23 2051-02-11 2052-02-01 2053-02-19 2054-02-08 2055-01-28 2056-02-15 2057-02-04 2058-01-24 2059-02-12 2060-02-02 2061-01-21 2062-02-09 2063-01-29 2064-02-17 2065-02-05 2066-01-26 2067-02-14 2068-02-03 2069-01-23 2070-02-11 2071-01-31 2072-02-19 2073-02-07 2074-01-27 2075-02-15 2076-02-05 2077-01-24 2078-02-12 2079-02-02 2080-01-22 2081-02-09 2082-01-29 2083-02-17 2084-02-06 2085-01-26 2086-02-14 2087-02-03 2088-01-24 2089-02-10 2090-01-30 2091-02-18 2092-02-07 2093-01-27 2094-02-15 2095-02-05 2096-01-25 2097-02-12 2098-02-01 2099-01-21 2100-02-09";

// Leap month of each lunar year 1900 ... 2100 (0 = none), as published.
const int kLeapMonths[] = {
    8,0,0,5,0,0,4,0,0,2, 0,6,0,0,5,0,0,2,0,7, 0,0,5,0,0,4,0,0,2,0, 6,0,0,5,0,0,3,0,7,0,
    0,6,0,0,4,0,0,2,0,7, 0,0,5,0,0,3,0,8,0,0, 6,0,0,4,0,0,3,0,7,0, 0,5,0,0,4,0,8,0,0,6,
    0,0,4,0,10,0,0,6,0,0, 5,0,0,3,0,8,0,0,5,0, 0,4,0,0,2,0,7,0,0,5, 0,0,4,0,9,0,0,6,0,0,
    4,0,0,2,0,6,0,0,5,0, 0,3,0,11,0,0,6,0,0,5, 0,0,2,0,7,0,0,5,0,0, 3,0,8,0,0,6,0,0,4,0,
    0,3,0,7,0,0,5,0,0,4, 0,8,0,0,6,0,0,4,0,0, 3,0,7,0,0,5,0,0,4,0, 8,0,0,6,0,0,4,0,0,2,
    0,
};
// One entry per lunar year 1900 through 2100, so year - 1900 indexes it; an entry added or dropped
// fails the build instead of shifting every later year.
static_assert(sizeof kLeapMonths / sizeof kLeapMonths[0] == 201);

} // namespace

TEST(LunarTables, RowsOfThePublishedEncoding)
{
    // Words are pinned at both ends of the table, including 2101, whose word exists only to close
    // 2100; the index is year - 1900.
    const std::vector<std::pair<int, unsigned>> rows = {
        {1900, 0x4BD8}, {1901, 0x4AE0}, {1902, 0xA570}, {1906, 0x5554}, {1907, 0x56AF},
        {2020, 0x7954}, {2023, 0x5B52}, {2033, 0x4AFB}, {2100, 0xD520}, {2101, 0xC08B},
    };
    for (const auto& [year, word] : rows) EXPECT_EQ(LunarYearInfo[static_cast<std::size_t>(year - 1900)], word) << year;

    // The solar-term table starts at 1901 and has one 12-byte row per year, so 2020 is row 119.
    const std::array<std::uint8_t, 12> row1901 = {0x96, 0xB4, 0x96, 0xA6, 0x97, 0x97, 0x78, 0x79, 0x79, 0x69, 0x78, 0x77};
    const std::array<std::uint8_t, 12> row2020 = {0x95, 0xB4, 0xA5, 0xB4, 0xA5, 0xA6, 0x97, 0x87, 0x87, 0x78, 0x87, 0x86};
    EXPECT_EQ(SolarTermDays[0], row1901);
    EXPECT_EQ(SolarTermDays[2020 - 1901], row2020);
}

TEST(LunarTables, YearAndMonthLengths)
{
    struct Case { int year; int leap; int leapDays; int yearDays; };
    const Case cases[] = {
        {1900, 8, 29, 384},   // leap 8 short: 1901's nibble is 0
        {1906, 4, 30, 384},   // 1907's nibble 15 makes the leap month long
        {1907, 0, 0, 354},    // nibble 15 is no leap month of its own
        {2020, 4, 29, 384},   // 2020-01-25 .. 2021-02-11
        {2023, 2, 29, 384},   // 2023-01-22 .. 2024-02-09
        {2024, 0, 0, 354},    // 2024-02-10 .. 2025-01-28
        {2025, 6, 29, 384},   // 2025-01-29 .. 2026-02-16
        {2033, 11, 29, 384},
        {2100, 0, 0, 354},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeapMonthOf(c.year), c.leap) << c.year;
        EXPECT_EQ(LeapMonthDays(c.year), c.leapDays) << c.year;
        EXPECT_EQ(LunarYearDays(c.year), c.yearDays) << c.year;
    }
    // Bit 15 is month 1, bit 4 month 12: 1906 is 0x5554 = 0101 0101 0101.
    const int expected1906[12] = {29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(LunarMonthDays(1906, m), expected1906[m - 1]) << m;
    // Twelve months of 29 days make 348, the six long months add 6, and the long leap month adds
    // 30: 384.
    EXPECT_EQ(LunarYearDays(1906), 348 + 6 + 30);

    // Months outside 1..12 and years outside the table give 0 rather than an error.
    EXPECT_EQ(LunarMonthDays(2020, 0), 0);
    EXPECT_EQ(LunarMonthDays(2020, 13), 0);
    EXPECT_EQ(LunarYearDays(1899), 0);
    EXPECT_EQ(LunarYearDays(2101), 0);
    EXPECT_EQ(LeapMonthOf(1899), 0);
    EXPECT_EQ(LeapMonthOf(2101), 0);   // 2101's word only closes 2100
    EXPECT_EQ(LunarMonthDays(2101, 1), 0);
}

TEST(LunarTables, LeapMonthsMatchThePublishedCalendar)
{
    for (int year = 1900; year <= 2100; ++year) EXPECT_EQ(LeapMonthOf(year), kLeapMonths[year - 1900]) << year;
}

TEST(LunarTables, EverySpringFestivalFrom1901To2100)
{
    // Reading by whitespace yields one date per token; the year counter advances once per token,
    // so the list must hold one date per year in order.
    std::istringstream in(kSpringFestivals);
    std::string text;
    int year = 1901;
    for (; in >> text; ++year) {
        const CivilDate day = parse(text);
        EXPECT_EQ(day.year, year);
        // The braces hold commas, so the extra parentheses keep the macro from splitting them into
        // separate arguments.
        EXPECT_EQ(SolarToLunar(day.year, day.month, day.day), (LunarDate{year, 1, 1})) << text;
        // The eve must be the last day of month 12 of the year before, which checks each month-12
        // length against the published dates.
        const CivilDate eve = addDays(day, -1);
        const LunarDate before = SolarToLunar(eve.year, eve.month, eve.day);
        EXPECT_EQ(before.year, year - 1) << text;
        EXPECT_EQ(before.month, 12) << text;
        EXPECT_EQ(before.day, LunarMonthDays(year - 1, 12)) << text;
    }
    // 2101 here means exactly 200 dates were read.
    EXPECT_EQ(year, 2101);
}

TEST(LunarConversion, DatesAndTheirTexts)
{
    // term is 0 on days with no solar term; a date outside 1900-01-31 .. 2100-12-31 or not a real
    // date gives all-zero lunar numbers and an empty text.
    struct Case { const char* date; LunarDate lunar; int term; const char* text; };
    // A leap month keeps the number of the month before it: 2020-05-23 is {2020, 4, 1} again, told
    // apart from the first fourth month only by date.
    const Case cases[] = {
        {"1900-01-31", {1900, 1, 1}, 0, "正月初一"},      // first day of the table
        {"1900-01-30", {0, 0, 0}, 0, ""},                // one day before
        {"1900-03-30", {1900, 2, 30}, 0, "二月三十"},
        {"2100-12-31", {2100, 12, 1}, 0, "十二月初一"},  // last day of the range
        {"2101-01-01", {0, 0, 0}, 0, ""},
        {"2020-01-24", {2019, 12, 30}, 0, "十二月三十"},
        {"2020-01-25", {2020, 1, 1}, 0, "正月初一"},
        {"2020-05-22", {2020, 4, 30}, 0, "四月三十"},
        {"2020-05-23", {2020, 4, 1}, 0, "四月初一"},     // first day of the leap fourth month
        {"2020-06-20", {2020, 4, 29}, 0, "四月廿九"},
        {"2020-06-21", {2020, 5, 1}, 12, "夏 至"},       // term wins over 五月初一
        {"2023-03-22", {2023, 2, 1}, 0, "二月初一"},     // leap second month
        {"2024-02-09", {2023, 12, 30}, 0, "十二月三十"},
        {"2024-02-10", {2024, 1, 1}, 0, "正月初一"},
        {"2024-02-24", {2024, 1, 15}, 0, "正月十五"},
        {"2024-04-04", {2024, 2, 26}, 7, "清 明"},
        {"2024-12-21", {2024, 11, 21}, 24, "冬 至"},
        {"2024-12-31", {2024, 12, 1}, 0, "十二月初一"},
        {"2033-12-21", {2033, 11, 30}, 24, "冬 至"},
        {"2033-12-22", {2033, 11, 1}, 0, "十一月初一"},   // leap eleventh month
        {"1901-01-06", {1900, 11, 16}, 1, "小 寒"},
        {"1901-01-21", {1900, 12, 2}, 2, "大 寒"},
        {"1901-02-04", {1900, 12, 16}, 3, "立 春"},
        {"1906-04-23", {1906, 4, 1}, 0, "四月初一"},      // the program's 1906 row
        {"1949-10-01", {1949, 8, 10}, 0, "八月初十"},
        {"2008-08-07", {2008, 7, 7}, 15, "立 秋"},
        {"2050-12-22", {2050, 11, 9}, 24, "冬 至"},      // last year with terms
        {"2051-01-05", {2050, 11, 23}, 0, "十一月廿三"},  // no terms after 2050
        {"2019-02-04", {2018, 12, 30}, 3, "立 春"},
        {"2023-02-29", {0, 0, 0}, 0, ""},                // not a date
        {"2024-13-01", {0, 0, 0}, 0, ""},
        {"2024-00-10", {0, 0, 0}, 0, ""},
    };
    for (const auto& c : cases) {
        const CivilDate d = parse(c.date);
        EXPECT_EQ(SolarToLunar(d.year, d.month, d.day), c.lunar) << c.date;
        EXPECT_EQ(SolarTermIndex(d.year, d.month, d.day), c.term) << c.date;
        // On a term day the text is the term's name rather than the lunar day, as 2020-06-21
        // shows.
        EXPECT_EQ(LunarDayText(d.year, d.month, d.day), c.text) << c.date;
    }
}

TEST(LunarConversion, SolarTermsOfKnownYears)
{
    struct Case { int year, month, day, term; };
    const Case cases[] = {
        {2024, 2, 4, 3}, {2024, 3, 20, 6}, {2024, 6, 21, 12}, {2024, 9, 22, 18},
        {2025, 2, 3, 3}, {2025, 12, 21, 24}, {2026, 1, 5, 1}, {2026, 4, 5, 7},
        {1901, 12, 22, 24}, {1950, 4, 5, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SolarTermIndex(c.year, c.month, c.day), c.term) << c.year << "-" << c.month << "-" << c.day;
        // Terms are numbered 1..24 while SolarTermNames is indexed from 0.
        EXPECT_EQ(LunarDayText(c.year, c.month, c.day), SolarTermNames[static_cast<std::size_t>(c.term - 1)]);
    }
    // Every year of the table has each of the 24 terms exactly once, term
    // 2M-1 before the 15th of month M and term 2M on or after it.
    for (int year = 1901; year <= 2050; ++year) {
        // 25 slots let term numbers 1..24 index directly; slot 0 stays unused because term 0 is
        // skipped.
        int seen[25] = {};
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= DaysInGregorianMonth(year, month); ++day) {
                const int term = SolarTermIndex(year, month, day);
                if (term == 0) continue;
                ++seen[term];
                // Example: 2024-06-21 is in month 6 on or after the 15th, so its term must be 12.
                EXPECT_EQ(term, day < 15 ? 2 * month - 1 : 2 * month) << year << "-" << month << "-" << day;
            }
        for (int t = 1; t <= 24; ++t) EXPECT_EQ(seen[t], 1) << year << " term " << t;
    }
    // Outside 1901..2050 no day has a term, even a date that is a term day in other years.
    EXPECT_EQ(SolarTermIndex(1900, 1, 6), 0);
    EXPECT_EQ(SolarTermIndex(2051, 1, 5), 0);
}

TEST(LunarConversion, EveryDayFollowsItsPredecessor)
{
    // Walking the whole range: each day is the next lunar day, or day 1 of the
    // next month, of the leap month, or of the next year; months have 29 or 30
    // days and every day has a text.
    LunarDate previous = SolarToLunar(1900, 1, 31);
    // Starts at 1 because the walk begins the day after 1900-01-31, which opened month 1 of 1900.
    int monthsInYear = 1;
    // Serial 33 (1900-02-01) through 73415 (2100-12-31), so 73383 days are checked.
    for (long serial = DateSerial(1900, 2, 1); serial <= DateSerial(2100, 12, 31); ++serial) {
        const CivilDate d = DateFromSerial(serial);
        const LunarDate lunar = SolarToLunar(d.year, d.month, d.day);
        // ASSERT stops the test at the first broken day instead of cascading through the rest of
        // the range.
        ASSERT_TRUE(lunar.valid());
        if (lunar.day != 1) {
            ASSERT_EQ(lunar.year, previous.year);
            ASSERT_EQ(lunar.month, previous.month);
            ASSERT_EQ(lunar.day, previous.day + 1) << d.year << "-" << d.month << "-" << d.day;
        } else {
            // Month lengths are checked at each change of month, from the last day reached in the
            // month before.
            ASSERT_TRUE(previous.day == 29 || previous.day == 30);
            if (lunar.year != previous.year) {
                ASSERT_EQ(lunar.year, previous.year + 1);
                ASSERT_EQ(lunar.month, 1);
                ASSERT_EQ(previous.month, 12);
                // A finished year must have started 13 months if it has a leap month, 12
                // otherwise.
                ASSERT_EQ(monthsInYear, LeapMonthOf(previous.year) ? 13 : 12) << previous.year;
                monthsInYear = 1;
            } else {
                // A month number repeating is allowed only when it is that year's leap month.
                const bool leapStart = lunar.month == previous.month && lunar.month == LeapMonthOf(lunar.year);
                ASSERT_TRUE(leapStart || lunar.month == previous.month + 1) << d.year << "-" << d.month << "-" << d.day;
                ++monthsInYear;
            }
        }
        ASSERT_FALSE(LunarDayText(d.year, d.month, d.day).empty());
        previous = lunar;
    }
}

TEST(LunarConversion, LunarDateOfReadsTheNumbersBackAsADate)
{
    // The lunar numbers of the given day are returned as a CivilDate, so numbers that form no
    // Gregorian date give nullopt.
    EXPECT_EQ(LunarDateOf(2020, 5, 23), (CivilDate{2020, 4, 1}));
    EXPECT_EQ(LunarDateOf(2020, 1, 24), (CivilDate{2019, 12, 30}));
    // Lunar 2-30 would be February 30, which no calendar year has.
    EXPECT_EQ(LunarDateOf(2018, 4, 15), std::nullopt);   // lunar 2018-2-30
    EXPECT_EQ(LunarDateOf(2024, 4, 8), std::nullopt);    // lunar 2024-2-30
    EXPECT_EQ(LunarDateOf(1900, 1, 30), std::nullopt);   // outside the table
    EXPECT_EQ(LunarDateOf(2023, 2, 29), std::nullopt);   // not a date
}

TEST(LunarTexts, MonthDayAndYearNames)
{
    const std::pair<int, const char*> months[] = {
        {1, "  正月"}, {2, "  二月"}, {9, "  九月"}, {10, "  十月"}, {11, "十一月"}, {12, "十二月"}, {0, ""}, {13, ""},
    };
    // Months 1 to 10 carry two leading spaces and 11 and 12 none; 0 and 13 give empty text.
    for (const auto& [m, text] : months) EXPECT_EQ(LunarMonthText(m), text) << m;

    const std::pair<int, const char*> days[] = {
        {1, "初一"}, {9, "初九"}, {10, "初十"}, {11, "十一"}, {19, "十九"}, {20, "二十"},
        {21, "廿一"}, {29, "廿九"}, {30, "三十"}, {0, ""}, {31, ""},
    };
    for (const auto& [d, text] : days) EXPECT_EQ(LunarDayNumberText(d), text) << d;

    const std::pair<int, const char*> years[] = {
        {2020, "庚子 鼠年"}, {2023, "癸卯 兔年"}, {2024, "甲辰 龙年"}, {2025, "乙巳 蛇年"},
        {1984, "甲子 鼠年"}, {1900, "庚子 鼠年"}, {2101, "辛酉 鸡年"}, {3, "癸亥 猪年"},
    };
    // Year names repeat every 60 years and are not limited to the table: 1900 and 2020 share a
    // name, and 2101 and year 3 still get one.
    for (const auto& [y, text] : years) EXPECT_EQ(LunarYearText(y), text) << y;
}

TEST(LunarDates, SerialsAndWeekdays)
{
    // Serial 0 is 1899-12-30, so 1900-01-01 is 2 and 1900-01-31 is 32.
    EXPECT_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateSerial(1900, 1, 31), 32);
    EXPECT_EQ(DateSerial(2100, 12, 31), 73415);
    EXPECT_EQ(DateFromSerial(DateSerial(2024, 2, 29)), (CivilDate{2024, 2, 29}));
    // Serials below 0 count back before 1899-12-30.
    EXPECT_EQ(DateFromSerial(-1), (CivilDate{1899, 12, 29}));
    // Days run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DayOfWeek(2015, 2, 1), 1);    // Sunday
    EXPECT_EQ(DayOfWeek(2024, 1, 1), 2);    // Monday
    EXPECT_EQ(DayOfWeek(1899, 12, 30), 7);  // Saturday
    // 2100 is not a leap year under the century rule; 2000 is, being divisible by 400.
    EXPECT_EQ(DaysInGregorianMonth(2100, 2), 28);
    EXPECT_EQ(DaysInGregorianMonth(2000, 2), 29);
    EXPECT_FALSE(IsValidCivilDate(2023, 2, 29));
    // Year 0 is refused.
    EXPECT_FALSE(IsValidCivilDate(0, 1, 1));
}

namespace {
// The command under test is the program at QUORVANTA_CLI_PATH.
std::string cli() { return QUORVANTA_CLI_PATH; }
} // namespace

TEST(CliLunar, PrintsOneLinePerDay)
{
    // Each day prints the date, lunar year, month, day, term number, day text and year text,
    // tab-separated, for every day from the first date through the second.
    auto r = runCommand(cli() + " lunar 2020-01-24 2020-01-25");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output,
              "2020-01-24\t2019\t12\t30\t0\t十二月三十\t庚子 鼠年\n"
              "2020-01-25\t2020\t1\t1\t0\t正月初一\t庚子 鼠年\n");

    r = runCommand(cli() + " lunar 2024-04-04");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "2024-04-04\t2024\t2\t26\t7\t清 明\t甲辰 龙年\n");

    // Outside the lunar range: zeros and empty texts.
    r = runCommand(cli() + " lunar 1900-01-30 1900-01-31");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // A day outside the table still gets its line, with zeros and empty texts, and the exit code
    // stays 0.
    EXPECT_EQ(r.output, "1900-01-30\t0\t0\t0\t0\t\t\n1900-01-31\t1900\t1\t1\t0\t正月初一\t庚子 鼠年\n");
    r = runCommand(cli() + " lunar 2101-01-01");
    EXPECT_EQ(r.output, "2101-01-01\t0\t0\t0\t0\t\t\n");
}

TEST(CliLunar, WholeRangeIsQuick)
{
    const auto start = std::chrono::steady_clock::now();
    // The range runs past both ends of the table, so out-of-range days are counted too; wc -l
    // counts the printed lines.
    auto r = runCommand(cli() + " lunar 1900-01-01 2101-12-31 | wc -l");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The range is inclusive, hence the + 1.
    EXPECT_EQ(std::stol(r.output), DateSerial(2101, 12, 31) - DateSerial(1900, 1, 1) + 1);
    // The time includes starting the process and the pipe, not only the conversion.
    EXPECT_LT(seconds, 5.0);   // well under a second on a quiet machine
}

TEST(CliLunar, BadArgumentsExitTwoWithAMessage)
{
    const char* bad[] = {
        " lunar",                              // no date
        " lunar 2020-02-30",                   // no such day
        " lunar 2020-2-3",                     // not yyyy-mm-dd
        " lunar 2020-02-03 2020-02-01",        // FROM after TO
        " lunar 2020-02-01 2020-02-03 2020-02-04",
        " lunar 2020-02-01 --bogus",
    };
    for (const char* args : bad) {
        auto r = runCommand(cli() + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_FALSE(r.output.empty()) << args;
        // A tab would mean day lines were printed before the error was found.
        EXPECT_EQ(r.output.find('\t'), std::string::npos) << args;   // no day lines
    }
    auto r = runCommand(cli() + " lunar 2020-02-03 2020-02-01");
    // The messages are checked as substrings, so wording around them may change.
    EXPECT_NE(r.output.find("起始日期晚于结束日期"), std::string::npos) << r.output;
    r = runCommand(cli() + " lunar 2020-02-30");
    EXPECT_NE(r.output.find("日期无效"), std::string::npos) << r.output;
}
