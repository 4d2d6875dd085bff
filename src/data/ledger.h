#pragma once
// Ledger lookups: free routines over the open company's tables (the data module DGear()) that
// the voucher dialogs, posting frames, registers, imports and period-end code call to find one
// record by its key, to total posting lines, to number vouchers, to find exchange rates, to
// match partners, and for a few bulk corrections.
//
// Lookups never show a message and never move a cursor of the data module unless said so: an
// absent key gives the record class's cleared record (an absent journal an empty NAPLOJEL, an
// absent account an empty SZAMLASZAM, an absent partner an empty PARTNER), 0 or an empty text.
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/writeoperation.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

#include <functional>

class TBizonylat;
class TKontirBuffer;
class TMemSzamlaTukor;

// ---- one record by its key -------------------------------------------------------------------

// KEPTIPUS of the journal, 0 when absent. The data module's journal table is left on the row.
int GetJournalKind(int Year, const QString &Journal);
void ReadJournalRecord(int Year, const QString &Journal, TNaploRecord &Rec);
// The data module's chart-of-accounts table is left on the row found.
void ReadAccountRecord(int Year, const QString &Account, TSzamlaTukorRecord &Rec);
// An empty Partner gives a cleared record with TELEPHELY = Site, without a search.
void ReadPartnerRecord(const QString &Partner, int Site, TPartnerRecord &Rec);
void GetPartnerName(const QString &Partner, int Site, QString &Name);
void ReadVoucherHeader(int Year, const QString &Journal, const QString &Number, TBizonylatFejRecord &Rec);
void ReadPostingLine(int Year, const QString &Journal, const QString &Number, int LineNo, TBizonylatTetelRecord &Rec);
// FIZETENDO of the voucher, 0 when absent.
Money GetPayableAmount(int Year, const QString &Journal, const QString &Number);
// DEVIZANEV of the currency's first rate row; the data module's rate table is left on it.
void GetCurrencyName(const QString &Currency, QString &Name);

// ---- voucher and ledger queries ----------------------------------------------------------------

// The latest voucher date of the journal's non-reversed vouchers of the year; January 1 of
// the year when it has none.
QDate GetLastVoucherDate(int Year, const QString &Journal);
// EGYEN_ZAR of the journal's non-reversed voucher with the highest number in the year, 0 when none.
Money GetLastClosingBalance(int Year, const QString &Journal);
// What other vouchers' posting lines settled against a voucher (an invoice): payments that
// credit a customer account or debit a supplier account count positive. Lines of reversed
// vouchers and of the excepted voucher (the one being edited) do not count. Currency is the
// second currency (DEVIZANEM2) of the last line counted, "HUF" when none. Chart (may be null)
// gives the account kinds and is switched to Year.
void SumLinkedSettlements(int Year, const QString &Journal, const QString &Number, Money &Sum, QString &Currency,
                          TMemSzamlaTukor *Chart, int ExceptYear, const QString &ExceptJournal,
                          const QString &ExceptNumber);
// What a reversal, a deletion or the take-back of a reversal would leave behind: a live voucher
// whose line refers to (settles, refunds, pays) a voucher that is reversed or gone. `Ends`: the
// voucher stops being live (it is reversed, deleted or moved to another key): any line of
// another live voucher that refers to it refuses, whatever its account or amount. Otherwise the
// voucher becomes live again: a line of its own referring to a reversed voucher, or to one that
// is gone from a year the company keeps (its journal removed or not), refuses. The refusal is the detail of
// message 2027 naming both vouchers ("(A 2004/V/7 bizonylatot a 2004/B/7 bizonylat egyenlíti
// ki.)"); empty when nothing is left behind. A check that cannot be made refuses (*Ok false).
// `MissingCounts` false (a voucher stored or changed): only a reversed voucher refuses, since a
// reference to a number no voucher bears cannot be told from one typed for a voucher that is not
// entered (yet); a take-back of a reversal counts the missing one as deleted.
QString VoucherReferenceConflict(mvdata::CompanyDatabase &Db, int Year, const QString &Journal, const QString &Number,
                                 bool Ends, bool *Ok = nullptr, bool MissingCounts = true);
