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

class TParametersINIClass;
namespace mvdata { class CompanyDatabase; }

namespace periodend {

struct TStatementFormEntry {
    int Code = 0;
    QString FileName;   // full path
    QString Title;      // FOCIM
};
// The statement forms of `Year`: every "*.txt" file of the folder (in file-name order) whose
// [ALAPADATOK] section names that year. A file that cannot be read (too large, not a plain
// file, unreadable) is left out and said in `Refused`, one line naming it and why.
QVector<TStatementFormEntry> StatementFormsOfYear(const QString &Folder, int Year, QStringList *Refused = nullptr);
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

// The files of the dialog's saved groups in the data root's parameter folder:
// "ParamNyomtatvany<code>.ini" for the parameters, "DefNyomtatvany<code>.ini" for the edited
// definitions of the form.
QString StatementParameterFile(int FormCode);
QString StatementDefinitionFile(int FormCode);

// A saved parameter group as the dialog's controls hold it: the language as its position in the
// language box (the record's NYELV is not used), the month fields as typed.
struct TStatementParameterGroup {
    TStatementParameters Parameters;
    int LanguagePosition = 0;
    QString Month1 = QStringLiteral("0"), Month2 = QStringLiteral("13");
};
// The keys EV, DEVIZANEM, DEVIZANEV, KOLTSEGVISELO, KOLTSEGVISELOSZOVEG, the four dates as day
// numbers (0 for none), NYELV as the position, the four flags as 0 / 1, HONAP1 and HONAP2.
void WriteStatementParameterGroup(TParametersINIClass &Ini, const TStatementParameterGroup &Group);
// Reads the keys in the same order into `Group`; a missing key takes its default (texts empty,
// dates, NYELV, RESZLETES, SZUROADATOK and HONAP1 "0", NYITOT and ZAROT "1", HONAP2 "13", EV the
// year already held). A key that should hold a number and does not ends the reading there: the
// keys before it are taken, false is returned.
bool ReadStatementParameterGroup(const TParametersINIClass &Ini, TStatementParameterGroup &Group);

// The form's KOD, AZONOSITO, EV and VERZIOSZAM, then for every row, under the prefix
// "SOR<row code>_", its KOD, FELIRAT2, FELIRAT3, DEFINICIO, FELTETEL and TIPUS.
void WriteStatementDefinitionGroup(TParametersINIClass &Ini, const TBevallasDefinicio &Definition);
// A group of the definition's own form (its KOD) gives every row of the definition its stored
// English and German captions, formula, condition and type (a type that is not a number
// stays); rows the group lacks keep their values and rows the definition lacks are passed over.
// The Hungarian captions, identifiers and flags stay those of the definition file. False, with
// the definition unchanged, for a group of another form.
bool ReadStatementDefinitionGroup(const TParametersINIClass &Ini, TBevallasDefinicio &Definition);

// "INPUT" for an input row; otherwise "HA <condition> AKKOR <formula>" when the row has a
// condition, else the formula.
QString StatementRowDefinitionText(const TBevallasDefinicioSor &Row);

}  // namespace periodend
