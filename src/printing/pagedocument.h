#pragma once
// Page documents: everything the program prints is first a TDocumentPages, an ordered set of
// pages, each page a list of lines in the page-description language (one command a line,
// coordinates in 0.1 mm from the top-left corner of the page). The list printer and other
// producers append pages; the preview shows them, saves and reloads them; the document is
// printed graphically (pagerenderer.h, documentprinter.h) or as raw text on a matrix printer
// (matrixprinter.h). This class holds data only: no widgets, no printer.
#include <QList>
#include <QString>
#include <QStringList>

// Page layouts with their sizes in 0.1 mm; the names are those written into saved lists.
enum TPageLayouts { plA5 = 0, plA4 = 1, plA3 = 2, plA5L = 3, plA4L = 4, plA3L = 5, plWAC = 6 };

struct TPageSize {
    int width = 0;   // 0.1 mm
    int height = 0;  // 0.1 mm
};

TPageSize PageLayoutSize(TPageLayouts layout);
// "A5", "A4", "A3", "A5L", "A4L", "A3L", "WAC".
QString PageLayoutName(TPageLayouts layout);
// The layout named by `name` (trimmed, any case); anything else is A4.
TPageLayouts PageLayoutFromName(const QString &name);
// The three landscape forms print in landscape orientation.
bool PageLayoutIsLandscape(TPageLayouts layout);

// Rules of matrix printing (TDocumentPages::MatrixRules).
enum TMatrixRule : unsigned {
    mrDENC = 1,            // no emphasis below size 14
    mrDEDWC = 2,           // no emphasis at size 14
    mrFS14DH = 4,          // double height for every size from 13
    mrSL = 8,              // lines take part in the ordering of a page
    mrDEDHC = 16,          // no emphasis at size 15
    mrNoDoubleWidth = 32,
    mrNoDoubleHeight = 64,
};
constexpr unsigned DefaultMatrixRules = mrDENC | mrSL;
// The named rules that saved lists keep, as "DENC DEDWC FS14DH SL DEDHC" (those set, in this
// order, single blanks between).
QString MatrixRulesText(unsigned rules);
// Every named rule found anywhere in `text` is set; the others are clear.
unsigned MatrixRulesFromText(const QString &text);

// Margins in 0.1 mm.
struct TPageMargins {
    int left = 0;
    int top = 100;
    int right = 0;
    int bottom = 100;
};

class TDocumentPages {
public:
    TDocumentPages() = default;

    // Pages.
    int PageCount() const { return int(m_pages.size()); }
    // Pages at Count and above are dropped; new pages are empty.
    void SetPageCount(int Count);
    // Appends a page holding a copy of Lines.
    void AddPage(const QStringList &Lines);
    // Inserts a page before Index (0-based; at the end when Index is past it).
    void InsertPage(int Index, const QStringList &Lines);
    // Lines becomes a copy of page Index (0-based); empty when Index is outside the pages.
    void GetPage(int Index, QStringList &Lines) const;
    QStringList Page(int Index) const;
    // The stored lines of page Number (1-based) for changes in place; Number must be within
    // 1..PageCount().
    QStringList &Pages(int Number);
    const QStringList &Pages(int Number) const;
    void Clear() { m_pages.clear(); }

    void SetDocumentName(const QString &Name) { DocumentName = Name; }
    // Whole millimetres in and out; kept in 0.1 mm.
    void SetMargins(int Left, int Top, int Right, int Bottom);
    void GetMargins(int &Left, int &Top, int &Right, int &Bottom) const;

    // One flag per page: the pages PageSelection selects (all when it is blank).
    QList<bool> SelectedPages() const;
    // Copies as printed: 1..9, anything else 1.
    int EffectiveCopies() const { return Copies >= 1 && Copies <= 9 ? Copies : 1; }

    // Settings of the document, set directly by their users.
    QString DocumentName;
    QString DataType = QStringLiteral("RAW");
    QString PageSelection;          // "1-3;4;5"; blank: every page
    int Copies = 1;
    QString PrinterName;            // empty: the system's default printer
    TPageMargins Margins;
    TPageLayouts PageLayout = plA4;
    bool MatrixPrinting = false;
    bool FitToMargins = true;
    int MatrixScriptLevel = 0;      // 0: y in 0.1 mm; 1: y is a line number (matrix only)
    bool DeviceContextPrinting = false;
    unsigned MatrixRules = DefaultMatrixRules;
    int MatrixCodePage = 1;         // 0 none, 1 CWI, 2 852, 3 unchanged
    bool FormFeedPageEnd = false;
    bool FormFeedPrintEnd = false;
    // Not empty: printing writes the job into this file (a PDF, or the raw bytes of matrix
    // printing) instead of sending it to a printer.
    QString OutputFile;

private:
    QList<QStringList> m_pages;
};

// The page flags of a selection text for a document of `pageCount` pages: items cut at ";"
// (at "," when the text holds no ";"), each "a-b" (b not below a) or "n"; numbers outside the
// pages and items that are not numbers select nothing.
QList<bool> ParsePageSelection(const QString &selection, int pageCount);
