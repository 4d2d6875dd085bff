#include "controls/varianttext.h"

#include <QRegularExpression>
#include <cmath>
#include <climits>

QString FloatToShortText(double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    QString t = QString::number(value, 'g', QLocale::FloatingPointShortest);
    t.replace(u'.', u',');
    return t;
}

QString GroupThousands(const QString &digitsWithSign)
{
    QString sign, digits = digitsWithSign;
    if (digits.startsWith(u'-')) { sign = QStringLiteral("-"); digits.remove(0, 1); }
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u' ';
        out += digits[i];
    }
    return sign + out;
}

QString VariantDateToText(const QDate &date)
{
    const QDate d = date.isValid() ? date : QDate(1900, 1, 1);
    return QStringLiteral("%1.%2.%3.")
        .arg(qMax(1900, d.year()), 4, 10, QChar(u'0'))
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'));
}

namespace {
// The number of a run of digits, kept from growing beyond what any date part needs.
int smallNumber(const QString &digits)
{
    long long v = 0;
    for (QChar c : digits) {
        v = v * 10 + (c.unicode() - u'0');
        if (v > 100000) return 100000;
    }
    return int(v);
}
} // namespace

std::optional<QDate> VariantTextToDate(const QString &textIn)
{
    QString t = (textIn.trimmed() + u'.').left(20);
    for (QChar &c : t)
        if (!(c >= u'0' && c <= u'9') && c != u'.') c = u'.';
    static const QRegularExpression dots(QStringLiteral("\\.+"));
    t.replace(dots, QStringLiteral("."));
    const QStringList parts = t.split(u'.');
    const QString y = parts.value(0), m = parts.value(1), d = parts.value(2);
    int year = y.size() == 4 ? smallNumber(y) : 2000;
    int month = m.isEmpty() ? 1 : smallNumber(m);
    int day = d.isEmpty() ? 1 : smallNumber(d);
    month = qBound(1, month, 12);
    if (day < 1) day = 1;
    const bool leap = QDate::isLeapYear(year);
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = (month == 2 && leap) ? 29 : lengths[month - 1];
    if (day > last) day = last;
    year = qBound(1900, year, 2199);
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString VariantValueToText(TVariantType type, const QVariant &value, const QString booleanTexts[2])
{
    switch (type) {
    case vtInteger: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        return ok ? QString::number(v) : QString();
    }
    case vtFloat: return FloatToShortText(value.toDouble());
    case vtString: return value.toString();
    case vtDateTime: return VariantDateToText(value.toDate());
    case vtBoolean: return booleanTexts[value.toBool() ? 1 : 0];
    }
    return QString();
}

bool VariantTextToValue(TVariantType type, const QString &text, const QString booleanTexts[2],
                        QVariant *value)
{
    switch (type) {
    case vtInteger: {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok) return false;
        *value = v;
        return true;
    }
    case vtFloat: {
        QString t = text.trimmed();
        t.replace(u',', u'.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v)) return false;
        *value = v;
        return true;
    }
    case vtString:
        *value = text;
        return true;
    case vtDateTime: {
        const auto d = VariantTextToDate(text);
        if (!d) return false;
        *value = *d;
        return true;
    }
    case vtBoolean:
        *value = text.trimmed().compare(booleanTexts[1].trimmed(), Qt::CaseInsensitive) == 0;
        return true;
    }
    return false;
}

QVariant VariantInitialValue(TVariantType type)
{
    switch (type) {
    case vtInteger: return 0;
    case vtFloat: return 0.0;
    case vtDateTime: return QDate::currentDate();
    case vtBoolean: return false;
    case vtString: break;
    }
    return QString();
}

bool VariantToInteger(const QVariant &value, int *out)
{
    switch (value.typeId()) {
    case QMetaType::Bool: *out = value.toBool() ? 1 : 0; return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::nearbyint(value.toDouble());
        if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX) return false;
        *out = int(d);
        return true;
    }
    default: break;
    }
    bool ok = false;
    const qlonglong v = value.toString().trimmed().toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX) return false;
    *out = int(v);
    return true;
}

bool VariantToBoolean(const QVariant &value, bool *out)
{
    switch (value.typeId()) {
    case QMetaType::Bool: *out = value.toBool(); return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: *out = value.toDouble() != 0; return true;
    default: break;
    }
    const QString t = value.toString().trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) { *out = true; return true; }
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) { *out = false; return true; }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) return false;
    *out = d != 0;
    return true;
}
