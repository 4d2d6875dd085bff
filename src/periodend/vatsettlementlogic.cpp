#include "periodend/vatsettlementlogic.h"

#include "reports/reportsql.h"

namespace periodend {

void TVatSettlement::Recompute()
{
    auto &a = Amounts;
    a[2] = a[1] - a[0];
    a[3] = a[2] > 0 ? a[2] : 0;
    a[4] = a[2] < 0 ? -UnpaidSupplierInvoices : 0;
    const qint64 due = a[2] < 0 ? -a[2] : a[2];
    const qint64 unpaid = a[4] < 0 ? -a[4] : a[4];
    if (a[2] + unpaid < 0) a[6] = std::min(a[6], due - unpaid);
    else a[6] = 0;
    if (CarriedClaimEditable) a[7] = due - a[6];
    Shown();
}

bool NegativeTaxWarning(const reports::TVatSettlementAmounts &amounts, bool suppliersCollected)
{
    return amounts[2] < 0 && !suppliersCollected;
}

qint64 UnpaidThousands(qint64 forints) { return reports::RoundToThousands(forints); }

} // namespace periodend
