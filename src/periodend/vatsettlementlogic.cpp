#include "periodend/vatsettlementlogic.h"

#include "reports/reportsql.h"

#include <algorithm>

namespace periodend {

void TVatSettlement::Recompute()
{
    auto &a = Amounts;
    a[2] = a[1] - a[0];
    a[3] = a[2] > 0 ? a[2] : 0;
    a[4] = a[2] < 0 ? -UnpaidSupplierInvoices : 0;
    const qint64 due = a[2] < 0 ? -a[2] : a[2];
    const qint64 unpaid = a[4] < 0 ? -a[4] : a[4];
    // The refund is never below 0 (a negative one would add to the claim carried forward) nor
    // above what the unpaid invoices leave of the claim.
    if (a[2] + unpaid < 0) a[6] = std::clamp<qint64>(a[6], 0, due - unpaid);
    else a[6] = 0;
    // A deduction typed below the claim carried in leaves the rest of the claim for later. With
    // no claim known from an earlier return, one typed states the claim; a known claim is never
    // raised by it (the dialog refuses a deduction above it).
    const qint64 deduction = std::max<qint64>(a[0], 0);
    const qint64 carriedIn = CarriedIn > 0 ? CarriedIn : std::max(CarriedIn, deduction);
    const qint64 arisen = a[1] < 0 ? -a[1] : 0;
    const qint64 deducted = std::min(deduction, std::max<qint64>(a[1], 0));
    a[7] = std::max<qint64>(carriedIn + arisen - deducted - a[6], 0);
    Shown();
}

TVatSettlementRefusal TVatSettlement::Refusal() const
{
    // A negative deduction would raise the tax to pay above the period's tax; a negative refund
    // would carry forward more than the claim.
    if (Amounts[0] < 0) return {QStringLiteral("Előző időszakról beszámítható csökkentő tétel: nem lehet negatív."), 0};
    if (Amounts[6] < 0) return {QStringLiteral("Visszaigényelhető adó: nem lehet negatív."), 6};
    // More than the claim an earlier return carried forward would deduct a claim made from nothing.
    if (CarriedIn > 0 && Amounts[0] > CarriedIn)
        return {QStringLiteral("Előző időszakról beszámítható csökkentő tétel: legfeljebb %1 lehet (az előző bevallásból "
                               "áthozott követelés).")
                    .arg(CarriedIn),
                0};
    return {};
}

bool NegativeTaxWarning(const reports::TVatSettlementAmounts &amounts, bool suppliersCollected)
{
    return amounts[2] < 0 && !suppliersCollected;
}

qint64 UnpaidThousands(qint64 forints) { return reports::RoundToThousands(forints); }

} // namespace periodend
