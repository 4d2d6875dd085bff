#include "periodend/vatsettlementlogic.h"

#include "reports/reportsql.h"

#include <algorithm>
#include <cstdlib>

namespace periodend {

qint64 TVatSettlement::ClaimIn() const { return CarriedIn ? *CarriedIn : std::max<qint64>(Amounts[0], 0); }

qint64 TVatSettlement::MostRefund() const
{
    // A negative refund would add to the claim carried forward; more than the unpaid invoices
    // leave of a negative tax to settle is not claimable.
    const qint64 settle = Amounts[1] - Amounts[0];
    const qint64 unpaid = settle < 0 ? std::abs(UnpaidSupplierInvoices) : 0;
    return settle + unpaid < 0 ? -settle - unpaid : 0;
}

void TVatSettlement::Recompute()
{
    auto &a = Amounts;
    a[2] = a[1] - a[0];
    a[3] = a[2] > 0 ? a[2] : 0;
    a[4] = a[2] < 0 ? -UnpaidSupplierInvoices : 0;
    a[6] = std::clamp<qint64>(a[6], 0, MostRefund());
    // A deduction typed below the claim carried in leaves the rest of the claim for later; one
    // above it is refused before (Refusal), unless no earlier return is known.
    const qint64 deduction = std::max<qint64>(a[0], 0);
    const qint64 arisen = a[1] < 0 ? -a[1] : 0;
    const qint64 deducted = std::min(deduction, std::max<qint64>(a[1], 0));
    a[7] = std::max<qint64>(ClaimIn() + arisen - deducted - a[6], 0);
    Shown();
}

TVatSettlementRefusal TVatSettlement::Refusal() const
{
    // A negative deduction would raise the tax to pay above the period's tax; a negative refund
    // would carry forward more than the claim.
    if (Amounts[0] < 0) return {QStringLiteral("Előző időszakról beszámítható csökkentő tétel: nem lehet negatív."), 0};
    if (Amounts[6] < 0) return {QStringLiteral("Visszaigényelhető adó: nem lehet negatív."), 6};
    // More than the claim an earlier return carried forward would deduct a claim made from
    // nothing; an earlier return that carried 0 leaves nothing to deduct.
    if (CarriedIn && Amounts[0] > *CarriedIn)
        return {QStringLiteral("Előző időszakról beszámítható csökkentő tétel: legfeljebb %1 lehet (az előző bevallásból "
                               "áthozott követelés).")
                    .arg(*CarriedIn),
                0};
    return {};
}

TVatSettlementRefusal TVatSettlement::FilingRefusal() const
{
    if (TVatSettlementRefusal r = Refusal(); !r.ok()) return r;
    if (const qint64 most = MostRefund(); Amounts[6] > most)
        return {QStringLiteral("Visszaigényelhető adó: legfeljebb %1 lehet (az elszámolandó adóból a kifizetetlen szállítói "
                               "számlák után visszaigényelhető rész).")
                    .arg(most),
                6};
    return {};
}

bool NegativeTaxWarning(const reports::TVatSettlementAmounts &amounts, bool suppliersCollected)
{
    return amounts[2] < 0 && !suppliersCollected;
}

qint64 UnpaidThousands(qint64 forints) { return reports::RoundToThousands(forints); }

} // namespace periodend
