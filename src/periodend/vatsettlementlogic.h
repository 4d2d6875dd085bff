#pragma once
// The VAT settlement of a final VAT list, without widgets: the eight amounts in thousands of
// forints and their recompute when the user changes the deduction carried over, the unpaid
// supplier invoices or the refund claimed.
#include "reports/vatlistlogic.h"

#include <optional>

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
    // The claim carried in from the previous return, thousands (what the deduction starts as);
    // none when no earlier return is registered. An earlier return that carried 0 carried 0.
    std::optional<qint64> CarriedIn;
    // The carried claim follows the refund while nothing is to pay (as the last display
    // showed it).
    bool CarriedClaimEditable = false;

    // Whether the unpaid invoices, the refund and the carried claim are open for editing.
    bool ClaimEditable() const { return Amounts[3] == 0; }
    // The amounts as they are shown: the editable state follows amount 3.
    void Shown() { CarriedClaimEditable = ClaimEditable(); }
    // The claim the settlement starts from: the one carried in; with no earlier return, the
    // deduction typed states it.
    qint64 ClaimIn() const;
    // The most the refund may be on the deduction and the balance: what the unpaid invoices
    // leave of a negative tax to settle, 0 otherwise.
    qint64 MostRefund() const;
    // From the deduction (0) and the balance (1): the tax to settle, the tax to pay, the
    // unpaid invoices, the refund (never above MostRefund) and the claim carried forward: the
    // claim carried in and what arose in the period, less what was deducted from the tax and
    // refunded, never less than 0; then shown.
    void Recompute();
    // The typed amounts refused before a recompute: a negative deduction or refund, or a
    // deduction above the claim carried in (0 included; only without an earlier return may it
    // state the claim).
    TVatSettlementRefusal Refusal() const;
    // The amounts as they are to be filed: Refusal, and a refund above MostRefund (the dialog
    // caps it as it recomputes; amounts handed in otherwise are judged here).
    TVatSettlementRefusal FilingRefusal() const;
};

// The warning that the tax is negative although the unpaid supplier invoices were not collected.
bool NegativeTaxWarning(const reports::TVatSettlementAmounts &amounts, bool suppliersCollected);

// The settlement's unpaid-invoice figure from the list's total in forints.
qint64 UnpaidThousands(qint64 forints);

} // namespace periodend
