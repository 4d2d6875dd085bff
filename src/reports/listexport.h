#pragma once
// Exporting a list, without widgets: the list's rows (the collected result table, or the
// main query's rows) written as CSV, XML or HTML through the table export, or as an Excel
// workbook (.xlsx) laid out for the kind: the trial balance with its class totals (a sheet per
// month in the monthly modes), the cash lists with a foreign-currency and a forint sheet and
// their totals, the ledger card and the journal with the totals of every account or journal,
// the master-data and voucher lists with their lines, the voucher register by its layout, the
// returns with the company rows only, and any other collected table as one sheet. A failed
// export leaves no file and says why.
#include "reports/listengine.h"
#include "reports/resultgridlogic.h"

#include <QString>

class TGyujtoHalmozo;
class TSetupData;
class TTolvarMemoryDataTable;
class TXlsxWorkbook;

namespace reports {

enum TExportKind { ekCSV = 0, ekXML = 1, ekHTML = 2, ekExcel = 3 };

struct TExportOptions {
    int Kind = ekCSV;
    QString Separator = QStringLiteral(";");
    int BlockRows = 0;
    bool UpperCase = false;
    QString XmlGlobal = QStringLiteral("EXPORT");
    QString XmlRecord = QStringLiteral("RECORD");
    bool FourDecimals = false;   // money cells of the workbook with four decimals
    // The company rows under the workbook's title.
    QString CompanyName, CompanyTaxNumber;
};

// Whether a list kind has a workbook export (the partner, cost-bearer and subcontractor
// analytics have none).
bool KindHasWorkbook(int listKind);
// What the export dialog of a list kind starts from: the user's export settings (separator,
// rows per block, upper case, XML names, and the type: 1 XML, 2 HTML, 3 workbook, other CSV;
// a workbook for a kind without one becomes CSV).
TExportOptions DefaultExportOptions(int listKind, const TSetupData &settings);

// Whether a workbook of the list is refused: the ledger card ordered by partner (message 7019).
bool LedgerWorkbookRefused(const TListaData &data);

// The file a kind's export proposes ("FokonyviKivonat.xlsx") and the chooser's filter.
QString ExportFileName(int listKind, int exportKind);
QString ExportFileFilter(int exportKind);

// What a stopped export says: no file was written (an older one of the name stays as it was).
QString ExportStoppedText();

// Exports the list of `data` (queries run and rows collected here) into `file`. False with
// `error` when the list cannot be made or the file cannot be written, or `cancelled` answered
// true (`error` is then ExportStoppedText); nothing is left then, an older file of the name
// untouched. `collected`: a table the caller collected (the statement); no query is run then.
bool ExportList(TListaData &data, mvdata::CompanyDatabase &db, const TExportOptions &options, const QString &file,
                QString *error, const std::function<bool()> &cancelled = {},
                TTolvarMemoryDataTable *collected = nullptr);

// The rows a result grid holds, as text: its visible columns, titled by their captions (XML:
// by their fields); each cell by GridExportValue (amounts as numbers). `cancelled` is asked at
// every row; a stop writes no file (ExportStoppedText).
bool ExportGridRows(const TGridRows &rows, const QList<TGridColumn> &columns, const TGridContext &context,
                    const TExportOptions &options, const QString &file, QString *error,
                    const std::function<bool()> &cancelled = {});

// Whether a kind's records have lines in their lists (the events, vouchers, bank statements).
bool QueryListHasLines(int kind);
// The text files (CSV, XML, HTML) of such a list: per record one row for each of its lines,
// the record's values followed by the line's (a record without lines, or every record of the
// bank list without its item lines, one row with the line cells empty). The record and line
// fields are those of the workbook, titled by their captions (XML: their fields); the line's
// currency amount only where the company keeps foreign trade. `records` are the rows of the
// list's main query; `lines` its lines query (null: no line values).
bool ExportQueryListText(const TListaData &data, const TGridRows &records, mvdata::Query *lines, const TExportOptions &options,
                         const QString &file, QString *error, const std::function<bool()> &cancelled = {});
// The export of a result grid's rows: the events, vouchers and bank statements with their
// lines (read from the kind's lines query here), any other kind as ExportGridRows writes it.
bool ExportGridList(const TListaData &data, const TGridRows &rows, const QList<TGridColumn> &columns,
                    mvdata::CompanyDatabase &db, const TExportOptions &options, const QString &file, QString *error,
                    const std::function<bool()> &cancelled = {});

// The pieces, for the kinds' own callers and the tests.
// A collected table as text rows: the visible fields of the table and of its nested tables,
// one row per innermost row (the outer values repeated), as an odometer walks them.
bool ExportResultTable(TTolvarMemoryDataTable &table, const TExportOptions &options, const QString &file, QString *error,
                       const std::function<bool()> &cancelled = {});
// The trial balance workbook from the accounts of `accounts` (the kind's main query) and the
// collected totals.
bool WriteTrialBalanceWorkbook(TXlsxWorkbook &book, const TListaData &data, const TGyujtoHalmozo &totals,
                               mvdata::Query &accounts, const TExportOptions &options);
// The cash lists' workbook: "Valutás pénztár-export" then "Forintos pénztár-export".
void WriteCashWorkbook(TXlsxWorkbook &book, int kind, TTolvarMemoryDataTable &table, const TExportOptions &options);
// The ledger card (kind 8) / journal (kind 9) in the list's own layout: the account (journal)
// and its name in columns A and B, then the list format's columns; per account / journal its
// lines, the SUM of its amount columns and the balance on its side, the header again between
// two of them. The card's debit (credit) columns are filled only on the posting's own side.
void WriteLedgerWorkbook(TXlsxWorkbook &book, int kind, TTolvarMemoryDataTable &table, const TListaFormatum &format,
                         const TExportOptions &options);
// The ledger card (kind 8, not ordered by partner) in the same layout, its lines written as
// its query gives them, without a collected table. False with `error` when the query fails or
// `cancelled` answers true (checked at every account); the book is then to be discarded.
bool WriteLedgerCardWorkbook(TXlsxWorkbook &book, const TListaData &data, mvdata::CompanyDatabase &db,
                             const TExportOptions &options, const std::function<bool()> &cancelled, QString *error);
// The lists printed straight from their query (chart of accounts, events, cost bearers, partners,
// currencies, vouchers, bank statements, VAT types): a sheet with the title over the company
// rows, a header and one row per record with typed cells: the kind's fields (the partners' by
// the list format's columns), and for the events, vouchers and bank statements every line of
// the record to the right of its fields, one row each, the record's values on the first only
// (the bank list without its item lines: their columns empty). False with `error` when
// `cancelled` answers true (asked at every record and line); the book is then to be discarded.
bool WriteQueryListWorkbook(TXlsxWorkbook &book, const TListaData &data, TListQueryResult &result, const TExportOptions &options,
                            const std::function<bool()> &cancelled, QString *error);
// Whether a kind has that workbook.
bool QueryListHasWorkbook(int kind);
// The voucher register (kind 12) from its collected table: one row per voucher, the list
// format's columns in order (the amounts as numbers). False when stopped, as above.
bool WriteVoucherRegisterWorkbook(TXlsxWorkbook &book, TTolvarMemoryDataTable &table, const TListaFormatum &format,
                                  const TExportOptions &options, const std::function<bool()> &cancelled, QString *error);
// The VAT list, the shop average VAT, the VAT rows and the EU listings have a workbook of the
// company rows only (the name and the tax number, rows 2 and 3): their lists are returns
// printed in their own form.
bool CompanyRowsWorkbook(int kind);
void WriteCompanyRowsWorkbook(TXlsxWorkbook &book, int kind, const TExportOptions &options);
// Any other collected table: per outer row its nested lines under a header row and the SUM of
// the amount columns; other tables one row per innermost row.
void WriteTableWorkbook(TXlsxWorkbook &book, int kind, TTolvarMemoryDataTable &table, const TExportOptions &options);

} // namespace reports
