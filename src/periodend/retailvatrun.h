#pragma once
// The retail average VAT run on the open company: the settings file of its form, the checks of
// a request, the year's purchases and sales read from the ledger from 1 January into the month
// table, the month vouchers of the period replaced in one write, and the derivation page of a
// month. No widgets: the form (retailvatdialog.h) shows what this decides.
#include "periodend/retailvat.h"
#include "periodend/vatapportionmentposting.h"
#include "printing/listprinter.h"
#include "printing/pagedocument.h"
#include "shell/rights.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace periodend {

// The fields of the form, kept in "BoltiAranyositas.ini" of the company folder.
struct TRetailVatSettings {
    QString ShopPurchaseAccount = QStringLiteral("8141");
    QString TobaccoPurchaseAccount = QStringLiteral("8143");
    QString ShopSalesAccount = QStringLiteral("911");
    QString TobaccoSalesAccount = QStringLiteral("914");
    QString VatPayableAccount = QStringLiteral("467");
    QString Journal = QStringLiteral("V1");
    QString Prefix = QStringLiteral("BOLTI_");
    QString CostBearer;
    QString Text = QStringLiteral("Fizetendő bolti átlag ÁFA");
    TRetailAmounts OpeningStock{};     // gross, low, middle, high rate and tobacco
    TRetailAmounts ClosingStock{};
    Money Coefficient = Money::fromUnits(10150);        // 1.015
    Money AgriculturalVat = Money::fromInt(12);         // kept and shown, used by no figure
};

QString RetailVatSettingsPath(const QString &companyPath);
// Read and saved as LoadSettingsFile/SaveSettingsFile do: `error` names a file that could not be.
TRetailVatSettings LoadRetailVatSettings(const QString &companyPath, QString *error = nullptr);
bool SaveRetailVatSettings(const QString &companyPath, TDataChange change, const TRetailVatSettings &settings, QString *error = nullptr);

enum class TRetailVatField { None, DateFrom, ShopPurchase, TobaccoPurchase, ShopSales, TobaccoSales, VatPayable, Journal, Prefix };

using TRetailVatCheck = TSpecialVatCheck<TRetailVatField>;

struct TRetailVatRequest {
    QDate From, To;                    // swapped when To lies before From
    TRetailVatSettings Settings;
    bool Detailed = false;             // "Részletes lista": the purchase vouchers of each month
};

// One purchase voucher of the detailed list: its gross VAT lines by class (the lines whose own
// performance date lies in the period; lines of other rates are left out).
struct TRetailVatDetailRow {
    int Year = 0;
    QString Journal, Number, ExternalNumber;
    QDate Performance;                 // the voucher's
    TRetailAmounts Gross{};
};

// The five accounts filled (1851 with the field's detail), the journal (1204) and prefix
// (1831), and both dates in one year (3101: the months of another year would be mixed in).
TRetailVatCheck CheckRetailVatRequest(const TRetailVatRequest &request);
bool RetailVatSettingsEditable(int year, const QString &journal, const QString &prefix);

// Posted also when the sales account forbids posting and no voucher was touched.
struct TRetailVatRunResult : TSpecialVatRunOutcome {
    bool SalesAccountPostable = true;  // false: no voucher touched, the pages say why
    TRetailVatSettings Settings;       // as used (trimmed, upper-case codes, coefficient >= 1)
    TRetailVatRates Rates;
    TRetailVatTable Table;
    QVector<TRetailVatDetailRow> Details;   // with Detailed: the period's purchase vouchers
    bool Detailed = false;
};

// The run: the month table of the whole year from the ledger and the stock settings, the
// vouchers of the period's months (AUTOMATA 12, stored closed) replaced in one transaction; a
// month with VAT due 0 keeps no voucher. Refused as a whole, nothing written, when a month of
// the period is closed (3151), another user has one of its vouchers in edit (9001), the year
// has no retail VAT rules, or no purchase voucher is found (1852).
// Inside its write the run reads again every voucher of the year it computed from (its own
// month vouchers among them): one changed, added or removed since (by another desk) stores
// nothing; Changed names them, Detail says so, and the run is to be made again.
TRetailVatRunResult RunRetailVat(const TRetailVatRequest &request);
// The run's two halves, for a caller that lets time pass between them: everything up to the
// write (ReadyToStore when the vouchers are to be replaced), and the write.
TRetailVatRunResult PrepareRetailVat(const TRetailVatRequest &request);
void StoreRetailVat(TRetailVatRunResult &run);

struct TRetailVatPageContext : TSpecialVatPageContext {
    bool TextLayout = false;           // the y positions of raw (character) printing
};
TRetailVatPageContext RetailVatPageContextOfCompany();
QStringList RetailVatDerivationPage(const TRetailVatRunResult &run, int month, const TRetailVatPageContext &context);
void AddRetailVatPages(const TRetailVatRunResult &run, const TRetailVatPageContext &context, TDocumentPages &document);
// The detailed list of a month: its purchase vouchers with their gross amounts by class, pages
// broken as they fill, and the month's totals; ended pages go into the printer's document.
void PrintRetailVatDetails(const TRetailVatRunResult &run, int month, const TRetailVatPageContext &context,
                           TListPrinter &printer);

} // namespace periodend
