// Cost of the lunar calendar: converting every day from 1900-01-31 to
// 2100-12-31, compared with a bare loop that only turns the same day numbers
// into dates. Also the day text (what the month calendar draws per cell), the
// solar-term lookup, and the step-by-step year walk that the year-start table
// replaces.
#include "engine/calendar/LunarCalendar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// Best of several runs, in milliseconds; the checksum keeps the work alive.
double bestOf(int runs, const std::function<long()>& work, long& checksum)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        checksum += work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return best;
}

// Lunar year of a day by walking year lengths from 1900, one year at a time.
int walkYear(long serial)
{
    long n = serial - engine::DateSerial(1900, 1, 31);
    int year = 1900;
    int length = 0;
    while (n > 0) {
        length = engine::LunarYearDays(year);
        n -= length;
        ++year;
    }
    if (n < 0) --year;
    return year;
}

} // namespace

int main()
{
    const long first = engine::DateSerial(1900, 1, 31);
    const long last = engine::DateSerial(2100, 12, 31);
    const long days = last - first + 1;
    constexpr int kRuns = 7;
    long checksum = 0;

    const double bare = bestOf(kRuns, [&] {
        long sum = 0;
        for (long s = first; s <= last; ++s) {
            const auto d = engine::DateFromSerial(s);
            sum += d.year + d.month + d.day;
        }
        return sum;
    }, checksum);

    const double convert = bestOf(kRuns, [&] {
        long sum = 0;
        for (long s = first; s <= last; ++s) {
            const auto d = engine::DateFromSerial(s);
            const auto l = engine::SolarToLunar(d.year, d.month, d.day);
            sum += l.year + l.month + l.day;
        }
        return sum;
    }, checksum);

    const double terms = bestOf(kRuns, [&] {
        long sum = 0;
        for (long s = first; s <= last; ++s) {
            const auto d = engine::DateFromSerial(s);
            sum += engine::SolarTermIndex(d.year, d.month, d.day);
        }
        return sum;
    }, checksum);

    const double texts = bestOf(kRuns, [&] {
        long sum = 0;
        for (long s = first; s <= last; ++s) {
            const auto d = engine::DateFromSerial(s);
            sum += static_cast<long>(engine::LunarDayText(d.year, d.month, d.day).size());
        }
        return sum;
    }, checksum);

    const double walk = bestOf(3, [&] {
        long sum = 0;
        for (long s = first; s <= last; ++s) sum += walkYear(s);
        return sum;
    }, checksum);

    const double perDayNs = convert * 1e6 / static_cast<double>(days);
    std::printf("days 1900-01-31 .. 2100-12-31: %ld (best of %d runs)\n", days, kRuns);
    std::printf("bare date loop             %8.2f ms\n", bare);
    std::printf("SolarToLunar every day     %8.2f ms  %6.1f ns/day  ratio %.1f x bare\n", convert, perDayNs, convert / bare);
    std::printf("SolarTermIndex every day   %8.2f ms  ratio %.1f x bare\n", terms, terms / bare);
    std::printf("LunarDayText every day     %8.2f ms  ratio %.1f x bare\n", texts, texts / bare);
    std::printf("year walk from 1900        %8.2f ms  ratio %.1f x SolarToLunar\n", walk, walk / convert);
    std::printf("a month grid (42 cells) of day texts: %.2f us\n", texts * 1e3 / static_cast<double>(days) * 42);
    std::printf("(checksum %ld)\n", checksum);
    return 0;
}
