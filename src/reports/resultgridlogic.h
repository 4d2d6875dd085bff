#pragma once
// The result grid of the browsed list kinds, without widgets: each kind's column set-up
// (caption, width in characters, alignment, visibility, display format and the text a stored
// value is shown as), the rows of a result held for the grid, the F12 search walk, and which
// results may be printed or exported.
#include "platform/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace mvdata { class DataSet; }
namespace schema { enum class FieldType; }
struct TListaData;

namespace reports {

// How a stored value is shown when it is not shown as it is.
enum class TGridText {
    AsStored,
    IndentedAccount,   // sub-accounts stand further right
    AccountKind,       // the account kind's name
    YesNo,             // "Igen" / "Nem"
    TaxNumber,         // "12345678-9-12"
    Sign,              // "+" / "-"
    ReceiptPayment,    // "Bevétel" / "Kiadás"
    Reversal,          // "Stornó" or empty
    ManualGenerated,   // "Automata" / "Kézi"
    PlainAmount,       // the amount without suffix
    CurrencyAmount,    // the amount with the row's currency
    Amount             // the amount; " Ft" after it in the voucher register
};

// The display format of a number column.
enum class TGridFormat {
    None,
    Days,              // "#0 nap"
    Whole,             // "###,##0"
    TwoDecimals,       // "###,###,##0.00"
    UpToFour,          // "###,###,##0.####"
    UpToFourCurrency,  // "###,###,##0.00## " and the first row's currency code: a currency amount
                       // with the currency's two decimals (a whole euro is "1,00 EUR")
    UpToFourForint,    // "###,###,##0.#### Ft"
    Percent            // "#0.##%"
};

enum class TGridAlign { Own, Right, Centre };

struct TGridColumn {
    QString field;
    QString caption;
    int width = 10;    // characters
    TGridAlign align = TGridAlign::Own;
    bool visible = true;
    TGridFormat format = TGridFormat::None;
    TGridText text = TGridText::AsStored;
};

// The stored type of a result's field by its name, from the program's table list (String for
// a name no table has).
schema::FieldType StoredFieldType(const QString &field);

// The set-up of a kind's main result (`detail` false) or of its detail lines; empty for a kind
// without one.
QList<TGridColumn> GridColumnSetup(int kind, bool detail = false);

// The grid's columns for a result with `fieldNames`: the result's fields in their order, each
// with its set-up; a field without one keeps its name as caption. A set-up field the result
// lacks is skipped.
QList<TGridColumn> GridColumnsFor(int kind, const QStringList &fieldNames, bool detail = false);

// The rows of a result held for the grid, read once from the dataset's first row.
struct TGridRows {
    QStringList fields;
    QVector<QVector<QVariant>> rows;

    int fieldIndex(const QString &name) const;
    QVariant value(int row, const QString &name) const;
};
TGridRows ReadGridRows(mvdata::DataSet &data);

// What a cell's text depends on besides its value.
struct TGridContext {
    int kind = 0;
    QString rowCurrency;        // DEVIZANEM of the row
    QString firstRowCurrency;   // DEVIZANEM of the result's first row
    bool hideDebitTotals = false, hideCreditTotals = false;
};

// The context of a list's grid (its kind and the totals its parameters hide) ...
TGridContext GridContextOf(const ::TListaData &data);
// ... and of one of its rows (the row's and the first row's currency added).
TGridContext GridRowContext(TGridContext list, const TGridRows &rows, int row);

// The text a cell shows.
QString GridCellText(const TGridColumn &column, const QVariant &value, const TGridContext &context);

// The value a cell is exported as: amounts as numbers (a Money value); with `plain` (XML) the stored value, dates as dates and flags as flags;
// otherwise the text the cell shows.
QVariant GridExportValue(const TGridColumn &column, const QVariant &value, const TGridContext &context, bool plain);

// The amount text of a money value with `decimals` fixed digits and up to `optional` more
// (trailing zeros of those dropped), thousands grouped with "." and "," before the fraction.
QString FormatMoneyDigits(Money value, int decimals, int optional);

// Whether the grid of a kind also exports as a workbook (the cash lists, in their own layout).
bool GridHasWorkbook(int kind);

// Whether the grid's result counts as empty for printing and export: no row, or in the
// voucher register a single row without a year (an aggregate of nothing). The cash report is
// printed even from an empty grid.
bool GridResultEmpty(int kind, const TGridRows &rows);
bool GridMayPrint(int kind, const TGridRows &rows);
bool GridMayExport(int kind, const TGridRows &rows);

// The grid window's width for the VAT-types list: the visible columns' characters times the
// width of "0", plus the frame.
int GridFormWidth(const QList<TGridColumn> &columns, int zeroWidth);

} // namespace reports
