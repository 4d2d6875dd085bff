#pragma once
// The VAT apportionment run on the open company: the settings file of the dialog, the checks
// of a request, the year's ledger read into the month records (account turnovers without the
// apportionment vouchers, VAT bases of the chosen year, the month vouchers stored before), the
// month vouchers of the period replaced in one write, and the derivation page of a month.
// No widgets: the dialog (vatapportionmentdialog.h) shows what this decides.
#include "periodend/vatapportionment.h"
#include "periodend/vatapportionmentposting.h"
#include "periodend/vatapportionmentrules.h"

#include "printing/pagedocument.h"
#include "shell/rights.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace periodend {

// The fields of the dialog, kept in "AFAAranyositas.ini" of the company folder.
struct TApportionSettings {
    QString TaxableAccounts;                       // comma lists of revenue accounts
    QString ExemptAccounts;
    QString CostVatAccount = QStringLiteral("46");
    QString InvestmentVatAccount = QStringLiteral("46");
    QString ExpenseAccount = QStringLiteral("8");
    QString StockAccount = QStringLiteral("8");
    QString Journal = QStringLiteral("V1");
    QString Prefix = QStringLiteral("AFAAR_");
    QString CostBearer;
    QString ExpenseText = QStringLiteral("ÁFA összeg ráfordításként elszámolva");
    QString StockText = QStringLiteral("ÁFA összeg készletre vezetve");
};

QString ApportionSettingsPath(const QString &companyPath);
// Missing keys take the defaults above; every value trimmed.
// Read and saved as LoadSettingsFile/SaveSettingsFile do: `error` names a file that could not be.
TApportionSettings LoadApportionSettings(const QString &companyPath, QString *error = nullptr);
bool SaveApportionSettings(const QString &companyPath, TDataChange change, const TApportionSettings &settings, QString *error = nullptr);

// The field a refused request points at.
enum class TApportionField { None, DateFrom, Journal, Prefix, CostVat, InvestmentVat, Expense, Stock };

using TApportionCheck = TSpecialVatCheck<TApportionField>;

struct TApportionRequest {
    QDate From, To;
    TApportionSettings Settings;
};

// The dates in one year, the journal and prefix filled, and the accounts whose lines a stored
// voucher is read back by told apart: the two shared VAT accounts and the expense and stock
// accounts must differ (an equal pair would post or read every amount twice).
TApportionCheck CheckApportionRequest(const TApportionRequest &request);

// Whether the journal, prefix and the four single accounts may still be changed for the
// year: no voucher of the year in the journal has a number beginning with the prefix (letter
// case ignored; "%" and "_" of the prefix match only themselves).
bool ApportionSettingsEditable(int year, const QString &journal, const QString &prefix);
// Whether the dialog locks those fields on the values it shows: vouchers of the year exist
// and the values are ones the run accepts. Values the run refuses (the defaults 46/46 and 8/8
// with no settings file) stay editable, or the run could never be started again.
bool ApportionFieldsLocked(int year, const TApportionSettings &shown);

// The number of a month voucher: the prefix and the month in two digits ("AFAAR_03").
QString ApportionVoucherNumber(const QString &prefix, int month);

struct TApportionRunResult : TSpecialVatRunOutcome {
    TApportionSettings Settings;      // as used: lists in normal form, codes in upper case
    TApportionResult Figures;
};

// The run: reads the year, computes it and replaces the vouchers of the months of the period
// (AUTOMATA 11, stored closed) in one transaction; a month whose (12) and (13) are 0 keeps no
// voucher. Refused as a whole, nothing written, when a month of the period is closed in the
// period locks (3151), another user has one of the vouchers in edit (9001), the year has no
// apportionment rules, no revenue was booked on the listed accounts (1832), or the write fails.
// Inside its write the run reads again every voucher of the year it computed from (its own
// month vouchers among them): one changed, added or removed since (by another desk) stores
// nothing; Changed names them, Detail says so, and the run is to be made again.
TApportionRunResult RunApportionment(const TApportionRequest &request);
// The run's two halves, for a caller that lets time pass between them: everything up to the
// write (ReadyToStore when the figures may be stored), and the write.
TApportionRunResult PrepareApportionment(const TApportionRequest &request);
void StoreApportionment(TApportionRunResult &run);

using TApportionPageContext = TSpecialVatPageContext;
// The page-description lines of month 1..12's derivation page.
QStringList ApportionDerivationPage(const TApportionRunResult &run, int month, const TApportionPageContext &context);
// The derivation pages of the run's months, one page each, appended to the document.
void AddApportionPages(const TApportionRunResult &run, const TApportionPageContext &context, TDocumentPages &document);

} // namespace periodend
