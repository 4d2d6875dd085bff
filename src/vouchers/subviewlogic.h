#pragma once
// What the currency sub-dialog of a posting line decides, without widgets: the conversion rate
// it proposes for the original voucher's currency, the amount in the journal's currency that
// Enter in the rate field computes, and the store check of its values.
#include "platform/money.h"

#include <QDate>
#include <QString>

namespace vouchers {

// The currency data of one posting line the sub-dialog edits.
struct TSubViewValues {
    Money OriginalAmount;      // DEVIZAOSZ2
    QString OriginalCurrency;  // DEVIZANEM2
    Money JournalAmount;       // DEVIZAOSSZ
    QString JournalCurrency;   // DEVIZANEM
};

// The rate of the original currency valid on the voucher date, in forints: the central-bank
// rate for rate mode 1, the valuation rate for 2, otherwise the buying rate on a "+" line and
// the selling rate on a "-" line. Nothing (0) when the currency has no rate, and nothing for a
// journal kept in a currency: a forint rate there would be read as a rate in the journal's
// currency (a forint original at 1.0000 a euro, a dollar at 350 euros), so the user types the
// rate between the two currencies or the journal amount.
Money ProposedConversionRate(const QString &originalCurrency, const QDate &voucherDate, int rateMode, bool incoming,
                             const QString &journalCurrency);

// The amount in the journal's currency: the original amount times the rate per unit of the
// original currency (both rounded to 4 decimals); 0 when the currency's unit is 0.
Money JournalAmountOf(Money originalAmount, const QString &originalCurrency, const QDate &voucherDate, Money conversionRate);

// Which field a refused store focuses.
enum class SubViewField { None, OriginalAmount, JournalAmount };
// The store check: a zero original amount (2201), a zero journal amount (2202); the message is
// shown and the field to focus returned.
SubViewField CheckSubViewValues(const TSubViewValues &values);

} // namespace vouchers
