#include "controls/calculator.h"

#include <QStringList>

namespace {
using i128 = __int128;

std::optional<i128> roundHalfEven(i128 num, i128 den)
{
    if (den == 0) return std::nullopt;
    if (den < 0) { num = -num; den = -den; }
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0) { r += den; q -= 1; }     // floor division
    const i128 twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0))) q += 1;
    return q;
}

std::optional<int64_t> fitting(std::optional<i128> v)
{
    if (!v || *v > i128(INT64_MAX) || *v < i128(INT64_MIN)) return std::nullopt;
    return int64_t(*v);
}

// A whole number of units (halves to even) as money.
std::optional<Money> wholeMoney(i128 num, i128 den)
{
    const auto whole = roundHalfEven(num, den);
    if (!whole) return std::nullopt;
    const auto units = fitting(*whole * Money::Scale);
    if (!units) return std::nullopt;
    return Money::fromUnits(*units);
}
} // namespace

std::optional<int64_t> MulDivHalfEven(int64_t a, int64_t b, int64_t c)
{
    if (c == 0) return std::nullopt;
    return fitting(roundHalfEven(i128(a) * b, c));
}

QString MoneyToShortText(Money value)
{
    const int64_t u = value.units();
    const uint64_t mag = u < 0 ? uint64_t(0) - uint64_t(u) : uint64_t(u);
    QString out = QString::number(mag / uint64_t(Money::Scale));
    QString frac = QString::number(mag % uint64_t(Money::Scale)).rightJustified(4, u'0');
    while (frac.endsWith(u'0')) frac.chop(1);
    if (!frac.isEmpty()) out += u',' + frac;
    if (u < 0) out.prepend(u'-');
    return out;
}

CalcTape::CalcTape(Money start) : m_accumulator(start), m_entry(start) {}

QString CalcTape::SignOf(int op)
{
    switch (op) {
    case calcAdd: return QStringLiteral(" +");
    case calcSubtract: return QStringLiteral(" -");
    case calcMultiply: return QStringLiteral(" *");
    case calcDivide: return QStringLiteral(" /");
    case calcClear: return QStringLiteral(" C");
    case calcEquals: return QStringLiteral(" =");
    default: return QString();
    }
}

void CalcTape::writeRow(Money amount, const QString &sign)
{
    m_rows.append({amount, sign});
}

void CalcTape::Operation(int code)
{
    switch (code) {
    case calcAdd:
    case calcSubtract:
    case calcMultiply:
    case calcDivide:
        apply(code);
        m_entry = Money();
        break;
    case calcClear:
        m_accumulator = Money();
        m_pending = calcNone;
        m_entry = Money();
        writeRow(Money(), SignOf(calcClear));
        break;
    case calcEquals:
        apply(calcEquals);
        break;
    case calcPlusMinus:
        m_entry = -m_entry;
        break;
    default:
        break;
    }
}

void CalcTape::apply(int code)
{
    const int64_t a = m_accumulator.units();
    const int64_t e = m_entry.units();
    std::optional<int64_t> result;
    bool failed = false;
    switch (m_pending) {
    case calcAdd:
        result = fitting(i128(a) + e);
        failed = !result;
        break;
    case calcSubtract:
        result = fitting(i128(a) - e);
        failed = !result;
        break;
    case calcMultiply:
        result = MulDivHalfEven(a, e, Money::Scale);
        failed = !result;
        break;
    case calcDivide:
        result = MulDivHalfEven(a, Money::Scale, e);
        failed = !result;
        break;
    case calcEquals:
        m_entry = m_accumulator;
        break;
    default:
        m_accumulator = m_entry;
        break;
    }
    if (failed) {
        m_accumulator = Money();
        m_entry = Money();
    } else if (result) {
        m_accumulator = Money::fromUnits(*result);
    }
    writeRow(m_entry, SignOf(m_pending));
    if (code == calcEquals && m_pending != calcEquals) {
        m_pending = calcEquals;
        apply(calcNone);
    } else {
        m_pending = code;
    }
}

QString CalcTape::ClipboardText() const
{
    QString out;
    for (const Row &r : m_rows)
        out += r.sign.leftJustified(4, u' ') + MoneyToShortText(r.amount) + u'\n';
    return out;
}

std::optional<Money> ConvertToA(Money units, Money base, Money rate)
{
    if (units.isZero() || rate.isZero()) return std::nullopt;
    const auto r = fitting(roundHalfEven(i128(units.units()) * base.units(), rate.units()));
    if (!r) return std::nullopt;
    return Money::fromUnits(*r);
}

std::optional<Money> ConvertToB(Money units, Money base, Money rate)
{
    if (units.isZero() || rate.isZero()) return std::nullopt;
    const auto r = fitting(roundHalfEven(i128(base.units()) * rate.units(), units.units()));
    if (!r) return std::nullopt;
    return Money::fromUnits(*r);
}

bool RecomputeVat(TaxPageAmounts &v, int fieldLeft)
{
    constexpr i128 S = Money::Scale;
    if (fieldLeft == taxRate) {
        if (v.net.isZero()) return false;
        fieldLeft = taxNet;
    }
    switch (fieldLeft) {
    case taxNet: {
        const auto gross = wholeMoney(i128(v.net.units()) * (100 * S + v.rate.units()), 100 * S * S);
        if (!gross) return false;
        v.gross = *gross;
        v.vat = v.gross - v.net;
        return true;
    }
    case taxVat: {
        if (v.rate.isZero()) return false;
        const auto net = wholeMoney(i128(v.vat.units()) * 100, v.rate.units());
        if (!net) return false;
        v.net = *net;
        v.gross = v.vat + v.net;
        return true;
    }
    case taxGross: {
        const i128 den = 100 * S + v.rate.units();
        if (den <= 0) return false;
        const auto net = wholeMoney(i128(v.gross.units()) * 100, den);
        if (!net) return false;
        v.net = *net;
        v.vat = v.gross - v.net;
        return true;
    }
    default:
        return false;
    }
}
