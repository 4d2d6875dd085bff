#pragma once
#include <optional>
// Late interest on partner items, without widgets: the table of dated base rates (kept sorted,
// one rate per date, read from and written back to AlapKamatok in one transaction), the
// settings the late-interest form collects, and the computation of one item's interest in
// periods split at every base-rate change and every partial payment.
//
// Amounts are exact: the interest of a period is amount x days x rate / 36 500, rounded half
// to even to a ten-thousandth of a forint.
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace mvdata { class CompanyDatabase; }

namespace lateinterest {

// Dates of the form and of the rate table: 1980-01-01 up to the open end 2199-12-31.
QDate FirstDate();
QDate LastDate();

struct TBaseRate {
    QDate date;     // the rate applies from this day on
    Money rate;     // percent per year
    bool operator==(const TBaseRate &) const = default;
};

class TBaseRateList {
public:
    const QVector<TBaseRate> &Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    void Clear() { m_entries.clear(); }
    // Puts the rate before the first entry whose date is not earlier; an entry of the same
    // date is replaced. The index the entry now has.
    int Add(const QDate &date, Money rate);
    // Removes entry `index` (nothing outside the list).
    void Remove(int index);
    // Replaces entry `index` by (date, rate), kept in date order; the new index, -1 when
    // `index` is outside the list.
    int Replace(int index, const QDate &date, Money rate);
    // The rate in force on `day`: the last entry dated on or before it, 0 before the first.
    Money RateOn(const QDate &day) const;

    // Reads the table ordered by date. False with `error` when the table cannot be read.
    bool Load(mvdata::CompanyDatabase &db, QString *error = nullptr);
    // Empties the table and writes every entry in list order, as one transaction: a failure
    // leaves the table as it was. A list read by Load is stored only while the table holds
    // what was read (compared inside the write), and only when it differs from it: rates
    // stored, changed or deleted on another desk since are never overwritten (false, with
    // `changedMeanwhile` set, nothing written). After a store the list compares with itself.
    bool Store(mvdata::CompanyDatabase &db, QString *error = nullptr, bool *changedMeanwhile = nullptr);

private:
    QVector<TBaseRate> m_entries;
    std::optional<QVector<TBaseRate>> m_loaded;   // the table as Load read it
};

// What the late-interest form collects besides the list parameters.
struct TLateInterestSettings {
    Money minInterest = Money::fromInt(10);   // collected; no rule compares with it yet
    int minDaysLate = 5;
    QDate letterDate;
    bool includeOutstanding = false;   // "Kintlévőségekhez is": also items not settled yet
};

// One settlement of an item: its date, the amount paid (HUFK) and its balance (HUFE).
struct TItemSettlement {
    QDate date;
    Money paid;
    Money balance;
};

// One item of the customer analytics as the interest sees it.
struct TLateItem {
    QString voucher;          // BIZONYSZAM
    QDate due;                // FIZETHATAR
    QDate settled;            // KIEGYDATUM; invalid while the item is open
    Money amount;             // HUFT
    QVector<TItemSettlement> settlements;   // in their table order
};

// One period of an item's interest.
struct TInterestLine {
    QString voucher;          // on the item's first line only
    Money base;               // the amount the interest runs on (amount less what was paid)
    QDate from, to;
    int days = 0;
    Money rate;
    Money interest;
    bool outstanding = false; // "H": an open item with nothing paid after the period's start
};

// Whether the item is late by the settings: an open item (with "also outstanding") when its
// due date plus the minimum days is before the letter date; otherwise only a settled item
// whose settlements do not exceed it and whose settlement came after the due date plus the
// minimum days.
bool ItemIsLate(const TLateItem &item, const TLateInterestSettings &settings);

// The item's interest periods from its due date to the day before its settlement (or before
// the letter date for an open item with "also outstanding"): a new period at every base-rate
// change and every payment inside the range. `total` (when given) grows by each period's
// interest. An open item without "also outstanding" has no periods.
QVector<TInterestLine> ComputeItemInterest(const TLateItem &item, const TBaseRateList &rates,
                                           const TLateInterestSettings &settings, Money *total = nullptr);

// amount x days / 365 x rate / 100, exact, rounded half to even to a ten-thousandth.
Money PeriodInterest(Money amount, int days, Money rate);

// The texts of a period line: the date as "2004.01.10.", the rate as "11,5%" (the decimal
// comma, no trailing zeros), the interest with two decimals.
QString DottedDate(const QDate &date);
QString RateText(Money rate);

} // namespace lateinterest
