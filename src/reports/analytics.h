#pragma once
// The result tables of the partner analytics, collected from the kinds' queries without
// widgets:
// - kind 14, customer/supplier analytics: partners, under each its invoices booked on the
//   analysed account and under each invoice the payments linked to it, with open balances,
//   the overdue group of each open invoice and the visibility filters of the dialog;
// - kind 19, subcontractor analytics: partners and their vouchers on the analysed account
//   with net, gross, settled and open amounts.
#include "reports/headervariables.h"
#include "reports/listengine.h"

#include "printing/memtable.h"

#include <functional>
#include <memory>

namespace reports {

// The kind (KONTJELLEG) of an account in the chart of `year` (of the nearest other year when
// that year's chart lacks it); 0 when no chart has it. 2 is a supplier account, 3 cash, 8 a
// subcontractor account.
int AccountKind(mvdata::CompanyDatabase &db, int year, const QString &account);

// The analysed account's kind and name for the list header.
void FillAnalyticsHeader(THeaderContext &header, const TVSZAnalitikaParameter &p, mvdata::CompanyDatabase &db);

// Kind 14. `pass` is the overdue group collected in aging mode (1, 2, 3; 0 otherwise). The
// account kind of the analysed account is written into p.SZAMLAJELLEG. Supplier accounts
// (kind 2) give credit-minus-debit balances, every other kind debit-minus-credit. The table's
// DisplayableCount counts the partners shown. Stops at the next partner once `cancelled`
// answers true.
std::unique_ptr<TTolvarMemoryDataTable> CollectCustomerSupplierAnalytics(TListaData &data, TListQueryResult &result,
                                                                         mvdata::CompanyDatabase &db, int pass = 0,
                                                                         const std::function<bool()> &cancelled = {});

// Kind 19.
std::unique_ptr<TTolvarMemoryDataTable> CollectSubcontractorAnalytics(TListaData &data, TListQueryResult &result,
                                                                      mvdata::CompanyDatabase &db,
                                                                      const std::function<bool()> &cancelled = {});

// The export of a collected analytics (kinds 14 and 19): one row per row the printed list
// shows at its list type's level (partners; their vouchers; or the vouchers each followed by
// its settlements), the list format's columns in its order under its captions, amounts as
// amounts and dates as dates; below the partner level the partner's code and name lead.
std::unique_ptr<TTolvarMemoryDataTable> AnalyticsExportTable(TTolvarMemoryDataTable &partners, const TListaData &data);

} // namespace reports
