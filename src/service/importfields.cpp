/*
 * Turns the text of a record's fields into digits, codes, keys, amounts and whole numbers, noting
 * the first one that could not be kept as written. A reader does not stop at a fault but still
 * returns a cut, clamped, zero or empty value, so fault() has to be checked before anything is
 * stored. The note stays until clear(), which must therefore run before the next record is read.
 * FieldFaultText words the note as the Hungarian refusal.
 */
#include "service/importfields.h"

#include "shell/conversions.h"

namespace service {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// What may stand between the digits of a number: blanks and punctuation (dashes, dots,
// slashes, commas). A letter, a sign such as "€" or "+", a digit of another script is none.
bool isSeparator(QChar c) { return c.isSpace() || c.isPunct(); }

// The first character that is neither an ASCII digit nor a separator (nor one of `alsoAllowed`).
bool holdsSign(const QString &value, QStringView alsoAllowed = {})
{
    for (const QChar c : value)
        if (!isAsciiDigit(c) && !isSeparator(c) && !alsoAllowed.contains(c)) return true;
    return false;
}

} // namespace

void TNumberFields::note(const TFieldFault &fault)
{
    // Later faults are dropped, so the refusal names the field that was read first.
    if (!m_fault) m_fault = fault;
}

QString TNumberFields::digits(const QString &field, const QString &value, int width)
{
    if (holdsSign(value)) {
        note({TFieldFault::Sign, field, value, width});
        return QString();
    }
    const QString kept = KeepDigits(value);
    // With width 8, "12345678-90" leaves 10 digits: the fault carries count 10 and limit 8, and
    // "12345678" is returned.
    if (kept.size() > width) {
        note({TFieldFault::TooManyDigits, field, value, width, 0, kept.size()});
        return kept.left(width);
    }
    return kept;
}

QString TNumberFields::code(const QString &field, const QString &value, int width)
{
    QString kept = value.trimmed();
    kept.removeIf([](QChar c) { return c == u'-' || c.isSpace(); });
    if (kept.size() > width) note({TFieldFault::TooLong, field, value, width, 0, kept.size()});
    return kept.left(width);
}

QString TNumberFields::key(const QString &field, const QString &value, int width)
{
    const qsizetype length = value.trimmed().size();
    if (length > width) note({TFieldFault::TooLong, field, value, width, 0, length});
    return value.left(width);
}

Money TNumberFields::amount(const QString &field, const QString &value)
{
    // Unicode classes "+" as a symbol, not punctuation, so it has to be allowed by name; "-"
    // already passes as a separator.
    if (holdsSign(value, u"+")) {
        note({TFieldFault::Sign, field, value});
        return Money();
    }
    Money read;
    if (!TextToCurrencyInRange(value, &read)) {
        note({TFieldFault::OutOfRange, field, value, INT64_MAX / Money::Scale, -(INT64_MAX / Money::Scale)});
        return Money();
    }
    return read;
}

qint64 TNumberFields::integer(const QString &field, const QString &value, qint64 low, qint64 high)
{
    // Blanks around, a sign in front; the digits may be grouped ("1 000").
    const QString t = value.trimmed();
    if (holdsSign(t, u"+")) {
        note({TFieldFault::Sign, field, value});
        return 0;
    }
    const QString kept = KeepDigits(t);
    const bool negative = t.contains(u'-');
    qint64 v = 0;
    // Eighteen digits stay below the qint64 maximum of about 9.2e18, so the conversion and the
    // sign change below cannot overflow. With no digits v stays 0 and is still checked against the
    // range.
    bool fits = kept.size() <= 18;
    if (fits && !kept.isEmpty()) v = kept.toLongLong() * (negative ? -1 : 1);
    if (!fits || v < low || v > high) {
        note({TFieldFault::OutOfRange, field, value, high, low});
        // With a range of 0 to 100, "250" gives 100. A number too long to convert has left v at 0,
        // so its sign picks the bound instead.
        return fits ? qBound(low, v, high) : (negative ? low : high);
    }
    return v;
}

QString FieldFaultText(const TFieldFault &fault, const QString &record, qint64 line)
{
    QString why;
    switch (fault.kind) {
    case TFieldFault::None: return QString();
    case TFieldFault::Sign:
        why = QStringLiteral("számjegyeken és elválasztójeleken kívül betűt vagy más jelet is tartalmaz, így nem olvasható "
                             "számként biztosan");
        break;
    case TFieldFault::TooManyDigits:
        why = QStringLiteral("%1 számjegyből áll, a mezőben legfeljebb %2 fér el, így csak csonkítva volna tárolható")
                  .arg(fault.count)
                  .arg(fault.limit);
        break;
    case TFieldFault::TooLong:
        why = QStringLiteral("%1 karakterből áll, a mezőben legfeljebb %2 fér el, így csak csonkítva volna tárolható")
                  .arg(fault.count)
                  .arg(fault.limit);
        break;
    case TFieldFault::OutOfRange:
        why = QStringLiteral("az érték nem fér el a mezőben (%1 és %2 között lehet)").arg(fault.low).arg(fault.limit);
        break;
    }
    // A value of a damaged file may be long: enough of it is shown to find it.
    const QString shown = fault.value.size() > 60 ? fault.value.left(60) + QStringLiteral("…") : fault.value;
    // Without a line number the record opens the sentence, hence the capital: "tétel" becomes
    // "Tétel".
    const QString named = line > 0 ? QStringLiteral("Az adatcsere-állomány %1. sorában kezdődő %2").arg(line).arg(record)
                                    : record.left(1).toUpper() + record.mid(1);
    // The four texts go in with one arg() call, so a "%1" inside the file's value is not taken for
    // a placeholder.
    return QStringLiteral("%1 %2 mezőjében „%3” áll: %4, ezért nem került tárolásra!").arg(named, fault.field, shown, why);
}

} // namespace service
