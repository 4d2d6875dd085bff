/*
 * Works out the figures of one posting line's currency data from the stored exchange rates. The
 * proposed rate and the journal amount each look the rate up afresh by currency and date, so no
 * state is kept between calls. The store check stands apart and reports the first zero amount.
 */
#include "vouchers/subviewlogic.h"

#include "data/ledger.h"
#include "shell/messages.h"
#include "vouchers/voucherbasics.h"

namespace vouchers {

namespace {

TDevizaRecord rateOn(const QString &currency, const QDate &date)
{
    TDevizaRecord rate;
    // Without a stored rate nothing is proposed (rate 0, unit 1): the user types the rate.
    if (!GetRateValidOn(currency.trimmed().toUpper(), rate, date)) rate = NoRateRecord(currency, date);
    return rate;
}

} // namespace

Money ProposedConversionRate(const QString &originalCurrency, const QDate &voucherDate, int rateMode, bool incoming,
                             const QString &journalCurrency)
{
    if (!IsHufCode(journalCurrency.toUpper())) return Money();
    const TDevizaRecord rate = rateOn(originalCurrency, voucherDate);
    switch (rateMode) {
    case 1: return rate.MNB;
    case 2: return rate.ERTEKELESI;
    default: return incoming ? rate.VETELI : rate.ELADASI;
    }
}

Money JournalAmountOf(Money originalAmount, const QString &originalCurrency, const QDate &voucherDate, Money conversionRate)
{
    const TDevizaRecord rate = rateOn(originalCurrency, voucherDate);
    if (rate.MENNYISEG <= 0) return Money();
    // The rate is quoted for MENNYISEG units and is brought to one unit first: 250 for 100 units
    // gives 2.5, so 1000 of the original become 2500.
    const Money perUnit = conversionRate.mulDiv(1, rate.MENNYISEG);
    return originalAmount.mul(perUnit);
}

SubViewField CheckSubViewValues(const TSubViewValues &values)
{
    if (values.OriginalAmount.isZero()) {
        ShowMessageNo(2201);
        return SubViewField::OriginalAmount;
    }
    if (values.JournalAmount.isZero()) {
        ShowMessageNo(2202);
        return SubViewField::JournalAmount;
    }
    return SubViewField::None;
}

} // namespace vouchers
