#pragma once
// The column layout of a list: which columns a list prints, in which order, with which caption,
// width, alignment and row, and whether the list is landscape. The report engine owns one per
// run; the list designer frame edits it in place and the list printer expands it into header
// and detail lines, filling in each column's print position.
#include <QList>
#include <QString>

// One column of a list layout.
struct TListaOszlop {
    static constexpr int MaxFieldLength = 50;
    static constexpr int MaxCaptionLength = 30;
    enum Alignment : quint8 { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    int FieldNo = 0;
    QString FieldName;   // at most 50
    QString TableName;   // at most 50
    QString Caption;     // at most 30
    int Width = 30;      // mm
    quint8 Align = AlignLeft;
    int Line = 1;        // 1-based row of the column in a layout of several rows
    // x in 0.1 mm given by the list printer: the left edge of a left-aligned column, the right
    // edge of a right-aligned one, the centre of a centred one.
    int PrintPosition = 0;
};

struct TListaFormatum {
    int Orientation = 0;   // LAPHELYZET: 1 landscape A4, 0 portrait
    int ColumnGap = 30;    // between header columns, 0.1 mm
    QList<TListaOszlop> Columns;   // the visible columns in print order

    // Index of the first column whose field name equals FieldName exactly; -1 when none.
    int ColumnIndex(const QString &FieldName) const
    {
        for (int i = 0; i < Columns.size(); ++i)
            if (Columns[i].FieldName == FieldName) return i;
        return -1;
    }
    // The highest row number among the columns (0 without columns).
    int RowCount() const
    {
        int rows = 0;
        for (const TListaOszlop &c : Columns) rows = qMax(rows, c.Line);
        return rows;
    }
};
