/*
 * Turns typed or stored text into amounts, numbers and dates, and turns such values back into
 * display or SQL text. The readers filter their input down to ASCII digits, mostly through
 * digitsOf, and then apply their own rules for sign, decimal point and range.
 * TextToCurrencyInRange and FormatAmountWithDigits work on Money's integer units, so reading and
 * showing an amount involves no floating point. Dates are written either in fixed layouts or by
 * formatPattern, one scanner behind both pattern-driven formatters.
 */
#include "shell/conversions.h"

#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/nametables.h"
#include "shell/settings.h"

#include <QCollator>
#include <QLocale>
#include <QTime>

#include <climits>
#include <cstring>

namespace {

// QChar::isDigit would also accept digits of other scripts, but the readers subtract u'0' from
// what passes here, so just "0" to "9" may get through.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString digitsOf(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (isAsciiDigit(c)) out.append(c);
    return out;
}

// "1234567" -> "1.234.567"
QString groupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A dot goes in wherever a multiple of three digits remains: with n = 7 that is at i = 1
        // (6 left) and i = 4 (3 left). The test i > 0 keeps "123" from becoming ".123".
        if (i > 0 && (n - i) % 3 == 0) out.append(u'.');
        out.append(digits[i]);
    }
    return out;
}

// The width is a minimum: 5 gives "05", while a value of three digits would keep all three.
QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Formats a date and/or a time with a pattern of the letters described in the header.
QString formatPattern(const QString &pattern, const QDate *date, const QTime *time,
                      QChar dateSeparator, QChar timeSeparator)
{
    QString out;
    // The flag survives blanks and separators, so in "hh:mm" the "mm" is still read as minutes.
    // Another token or any other copied character clears it.
    bool afterHour = false;   // "m" right after an hour means minutes
    const int n = int(pattern.size());
    int i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            int end = int(pattern.indexOf(c, i + 1));
            // A quote that is never closed makes the rest of the pattern literal text; i then
            // lands past n and the loop ends.
            if (end < 0) end = n;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'/') { out += dateSeparator; ++i; continue; }
        if (c == u':') { out += timeSeparator; ++i; continue; }
        const QChar lc = c.toLower();
        // Letters are matched without regard to case, so "YYYY" and "yyyy" are the same run of
        // four. The length of the run selects the padded, short or long form.
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == lc) ++run;
        bool token = true;
        if (lc == u'y' && date) {
            out += run >= 3 ? QStringLiteral("%1").arg(date->year(), 4, 10, QLatin1Char('0'))
                            : twoDigits(date->year() % 100);
        } else if (lc == u'm' && afterHour && time) {
            // This branch has to stand before the month branch, because with both a date and a
            // time given "m" fits either one.
            out += run >= 2 ? twoDigits(time->minute()) : QString::number(time->minute());
        } else if (lc == u'm' && date) {
            if (run >= 4) out += MonthName(date->month());
            else if (run == 3) out += MonthShortName(date->month());
            else out += run == 2 ? twoDigits(date->month()) : QString::number(date->month());
        } else if (lc == u'd' && date) {
            out += run >= 2 ? twoDigits(date->day()) : QString::number(date->day());
        } else if (lc == u'h' && time) {
            out += run >= 2 ? twoDigits(time->hour()) : QString::number(time->hour());
        } else if (lc == u'n' && time) {
            out += run >= 2 ? twoDigits(time->minute()) : QString::number(time->minute());
        } else if (lc == u's' && time) {
            out += run >= 2 ? twoDigits(time->second()) : QString::number(time->second());
        } else if (lc == u'z' && time) {
            out += run >= 3 ? QStringLiteral("%1").arg(time->msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time->msec());
        } else {
            // A letter whose date or time was not passed ends up here too, so it is copied as it
            // stands instead of reading a null pointer.
            token = false;
        }
        if (token) {
            afterHour = lc == u'h';
            i += run;
        } else {
            if (!c.isSpace()) afterHour = false;
            out += c;
            // Just one character is consumed, not the whole run; the rest of the run is looked at
            // again and copied the same way.
            ++i;
        }
    }
    return out;
}

} // namespace

// ---- Amounts and numbers ----------------------------------------------------------------

Money RoundToForint(Money value, bool *ok)
{
    Money r;
    const bool fits = value.tryRounded(0, &r);
    if (ok) *ok = fits;
    return r;
}

