/*
 * Converts dates, reals and money to and from the plain numbers and texts that tables work with. A
 * day number holds the date in its whole part and the time in its fraction, and the size of the
 * fraction is the time of day even when the number is negative. Money is handled as a whole count
 * of ten-thousandths. The functions that read text return false for input they refuse and write
 * their result only on success.
 */
#include "printing/tablevalues.h"

#include "controls/varianttext.h"
#include "shell/conversions.h"

#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace mvtable {

namespace {
const QDate kDayZero(1899, 12, 30);
} // namespace

double DateToDays(const QDate &date)
{
    return date.isValid() ? double(kDayZero.daysTo(date)) : 0.0;
}

double DateTimeToDays(const QDateTime &value)
{
    if (!value.isValid()) return 0.0;
    const double days = DateToDays(value.date());
    // Six in the morning of 1899-12-29 is day -1 and gives -1.25; the same hour a day later gives
    // 0.25.
    const double frac = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the day zero the fraction counts away from it, as the whole part does.
    return days < 0 ? days - frac : days + frac;
}

QDate DaysToDate(double days)
{
    // Truncating matches the way negative day numbers are built: -1.25 belongs to day -1, where
    // rounding down would give -2.
    return kDayZero.addDays(qint64(std::trunc(days)));
}

QDateTime DaysToDateTime(double days)
{
    const double whole = std::trunc(days);
    const qint64 ms = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    // A fraction just below 1 can round up to 86400000 ms, which QTime would wrap to midnight of
    // the same day; the cap keeps it at 23:59:59.999.
    return QDateTime(DaysToDate(days), QTime(0, 0).addMSecs(int(qMin<qint64>(ms, 86399999))));
}

QString DaysToText(double days, bool emptyForZero)
{
    if (days == 0.0 && emptyForZero) return QString();
    const QDateTime dt = DaysToDateTime(days);
    // Whole part 0 counts as no date, so 0.5 gives "12:00:00". Zero itself, when not left empty,
    // falls through to the date of day zero.
    const bool hasDate = std::trunc(days) != 0.0;
    const bool hasTime = dt.time() != QTime(0, 0);
    const QString time = dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (hasDate && hasTime) return DateToDottedText(dt.date()) + u' ' + time;
    if (hasTime) return time;
    return DateToDottedText(dt.date());
}

bool TextToDays(const QString &text, double *days)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{4})[.\-/]\s*(\d{1,2})[.\-/]\s*(\d{1,2})\.?)?\s*(?:(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    // Both halves of the pattern are optional, so blank text matches it and has to be refused
    // here.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty())) return false;
    double result = 0;
    if (!m.captured(1).isEmpty()) {
        // The pattern checks only the digits; a date such as 2004-02-30 is refused by isValid.
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid()) return false;
        result = DateToDays(d);
    }
    if (!m.captured(4).isEmpty()) {
        // Missing seconds are captured as an empty text, which toInt reads as 0.
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!t.isValid()) return false;
        result += t.msecsSinceStartOfDay() / 86400000.0;
    }
    *days = result;
    return true;
}

bool TextToReal(const QString &text, double *value)
{
    QString t = text.trimmed();
    // With both separators present, one would have to be a thousands mark, so "1.234,5" is
    // refused.
    if (t.isEmpty() || (t.contains(u',') && t.contains(u'.'))) return false;
    t.replace(u',', u'.');
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!re.match(t).hasMatch()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return false;
    *value = v;
    return true;
}

bool TextToMoney(const QString &text, Money *value)
{
    const QString t = text.trimmed();
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) { neg = t[i] == u'-'; ++i; }
    __int128 units = 0;
    int fracDigits = 0;
    bool sep = false, any = false, roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u',' || c == u'.') {
            if (sep) return false;
            sep = true;
            continue;
        }
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value.
        if (!c.isDigit() || c.unicode() > '9') return false;
        any = true;
        const int d = c.unicode() - '0';
        // Only the first digit past the fourth decimal decides: "1,23455" gives 12345 units and
        // then 12346. The sign is applied last, so halves move away from zero on both sides.
        if (sep && fracDigits >= 4) {
            if (fracDigits == 4) roundUp = d >= 5;
            ++fracDigits;
            continue;
        }
        units = units * 10 + d;
        if (sep) ++fracDigits;
        // Checked at every digit, so the next multiplication and the scaling below stay far inside
        // 128 bits.
        if (units > __int128(INT64_MAX)) return false;
    }
    if (!any) return false;
    // Fills up to four decimals: "12,5" is 125 after the loop and 125000 units here.
    for (int k = qMin(fracDigits, 4); k < 4; ++k) units *= 10;
    if (roundUp) ++units;
    if (units > __int128(INT64_MAX)) return false;
    *value = Money::fromUnits(neg ? -int64_t(units) : int64_t(units));
    return true;
}

Money RealToMoney(double value)
{
    const double u = std::nearbyint(value * double(Money::Scale));
    // Written as a negation so that NaN gives zero money too, as do values too large for the
    // conversion to int64_t.
    if (!(std::fabs(u) < 9.2e18)) return Money();
    return Money::fromUnits(int64_t(u));
}

double MoneyToReal(Money value)
{
    return double(value.units()) / double(Money::Scale);
}

QString RealToText(double value)
{
    if (std::isfinite(value)) {
        QString t = QString::number(value, 'g', 15);
        t.replace(u'.', u',');
        return t;
    }
    return FloatToShortText(value);
}

QString MoneyToText(Money value)
{
    // The loop stops at the point, so zeros of the whole part survive: "100.0000" becomes "100."
    // and then "100".
    QString t = value.toPlainString(4);
    while (t.endsWith(u'0') && t.contains(u'.')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    t.replace(u'.', u',');
    return t;
}

int RoundHalfEven(double value)
{
    const double r = std::nearbyint(value);
    // NaN fails this comparison and returns INT_MIN.
    if (!(r >= double(INT_MIN))) return INT_MIN;
    if (!(r <= double(INT_MAX))) return INT_MAX;
    return int(r);
}

qint64 MoneyRoundHalfEven(Money value)
{
    const qint64 u = value.units();
    qint64 q = u / Money::Scale;
    const qint64 r = u % Money::Scale;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    // The sign comes from u because q may be 0: -0.6 is -6000 units, with q 0 and twice 12000, and
    // gives -1. For -2.5, q is -2 and even, so it stays.
    if (twice > Money::Scale || (twice == Money::Scale && (q % 2) != 0))
        q += (u < 0 ? -1 : 1);
    return q;
}

} // namespace mvtable
