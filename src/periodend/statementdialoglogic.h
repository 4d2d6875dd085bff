#pragma once
// What the statement dialog and its form choice decide, without widgets: the statement forms a
// year has among the definition files, the years the company keeps books for, the check of the
// parameters before a statement is made, the languages a form offers and the definition text
// of a row as the row list and the row editor show it.
#include "periodend/statementdefinition.h"
#include "reports/listfilterlogic.h"
#include "reports/listparameters.h"

#include <QList>
#include <QVector>

namespace mvdata { class CompanyDatabase; }

namespace periodend {

struct TStatementFormEntry {
    int Code = 0;
    QString FileName;   // full path
    QString Title;      // FOCIM
};
// The statement forms of `Year`: every "*.txt" file of the folder (in file-name order) whose
// [ALAPADATOK] section names that year.
QVector<TStatementFormEntry> StatementFormsOfYear(const QString &Folder, int Year);
// The definition files' folder: "Listak" of the data root.
QString StatementFormFolder();

// The years the company has a chart of accounts for, ascending (the current year when none).
QList<int> StatementYears(mvdata::CompanyDatabase &db);
// The year offered first: `Current` when the company has it, else the latest year before it,
// else the first year.
int DefaultStatementYear(const QList<int> &Years, int Current);

// The year lies within 1980-2199 (message 1502, field EvszamEdit) and a currency is given
// (message 7012, field DevizanemEdit).
reports::TFilterCheck CheckStatementParameters(const TStatementParameters &Parameters);

// The language names a form offers in the order "Magyar", "Angol", "Német", and the language
// number (1-3) of a name (1 for any other text).
QStringList StatementLanguageNames(uint8_t Languages);
int StatementLanguageNumber(const QString &Name);

// "INPUT" for an input row; otherwise "HA <condition> AKKOR <formula>" when the row has a
// condition, else the formula.
QString StatementRowDefinitionText(const TBevallasDefinicioSor &Row);

}  // namespace periodend
