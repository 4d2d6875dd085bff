#pragma once
// The value grid's data without widgets: a matrix of typed values indexed [column][row], the
// grid's size with its fixed (title) rows and columns, the row and column operations, and how
// each value is shown (text and alignment).
#include "platform/money.h"

#include <QString>
#include <QVariant>
#include <QVector>

class VariantGridData {
public:
    VariantGridData(int cols = 5, int rows = 5);

    int ColCount() const { return m_cols; }
    int RowCount() const { return m_rows; }
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    // Resizing keeps the values that still fit.
    void SetColCount(int cols) { ResizeCells(cols, m_rows); }
    void SetRowCount(int rows) { ResizeCells(m_cols, rows); }
    // Fixed counts stay below the counts.
    void SetFixedCols(int n);
    void SetFixedRows(int n);
    void ResizeCells(int cols, int rows);

    // An empty value outside the grid.
    QVariant GetCell(int col, int row) const;
    // Ignored outside the grid.
    void SetCell(int col, int row, const QVariant &value);

    // Element i of a list goes to column i (elements beyond the last column are left out);
    // a single value goes to column 0.
    void SetRow(int row, const QVariant &values);
    void AddRow(const QVariant &values);
    // Row is kept within 0..RowCount; the rows from it move down; the new row starts empty.
    void InsertRow(int row, const QVariant &values);
    // Only rows 1.. below RowCount that are not fixed; returns whether a row went.
    bool DeleteRow(int row);
    bool DeleteColumn(int col);

    // Display rules.
    QString booleanTexts[2] = {QStringLiteral("Nem"), QStringLiteral("Igen")};
    bool thousandSeparators = false;
    int decimals = 0;

    struct Display {
        QString text;
        Qt::Alignment alignment;
    };
    Display CellDisplay(int col, int row) const;
    Display ValueDisplay(const QVariant &value) const;

    // A number with its whole part grouped by three with blanks and `decimals` decimals after a
    // ',' (cut, not rounded); a value between -1 and 0 keeps its minus sign.
    QString FormatNumber(double value) const;
    // The same for an exact amount.
    QString FormatMoney(Money value) const;

private:
    int m_cols = 0;
    int m_rows = 0;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    QVector<QVector<QVariant>> m_cells;   // [col][row]
};

// Money kept in a cell.
inline QVariant MoneyVariant(Money m) { return QVariant::fromValue(m); }
bool IsMoneyVariant(const QVariant &v);
