#include "printing/matrixprinter.h"

#include "printing/pagescript.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

const char *const ControlBytes[] = {
    "\x00", "\x0C", "\x0A", "\x0D", "\x1B\x50", "\x1B\x4D", "\x1B\x70\x01", "\x1B\x70\x00",
    "\x0F", "\x12", "\x1B\x57\x01", "\x1B\x57\x00", "\x1B\x77\x01", "\x1B\x77\x00", "\x1B\x45",
    "\x1B\x46", "\x1B\x47", "\x1B\x48", "\x1B\x34", "\x1B\x35", "\x1B\x2D\x01", "\x1B\x2D\x00",
    "\x1B\x33\x22",
};
constexpr int ControlLengths[] = {1, 1, 1, 1, 2, 2, 3, 3, 1, 1, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 3};
constexpr int ControlCount = int(sizeof(ControlLengths) / sizeof(ControlLengths[0]));

// The letters that are transliterated, and their bytes per code page.
const QString Accented = QStringLiteral("áéöüóőúűíÁÉÖÜÓŐÚŰÍ");
constexpr unsigned char CwiBytes[18] = {0xA0, 0x82, 0x94, 0x81, 0xA2, 0x93, 0xA3, 0x96, 0xA1,
                                        0x8F, 0x90, 0x99, 0x9A, 0x95, 0x99, 0x97, 0x9A, 0x8D};
constexpr unsigned char Cp852Bytes[18] = {0xA0, 0x82, 0x94, 0x81, 0xA2, 0x8B, 0xA3, 0xFB, 0xA1,
                                          0xB5, 0x90, 0x99, 0x9A, 0xE0, 0x8A, 0xE9, 0xEB, 0xD6};

constexpr double LineGrid = 4.0;  // mm

// Blanks of an underlined run that stands for a horizontal line.
QString lineBlanks(int length, int x, bool endOfLineRule)
{
    int n = int(std::lround(length / 10.0 / 2.55));
    if (n > 80)
        n = 80;
    if (endOfLineRule) {
        const double q = ((x + length) / 10.0 + 6) / 2.55;
        if (q > 80)
            n = int(160 - q);
    }
    return QString(qMax(n, 0), QLatin1Char(' '));
}

void lineToText(TPrintSor &item, bool endOfLineRule)
{
    item.text = lineBlanks(item.width, item.x, endOfLineRule);
    item.line = false;
    item.fontSize = 12;
    item.alignment = 0;
    item.fontStyle = fsUnderline;
    item.width = 0;
}

// How far left of its place (mm) a text of `width` mm characters starts for its alignment (as
// TPrintSor): right by its length, centre by half, decimal to its first "," (else ".") less two.
double alignmentShift(int alignment, const QString &text, double width)
{
    const int length = int(text.size());
    switch (alignment) {
    case 1: return length * width;
    case 2: return length * width / 2;
    case 3: {
        int p = int(text.indexOf(QLatin1Char(','))) + 1;
        if (p == 0)
            p = int(text.indexOf(QLatin1Char('.'))) + 1;
        return p > 0 ? (p - 2) * width : length * width;
    }
    default: return 0;
    }
}

// Rows of a page closer than this (0.1 mm) are one row of it: on paper too their texts stand
// in each other's way, and the printer prints them together (a text left of the head returns
// the carriage and prints over the row).
constexpr int SameRowDistance = 20;

} // namespace

double MatrixCharacterWidth(int FontSize, unsigned Rules)
{
    if (FontSize < 11)
        return 1.52;
    if (FontSize >= 13 && FontSize != 15 && !(Rules & mrNoDoubleWidth))
        return 5.1;
    return 2.55;
}

namespace {

// Where a text prints across its line, in millimetres: at the width of a character in the mode
// its size prints in, moved left for its alignment as the printer moves it, as long as what is
// written (an MTEXT cut to its width).
std::pair<double, double> textSpan(const TPrintSor &item, unsigned rules)
{
    const double width = MatrixCharacterWidth(item.fontSize, rules);
    int written = int(item.text.size());
    if (item.width > 0)
        written = std::min(written, int(std::lround(item.width / 10.0 / width)));
    const double x = item.x / 10.0 - alignmentShift(item.alignment, item.text, width);
    return {x, x + written * width};
}

bool printsText(const TPrintSor &item)
{
    return !item.line && !item.text.trimmed().isEmpty();
}

} // namespace

