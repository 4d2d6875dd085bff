#include "periodend/retailvat.h"

#include "controls/calculator.h"
#include "shell/conversions.h"

#include <optional>

namespace periodend {

namespace {
using i128 = __int128;

// a x b x c / d rounded half to even to a whole unit; nothing when d is 0 or the result does
// not fit. The three factors are amounts, ratios and rates, so the product stays far inside
// 128 bits.
std::optional<Money> ProductHalfEven(int64_t a, int64_t b, int64_t c, int64_t d)
{
    if (d == 0) return std::nullopt;
    i128 num = i128(a) * b * c;
    i128 den = d;
    if (den < 0) { num = -num; den = -den; }
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0) { r += den; q -= 1; }
    if (2 * r > den || (2 * r == den && q % 2 != 0)) q += 1;
    if (q > Money::MaxUnits || q < -Money::MaxUnits) return std::nullopt;
    return Money::fromUnits(int64_t(q));
}

std::optional<Money> Forints(std::optional<Money> value)
{
    if (!value) return std::nullopt;
    bool ok = true;
    const Money whole = RoundToForint(*value, &ok);
    if (!ok) return std::nullopt;
    return whole;
}

Money Sum(const TRetailAmounts &a) { return a[0] + a[1] + a[2] + a[3]; }

// The class that takes the rest so that the four add up exactly: the high rate when its amount
// is not 0, else the middle, else the low, else tobacco.
int RestClass(const TRetailAmounts &a)
{
    for (int c : {RetailHigh, RetailMiddle, RetailLow})
        if (!a[size_t(c)].isZero()) return c;
    return RetailTobacco;
}

void TakeRest(TRetailAmounts &a, Money whole)
{
    const int rest = RestClass(a);
    Money others;
    for (int c = 0; c < 4; ++c)
        if (c != rest) others += a[size_t(c)];
    a[size_t(rest)] = whole - others;
}

} // namespace

int RetailPurchaseClass(const QString &vatType, Money rate, const TRetailVatRates &rates)
{
    if (!rates.TobaccoVatType.isEmpty() && vatType == rates.TobaccoVatType) return RetailTobacco;
    if (rate == rates.Low) return RetailLow;
    if (rate == rates.Middle) return RetailMiddle;
    if (rate == rates.High) return RetailHigh;
    return -1;
}

Money RetailRateFactor(Money rate)
{
    return Money::fromInt(1) + rate.mulDiv(1, 100);
}

TRetailVatTable ComputeRetailVat(const TRetailVatInput &input)
{
    TRetailVatTable table;
    auto &rows = table.Rows;
    rows[0].Purchases = input.OpeningStock;
    rows[13].Purchases = input.ClosingStock;

    const Money one = Money::fromInt(1);
    const Money coefficient = input.Coefficient < one ? one : input.Coefficient;
    const std::array<Money, 4> q = {RetailRateFactor(input.Rates.Low), RetailRateFactor(input.Rates.Middle),
                                    RetailRateFactor(input.Rates.High), RetailRateFactor(input.Rates.High)};
    const Money closingTotal = Sum(input.ClosingStock);

    for (int m = 1; m <= 12; ++m) {
        TRetailVatRow &row = rows[size_t(m)];
        const TRetailVatRow &prev = rows[size_t(m - 1)];

        // Purchase shares.
        for (int c = 0; c < 4; ++c)
            row.Purchases[size_t(c)] = prev.Purchases[size_t(c)] + input.Purchases[size_t(m - 1)][size_t(c)];
        const Money total = Sum(row.Purchases);
        if (!total.isZero()) {
            for (int c = 0; c < 4; ++c) {
                const auto share = MulDivHalfEven(row.Purchases[size_t(c)].units(), Money::Scale, total.units());
                if (!share) { table.Ok = false; return table; }
                row.Shares[size_t(c)] = Money::fromUnits(*share);
            }
            if (Sum(row.Shares) != one) TakeRest(row.Shares, one);
        }

        // Sales divided by the shares.
        row.Sales = prev.Sales + input.Sales[size_t(m - 1)];
        for (int c = 0; c < 4; ++c) {
            const auto part = Forints(ProductHalfEven(row.Sales.units(), row.Shares[size_t(c)].units(), 1, Money::Scale));
            if (!part) { table.Ok = false; return table; }
            row.SalesByClass[size_t(c)] = *part;
        }
        TakeRest(row.SalesByClass, row.Sales);

        // VAT contained in each part: coefficient x (sales - sales / q) = coefficient x sales x (q - 1) / q.
        for (int c = 0; c < 4; ++c) {
            const Money factor = q[size_t(c)];
            if (factor.isZero()) continue;
            const auto vat = Forints(ProductHalfEven(coefficient.units(), row.SalesByClass[size_t(c)].units(),
                                                     (factor - one).units(), factor.units() * Money::Scale));
            if (!vat) { table.Ok = false; return table; }
            row.VatByClass[size_t(c)] = *vat;
        }

        // Tobacco correction: its part of the goods sold (purchases less closing stock), taxed at
        // the high rate, comes off the VAT.
        const Money sold = total - closingTotal;
        if (!sold.isZero()) {
            const Money tobaccoSold = row.Purchases[RetailTobacco] - input.ClosingStock[RetailTobacco];
            const auto ratio = MulDivHalfEven(tobaccoSold.units(), Money::Scale, sold.units());
            if (!ratio) { table.Ok = false; return table; }
            row.TobaccoRatio = Money::fromUnits(*ratio);
        }
        const Money qHigh = q[RetailHigh];
        if (!qHigh.isZero()) {
            const auto reduction = Forints(ProductHalfEven(row.Sales.units(), row.TobaccoRatio.units(),
                                                           (qHigh - one).units(), qHigh.units() * Money::Scale));
            if (!reduction) { table.Ok = false; return table; }
            row.TobaccoReduction = *reduction;
        }

        row.VatDue = Sum(row.VatByClass) - prev.VatShown - row.TobaccoReduction;
        row.VatShown = prev.VatShown + row.VatDue;
    }
    return table;
}

} // namespace periodend
