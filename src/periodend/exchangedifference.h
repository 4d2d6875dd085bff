#pragma once
// Exchange-rate differences of foreign-currency vouchers, posted as one automatic voucher
// (kind 14) against an exchange gain and an exchange loss account:
//   realised differences   each settlement in the period of a foreign-currency invoice,
//                          compared with the invoice's own forint value of the part settled;
//   year-end valuation     the amount of each foreign-currency invoice still open at the end
//                          of the period, revalued at the period end's valuation rate.
// Every figure is exact money; each difference is rounded to whole forints once.
#include "data/records/voucherrecords.h"
#include "platform/money.h"
#include "shell/rights.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace periodend {

constexpr int ExchangeDifferenceAutomaticKind = 14;

// The settings kept in the company folder between runs.
struct TExchangeSettings {
    QString Journal;        // 3, upper case
    QString GainAccount;    // 8
    QString LossAccount;    // 8
    QString CostBearer;     // 20
};
QString ExchangeSettingsPath(const QString &companyPath);
// Read and saved as LoadSettingsFile/SaveSettingsFile do: `error` names a file that could not be.
TExchangeSettings LoadExchangeSettings(const QString &companyPath, QString *error = nullptr);
bool SaveExchangeSettings(const QString &companyPath, TDataChange change, const TExchangeSettings &settings, QString *error = nullptr);

// Realised difference of one settlement: the settled part of the invoice at the invoice's
// forint value (|settledForeign| / |invoiceForeign| x invoiceForint) against the forints of
// the settlement, rounded to whole forints. False when the invoice has no foreign amount to
// take a part of.
bool RealisedDifference(Money invoiceForint, Money invoiceForeign, Money settledForeign, Money settledForint,
                        Money *difference);
// Year-end difference of an open foreign amount: open / quantity x (rate at the end - rate of
// the invoice), rounded to whole forints; a quantity of 0 counts as 1.
Money ValuationDifference(Money open, int quantity, Money endRate, Money invoiceRate);

// Which side of the books the partner account stands on.
enum class TPartnerKind { Customer = 1, Supplier = 2 };

// The accounts of a realised difference: customer and D < 0 or supplier and D > 0 gain
// (debit partner, credit gain), otherwise loss (debit loss, credit partner).
void RealisedLineAccounts(TPartnerKind kind, Money difference, const QString &partner, const QString &gain,
                          const QString &loss, QString *debit, QString *credit);
// The accounts of a year-end difference: an open amount on the partner's debit side is a claim
// (a rising rate gains), on its credit side a debt (a rising rate loses).
void ValuationLineAccounts(bool partnerOnDebitSide, Money difference, const QString &partner, const QString &gain,
                           const QString &loss, QString *debit, QString *credit);

// One run's values (the dialog's fields).
struct TExchangeRequest {
    TExchangeSettings Settings;
    QDate From, To;           // performance dates; To is also the valuation date
    QDate VoucherDate;
    QString Number;           // "Automatikus" (any case) or empty for a journal with automatic numbers
    bool YearEnd = false;     // year-end valuation instead of the realised differences
    bool Print = false;
};

enum class TExchangeField { None, Journal, Number, From, GainAccount, LossAccount };
struct TExchangeCheck {
    int MessageNo = 0;        // catalogue message, 0 with Text
    QString Text;
    TExchangeField Field = TExchangeField::None;
    bool ok() const { return MessageNo == 0 && Text.isEmpty(); }
};
// The checks of the run, in the dialog's order: journal (1204), number (2003), one year
// (3101), gain and loss accounts (1503 empty, 6007 not in the chart of the period's year).
TExchangeCheck CheckExchangeRequest(const TExchangeRequest &request);
// A voucher of the period's year, the journal and the number is already stored.
bool ExchangeNumberTaken(const TExchangeRequest &request);
// The number edit shows this for a journal with automatic numbers.
QString AutomaticNumberText();

enum class TExchangeOutcome {
    Stored,
    Nothing,      // no difference, or every difference zero: nothing stored, the user told (1862)
    Declined,     // differences of the period already posted and the user chose not to go on
    Refused       // a taken number (2025), a missing rate, a closed month...: nothing stored, told
};
struct TExchangeResult {
    TExchangeOutcome Outcome = TExchangeOutcome::Refused;
    int Year = 0;
    QString Journal;
    QString Number;
    QVector<TBizonylatTetelRecord> Lines;   // the lines of the voucher (zero ones left out)
    int Skipped = 0;   // settlements or vouchers left out: no foreign amount or no partner account
    int AlreadyPosted = 0;   // settlements whose difference an earlier difference voucher posted
};

// The difference lines of the request, without storing anything: one per settlement line or
// open voucher, a zero difference as a line of zero amount (so a rerun can compare each with what
// was posted for it). A missing rate (the user asked through the rate prompt and declining)
// fails the whole computation: *missing names it. *leftOut receives the settlements left out
// (no foreign amount, no partner account), for ReconcilePostedDifferences.
bool CollectExchangeDifferences(const TExchangeRequest &request, QVector<TBizonylatTetelRecord> &lines, int *skipped,
                                QString *missing, QStringList *leftOut = nullptr);
// Brings what stands posted for each settlement the run owns to what is due for it now, as one
// rule. A settlement is one invoice and one settling voucher (realised; known on a difference
// line by its invoice link and the settling voucher's key in its text), or one invoice and
// period end (year-end; no text, on a difference voucher of the same period end). What stands
// for it is every line of every difference voucher not reversed, on whatever partner, gain or
// loss account, whichever run posted it; what is due are the run's lines for it on today's
// accounts. The run owns the settlements it computed, and those gone whose earlier posting lies
// in its period (a difference voucher computed for a period that meets the run's, the same
// period end for the valuation): a settling voucher deleted or reversed, an invoice deleted,
// reversed or settled in full; gone, they are due nothing. A realised settlement now in another
// period is left to that period's run, and one left out (no foreign amount or no partner
// account) keeps what stands. The lines are replaced by the lines that post the rest, account by
// account. Returns how many owned settlements had something posted before.
int ReconcilePostedDifferences(const TExchangeRequest &request, QVector<TBizonylatTetelRecord> &lines,
                               const QStringList &leftOut = {});
// What a run computes from, by voucher ("EV|NAPLOJEL|BIZONYSZAM", the rates as
// "0|Árfolyam|<currency>"): the realised run's settlements of the period and the invoices they
// settle, the valuation's open foreign-currency vouchers, their settlements and the rates.
using TExchangeSourceMark = QMap<QString, QString>;
TExchangeSourceMark ExchangeSourceMark(const TExchangeRequest &request);
// The keys whose rows differ between two marks (changed, gone or new), sorted.
QStringList ChangedExchangeSources(const TExchangeSourceMark &before, const TExchangeSourceMark &now);
// The same for two readings given as lines "<key> <what the key's row holds>", a key on any
// number of lines: the keys of the lines one reading has more often than the other, each once,
// sorted.
QStringList ChangedLineKeys(const QStringList &before, const QStringList &now);

// Computes and stores the voucher; when some differences are already posted it asks first
// (1864): "No" stores nothing, "Yes" stores only the rest. says how it went (1861 on success).
// Inside its write it reads again the difference vouchers and what the differences were
// computed from: anything changed since (another desk's run, a payment deleted or changed)
// stores nothing; the user is told what changed and the run computes and asks anew.
TExchangeResult PostExchangeDifferences(const TExchangeRequest &request);

// The keys "EV|NAPLOJEL|BIZONYSZAM" of this year's stored difference vouchers.
QStringList EarlierExchangeVouchers(int year);

} // namespace periodend
