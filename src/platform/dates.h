#pragma once
// The program's date conventions. Records never hold "no date": the empty date is 1980-01-01
// and an open-ended range ends on 2199-12-31. The database keeps dates as "YYYY-MM-DD" text,
// so dates sort and compare as text there.
#include <QDate>
#include <QString>

namespace mv {

inline constexpr int MinYear = 1980;
inline constexpr int MaxYear = 2199;

// 1980-01-01, the empty date.
QDate nullDate();
// 2199-12-31, the open end of a date range.
QDate openEndDate();
// True for the empty date, any earlier date and an invalid date: all show as an empty field.
bool isNullDate(const QDate &date);

// "YYYY-MM-DD" for the database; an invalid date is stored as the empty date.
QString dateToDbText(const QDate &date);
// The date of a database text; anything but a valid "YYYY-MM-DD" gives the empty date.
QDate dateFromDbText(const QString &text);

// The year kept within 1980..2199.
int clampYear(int year);
// The date kept within low..high (bounds in either order); an invalid date gives low.
QDate clampDate(const QDate &date, const QDate &low, const QDate &high);
// The date kept within the empty date and the open end; an invalid date gives the empty date.
QDate clampToRecordRange(const QDate &date);

} // namespace mv
