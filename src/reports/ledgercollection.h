#pragma once
// The result tables of the ledger card (kind 8), the journal list (kind 9) and the cost-bearer
// analytics (kind 16), collected from the kinds' posting-line queries. The query rows are read
// forward from one statement in key order, a row at a time, so a year of postings is never
// held in memory as query rows; only the collected table is.
//
// Kind 8: one row per account (SZAMLASZAM, SZAMLANEV, the SUM... totals) with its lines in
// BIZONYLATTETELEK, or, ordered by partner, its PARTNEREK with their lines; the opening
// journals' lines first, a running balance per line (debit minus credit).
// Kind 9: one row per journal with its lines in NAPLODATA (N_ amounts, their texts under the
// plain names) and the formatted totals and balance.
// Kind 16: one row per cost-bearer window (OSSZESITES false), then, again over all lines, one
// per summary window (OSSZESITES true), each with its lines in KOLTSEGVISELODATA.
#include "reports/listengine.h"

#include "printing/memtable.h"

#include <functional>
#include <memory>

namespace reports {

// The kinds collected here.
bool IsLedgerListKind(int kind);

// The list-format columns a kind of these starts with, in print order with their widths
// (the visible ones only when `visibleOnly`): mode 1 journal list, 2 ledger card, 3 cost-bearer
// analytics.
TListaFormatum LedgerDefaultFormat(int kind, bool visibleOnly = true);

// The table of data.ListKind (8, 9 or 16) from `sql` (the kind's main query); null with
// `error` when the query does not run. Stops at the next group once `cancelled` answers true.
std::unique_ptr<TTolvarMemoryDataTable> CollectLedgerList(const TListaData &data, const TSqlText &sql,
                                                          mvdata::CompanyDatabase &db,
                                                          const std::function<bool()> &cancelled, QString *error);

// The code window of a cost bearer: characters first..last (1-based), what there is of them.
QString CostBearerWindow(const QString &code, int first, int last);

} // namespace reports
