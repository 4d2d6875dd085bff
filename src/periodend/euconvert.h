#pragma once
// The VAT codes of the VAT lines before and after the EU accession: the VAT-return row codes
// and the VAT types were renumbered. A voucher whose VAT lines carry the new numbering has bit
// 15 (0x8000) of its header's STATUSZ set; the conversion sets it going forward and clears it
// going back, so converting twice changes nothing. The lines of every voucher forward changed are
// recorded (EUKonvSorok), so forward then back gives every line its codes as they were, also
// after the voucher was edited and stored again in between.
//
// A run is one transaction. A voucher that another user has in edit (its header or one of its
// VAT lines) is left as it is, named in the report, and converted by a later run.
#include "data/writeoperation.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace mvdata { class CompanyDatabase; }

namespace periodend {

constexpr int ConvertedVoucherFlag = 0x8000;

// The VAT type after the accession of a type before it: 111-124 by the table, any other of
// 101-233 plus 400, everything else 0.
int ConvertVatType(int type);
// The row code after the accession of a code before it, for a VAT rate in percent: the codes
// 80-84, 89 and 90 stay (compared as whole codes), 6 and 29 go by the rate, a code that is
// not a number of 1-54 gives "99".
QString ConvertVatReturnRow(const QString &row, Money rate);
// Back to the numbering before the accession: 501-510, 601-622 and 625-633 minus 400; 524
// by the rate (25 %: 116, else 117); 623 and 624 by whether the company has a community tax
// number; the other types of 511-534 by the forward table (0 when it has none); else 0.
int ConvertVatTypeBack(int type, Money rate, bool hasEuTaxNumber);
// Row codes 1-74 back (38 by the rate: 19 with VAT, 20 without); the kept codes stay, others "99".
QString ConvertVatReturnRowBack(const QString &row, Money rate);

// The conversion date proposed for a company: 2004-05-01 with a community tax number, else by
// the filing frequency (monthly or accelerated 2004-05-01, quarterly 2004-04-01, yearly
// 2004-01-01); an invalid date for any other frequency.
QDate ProposedConversionDate(const QString &euTaxNumber, int vatFrequency);

// The first VAT date under the company's EU rules (ProposedConversionDate, 2004-05-01 for an
// unknown frequency). Vouchers of such a VAT date carry the new numbering by definition.
QDate EuRulesStart(const QString &euTaxNumber, int vatFrequency);

struct TEuConvertRun {
    bool NotAllowed = false;    // refused before anything was read: read-only, or the user's level (shown)
    bool Written = false;       // the run committed
    bool Cancelled = false;     // stopped by Esc in the progress window: nothing changed
    int Count = 0;              // VAT lines converted
    QStringList Lines;          // the report, as the result window shows it
    QStringList HeldByOthers;   // vouchers left alone: "EV|NAPLOJEL|BIZONYSZAM"
    QStringList Refused;        // vouchers whose converted lines cannot be told since an edit, left alone
    QString Error;
    TWriteResult Write;         // why the database refused the run (Written false)
};

// Forward: the VAT lines in the old numbering (type below 500) performed on or after `date` of
// vouchers not yet converted; only a voucher with a line that changes is marked, and every line of
// it is recorded with its codes before and after. A voucher with a record is looked at whatever
// its mark: the lines the record knows are new already, a line added since in the old numbering
// is converted, and a voucher an edit stored without its mark is marked again. A voucher marked
// without a record (the store marks every voucher whose VAT date falls under the EU rules) has
// its lines of an old VAT type (101-233) converted.
// Back: the lines performed on or before `date` of converted vouchers (marked, or with a record)
// whose VAT date lies before `euRulesStart` (a voucher under the EU rules is never converted
// back): the recorded lines take back their codes. They are found by what they hold, in their
// order, not by their numbers (a store numbers the lines afresh); a line entered since is never
// turned. A voucher whose lines no longer tell which were converted is left as it is, record and
// all, named in the report and in Refused. A converted line changed or deleted since is named
// and left; its voucher keeps its mark and the record of the lines not turned back. A voucher marked without a record goes back by the
// maps. Count and the report's lines are the lines changed.
// Asks the change (RefuseCompanyChange, ConvertVatLines) before it reads anything.
TEuConvertRun ConvertVatLines(mvdata::CompanyDatabase &db, bool back, const QDate &date, bool hasEuTaxNumber,
                              const QDate &euRulesStart);
// How many vouchers a conversion back up to `date` would change (the user is asked first).
int CountVouchersToConvertBack(mvdata::CompanyDatabase &db, const QDate &date, const QDate &euRulesStart);

// The converted vouchers: one line each and a total, as the list window shows them.
QStringList ConvertedVoucherList(mvdata::CompanyDatabase &db);

} // namespace periodend