void CutMatrixTextsToTheirCells(QList<TPrintSor *> Line, unsigned Rules)
{
    Line.removeIf([](const TPrintSor *item) { return !printsText(*item); });
    for (TPrintSor *item : std::as_const(Line)) {
        if (item->alignment != 0)
            continue;
        const auto [from, to] = textSpan(*item, Rules);
        double next = to;
        for (const TPrintSor *other : std::as_const(Line)) {
            const double start = textSpan(*other, Rules).first;
            if (other != item && start > from + 0.01)
                next = std::min(next, start);
        }
        if (next >= to - 0.01)
            continue;
        // The head starts a text up to a blank's width right of its place: a character's gap
        // before the next text keeps them apart on paper.
        const double width = MatrixCharacterWidth(item->fontSize, Rules);
        const int fits = std::max(0, int(std::floor((next - from) / width + 1e-9)) - 1);
        item->text = item->text.left(fits);
    }
}

TMatrixRowLayout::TextSpan TMatrixRowLayout::span(const TPrintSor &item) const
{
    const auto [from, to] = textSpan(item, m_rules);
    return {from, to};
}

void TMatrixRowLayout::Clear()
{
    m_rows.clear();
    restart();
}

void TMatrixRowLayout::restart()
{
    m_taken.clear();
    m_lines.clear();
    m_last = 0;
}

void TMatrixRowLayout::Add(const TPrintSor &Item)
{
    if (!printsText(Item))
        return;
    // A text joining a row already laid out, or a row above one, changes what follows it: the
    // rows are laid out again when next asked.
    if (!m_lines.empty() && Item.y <= m_lines.rbegin()->first)
        restart();
    m_rows[Item.y].push_back(Item);
}

// A row takes the line its y falls on, never one above a row before it; where a text of it
// would print over a text of a row at least SameRowDistance above it already on that line, the
// row goes to the next line that has room, and the rows after it follow.
void TMatrixRowLayout::layOut(int below)
{
    auto it = m_lines.empty() ? m_rows.begin() : m_rows.upper_bound(m_lines.rbegin()->first);
    for (; it != m_rows.end() && it->first < below; ++it) {
        const int y = it->first;
        // The row's texts as they print, each in its cell.
        std::vector<TPrintSor> texts = it->second;
        QList<TPrintSor *> cells;
        for (TPrintSor &t : texts)
            cells << &t;
        CutMatrixTextsToTheirCells(cells, m_rules);
        std::vector<TextSpan> spans;
        for (const TPrintSor &t : texts)
            if (printsText(t))
                spans.push_back(span(t));
        int e = std::max(int(y / 10.0 / LineGrid), m_last);
        const auto inTheWay = [&](int line) {
            const auto on = m_taken.find(line);
            if (on == m_taken.end())
                return false;
            for (const TextSpan &a : spans)
                for (const Placed &b : on->second)
                    if (y - b.y >= SameRowDistance && a.from < b.span.to - 0.01 && b.span.from < a.to - 0.01)
                        return true;
            return false;
        };
        while (inTheWay(e))
            ++e;
        std::vector<Placed> &on = m_taken[e];
        for (const TextSpan &s : spans)
            on.push_back({s, y});
        m_lines[y] = e;
        m_last = e;
    }
}

const std::map<int, int> &TMatrixRowLayout::Lines()
{
    layOut(std::numeric_limits<int>::max());
    return m_lines;
}

int TMatrixRowLayout::NextRowLine(int y)
{
    layOut(y);
    // Only the rows above y count (rows at y or below it may be laid out already). What the new
    // row holds is not known yet: a row above it on its line, far enough to be a row of its own,
    // is taken to stand in its way, so the line given is never above the one it will print on.
    int last = 0;
    const auto above = m_lines.lower_bound(y);
    if (above != m_lines.begin())
        last = std::prev(above)->second;
    const int e = std::max(int(y / 10.0 / LineGrid), last);
    const auto on = m_taken.find(e);
    if (on != m_taken.end())
        for (const Placed &b : on->second)
            if (b.y < y && y - b.y >= SameRowDistance)
                return e + 1;
    return e;
}

