#pragma once
// The number fields of an exchange file's records, read as the program keeps them, and the first
// of a record's fields whose value could be kept only by changing it.
//
// An account, tax or registry number keeps every digit whatever separates them (blanks, dashes,
// dots, slashes): a letter or another sign in it (an IBAN's country code, a stray character), or
// more digits than its field holds (a tax number with an extra digit), would be stored as some
// other number, so the record is refused instead, naming the field and what stood there. An
// amount or a whole number holding a letter, or too large for its field, is refused the same
// way: read as the digits around the letter, or as 0, it would be another figure. A key or a
// code longer than its field is refused too; free texts (names, addresses, remarks) are cut to
// their fields as ever.
#include "platform/money.h"

#include <QString>

namespace service {

struct TFieldFault {
    enum Kind { None, Sign, TooManyDigits, TooLong, OutOfRange } kind = None;
    QString field;   // the field's name in the file
    QString value;   // what stood there, as written
    qint64 limit = 0;   // the field's width in digits or characters, or the largest value
    qint64 low = 0;     // with OutOfRange: the smallest value
    qint64 count = 0;   // with TooManyDigits or TooLong: the digits or characters that stood there
    explicit operator bool() const { return kind != None; }
};

// Reads a record's number fields; the first field that cannot be kept as written is noted.
class TNumberFields {
public:
    // An account, tax or registry number: its digits (empty when it holds separators only).
    QString digits(const QString &field, const QString &value, int width);
    // A code that keeps its letters (an EU tax number): the trimmed value without blanks and
    // dashes, noted when longer than `width`.
    QString code(const QString &field, const QString &value, int width);
    // A key or a code the record is found or filed by (a voucher or document number, a journal,
    // currency, partner or account code): `value` cut to `width`, noted when its text (blanks
    // around left out) is longer. Cut, two numbers sharing their first characters would be
    // taken for one, and an account code for another account.
    QString key(const QString &field, const QString &value, int width);
    // An amount by TextToCurrency's rules ("1.000,50", "-12.5", "1 270"); 0 when noted.
    Money amount(const QString &field, const QString &value);
    // A whole number between `low` and `high`; an empty value is 0. Clamped when noted.
    qint64 integer(const QString &field, const QString &value, qint64 low, qint64 high);

    const TFieldFault &fault() const { return m_fault; }
    void clear() { m_fault = TFieldFault(); }

private:
    void note(const TFieldFault &fault);
    TFieldFault m_fault;
};

// The refusal of a record with a faulty field: "<record> <FIELD> mezőjében „<value>” áll: <why>,
// ezért nem került tárolásra!", the record named by the line of the file it begins on (when
// known, above 0) and `record` (such as "tétel" or "partner (P1)").
QString FieldFaultText(const TFieldFault &fault, const QString &record, qint64 line);

} // namespace service
