#pragma once
// An Excel workbook (.xlsx) built sheet by sheet and row by row, without widgets and without
// any spreadsheet program: typed cells (numbers stay numbers with their number format, dates
// stay dates, texts are text cells), the list styles (header, data, totals, titles), column
// widths, merged title ranges, bottom borders and SUM formulas.
//
// Rows are streamed to disk as they are written, so a sheet's rows must be written in
// ascending order (cells of one row in any order). The library opens the files it writes by
// name: its temporary files lie in a private folder of the program's outside the data root, and
// the workbook is written, at the save, straight into the one save's work file beside the target
// (made through the target folder's handle, never through a link, and reached by a name that
// leads to that open file alone); it takes the target's name only when it is complete: a
// failed or abandoned workbook leaves no partial file behind (an older file of that name stays
// as it was).
#include "platform/money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// The cell looks of the lists. Header: Arial 10 bold; Data: Arial 10; Total: Arial 10 bold
// blue; Title: Arial 14 bold centred (Times New Roman with TitleSerif); Subtitle: 12 bold
// centred; Bold: Arial 10 bold.
enum class TXlsxStyle { Data, Header, Total, Title, Subtitle, Bold };

// The horizontal alignment of a cell; Default leaves Excel's own (numbers right, text left).
enum class TXlsxAlign { Default, Left, Right, Center };

class TXlsxWorkbook {
public:
    explicit TXlsxWorkbook(const QString &fileName);
    ~TXlsxWorkbook();
    TXlsxWorkbook(const TXlsxWorkbook &) = delete;
    TXlsxWorkbook &operator=(const TXlsxWorkbook &) = delete;

    // Whether the workbook could be started (the target folder is writable); ErrorText says why not.
    bool IsOpen() const;
    QString ErrorText() const { return m_error; }

    // What one sheet can hold: rows, columns, and characters in one cell.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxCellText = 32767;
    // Whether a cell went past those limits: the cell was not written, the workbook will not be
    // saved, and ErrorText says which limit; the rows still to come need not be gathered.
    bool Overflowed() const { return !m_overflow.isEmpty(); }

    // Money cells with four decimals instead of two.
    bool FourDecimals = false;
    // Titles in Times New Roman (the trial balance's).
    bool TitleSerif = false;

    // Adds a sheet and makes it the one written to; names are cut to Excel's 31 characters and
    // characters Excel refuses in them are replaced. False when the sheet cannot be added.
    bool AddSheet(const QString &name);
    int SheetCount() const { return m_sheetCount; }

    // Cells, with 0-based row and column.
    void SetText(int row, int col, const QString &text, TXlsxStyle style = TXlsxStyle::Data, TXlsxAlign align = TXlsxAlign::Default);
    void SetInteger(int row, int col, qint64 value, TXlsxStyle style = TXlsxStyle::Data, TXlsxAlign align = TXlsxAlign::Default);
    void SetFloat(int row, int col, double value, TXlsxStyle style = TXlsxStyle::Data, TXlsxAlign align = TXlsxAlign::Default);
    // A money cell: the amount as a number with the money format, followed by " <currency>"
    // in the format when a currency is given.
    void SetMoney(int row, int col, Money value, const QString &currency = QString(), TXlsxStyle style = TXlsxStyle::Data,
                  TXlsxAlign align = TXlsxAlign::Default);
    // A date cell (a date value with the list's date format); an invalid date leaves the cell blank.
    void SetDate(int row, int col, const QDate &date, TXlsxStyle style = TXlsxStyle::Data);
    // A formula ("=SUM(C6:C9)") whose result is shown with the money format (and currency).
    // `result` is stored with it as its computed value, so a reader that does not recalculate
    // shows the total too.
    void SetMoneyFormula(int row, int col, const QString &formula, Money result, const QString &currency = QString(),
                         TXlsxStyle style = TXlsxStyle::Total);
    // Merges the columns of one row into one cell holding the text.
    void MergeText(int row, int firstCol, int lastCol, const QString &text, TXlsxStyle style);
    // A medium (or thin) line under the cells of a row from firstCol to lastCol, which must
    // already hold their values (empty cells get a blank cell with the line).
    void BottomBorder(int row, int firstCol, int lastCol, bool medium = true);
    // Column width in Excel's character units.
    void SetColumnWidth(int col, double width);
    // The sheet's left and right page margins in inches.
    void SetMargins(double left, double right);

    // The user's stop: asked at every row the book is given and, while Save writes the file,
    // every few milliseconds. Once it answers true the book is stopped: later cells are dropped,
    // Save writes nothing (false, Stopped()), and no file is left.
    void SetCancelled(std::function<bool()> cancelled);
    bool Stopped() const;

    // Writes the workbook and renames it over the target, with the permissions any new file of
    // the program gets (those the file-creation mask leaves: readable by the user's group as a
    // rule); false with ErrorText when anything failed or a cell overflowed (the temporary file
    // is then removed).
    // The workbook is closed either way.
    bool Save();
    // Abandons the workbook: nothing is written, no file is left. The library's own closing of
    // an abandoned book goes on beside the caller, into no file.
    void Discard();
    // Waits until every abandoned book's closing has ended (done at the program's end too).
    static void WaitForAbandoned();
    // Called on the closing thread as the library begins to write a saved book's file (with a
    // stop set): the tests hold the closing there to stop it in that phase.
    static std::function<void()> &ClosingBegins();

    // "A1" addresses: column letters A..Z, AA.. then the 1-based row; a range "A1:C4".
    static QString CellAddress(int row, int col);
    static QString RangeAddress(int firstRow, int firstCol, int lastRow, int lastCol);

private:
    // Whether the sheet can hold a cell at row, col (with `text`, when it is a text); the first
    // cell it cannot hold is remembered as the overflow.
    bool fits(int row, int col, const QString *text = nullptr);

    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_target;
    QString m_error;
    QString m_overflow;
    int m_sheetCount = 0;
};
