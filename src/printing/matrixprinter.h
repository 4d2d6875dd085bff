#pragma once
// Raw text printing on dot-matrix printers (Epson ESC/P control codes). TMatrixPrinter keeps
// the print head's state (position in millimetres, pitch and modes), turns positions into line
// feeds, carriage returns and blanks, transliterates the Hungarian accented letters for the
// printer's code page and collects the bytes of each page. RenderMatrixPage reads a page of
// the page-description language into the items a matrix printer can print (texts and
// horizontal lines), orders them and snaps them to the 4 mm line grid. Delivering the bytes
// (a raw print job or a file) is documentprinter.h's.
#include "printing/pagedocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <vector>

enum TPrinterControls {
    pcNone, pcFF, pcLF, pcCR, pc10Pitch, pc12Pitch, pcProportionalON, pcProportionalOFF,
    pcCondensedON, pcCondensedOFF, pcDoubleWidthON, pcDoubleWidthOFF, pcDoubleHeightON,
    pcDoubleHeightOFF, pcEmphasizedON, pcEmphasizedOFF, pcDoubleStrikeON, pcDoubleStrikeOFF,
    pcItalicON, pcItalicOFF, pcUnderlineON, pcUnderlineOFF, pc4mmLineSpacing,
};

// One printable item of a matrix page.
struct TPrintSor {
    int alignment = 0;      // 0 left, 1 right, 2 centre, 3 decimal
    unsigned fontStyle = 0; // TFontStyle bits
    int fontSize = 10;      // points
    int x = 0;              // 0.1 mm
    int y = 0;              // 0.1 mm; a line number at script level 1
    int width = 0;          // MTEXT width (0.1 mm) or a line's length
    QString text;
    bool line = false;
    QList<TPrinterControls> controls;
};

class TMatrixPrinter {
public:
    TMatrixPrinter();

    int CodePage = 1;       // 0 none, 1 CWI, 2 852, 3 unchanged
    QString DocumentName = QStringLiteral("Szöveges nyomtatás");
    bool BlankForNbsp = true;

    // Margins in millimetres, copied from the document before a page is laid out.
    int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;

    // The bytes of a control.
    static QByteArray ControlCode(TPrinterControls control);
    // The integer value of the trimmed text, or Default.
    static int ParseNumber(const QString &text, int Default);

    // Empties the page buffer and resets the position counters.
    void StartPage();
    // The page's bytes, ended by two zero bytes.
    QByteArray EndPage();
    const QByteArray &PageBytes() const { return m_buffer; }

    // Appends text: the letters are transliterated for CodePage; every printable byte moves
    // the head one character right; ESC sequences of the control table pass unchanged.
    void Write(const QString &Text);
    void WriteControl(TPrinterControls control) { m_buffer += ControlCode(control); }

    void SetCondensed(bool on, bool force = false);
    void SetDoubleWidth(bool on, bool force = false);
    void SetDoubleHeight(bool on, bool force = false);
    void SetUnderline(bool on, bool force = false);
    void SetEmphasized(bool on, bool force = false);
    void SetPitch(int pitch, bool force = false);

    void LineFeed();
    void CarriageReturn();
    void Space() { Write(QStringLiteral(" ")); }
    void TopOfPage();

    // Alignment as TPrintSor; WidthMm > 0 cuts the text to as many characters as fit.
    void PrintAt(int Alignment, const QString &Text, double WidthMm, double YMm, double XMm);
    void PrintAtLine(int Line, int Alignment, int WidthChars, const QString &Text, double XMm);

    void SetLineHeight(double mm) { m_lineHeight = mm; }
    double X() const { return m_x; }
    double Y() const { return m_y; }
    int Column() const { return m_column; }
    int LineNumber() const { return m_line; }
    double CharWidth() const { return m_charWidth; }
    bool Condensed() const { return m_condensed; }
    bool DoubleHeight() const { return m_doubleHeight; }
    bool DoubleWidth() const { return m_doubleWidth; }

private:
    void updateWidth();
    QByteArray encode(const QString &text) const;
    void position(int Alignment, const QString &Text, double XMm);
    void writeCut(const QString &Text, int maxChars);

    QByteArray m_buffer;
    double m_x = 0, m_y = 0;
    double m_lineHeight = 25.4 / 6;
    int m_column = 1, m_line = 1;
    int m_pitch = 10;
    double m_charWidth = 2.55;
    bool m_condensed = false, m_emphasized = false, m_underline = false;
    bool m_doubleWidth = false, m_doubleHeight = false;
    int m_leftOrigin = 0, m_topOrigin = 0;
};

