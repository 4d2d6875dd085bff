#pragma once
// Retail average VAT without database or widgets: the year's gross purchases (with the opening
// stock) split into the low, middle and high VAT rate and tax-stamped tobacco, the year-to-date
// gross sales divided in the same shares, the VAT contained in each part raised by the margin
// coefficient, less the tobacco correction, month by month. The run reads the ledger into
// TRetailVatInput; every figure is exact money, never floating point.
#include "platform/money.h"

#include <QString>

#include <array>

namespace periodend {

// The four classes in the order of the table's columns.
enum TRetailVatClass { RetailLow = 0, RetailMiddle = 1, RetailHigh = 2, RetailTobacco = 3 };
using TRetailAmounts = std::array<Money, 4>;

// The year's rules the computation needs.
struct TRetailVatRates {
    Money Low;                  // percentages, e.g. 5, 15, 25
    Money Middle;
    Money High;
    QString TobaccoVatType;     // the VAT type of tax-stamped tobacco purchases
};

// The class of a purchase VAT line: tobacco when its VAT type is the tobacco type, otherwise
// the class whose rate equals its rate exactly; -1 for any other rate (the line is not counted).
int RetailPurchaseClass(const QString &vatType, Money rate, const TRetailVatRates &rates);

// q = 1 + rate / 100, four decimals.
Money RetailRateFactor(Money rate);

struct TRetailVatInput {
    TRetailVatRates Rates;
    TRetailAmounts OpeningStock{};                      // gross, by class
    TRetailAmounts ClosingStock{};
    std::array<TRetailAmounts, 12> Purchases{};         // each month's own gross purchases
    std::array<Money, 12> Sales{};                      // each month's own gross sales
    Money Coefficient = Money::fromInt(1);              // below 1 counts as 1
};

// One row of the month table; amounts year to date through the row's month.
struct TRetailVatRow {
    TRetailAmounts Purchases{};        // including the opening stock
    TRetailAmounts Shares{};           // four decimals; exactly 1 together when purchases exist
    Money Sales;
    TRetailAmounts SalesByClass{};     // whole forints; exactly the sales together
    TRetailAmounts VatByClass{};       // whole forints
    Money TobaccoRatio;                // four decimals
    Money TobaccoReduction;            // whole forints
    Money VatShown;                    // the VAT due of this and every earlier month
    Money VatDue;                      // the output VAT to post for this month
};

struct TRetailVatTable {
    // Row 0 the opening stock, rows 1..12 the months, row 13 the closing stock.
    std::array<TRetailVatRow, 14> Rows{};
    bool Ok = true;                    // false when an amount left the money range
};

TRetailVatTable ComputeRetailVat(const TRetailVatInput &input);

} // namespace periodend
