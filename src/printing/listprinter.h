#pragma once
// The list printer turns a band template (page-description lines mixed with template
// directives) and a set of values into pages of a TDocumentPages. The report engine loads the
// template of a list kind, fills the header values and section switches, then calls the list
// printer page by page and record by record; it decides itself where pages break, reading
// PagePosition (where the next row prints: YPos on a graphic page).
//
// Template directives (every other line is a page line that goes to the page after
// substitution):
//   empty, one character, or starting with ";"   dropped
//   %PAGEFEEDMONITORING%=v                        PageFeedMonitoring on unless v is "0"
//   %MATRIX_SCRIPTLEVEL%=n, %MATRIX_MAXDETAILCOUNT%=n   settings (not a number: 0)
//   %HEADERBAND%, %DETAILBAND%                    the caption and value lines of the list format
//   #DETAILBAND# .. #/DETAILBAND#                 bands captured for PrintDetail, PrintSubDetail
//   #SUBDETAILBAND# .. #/SUBDETAILBAND#           and PrintSummary, not printed with the header
//   #SUMMARYBAND# .. #/SUMMARYBAND#
//   #NAME# .. #/NAME#                             section printed only with SectionSwitches #NAME#=1
//   #NAME#  (inside a line)                       variable: the first matching value entry, else a
//                                                 field of Query, DataSet or MemoryTable
//   #NAME#[n]                                     the n-th character of the value
//   #YPOS#=+n, #YPOS#=-n, #YPOS#=n (also #XPOS#)  move or set the position; the line stays empty
//   #YPOS#, #XPOS#  (inside a line)               the position's value
//   ##NNNN##                                      language token (TListLanguages)
//
// A line that is nothing but a variable no source resolves, with no closing line after it, is
// reported (OnUnresolvedVariable, UnresolvedVariables) and dropped alone; it never swallows the
// rest of the template as an unclosed section would. Variables left in page lines are reported
// the same way.
#include "printing/listformat.h"
#include "printing/listlanguages.h"
#include "printing/matrixprinter.h"
#include "printing/pagedocument.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>

class TTolvarMemoryDataTable;
namespace mvdata { class DataSet; }

// A number after a position variable that cannot be read ends the run.
class ListPrinterError : public std::runtime_error {
public:
    explicit ListPrinterError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A row source whose fields fill #FIELD# variables: the report query or a second dataset.
class TListFieldSource {
public:
    virtual ~TListFieldSource() = default;
    virtual bool IsOpen() const = 0;
    virtual int FieldCount() const = 0;
    virtual QString FieldName(int Index) const = 0;
    // The field's text as the list shows it.
    virtual QString FieldText(int Index) const = 0;
};

// The current row of a dataset of the data layer as a field source. The columns hold values as
// the database keeps them (money as ten-thousandths, dates as "YYYY-MM-DD"), so the owner gives
// the text of such columns through Format; without it a value's plain text is used.
class TDataSetFieldSource final : public TListFieldSource {
public:
    explicit TDataSetFieldSource(const mvdata::DataSet *DataSet) : m_dataSet(DataSet) {}
    bool IsOpen() const override;
    int FieldCount() const override;
    QString FieldName(int Index) const override;
    QString FieldText(int Index) const override;

    std::function<QString(int Index, const QVariant &Value)> Format;

private:
    const mvdata::DataSet *m_dataSet;
};

class TListPrinter {
public:
    // The largest position a template can set (tenths of a millimetre: the long side of A4).
    static constexpr int PagePositionLimit = 2970;

    TListPrinter();
    TListPrinter(const TListPrinter &) = delete;
    TListPrinter &operator=(const TListPrinter &) = delete;

    // GraphicMode, and the document's matrix printing the opposite.
    void SetGraphicMode(bool Graphic);
    // Here and on the document.
    void SetMatrixScriptLevel(int Level);
    // PrinterNumber 1..count picks that printer of `Printers`; otherwise DefaultPrinter (empty
    // without printers). The document's margins are set from the whole millimetres.
    void SetPrinter(int PrinterNumber, int Left, int Top, int Right, int Bottom,
                    const QStringList &Printers, const QString &DefaultPrinter);
    // The same with the system's printers.
    void SetPrinter(int PrinterNumber, int Left, int Top, int Right, int Bottom);

    // Reads the file (UTF-8 or Windows-1250) into Template, then LoadTemplate. False, with
    // ErrorText set and nothing loaded, when the file cannot be read.
    bool LoadTemplateFromFile(const QString &FileName, TListaFormatum *ListFormat = nullptr);
    // A template is a few hundred lines: a larger file, or anything but a plain file in its
    // place (a pipe, a device, a folder), is refused unread (ErrorText says what was found).
    static constexpr qint64 MaxTemplateFileSize = 16 * 1024 * 1024;
    // Copies Lines into Template, takes the three settings lines out of it, then with a list
    // format SetListFormat.
    void LoadTemplate(const QStringList &Lines, TListaFormatum *ListFormat = nullptr);
    // Page layout A4 landscape for orientation 1, else A4; then the format's bands are expanded.
    void SetListFormat(TListaFormatum *ListFormat);

