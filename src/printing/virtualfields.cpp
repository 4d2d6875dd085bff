/*
 * Keeps the columns of an in-memory table as typed arrays, with a parallel array of null marks,
 * and converts values as they are read and written. Typed getters go through value() and typed
 * setters through store(), and both check the table's position against the column's length before
 * touching the arrays. Values that arrive as QVariant are told apart by runtime type in the
 * helpers at the top, which raise for text they cannot read. Totals and extremes walk the records
 * with the table's ForEach. The collection at the end owns the fields and fills up a newly added
 * one with nulls, so that one record number fits each column.
 */
#include "printing/virtualfields.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include "printing/tablevalues.h"
#include "printing/virtualtable.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace mvtable;

namespace {

[[noreturn]] void raise(const QString &text) { throw VirtualTableError(text); }

// The wording of conversion errors is shared here: readReal("abc") raises "'abc' is not a valid
// number". ValueEquals catches this error and treats the values as different.
[[noreturn]] void raiseBadText(const QString &text, const char *what)
{
    raise(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

double readReal(const QString &text)
{
    double v = 0;
    if (!TextToReal(text, &v)) raiseBadText(text, "number");
    return v;
}

Money readMoney(const QString &text)
{
    Money v;
    if (!TextToMoney(text, &v)) raiseBadText(text, "amount");
    return v;
}

double readDays(const QString &text)
{
    double v = 0;
    if (!TextToDays(text, &v)) raiseBadText(text, "date");
    return v;
}

// The limits are tested before the cast because converting a double outside the int range is
// undefined in C++. The cast drops the fraction toward zero: 2.9 gives 2, -2.9 gives -2, and 3e9
// gives INT_MAX.
int clampInt(double v)
{
    return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
}

// A number in a display pattern such as "###,###,##0.00": "," anywhere groups thousands with
// "."; after the ".", each "0" is a decimal always shown and each "#" one shown when not zero.
// `plain` is the number with exactly the pattern's largest number of decimals ("-1234.50").
QString applyPattern(const QString &plain, const QString &pattern)
{
    const int dot = pattern.indexOf(u'.');
    const QString decPart = dot >= 0 ? pattern.mid(dot + 1) : QString();
    // The zeros after the point set how far trailing zeros may be cut: "0.00" keeps both decimals
    // of "5.00", while "0.##" drops them together with the comma.
    const int minDec = int(decPart.count(u'0'));
    // The comma is looked for in the part before the decimal point.
    const bool group = pattern.left(dot >= 0 ? dot : pattern.size()).contains(u',');
    QString sign, whole = plain, frac;
    if (whole.startsWith(u'-')) { sign = QStringLiteral("-"); whole.remove(0, 1); }
    const int p = whole.indexOf(u'.');
    if (p >= 0) { frac = whole.mid(p + 1); whole.truncate(p); }
    while (frac.size() > minDec && frac.endsWith(u'0')) frac.chop(1);
    if (group)
        for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u'.');
    // A number that was rounded to zero must not show a minus sign: "-0.00" with "0.00" becomes
    // "0,00". The test runs after grouping, so separators in the whole part are counted along with
    // the zeros.
    if (sign == QLatin1String("-") && whole.count(u'0') + whole.count(u'.') == whole.size()
        && frac.count(u'0') == frac.size())
        sign.clear();
    // The output uses a decimal comma, and leaves it out when no decimals are left.
    return sign + whole + (frac.isEmpty() ? QString() : u',' + frac);
}

// Gives the number of decimals the caller must format before calling applyPattern. Spaces after
// the point do not count, so both "##0.00" and "##0.00 " give 2, and a pattern without a point
// gives 0.
int patternDecimals(const QString &pattern)
{
    const int dot = pattern.indexOf(u'.');
    return dot < 0 ? 0 : int(pattern.size() - dot - 1 - pattern.mid(dot + 1).count(u' '));
}

// A date pattern in the program's notation (yyyy, mm, dd, hh, nn, ss) in Qt's.
QString qtDatePattern(const QString &pattern)
{
    QString out;
    for (int i = 0; i < pattern.size();) {
        // Near the end of the pattern mid() returns fewer characters, so a token that no longer
        // fits does not match and needs no separate length check.
        auto at = [&](const char *tok) { return pattern.mid(i, int(qstrlen(tok))).compare(QLatin1String(tok), Qt::CaseInsensitive) == 0; };
        if (at("yyyy")) { out += QLatin1String("yyyy"); i += 4; }
        else if (at("yy")) { out += QLatin1String("yy"); i += 2; }
        else if (at("mm")) { out += QLatin1String("MM"); i += 2; }
        else if (at("dd")) { out += QLatin1String("dd"); i += 2; }
        else if (at("hh")) { out += QLatin1String("HH"); i += 2; }
        else if (at("nn")) { out += QLatin1String("mm"); i += 2; }
        else if (at("ss")) { out += QLatin1String("ss"); i += 2; }
        else {
            const QChar c = pattern[i++];
            // A letter that belongs to no token is quoted, because Qt would otherwise read a
            // single "d", for example, as a day code.
            if (c.isLetter()) out += u'\'' + QString(c) + u'\'';
            else out += c;
        }
    }
    return out;
}

// Brings a variant to a real number on the day scale. Dates, money and text need their own
// conversion; what remains, such as integers, doubles and booleans, is taken as the number itself.
double variantDays(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime) return DateTimeToDays(v.toDateTime());
    if (v.metaType().id() == QMetaType::QDate) return DateToDays(v.toDate());
    // Money is not a built-in Qt type, so it has no constant in QMetaType and is recognised by
    // comparing the meta type.
    if (v.metaType() == QMetaType::fromType<Money>()) return MoneyToReal(v.value<Money>());
    if (v.metaType().id() == QMetaType::QString) return readDays(v.toString());
    return v.toDouble();
}

// Integers go straight to Money, so that a large 64-bit value does not lose digits by passing
// through a double. Doubles and dates take the default branch, where a date counts as its day
// number.
Money variantMoney(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return Money::fromInt(v.toLongLong());
    case QMetaType::Bool: return Money::fromInt(v.toBool() ? 1 : 0);
    case QMetaType::QString: return readMoney(v.toString());
    default: return RealToMoney(variantDays(v));
    }
}

