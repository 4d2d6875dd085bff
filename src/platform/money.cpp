#include "platform/money.h"

namespace {
__int128 roundDivWide(__int128 num, __int128 den)
{
    if (den == 0) return 0;
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return q;
}

int64_t roundDiv(__int128 num, __int128 den) { return static_cast<int64_t>(roundDivWide(num, den)); }

bool inRange(__int128 units) { return units >= -Money::MaxUnits && units <= Money::MaxUnits; }

// Ten-thousandths per step of the last kept decimal: 10000 for whole units, 1 for four decimals.
int64_t stepOf(int decimals)
{
    int64_t step = 1;
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i) step *= 10;
    return step;
}
} // namespace

bool Money::parse(const QString &text, Money *out)
{
    QString t;
    for (QChar c : text)
        if (!c.isSpace()) t.append(c);
    if (t.isEmpty()) return false;
    bool neg = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') { neg = t[0] == u'-'; ++i; }
    __int128 whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool sep = false, anyDigit = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == u',' || c == u'.') {
            if (sep) return false;
            sep = true;
        } else if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            int d = c.unicode() - u'0';
            if (sep) {
                if (fracDigits == 4) return false;
                frac = frac * 10 + d;
                ++fracDigits;
            } else {
                whole = whole * 10 + d;
                if (whole > INT64_MAX / Scale) return false;
            }
        } else {
            return false;
        }
    }
    if (!anyDigit) return false;
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    const __int128 u = whole * Scale + frac;
    if (!inRange(u)) return false;
    *out = fromUnits(static_cast<int64_t>(neg ? -u : u));
    return true;
}

Money Money::mulDiv(int64_t num, int64_t den) const
{
    return fromUnits(roundDiv(static_cast<__int128>(m_units) * num, den));
}

Money Money::mul(Money other) const
{
    return fromUnits(roundDiv(static_cast<__int128>(m_units) * other.m_units, Scale));
}

Money Money::div(Money other) const
{
    if (other.m_units == 0) return Money();
    return fromUnits(roundDiv(static_cast<__int128>(m_units) * Scale, other.m_units));
}

bool Money::tryRounded(int decimals, Money *out) const
{
    const int64_t step = stepOf(decimals);
    const __int128 r = roundDivWide(m_units, step) * step;
    if (!inRange(r)) return false;
    *out = fromUnits(static_cast<int64_t>(r));
    return true;
}

Money Money::rounded(int decimals) const
{
    Money r;
    if (tryRounded(decimals, &r)) return r;
    const int64_t step = stepOf(decimals);
    return fromUnits(m_units / step * step);
}

QString Money::toPlainString(int decimals) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    Money r = rounded(decimals);
    int64_t u = r.m_units;
    bool neg = u < 0;
    uint64_t a = neg ? static_cast<uint64_t>(-(u + 1)) + 1 : static_cast<uint64_t>(u);
    uint64_t whole = a / Scale, frac = a % Scale;
    QString s = QString::number(whole);
    if (decimals > 0) {
        QString f = QString::number(frac).rightJustified(4, u'0').left(decimals);
        s += u'.' + f;
    }
    return neg && (whole != 0 || frac != 0) ? u'-' + s : s;
}
