// Money: exact fixed-point amounts in ten-thousandths, the resolution of the
// currency columns. All amount arithmetic of the program goes through this type
// so that sums and comparisons (a remaining amount "<> 0") are exact.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromYuan(std::int64_t yuan) { return fromUnits(yuan * kScale); }
    // Nearest ten-thousandth, halves away from zero.
    static Money fromDouble(double value);
    // Accepts an optional sign, digits, an optional point and up to four decimals
    // (more decimals are rounded half away from zero); blanks around are ignored.
    // Anything else, or a value beyond the column's range, gives no value.
    static std::optional<Money> parse(std::string_view text);
    // An amount a person types or imports: as parse, but with at most two
    // decimals that are not zero ("1.23", "1.230"; not "1.234", "0.00005"), so
    // that every amount entered is the amount shown ("0.00") and summed.
    // Stored values keep parse: they may carry the column's four decimals.
    static std::optional<Money> parseEntry(std::string_view text);
    // True when the amount has nothing below the cent.
    bool isWholeCents() const { return m_units % 100 == 0; }

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return static_cast<double>(m_units) / kScale; }
    bool isZero() const { return m_units == 0; }

    // Rounded to n decimals (0..4), halves away from zero.
    Money roundTo(int decimals) const;
    // The display format "0.00": two decimals, halves away from zero, a leading
    // minus sign for negative amounts.
    std::string format() const;
    // Up to four decimals, trailing zeros dropped ("12.5", "-3").
    std::string formatPlain() const;

    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator*(std::int64_t k) const { return fromUnits(m_units * k); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    constexpr bool operator==(Money o) const { return m_units == o.m_units; }
    constexpr bool operator!=(Money o) const { return m_units != o.m_units; }
    constexpr bool operator<(Money o) const { return m_units < o.m_units; }
    constexpr bool operator<=(Money o) const { return m_units <= o.m_units; }
    constexpr bool operator>(Money o) const { return m_units > o.m_units; }
    constexpr bool operator>=(Money o) const { return m_units >= o.m_units; }

private:
    std::int64_t m_units = 0;
};

// sign(x) * trunc((|x| + 0.0000001) * 10^n + 0.5) / 10^n: halves round away from
// zero, the tiny addend absorbs binary representation error (2.675 -> 2.68).
double RoundTo(int decimals, double value);

} // namespace engine
