#include "engine/store/PasswordScrambler.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace engine {

namespace {

using Table = const char* const[6];

// Table A holds every character a password may use; table B the characters of
// the stored text. Each holds 36 distinct characters in six rows of six.
Table kTableA = {"k3p9xa", "f0m7zq", "t2hc5w", "r8ndj1", "b6ylu4", "goseiv"};
Table kTableB = {"Q7MZ2K", "X4RB9T", "H0WNE5", "C8LPJ3", "V1FYG6", "DSAUIO"};

// For each character found in the table: its row is appended to R and its
// column put in front of C; the result is R followed by C.
std::string toDigits(const std::string& text, Table table)
{
    std::string rows, cols;
    for (char ch : text) {
        for (int r = 0; r < 6; ++r) {
            const char* hit = std::char_traits<char>::find(table[r], 6, ch);
            if (hit) {
                rows += static_cast<char>('0' + r);
                cols.insert(cols.begin(), static_cast<char>('0' + (hit - table[r])));
                break;
            }
        }
    }
    return rows + cols;
}

std::string fromDigits(const std::string& d, Table table)
{
    const std::size_t n = d.size();
    if (n % 2 != 0) return {};
    std::string out;
    for (std::size_t i = 0; i < n / 2; ++i) {
        const int r = d[i] - '0';
        const int c = d[n - 1 - i] - '0';
        if (r < 0 || r > 5 || c < 0 || c > 5) return {};
        out += table[r][c];
    }
    return out;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

int RecognisedPasswordLength(const std::string& password)
{
    return static_cast<int>(toDigits(lower(password), kTableA).size() / 2);
}

std::string ScramblePassword(const std::string& password)
{
    std::string digits = toDigits(lower(password), kTableA);
    const int len = static_cast<int>(digits.size());
    std::string head;
    head += static_cast<char>('0' + (len / 36) % 6);
    head += static_cast<char>('0' + (len / 6) % 6);
    head += static_cast<char>('0' + len % 6);
    digits = head + digits;
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 5);
    while (digits.size() < 60) digits += static_cast<char>('0' + pick(rng));
    return fromDigits(digits, kTableB);
}

std::string UnscramblePassword(const std::string& stored)
{
    const std::string d = toDigits(stored, kTableB);
    if (d.size() < 3) return {};
    const std::size_t len = 36 * (d[0] - '0') + 6 * (d[1] - '0') + (d[2] - '0');
    if (3 + len > d.size()) return {};
    return fromDigits(d.substr(3, len), kTableA);
}

} // namespace engine
