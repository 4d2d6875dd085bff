#pragma once
// The statement collection (list kind 17): the postings the statement parameters select are
// accumulated, every definition row is computed (input rows take the amounts asked for them),
// and the result table holds one row per definition row, optionally with the components of
// each row's formula underneath. Widget-free: asking for the input amounts is a hook, so the
// year-end closing and the tests compute statements without a form.
#include "periodend/statementformula.h"
#include "reports/listparameters.h"

#include <functional>
#include <memory>

class TGyujtoHalmozo;
class TMemSzamlaTukor;
class TTolvarMemoryDataTable;

namespace periodend {

// The statement parameters of a year as the statement dialog first offers them: forints, the
// year's performance dates, voucher dates from the year's start to the end of the next year,
// opening and closing journals, months 0-13.
TStatementParameters DefaultStatementParameters(int Year);

// The accumulator's filters from the parameters: year, performance and voucher date ranges
// (a bound only when given), cost bearer, opening and closing journals, only the opening or
// only the closing journals when both months are 0 or both 13, the currency unless forints.
void SetupStatementAccumulator(TGyujtoHalmozo &Accumulator, const TStatementParameters &Parameters);

// Asks for the amounts of the definition's input rows in the language (1-3); false when the
// user cancelled. The statement dialog gives the input panel; without a hook the entered
// amounts stay as they are.
using TInputRowsPrompt = std::function<bool(TBevallasDefinicio &Definition, int Language)>;

struct TStatementResult {
    bool Ok = false;
    bool Cancelled = false;          // the input panel or the progress window was cancelled
    QString ErrorText;               // why the statement was not made (a refused definition)
    TStatementProblems Problems;     // the refusals, or the warnings of a made statement
    TBevallasDefinicioOsszetevoSorok Components;   // every row's resolved formula components
};

// The text of the progress window shown while the postings are collected and the rows computed.
QString StatementCollectionProgressText();

// Computes every row of the definition for the parameters (the rows keep their values): the
// entered amounts reset, asked for, the postings collected, the rows computed (the progress
// window shown meanwhile, its Esc cancelling). The
// year-end closing uses this without a prompt (input rows then count 0).
TStatementResult ComputeStatementRows(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                                      const TInputRowsPrompt &AskInputs = {},
                                      const std::function<bool()> &Cancelled = {});

// The statement table of computed rows: KOD, AZONOSITO, MEGNEVEZES (in language NYELV),
// FELTETEL, OSSZEG, OSSZEGEZER, S_OSSZEG, S_OSSZEGEZER, JELLEMZOK and, with RESZLETES, the
// detail table RESZLETEZES of every computed row's components (DEFSORELEM, DEFSORELEMNEV,
// ERTEK, ERTEKEZER, S_ERTEK). `Chart` names the accounts of the detail lines.
std::unique_ptr<TTolvarMemoryDataTable> BuildStatementTable(const TBevallasDefinicio &Definition,
                                                            const TBevallasDefinicioOsszetevoSorok &Components,
                                                            const TStatementParameters &Parameters,
                                                            const TMemSzamlaTukor &Chart);

// The amount texts of the table: with decimals, and the thousands value rounded to a whole
// number (halves to the even neighbour) without decimals.
QString StatementAmountText(Money Value);
QString StatementThousandsText(Money Thousands);

// The warnings of a made statement (a row naming a missing row or account, a division by zero,
// a result beyond the money range), shown row by row before the statement is printed, exported
// or submitted, with the question whether to go on (No is the default). True when there is
// none or the user goes on.
bool AcceptStatementWarnings(const TStatementProblems &Problems);

// The whole collection: computed rows and their table; null with `Result` saying why (a
// cancelled prompt or progress window, a refused definition, the user stopping at the
// warnings, which counts as cancelled).
std::unique_ptr<TTolvarMemoryDataTable> CollectStatementTable(TBevallasDefinicio &Definition,
                                                              const TStatementParameters &Parameters,
                                                              TStatementResult &Result,
                                                              const TInputRowsPrompt &AskInputs = {},
                                                              const std::function<bool()> &Cancelled = {});

}  // namespace periodend
