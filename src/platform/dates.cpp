/*
 * Falls back to the empty date or the lower bound wherever a date is invalid, so callers need no
 * separate error path.
 */
#include "platform/dates.h"

#include <algorithm>

namespace mv {

QDate nullDate() { return QDate(1980, 1, 1); }

QDate openEndDate() { return QDate(2199, 12, 31); }

bool isNullDate(const QDate &date)
{
    return !date.isValid() || date <= nullDate();
}

QString dateToDbText(const QDate &date)
{
    return (date.isValid() ? date : nullDate()).toString(Qt::ISODate);
}

QDate dateFromDbText(const QString &text)
{
    // Exactly ten characters: the ISO reader alone would also take a trailing time or offset.
    QString t = text.trimmed();
    // The length test comes first so that t[4] and t[7] exist; "2024-1-05" has nine characters and
    // gives the empty date.
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-') return nullDate();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : nullDate();
}

int clampYear(int year)
{
    return std::clamp(year, MinYear, MaxYear);
}

QDate clampDate(const QDate &date, const QDate &low, const QDate &high)
{
    // Sorting the bounds first lets the two comparisons below hold for a reversed range too.
    const QDate lo = std::min(low, high);
    const QDate hi = std::max(low, high);
    if (!date.isValid() || date < lo) return lo;
    if (date > hi) return hi;
    return date;
}

QDate clampToRecordRange(const QDate &date)
{
    return clampDate(date, nullDate(), openEndDate());
}

} // namespace mv
