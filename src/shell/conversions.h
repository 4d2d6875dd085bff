#pragma once
// General-purpose conversions shared by the whole program: forint rounding, amount texts,
// lenient text-to-number and text-to-date readers, date texts, small text helpers.
// None of these raise; unreadable input gives the documented default.
#include "platform/money.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

// ---- Amounts and numbers ----------------------------------------------------------------

// Rounds to whole forints, half away from zero: 0.49 -> 0, 0.50 -> 1, -0.50 -> -1. When the
// rounded amount would leave the money range the result is 0 and *ok (when given) is false.
Money RoundToForint(Money value, bool *ok = nullptr);

// The whole part with "." before every group of three digits; with `withDecimals` a ","
// followed by the fraction truncated to 2 digits (4 when the setting DuplaTizedes is on);
// "-" in front of a negative amount; `suffix` appended unchanged (" Ft", " EUR", "%", "").
QString FormatAmount(const QString &suffix, bool withDecimals, Money value);
// The same with the number of decimals given instead of read from the settings.
QString FormatAmountWithDigits(const QString &suffix, bool withDecimals, Money value, bool fourDecimals);

// Money of a typed text: digits kept, the last "," or "." is the decimal point (earlier ones
// are thousands separators and dropped) unless that character occurs more than once, in which
// case all of them group thousands ("1.000.000" is a million, as FormatAmount shows it); other
// characters dropped, negative when a "-" occurs anywhere; rounded half away from zero to
// ten-thousandths; 0 when nothing readable is left or the value does not fit.
Money TextToCurrency(const QString &text);
// The same, telling a value that does not fit the money range (false, *value 0) from a text
// that reads 0; for readers that must say so rather than go on with 0.
bool TextToCurrencyInRange(const QString &text, Money *value);
// Floating-point number of a text (rates, percentages; never amounts): "," read as ".",
// a "-" makes it negative, other characters dropped; 0 when unreadable.
double TextToFloat(const QString &text);
// Integer of the digits of the trimmed text (at most the first 8), negative when a "-"
// occurs; 0 when no digit is left.
int TextToInteger(const QString &text);
// Integer of the digits among the first 20 characters; 0 when there are none. When the digits
// exceed the integer range the result is 0 and *ok (when given) is false.
int DigitsToInteger(const QString &text, bool *ok = nullptr);
// The trimmed text with every non-digit removed.
QString KeepDigits(const QString &text);
// True when every character is a digit (also for an empty text).
bool IsAllDigits(const QString &text);

// True when value lies between the two bounds inclusive, whichever bound is larger. The larger
// bound is picked by plain character order; the range test uses the Hungarian collation.
bool IsTextBetween(const QString &bound1, const QString &value, const QString &bound2);
// True when value lies between the two bounds inclusive, whichever bound is larger.
bool IsAmountBetween(Money bound1, Money value, Money bound2);
// low when value <= low; otherwise high when value > high; otherwise value.
int ClampToRange(int low, int value, int high);
// b when flag is set, else a.
int ChooseIfFlag(bool flag, int a, int b);

// "1" for true, "0" for false; only the text "1" reads as true.
QString BoolToText(bool value);
bool TextToBool(const QString &text);
// Decimal text of number, filled on the left with `fill` up to `width` characters.
QString PadNumber(qint64 number, int width, QChar fill);
// Hexadecimal text to integer (upper-cased and trimmed); each character counts as its code
// minus 55 above "@", minus 48 otherwise, so the text is not checked.
qint64 HexTextToInteger(const QString &text);
// Two upper-case hexadecimal digits.
QString ByteToHex(quint8 value);

// ---- Dates ------------------------------------------------------------------------------

// Date of a typed text: every non-digit separates the parts; order year, month, day, or with
// yearLast month, day, year. A year needs 4 digits (else 1980), month and day need 2 (else 1);
// 0 becomes 1; a year below 1900 becomes 1900; an impossible date gives 1980-01-01.
QDate TextToDate(const QString &text, bool yearLast = false);

QString DateToYyyymmdd(const QDate &date);      // 20050307
QString DateToDottedText(const QDate &date);    // 2005.03.07.
QString DateToSqlText(const QDate &date);       // 03/07/2005
QString DateToQuotedSql(const QDate &date);     // '3/7/2005'
int YearOfDate(const QDate &date);
int MonthOfDate(const QDate &date);
int CurrentYear();
// 29 or 28 for February (Gregorian leap years), 31 for months 1, 3, 5, 7, 8, 10, 12,
// 30 for every other value.
int DaysInMonth(int year, int month);

// Date patterns use yyyy, yy, mm, m, dd, d; "/" stands for the date separator; text between
// double or single quotes is copied. Time patterns use hh, h, nn, n, ss, s, zzz; ":" stands
// for the time separator.
// The date formatted with `format` and `separator`, followed by ".":
// ('.', "yyyy/ mm/ dd", 2005-03-07) gives "2005. 03. 07.".
QString FormatDateWithSeparator(QChar separator, const QString &format, const QDate &date);
// Date and time joined by ". " when the date separator is ".", else by one blank.
QString FormatDateTimeWithSeparators(QChar dateSeparator, QChar timeSeparator,
                                     const QString &dateFormat, const QString &timeFormat,
                                     const QDateTime &value);

// ---- Texts and paths --------------------------------------------------------------------

// Trimmed path without one trailing folder separator ("/" or "\").
QString StripTrailingBackslash(const QString &path);
// The part after / before the first `ch`; empty when `ch` does not occur.
QString CopyAfter(const QString &text, QChar ch);
QString CopyBefore(const QString &text, QChar ch);
// Every single quote doubled.
QString EscapeSqlQuotes(const QString &text);

// The escape character WildcardToSqlLike uses; a LIKE on its result must carry this clause.
inline constexpr char16_t SqlLikeEscape = u'\\';
inline const char *const SqlLikeEscapeClause = " ESCAPE '\\'";
// A user's search pattern in LIKE form: the first "*" becomes "%", later "*" are dropped,
// every "?" becomes "_". A "%", "_" or "\" typed by the user is escaped with "\" so it only
// matches itself.
QString WildcardToSqlLike(const QString &pattern);

// The file name without folder and without everything from its first ".".
QString ExtractFileBaseName(const QString &path);

// Fills `count` bytes of dest with zeros, then copies the UTF-8 bytes of text from its start,
// at most `count` of them and never half a character; no terminator is added.
void StringToCharArray(const QString &text, char *dest, int count);
// Exactly `len` bytes of data read as UTF-8, zero bytes included.
QString CharArrayToString(const char *data, int len);
