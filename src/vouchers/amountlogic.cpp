/*
 * Does the amount arithmetic in 128-bit integers over money units, so that each result is rounded
 * once, at the end. The percentage functions all run through MulDivHalfEven, which breaks ties to
 * even, while ConvertToForint rounds half away from zero to whole forints. TForintFollower keeps
 * one state per buffer line: NeedsConversion reads what NoteConverted, MarkTyped and Adopt
 * recorded, and Adopt compares with what Saw stored, so it has to run before the next Saw.
 */
#include "vouchers/amountlogic.h"

#include "shell/conversions.h"
#include "shell/appcontext.h"
#include "shell/settings.h"

namespace vouchers {

namespace {

constexpr int64_t Hundred = 100 * Money::Scale;

// The quotient truncates toward zero and the remainder then decides: 5/2 stays 2, 7/2 becomes 4.
Money divideHalfEven(__int128 num, __int128 den)
{
    if (den == 0) return Money();
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    const __int128 twice = r * 2;
    // The step takes its sign from num because q may already be 0: -3/4 gives q = 0 and must
    // become -1.
    if (twice > den || (twice == den && (q % 2) != 0)) q += num < 0 ? -1 : 1;
    return Money::fromUnits(static_cast<int64_t>(q));
}

} // namespace

Money MulDivHalfEven(Money a, Money b, Money c)
{
    return divideHalfEven(static_cast<__int128>(a.units()) * b.units(), c.units());
}

Money NetOfGross(Money gross, Money ratePercent)
{
    return MulDivHalfEven(gross, Money::fromUnits(Hundred), Money::fromUnits(Hundred) + ratePercent);
}

Money VatOfNet(Money net, Money ratePercent)
{
    return MulDivHalfEven(net, ratePercent, Money::fromUnits(Hundred));
}

Money GrossOfNet(Money net, Money ratePercent)
{
    return MulDivHalfEven(net, Money::fromUnits(Hundred) + ratePercent, Money::fromUnits(Hundred));
}

Money GrossOfVat(Money vat, Money ratePercent)
{
    return MulDivHalfEven(vat, Money::fromUnits(Hundred) + ratePercent, ratePercent);
}

Money RateByMode(const TDevizaRecord &rate, int devizaMod, bool buying)
{
    switch (devizaMod) {
    case 0: return buying ? rate.VETELI : rate.ELADASI;
    case 1: return rate.MNB;
    default: return rate.ERTEKELESI;
    }
}

bool ConvertToForint(Money amount, Money rate, int unit, Money *forint)
{
    if (unit <= 0) return false;
    // amount * rate / unit in whole forints, rounded once, half away from zero: a rounding of
    // the amount per unit or of the product on the way could tip a half forint over.
    const __int128 num = static_cast<__int128>(amount.units()) * rate.units();
    // Amount and rate each carry a factor of Scale, so dividing by both leaves whole forints.
    const __int128 den = static_cast<__int128>(unit) * Money::Scale * Money::Scale;
    const __int128 magnitude = num < 0 ? -num : num;
    __int128 whole = magnitude / den;
    if ((magnitude % den) * 2 >= den) ++whole;
    // Checked before the narrowing to 64 bits, and before forint is written.
    if (whole > Money::MaxUnits / Money::Scale) return false;
    *forint = Money::fromInt(static_cast<int64_t>(num < 0 ? -whole : whole));
    return true;
}

Money SettlementShare(int debitKind, int creditKind, Money amount)
{
    Money share;
    if (debitKind == 1) share -= amount;
    else if (debitKind == 2) share += amount;
    if (creditKind == 1) share += amount;
    else if (creditKind == 2) share -= amount;
    return share;
}

// topLine counts from 0, currentRow from 1, and the window scrolls one line at most. With 3 rows,
// 5 lines and topLine 2, moving down from row 3 gives topLine 3: a blank last line pulls it back
// to 2, a used one returns true and the caller has to append.
bool MoveRowWindow(int &topLine, int &currentRow, int rows, int delta, int count, bool lastLineBlank)
{
    currentRow += delta;
    if (currentRow < 1) {
        --topLine;
        currentRow = 1;
    } else if (currentRow > rows) {
        ++topLine;
        currentRow = rows;
    }
    bool append = false;
    if (topLine >= count - (rows - 1)) {
        if (lastLineBlank) topLine = count - rows;
        else append = true;
    }
    // With fewer lines than rows, count - rows is negative.
    if (topLine < 0) topLine = 0;
    return append;
}

// ---- TForintFollower --------------------------------------------------------------------------

void TForintFollower::Reset(const QVector<Money> &foreignAmounts)
{
    m_lines.clear();
    for (Money m : foreignAmounts) m_lines.append(State{false, true, m, false, Money()});
}

void TForintFollower::Resize(int count) { m_lines.resize(qMax(0, count)); }

void TForintFollower::Insert(int index)
{
    m_lines.insert(qBound(0, index, int(m_lines.size())), State{});
}

void TForintFollower::Clear(int index)
{
    if (index >= 0 && index < m_lines.size()) m_lines[index] = State{};
}

// Callers rule out negative indexes first; lines added here start with a default state.
void TForintFollower::ensure(int index)
{
    if (index >= m_lines.size()) m_lines.resize(index + 1);
}

void TForintFollower::MarkTyped(int index)
{
    if (index < 0) return;
    ensure(index);
    m_lines[index].typed = true;
}

bool TForintFollower::IsTyped(int index) const { return stateOf(index).typed; }

TForintFollower::State TForintFollower::stateOf(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines[index] : State{};
}

// The order matters: a typed line is left alone even when its forints are zero, and nonzero
// forints of unknown origin are kept.
bool TForintFollower::NeedsConversion(int index, Money foreign, Money forint) const
{
    if (foreign.isZero()) return false;
    const State s = stateOf(index);
    if (s.typed) return false;
    if (forint.isZero()) return true;
    return s.known && s.from != foreign;
}

void TForintFollower::NoteConverted(int index, Money foreign)
{
    if (index < 0) return;
    ensure(index);
    m_lines[index].known = true;
    m_lines[index].from = foreign;
}

void TForintFollower::Saw(int index, Money forint)
{
    if (index < 0) return;
    ensure(index);
    m_lines[index].seen = true;
    m_lines[index].seenForint = forint;
}

void TForintFollower::Adopt(int index, Money foreign, Money forint)
{
    if (index < 0 || forint.isZero() || IsTyped(index)) return;
    const State s = stateOf(index);
    // Unchanged forints keep the old `from`, so a currency amount changed alone still differs from
    // it and is converted.
    if (s.seen && s.seenForint == forint) return;
    NoteConverted(index, foreign);
}

QString AmountFieldMask()
{
    return SetupData().DuplaTizedes ? QStringLiteral("999.999.999.999,9999") : QStringLiteral("999.999.999.999,99");
}

} // namespace vouchers