QString FormatAmountWithDigits(const QString &suffix, bool withDecimals, Money value, bool fourDecimals)
{
    // The sign is set aside so that grouping and the division below see a plain magnitude; it is
    // put back in front at the end.
    const bool negative = value.isNegative();
    // Magnitude as unsigned so the smallest int64 does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(value.units()) : quint64(value.units());
    // Units are ten-thousandths of the currency unit: 12345678 units split into 1234 and 5678,
    // shown as "1.234,56" with two decimals.
    const quint64 whole = magnitude / quint64(Money::Scale);
    const quint64 fraction = magnitude % quint64(Money::Scale);

    QString text = groupThousands(QString::number(whole));
    if (withDecimals) {
        // Padding to four digits keeps the leading zeros of the fraction: 50 units are "0050", not
        // "50", which would read as a half.
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        // The digits are cut, not rounded, so 1.9999 is shown as "1,99".
        if (!fourDecimals) digits.truncate(2);
        text += u',' + digits;
    }
    if (negative) text.prepend(u'-');
    return text + suffix;
}

QString FormatAmount(const QString &suffix, bool withDecimals, Money value)
{
    return FormatAmountWithDigits(suffix, withDecimals, value, SetupData().DuplaTizedes);
}

Money TextToCurrency(const QString &text)
{
    Money value;
    return TextToCurrencyInRange(text, &value) ? value : Money();
}

bool TextToCurrencyInRange(const QString &text, Money *value)
{
    *value = Money();
    const QString t = text.trimmed();
    // The position of the "-" does not matter, so "100-" is negative as well.
    const bool negative = t.contains(u'-');
    qsizetype point = -1;
    // Searching from the right finds the last separator: in "1.234,56" it is the comma, which
    // leaves "1234" as the whole part and "56" as the fraction.
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        if (t[i] == u',' || t[i] == u'.') { point = i; break; }
    }
    // A separator that occurs more than once groups thousands ("1.000.000" as the amounts
    // are shown); then the text has no decimal point.
    if (point >= 0 && t.count(t[point]) > 1) point = -1;
    const QString whole = digitsOf(point < 0 ? QStringView(t) : QStringView(t).left(point));
    const QString fraction = point < 0 ? QString() : digitsOf(QStringView(t).mid(point + 1));
    // A text without digits counts as a valid zero, so false is left to mean out of range.
    if (whole.isEmpty() && fraction.isEmpty()) return true;

    // Units of the first four decimals; the fifth rounds half away from zero.
    __int128 units = 0;
    for (QChar c : whole) {
        units = units * 10 + (c.unicode() - u'0');
        // Checking after each digit keeps units small enough that the next multiplication by 10
        // cannot overflow __int128, however long the text is.
        if (units > __int128(INT64_MAX) / Money::Scale) return false;
    }
    units *= Money::Scale;
    // Weight of the first decimal; it drops tenfold with each digit, so the fraction "56" adds 5 *
    // 1000 + 6 * 100 = 5600 units.
    int64_t scale = Money::Scale / 10;
    for (qsizetype i = 0; i < fraction.size() && i < 4; ++i, scale /= 10)
        units += __int128(fraction[i].unicode() - u'0') * scale;
    // Rounding works on the magnitude, before the sign is applied, which is what makes it go away
    // from zero: "1,23455" becomes 12346 units and "-1,23455" becomes -12346.
    if (fraction.size() > 4 && fraction[4] >= u'5') ++units;
    // The whole part passed its own check, but the fraction or the rounding can still push the sum
    // over the limit. Because the magnitude stops at INT64_MAX, negating it below cannot overflow.
    if (units > INT64_MAX) return false;
    const int64_t u = int64_t(units);
    *value = Money::fromUnits(negative ? -u : u);
    return true;
}

double TextToFloat(const QString &text)
{
    QString t = text.trimmed().left(30);
    t.replace(u',', u'.');
    const bool negative = t.contains(u'-');
    QString kept;
    // The "-" is dropped here along with the other characters, which is why it was noted
    // beforehand and is applied to the result.
    for (QChar c : t)
        if (isAsciiDigit(c) || c == u'.') kept.append(c);
    if (kept.isEmpty()) return 0.0;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    if (!ok) return 0.0;
    return negative ? -v : v;
}

int TextToInteger(const QString &text)
{
    const QString t = text.trimmed();
    // Eight digits give at most 99999999, which fits an int, so toInt needs no check.
    const QString digits = digitsOf(t).left(8);
    if (digits.isEmpty()) return 0;
    const int v = digits.toInt();
    return t.contains(u'-') ? -v : v;
}

