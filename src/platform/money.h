#pragma once
// Exact money: a signed 64-bit count of ten-thousandths (4 decimal places).
// Amounts never pass through a double.
//
// The range is symmetric, -MaxUnits .. MaxUnits (922 337 203 685 477,5807), so negating an
// amount never overflows; readers and rounding refuse what lies outside it.
#include <QString>
#include <cstdint>
#include <compare>
#include <limits>

class Money {
public:
    static constexpr int64_t Scale = 10000;
    static constexpr int64_t MaxUnits = std::numeric_limits<int64_t>::max();

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { Money m; m.m_units = tenThousandths; return m; }
    static constexpr Money fromInt(int64_t whole) { return fromUnits(whole * Scale); }
    // Parses "1234,5678", "-12.5", "1 234,50"; returns false on anything that is not a plain
    // decimal number (at most 4 decimals, one separator "," or ".", blanks ignored) or when
    // the amount lies outside the range.
    static bool parse(const QString &text, Money *out);

    constexpr int64_t units() const { return m_units; }
    constexpr int64_t wholePart() const { return m_units / Scale; }      // truncated toward zero
    constexpr int64_t fraction() const { return m_units % Scale; }       // same sign as the value
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    constexpr Money abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }

    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    constexpr Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    constexpr Money operator*(int64_t k) const { return fromUnits(m_units * k); }
    constexpr auto operator<=>(const Money &) const = default;

    // this * num / den, rounded half away from zero to a ten-thousandth (128-bit intermediate).
    Money mulDiv(int64_t num, int64_t den) const;
    // this * other (both money-scaled, e.g. an amount times an exchange rate), rounded to 4 decimals.
    Money mul(Money other) const;
    // this / other as a money-scaled ratio, rounded to 4 decimals; 0 when other is 0.
    Money div(Money other) const;
    // Rounded half away from zero to the given number of decimals (0..4); false, with *out
    // untouched, when the rounded amount lies outside the range.
    bool tryRounded(int decimals, Money *out) const;
    // The same; where rounding away from zero would leave the range, the amount is cut toward
    // zero instead (the nearest value of that many decimals inside the range).
    Money rounded(int decimals) const;

    // Plain text with '.' as decimal point and exactly `decimals` digits (no thousands separator),
    // e.g. "-1234.50"; used in files and SQL-free interchange.
    QString toPlainString(int decimals = 4) const;

private:
    int64_t m_units = 0;
};