// Differs from variantDays just for text, which is read here as a number and there as a date.
double variantReal(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString) return readReal(v.toString());
    return variantDays(v);
}

} // namespace

// ---- Base field -------------------------------------------------------------------------

TCustomVirtualField::TCustomVirtualField(TVirtualTable *Table, quint8 FieldType, const QString &Name_)
    : Name(Name_), m_table(Table), m_fieldType(FieldType)
{
}

void TCustomVirtualField::SetTable(TVirtualTable *Table)
{
    if (!Table) raise(QStringLiteral("VirtualTable is NULL!"));
    m_table = Table;
}

int TCustomVirtualField::Index() const
{
    return m_table ? m_table->Fields().IndexOf(this) : -1;
}

// Without a table the result is -1, which the range checks of the callers reject in the same way
// as a table with no current record.
int TCustomVirtualField::tablePos() const
{
    return m_table ? m_table->GetRecNo() : -1;
}

// Both value() and store() depend on this check, since they index the arrays directly with the
// result.
int TCustomVirtualField::checkedPos() const
{
    const int p = tablePos();
    if (p < 0 || p >= ValueCount()) raise(QStringLiteral("Invalid record index!"));
    return p;
}

// A field without a table counts as null, but a field whose table has no current record raises.
// The GetAsVariant methods of the typed fields ask this first, so they raise on an empty table
// instead of returning a null variant.
bool TCustomVirtualField::IsNull() const
{
    if (!m_table) return true;
    const int p = tablePos();
    if (p < 0 || p >= m_null.size()) raise(QStringLiteral("No record!"));
    return m_null[p];
}

// Changes the mark and leaves the stored value in place. value() hides it while the mark is set,
// and SetNull(false) makes it readable again.
void TCustomVirtualField::SetNull(bool Value)
{
    if (!m_table) return;
    const int p = tablePos();
    if (p < 0 || p >= m_null.size()) raise(QStringLiteral("No record!"));
    m_null[p] = Value;
}