TMatrixPrinter::TMatrixPrinter() = default;

QByteArray TMatrixPrinter::ControlCode(TPrinterControls control)
{
    const int i = int(control);
    if (i < 0 || i >= ControlCount)
        return QByteArray();
    return QByteArray(ControlBytes[i], ControlLengths[i]);
}

int TMatrixPrinter::ParseNumber(const QString &text, int Default)
{
    return ParseScriptNumber(text, Default);
}

void TMatrixPrinter::StartPage()
{
    m_buffer.clear();
}

QByteArray TMatrixPrinter::EndPage()
{
    m_buffer.append('\0');
    m_buffer.append('\0');
    QByteArray page = m_buffer;
    m_buffer.clear();
    return page;
}

QByteArray TMatrixPrinter::encode(const QString &text) const
{
    // Plain ASCII (the blanks that move the head, most texts) is the same in every code page:
    // no converter is needed for it.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    // The no-break space is looked at before transliteration: "á" becomes byte 160 in both
    // DOS code pages and must not turn into a blank.
    if (CodePage != 1 && CodePage != 2) {
        QString plain = text;
        if (BlankForNbsp)
            plain.replace(QChar(0xA0), QLatin1Char(' '));
        return mv::encodeText(plain, mv::TextCodec::Windows1250);
    }
    const unsigned char *table = CodePage == 1 ? CwiBytes : Cp852Bytes;
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(0xA0) && BlankForNbsp) {
            out.append(' ');
            continue;
        }
        const int i = int(Accented.indexOf(c));
        if (i >= 0)
            out.append(char(table[i]));
        else
            out.append(mv::encodeText(QString(c), mv::TextCodec::Windows1250));
    }
    return out;
}

void TMatrixPrinter::Write(const QString &Text)
{
    const QByteArray bytes = encode(Text);
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char b = uchar(bytes.at(i));
        if (b == 0x1B && i + 1 < bytes.size()) {
            // An ESC sequence of the table passes whole.
            bool copied = false;
            for (int c = 0; c < ControlCount && !copied; ++c) {
                if (ControlLengths[c] < 2 || ControlBytes[c][1] != bytes.at(i + 1))
                    continue;
                m_buffer.append(bytes.mid(i, ControlLengths[c]));
                i += ControlLengths[c] - 1;
                copied = true;
            }
            if (copied)
                continue;
        }
        if (b < 32) {
            m_buffer.append(char(b));
            continue;
        }
        m_buffer.append(char(b));
        m_x += m_charWidth;
        ++m_column;
    }
}

void TMatrixPrinter::updateWidth()
{
    const bool twelve = m_pitch == 12;
    if (m_condensed)
        m_charWidth = twelve ? 1.275 : 1.52;
    else if (m_doubleWidth)
        m_charWidth = twelve ? 4.25 : 5.1;
    else
        m_charWidth = twelve ? 2.125 : 2.55;
}

void TMatrixPrinter::SetCondensed(bool on, bool force)
{
    if (force || on != m_condensed)
        WriteControl(on ? pcCondensedON : pcCondensedOFF);
    m_condensed = on;
    updateWidth();
}

void TMatrixPrinter::SetDoubleWidth(bool on, bool force)
{
    if (force || on != m_doubleWidth)
        WriteControl(on ? pcDoubleWidthON : pcDoubleWidthOFF);
    m_doubleWidth = on;
    updateWidth();
}

void TMatrixPrinter::SetDoubleHeight(bool on, bool force)
{
    if (force || on != m_doubleHeight)
        WriteControl(on ? pcDoubleHeightON : pcDoubleHeightOFF);
    m_doubleHeight = on;
}

void TMatrixPrinter::SetUnderline(bool on, bool force)
{
    if (force || on != m_underline)
        WriteControl(on ? pcUnderlineON : pcUnderlineOFF);
    m_underline = on;
}

void TMatrixPrinter::SetEmphasized(bool on, bool force)
{
    if (force || on != m_emphasized)
        WriteControl(on ? pcEmphasizedON : pcEmphasizedOFF);
    m_emphasized = on;
}

