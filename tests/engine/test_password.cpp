#include "engine/store/PasswordScrambler.h"

#include <gtest/gtest.h>

#include <set>

using engine::ScramblePassword;
using engine::UnscramblePassword;

TEST(PasswordScrambler, RoundTripsAndPadsWithRandomDigits)
{
    for (const std::string pw : {"a", "secret42", "0123456789", "abcdefghijklmnopqrstuvwxyz01"}) {
        const auto first = ScramblePassword(pw);
        const auto second = ScramblePassword(pw);
        EXPECT_EQ(first.size(), 30u) << pw;
        EXPECT_EQ(UnscramblePassword(first), pw);
        EXPECT_EQ(UnscramblePassword(second), pw);
    }
    // Random padding: many scrambles of one password are not all alike.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) seen.insert(ScramblePassword("x"));
    EXPECT_GT(seen.size(), 1u);
}

TEST(PasswordScrambler, EdgeCases)
{
    const auto empty = ScramblePassword("");
    EXPECT_EQ(empty.size(), 30u);
    EXPECT_EQ(UnscramblePassword(empty), "");

    // Capitals are lowered when stored: only the lower-case form comes back.
    EXPECT_EQ(UnscramblePassword(ScramblePassword("PassWord")), "password");

    // Characters outside the table are dropped.
    EXPECT_EQ(UnscramblePassword(ScramblePassword("ab-c!d")), "abcd");
    EXPECT_EQ(engine::RecognisedPasswordLength("ab-c!d"), 4);

    // 28 recognised characters fit; 29 cannot be stored.
    EXPECT_EQ(ScramblePassword(std::string(28, 'z')).size(), 30u);
    EXPECT_EQ(ScramblePassword(std::string(29, 'z')), "");

    // Damaged stored texts never crash and give nothing.
    EXPECT_EQ(UnscramblePassword(""), "");
    EXPECT_EQ(UnscramblePassword("Q"), "");
    EXPECT_EQ(UnscramblePassword("IIIIIIIIIIIIIIIIIIIIIIIIIIIIII"), "");
}
