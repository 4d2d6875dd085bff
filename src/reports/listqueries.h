#pragma once
// The query builders of every list kind: from the kind's parameter record to the main query
// and the auxiliary queries the print stage reads (detail lines, lookups, the cash opening
// balance). Widget-free; nothing runs here.
#include "reports/listparameters.h"
#include "reports/reportsql.h"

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

// The codes of the EU return rows: row 0 the community sales (kind 22), row 1 the community
// purchases (kind 23).
const QStringList &EuReturnRowCodes(int row);

} // namespace reports