void TMatrixPrinter::SetPitch(int pitch, bool force)
{
    const int wanted = pitch == 12 ? 12 : 10;
    if (force || wanted != m_pitch)
        WriteControl(wanted == 12 ? pc12Pitch : pc10Pitch);
    m_pitch = wanted;
    updateWidth();
}

void TMatrixPrinter::LineFeed()
{
    const bool condensed = m_condensed;
    SetCondensed(false);
    WriteControl(pcLF);
    m_y += m_lineHeight;
    ++m_line;
    SetCondensed(condensed);
}

void TMatrixPrinter::CarriageReturn()
{
    const bool condensed = m_condensed;
    SetCondensed(false);
    WriteControl(pcCR);
    m_column = 1;
    m_x = m_leftOrigin;
    if (m_underline) {
        WriteControl(pcUnderlineOFF);
        WriteControl(pcUnderlineON);
    }
    SetCondensed(condensed);
}

void TMatrixPrinter::TopOfPage()
{
    m_line = 1;
    m_y = m_topOrigin;
    while (m_y < MarginTop + m_topOrigin)
        LineFeed();
}

void TMatrixPrinter::position(int Alignment, const QString &Text, double XMm)
{
    const double x = XMm - alignmentShift(Alignment, Text, m_charWidth);
    if (m_x > x)
        CarriageReturn();
    // Blanks in condensed mode position the head finely; a line's underline is not drawn
    // under them.
    const bool doubleWidth = m_doubleWidth;
    const bool condensed = m_condensed;
    const bool underline = m_underline;
    SetUnderline(false);
    if (!m_doubleHeight) {
        SetDoubleWidth(false);
        SetCondensed(true);
    }
    while (m_x < x)
        Space();
    if (!m_doubleHeight) {
        SetDoubleWidth(doubleWidth);
        SetCondensed(condensed);
    }
    SetUnderline(underline);
}

void TMatrixPrinter::writeCut(const QString &Text, int maxChars)
{
    Write(maxChars > 0 && maxChars < Text.size() ? Text.left(maxChars) : Text);
}

void TMatrixPrinter::PrintAt(int Alignment, const QString &Text, double WidthMm, double YMm, double XMm)
{
    while (YMm > m_y)
        LineFeed();
    position(Alignment, Text, XMm);
    writeCut(Text, WidthMm > 0 ? int(std::lround(WidthMm / m_charWidth)) : 0);
}

void TMatrixPrinter::PrintAtLine(int Line, int Alignment, int WidthChars, const QString &Text, double XMm)
{
    while (m_line < Line)
        LineFeed();
    position(Alignment, Text, XMm);
    writeCut(Text, WidthChars);
}

int MatrixCodePageOfSetting(const QString &kodtabla)
{
    const QString value = kodtabla.trimmed().toUpper();
    if (value == QLatin1String("852"))
        return 2;
    if (value == QLatin1String("CWI"))
        return 1;
    return 0;
}

