#pragma once
// The calculator's arithmetic without widgets: the tape calculator with its accumulator and
// pending operation, the currency converter and the VAT page. Every amount is exact money; a
// result that cannot be computed (division by zero, overflow) is 0, never a wrong number.
#include "platform/money.h"

#include <QString>
#include <QVector>
#include <optional>

// Operation codes of the tape calculator (the buttons' tags).
enum TCalcOperation {
    calcNone = 0,
    calcAdd = 101,
    calcSubtract = 102,
    calcMultiply = 111,
    calcDivide = 112,
    calcClear = 121,
    calcEquals = 122,
    calcPlusMinus = 131,
};

// Exact helpers: a * b / c rounded half to even, or nothing when c is 0 or the result does not
// fit in money.
std::optional<int64_t> MulDivHalfEven(int64_t a, int64_t b, int64_t c);

class CalcTape {
public:
    struct Row {
        Money amount;
        QString sign;    // " +", " -", " *", " /", " C", " =" or empty
        bool operator==(const Row &) const = default;
    };

    explicit CalcTape(Money start = Money());

    Money Entry() const { return m_entry; }
    void SetEntry(Money value) { m_entry = value; }
    Money Accumulator() const { return m_accumulator; }
    int PendingOp() const { return m_pending; }

    // The tape's rows; empty while its first row is still blank.
    const QVector<Row> &Rows() const { return m_rows; }

    // A button or key: add, subtract, multiply, divide, clear, equals or sign change.
    void Operation(int code);
    // Leaves one blank row.
    void ClearTape() { m_rows.clear(); }
    // One line per row: the sign padded to four characters, then the amount; empty while the
    // tape is blank.
    QString ClipboardText() const;

    static QString SignOf(int op);

private:
    void apply(int code);
    void writeRow(Money amount, const QString &sign);

    Money m_accumulator;
    Money m_entry;
    int m_pending = calcNone;
    QVector<Row> m_rows;
};

// The amount as plain text with ',' and no trailing zeros: "1234,5", "8", "-0,25".
QString MoneyToShortText(Money value);

// Currency converter: units of currency "A" are worth `rate` of currency "B".
// To "A": units × base ÷ rate; to "B": base ÷ units × rate. Nothing when unit or rate is 0.
std::optional<Money> ConvertToA(Money units, Money base, Money rate);
std::optional<Money> ConvertToB(Money units, Money base, Money rate);

// The VAT page: a rate in per cent and three whole amounts kept consistent from the one the
// user entered last. Results are whole units, halves to the even neighbour.
struct TaxPageAmounts {
    Money rate;
    Money net;
    Money vat;
    Money gross;
};
enum TTaxField { taxRate = 501, taxNet = 502, taxVat = 503, taxGross = 504 };
// Recomputes from the field that was left. From the rate only when the net is not 0; from a VAT
// amount only when the rate is not 0 (a net cannot follow from VAT at no rate). False when
// nothing was computed.
bool RecomputeVat(TaxPageAmounts &amounts, int fieldLeft);
