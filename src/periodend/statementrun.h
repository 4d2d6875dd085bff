#pragma once
// A statement made from its dialog: the print run of list kind 17 over the statement table
// collected here (the report engine prints it, the collection lives with the statement forms),
// and the submission file for the form-filling program, an XML record file of the statement's
// rows.
#include "periodend/statementcollection.h"
#include "reports/listrun.h"

#include <QDate>

#include <memory>

class QWidget;
class TTolvarMemoryDataTable;
namespace mvdata { class CompanyDatabase; }

namespace periodend {

// The print run: the statement collected (the input rows asked through AskInputs) and printed
// into List.Printer.Document with the statement's template, header and texts.
class TStatementPrintRun {
public:
    TStatementPrintRun(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                       mvdata::CompanyDatabase &db);
    TStatementPrintRun(const TStatementPrintRun &) = delete;
    TStatementPrintRun &operator=(const TStatementPrintRun &) = delete;
    ~TStatementPrintRun();

    TInputRowsPrompt AskInputs;
    // Cancelled when the input panel was cancelled; Failed with ErrorText for a refused
    // definition or an unreadable template.
    reports::TListRunOutcome Run();

    TListaData Data;
    reports::TListRun List;
    TStatementResult Result;
    QString ErrorText;
    // The statement table the last run printed (null before a run or after a refused one);
    // the export of that run writes the same rows.
    TTolvarMemoryDataTable *Table() const { return m_table.get(); }

private:
    TBevallasDefinicio &m_definition;
    std::unique_ptr<TTolvarMemoryDataTable> m_table;
    TListLanguages m_texts;
};

// The statement's title in the parameters' language (the Hungarian one when that is empty).
QString StatementTitle(const TBevallasDefinicio &Definition, int Language);

// The company fields of the submission file.
struct TStatementSubmitter {
    QString Name, TaxNumber, RegistrationNumber, Address, Phone;
};
// From the open company's data: the address is the trimmed postal code with ". ", the city
// with ", " and the street address, the empty parts left out.
TStatementSubmitter StatementSubmitterOfCompany();

// The submission document of a collected statement table (its rows in table order after the
// one submission record), as the file holds it; `Today` is its date.
QString StatementSubmissionText(const TBevallasDefinicio &Definition, TTolvarMemoryDataTable &Table,
                                const TStatementSubmitter &Submitter, const QDate &Today);

// Collects the statement and writes the submission file atomically (an old file stays until
// the new one is safely written). False with `ErrorText` when the statement was refused or the
// file could not be written; false with `Cancelled` when the input panel was cancelled.
bool WriteStatementSubmission(const QString &FileName, TBevallasDefinicio &Definition,
                              const TStatementParameters &Parameters, const TStatementSubmitter &Submitter,
                              const TInputRowsPrompt &AskInputs, QString *ErrorText, bool *Cancelled = nullptr);

// The statement exported through the list export dialog (the input rows asked first); a
// refusal says why. True when a file was written.
bool ExportStatement(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                     const TInputRowsPrompt &AskInputs, QWidget *Parent);

// The statement printed into the preview (the input rows asked first); a refusal says why.
// True when the statement was printed.
bool PrintStatementWithPreview(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                               const TInputRowsPrompt &AskInputs, QWidget *Parent);

}  // namespace periodend
