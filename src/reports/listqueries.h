#pragma once
// The query builders of every list kind: from the kind's parameter record to the main query
// and the auxiliary queries the print stage reads (detail lines, lookups, the cash opening
// balance). Widget-free; nothing runs here.
#include "reports/listparameters.h"
#include "reports/reportsql.h"

#include "data/evadatok.h"

namespace reports {

struct TListQueries {
    TSqlText Main;          // the main result set
    TSqlText Lista2, Lista3, Lista4;   // auxiliary result sets, empty when the kind has none
    TSqlText CashOpening;   // kinds 10 and 11: opening balances of the opening journals
    TSqlText CashPrior;     // kinds 10 and 11: cash movements before the period
    int PageLayout = 0;     // 1 portrait, 4 landscape; 0 when the builder leaves it alone
};

// The queries of data.ListKind; an empty Main for the kinds without a query (0, 17, 18).
TListQueries BuildListQueries(const TListaData &data);

// The ledger card's statement as BuildListQueries gives it, with only the values named among
// its result columns (by those columns' names) beside the account, the line's key and the keys
// of its order: a reader that shows a few of the card's columns has SQLite read no more.
// Empty `values`: every value.
TSqlText LedgerCardQuery(const TNaploListaParameter &p, const QStringList &values);

// The VAT-return rows an EU listing takes, as the year's EU row set names them: listing 0 the
// community sales (kind 22), listing 1 the community acquisitions (kind 23); the ordinary rows
// and those of intermediary trade apart.
struct TEuRowSet {
    QStringList Ordinary, Intermediary;
    bool isEmpty() const { return Ordinary.isEmpty() && Intermediary.isEmpty(); }
    QStringList all() const { return Ordinary + Intermediary; }
    bool contains(const QString &code) const { return all().contains(code); }
    bool isIntermediary(const QString &code) const { return Intermediary.contains(code); }
};
// From the keys of a loaded row set.
TEuRowSet EuRowSetOfKeys(int listing, const TAFASorokRec &keys);
// From the row file, the EU row set that applies to `year`; empty when the year's rules name
// no rows for the listing.
TEuRowSet EuRowSetOfYear(int listing, int year);

} // namespace reports
