#pragma once
// The print run of a list, without widgets: the kind's template loaded from the list folder
// (with the column layout for the kinds the user lays out), the header values, the collected
// result table, the data check, the counting and the printing pass (the ledger lists print in
// one pass and fill in their page total at the end), and the run written as PDF.
// The progress window is shown while the passes run; Esc there stops the run at the next
// record and leaves no document and no file behind.
#include "reports/bodyprinter.h"
#include "reports/headervariables.h"

#include "printing/documentprinter.h"

#include <functional>

namespace mvdata { class CompanyDatabase; }
class TSetupData;

namespace reports {

enum class TListRunOutcome {
    Printed,     // the document holds the list
    NoRows,      // the document holds one page: the header and the no-rows line
    Cancelled,   // stopped by Esc; the document is empty
    Failed       // ErrorText says why; the document is empty
};

// The line an empty list prints under its header.
QString NoRowsText();
// The page of an empty list, its header started: the no-rows line under the header, and the
// page ended.
void EndNoRowsPage(TListPrinter &printer);

// The column layout a kind with a column designer (its template carries the column bands)
// prints with until the user lays out his own: the columns a statutory list needs, amounts
// right-aligned.
TListaFormatum DefaultListFormat(int kind);

// The progress window of a list run, open while the scope lives (when asked for).
class TListProgressScope {
public:
    explicit TListProgressScope(bool show);
    ~TListProgressScope();
    TListProgressScope(const TListProgressScope &) = delete;
    TListProgressScope &operator=(const TListProgressScope &) = delete;

private:
    bool m_shown;
};

// Whether a run is stopped: once stopped it stays so; the run's own question decides, else the
// progress window's Esc when it is shown, whose bar moves on a step.
bool ListRunCancelled(bool &cancelled, const std::function<bool()> &ask, bool progressShown);

class TListRun {
public:
    TListRun(TListaData &data, mvdata::CompanyDatabase &db);
    TListRun(const TListRun &) = delete;
    TListRun &operator=(const TListRun &) = delete;

    // The folder of the templates ("Listak" of the data root when empty); Run takes the
    // kind's file from it.
    QString ListFolder;
    THeaderContext Header;
    // The text of a VAT-return row of a year (the VAT rows list).
    std::function<QString(int year, const QString &row)> VatRowText;
    // Asked at every record; true stops the run. Without it the progress window's Esc decides.
    std::function<bool()> Cancelled;
    // Whether the run shows the progress window (tests of the passes leave it off).
    bool ShowProgressWindow = true;
    // A result table the caller collected before the run (the statement, whose collection
    // lives with the statement forms); the run then opens no query. Not owned.
    TTolvarMemoryDataTable *CollectedTable = nullptr;

    // The printer settings of the program (before Run): character or graphic printing, the
    // device-context switch, the matrix rules of the kinds that change them, the printer and its
    // margins, the matrix code page, and the dating of the list header.
    void ApplySetup(const TSetupData &setup);

    // The queries (run here unless already open in Result), the template, the header, the
    // collected table, the data check and the passes into Printer.Document.
    // A template whose position number cannot be read ends the run Failed, with ErrorMessageNo
    // 7001 and the template line in ErrorText.
    TListRunOutcome Run();

    TListPrinter Printer;
    TListLanguages Common;
    TListQueryResult Result;
    QString ErrorText;
    int ErrorMessageNo = 0;   // the catalogue message of a failure, 0: ErrorText alone
    int Pages = 0;

private:
    TListRunOutcome run();
    bool cancelled();
    void printNoRowsPage();

    TListaData &m_data;
    mvdata::CompanyDatabase &m_db;
    bool m_cancelled = false;
};

// What a finished run tells the user (message 7031 with the names of the template variables
// that no source filled, once per run); empty when nothing is to be told.
QString UnfilledVariablesText(const TListRun &run);

// The run's document written as a PDF file (atomically): nothing is written unless the run
// printed pages (an empty list's page included).
TPrintOutcome WriteListPdf(const TListRun &run, const QString &fileName, QString *error = nullptr);

} // namespace reports
