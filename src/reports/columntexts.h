#pragma once
// Texts and rules a list body places under the columns of the user's list format, the amount
// lines of a trial-balance row and the period of a trial-balance pass. Each gives
// page-description lines for the list printer's detail band.
#include "reports/listparameters.h"

#include "platform/money.h"

#include <QStringList>

#include <optional>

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

// Amounts of two currencies add up to no amount: a currency total stands only over rows of one
// currency (a forint row's "HUF" being one too), with that currency's code; over rows of two it
// is left empty, in print and in every export.

// The one currency of a table's rows (its DEVIZANEM, trimmed), counting only the rows shown
// (MEGJELENITHETO) where the table says; a row whose DEVEGYSEGES is false holds amounts of two
// currencies itself. Nothing when the rows' currencies differ; an empty code when no row counts.
std::optional<QString> TableCurrency(TTolvarMemoryDataTable &table, const QString &currencyField = QStringLiteral("DEVIZANEM"));

// " EUR" for "EUR"; empty for no code.
QString CurrencySuffix(const QString &code);

// A currency total's text: the amount with its code; empty when there is no one currency.
QString CurrencyTotalText(Money amount, const std::optional<QString> &currency);

// A total built up row by row (a running balance, a grand total over groups): its amount and
// currency while every part added was of one currency, none from the first part of another on.
class TCurrencyTotal {
public:
    void Add(Money amount, const QString &currency);
    // A part that is itself a total of its own rows: nothing when they mixed currencies.
    void Add(Money amount, const std::optional<QString> &currency);
    bool Single() const { return !m_mixed; }
    std::optional<QString> Currency() const { return m_mixed ? std::nullopt : std::optional<QString>(m_code); }
    Money Amount() const { return m_mixed ? Money() : m_sum; }
    QString Text() const { return CurrencyTotalText(m_sum, Currency()); }

private:
    Money m_sum;
    QString m_code;
    bool m_any = false, m_mixed = false;
};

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