    // Starts a page: the template's language tokens translated (in place), the positions 0,
    // the page lines cleared, the template resolved with HeaderValues, the bands captured.
    void PrintHeader();
    // The band resolved with DetailValues into the page lines.
    void PrintDetail();
    void PrintSubDetail();
    void PrintSummary();
    // The page lines become the next page of the document.
    void EndPage();
    // Where on the page the next row, at YPos, prints (0.1 mm), for deciding where pages break:
    // the list's limits are read against it. A graphic page prints it at YPos. In character mode
    // the matrix printer puts every row on a line of its 4 mm grid, a row closer than that to
    // the one above it on a line of its own, so rows 3.5 mm apart take 4 mm each: the row prints
    // on the line the page's rows so far leave it. And the sheet ends at its last whole line
    // within the margins, which may stand higher than a list fills a graphic page (ListFootRoom
    // above the paper's foot): the line is given that much lower, so each limit keeps the room
    // it leaves below it for what follows.
    int PagePosition() const;
    // How far above the paper's foot the lists fill a graphic page: their limit for a row is
    // 275 mm of A4's 297 upright, 188 of 210 on its side.
    static constexpr int ListFootRoom = 220;
    void MarkLine() { MarkedLineCount = int(PageLines.size()); }
    // Deletes from the ended page Number (1-based) every line from MarkedLineCount on.
    void TruncatePage(int Number);

    // Resolves `lines` with `values` into PageLines (the bands into the given lists).
    void ResolveLines(const QStringList &lines, const QStringList &values, QStringList *summary = nullptr,
                      QStringList *subDetail = nullptr, QStringList *detail = nullptr);
    // The language tokens of a line translated through Languages and CommonLanguages.
    QString TranslateLanguageTokens(const QString &Line);

    // A list printed in one pass does not know its page total while it prints: its page texts
    // carry `Mark` in its place. From here on the page lines a value carrying the mark filled
    // are noted; ReplaceDeferred then puts the final text in place of the mark in those lines
    // of every page, and stops noting.
    void BeginDeferred(const QString &Mark);
    void ReplaceDeferred(const QString &Text);

    int XPos = 0;
    int YPos = 0;
    TListFieldSource *Query = nullptr;       // not owned
    TListFieldSource *DataSet = nullptr;     // not owned
    TTolvarMemoryDataTable *MemoryTable = nullptr;  // not owned
    bool UseQuery = true;
    bool UseDataSet = true;
    bool GraphicMode = true;
    int MatrixScriptLevel = 0;
    int MatrixMaxDetailCount = 0;
    bool PageFeedMonitoring = true;
    QStringList PageLines;
    QStringList Template;
    QStringList DetailBand;
    QStringList SubDetailBand;
    QStringList SummaryBand;
    QStringList HeaderValues;     // "#NAME#=value"
    QStringList DetailValues;     // "#NAME#=value"
    QStringList SectionSwitches;  // "#NAME#=1"
    int MarkedLineCount = 0;
    TListLanguages *Languages = nullptr;        // tokens ##0000## .. ##1000##; not owned
    TListLanguages *CommonLanguages = nullptr;  // tokens above ##1000##; not owned
    TListaFormatum *ListFormat = nullptr;       // not owned
    TDocumentPages Document;

    // Told of a language token that no language list takes.
    std::function<void(const QString &Token)> OnUnresolvedToken;
    // Told once per name of a template variable that no source resolved.
    std::function<void(const QString &Name)> OnUnresolvedVariable;
    QStringList UnresolvedVariables;
    QString ErrorText;

private:
    void applyListFormat();
    void expandBands();
    bool substituteValue(QString &line, const QStringList &values);
    bool substituteSource(QString &line, const TListFieldSource *source);
    bool substituteMemoryTable(QString &line);
    bool applyPosition(QString &line, const QString &token, int &counter);
    QSet<QString> m_reportedVariables;   // the names in UnresolvedVariables
    void reportVariables(const QString &line);
    void reportVariable(const QString &name);
    bool switchedOn(const QString &marker) const;

    mutable TMatrixGrowingPage m_matrixPage;   // PagePosition's reading of PageLines
    QString m_deferredMark;
    bool m_lineDeferred = false;   // the line being resolved took a value carrying the mark
    QList<std::pair<int, int>> m_deferredLines;   // page index, line index
};