bool TCustomVirtualField::ValueEquals(const QVariant &Value) const
{
    // This read stands outside the try block, so a missing current record still raises; only
    // errors from the comparison below count as "not equal".
    const QVariant own = GetAsVariant();
    if (own.isNull() || Value.isNull()) return own.isNull() && Value.isNull();
    try {
        switch (m_fieldType) {
        // The fraction is checked as well, because comparing whole parts alone would make 12 equal
        // to 12.5.
        case VirtualFieldType::Integer: return own.toLongLong() == variantMoney(Value).wholePart()
                                               && variantMoney(Value).fraction() == 0;
        // Text is true only when it is "1", the same rule by which a Boolean field stores text.
        // QVariant's own toBool would also accept words such as "yes".
        case VirtualFieldType::Boolean: return own.toBool() == (Value.metaType().id() == QMetaType::QString
                                                                     ? Value.toString() == QLatin1String("1")
                                                                     : Value.toBool());
        case VirtualFieldType::Float:
        // A DateTime field hands out a QDateTime and a Float field a double, so the type of the
        // own value decides whether text is read as a date or as a number.
        case VirtualFieldType::DateTime: return own.metaType().id() == QMetaType::QDateTime
                                                    ? GetAsDateTime() == variantDays(Value)
                                                    : GetAsFloat() == variantReal(Value);
        case VirtualFieldType::Currency: return GetAsCurrency() == variantMoney(Value);
        case VirtualFieldType::Blob:
        // Bytes are compared as they are; other variants are turned into UTF-8 text first,
        // matching how SetAsVariant stores them.
        case VirtualFieldType::Memo: return GetAsBlob() == (Value.metaType().id() == QMetaType::QByteArray
                                                                ? Value.toByteArray() : Value.toString().toUtf8());
        default: return own.toString() == Value.toString();
        }
    } catch (const VirtualTableError &) {
        return false;
    }
}

// ---- Typed base -------------------------------------------------------------------------

template <class T>
void TTypedVirtualField<T>::AppendValues(int Count)
{
    // A count of zero or less is accepted and does nothing. TVirtualFields::Add relies on this, as
    // it passes a difference that can be negative.
    if (Count <= 0) return;
    // The value and null arrays must keep the same length, since one position indexes both.
    // InsertValue and RemoveValue keep to the same rule.
    m_values.resize(m_values.size() + Count);
    m_null.resize(m_null.size() + Count, true);
}

template <class T>
void TTypedVirtualField<T>::InsertValue(int Index)
{
    // Out-of-range positions are moved into range: a negative one inserts at the front, and one at
    // or past the end appends.
    if (Index < 0) Index = 0;
    if (Index >= m_values.size()) { AppendValues(1); return; }
    m_values.insert(Index, T());
    m_null.insert(Index, true);
}

template <class T>
void TTypedVirtualField<T>::RemoveValue()
{
    // Without a current record nothing is removed and no error is raised, unlike in the getters
    // and setters.
    const int p = tablePos();
    if (p < 0 || p >= m_values.size()) return;
    m_values.remove(p);
    m_null.remove(p);
}

// Reads by physical record number, so sorting can compare two records without moving the cursor.
// Null marks play no part: a record that was appended and not yet set compares as T(), for example
// 0 or an empty text.
template <class T>
int TTypedVirtualField<T>::CompareRecords(int a, int b) const
{
    if constexpr (std::is_same_v<T, QByteArray>) {
        Q_UNUSED(a); Q_UNUSED(b);
        return 0;
    } else {
        const T va = ValueAt(a), vb = ValueAt(b);
        // Uses only "<", which is thus the one ordering operator a value type has to provide.
        return va < vb ? -1 : vb < va ? 1 : 0;
    }
}

template <class T>
bool TTypedVirtualField<T>::allSameValues()
{
    if (!m_table || m_table->GetRecordCount() == 0 || m_values.isEmpty()) return false;
    return std::all_of(m_values.cbegin(), m_values.cend(), [&](const T &v) { return v == m_values[0]; });
}

// The template's members are defined in this source file, so code elsewhere can link to them only
// for the types instantiated here. A field class with a new value type needs its own line.
template class TTypedVirtualField<int>;
template class TTypedVirtualField<QString>;
template class TTypedVirtualField<bool>;
template class TTypedVirtualField<double>;
template class TTypedVirtualField<Money>;
template class TTypedVirtualField<QByteArray>;

// ---- Integer ----------------------------------------------------------------------------

TIntegerVirtualField::TIntegerVirtualField(TVirtualTable *Table, const QString &Name)
    : TTypedVirtualField<int>(Table, VirtualFieldType::Integer, Name)
{
    DisplayFormat = QStringLiteral("#,###,###,##0");
}

QString TIntegerVirtualField::GetAsString() const { return QString::number(value()); }

// Surrounding spaces are accepted, but the rest must be a whole number within int. The error is
// raised before store(), so a bad text leaves the old value in place.
void TIntegerVirtualField::SetAsString(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) raise(QStringLiteral("Convert error!"));
    store(v);
}

