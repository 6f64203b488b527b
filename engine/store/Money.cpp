/*
 * Converts between text, doubles and Money's integer ten-thousandths, and rounds them; each
 * rounding sends halves away from zero. roundUnits serves both roundTo and format, and parseEntry
 * only narrows what parse accepts before handing the text to it.
 */
#include "engine/store/Money.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {
constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000};
// Largest amount accepted from text: far beyond any household figure, and far
// from overflowing sums of millions of lines.
constexpr std::int64_t kMaxUnits = 100'000'000'000'000LL; // 10^10 yuan

std::int64_t roundUnits(std::int64_t units, int decimals)
{
    // decimals must be 0..4 here: roundTo clamps it and format passes 2. For 2 decimals step is
    // 100, so 12345 gives (12345 + 50) / 100 * 100 = 12300, 12350 gives 12400 and -12350 gives
    // -12400.
    const std::int64_t step = kPow10[4 - decimals];
    if (step == 1) return units;
    const std::int64_t mag = units < 0 ? -units : units;
    std::int64_t rounded = (mag + step / 2) / step * step;
    return units < 0 ? -rounded : rounded;
}
} // namespace

Money Money::fromDouble(double value)
{
    const double scaled = value * kScale;
    return fromUnits(static_cast<std::int64_t>(scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5)));
}

std::optional<Money> Money::parse(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    text = text.substr(b, e - b);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') { negative = text[0] == '-'; i = 1; }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        whole = whole * 10 + (text[i] - '0');
        // At most 11 whole digits, so whole * kScale stays far inside int64 until the kMaxUnits
        // check.
        if (++wholeDigits > 11) return std::nullopt;
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            // Four decimals are kept, the fifth only decides rounding up, and any later digits are
            // read but ignored: "1.23456" keeps 2345, sees 5 and gives 12346 units.
            if (fracDigits < 4) { frac = frac * 10 + (text[i] - '0'); ++fracDigits; }
            else if (fracDigits == 4) { roundUp = text[i] >= '5'; ++fracDigits; }
        }
        // A lone point, signed or not, is refused; "5." and ".5" are accepted.
        if (fracDigits == 0 && wholeDigits == 0) return std::nullopt;
    }
    if (i != text.size() || (wholeDigits == 0 && fracDigits == 0)) return std::nullopt;
    for (int d = std::min(fracDigits, 4); d < 4; ++d) frac *= 10;
    std::int64_t units = whole * kScale + frac + (roundUp ? 1 : 0);
    if (units > kMaxUnits) return std::nullopt;
    return fromUnits(negative ? -units : units);
}

std::optional<Money> Money::parseEntry(std::string_view text)
{
    const std::size_t point = text.find('.');
    // Every digit from the third decimal on must be zero, so "1.230" passes and "1.234" is
    // refused; with fewer than three decimals the loop does not run.
    if (point != std::string_view::npos)
        for (std::size_t i = point + 3; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (text[i] != '0') return std::nullopt;
    return parse(text);
}

Money Money::roundTo(int decimals) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    return fromUnits(roundUnits(m_units, decimals));
}

std::string Money::format() const
{
    // Rounding to cents comes first, so -0.00004 gives r 0 and prints "0.00" without a minus sign.
    const std::int64_t r = roundUnits(m_units, 2);
    const std::int64_t mag = r < 0 ? -r : r;
    std::string s = std::to_string(mag / kScale);
    const std::int64_t cents = (mag % kScale) / 100;
    s += '.';
    s += static_cast<char>('0' + cents / 10);
    s += static_cast<char>('0' + cents % 10);
    return r < 0 ? "-" + s : s;
}

std::string Money::formatPlain() const
{
    const std::int64_t mag = m_units < 0 ? -m_units : m_units;
    std::string s = std::to_string(mag / kScale);
    std::int64_t frac = mag % kScale;
    if (frac != 0) {
        // Adding kScale pads the fraction to four digits: 12.05 has frac 500, which gives "10500",
        // then "0500", trimmed to "05".
        std::string f = std::to_string(frac + kScale).substr(1);
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += '.' + f;
    }
    return m_units < 0 ? "-" + s : s;
}

double RoundTo(int decimals, double value)
{
    const double p = std::pow(10.0, decimals);
    const double mag = std::trunc((std::fabs(value) + 0.0000001) * p + 0.5) / p;
    return value < 0 ? -mag : mag;
}

} // namespace engine