// Reads page lines into matrix items one by one, keeping the font a SETFONT line sets for the
// texts after it.
class TMatrixItemReader {
public:
    explicit TMatrixItemReader(unsigned Rules) : m_rules(Rules) {}
    // Appends the item of a text or horizontal line; a printer control goes to the last item.
    void Read(const QString &Line, QList<TPrintSor> &Items);

private:
    unsigned m_rules;
    int m_size = 10;
    unsigned m_style = 0;
};

// Reads a page into matrix items.
QList<TPrintSor> ReadMatrixItems(const QStringList &Lines, unsigned Rules);

// The width (mm) of a character of a text of `FontSize` points as the printer prints it: sizes
// below 11 condensed, 13 and above double width unless 15 or the rules say no, else 10 pitch.
double MatrixCharacterWidth(int FontSize, unsigned Rules);

// A text is printed in the columns its cell has on its line: a left-aligned text that would run
// into the next text of its line (one starting right of it) is cut to the whole characters that
// end a character before that text begins. Blank texts and the others are left as they are (a
// figure is never cut).
void CutMatrixTextsToTheirCells(QList<TPrintSor *> Line, unsigned Rules);

// The grid line (of 4 mm, from the top of the page) of each text row of a page, a row being the
// texts of one y. A row takes the line its y falls on, never one above a row before it; where a
// text of it would print over a text of a row at least 2 mm above it already on that line, the
// row goes to the next line that has room, and the rows after it follow. Rows that stand apart
// on the page (a template's rows 3.5 mm apart) so never print over each other, while texts of
// rows that stand side by side keep sharing their line. The texts may come in any order and
// the page may grow: rows are laid out when asked, again from the top only when a text joins a
// row above one laid out.
class TMatrixRowLayout {
public:
    explicit TMatrixRowLayout(unsigned Rules) : m_rules(Rules) {}
    void Clear();
    // A text joins the row of its y; horizontal lines and blank texts take no line.
    void Add(const TPrintSor &Item);
    // Row y -> its line.
    const std::map<int, int> &Lines();
    // The line that a row at `y`, following the rows above it, takes at the lowest: a row above
    // it on its line, far enough to be a row of its own, is taken to stand in its way.
    int NextRowLine(int y);

private:
    struct TextSpan {
        double from = 0, to = 0;   // mm
    };
    struct Placed {
        TextSpan span;
        int y = 0;
    };
    TextSpan span(const TPrintSor &item) const;
    void restart();
    // Lays out the rows not yet laid out above `below`.
    void layOut(int below);

    unsigned m_rules;
    std::map<int, std::vector<TPrintSor>> m_rows;   // y -> its texts
    std::map<int, std::vector<Placed>> m_taken;   // line -> the texts on it
    std::map<int, int> m_lines;                   // the rows laid out
    int m_last = 0;
};

// The rows of a page as the matrix printer will lay them out, read while the page grows (a list
// deciding where its pages break): each line is read once.
class TMatrixGrowingPage {
public:
    // Reads the lines of `Lines` after those read before; a page of other rules, or shorter
    // than what was read, is read from its start.
    void Read(const TDocumentPages &Document, const QStringList &Lines);
    void Clear();
    // The grid position (0.1 mm below the top margin) of the line a row at `y` printed next takes.
    int NextRowPosition(int y);

private:
    unsigned m_rules = 0;
    qsizetype m_read = 0;
    TMatrixItemReader m_reader{0};
    TMatrixRowLayout m_layout{0};
};

// Whether an item stands off the page, where nothing is printed.
bool MatrixItemOffPage(const TDocumentPages &document, const TPrintSor &item);
// The grid position (0.1 mm below the top margin) of the sheet's last whole line within its
// margins.
int MatrixSheetFoot(const TDocumentPages &document);
// Orders items by y, then x; line items move forward only with the SL rule.
void OrderMatrixItems(QList<TPrintSor> &Items, unsigned Rules);
// Lays out one page and writes it into `printer` (the caller has started the page; it sends
// the form feed and ends the page). Rules, script level and margins come from `document`.
void RenderMatrixPage(const TDocumentPages &document, const QStringList &Lines, TMatrixPrinter &printer);
// The bytes of the selected pages of `document` as one raw job: per page the laid-out page,
// a form feed and the page end. `stop` (when given) is asked before each page with the count
// of pages done and the count selected; true stops the job and gives an empty one.
QByteArray MatrixJobBytes(const TDocumentPages &document, const std::function<bool(int done, int total)> &stop = {});
// Code page from the setting Kodtabla: "852" 2, "CWI" 1, anything else 0.
int MatrixCodePageOfSetting(const QString &kodtabla);