void TIntegerVirtualField::SetAsFloat(double v) { store(RoundHalfEven(v)); }
void TIntegerVirtualField::SetAsCurrency(Money v) { store(clampInt(double(MoneyRoundHalfEven(v)))); }
// The time of day is dropped rather than rounded: day 45000.75, which is 18:00, is stored as
// 45000.
void TIntegerVirtualField::SetAsDateTime(double v) { store(clampInt(std::trunc(v))); }

QVariant TIntegerVirtualField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(value());
}

void TIntegerVirtualField::SetAsVariant(const QVariant &v)
{
    if (v.isNull()) { SetNull(true); return; }
    if (v.metaType().id() == QMetaType::QString) { SetAsString(v.toString()); return; }
    // These types go through Money so that they get the rounding and the int limits of
    // SetAsCurrency.
    if (v.metaType().id() == QMetaType::Double || v.metaType() == QMetaType::fromType<Money>()
        || v.metaType().id() == QMetaType::QDateTime)
        SetAsCurrency(variantMoney(v));
    else
        SetAsInteger(v.toInt());
}

QString TIntegerVirtualField::GetDisplayText() const
{
    // value() of a string list gives an empty text for an index outside it. With the texts "No"
    // and "Yes", 1 shows "Yes" and 2 shows nothing.
    if (!ValueTexts.isEmpty()) return ValueTexts.value(value());
    return GetAsString();
}

qint64 TIntegerVirtualField::sum()
{
    // The total is kept in 64 bits, because a sum of int values can easily pass the int range.
    qint64 s = 0;
    if (!m_table) return s;
    // The callback ignores its arguments and asks the table for the position, so it depends on
    // ForEach moving the cursor to the record being visited.
    m_table->ForEach([&](TVirtualTable &, int, bool &, int) { s += ValueAt(m_table->GetRecNo()); });
    return s;
}

int TIntegerVirtualField::extreme(bool max)
{
    // Without this return the starting value of the search, INT_MIN or INT_MAX, would come back as
    // the result for an empty table.
    if (!m_table || m_table->GetRecordCount() == 0) return 0;
    // The search starts at the opposite end of the range, so the first record visited replaces it
    // or equals it.
    int m = max ? INT_MIN : INT_MAX;
    m_table->ForEach([&](TVirtualTable &, int, bool &, int) {
        const int v = ValueAt(m_table->GetRecNo());
        if (max ? v > m : v < m) m = v;
    });
    return m;
}

// ---- String -----------------------------------------------------------------------------

TStringVirtualField::TStringVirtualField(TVirtualTable *Table, const QString &Name)
    : TTypedVirtualField<QString>(Table, VirtualFieldType::String, Name)
{
}

// Text that is no whole number reads as 0 here, while the float, money and date getters below
// raise for text they cannot convert.
int TStringVirtualField::GetAsInteger() const
{
    bool ok = false;
    const int v = value().trimmed().toInt(&ok);
    return ok ? v : 0;
}

double TStringVirtualField::GetAsFloat() const { return readReal(value()); }
Money TStringVirtualField::GetAsCurrency() const { return readMoney(value()); }
double TStringVirtualField::GetAsDateTime() const { return readDays(value()); }
void TStringVirtualField::SetAsFloat(double v) { store(RealToText(v)); }
void TStringVirtualField::SetAsCurrency(Money v) { store(MoneyToText(v)); }
void TStringVirtualField::SetAsDateTime(double v) { store(DaysToText(v, false)); }

QVariant TStringVirtualField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(value());
}

// Types are sent to their own setters so that they get this field's text form. A boolean, for
// instance, is stored as "1" or an empty text, where QVariant::toString would give "true" or
// "false".
void TStringVirtualField::SetAsVariant(const QVariant &v)
{
    if (v.isNull()) { SetNull(true); return; }
    if (v.metaType() == QMetaType::fromType<Money>()) SetAsCurrency(v.value<Money>());
    else if (v.metaType().id() == QMetaType::QDateTime) SetAsDateTime(variantDays(v));
    else if (v.metaType().id() == QMetaType::Bool) SetAsBoolean(v.toBool());
    else if (v.metaType().id() == QMetaType::Double) SetAsFloat(v.toDouble());
    else SetAsString(v.toString());
}

// ---- Boolean ----------------------------------------------------------------------------

