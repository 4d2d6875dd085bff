#pragma once
// Texts and rules a list body places under the columns of the user's list format, the amount
// lines of a trial-balance row and the period of a trial-balance pass. Each gives
// page-description lines for the list printer's detail band.
#include "reports/listparameters.h"

#include <QStringList>

class TTolvarMemoryDataTable;

namespace reports {

// "text=<x>;#YPOS#;Left|Right|Center;<text>" for list-format column `index`; empty when the
// user removed the column (index below 0 or past the end).
QString ColumnText(const TListaFormatum &format, int index, const QString &text);

// A rule under the column of that field, as wide as the column; empty when it is missing.
QString ColumnRule(const TListaFormatum &format, const QString &fieldName);

// The debit and credit of a trial-balance row at their x positions and the balance on the
// side it falls to; a zero balance goes to the debit side for accounts of classes 1, 2, 3, 5
// and 8, to the credit side for 4 and 9, nowhere for others. An x of 0 prints no balance.
QStringList TurnoverAndBalance(int debitX, int creditX, int balanceDebitX, int balanceCreditX, Money debit,
                               Money credit, const QString &account);

// The amount of a memory-table column under the list-format column `columnName`: its total
// (useTotal) or its current value, negated when asked; followed by a blank and the currency
// of `currencyField` when the table has that column, and then only when every row has the
// same currency. Empty when the column or the field is missing or the currencies differ.
QString ColumnSum(const TListaFormatum &format, TTolvarMemoryDataTable &table, const QString &columnName,
                  const QString &fieldName, const QString &currencyField, bool negate, bool useTotal);

// The period of a trial-balance pass: the last month (TDATUM2's month) and the period index
// (TDATUM1's month for the monthly modes, 15 for the whole period).
struct TTrialBalancePeriod {
    int lastMonth = 12;
    int periodIndex = 15;
};
TTrialBalancePeriod TrialBalancePeriod(const TFokonyviKivonatParameter &p);
// Replaces "#EVSZAM#=" in the header values with the year in the list's year pattern.
void SetYearHeader(QStringList &headerValues, const QString &yearPattern, int year);

} // namespace reports
