#pragma once
// The result grid of the browsed list kinds: the rows of a list's main result with the kind's
// captions, widths and texts, and the keys Esc (leave), F2 (print, asking preview or printer),
// F11 (export) and F12 (search in the current column). What is shown and when printing or
// exporting is allowed is decided in resultgridlogic.h.
//
// A large result is shown as it is read: the grid opens on its first screen and the rest of the
// rows come in behind it, a short part at a time between the user's keys, the count read so far
// standing under the grid until the last. The keys that move in the grid work on the rows there
// are; print, export and search act on the whole list, so they first read the rest behind the
// please-wait window (Esc there leaves the grid as it was). Esc leaves the grid, the reading
// with it.
#include "reports/resultgridlogic.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAbstractTableModel;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
struct TListaData;

namespace reports {

class TGridFill;

class TListaFM : public QDialog {
    Q_OBJECT
public:
    // The grid over `rows`, a result of `data`'s kind.
    TListaFM(TListaData &data, TGridRows rows, QWidget *parent = nullptr);
    // The grid over the first rows of a result whose rest `fill` reads once the grid is shown.
    TListaFM(TListaData &data, TGridRows firstRows, std::unique_ptr<TGridFill> fill, QWidget *parent = nullptr);
    ~TListaFM() override;

    QTableView *ListaGrid;
    QPushButton *BTN_Exit, *BTN_Print, *BTN_Export, *BTN_Search;
    // "n sor beolvasva..." while the rest of the rows is read; hidden once the list is whole.
    QLabel *FillLabel;

    // The rows a screen of the grid shows at most (the first part read before it opens).
    static int FirstScreenRows();

    const QList<TGridColumn> &Columns() const { return m_columns; }
    // The rows read so far (all of them once Filling() is over).
    const TGridRows &Rows() const { return m_rows; }
    // The rest of the result is still being read.
    bool Filling() const { return m_fill != nullptr; }
    // Reads the rest of the rows at once behind the please-wait window: true once the list is
    // whole; false when Esc stopped it there (the reading goes on behind the grid later) or the
    // reading failed (said, and the grid closed).
    bool FillWhole();
    // Called once the grid stands shown on its first rows, before any further row is read.
    std::function<void(TListaFM &)> OnFirstScreen;
    // The text the grid shows in a cell (by the grid's column).
    QString CellText(int row, int column) const;
    QString SearchText() const { return m_searchText; }

    // F12: asks for a text and walks from the next row to the first whose cell in the current
    // column holds it (wrapping to the first row only from the last); the last row without a hit.
    void Search();
    // F2: unless the result counts as empty, asks preview or printer and prints the list.
    void Print();
    // F11: unless the voucher register is empty, asks for a file and writes the visible columns
    // as shown (CSV, XML or HTML by the file's extension); the events, vouchers and bank
    // statements with their lines, one row per line, as ExportList writes them.
    void Export();

    // Prints the list: the preview when `preview`, else the printer. The run driver's print
    // by default.
    std::function<void(TListaData &data, bool preview)> OnPrintList;

    // The rows the grid shows (those read so far, published a part at a time).
    int ShownRows() const { return m_shown; }

signals:
    // The last row was read: the list is whole.
    void fillFinished();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void done(int result) override;

private:
    void fillSlice();
    // Shows the rows read since the last part; ends the filling once the result is whole, and
    // on an error says it and closes the grid. False unless the list is whole.
    bool afterRead(bool ok);
    void firstScreenShown();

    TListaData &m_data;
    TGridRows m_rows;
    int m_shown = 0;
    std::unique_ptr<TGridFill> m_fill;
    QTimer *m_fillTimer = nullptr;
    bool m_firstShown = false;
    bool m_fillStarted = false;   // the reading goes on behind the grid (after its first screen)
    QList<TGridColumn> m_columns;
    QString m_searchText;
    QAbstractTableModel *m_model;
};

// Runs the main query of `data`'s kind and shows the result grid once its first screen is read
// (behind the please-wait window, Esc there stops it and no grid opens), reading the rest behind
// the grid; a failed query says why. `firstScreen` is the grid's OnFirstScreen.
void ShowListGrid(TListaData &data, QWidget *parent, const std::function<void(TListaFM &)> &firstScreen = {});

} // namespace reports
