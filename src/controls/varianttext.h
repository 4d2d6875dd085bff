#pragma once
// Typed values and their texts for the typed-value edit and the value grid, without widgets.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

enum TVariantType { vtInteger, vtFloat, vtString, vtDateTime, vtBoolean };

// The shortest text of a floating-point number with ',' as decimal separator ("12,5", "3").
QString FloatToShortText(double value);
// Digits grouped by three from the right with a blank between groups; the minus sign stays
// directly in front of the first digit ("-1 234 567").
QString GroupThousands(const QString &digitsWithSign);

// "2004.05.06." (year, two-digit month, two-digit day, each followed by a point); a year below
// 1900 is shown as 1900.
QString VariantDateToText(const QDate &date);
// A typed date: parts separated by anything but digits; the year counts only with exactly four
// digits (else 2000); a missing month or day is 1; a month is kept within 1..12, a day within
// the month; the year within 1900..2199. Empty when the date cannot be composed (February 29 of
// a year moved to a non-leap bound).
std::optional<QDate> VariantTextToDate(const QString &text);

// The text of a value of the given kind; `booleanTexts` are the texts of False and True.
QString VariantValueToText(TVariantType type, const QVariant &value, const QString booleanTexts[2]);
// The value a text gives. Integers and floats must read as a whole (a float takes ',' or '.');
// false leaves *value as it was.
bool VariantTextToValue(TVariantType type, const QString &text, const QString booleanTexts[2],
                        QVariant *value);

// The start value of a kind: 0, 0.0, today, false or the empty text.
QVariant VariantInitialValue(TVariantType type);

// Conversions of a stored value; false when it cannot be converted.
bool VariantToInteger(const QVariant &value, int *out);
bool VariantToBoolean(const QVariant &value, bool *out);
