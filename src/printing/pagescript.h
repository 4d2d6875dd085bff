#pragma once
// Reading the page-description language: one command a line, "NAME = arg; arg; ...".
// Both interpreters (the graphic one in pagerenderer.h and the matrix one in matrixprinter.h)
// split lines here; each reads the arguments by its own rules (a missing or unreadable number
// is -1 for the graphic reading and 0 for the matrix reading).
#include <QString>
#include <QStringList>

enum class TPageCommand {
    None,   // comment, empty line, line without "=", unknown name
    SetFont,
    SetFontStyle,
    Text,
    MText,
    TextAfter,
    Replace,
    Line,
    MPLine,
    Rect,
    Ellipse,
    PenStyle,
    PenColor,
    FontColor,
    BrushColor,
    PrinterControl,
    Image,
};

struct TPageLine {
    TPageCommand command = TPageCommand::None;
    QString args;   // what follows the first "=", trimmed
};

// True when every character is plain ASCII (every line the program writes itself): such words
// are compared without regard to case in place, with no upper-cased copy.
bool IsAsciiText(QStringView text);

// The command of `line` (trimmed; names compared without regard to case).
TPageLine ParsePageLine(const QString &line);
TPageCommand PageCommandFromName(const QString &name);

// Longest text the graphic reading keeps after each argument it takes.
constexpr int MaxScriptArgumentLength = 255;

// The graphic reading of a command's arguments. Each step takes the text before the next ";";
// what is left at the end (the text argument) is cut to MaxScriptArgumentLength characters and
// trimmed.
class TGraphicArgs {
public:
    explicit TGraphicArgs(const QString &args);
    // The integer before the next ";"; -1 when no ";" follows or the text is not an integer
    // (the text is consumed all the same when a ";" follows).
    int number();
    // The trimmed text before the next ";" (consumed), or an empty text when none follows.
    QString word() { return wordView().toString(); }
    // The same as a view into the arguments, valid while this object lives.
    QStringView wordView();
    bool hasSeparator() const { return m_rest.contains(QLatin1Char(';')); }
    int separatorCount() const { return int(m_rest.count(QLatin1Char(';'))); }
    // What is left, at most MaxScriptArgumentLength characters, trimmed.
    QString rest() const;

private:
    // Every text line of every page is read here, so the arguments are taken as views into
    // the line, not as copies of what is left.
    QString m_args;
    QStringView m_rest;   // into m_args
};

// A number as the matrix reading takes it: the trimmed text, 0 (or `def`) when it is empty or
// not an integer.
int ParseScriptNumber(const QString &text, int def = 0);

// The matrix reading's arguments: `args` cut at every ";", each piece trimmed; `count` pieces at
// most, the last holding the rest of the line as written (its ";" kept).
QStringList SplitScriptArgs(const QString &args, int count);

// A colour argument: decimal, or hexadecimal after "$"; a trailing ";" ignored. 1 (the value
// that leaves a colour unchanged) when it cannot be read. Low byte red, then green, then blue.
int ParseScriptColor(const QString &arg);

// Text styles of SETFONT and SETFONTSTYLE (the byte the matrix items keep).
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Union of BOLD, ITALIC, UNDERLINE and STRIKEOUT found anywhere in `text` (upper-cased).
unsigned ParseFontStyles(const QString &text);
// True when NORMAL occurs in `text` (upper-cased).
bool HasNormalStyle(const QString &text);

// The lines of a text read from a file (CR LF, LF or CR line ends); a final line end adds no
// empty line.
QStringList SplitTextLines(const QString &text);

// Applies the REPLACE lines of a page to a working copy of it: each REPLACE rewrites the later
// lines that contain its upper-cased search text (mode ALL: every such line; any other mode the
// first one). The page itself is not changed. A line the replacements would make longer than
// ReplacedLineLimit characters is cut there: no page line is wider than that, and REPLACE lines
// that feed each other cannot double a page's text without end.
constexpr int ReplacedLineLimit = 4096;
// The length `text` would have with every `search` (from the left, not overlapping) replaced by
// a text of `replacementSize` characters; once that passes `limit`, limit + 1 (the walk stops
// there).
qsizetype ReplacedLength(const QString &text, const QString &search, qsizetype replacementSize, qsizetype limit);
QStringList ApplyReplaceCommands(const QStringList &page);
