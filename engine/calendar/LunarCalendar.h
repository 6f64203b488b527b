// Chinese lunar calendar: Gregorian date -> lunar date, the Chinese names of
// lunar months, days and years, and the 24 solar terms.
//
// Everything here is table-driven and free of state. One 16-bit word per lunar
// year (LunarYearInfo, 1900-2101) gives the lengths of its twelve months and
// its leap month; one byte per Gregorian month (SolarTermDays, 1901-2050) gives
// the days of that month's two solar terms. The month calendar prints a lunar
// line under each day number from these functions and matches lunar festivals
// with LunarDateOf.
//
// Texts are UTF-8. Functions taking a Gregorian date accept any int triple: an
// invalid date simply yields "no lunar date" (zeros, empty text, no term).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// A plain Gregorian calendar day.
struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// A lunar date as SolarToLunar returns it; all zero outside the table's range.
// A day inside a leap month carries the number of the regular month it follows.
struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool valid() const { return year != 0; }
    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// Word of lunar year Y at index Y - 1900. Bits 15..4: months 1..12, set = 30
// days. Low nibble: the leap month of Y (0 = none); 15 means "no leap month in
// Y, and the leap month of Y - 1 has 30 days". 2101's word is read only as the
// year after 2100.
inline constexpr int LunarFirstYear = 1900;
inline constexpr int LunarLastYear = 2101;
extern const std::array<std::uint16_t, LunarLastYear - LunarFirstYear + 1> LunarYearInfo;

// Row Y - 1901, byte M - 1: high nibble h puts the month's first solar term on
// day 15 - h, low nibble l the second on day 15 + l.
inline constexpr int SolarTermFirstYear = 1901;
inline constexpr int SolarTermLastYear = 2050;
extern const std::array<std::array<std::uint8_t, 12>, SolarTermLastYear - SolarTermFirstYear + 1> SolarTermDays;

// Names of the solar terms 1..24 (index 0 is term 1), each with one blank
// between its two characters ("小 寒").
extern const std::array<const char*, 24> SolarTermNames;

// --- Gregorian helpers ---
bool IsLeapGregorianYear(int year);
int DaysInGregorianMonth(int year, int month);            // 0 for a month outside 1..12
bool IsValidCivilDate(int year, int month, int day);      // years 1..9999
// Day number counted from 1899-12-30 (day 0), the program's date value.
long DateSerial(int year, int month, int day);
CivilDate DateFromSerial(long serial);
// Sunday = 1 ... Saturday = 7.
int DayOfWeek(int year, int month, int day);

// --- lunar year table ---
int LunarYearDays(int year);               // days in lunar year Y; 0 outside 1900..2100
int LunarMonthDays(int year, int month);   // 29 or 30; 0 outside 1900..2100 or for month outside 1..12
int LeapMonthOf(int year);                 // 1..12, or 0 (also outside 1900..2100)
int LeapMonthDays(int year);               // 0 without leap month, else 29 or 30

// --- conversions ---
// Lunar date of a Gregorian day from 1900-01-31 to 2100-12-31; zeros otherwise.
LunarDate SolarToLunar(int year, int month, int day);
// The lunar year, month and day read back as a Gregorian date; empty when
// those numbers are no date (the 30th of month 2, out of range).
std::optional<CivilDate> LunarDateOf(int year, int month, int day);
// 1..24 when the day is a solar term (1901..2050 only), else 0.
int SolarTermIndex(int year, int month, int day);

// --- texts ---
std::string LunarMonthText(int month);     // "  正月" ... "  十月", "十一月", "十二月"
std::string LunarDayNumberText(int day);   // "初一" ... "三十"
// Solar-term name, else lunar month and day ("正月初一"); empty on any failure.
std::string LunarDayText(int year, int month, int day);
// Stem-branch pair and zodiac animal: 2020 -> "庚子 鼠年".
std::string LunarYearText(int year);

} // namespace engine
