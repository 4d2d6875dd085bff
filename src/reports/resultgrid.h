#pragma once
// The result grid of the browsed list kinds: the rows of a list's main result with the kind's
// captions, widths and texts, and the keys Esc (leave), F2 (print, asking preview or printer),
// F11 (export) and F12 (search in the current column). What is shown and when printing or
// exporting is allowed is decided in resultgridlogic.h.
#include "reports/resultgridlogic.h"

#include <QDialog>

#include <functional>

class QAbstractTableModel;
class QPushButton;
class QTableView;
struct TListaData;

namespace reports {

class TListaFM : public QDialog {
    Q_OBJECT
public:
    // The grid over `rows`, a result of `data`'s kind.
    TListaFM(TListaData &data, TGridRows rows, QWidget *parent = nullptr);
    ~TListaFM() override;

    QTableView *ListaGrid;
    QPushButton *BTN_Exit, *BTN_Print, *BTN_Export, *BTN_Search;

    const QList<TGridColumn> &Columns() const { return m_columns; }
    const TGridRows &Rows() const { return m_rows; }
    // The text the grid shows in a cell (by the grid's column).
    QString CellText(int row, int column) const;
    QString SearchText() const { return m_searchText; }

    // F12: asks for a text and walks from the next row to the first whose cell in the current
    // column holds it (wrapping to the first row only from the last); the last row without a hit.
    void Search();
    // F2: unless the result counts as empty, asks preview or printer and prints the list.
    void Print();
    // F11: unless the voucher register is empty, asks for a file and writes the visible columns
    // as shown (CSV, XML or HTML by the file's extension).
    void Export();

    // Prints the list: the preview when `preview`, else the printer. The run driver's print
    // by default.
    std::function<void(TListaData &data, bool preview)> OnPrintList;

private:
    TListaData &m_data;
    TGridRows m_rows;
    QList<TGridColumn> m_columns;
    QString m_searchText;
    QAbstractTableModel *m_model;
};

// Runs the queries of `data`'s kind and shows the result grid; a failed query says why.
void ShowListGrid(TListaData &data, QWidget *parent);

} // namespace reports
