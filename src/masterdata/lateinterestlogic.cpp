/*
 * Keeps the dated base rates and computes late interest from them. Load fills the list through
 * Add, which keeps it sorted with one entry per date, and remembers a copy; Store compares that
 * copy with the table before rewriting it. ComputeItemInterest walks the sorted rates and the
 * item's settlements side by side, cuts the charged range into periods and has PeriodInterest
 * price each one. ItemIsLate is a separate test that the computation does not call, so the caller
 * has to combine them.
 */
#include "masterdata/lateinterestlogic.h"

#include "data/writeoperation.h"
#include "data/companyquery.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "platform/dates.h"

#include <algorithm>

namespace lateinterest {

QDate FirstDate() { return mv::nullDate(); }
QDate LastDate() { return mv::openEndDate(); }

int TBaseRateList::Add(const QDate &date, Money rate)
{
    // Finding the first date not earlier serves both cases: an equal date is overwritten,
    // otherwise the new entry goes in front. With entries of 1 January and 1 July, adding 1 May
    // stops at July and inserts at index 1.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const TBaseRate &e) { return e.date >= date; });
    if (it != m_entries.end() && it->date == date) {
        it->rate = rate;
        return int(it - m_entries.begin());
    }
    // Taken before the insertion, which invalidates the iterator.
    const int index = int(it - m_entries.begin());
    m_entries.insert(index, TBaseRate{date, rate});
    return index;
}

void TBaseRateList::Remove(int index)
{
    if (index >= 0 && index < m_entries.size()) m_entries.removeAt(index);
}

int TBaseRateList::Replace(int index, const QDate &date, Money rate)
{
    if (index < 0 || index >= m_entries.size()) return -1;
    m_entries.removeAt(index);
    // Add may meet another entry of the new date and overwrite it, so the list can become one
    // shorter. With January, February and March entries, moving the first to March's date leaves
    // two and returns 1.
    return Add(date, rate);
}

Money TBaseRateList::RateOn(const QDate &day) const
{
    Money rate;
    for (const TBaseRate &e : m_entries) {
        // The early stop relies on the ascending order that Add maintains.
        if (e.date > day) break;
        rate = e.rate;
    }
    return rate;
}

bool TBaseRateList::Load(mvdata::CompanyDatabase &db, QString *error)
{
    m_entries.clear();
    mvdata::Query q(&db);
    q.setSql(QStringLiteral("SELECT IDOPONT, ALAPKAMAT FROM %1 ORDER BY IDOPONT")
                 .arg(CompanyTableSql(QStringLiteral("AlapKamatok"))));
    if (!q.open()) {
        if (error) *error = db.lastError().text;
        return false;
    }
    for (bool ok = q.first(); ok && !q.eof(); ok = q.next()) {
        const QDate d = mv::dateFromDbText(q.value(0).toString());
        if (!d.isValid()) continue;
        // The column holds Money units, ten-thousandths, as an integer: 11.5 percent is 115000.
        // Store writes the same form.
        Add(d, Money::fromUnits(q.value(1).toLongLong()));
    }
    // Copied after the loop, so it reflects what Add made of the rows, with unreadable dates left
    // out. Store's second read goes through the same steps, which makes the two lists comparable.
    m_loaded = m_entries;
    return true;
}

bool TBaseRateList::Store(mvdata::CompanyDatabase &db, QString *error, bool *changedMeanwhile)
{
    if (changedMeanwhile) *changedMeanwhile = false;
    // The base rates are a register of the company: read-only and the level are asked first.
    if (TChangeRefusal refused; RefuseRegisterChange(db, TRegister::General, TRegisterChange::ChangeRecord, true, &refused)) {
        if (error) *error = refused.text();
        return false;
    }
    const QString table = CompanyTableSql(QStringLiteral("AlapKamatok"));
    // Nothing changed here: nothing to write (what another desk stored stays).
    if (m_loaded && m_entries == *m_loaded) return true;
    mvdata::Transaction tx(db);
    bool ok = tx.isActive();
    // Read again under the write lock: the table must hold what this list was read from.
    if (ok && m_loaded) {
        // A separate list takes the second read, because Load clears its own entries and would
        // wipe out the user's changes.
        TBaseRateList now;
        ok = now.Load(db, error);
        if (ok && now.m_entries != *m_loaded) {
            if (changedMeanwhile) *changedMeanwhile = true;
            if (error) *error = QStringLiteral("Alapkamatok: a betöltés óta egy másik munkahelyen módosították; nem változott semmi.");
            return false;
        }
    }
    ok = ok && db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    for (const TBaseRate &e : m_entries) {
        if (!ok) break;
        ok = db.exec(QStringLiteral("INSERT INTO %1 (IDOPONT, ALAPKAMAT) VALUES (?, ?)").arg(table),
                     {mv::dateToDbText(e.date), QVariant::fromValue<qlonglong>(e.rate.units())});
    }
    ok = ok && tx.commit();
    // A text already set, for instance by the inner Load, is kept; the database's last error only
    // fills an empty one.
    if (!ok && error && error->isEmpty()) *error = db.lastError().text;
    // The table now holds these entries. With the old copy, the next changed Store would take this
    // write for another desk's.
    if (ok && m_loaded) m_loaded = m_entries;
    return ok;
}

// ---- The interest of one item ---------------------------------------------------------------

Money PeriodInterest(Money amount, int days, Money rate)
{
    // units x days x rate units / (365 x 100 x 10 000): the result in ten-thousandths.
    const __int128 num = static_cast<__int128>(amount.units()) * days * rate.units();
    const __int128 den = static_cast<__int128>(365) * 100 * 10000;
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // Comparing twice the remainder with den avoids fractions. On an exact half only an odd q
    // moves, away from zero, so 2.5 stays 2 and 3.5 becomes 4.
    if (twice > den || (twice == den && (q % 2) != 0)) q += num < 0 ? -1 : 1;
    return Money::fromUnits(static_cast<int64_t>(q));
}

bool ItemIsLate(const TLateItem &item, const TLateInterestSettings &settings)
{
    if (!item.due.isValid()) return false;
    // The limit day itself is not late. Due on 10 January with 5 days gives 15 January, so a
    // settlement on the 15th passes and one on the 16th is late.
    const QDate limit = item.due.addDays(settings.minDaysLate);
    if (settings.includeOutstanding && !item.settled.isValid())
        return settings.letterDate.isValid() && limit < settings.letterDate;
    Money settledBalances;
    for (const TItemSettlement &s : item.settlements) settledBalances += s.balance;
    return !(item.amount - settledBalances).isNegative() && item.settled.isValid() && limit < item.settled;
}

QVector<TInterestLine> ComputeItemInterest(const TLateItem &item, const TBaseRateList &rates,
                                           const TLateInterestSettings &settings, Money *total)
{
    QVector<TInterestLine> lines;
    if (!item.due.isValid()) return lines;
    QDate finalDay;
    // The day of settlement, like the letter date, is not charged.
    if (item.settled.isValid()) finalDay = item.settled.addDays(-1);
    else if (settings.includeOutstanding && settings.letterDate.isValid()) finalDay = settings.letterDate.addDays(-1);
    // An open item is charged only up to a letter date; without one there is no range.
    if (!finalDay.isValid() || finalDay < item.due) return lines;

    const QVector<TBaseRate> &entries = rates.Entries();
    Money paid;
    Money rate;
    // Both indexes only move forward, so settlements must come in date order: an earlier one
    // standing behind a later one would wait for the later one's date. Until the first rate
    // applies, rate is 0 and the period is still listed, with no interest.
    int nextSettlement = 0;
    int nextRate = 0;
    QDate start = item.due;
    for (;;) {
        // What has happened up to the period's first day: payments and rate changes.
        while (nextSettlement < item.settlements.size() && item.settlements[nextSettlement].date <= start)
            paid += item.settlements[nextSettlement++].paid;
        while (nextRate < entries.size() && entries[nextRate].date <= start) rate = entries[nextRate++].rate;
        // The period ends the day before the next payment or rate change, never after the
        // final day; a change the very next day makes a one-day period.
        QDate end = finalDay;
        if (nextSettlement < item.settlements.size()) end = std::min(end, item.settlements[nextSettlement].date.addDays(-1));
        if (nextRate < entries.size()) end = std::min(end, entries[nextRate].date.addDays(-1));
        if (end < start) end = start;

        TInterestLine line;
        line.voucher = lines.isEmpty() ? item.voucher : QString();
        line.base = item.amount - paid;
        line.from = start;
        line.to = end;
        // Both end days count. Due 10 January 2004, settled 10 February, with a new rate on 1
        // February: 10 to 31 January is 22 days and 1 to 9 February is 9, together 31.
        line.days = int(start.daysTo(end)) + 1;
        line.rate = rate;
        line.interest = PeriodInterest(line.base, line.days, rate);
        if (!item.settled.isValid() && settings.includeOutstanding)
            line.outstanding = std::none_of(item.settlements.begin(), item.settlements.end(),
                                            [&](const TItemSettlement &s) { return s.date > start; });
        // Added to, never reset, so one total can run over several items; the caller sets its
        // start value.
        if (total) *total += line.interest;
        lines.append(line);
        if (end >= finalDay) break;
        start = end.addDays(1);
    }
    return lines;
}

QString DottedDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd.")) : QString();
}

QString RateText(Money rate)
{
    QString t = rate.toPlainString(4);
    // 11.5000 loses its zeros and becomes "11,5%". The test for the point protects whole numbers:
    // 10.0000 shrinks to "10." and then "10", whose zero stays.
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.'))) {
        const bool dot = t.endsWith(u'.');
        t.chop(1);
        if (dot) break;
    }
    // A Hungarian letter writes the decimal comma: 6,5%.
    return t.replace(u'.', u',') + u'%';
}

} // namespace lateinterest
