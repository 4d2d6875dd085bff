#pragma once
// What decides in the currency register, without widgets: the list's lines (one per currency,
// its newest rate), where the list opens, the rate a new rate row starts from, and the stores
// and deletes of currencies and rate rows, each one transaction. A currency is one code with
// as many rows as it has rate dates; its name and quantity are the same on every row.
#include "data/storage/dataset.h"
#include "shell/devizarecord.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace mvdata { class Table; }

namespace currencies {

// One line of the list: a currency with the date of its newest rate, and the row ids of its
// rows as listed (a row id names one rate row for its whole life).
struct TCurrencyLine {
    QString code;
    QString name;
    QDate date;
    QList<qint64> rowIds;
};

// Every currency of the open company in code order, each with its newest row.
QVector<TCurrencyLine> CurrencyLines();
// The line the list opens on for a position code (trimmed, upper-cased): the first line whose
// code contains it, looking from the second line to the last, then at the first; the last line
// when none does. 0 for an empty code or a single line; -1 for an empty list.
int PositionLine(const QVector<TCurrencyLine> &lines, const QString &positionCode);

// How a store or delete ended: message 0 when it was done, otherwise the catalogue message
// (or, with number 0, a text to show) and its detail.
struct TCurrencyResult {
    int message = 0;
    QString detail;
    QString text;
    bool ok() const { return message == 0 && text.isEmpty(); }
};

// Whether a currency's line stands now as the list showed it (its name and the date of its
// newest rate): nothing when it does; 9002 naming the currency when it has no row left, or
// none of the rows listed (the currency deleted and made anew under its code); 9005 when
// another desk changed what the line shows. A pick hands over only a line that stands.
TCurrencyResult LineStandsAsListed(const TCurrencyLine &shown);

// The record of a new rate of `code`: its name and quantity, the four rates 1.0000, dated
// today. False (rec cleared) when the currency has no row.
bool ProposeNewRate(const QString &code, TDevizaRecord &rec);

// Each store and delete below first asks the rights table for its change of the currencies:
// 9905 with the level's detail, nothing read or written.
// A new currency: 1308 when the code has a row.
TCurrencyResult StoreNewCurrency(const TDevizaRecord &rec);
// A new rate row: 1311 with "(date)" when the currency has a row of that date.
TCurrencyResult StoreNewRate(const TDevizaRecord &rec);
// The rate row `table` stands on, once read as `before`, rewritten as `rec`: 1311 when the
// date moved onto another row's date; a changed name or quantity goes onto every row of the
// currency in the same transaction (9001, nothing written, while another user edits one).
TCurrencyResult StoreEditedRate(mvdata::Table &table, const TDevizaRecord &before, const TDevizaRecord &rec);
// The currency's rows as stored now: what its delete is asked on.
QList<mvdata::RowState> CurrencyState(const QString &code);
// Deletes every row of the currency; refused while vouchers, partners or journals use it. The
// rows go only while they stand as `seen` (CurrencyState when the user was asked): a rate
// added, changed or deleted meanwhile on another desk leaves them all (9005 naming the currency
// and what the other desk did).
TCurrencyResult DeleteCurrency(const QString &code, const QList<mvdata::RowState> &seen);
// Deletes the rate row `seen` (the row as the user was asked about it; `table` stands on its
// row id), only while it stands as seen: a rate deleted, changed or replaced under its row id
// meanwhile is left (9005 naming the currency and date seen). The last row of a currency takes
// the currency with it, so it is refused like the currency's delete while the currency is
// used. *currencyGone tells whether the currency has no row left.
TCurrencyResult DeleteRate(mvdata::Table &table, const mvdata::RowState &seen, bool *currencyGone = nullptr);
// Whether the rate `seen` stands as seen now, read before the question: nothing, or 9005 naming
// the rate and what another desk did to it.
TCurrencyResult RateStandsAsSeen(mvdata::Table &table, const mvdata::RowState &seen);

} // namespace currencies
