#pragma once
// The cash-desk lists, without widgets: the result tables of the cash list (one row per cash
// voucher with its posting lines in a nested table, each line with the running cash balance)
// and of the cash report (one row per cash voucher with its receipts, payments and the balance
// after it), both starting from the balance carried in from before the period; and the
// figures of their summary. Every amount is exact money.
#include "reports/listengine.h"

#include "printing/memtable.h"

#include <functional>
#include <memory>

namespace reports {

// The cash balance carried in from before the listed period, in forints and in the currency.
struct TCashCarry {
    Money forint, currency;
};
TCashCarry CashCarriedIn(const TPenztarListaParameter &p, const TListQueries &sql, mvdata::CompanyDatabase &db);

// Kind 10 from ListaQ (the cash vouchers' lines, a voucher's lines together). A line whose
// debit account is a cash account (kind 3 in the year's chart) is a receipt, one whose credit
// account is, a payment; other lines move no cash. Stops at the next voucher once `cancelled`
// answers true.
std::unique_ptr<TTolvarMemoryDataTable> CollectCashList(const TListaData &data, TListQueryResult &result,
                                                        mvdata::CompanyDatabase &db,
                                                        const std::function<bool()> &cancelled = {});
// Kind 11 from ListaQ (the cash vouchers) and Lista2Q (the posting lines of the year).
std::unique_ptr<TTolvarMemoryDataTable> CollectCashReport(const TListaData &data, TListQueryResult &result,
                                                          mvdata::CompanyDatabase &db,
                                                          const std::function<bool()> &cancelled = {});

// Whether a voucher stands on the list as a receipt: by what it moves through the cash desk
// (more in than out), so that a bank voucher bringing money into the cash desk is a receipt;
// a voucher that moves nothing either way keeps its own direction flag.
bool VoucherIsReceipt(Money cashIn, Money cashOut, bool flaggedReceipt);

// The cash account a cash list of `year` proposes: "3811" when the year's chart has it, else
// "381", else nothing.
QString DefaultCashAccount(int year);
// The checks of the cash lists' filter before it is stored: a journal or both account fields
// must be given (7006), and a given account must be a cash account (7007). Empty when it
// passes; `field` names the field to focus (0 journal, 1 first account, 2 second account).
QString CheckCashFilter(int year, const QString &journal, const QString &account1, const QString &account2, int *field);

// The summary under one part of a cash list: the opening balance, the turnover (receipts
// minus payments), the closing balance, the two totals and the voucher counts, as the detail
// values of the template's summary band. `suffix` follows every amount (" Ft", " EUR"); an
// empty suffix in the currency part means the vouchers are in several currencies and nothing
// can be summed.
struct TCashSummary {
    Money opening, receipts, payments;
    int receiptVouchers = 0, paymentVouchers = 0;
    Money turnover() const { return receipts - payments; }
    Money closing() const { return opening + turnover(); }
};
QStringList CashSummaryValues(const TCashSummary &s, const QString &suffix, bool summable);

} // namespace reports