// Payable, net and VAT totals of posting lines by the kinds of their accounts (see the
// definition for the signs). With Foreign a line in a currency counts with DEVIZAOSSZ; with a
// Partner only that partner's lines count; CashMode counts cash-desk accounts as payable.
void ComputePostingTotals(Money &Payable, Money &Net, Money &Vat, const TKontirBuffer *Buffer, int Year, bool Foreign,
                          TMemSzamlaTukor *Chart, bool CashMode, const QString &Partner, int Site);
// Whether the document number is used on a voucher of the journal and year (other than
// ExceptNumber when one is given).
bool IsInvoiceNumberTaken(const QString &InvoiceNumber, int Year, const QString &Journal, const QString &ExceptNumber);

// ---- numbering -----------------------------------------------------------------------------------

// The next number from the journal's own counter (SORSZ_JEL followed by SORSZAM, padded with
// "0" to the setting SorszamHossz, at most 9 digits), or for a journal without automatic
// numbers a time stamp (YYMMDD followed by the time's digits, never the same twice in one
// run). With Commit the counter is advanced in its own transaction under the journal row's
// lease; without Commit nothing is written and nothing locked. Empty when the journal is
// missing or another user has its row in edit; `Reason`, when given, then says why: NoLocks
// (or another read-only refusal) for a company opened read-only, Locked for a journal row in
// another user's edit, NoNumber for a missing journal, the database's failure for a failed write.
void TakeJournalSerialNumber(int Year, const QString &Journal, bool Commit, QString &Number,
                             TWriteResult *Reason = nullptr);
// The next voucher number of the journal and year after the highest one used, or with
// InvoiceNumber the next document number after the latest recorded one: the numeric part is
// incremented with its width kept (2004/0000099 -> 2004/0000100, 99/A -> 100/A,
// ABC199 -> ABC200, ABC -> ABC/00002). Year + "/0000001" (an empty invoice number) when the
// journal has none; "*" when no part can be incremented.
void ProposeNextNumber(int Year, const QString &Journal, bool InvoiceNumber, QString &Number);
// The split position (1-based) that ProposeNextNumber increments around: a separator
// ("/", "\", "|", "-", "_") with digits on one side, else the position just before a trailing
// run of digits or just after a leading one; 0 when the text has no digits to increment.
int FindNumberPart(const QString &Text);
// Numbers the voucher and stores it, in one transaction against the unique voucher key: a
// journal with automatic numbers takes its counter (again, when a number turns out to be
// taken), any other journal the number after the highest one used. Two users never get the
// same number and no journal row stays locked. Number receives the number stored. False
// (message shown unless the voucher is quiet) when the voucher could not be stored or its
// journal does not exist (9005). Result receives why it was not stored, with the database's
// reason (ok when it was).
bool SaveWithNextNumber(TBizonylat &Voucher, QString *Number = nullptr, TWriteResult *Result = nullptr);
// The next free automatic partner code: the company's PartnerJel followed by the number after
// the run of automatic codes above 10000000.
void GetNextPartnerCode(QString &Code);

// ---- exchange rates ------------------------------------------------------------------------------

