/*
 * Sends a list kind down one of two routes: kinds outside the switch go straight to RunList, while
 * the listed ones get a TListaData that is prepared, edited by the filter dialog and then handed
 * to the grid or the list run.
 */
#include "reports/listfilterlauncher.h"

#include "reports/listengine.h"
#include "reports/listfilterdialogs.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/resultgrid.h"
#include "data/cegadatok.h"

namespace reports {

void RunListWithFilter(int kind, QWidget *parent)
{
    switch (kind) {
    case KindChartOfAccounts: case KindEconomicEvents: case KindCostBearers: case KindPartners: case KindCurrencies:
    case KindVouchers: case KindBankVouchers: case KindVoucherRegister: case KindVatTypes: case KindVatRows:
    case KindLedgerCard: case KindJournal: case KindCostBearerAnalytics:
    case KindPartnerAnalytics: case KindSubcontractorAnalytics:
    case KindCashList: case KindCashReport: case KindTrialBalance:
        break;
    default:
        RunList(kind, parent);
        return;
    }
    if (!ListCompanyOpen()) return;
    TListaData data;
    // The record must be prepared first, because the dialog edits this same object and leaving it
    // unconfirmed ends the run.
    PrepareListData(data, kind, CompanyData());
    if (!RunListFilter(kind, data, parent)) return;
    // The browsed kinds show their rows first; the list is printed from there.
    if (IsGridKind(kind)) ShowListGrid(data, parent);
    else RunPreparedList(data, parent);
}

} // namespace reports