TBooleanVirtualField::TBooleanVirtualField(TVirtualTable *Table, const QString &Name)
    : TTypedVirtualField<bool>(Table, VirtualFieldType::Boolean, Name)
{
    DisplayFormat = QStringLiteral("False/True");
}

// The number is rounded before the test, so a small fraction does not count as true: 0.4 gives
// False and 0.6 gives True.
void TBooleanVirtualField::SetAsFloat(double v) { store(RoundHalfEven(v) != 0); }
void TBooleanVirtualField::SetAsCurrency(Money v) { store(MoneyRoundHalfEven(v) != 0); }
void TBooleanVirtualField::SetAsDateTime(double v) { store(RoundHalfEven(v) != 0); }

QVariant TBooleanVirtualField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(value());
}

// Text has to be caught before the general case, because SetAsString takes only "1" as true and
// toBool is more generous.
void TBooleanVirtualField::SetAsVariant(const QVariant &v)
{
    if (v.isNull()) SetNull(true);
    else if (v.metaType().id() == QMetaType::QString) SetAsString(v.toString());
    else SetAsBoolean(v.toBool());
}

QString TBooleanVirtualField::GetDisplayText() const
{
    const int slash = DisplayFormat.indexOf(u'/');
    // A format without "/" offers no text to choose from, so both values show as empty.
    if (slash < 0) return QString();
    return value() ? DisplayFormat.mid(slash + 1) : DisplayFormat.left(slash);
}

// ---- Real-valued fields -----------------------------------------------------------------

double TRealVirtualField::sum()
{
    double s = 0;
    if (!m_table) return s;
    m_table->ForEach([&](TVirtualTable &, int, bool &, int) { s += ValueAt(m_table->GetRecNo()); });
    return s;
}

double TRealVirtualField::extreme(bool max)
{
    if (!m_table || m_table->GetRecordCount() == 0) return 0;
    // Starts at physical record 0, visible or not.
    double m = ValueAt(0);
    m_table->ForEach([&](TVirtualTable &, int, bool &, int) {
        const double v = ValueAt(m_table->GetRecNo());
        if (max ? v > m : v < m) m = v;
    });
    return m;
}

Money TRealVirtualField::SumAsCurrency() { return RealToMoney(sum()); }
// toInteger is virtual: the summing is shared, and the derived class decides whether the total is
// rounded (Float) or loses its fraction (DateTime).
int TRealVirtualField::SumAsInteger() { return toInteger(sum()); }
Money TRealVirtualField::MaxAsCurrency() { return RealToMoney(extreme(true)); }
int TRealVirtualField::MaxAsInteger() { return toInteger(extreme(true)); }
Money TRealVirtualField::MinAsCurrency() { return RealToMoney(extreme(false)); }
int TRealVirtualField::MinAsInteger() { return toInteger(extreme(false)); }

// Float

TFloatVirtualField::TFloatVirtualField(TVirtualTable *Table, const QString &Name)
    : TRealVirtualField(Table, VirtualFieldType::Float, Name)
{
    DisplayFormat = QStringLiteral("###,###,###,###,##0.##");
}

int TFloatVirtualField::toInteger(double v) const { return RoundHalfEven(v); }
int TFloatVirtualField::GetAsInteger() const { return RoundHalfEven(value()); }
QString TFloatVirtualField::GetAsString() const { return RealToText(value()); }
Money TFloatVirtualField::GetAsCurrency() const { return RealToMoney(value()); }
void TFloatVirtualField::SetAsString(const QString &text) { store(readReal(text)); }
void TFloatVirtualField::SetAsCurrency(Money v) { store(MoneyToReal(v)); }

QVariant TFloatVirtualField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(value());
}

// variantReal reads text as a number and turns a date into its day number, so a Float field can
// take the variant of a DateTime field.
void TFloatVirtualField::SetAsVariant(const QVariant &v)
{
    if (v.isNull()) SetNull(true);
    else SetAsFloat(variantReal(v));
}

QString TFloatVirtualField::GetDisplayText() const
{
    // The value is rounded here to the largest number of decimals the pattern allows, and
    // applyPattern then removes optional zeros. With the default format 1234.5 is first "1234.50"
    // and then "1.234,5".
    const int dec = patternDecimals(DisplayFormat);
    return applyPattern(QString::number(value(), 'f', dec), DisplayFormat);
}

// DateTime

TDateTimeVirtualField::TDateTimeVirtualField(TVirtualTable *Table, const QString &Name)
    : TRealVirtualField(Table, VirtualFieldType::DateTime, Name)
{
    DisplayFormat = QStringLiteral("yyyy. mm. dd. ");
}

