#include "periodend/vatapportionment.h"

#include "controls/calculator.h"
#include "shell/conversions.h"

#include <algorithm>

namespace periodend {

QStringList SplitAccountList(const QString &text)
{
    QStringList items;
    for (const QString &part : text.split(u',')) {
        const QString item = part.trimmed();
        if (!item.isEmpty()) items << item;
    }
    return items;
}

QString NormalizeAccountList(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= 1) return trimmed;
    QStringList items = SplitAccountList(trimmed);
    std::sort(items.begin(), items.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items.join(u',');
}

QString MergeAccountList(const QString &text, const QString &account)
{
    QString list;
    for (QChar c : text)
        if (c.isDigit() || c == u',') list += c;
    const QString digits = KeepDigits(account);
    if (!digits.isEmpty()) {
        if (!list.isEmpty()) list += u',';
        list += digits;
    }
    return NormalizeAccountList(list);
}

QString LastAccountOfList(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    const int comma = trimmed.lastIndexOf(u',');
    const QString last = (comma < 0 ? trimmed : trimmed.mid(comma + 1)).trimmed();
    return last.isEmpty() ? fallback : last;
}

std::optional<Money> ApportionRatio(Money taxable, Money exempt)
{
    const __int128 total = static_cast<__int128>(taxable.units()) + exempt.units();
    if (total == 0) return std::nullopt;
    // Integer division of 128-bit values cuts toward zero, which is the cut the ratio wants.
    const __int128 ratio = static_cast<__int128>(taxable.units()) * Money::Scale / total;
    if (ratio > Money::MaxUnits || ratio < -Money::MaxUnits) return std::nullopt;
    return Money::fromUnits(static_cast<int64_t>(ratio));
}

namespace {

// ratio x amount to a ten-thousandth, half to even.
std::optional<Money> RatioTimes(Money ratio, Money amount)
{
    const auto units = MulDivHalfEven(ratio.units(), amount.units(), Money::Scale);
    if (!units) return std::nullopt;
    return Money::fromUnits(*units);
}

// The net of a month's VAT line: (1 - ratio) x the year-to-date base carries the sign of the
// year-to-date correction (minus the non-deductible VAT), less what the earlier months' lines
// already carry; 0 when the month's VAT is 0. The sign follows the whole year's correction,
// not the month's: a month that takes back part of an earlier correction moves the net toward
// the year's figure instead of away from it.
std::optional<Money> CorrectionNet(Money vat, Money nonDeductible, Money ratio, Money base, Money alreadyBooked)
{
    if (vat.isZero()) return Money();
    const auto share = RatioTimes(Money::fromInt(1) - ratio, base);
    if (!share) return std::nullopt;
    const Money magnitude = share->abs();
    const Money yearToDate = nonDeductible.isZero() ? Money() : nonDeductible.isNegative() ? magnitude : -magnitude;
    return yearToDate - alreadyBooked;
}

} // namespace

std::optional<Money> DeductiblePart(Money ratio, Money amount)
{
    const auto product = RatioTimes(ratio, amount);
    if (!product) return std::nullopt;
    bool ok = true;
    const Money forints = RoundToForint(*product, &ok);
    if (!ok) return std::nullopt;
    return forints;
}

TApportionBooked BookedOfVoucher(const QVector<TBizonylatTetelRecord> &postingLines,
                                 const QVector<TBizonylatAFARecord> &vatLines,
                                 const QString &expenseAccount, const QString &stockAccount,
                                 const QString &row1, const QString &row2)
{
    // The signed amount a line books on the account: + on its debit side, - on its credit side.
    auto onAccount = [](const TBizonylatTetelRecord &line, const QString &account) {
        Money amount;
        if (account.isEmpty()) return amount;
        if (line.TARTOZIK.trimmed() == account) amount += line.FORINTOSSZ;
        if (line.KOVETEL.trimmed() == account) amount -= line.FORINTOSSZ;
        return amount;
    };
    const QString expense = expenseAccount.trimmed();
    const QString stock = stockAccount.trimmed();
    TApportionBooked b;
    for (const TBizonylatTetelRecord &line : postingLines) {
        b.Expensed += onAccount(line, expense);
        b.Stocked += onAccount(line, stock);
    }
    const QString c1 = row1.trimmed();
    const QString c2 = row2.trimmed();
    auto carries = [](const TBizonylatAFARecord &line, const QString &row) {
        if (row.isEmpty()) return false;
        for (const QString &r : line.AFABEVSOR)
            if (r.trimmed() == row) return true;
        return false;
    };
    for (const TBizonylatAFARecord &line : vatLines) {
        if (!carries(line, c1)) continue;
        if (carries(line, c2)) b.InvestmentBase += line.NETTO;
        else b.CostBase += line.NETTO;
    }
    return b;
}

TApportionBooked TApportionPosting::Booked() const
{
    TApportionBooked b;
    if (HasExpenseLine) b.Expensed = ExpenseAmount;
    if (HasStockLine) b.Stocked = StockAmount;
    if (HasCostVatLine) b.CostBase = CostNet;
    if (HasInvestmentVatLine) b.InvestmentBase = InvestmentNet;
    return b;
}

TApportionResult ComputeApportionment(const TApportionRun &run)
{
    TApportionResult result;
    auto &months = result.Months;

    // Year to date.
    for (int i = 0; i < 12; ++i) {
        const TApportionInput &in = run.Months[size_t(i)];
        TApportionMonth &m = months[size_t(i)];
        m.TaxableRevenue = in.TaxableRevenue;
        m.ExemptRevenue = in.ExemptRevenue;
        m.CostVat = in.CostVat;
        m.InvestmentVat = in.InvestmentVat;
        m.CostVatBase = in.CostVatBase;
        m.InvestmentVatBase = in.InvestmentVatBase;
        if (i > 0) {
            const TApportionMonth &p = months[size_t(i - 1)];
            m.TaxableRevenue += p.TaxableRevenue;
            m.ExemptRevenue += p.ExemptRevenue;
            m.CostVat += p.CostVat;
            m.InvestmentVat += p.InvestmentVat;
            m.CostVatBase += p.CostVatBase;
            m.InvestmentVatBase += p.InvestmentVatBase;
        }
        const auto ratio = ApportionRatio(m.TaxableRevenue, m.ExemptRevenue);
        m.NoRevenue = !ratio;
        m.Ratio = ratio.value_or(Money());
    }

    const int first = std::clamp(run.FirstMonth, 1, 12);
    const int last = std::clamp(std::max(run.LastMonth, first), 1, 12);
    for (int i = 0; i < 12; ++i) {
        TApportionMonth &m = months[size_t(i)];
        if (i > 0) {
            const TApportionMonth &p = months[size_t(i - 1)];
            const TApportionBooked before = p.Posted ? p.Posting.Booked() : run.Stored[size_t(i - 1)];
            m.BookedCost = p.BookedCost + before.Expensed;
            m.BookedInvestment = p.BookedInvestment + before.Stocked;
            m.BookedCostBase = p.BookedCostBase + before.CostBase;
            m.BookedInvestmentBase = p.BookedInvestmentBase + before.InvestmentBase;
        }
        const auto cost = DeductiblePart(m.Ratio, m.CostVat);
        const auto investment = DeductiblePart(m.Ratio, m.InvestmentVat);
        if (!cost || !investment) {
            result.Ok = false;
            return result;
        }
        m.DeductibleCost = *cost;
        m.DeductibleInvestment = *investment;
        m.NonDeductibleCost = m.CostVat - m.DeductibleCost;
        m.NonDeductibleInvestment = m.InvestmentVat - m.DeductibleInvestment;
        m.ExpenseToPost = m.NonDeductibleCost - m.BookedCost;
        m.StockToPost = m.NonDeductibleInvestment - m.BookedInvestment;

        const int month = i + 1;
        if (month < first || month > last) continue;
        m.Posted = true;
        TApportionPosting &post = m.Posting;
        post.ExpenseAmount = m.ExpenseToPost;
        post.StockAmount = m.StockToPost;
        post.HasExpenseLine = !m.ExpenseToPost.isZero() && run.ExpenseAccountsFilled;
        post.HasStockLine = !m.StockToPost.isZero() && run.StockAccountsFilled;
        // A positive amount to expense lowers the deductible VAT: a negative correction.
        post.CostVat = -m.ExpenseToPost;
        post.InvestmentVat = -m.StockToPost;
        const auto costNet = CorrectionNet(post.CostVat, m.NonDeductibleCost, m.Ratio, m.CostVatBase, m.BookedCostBase);
        const auto investmentNet = CorrectionNet(post.InvestmentVat, m.NonDeductibleInvestment, m.Ratio,
                                                 m.InvestmentVatBase, m.BookedInvestmentBase);
        if (!costNet || !investmentNet) {
            result.Ok = false;
            return result;
        }
        post.CostNet = *costNet;
        post.InvestmentNet = *investmentNet;
        post.HasCostVatLine = post.HasExpenseLine && !post.CostNet.isZero();
        post.HasInvestmentVatLine = post.HasStockLine && !post.InvestmentNet.isZero();
    }
    return result;
}

} // namespace periodend
