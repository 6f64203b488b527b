/*
 * Computes SHA-1 by hand and uses it to derive the per-user name of the single-instance socket, so
 * the main program, a second start and the updater all reach the same name.
 */
#include "engine/shell/InstanceName.h"

#include "engine/Edition.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace engine {

namespace {

// Callers pass only 1, 5 and 30, so neither shift reaches 32 bits.
std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

std::string Sha1Hex(const std::string& data)
{
    std::array<std::uint32_t, 5> h{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string msg = data;
    const std::uint64_t bitLength = static_cast<std::uint64_t>(data.size()) * 8;
    // SHA-1 padding: a 0x80 byte, zeros until the length is 56 modulo 64, then the bit length as
    // eight big-endian bytes. An empty input thus becomes one 64-byte block, and a 56-byte input
    // becomes two.
    msg.push_back(static_cast<char>(0x80));
    while (msg.size() % 64 != 56) msg.push_back('\0');
    for (int i = 7; i >= 0; --i) msg.push_back(static_cast<char>((bitLength >> (i * 8)) & 0xFF));

    for (std::size_t block = 0; block < msg.size(); block += 64) {
        std::array<std::uint32_t, 80> w{};
        for (int i = 0; i < 16; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + block + i * 4);
            // Each block's sixteen words are read big-endian.
            w[i] = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
        }
        for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            // Unsigned 32-bit arithmetic wraps, giving the sum modulo 2^32 that the rounds need.
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (std::uint32_t word : h)
        for (int shift = 28; shift >= 0; shift -= 4) hex.push_back(digits[(word >> shift) & 0xF]);
    return hex;
}

std::string InstanceServerName()
{
    const std::string title = std::string(ApplicationTitle) + "|" + std::to_string(static_cast<long long>(::getuid()));
    // Sixteen hex digits keep 64 bits of the hash, and the uid in the title gives each user
    // account its own name.
    std::string name = "Quorvanta-" + Sha1Hex(title).substr(0, 16);
    if (const char* suffix = std::getenv("QUORVANTA_INSTANCE_SUFFIX"); suffix && *suffix) name += std::string("-") + suffix;
    return name;
}

} // namespace engine