// Gives whole days, so a time of day does not push the result to the next day.
int TDateTimeVirtualField::toInteger(double v) const { return clampInt(std::trunc(v)); }
int TDateTimeVirtualField::GetAsInteger() const { return clampInt(std::trunc(value())); }
QString TDateTimeVirtualField::GetAsString() const { return DaysToText(value(), false); }
Money TDateTimeVirtualField::GetAsCurrency() const { return RealToMoney(value()); }
void TDateTimeVirtualField::SetAsString(const QString &text) { store(readDays(text)); }
void TDateTimeVirtualField::SetAsCurrency(Money v) { store(MoneyToReal(v)); }

void TDateTimeVirtualField::SetAsBoolean(bool v)
{
    store(v ? DateToDays(QDate::currentDate()) : 0.0);
}

QVariant TDateTimeVirtualField::GetAsVariant() const
{
    // Hands out a QDateTime instead of the bare day number, which lets ValueEquals and the
    // SetAsVariant methods recognise a date.
    return IsNull() ? QVariant() : QVariant(DaysToDateTime(value()));
}

// variantDays takes a date, a date text or a plain number, the last being used directly as a day
// number.
void TDateTimeVirtualField::SetAsVariant(const QVariant &v)
{
    if (v.isNull()) SetNull(true);
    else SetAsDateTime(variantDays(v));
}

QString TDateTimeVirtualField::GetDisplayText() const
{
    return DaysToDateTime(value()).toString(qtDatePattern(DisplayFormat));
}

// ---- Currency ---------------------------------------------------------------------------

TCurrencyVirtualField::TCurrencyVirtualField(TVirtualTable *Table, const QString &Name)
    : TTypedVirtualField<Money>(Table, VirtualFieldType::Currency, Name)
{
    DisplayFormat = QStringLiteral("###,###,###,###,##0.00");
}

// The rounded amount can be larger than an int, so it is limited to the int range instead of being
// cut to its low bits.
int TCurrencyVirtualField::GetAsInteger() const { return clampInt(double(MoneyRoundHalfEven(value()))); }
QString TCurrencyVirtualField::GetAsString() const { return MoneyToText(value()); }
double TCurrencyVirtualField::GetAsFloat() const { return MoneyToReal(value()); }
void TCurrencyVirtualField::SetAsString(const QString &text) { store(readMoney(text)); }
void TCurrencyVirtualField::SetAsFloat(double v) { store(RealToMoney(v)); }
int TCurrencyVirtualField::SumAsInteger() { return clampInt(double(MoneyRoundHalfEven(sum()))); }
double TCurrencyVirtualField::SumAsFloat() { return MoneyToReal(sum()); }
int TCurrencyVirtualField::MaxAsInteger() { return clampInt(double(MoneyRoundHalfEven(extreme(true)))); }
double TCurrencyVirtualField::MaxAsFloat() { return MoneyToReal(extreme(true)); }
int TCurrencyVirtualField::MinAsInteger() { return clampInt(double(MoneyRoundHalfEven(extreme(false)))); }
double TCurrencyVirtualField::MinAsFloat() { return MoneyToReal(extreme(false)); }

// Adds in Money and leaves the conversion to SumAsInteger and SumAsFloat. Rounding thus happens
// once on the total: two records of 0.40 and 0.40 give 1 as an integer, not 0.
Money TCurrencyVirtualField::sum()
{
    Money s;
    if (!m_table) return s;
    m_table->ForEach([&](TVirtualTable &, int, bool &, int) { s += ValueAt(m_table->GetRecNo()); });
    return s;
}

Money TCurrencyVirtualField::extreme(bool max)
{
    if (!m_table || m_table->GetRecordCount() == 0) return Money();
    Money m = ValueAt(0);
    m_table->ForEach([&](TVirtualTable &, int, bool &, int) {
        const Money v = ValueAt(m_table->GetRecNo());
        if (max ? v > m : v < m) m = v;
    });
    return m;
}

QVariant TCurrencyVirtualField::GetAsVariant() const
{
    // fromValue is needed because QVariant has no constructor for a custom type such as Money.
    return IsNull() ? QVariant() : QVariant::fromValue(value());
}

void TCurrencyVirtualField::SetAsVariant(const QVariant &v)
{
    if (v.isNull()) SetNull(true);
    else SetAsCurrency(variantMoney(v));
}

