#pragma once
// TVariantGrid: the program's grid of typed cell values. Every cell holds one value and is
// drawn from it: numbers right-aligned (grouped by thousands with a fixed number of decimals
// when asked; money always so), dates and Booleans centred, texts left-aligned, Booleans as
// "Igen"/"Nem" or the texts set. Cells are addressed [column, row] over the whole grid; the
// fixed (title) rows and columns are shown as the view's headers.
#include "controls/gridcells.h"

#include <QTableView>
#include <functional>

class VariantGridModel;

class TVariantGrid : public QTableView {
    Q_OBJECT
public:
    explicit TVariantGrid(QWidget *parent = nullptr);
    ~TVariantGrid() override;

    int ColCount() const { return m_data.ColCount(); }
    int RowCount() const { return m_data.RowCount(); }
    int FixedCols() const { return m_data.FixedCols(); }
    int FixedRows() const { return m_data.FixedRows(); }
    void SetColCount(int cols) { ResizeCells(cols, RowCount()); }
    void SetRowCount(int rows) { ResizeCells(ColCount(), rows); }
    void SetFixedCols(int n);
    void SetFixedRows(int n);
    void ResizeCells(int cols, int rows);

    QVariant GetCell(int col, int row) const { return m_data.GetCell(col, row); }
    void SetCell(int col, int row, const QVariant &value);
    QString GetBooleanText(int index) const { return m_data.booleanTexts[index ? 1 : 0]; }
    void SetBooleanText(int index, const QString &text);

    bool VerticalCenter() const { return m_verticalCenter; }
    void SetVerticalCenter(bool on);
    bool TitleCenter() const { return m_titleCenter; }
    void SetTitleCenter(bool on);
    bool ThousandSeparators() const { return m_data.thousandSeparators; }
    void SetThousandSeparators(bool on);
    int Decimals() const { return m_data.decimals; }
    void SetDecimals(int decimals);

    void SetRow(int row, const QVariant &values);
    void AddRow(const QVariant &values);
    void InsertRow(int row, const QVariant &values);
    void DeleteRow(int row);
    void DeleteColumn(int col);
    QString FormatNumber(double value) const { return m_data.FormatNumber(value); }

    // The current cell, in grid coordinates.
    int Row() const;
    int Col() const;
    void SetCurrentCell(int col, int row);
    // Whole rows are selected instead of cells.
    void SetRowSelect(bool on);
    // Cells (not the fixed ones) can be edited in place.
    void SetEditing(bool on);
    bool Editing() const { return m_editing; }
    void SetColWidth(int col, int width);
    int ColWidth(int col) const;
    void SetDefaultRowHeight(int height);
    // Shows the last row.
    void ScrollToLastRow();

    // Call when the form has set the grid up: raises OnCreate.
    void Loaded();

    // The text shown for a cell and how it is aligned.
    VariantGridData::Display CellDisplay(int col, int row) const
    {
        VariantGridData::Display d = m_data.CellDisplay(col, row);
        if (OnGetCellAlignment) OnGetCellAlignment(col, row, d.alignment);
        return d;
    }
    const VariantGridData &Data() const { return m_data; }

    std::function<void()> OnCreate;
    // May change how a cell's text is aligned (an amount the form shows as text).
    std::function<void(int col, int row, Qt::Alignment &alignment)> OnGetCellAlignment;
    // May refuse a cell as the current one.
    std::function<void(int col, int row, bool &canSelect)> OnSelectCell;
    // May change the cell's background (and text colour) before it is drawn.
    std::function<void(int col, int row, const QRect &rect, bool selected, QBrush &brush, QColor &textColor)> OnDrawCell;
    // In-place editing: the text offered to the editor, the input mask of the editor (Qt's mask
    // syntax) and the text typed. Without OnSetEditText the typed text is stored as the value.
    std::function<void(int col, int row, QString &text)> OnGetEditText;
    std::function<void(int col, int row, QString &mask)> OnGetEditMask;
    std::function<void(int col, int row, const QString &text)> OnSetEditText;

    // The editor's input mask of a cell; empty when the event gives none or fails.
    QString GetEditMask(int col, int row) const;

    // The title of the fixed corner (where the fixed rows meet the fixed columns), drawn in
    // the view's corner: the texts of the corner cells.
    QString CornerTitle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class VariantGridModel;
    friend class VariantGridDelegate;
    void structureChanged();
    void cellChanged(int col, int row);
    void currentCellChanged(const QModelIndex &current, const QModelIndex &previous);
    QModelIndex indexOf(int col, int row) const;

    VariantGridData m_data;
    VariantGridModel *m_model;
    bool m_verticalCenter = true;
    bool m_titleCenter = true;
    bool m_editing = false;
    bool m_revertingSelection = false;
    QVector<int> m_fixedColWidths;
    QWidget *m_corner = nullptr;
};
