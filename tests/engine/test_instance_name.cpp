// The single-instance socket name is computed by the engine so that the main
// program and the updater agree on it; its hash must be a true SHA-1.
#include "engine/shell/InstanceName.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(InstanceName, Sha1MatchesTheStandardVectors)
{
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // UTF-8 text as the title is hashed.
        {"【家庭Linvoral】|0", "af1ecb59fe4564b9c3e840e32ba293f23a2ec634"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::Sha1Hex(c.input), c.digest) << c.input.substr(0, 20);
}

TEST(InstanceName, TheSuffixSeparatesTestCopies)
{
    ::unsetenv("QUORVANTA_INSTANCE_SUFFIX");
    const std::string plain = engine::InstanceServerName();
    ASSERT_EQ(plain.rfind("Quorvanta-", 0), 0u);
    EXPECT_EQ(plain.size(), std::string("Quorvanta-").size() + 16);
    ::setenv("QUORVANTA_INSTANCE_SUFFIX", "t42", 1);
    EXPECT_EQ(engine::InstanceServerName(), plain + "-t42");
    ::unsetenv("QUORVANTA_INSTANCE_SUFFIX");
}
