#pragma once
// VAT apportionment without database or widgets: the account lists of the dialog, the
// proportion of taxable to total revenue, and the twelve month records of a year from which the
// month vouchers are posted. The run reads the ledger into TApportionInput and the stored month
// vouchers into TApportionBooked; everything here is exact money, never floating point.
#include "data/records/voucherrecords.h"
#include "platform/money.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace periodend {

// ---- Account lists ("911,912,93") ---------------------------------------------------------

// The non-empty trimmed items of the comma list, in their order.
QStringList SplitAccountList(const QString &text);
// Sorted (case-insensitive text order: 9, 91, 911, 92), each item once, joined by "," with no
// blanks; a trimmed text of at most one character is returned as it is.
QString NormalizeAccountList(const QString &text);
// The list with everything but digits and "," removed, the account's digits appended and the
// whole put in normal form.
QString MergeAccountList(const QString &text, const QString &account);
// The trimmed item after the last comma (the whole trimmed text without one); `fallback` when
// that is empty.
QString LastAccountOfList(const QString &text, const QString &fallback);

// ---- Proportion and rounding --------------------------------------------------------------

// taxable / (taxable + exempt) cut (not rounded) to four decimals: 0.87659 gives 0.8765.
// Nothing when the total revenue is 0: the caller decides what a period without revenue means.
std::optional<Money> ApportionRatio(Money taxable, Money exempt);
// ratio x amount rounded half to even to a ten-thousandth, then to whole forints (half away
// from zero): 0.8765 x 1 000 = 876.5 gives 877. Nothing when the product leaves the money range.
std::optional<Money> DeductiblePart(Money ratio, Money amount);

// ---- The month records --------------------------------------------------------------------

// One month's own ledger figures (not cumulated), as the run reads them.
struct TApportionInput {
    Money TaxableRevenue;      // credit - debit turnover of the taxable revenue list
    Money ExemptRevenue;       // the same of the exempt revenue list
    Money CostVat;             // debit - credit turnover of the shared costs' VAT account
    Money InvestmentVat;       // the same of the shared investments' VAT account
    Money CostVatBase;         // net of the VAT lines with the apportionment row, not the investment row
    Money InvestmentVatBase;   // net of the VAT lines with both apportionment rows
};

// What a stored month voucher books: the signed expense and stock amounts (debit on the account
// positive) and the nets of its two VAT lines.
struct TApportionBooked {
    Money Expensed;
    Money Stocked;
    Money CostBase;
    Money InvestmentBase;
};

// What a stored month voucher books, read from its lines: a posting line debiting the expense
// account adds its forint amount to Expensed, one crediting it subtracts it, likewise the stock
// account for Stocked; a VAT line carrying the first apportionment row adds its net to the
// investment base when it also carries the second row, to the cost base otherwise. Empty
// accounts and row codes match nothing.
TApportionBooked BookedOfVoucher(const QVector<TBizonylatTetelRecord> &postingLines,
                                 const QVector<TBizonylatAFARecord> &vatLines,
                                 const QString &expenseAccount, const QString &stockAccount,
                                 const QString &row1, const QString &row2);

// The lines a month voucher carries. A posting line exists when its amount is not 0 and both
// its accounts are filled; its VAT line when that posting line exists and its net is not 0.
struct TApportionPosting {
    Money ExpenseAmount;       // (12): >= 0 debits the expense account, < 0 credits it
    Money StockAmount;         // (13): likewise for the stock account
    Money CostVat;             // VAT of the expense line's VAT line: -(12)
    Money CostNet;             // its net
    Money InvestmentVat;       // -(13)
    Money InvestmentNet;
    bool HasExpenseLine = false;
    bool HasStockLine = false;
    bool HasCostVatLine = false;
    bool HasInvestmentVatLine = false;
    // A month whose (12) and (13) are both 0 stores no voucher (the old one is only deleted).
    bool StoresVoucher() const { return !ExpenseAmount.isZero() || !StockAmount.isZero(); }
    // What the next month reads back from this voucher.
    TApportionBooked Booked() const;
};

// One month of the year; every amount year to date unless said otherwise. The numbers are those
// of the derivation page.
struct TApportionMonth {
    Money TaxableRevenue;           // (1)
    Money ExemptRevenue;            // (2)
    Money CostVat;                  // (3)
    Money InvestmentVat;            // (4)
    Money Ratio;                    // (5), four decimals
    bool NoRevenue = false;         // (1) + (2) is 0: ratio 0, all shared VAT non-deductible
    Money DeductibleCost;           // (6)
    Money DeductibleInvestment;     // (7)
    Money NonDeductibleCost;        // (8)
    Money NonDeductibleInvestment;  // (9)
    Money BookedCost;               // (10) booked by the earlier months' vouchers
    Money BookedInvestment;         // (11)
    Money BookedCostBase;           // nets of the earlier months' cost VAT lines
    Money BookedInvestmentBase;
    Money ExpenseToPost;            // (12), this month only
    Money StockToPost;              // (13), this month only
    Money CostVatBase;
    Money InvestmentVatBase;
    bool Posted = false;            // inside the run's months: its voucher is replaced
    TApportionPosting Posting;      // the voucher replacing the month's (when Posted)
};

struct TApportionRun {
    std::array<TApportionInput, 12> Months{};
    // The vouchers stored before the run, month by month (zero where none is stored). Months
    // before the first posted one feed the later months; posted months replace theirs.
    std::array<TApportionBooked, 12> Stored{};
    int FirstMonth = 1;             // the months posted, 1..12
    int LastMonth = 12;
    bool ExpenseAccountsFilled = true;   // expense and cost VAT accounts both given
    bool StockAccountsFilled = true;     // stock and investment VAT accounts both given
};

struct TApportionResult {
    std::array<TApportionMonth, 12> Months{};
    bool Ok = true;                 // false when an amount left the money range
};

// The whole year: cumulates the months, computes the ratio and (6)..(13) month by month, each
// month reading back what the voucher of the month before books (the one just posted when that
// month was posted in this run, the stored one otherwise), and the vouchers of months
// FirstMonth..LastMonth.
TApportionResult ComputeApportionment(const TApportionRun &run);

} // namespace periodend