void TMatrixItemReader::Read(const QString &Line, QList<TPrintSor> &items)
{
    const TPageLine line = ParsePageLine(Line);
    switch (line.command) {
    case TPageCommand::Text:
    case TPageCommand::MText: {
        const bool m = line.command == TPageCommand::MText;
        const QStringList a = SplitScriptArgs(line.args, m ? 5 : 4);
        TPrintSor item;
        item.x = TMatrixPrinter::ParseNumber(a.value(0), 0);
        item.y = TMatrixPrinter::ParseNumber(a.value(1), 0);
        item.width = m ? TMatrixPrinter::ParseNumber(a.value(2), 0) : 0;
        const QString alignment = a.value(m ? 3 : 2).toUpper();
        item.alignment = alignment == QLatin1String("CENTER") ? 2
            : alignment == QLatin1String("RIGHT")             ? 1
            : alignment == QLatin1String("DPCENTER")          ? 3
                                                              : 0;
        // The text is everything after the last separator read (its own ";" kept).
        item.text = a.size() == (m ? 5 : 4) ? a.last().trimmed() : QString();
        item.fontSize = m_size;
        item.fontStyle = m_style;
        items.append(item);
        break;
    }
    case TPageCommand::Line:
    case TPageCommand::MPLine: {
        const QStringList a = SplitScriptArgs(line.args, 5);
        const int x1 = TMatrixPrinter::ParseNumber(a.value(0), 0);
        const int y1 = TMatrixPrinter::ParseNumber(a.value(1), 0);
        const int x2 = TMatrixPrinter::ParseNumber(a.value(2), 0);
        const int y2 = TMatrixPrinter::ParseNumber(a.value(3), 0);
        // Nothing left of the page's edge prints: the line starts there at the earliest,
        // which also keeps its length within range for any coordinates.
        const int from = std::max(x1, 0);
        if (y1 != y2 || from >= x2)
            break;
        TPrintSor item;
        item.line = true;
        item.x = from;
        item.y = y1;
        item.width = x2 - from;
        item.fontSize = m_size;
        item.fontStyle = m_style;
        items.append(item);
        break;
    }
    case TPageCommand::SetFont: {
        const QStringList a = SplitScriptArgs(line.args, 3);
        m_size = TMatrixPrinter::ParseNumber(a.value(1), 0);
        const QString rest = a.value(2);
        m_style = HasNormalStyle(rest) ? 0 : ParseFontStyles(rest);
        if ((m_size < 14 && (m_rules & mrDENC)) || (m_size == 14 && (m_rules & mrDEDWC))
            || (m_size == 15 && (m_rules & mrDEDHC)))
            m_style &= ~unsigned(fsBold);
        break;
    }
    case TPageCommand::PenStyle:
        m_style = 0;
        break;
    case TPageCommand::PrinterControl: {
        if (items.isEmpty())
            break;
        const QString c = line.args.trimmed().toUpper();
        if (c == QLatin1String("CR"))
            items.last().controls << pcCR;
        else if (c == QLatin1String("LF"))
            items.last().controls << pcLF;
        else if (c == QLatin1String("FF"))
            items.last().controls << pcFF;
        break;
    }
    default:
        break;
    }
}

QList<TPrintSor> ReadMatrixItems(const QStringList &Lines, unsigned Rules)
{
    QList<TPrintSor> items;
    TMatrixItemReader reader(Rules);
    for (const QString &line : Lines)
        reader.Read(line, items);
    return items;
}

void OrderMatrixItems(QList<TPrintSor> &Items, unsigned Rules)
{
    // The order that exchanging neighbours pass after pass would settle on, reached with one
    // sort. The items that move (texts, and lines too with SL) are ordered by y, then x, equal
    // places keeping their order. A line that does not move keeps its order among the other
    // lines and is only pushed back: it stands after every text that stood before it (and
    // every text placed before those), and after every text placed above or left of it, since
    // such texts move forward past it.
    const bool linesMove = Rules & mrSL;
    const auto before = [](const TPrintSor &a, const TPrintSor &b) {
        return a.y < b.y || (a.y == b.y && a.x < b.x);
    };
    const auto moves = [&](const TPrintSor &item) { return linesMove || !item.line; };
    const qsizetype n = Items.size();
    std::vector<qsizetype> sorted;
    sorted.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        if (moves(Items.at(i)))
            sorted.push_back(i);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](qsizetype a, qsizetype b) { return before(Items.at(a), Items.at(b)); });
    std::vector<qsizetype> rank(size_t(n), -1);
    for (size_t r = 0; r < sorted.size(); ++r)
        rank[size_t(sorted[r])] = qsizetype(r);

    QList<TPrintSor> ordered;
    ordered.reserve(n);
    size_t next = 0;          // the first sorted text not yet placed
    qsizetype lastRank = -1;  // the highest place of a text read so far
    for (qsizetype i = 0; i < n; ++i) {
        if (rank[size_t(i)] >= 0) {
            lastRank = std::max(lastRank, rank[size_t(i)]);
            continue;
        }
        const TPrintSor &line = Items.at(i);
        const auto above = std::lower_bound(sorted.begin(), sorted.end(), line, [&](qsizetype t, const TPrintSor &l) {
            return before(Items.at(t), l);
        });
        const size_t place = std::max({next, size_t(above - sorted.begin()), size_t(lastRank + 1)});
        for (; next < place; ++next)
            ordered.append(Items.at(sorted[next]));
        ordered.append(line);
    }
    for (; next < sorted.size(); ++next)
        ordered.append(Items.at(sorted[next]));
    Items = std::move(ordered);
}

