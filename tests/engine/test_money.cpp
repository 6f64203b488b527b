#include "engine/store/Money.h"

#include <gtest/gtest.h>

using engine::Money;

TEST(Money, ParseAcceptsPlainDecimalsAndRefusesEverythingElse)
{
    struct Case { const char* text; bool ok; long long units; };
    const Case cases[] = {
        {"12", true, 120000},        {"12.5", true, 125000},      {" -3.25 ", true, -32500},
        {"+0.0001", true, 1},        {".5", true, 5000},          {"7.", true, 70000},
        {"0.00005", true, 1},        {"0.00004", true, 0},        {"-0.00005", true, -1},
        {"", false, 0},              {"abc", false, 0},           {"1,000", false, 0},
        {"1e3", false, 0},           {"--1", false, 0},           {".", false, 0},
        {"12.3.4", false, 0},        {"999999999999", false, 0},  {"一百", false, 0},
    };
    for (const auto& c : cases) {
        const auto m = Money::parse(c.text);
        EXPECT_EQ(m.has_value(), c.ok) << c.text;
        if (m && c.ok) { EXPECT_EQ(m->units(), c.units) << c.text; }
    }
}

TEST(Money, EntryTakesAtMostTwoDecimals)
{
    struct Case { const char* text; bool ok; long long units; };
    const Case cases[] = {
        {"1.23", true, 12300},       {" -0.5 ", true, -5000},     {"1.230", true, 12300},
        {"7", true, 70000},          {"0.01", true, 100},         {"12.00000", true, 120000},
        {"1.23456", false, 0},       {"0.00005", false, 0},       {"1.001", false, 0},
        {"-2.345", false, 0},        {"1,5", false, 0},           {"", false, 0},
    };
    for (const auto& c : cases) {
        const auto m = Money::parseEntry(c.text);
        EXPECT_EQ(m.has_value(), c.ok) << c.text;
        if (m && c.ok) { EXPECT_EQ(m->units(), c.units) << c.text; }
    }
}

TEST(Money, FormatRoundsHalvesAwayFromZero)
{
    struct Case { long long units; const char* text; };
    const Case cases[] = {
        {0, "0.00"}, {125000, "12.50"}, {26750, "2.68"}, {-26750, "-2.68"},
        {26749, "2.67"}, {-1, "0.00"}, {-50, "-0.01"}, {1234567890, "123456.79"},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::fromUnits(c.units).format(), c.text) << c.units;
    EXPECT_EQ(Money::fromUnits(125000).formatPlain(), "12.5");
    EXPECT_EQ(Money::fromUnits(-30000).formatPlain(), "-3");
}

TEST(Money, ArithmeticIsExactOverManySmallAmounts)
{
    // 0.1 added a million times is exactly 100000 in fixed point, unlike in double.
    Money sum;
    const Money dime = *Money::parse("0.1");
    for (int i = 0; i < 1000000; ++i) sum += dime;
    EXPECT_EQ(sum, Money::fromYuan(100000));
    EXPECT_EQ((Money::fromYuan(5) - *Money::parse("5.0001")).units(), -1);
}

TEST(Money, RoundToMatchesTheClassicRule)
{
    struct Case { int n; double x; double expected; };
    const Case cases[] = {
        {2, 2.675, 2.68}, {2, -2.675, -2.68}, {2, 1.005, 1.01}, {0, 2.5, 3.0},
        {0, -2.5, -3.0},  {1, 0.04, 0.0},     {2, 0.0, 0.0},    {3, 1.23449, 1.234},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(engine::RoundTo(c.n, c.x), c.expected) << c.n << " " << c.x;
    EXPECT_EQ(Money::fromUnits(26750).roundTo(2).units(), 26800);
    EXPECT_EQ(Money::fromUnits(-26750).roundTo(2).units(), -26800);
}
