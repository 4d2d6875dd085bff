#pragma once
// What the customer and supplier invoice dialog (and the itemised opening dialog, which has the
// same header) decides, without widgets: the defaults a header field brings when it is left
// (payment deadline from the partner's days, VAT date from the fulfilment date, payment method
// and currency of a chosen partner), the rate and address lines, the warnings of a taken invoice
// number and of a closed month, what the store writes into the voucher, the header check and the
// store check with their messages in order and the field the focus goes to, the posting totals by
// account kind, and the posting proposal made from the VAT lines by the journal's templates.
//
// Amounts are forints unless said otherwise; every message goes through the interaction seam.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "platform/money.h"
#include "shell/devizarecord.h"
#include "vouchers/itemlineslogic.h"
#include "vouchers/vatlineslogic.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>

class TEvAdatok;

namespace vouchers {

// The two dialogs with an invoice header: customer/supplier invoices (journal kinds 0 and 1)
// and itemised customer/supplier openings (kind 6).
enum class InvoiceDialogKind { Invoice, ItemisedOpening };

// Header fields (and the panels) the focus can be sent to after a refusal.
enum class InvoiceField { None, Number, InvoiceNumber, VoucherDate, Fulfilment, VatDate, Deadline, PaymentMethod,
                          Currency, PartnerName, PartnerCode, VatLines, Postings };

// The outcome of a check: the catalogue message shown (0 for a plain warning or none) and the
// field the focus goes to (None when the check passed).
struct InvoiceCheck {
    int message = 0;
    InvoiceField field = InvoiceField::None;
    bool passed() const { return field == InvoiceField::None; }
};

// ---- field defaults and display lines ---------------------------------------------------------

// Leaving the voucher date: a deadline still empty becomes the voucher date plus the partner's
// payment days; a deadline already given stays. Returns the deadline.
QDate DeadlineAfterVoucherDate(const TBizonylatFejRecord &header, const TPartnerRecord &partner);
// Leaving the fulfilment date of a new voucher: an empty VAT date takes the fulfilment date.
// True when the VAT date changed.
bool VatDateFollowsFulfilment(TBizonylatFejRecord &header, int mode);
// A partner chosen in the picker: its code and site, payment method and currency go into the header.
void TakePartner(TBizonylatFejRecord &header, const TPartnerRecord &partner);
// The rate record of the header's currency on its fulfilment date: with `prompt` the rate of
// exactly that day (a missing one is asked for), otherwise the latest rate not after it; "HUF"
// has rate 1. False when there is none (the record then names the currency, its rates 0: it
// converts nothing).
bool InvoiceRateRecord(const TBizonylatFejRecord &header, int devizaMod, bool prompt, TDevizaRecord &rate);
// "( Árfolyam : 385,50 EUR )": the rate the journal's DEVIZAMOD uses (buying, central-bank,
// valuation).
QString InvoiceRateText(const TDevizaRecord &rate, int devizaMod);
// The partner's seat address as the header shows it.
QString PartnerAddressText(const TPartnerRecord &partner);
// Whether the payment-method register knows the code.
bool PaymentMethodExists(int code);

// ---- warnings when a field is left -------------------------------------------------------------

// Leaving the invoice number with a text: warning 2011 when the number is already used on another
// voucher of the year and journal. The invoice dialog asks in modes 1 and 2 and leaves the stored
// voucher (`storedNumber`, in mode 1) out; the itemised opening asks only in mode 2. Returns the
// message shown (0 none).
int InvoiceNumberLeft(InvoiceDialogKind kind, int mode, const TBizonylatFejRecord &header, const QString &storedNumber);
// Leaving the fulfilment date in modes 1 and 2: message 3151 "( n. hónap )" when its month is
// closed, 9007 naming the period locks' file when that cannot be read. Returns the month
// refused (0 when open).
int FulfilmentLeft(int mode, const TBizonylatFejRecord &header, int journalKind);

// ---- the store ----------------------------------------------------------------------------------

// Net sums of VAT lines by the side of the VAT return their row codes belong to; a line counts
// at most once on each side. Payable nets equal to deductible nets make a self-assessed set.
struct VatSideNets {
    Money payable, payableForeign, deductible, deductibleForeign;
    bool selfAssessed() const { return !payable.isZero() && payable == deductible; }
};
VatSideNets NetsByReturnSide(const TAFAKepBuffer &vatLines, const VatRowLists &rows);
// The voucher's currency changed from `from` to the rate record's: every line keeps its forint
// amounts, which are its value in the books, and takes currency amounts worked from them at
// the new rate (in cents; a forint voucher's are the forint amounts themselves), every line at
// the rate the VAT panel converts at. A VAT line's gross and net are converted, its VAT is
// the difference; a posting that books a VAT line's gross, net or VAT (or the lines' total of
// one) takes that currency amount, as a fresh proposal from the lines would, so the payable
// equals the lines' gross to the cent; postings that book one such figure between them (a net
// posted on several lines) take currency amounts adding up to it, the last the rest; any other
// posting is converted, an original amount that was the line's own with it. A cent the
// postings' total misses of the gross goes to a posting of the net, not to one that books the
// VAT (`bookingVat`, a flag a posting, from PostingsBookingVat; where none is known, to any):
// the VAT postings keep the lines' currency VAT and the net postings add up to their net.
// False, nothing changed, when the currency is the same or the new rate cannot convert (a rate
// of 0, a unit of 0): the line checks then refuse the lines that have no forint amount.
bool CurrencyAmountsFollowForints(TAFAKepBuffer &vatLines, TKontirBuffer &postings, const QString &from,
                                  const TDevizaRecord &rate, int devizaMod, const QList<bool> &bookingVat = {});
// For each posting, whether it books a VAT account (payable or deductible VAT in the year's
// chart) on either side.
QList<bool> PostingsBookingVat(const TKontirBuffer &postings, int year);
// Whether a voucher in currency `from` changes currency by taking `to` (the forint under any of
// its codes is one currency).
bool IsCurrencyChange(const QString &from, const QString &to);

// Sets the self-assessed flag (STATUSZ 0x4000, the VAT totals zeroed) or clears it. True when
// the header must be written back.
bool ApplySelfAssessedFlag(TBizonylatFejRecord &header, bool selfAssessed);

// What the store writes besides the fields: FIZETENDO from the posting lines (currency lines
// at their currency amounts), the header's partner on every posting line, and the supplier bit
// 0x2000 of a self-assessed voucher: for invoices on a supplier journal, for itemised openings
// when a posted account (of a voucher with a partner) is a supplier account.
void CollectInvoiceVoucher(InvoiceDialogKind kind, TBizonylatFejRecord &header, TKontirBuffer &postings, int journalKind,
                           int year);

// The posting panel's line check (true when a line was refused; the panel has shown its
// message and focused the line unless silent).
using LineCheck = std::function<bool(bool silent)>;

// The invoice header check, first failure ends it: number shorter than 3 (2003), no voucher date
// (2004), a fulfilment date in a closed month (3151), on a supplier journal a VAT date before the
// fulfilment date (2033), a deadline before the voucher date, a payment method the register does
// not know, no partner (2005), a partner the register does not know (2006), no posting line
// (2007), then the panel's line check. Silent shows nothing.
InvoiceCheck CheckInvoiceHeader(const TBizonylat &voucher, int journalKind, const LineCheck &lines, bool silent);

// The invoice store check: debit against credit (6005, or 2029 without amounts); then, while
// nothing was refused, an account of the wrong kind for the journal (2049), a partner without EU
// tax number for EU rows (2032), the VAT lines' gross, net or VAT against the postings (2043,
// 2044, 2045, only the first mismatch). Questions go on only on Yes. `vatTotals` are the VAT
// panel's check totals.
InvoiceCheck CheckInvoiceBeforeStore(const TBizonylat &voucher, int journalKind, const VatCheckTotals &vatTotals,
                                     TEvAdatok &rules, int year);

// ---- totals and the posting proposal ------------------------------------------------------------

// Payable (customer and supplier accounts), net (all others, also no account) and VAT totals
// of posting lines by their accounts' kinds in the year's chart, in forints.
struct KindTotals {
    Money payable, net, vat;
};
KindTotals SumPostingsByKind(const TKontirBuffer &postings, int year);
// The first account of the kind among the posting lines (the credit account when both sides of
// a line are of it); empty when none.
QString FindAccountOfKind(const TKontirBuffer &postings, int kind, int year);
// The net amount a new posting line is offered: | |VAT lines' net| - |posted net| |, 0 without
// a VAT net.
Money NetDifference(const TKontirBuffer &postings, int year, Money vatNet);

// The templates a posting proposal from VAT lines books on: the net line of the VAT line at each
// position (null: no accounts), the VAT line (also the partly deductible VAT's rest, without its
// VAT side), the deductible net of a self-assessed set when the VAT is summed; the currency of
// the lines, and whether foreign VAT parts are kept in whole units.
struct VatProposalTemplates {
    std::array<const TNaploSablon *, 5> net{};
    const TNaploSablon *vat = nullptr;
    const TNaploSablon *selfAssessedNet = nullptr;
    bool vatSummed = false;   // one VAT line for the voucher (the journal's AFAOSSZES)
    QString currency;
    bool foreignWholeUnits = false;
};
// The posting proposal from VAT lines: one net line per VAT line, the VAT line by line or summed,
// the partly deductible VAT's 30 % on a "Telefondíj" line, sides exchanged for negative VAT, a
// self-assessed set (by the return rows of `vatDate`) marked on the header with its lines
// proposed for the user to complete. Lines go onto the trailing blank lines; at least 5 lines
// remain. True when no line was added; `headerChanged` tells whether the header must be written
// back.
bool ProposeVatPostings(const TAFAKepBuffer &vatLines, TKontirBuffer &postings, TBizonylatFejRecord &header,
                        const VatProposalTemplates &templates, TEvAdatok &rules, int year, const QDate &vatDate,
                        bool *headerChanged);

// The invoice's posting proposal from its VAT lines (ProposeVatPostings): the first five nets on
// the journal's TETEL1..TETEL5, the VAT on K_AFA, in the voucher's currency, a self-assessed set
// decided by the return rows of its VAT date.
bool ProposeInvoicePostings(const TAFAKepBuffer &vatLines, TKontirBuffer &postings, TBizonylatFejRecord &header,
                            const TNaploRecord &journal, TEvAdatok &rules, int year, bool *headerChanged);

} // namespace vouchers
