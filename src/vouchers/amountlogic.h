#pragma once
// Amount rules shared by the voucher panels: percentage arithmetic rounded to ten-thousandths
// with ties to the even neighbour, the exchange rate a line uses, the conversion of a currency
// amount to forints, and the bookkeeping of which lines' forint amounts the user typed.
#include "platform/money.h"
#include "shell/devizarecord.h"

#include <QString>
#include <QVector>

namespace vouchers {

// a * b / c in money units, rounded to a ten-thousandth with ties to even; 0 when c is 0.
Money MulDivHalfEven(Money a, Money b, Money c);
// The net part of a gross amount at a rate in percent: gross / (1 + rate/100).
Money NetOfGross(Money gross, Money ratePercent);
// The VAT of a net amount at a rate in percent: net * rate/100.
Money VatOfNet(Money net, Money ratePercent);
// The gross of a net amount at a rate in percent: net * (1 + rate/100).
Money GrossOfNet(Money net, Money ratePercent);
// The gross amount whose VAT is `vat` at a rate in percent (rate not 0): vat / (rate/100) * (1 + rate/100).
Money GrossOfVat(Money vat, Money ratePercent);

// The rate of a rate record that a journal's DEVIZAMOD picks: 0 the buying rate when `buying`,
// else the selling rate; 1 the central-bank rate; any other value the valuation rate.
Money RateByMode(const TDevizaRecord &rate, int devizaMod, bool buying);

// Forints of a currency amount at `rate` for `unit` units: amount * rate / unit rounded once to
// whole forints, half away from zero. False (forint untouched) when the unit is not positive
// (such a record cannot convert anything) or the forints lie beyond the money range.
bool ConvertToForint(Money amount, Money rate, int unit, Money *forint);

// What a posting line settles of the voucher it refers to, by its accounts' kinds: crediting a
// customer (kind 1) or debiting a supplier (kind 2) account settles, the other way round
// takes back.
Money SettlementShare(int debitKind, int creditKind, Money amount);

// The edit mask of an amount field: four decimals, or two when the setting DuplaTizedes is off.
QString AmountFieldMask();

// A window of `rows` visible rows over a buffer of `count` lines: the current row (1..rows)
// moves by `delta` and scrolls the window at its edges; at the end of the buffer the window
// never shows more than one blank last line. True when a line must be appended below a used
// last line.
bool MoveRowWindow(int &topLine, int &currentRow, int rows, int delta, int count, bool lastLineBlank);

// Whether each line's forint amount follows its currency amount. A forint amount the user typed
// is his; any other is recomputed when the currency amount it was made from changes, so no line
// keeps a forint amount of an earlier currency amount. Lines are kept in step with the buffer
// they describe (insert, remove, resize).
class TForintFollower {
public:
    // Forgets everything and describes `count` lines whose forint amounts were made from the
    // given currency amounts (a loaded voucher).
    void Reset(const QVector<Money> &foreignAmounts);
    void Resize(int count);
    void Insert(int index);
    void Clear(int index);
    int Count() const { return int(m_lines.size()); }

    // The user typed the forint amount of the line.
    void MarkTyped(int index);
    bool IsTyped(int index) const;
    // Whether the forint amount of the line must be (re)computed from `foreign`.
    bool NeedsConversion(int index, Money foreign, Money forint) const;
    // The forint amount of the line was just computed from `foreign`.
    void NoteConverted(int index, Money foreign);
    // The line was just stored with this forint amount.
    void Saw(int index, Money forint);
    // The buffer holds the line with `forint` beside `foreign`. A forint amount other than the
    // one last stored was put there with its currency amount by someone else (a posting
    // proposal): the line keeps it until its currency amount is changed. A currency amount
    // changed alone (the currency sub-dialog) still has its forints converted again. Asked
    // before each store with the line as the buffer held it.
    void Adopt(int index, Money foreign, Money forint);

private:
    struct State {
        bool typed = false;
        bool known = false;  // `from` holds the currency amount the forint amount was made from
        Money from;
        bool seen = false;   // `seenForint` holds the forint amount the line was last stored with
        Money seenForint;
    };
    State stateOf(int index) const;
    void ensure(int index);
    QVector<State> m_lines;
};

} // namespace vouchers