QString TCurrencyVirtualField::GetDisplayText() const
{
    // At most four decimals are requested. applyPattern removes zeros but does not add them, so a
    // pattern with six decimals still shows four.
    const int dec = qMin(4, patternDecimals(DisplayFormat));
    // Rounding and printing use the same count, which gives applyPattern the fixed number of
    // decimals it expects.
    return applyPattern(value().rounded(dec).toPlainString(dec), DisplayFormat);
}

// ---- Blob and Memo ----------------------------------------------------------------------

TBlobVirtualField::TBlobVirtualField(TVirtualTable *Table, const QString &Name, quint8 FieldType)
    : TTypedVirtualField<QByteArray>(Table, FieldType, Name)
{
}

QVariant TBlobVirtualField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(value());
}

// Byte arrays are stored unchanged; any other type is stored as the UTF-8 bytes of its text form.
void TBlobVirtualField::SetAsVariant(const QVariant &v)
{
    if (v.isNull()) SetNull(true);
    else if (v.metaType().id() == QMetaType::QByteArray) SetAsBlob(v.toByteArray());
    else SetAsString(v.toString());
}

int TBlobVirtualField::BlobSize() const
{
    return int(m_values[checkedPos()].size());
}

void TBlobVirtualField::SetBlobSize(int Count)
{
    // A negative size is treated as 0 and empties the value.
    m_values[checkedPos()].resize(qMax(0, Count));
}

void TBlobVirtualField::LoadFromFile(const QString &FileName)
{
    QFile f;
    mv::UserFileOptions options;
    options.kind = mv::UserFileKind::Text;   // read whole
    // A file that cannot be opened leaves the current value as it was and raises nothing, whereas
    // SaveToFile raises when it fails.
    if (!mv::openUserFile(f, FileName, options).ok) return;
    LoadFromStream(f);
}

void TBlobVirtualField::LoadFromStream(QIODevice &Stream)
{
    // Goes back to the start first, so data the caller has already read from the stream is
    // included.
    Stream.seek(0);
    store(Stream.readAll());
}

void TBlobVirtualField::SaveToFile(const QString &FileName)
{
    mv::SaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly)) raise(QStringLiteral("Cannot create file %1").arg(FileName));
    SaveToStream(f);
    // Committing is the last step. When SaveToStream raises because there is no current record,
    // this line is not reached and the new file is not committed.
    if (!f.commit()) raise(QStringLiteral("Cannot write file %1").arg(FileName));
}

void TBlobVirtualField::SaveToStream(QIODevice &Stream)
{
    // The bytes are fetched before the stream is touched, so a missing current record raises while
    // the stream is still at its old position.
    const QByteArray bytes = m_values[checkedPos()];
    // Sequential devices such as sockets cannot seek, so on them writing continues at the current
    // point.
    if (!Stream.isSequential()) Stream.seek(0);
    Stream.write(bytes);
}

// ---- Collection -------------------------------------------------------------------------

TCustomVirtualField *TVirtualFields::GetField(int Index) const
{
    // Raises for a bad index, where FieldAt returns null; callers choose between the two by
    // whether a missing field is an error.
    if (Index < 0 || Index >= GetCount()) raise(QStringLiteral("Érvénytelen index"));
    return m_fields[Index].get();
}

void TVirtualFields::SetField(int Index, TCustomVirtualField *Value)
{
    // The index is checked before Value, so a bad index raises even when Value is null.
    TCustomVirtualField *target = GetField(Index);
    if (!Value || Value == target) return;
    target->Name = Value->Name;
    target->DisplayFormat = Value->DisplayFormat;
    TVirtualTable *to = target->Table();
    TVirtualTable *from = Value->Table();
    // A target without a table has no cursor to address records with, so it takes only the name
    // and the display format.
    if (!to) return;
    // The cursors go back where they were also when a conversion raises.
    struct Restore {
        TVirtualTable *table;
        int pos;
        ~Restore() { if (table) table->GotoBookmark(pos); }
    };
    const Restore restoreTo{to, to->GetRecNo()};
    // Value may belong to no table. The null pointer then makes the destructor skip it, and
    // fromCount below becomes 0.
    const Restore restoreFrom{from, from ? from->GetRecNo() : 0};
    const int fromCount = from ? Value->ValueCount() : 0;
    for (int r = 0; r < target->ValueCount(); ++r) {
        // Starts as a null variant for each record, so target records past the end of Value become
        // null without a separate branch.
        QVariant v;
        if (r < fromCount) {
            // Getters and setters take no record number, so the cursor has to be placed before the
            // read, and again on the target's table before the write.
            from->GotoBookmark(r);
            v = Value->GetAsVariant();
        }
        to->GotoBookmark(r);
        target->SetAsVariant(v);
    }
}

