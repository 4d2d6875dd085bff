#pragma once
// The print run of a list, without widgets: the kind's template loaded from the list folder
// (with the column layout for the kinds the user lays out), the header values, the collected
// result table, the data check, the counting and the printing pass (the ledger lists print in
// one pass and fill in their page total at the end), and the run written as PDF.
// The progress window is shown while the run goes on; Esc there stops it at the next line it
// collects or prints, or at its end, and leaves no document and no file behind.
#include "reports/bodyprinter.h"
#include "reports/headervariables.h"

#include "printing/documentprinter.h"
#include "shell/progress.h"

#include <QElapsedTimer>

#include <functional>

namespace mvdata { class CompanyDatabase; }
class TSetupData;

namespace reports {

// The printer settings of the program on a list's printer and header, before it runs:
// character or graphic printing, the device-context switch, the matrix rules of the kinds that
// change them, the printer and its margins, the matrix code page, and the dating of the header.
void ApplyListSetup(TListPrinter &printer, THeaderContext &header, int listKind, const TSetupData &setup);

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

// Whether a list run is to stop, asked from every loop of its collection and its passes, down to
// the single line: the run's own question when it has one (asked every time), else the progress
// window's Esc. Asking is a time check: the window is looked at (its events run, so it repaints
// and hears Esc, and its bar moves) only once a short while has passed since the last look, so
// a loop may ask at every line without slowing the run. Once stopped the run stays stopped.
//
// The bar shows the run's phases one after the other, each from empty: the collection, whose
// length is not known beforehand (the bar moves on and starts again, never full), then the
// printing, whose questions fill it.
class TListRunStop {
public:
    // `ask` and `progressShown` are the run's own settings, read at every question.
    TListRunStop(const std::function<bool()> &ask, const bool &progressShown) : m_ask(ask), m_progressShown(progressShown) {}
    TListRunStop(const TListRunStop &) = delete;
    TListRunStop &operator=(const TListRunStop &) = delete;

    // A new run: not stopped, the window looked at by the first question.
    void Reset();
    // A phase on the bar from empty: `steps` questions fill it; 0 when their number is not known
    // (the bar then moves on at every look and starts again before it is full).
    void BeginPhase(qint64 steps);
    // One step of the run done; true when the run is to stop.
    bool operator()();
    // The question put at once, however short the while since the last look: the last word
    // before a run hands over its pages, so an Esc of its last moments is not missed.
    bool AskNow();
    bool Stopped() const { return m_stopped; }
    // The longest while between two looks at the window, in milliseconds.
    static constexpr int LookEveryMs = StopLookEveryMs;

private:
    bool look();

    const std::function<bool()> &m_ask;
    const bool &m_progressShown;
    bool m_stopped = false;
    qint64 m_steps = 0;
    qint64 m_done = 0;
    QElapsedTimer m_sinceLook;
};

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
    // Asked at every record and line; true stops the run. Without it the progress window's Esc decides.
    std::function<bool()> Cancelled;
    // Whether the run shows the progress window (tests of the passes leave it off).
    bool ShowProgressWindow = true;
    // A result table the caller collected before the run (the statement, whose collection
    // lives with the statement forms); the run then opens no query. Not owned.
    TTolvarMemoryDataTable *CollectedTable = nullptr;

    // The printer settings of the program (before Run): ApplyListSetup for the run's kind.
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
    // The steps of the printing phase on the progress bar: about one for each question the
    // passes put (each record, each line).
    qint64 printingSteps(const TTolvarMemoryDataTable *rows) const;
    void printNoRowsPage();

    TListaData &m_data;
    mvdata::CompanyDatabase &m_db;
    TListRunStop m_stop{Cancelled, ShowProgressWindow};
};

// What a finished run tells the user (message 7031 with the names of the template variables
// that no source filled, once per run); empty when nothing is to be told.
QString UnfilledVariablesText(const TListRun &run);

// The run's document written as a PDF file (atomically): nothing is written unless the run
// printed pages (an empty list's page included).
TPrintOutcome WriteListPdf(const TListRun &run, const QString &fileName, QString *error = nullptr);

} // namespace reports