void TMatrixGrowingPage::Clear()
{
    m_read = 0;
    m_reader = TMatrixItemReader(m_rules);
    m_layout = TMatrixRowLayout(m_rules);
}

void TMatrixGrowingPage::Read(const TDocumentPages &Document, const QStringList &Lines)
{
    if (Document.MatrixRules != m_rules || Lines.size() < m_read) {
        m_rules = Document.MatrixRules;
        Clear();
    }
    QList<TPrintSor> items;
    for (; m_read < Lines.size(); ++m_read)
        m_reader.Read(Lines.at(m_read), items);
    for (const TPrintSor &item : std::as_const(items))
        if (!MatrixItemOffPage(Document, item))
            m_layout.Add(item);
}

int TMatrixGrowingPage::NextRowPosition(int y)
{
    return int(m_layout.NextRowLine(y) * LineGrid * 10);
}

bool MatrixItemOffPage(const TDocumentPages &document, const TPrintSor &item)
{
    const TPageSize page = PageLayoutSize(document.PageLayout);
    const int lastY = document.MatrixScriptLevel == 0 ? page.height : int(page.height / 10.0 / LineGrid);
    return item.x < 0 || item.x > page.width || item.y < 0 || item.y > lastY || (item.line && item.x >= page.width);
}

int MatrixSheetFoot(const TDocumentPages &document)
{
    int left, top, right, bottom;
    document.GetMargins(left, top, right, bottom);
    // The top margin is fed in whole lines (TopOfPage): 15 mm takes four, 16 mm of paper.
    const int topFed = int(std::ceil(top / LineGrid) * LineGrid);
    return PageLayoutSize(document.PageLayout).height - 10 * (topFed + bottom) - int(LineGrid * 10);
}