// The currency's rate record with the latest date not after Date. "HUF" gives a rate-1 record
// dated Date. False (and the cleared record) when the currency has no rate on or before Date.
bool GetRateValidOn(const QString &Currency, TDevizaRecord &Rate, const QDate &Date);
// What stands for a currency that has no rate: its code and Date, unit 1, every rate 0. A rate
// of 0 converts nothing, so no amount is ever worked at a rate nobody gave (the cleared
// record's 1.0000 is no rate of a foreign currency).
TDevizaRecord NoRateRecord(const QString &Currency, const QDate &Date);
// The rate the user last stored for the currency, to show beside a rate being asked for: the
// one of the latest date not after Date, or without one the latest of all. False when the
// currency has no rate (the row on the empty date only names it).
bool GetLatestStoredRate(const QString &Currency, const QDate &Date, TDevizaRecord &Rate);
// How RequireExchangeRate asks for a missing rate: the exchange-rate dialog in rate-only mode
// on Rate (its DEVIZANEM, DEVIZANEV and DATUM set, the rates 1.0000), asking for the rate kind
// RateKind (0 buying/selling, 1 middle, 2 valuation). True when confirmed (Rate edited).
// The program installs its dialog at start; without one nothing is asked (as if cancelled).
using TExchangeRatePrompt = std::function<bool(TDevizaRecord &Rate, int RateKind)>;
TExchangeRatePrompt SetExchangeRatePrompt(TExchangeRatePrompt Prompt);
// The currency's rate record of exactly Date, asking for it when missing and storing what is
// confirmed (message 1311 when the confirmed date already has a rate; asked again until a
// rate for Date exists). "HUF" gives a rate-1 record at once. False when cancelled.
bool RequireExchangeRate(const QString &Currency, TDevizaRecord &Rate, int RateKind, const QDate &Date);

// ---- chart of accounts, partners, bulk corrections -------------------------------------------

// Recomputes CSOMOPONT (the account has sub-accounts) of the chart of the year (0: every
// year), after adding missing parent accounts; writes the rows that change in one transaction
// and sends "SZLATUKOR EDIT" for each. A row another user has in edit keeps its flag (message
// 9001 "(Számlatükör)"); the others are written. Inside an enclosing write (its savepoint) pass
// heldByOthers: the rows kept are counted there and no message is shown while the books are
// held; the caller tells them after its commit. `failure`, when given, receives why the write
// failed or was refused (the level, a read-only opening), for the caller that tells it.
bool RefreshAccountNodeFlags(int Year, int *heldByOthers = nullptr, TWriteResult *failure = nullptr);
// Adds the parent accounts missing between an account and the next longer one of the year
// (each copied from the shorter account, with the missing number and the node flag).
bool AddMissingParentAccounts(int Year);
// Positions the data module's partner table on a partner matching Rec: by EU tax number, tax
// number, exact name, then by the name normalised up to the level of the setting PartnerLevel
// (1 punctuation and blanks, 2 long accents, 3 letter groups). False (table back where it
// stood) when none matches.
bool FindMatchingPartner(const TPartnerRecord &Rec);
void StripNamePunctuation(const QString &Text, QString &Result);
void ReplaceLongAccents(const QString &Text, QString &Result);
void ReplacePhoneticPairs(const QString &Text, QString &Result);
// Deletes every partner row whose code and site repeat an earlier row's, in one transaction,
// and names each deleted row in a message afterwards. Needs full rights (2; 9905 otherwise)
// and, when there are rows to delete, the user's Yes to message 9993; false, nothing
// deleted, when either is refused. The rows go as they were listed for the question: each
// only while it stands as listed (its row id and every value) and the first row of its code
// and site, which stays, still stands under that code and site; compared inside the write. A
// row changed or deleted on another desk since, one in edit there, and every row of a code whose first row went, are left, each
// named in message 9005 with what happened. True when every row listed was deleted.
bool RemoveDuplicatePartners();
// Re-opens the VAT closing of vouchers (AFAZARAS back to the empty date): with ByClosingDate
// those closed on Date, otherwise those closed whose performance date is not after Date. One
// transaction; refused (message 9001 naming the voucher, nothing changed) while another user
// has one of the vouchers to change in edit. False for an empty voucher table.
bool ClearVatClosingDate(bool ByClosingDate, const QDate &Date);
// Deletes every voucher made by one automatic process (AUTOMATA = Kind) in one transaction,
// sending "BIZ DEL" for each after the commit, as the change `Change` (the deletion of a year's
// opening): the write asks its level. False (nothing deleted, the refusal shown) when it is
// refused or one of the vouchers is in edit.
// The vouchers go as they stood when listed (before the filed-period question): one deleted,
// changed or stored anew under its key on another desk since, or one of the kind stored since,
// deletes nothing (9005 naming the voucher and what happened). Deleted receives the count
// deleted.
bool DeleteAutomaticVouchers(TDataChange Change, int Kind, int *Deleted = nullptr);
