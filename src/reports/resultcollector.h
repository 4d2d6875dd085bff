#pragma once
// The in-memory result tables a list is printed and exported from, collected from the kind's
// queries: here the voucher register (one row per voucher with its marks, amount texts and
// pending-line count).
#include "reports/listengine.h"

#include "printing/memtable.h"

#include <functional>
#include <memory>

namespace reports {

// Kind 12: the vouchers of ListaQ, kept or left out by their pending lines (FUGGOK: 0 only
// vouchers without pending lines, 1 only those with some, 2 all); the journal names from
// Lista2Q. Stops at the next voucher once `cancelled` answers true.
std::unique_ptr<TTolvarMemoryDataTable> CollectVoucherList(const TListaData &data, TListQueryResult &result,
                                                           mvdata::CompanyDatabase &db,
                                                           const std::function<bool()> &cancelled = {});

} // namespace reports