void RenderMatrixPage(const TDocumentPages &document, const QStringList &Lines, TMatrixPrinter &printer)
{
    const unsigned rules = document.MatrixRules;
    QList<TPrintSor> items = ReadMatrixItems(Lines, rules);
    // What stands off the page is not printed: beyond its far edges the head would be fed and
    // moved there blank by blank, megabytes of bytes for one coordinate out of range; above or
    // left of it there is no place to print. A line reaching over the right edge is cut there.
    const TPageSize page = PageLayoutSize(document.PageLayout);
    items.removeIf([&](const TPrintSor &item) { return MatrixItemOffPage(document, item); });
    for (TPrintSor &item : items)
        if (item.line)
            item.width = std::min(item.width, page.width - item.x);
    document.GetMargins(printer.MarginLeft, printer.MarginTop, printer.MarginRight, printer.MarginBottom);
    OrderMatrixItems(items, rules);
    printer.SetLineHeight(LineGrid);

    int lowestY = 0;
    for (const TPrintSor &item : items)
        lowestY = std::max(lowestY, item.y);
    if (document.MatrixScriptLevel == 0) {
        TMatrixRowLayout layout(rules);
        for (const TPrintSor &item : items)
            layout.Add(item);
        const std::map<int, int> &rowLines = layout.Lines();
        // How far the rows at or above `y` were moved down from the line their y falls on.
        const auto movedAt = [&](int y) {
            auto it = rowLines.upper_bound(y);
            if (it == rowLines.begin())
                return 0;
            --it;
            return it->second - int(it->first / 10.0 / LineGrid);
        };
        int b = -1;
        int prevY = 0;
        int prevTextX = 0;
        bool first = true;
        for (TPrintSor &item : items) {
            const bool wasLine = item.line;
            // A line underlines the text row above it, moved down as that row was.
            const int key = wasLine ? item.y - 40 : item.y;
            const auto row = wasLine ? rowLines.end() : rowLines.find(item.y);
            int e = row != rowLines.end() ? row->second : int(key / 10.0 / LineGrid) + movedAt(key);
            if (row == rowLines.end() && !first && e <= b && std::abs(item.y - prevY) <= 40
                && std::abs(item.x - prevTextX) <= 60)
                e = b;
            prevY = item.y;
            if (!wasLine)
                prevTextX = item.x;
            if (wasLine)
                lineToText(item, true);
            item.y = int(e * 40);
            b = e;
            first = false;
        }
        OrderMatrixItems(items, rules);
    } else {
        for (TPrintSor &item : items)
            if (item.line)
                lineToText(item, false);
    }
    // The texts that print on one line (ordered by it) each keep to their cell.
    for (qsizetype i = 0; i < items.size();) {
        QList<TPrintSor *> line;
        const int y = items.at(i).y;
        for (; i < items.size() && items.at(i).y == y; ++i)
            line << &items[i];
        CutMatrixTextsToTheirCells(line, rules);
    }

    printer.WriteControl(pc4mmLineSpacing);
    printer.SetEmphasized(false, true);
    printer.SetUnderline(false, true);
    printer.SetPitch(10, true);
    printer.SetCondensed(false, true);
    printer.SetDoubleHeight(false, true);
    printer.SetDoubleWidth(false, true);
    printer.CarriageReturn();
    printer.TopOfPage();

    // Rows moved down to lines of their own can reach past the sheet's foot (a page filled by
    // its places with rows closer than the 4 mm line): what would print below both the sheet's
    // last whole line within its margins and the page's own lowest text goes on a sheet of its
    // own, begun with a form feed at the top margin, so nothing prints past the foot and the
    // pages after it stay in step. (A page whose rows kept their lines never reaches that far.)
    const int sheetFoot = std::max(lowestY, MatrixSheetFoot(document));
    int sheetTop = 0;   // the grid position (0.1 mm) printed at the top of the current sheet
    for (const TPrintSor &item : items) {
        if (document.MatrixScriptLevel == 0 && item.y - sheetTop > sheetFoot) {
            printer.LineFeed();
            printer.CarriageReturn();
            printer.WriteControl(pcFF);
            printer.TopOfPage();
            sheetTop = item.y;
        }
        const bool large = item.fontSize >= 13;
        bool doubleHeightOn = false;
        if (!large) {
            printer.SetDoubleHeight(false);
            printer.SetDoubleWidth(false);
            printer.SetCondensed(item.fontSize < 11);
        } else {
            doubleHeightOn = ((rules & mrFS14DH) || item.fontSize == 15) && !(rules & mrNoDoubleHeight);
            printer.SetDoubleHeight(doubleHeightOn);
            printer.SetDoubleWidth(item.fontSize != 15 && !(rules & mrNoDoubleWidth));
        }
        printer.SetEmphasized(item.fontStyle & fsBold);
        printer.SetUnderline(item.fontStyle & fsUnderline);
        if (document.MatrixScriptLevel == 0)
            printer.PrintAt(item.alignment, item.text, item.width / 10.0, (item.y - sheetTop) / 10.0 + printer.MarginTop,
                            item.x / 10.0 + printer.MarginLeft);
        else
            printer.PrintAtLine(item.y + printer.MarginTop, item.alignment, item.width, item.text,
                                item.x / 10.0 + printer.MarginLeft);
        if (large) {
            if (doubleHeightOn)
                printer.SetDoubleHeight(false);
            if (item.fontSize != 15)
                printer.SetDoubleWidth(false);
            printer.CarriageReturn();
        }
        for (TPrinterControls control : item.controls) {
            if (control == pcLF)
                printer.LineFeed();
            else if (control == pcCR)
                printer.CarriageReturn();
            else
                printer.WriteControl(control);
        }
    }
    printer.LineFeed();
    printer.CarriageReturn();
}

QByteArray MatrixJobBytes(const TDocumentPages &document, const std::function<bool(int done, int total)> &stop)
{
    TMatrixPrinter printer;
    printer.CodePage = document.MatrixCodePage;
    printer.DocumentName = document.DocumentName;
    const QList<bool> selected = document.SelectedPages();
    const int total = int(selected.count(true));
    int done = 0;
    QByteArray job;
    for (int p = 0; p < document.PageCount(); ++p) {
        if (!selected.value(p))
            continue;
        if (stop && stop(done++, total))
            return QByteArray();
        printer.StartPage();
        RenderMatrixPage(document, document.Pages(p + 1), printer);
        printer.WriteControl(pcFF);
        job += printer.EndPage();
    }
    return job;
}