TCustomVirtualField *TVirtualFields::FieldAt(int Index) const
{
    return Index >= 0 && Index < GetCount() ? m_fields[Index].get() : nullptr;
}

TCustomVirtualField *TVirtualFields::FindField(const QString &Name) const
{
    for (const auto &f : m_fields)
        if (f->Name.compare(Name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

int TVirtualFields::IndexOf(const TCustomVirtualField *Field) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_fields[i].get() == Field) return i;
    return -1;
}

void TVirtualFields::GetFieldNames(QStringList &List) const
{
    List.clear();
    for (const auto &f : m_fields) List << f->Name;
}

// Takes ownership of the field; a null pointer is ignored.
void TVirtualFields::Add(std::unique_ptr<TCustomVirtualField> Field)
{
    if (!Field) return;
    if (m_table) {
        Field->SetTable(m_table);
        // Fills up just the missing records: with 10 physical records and a field that already
        // holds 3 values, 7 nulls are added. A field that holds more than the table keeps its
        // extra values, as a negative count does nothing.
        Field->AppendValues(m_table->GetPhysicalCount() - Field->ValueCount());
    }
    m_fields.push_back(std::move(Field));
}

TCustomVirtualField *TVirtualFields::CreateField(const QString &Name, quint8 FieldType)
{
    std::unique_ptr<TCustomVirtualField> f;
    switch (FieldType) {
    case VirtualFieldType::Integer: f = std::make_unique<TIntegerVirtualField>(m_table, Name); break;
    case VirtualFieldType::String: f = std::make_unique<TStringVirtualField>(m_table, Name); break;
    case VirtualFieldType::Boolean: f = std::make_unique<TBooleanVirtualField>(m_table, Name); break;
    case VirtualFieldType::Float: f = std::make_unique<TFloatVirtualField>(m_table, Name); break;
    case VirtualFieldType::Currency: f = std::make_unique<TCurrencyVirtualField>(m_table, Name); break;
    case VirtualFieldType::DateTime: f = std::make_unique<TDateTimeVirtualField>(m_table, Name); break;
    case VirtualFieldType::Blob: f = std::make_unique<TBlobVirtualField>(m_table, Name); break;
    case VirtualFieldType::Memo: f = std::make_unique<TMemoVirtualField>(m_table, Name); break;
    // Raised before Add, so an unknown code leaves the list unchanged.
    default: raise(QStringLiteral("Ismeretlen mezőtípus!"));
    }
    // The pointer is saved first because f is empty after the move. The collection owns the field,
    // so the returned pointer is valid only until the field is deleted or its new owner destroys
    // it.
    TCustomVirtualField *raw = f.get();
    Add(std::move(f));
    return raw;
}

// Returns null when the field is not in this list. The later fields move down by one index, and
// the removed field keeps its pointer to the table.
std::unique_ptr<TCustomVirtualField> TVirtualFields::Remove(TCustomVirtualField *Field)
{
    const int i = IndexOf(Field);
    if (i < 0) return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the field.
    auto f = std::move(m_fields[i]);
    m_fields.erase(m_fields.begin() + i);
    return f;
}

// Destroys the field, so pointers obtained earlier from CreateField, FindField or FieldAt must not
// be used for it afterwards.
void TVirtualFields::Delete(int Index)
{
    if (Index < 0 || Index >= GetCount()) raise(QStringLiteral("Érvénytelen index"));
    m_fields.erase(m_fields.begin() + Index);
}

// Fields are destroyed from the last to the first, and each leaves the list as it goes.
void TVirtualFields::Clear()
{
    while (!m_fields.empty()) m_fields.pop_back();
}

void TVirtualFields::CopyFieldDefs(const TVirtualTable *Source)
{
    if (!Source) return;
    for (int i = 0; i < Source->Fields().GetCount(); ++i) {
        const TCustomVirtualField *f = Source->Fields().FieldAt(i);
        // Just the name and type code are passed on. Values are not copied, the display format
        // starts at the new field's default, and names already in the list are not checked for
        // duplicates.
        CreateField(f->Name, f->FieldType());
    }
}
