/*
 * Tests fixed-point amounts held as whole units of 1/10000, so 12 is 120000 units. Two readers are
 * compared on the same texts: parse takes up to four decimals and rounds any beyond, parseEntry
 * takes typed amounts whose significant decimals stop at two. The other tests cover two-decimal
 * text with halves rounded away from zero, exact sums where doubles drift, and RoundTo on doubles
 * next to Money::roundTo.
 */
#include "engine/store/Money.h"

#include <gtest/gtest.h>

using engine::Money;

// parse reads stored and shown amounts (up to four decimals, more rounded);
// parseEntry reads what a person types: at most two decimals that count.
TEST(Money, ParseAcceptsPlainDecimalsAndEntryAtMostTwo)
{
    // Stored means only parse accepts the text; Refused means neither does.
    enum Result { Refused, Stored, Entry }; // Entry: both accept it
    struct Case { const char* text; Result result; long long units; };
    // "1.230" and "12.00000" pass entry because only trailing zeros follow the second decimal;
    // "0.00005" rounds to 1 unit and "-0.00005" to -1, halves going away from zero; "999999999999"
    // is refused as too large.
    const Case cases[] = {
        {"12", Entry, 120000},        {"12.5", Entry, 125000},      {" -3.25 ", Entry, -32500},
        {".5", Entry, 5000},          {"7.", Entry, 70000},         {"1.230", Entry, 12300},
        {"12.00000", Entry, 120000},  {"+0.0001", Stored, 1},       {"0.00005", Stored, 1},
        {"0.00004", Stored, 0},       {"-0.00005", Stored, -1},     {"1.23456", Stored, 12346},
        {"-2.345", Stored, -23450},   {"", Refused, 0},             {"abc", Refused, 0},
        {"1,000", Refused, 0},        {"1e3", Refused, 0},          {"--1", Refused, 0},
        {".", Refused, 0},            {"12.3.4", Refused, 0},       {"999999999999", Refused, 0},
        {"一百", Refused, 0},
    };
    for (const auto& c : cases) {
        const auto stored = Money::parse(c.text);
        const auto entered = Money::parseEntry(c.text);
        EXPECT_EQ(stored.has_value(), c.result != Refused) << c.text;
        EXPECT_EQ(entered.has_value(), c.result == Entry) << c.text;
        // Units are compared only when that reader accepted the text, so a wrong refusal is
        // reported once by the has_value checks.
        if (stored && c.result != Refused) { EXPECT_EQ(stored->units(), c.units) << c.text; }
        if (entered && c.result == Entry) { EXPECT_EQ(entered->units(), c.units) << c.text; }
    }
}

TEST(Money, FormatRoundsHalvesAwayFromZero)
{
    struct Case { long long units; const char* text; };
    // 26750 units are 2.675, shown as "2.68"; -1 unit rounds to zero and shows "0.00" with no
    // sign, while -50 units (-0.005) is a half and gives "-0.01".
    const Case cases[] = {
        {0, "0.00"}, {125000, "12.50"}, {26750, "2.68"}, {-26750, "-2.68"},
        {26749, "2.67"}, {-1, "0.00"}, {-50, "-0.01"}, {1234567890, "123456.79"},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::fromUnits(c.units).format(), c.text) << c.units;
    // formatPlain drops trailing zeros and a bare decimal point: 12.50 gives "12.5", -3.00 gives
    // "-3".
    EXPECT_EQ(Money::fromUnits(125000).formatPlain(), "12.5");
    EXPECT_EQ(Money::fromUnits(-30000).formatPlain(), "-3");
}

TEST(Money, ArithmeticIsExactOverManySmallAmounts)
{
    // 0.1 added a million times is exactly 100000 in fixed point, unlike in double.
    Money sum;
    const Money dime = *Money::parse("0.1");
    // Each step adds 1000 units exactly, so a million steps give 10^9 units with no drift.
    for (int i = 0; i < 1000000; ++i) sum += dime;
    EXPECT_EQ(sum, Money::fromYuan(100000));
    // 5 minus 5.0001 is exactly one unit below zero.
    EXPECT_EQ((Money::fromYuan(5) - *Money::parse("5.0001")).units(), -1);
}

TEST(Money, RoundToMatchesTheClassicRule)
{
    struct Case { int n; double x; double expected; };
    // 2.675 and 1.005 must round up even though the nearest doubles lie just below them; negative
    // halves round away from zero, so -2.5 gives -3.
    const Case cases[] = {
        {2, 2.675, 2.68}, {2, -2.675, -2.68}, {2, 1.005, 1.01}, {0, 2.5, 3.0},
        {0, -2.5, -3.0},  {1, 0.04, 0.0},     {2, 0.0, 0.0},    {3, 1.23449, 1.234},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(engine::RoundTo(c.n, c.x), c.expected) << c.n << " " << c.x;
    // Rounding 2.675 to two decimals moves 26750 units to 26800, and the negative value mirrors
    // it.
    EXPECT_EQ(Money::fromUnits(26750).roundTo(2).units(), 26800);
    EXPECT_EQ(Money::fromUnits(-26750).roundTo(2).units(), -26800);
}