int DigitsToInteger(const QString &text, bool *ok)
{
    if (ok) *ok = true;
    // The limit counts characters before filtering, so blanks and punctuation use it up too. A "-"
    // is simply dropped; the result is never negative.
    const QString digits = digitsOf(QStringView(text).left(20));
    if (digits.isEmpty()) return 0;
    bool fits = false;
    const qlonglong v = digits.toLongLong(&fits);
    // Twenty digits can exceed even qlonglong, so a failed conversion has to be caught as well as
    // a value above INT_MAX.
    if (!fits || v > INT_MAX) {
        if (ok) *ok = false;
        return 0;
    }
    return int(v);
}

QString KeepDigits(const QString &text) { return digitsOf(text.trimmed()); }

bool IsAllDigits(const QString &text)
{
    for (QChar c : text)
        if (!isAsciiDigit(c)) return false;
    return true;
}

bool IsTextBetween(const QString &bound1, const QString &value, const QString &bound2)
{
    const bool firstIsLarger = QString::compare(bound1, bound2) > 0;
    const QString &low = firstIsLarger ? bound2 : bound1;
    const QString &high = firstIsLarger ? bound1 : bound2;
    // One collator for every call: making one costs more than many comparisons, and a
    // collection tests each of its accounts.
    static thread_local const QCollator collator{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    return collator.compare(value, low) >= 0 && collator.compare(value, high) <= 0;
}

bool IsAmountBetween(Money bound1, Money value, Money bound2)
{
    const Money low = bound1 < bound2 ? bound1 : bound2;
    const Money high = bound1 < bound2 ? bound2 : bound1;
    return value >= low && value <= high;
}

int ClampToRange(int low, int value, int high)
{
    // The lower bound is tested first, which decides the result when the bounds are reversed:
    // ClampToRange(10, 5, 1) gives 10.
    if (value <= low) return low;
    if (value > high) return high;
    return value;
}

// The value for false comes first, the opposite of the order in the ?: operator.
int ChooseIfFlag(bool flag, int a, int b) { return flag ? b : a; }

QString BoolToText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

bool TextToBool(const QString &text) { return text == u"1"; }

QString PadNumber(qint64 number, int width, QChar fill)
{
    // rightJustified does not shorten here: a number longer than width is returned whole.
    return QString::number(number).rightJustified(width, fill);
}

qint64 HexTextToInteger(const QString &text)
{
    const QString t = text.toUpper().trimmed();
    quint64 result = 0;
    quint64 weight = 1;
    for (qsizetype i = t.size() - 1; i >= 0; --i, weight *= 16) {
        const int code = t[i].unicode();
        // "1F" gives 15 * 1 + 1 * 16 = 31. The unsigned sum wraps instead of overflowing, so
        // sixteen "F" come out as -1; beyond sixteen places weight has wrapped to 0 and further
        // characters add nothing.
        result += quint64(code <= 64 ? code - 48 : code - 55) * weight;
    }
    return qint64(result);
}

QString ByteToHex(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// ---- Dates ------------------------------------------------------------------------------

QDate TextToDate(const QString &text, bool yearLast)
{
    // Normalise: every separator becomes one ".", and the text ends in "." so each field has one.
    const QString raw = (text.trimmed() + u'.').left(20);
    QString s;
    for (QChar c : raw) {
        const QChar ch = isAsciiDigit(c) ? c : QChar(u'.');
        // Runs of separators collapse into one, so "2005. 03. 07." and "2005-03-07" both become
        // "2005.03.07.".
        if (ch == u'.' && s.endsWith(u'.')) continue;
        s.append(ch);
    }
    // A field counts only with its full width: the last `width` characters before its dot.
    auto takeField = [&s](int width, int missing) {
        const qsizetype dot = s.indexOf(u'.');
        int value = missing;
        if (dot >= width) value = s.mid(dot - width, width).toInt();
        // The field is removed even when it was too short to count, so the next call reads the
        // next part. Once no dot is left, each further call returns its default.
        if (dot >= 0) s.remove(0, dot + 1);
        return value;
    };
    int year, month, day;
    if (yearLast) {
        // The calls consume s from the left, so their order is the order of the parts in the text.
        month = takeField(2, 1);
        day = takeField(2, 1);
        year = takeField(4, 1980);
    } else {
        year = takeField(4, 1980);
        month = takeField(2, 1);
        day = takeField(2, 1);
    }
    // Zeros are raised before the date is built, otherwise "2005.00.00" would be an invalid date
    // instead of 2005-01-01.
    if (month == 0) month = 1;
    if (day == 0) day = 1;
    if (year < 1900) year = 1900;
    const QDate date(year, month, day);
    // Catches days the month does not have, such as "2005.02.30".
    return date.isValid() ? date : mv::nullDate();
}

QString DateToYyyymmdd(const QDate &date)
{
    return PadNumber(date.year(), 4, u'0') + twoDigits(date.month()) + twoDigits(date.day());
}

QString DateToDottedText(const QDate &date)
{
    return PadNumber(date.year(), 4, u'0') + u'.' + twoDigits(date.month()) + u'.'
        + twoDigits(date.day()) + u'.';
}

QString DateToSqlText(const QDate &date)
{
    return twoDigits(date.month()) + u'/' + twoDigits(date.day()) + u'/' + PadNumber(date.year(), 4, u'0');
}

QString DateToQuotedSql(const QDate &date)
{
    return QStringLiteral("'%1/%2/%3'").arg(date.month()).arg(date.day()).arg(date.year());
}

int YearOfDate(const QDate &date) { return date.year(); }
int MonthOfDate(const QDate &date) { return date.month(); }
int CurrentYear() { return QDate::currentDate().year(); }

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 2: {
        // 2000 is a leap year through the last condition; 1900 is not, being divisible by 100 but
        // not by 400.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    default:
        return 30;
    }
}

QString FormatDateWithSeparator(QChar separator, const QString &format, const QDate &date)
{
    // With no time passed, "m" is always the month and a ":" in the format stays a colon.
    return formatPattern(format, &date, nullptr, separator, u':') + u'.';
}

QString FormatDateTimeWithSeparators(QChar dateSeparator, QChar timeSeparator,
                                     const QString &dateFormat, const QString &timeFormat,
                                     const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Each call starts with its own afterHour state, so an hour at the end of dateFormat does not
    // turn a leading "m" of timeFormat into minutes.
    return formatPattern(dateFormat, &date, &time, dateSeparator, timeSeparator)
        + (dateSeparator == u'.' ? QStringLiteral(". ") : QStringLiteral(" "))
        + formatPattern(timeFormat, &date, &time, dateSeparator, timeSeparator);
}

// ---- Texts and paths --------------------------------------------------------------------

QString StripTrailingBackslash(const QString &path)
{
    QString p = path.trimmed();
    // Just one separator is taken off, so "data//" keeps its first slash.
    if (p.endsWith(u'/') || p.endsWith(u'\\')) p.chop(1);
    return p;
}

QString CopyAfter(const QString &text, QChar ch)
{
    const qsizetype i = text.indexOf(ch);
    return i < 0 ? QString() : text.mid(i + 1);
}

QString CopyBefore(const QString &text, QChar ch)
{
    const qsizetype i = text.indexOf(ch);
    return i < 0 ? QString() : text.left(i);
}

QString EscapeSqlQuotes(const QString &text)
{
    QString out = text;
    // "O'Neil" becomes "O''Neil"; the enclosing quotes of the literal are left to the caller.
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

QString WildcardToSqlLike(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size());
    bool starSeen = false;
    for (QChar c : pattern) {
        if (c == u'*') {
            if (!starSeen) out.append(u'%');
            // The flag is not reset, so "a*b*c" gives "a%bc".
            starSeen = true;
        } else if (c == u'?') {
            out.append(u'_');
        } else if (c == u'%' || c == u'_' || c == SqlLikeEscape) {
            // "100%" becomes "100\%", which matches a literal percent sign only when the query
            // carries SqlLikeEscapeClause.
            out.append(QChar(SqlLikeEscape));
            out.append(c);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString ExtractFileBaseName(const QString &path)
{
    // Either separator may occur. When neither does, both searches give -1 and the name starts at
    // position 0.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    // Taking the first dot turns "a.tar.gz" into "a", and a name that begins with a dot into an
    // empty text.
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

void StringToCharArray(const QString &text, char *dest, int count)
{
    if (!dest || count <= 0) return;
    // The whole field is cleared so that a shorter text leaves zeros behind it, not remains of an
    // earlier value.
    std::memset(dest, 0, size_t(count));
    const QByteArray bytes = text.toUtf8();
    // The limit is in bytes, not characters. For "aé" and count 2 the three bytes would be cut
    // inside "é", so the loop below steps back to 1.
    qsizetype n = std::min<qsizetype>(count, bytes.size());
    // Do not cut a character in half: back off to the start of a UTF-8 sequence.
    while (n > 0 && n < bytes.size() && (uchar(bytes[n]) & 0xC0) == 0x80) --n;
    std::memcpy(dest, bytes.constData(), size_t(n));
}

QString CharArrayToString(const char *data, int len)
{
    // Besides a null pointer this stops a negative length, which fromUtf8 would take as a request
    // to search for a terminating zero.
    if (!data || len <= 0) return QString();
    return QString::fromUtf8(data, len);
}
