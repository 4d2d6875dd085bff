#pragma once
// Value conversions shared by the in-memory tables: date-time values kept as day numbers
// (days since 1899-12-30, the time as the fraction), real and money texts in the program's
// number format (',' as decimal separator), and rounding with halves to the even neighbour.
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace mvtable {

// The day number of a date (1899-12-30 is 0); an invalid date gives 0.
double DateToDays(const QDate &date);
double DateTimeToDays(const QDateTime &value);
// The date of a day number (its whole part, truncated toward zero).
QDate DaysToDate(double days);
QDateTime DaysToDateTime(double days);

// Text of a day number: date and time when both parts are non-zero, the date alone at
// midnight, the time alone when the whole part is 0 ("2004.01.31.", "2004.01.31. 13:05:00",
// "13:05:00"); with `emptyForZero` the value 0 gives an empty text.
QString DaysToText(double days, bool emptyForZero);
// A date text ("2004.01.31.", "2004-01-31", optionally followed by "hh:mm[:ss]") or a time
// text alone; false when it is neither.
bool TextToDays(const QString &text, double *days);

// A real number written with ',' (or '.') as decimal separator and an optional exponent;
// blanks around it are allowed. False for anything else, the empty text included.
bool TextToReal(const QString &text, double *value);
// A decimal number read exactly and rounded half away from zero to a ten-thousandth. False for
// anything that is not a plain decimal number or does not fit.
bool TextToMoney(const QString &text, Money *value);
// Money of a real (rounded half to even at the ten-thousandth) and back.
Money RealToMoney(double value);
double MoneyToReal(Money value);
// General format of a real: up to 15 significant digits, ',' as decimal separator.
QString RealToText(double value);
// General format of money: as few decimals as needed (up to four), ',' as separator.
QString MoneyToText(Money value);

// Nearest integer with halves to the even neighbour, kept within the 32-bit range.
int RoundHalfEven(double value);
// Money rounded to whole units with halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 MoneyRoundHalfEven(Money value);

} // namespace mvtable
