#pragma once
// The VAT settlement of a final VAT list, without widgets: the eight amounts in thousands of
// forints and their recompute when the user changes the deduction carried over, the unpaid
// supplier invoices or the refund claimed.
#include "reports/vatlistlogic.h"

namespace periodend {

// Why typed amounts cannot be settled, and the amount (0-7) whose edit is to be corrected.
struct TVatSettlementRefusal {
    QString Message;
    int Amount = -1;
    bool ok() const { return Message.isEmpty(); }
};

struct TVatSettlement {
    reports::TVatSettlementAmounts Amounts{};
    // The VAT of the unpaid supplier invoices of the list, thousands.
    qint64 UnpaidSupplierInvoices = 0;
    // The claim carried in from the previous return, thousands (what the deduction starts as).
    qint64 CarriedIn = 0;
    // The carried claim follows the refund while nothing is to pay (as the last display
    // showed it).
    bool CarriedClaimEditable = false;

    // Whether the unpaid invoices, the refund and the carried claim are open for editing.
    bool ClaimEditable() const { return Amounts[3] == 0; }
    // The amounts as they are shown: the editable state follows amount 3.
    void Shown() { CarriedClaimEditable = ClaimEditable(); }
    // From the deduction (0) and the balance (1): the tax to settle, the tax to pay, the
    // unpaid invoices, the refund (never above what the unpaid invoices leave) and the claim
    // carried forward: what was carried in (or the deduction typed, when larger) and what
    // arose in the period, less what was deducted from the tax and refunded, never more;
    // then shown.
    void Recompute();
    // The typed amounts refused before a recompute: a negative deduction or refund.
    TVatSettlementRefusal Refusal() const;
};

// The warning that the tax is negative although the unpaid supplier invoices were not collected.
bool NegativeTaxWarning(const reports::TVatSettlementAmounts &amounts, bool suppliersCollected);

// The settlement's unpaid-invoice figure from the list's total in forints.
qint64 UnpaidThousands(qint64 forints);

} // namespace periodend
