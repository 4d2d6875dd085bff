#pragma once
// The small decisions of the bank, compensation, general and cash-desk entry dialogs and of
// the year-and-journal prompt, without widgets: the journal's defaults on a new voucher, the
// rate line, the direction typed into the cash desk's field, the cash-desk account and
// balance, what the cash desk writes into its lines when it collects the voucher, and the
// posting lines an economic-event template fills.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "platform/money.h"
#include "shell/devizarecord.h"
#include "vouchers/entrycheckslogic.h"

class TEvAdatok;

#include <QList>
#include <QString>

#include <optional>

namespace vouchers {

// The prompt's year: 0 becomes the current year, any other is kept within 1980..2199.
int PromptYear(int year);

// Whether the prompt refuses the journal for this company: a journal kept in another currency
// than forints takes vouchers only when the company has the foreign-trade option
// (KulkerValtozat); otherwise its entry dialog could take forint amounts alone.
bool JournalNeedsForeignTrade(const TNaploRecord &journal, bool foreignTradeCompany);

// A new voucher's lines from its journal: the first three VAT lines take the journal's VAT
// type, return rows and rate; the item dialogs' first five posting lines the templates TETEL1,
// K_AFA, TETEL2, TETEL3, TETEL4 (the cash desk fills no posting line).
void ApplyNewVoucherDefaults(EntryKind kind, const TNaploRecord &journal, TAFAKepBuffer &vatLines, TKontirBuffer &postings);

// The rate line beside the currency: the bank dialogs show both rates for rate mode 0, the
// cash desk the rate its direction uses.
// The VAT panel's mode in a dialog of `mode`: a change of a voucher whose VAT period is
// closed (AFAZARAS set) shows its VAT lines read-only.
int VatPanelMode(const TBizonylatFejRecord &header, int mode);

QString BankRateText(const TDevizaRecord &rate, int devizaMod);
QString CashRateText(const TDevizaRecord &rate, int devizaMod, bool incoming);

// A key typed into the cash desk's direction field: space toggles, "+" and "B" give "Be"
// (true), "-" and "K" give "Ki" (false); any other key changes nothing.
std::optional<bool> DirectionAfterKey(bool current, QChar key);

// The cash-desk account of the journal: the first account of kind 3 among the templates
// K_AFA, TETEL1..TETEL5 (debit before credit); empty when none.
QString CashDeskAccount(const TNaploRecord &journal, int year);
// Its balance over the journal's vouchers of the year, this voucher left out; 0 without one.
Money CashDeskBalance(const TNaploRecord &journal, int year, const QString &voucherNumber);

// What the cash desk writes when it collects the voucher: FIZETENDO from the posting lines
// (currency lines at their currency amounts), and every line's partner that of the header,
// except a line that refers to a voucher naming a partner, which takes that one.
void CollectCashDeskVoucher(TBizonylatFejRecord &header, TKontirBuffer &postings, int year);

// The VAT type the cash desk's VAT lines get when its direction changes: the journal's type
// with the journal's rate and return rows, or without one the year's default type (sales for
// "Be") under the rules of the date, foreign for a journal not in forints.
TAFATipusRecord DefaultVatTypeForDirection(const TEvAdatok &rules, const TNaploRecord &journal, int year, const QDate &date,
                                           bool incoming);

// An economic event's template lines go onto the posting lines from `first` on: accounts and
// cost bearer from the template, its text only where the line has none; amounts, direction,
// partner and reference stay. Lines beyond the buffer are appended.
void ApplyEconomicEventLines(TKontirBuffer &postings, int first, const QList<TGKodSorRecord> &templateLines);

} // namespace vouchers
