/*
 * Turns page layouts and matrix rules into the names saved with lists and back, and holds the
 * pages of a print document. Two constant tables drive the conversions in both directions, so a
 * new layout or named rule is added in one row. The page methods work on a single list of line
 * lists, most taking 0-based indexes but Pages a 1-based number. SelectedPages hands the stored
 * selection text and the current page count to ParsePageSelection, so its flags describe the
 * document only until pages are added or removed.
 */
#include "printing/pagedocument.h"

namespace {

struct LayoutRow {
    TPageLayouts layout;
    const char *name;
    int width;
    int height;
};

constexpr LayoutRow Layouts[] = {
    {plA5, "A5", 1485, 2100},  {plA4, "A4", 2100, 2970},  {plA3, "A3", 2970, 4200},
    {plA5L, "A5L", 2100, 1485}, {plA4L, "A4L", 2970, 2100}, {plA3L, "A3L", 4200, 2970},
    {plWAC, "WAC", 2000, 2850},
};

const LayoutRow &layoutRow(TPageLayouts layout)
{
    for (const LayoutRow &row : Layouts)
        if (row.layout == layout)
            return row;
    // The fallback is found by position, so A4 must stay the second row of the table.
    return Layouts[1];
}

struct RuleName {
    unsigned rule;
    const char *name;
};
constexpr RuleName NamedRules[] = {
    {mrDENC, "DENC"}, {mrDEDWC, "DEDWC"}, {mrFS14DH, "FS14DH"}, {mrSL, "SL"}, {mrDEDHC, "DEDHC"},
};

bool parsePageNumber(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TPageSize PageLayoutSize(TPageLayouts layout)
{
    const LayoutRow &row = layoutRow(layout);
    return {row.width, row.height};
}

QString PageLayoutName(TPageLayouts layout)
{
    return QString::fromLatin1(layoutRow(layout).name);
}

TPageLayouts PageLayoutFromName(const QString &name)
{
    const QString wanted = name.trimmed().toUpper();
    for (const LayoutRow &row : Layouts)
        if (wanted == QLatin1String(row.name))
            return row.layout;
    return plA4;
}

bool PageLayoutIsLandscape(TPageLayouts layout)
{
    return layout == plA5L || layout == plA4L || layout == plA3L;
}

// Bits without a name in the table are dropped: rules 41 (1 + 8 + 32) give "DENC SL", which reads
// back as 9.
QString MatrixRulesText(unsigned rules)
{
    QStringList names;
    for (const RuleName &r : NamedRules)
        if (rules & r.rule)
            names << QString::fromLatin1(r.name);
    return names.join(QLatin1Char(' '));
}

unsigned MatrixRulesFromText(const QString &text)
{
    // No rule name is part of another, so a plain search per name is exact.
    const QString upper = text.trimmed().toUpper();
    unsigned rules = 0;
    for (const RuleName &r : NamedRules)
        if (upper.contains(QLatin1String(r.name)))
            rules |= r.rule;
    return rules;
}

void TDocumentPages::SetPageCount(int Count)
{
    if (Count < 0)
        Count = 0;
    if (Count < m_pages.size())
        m_pages.resize(Count);
    while (m_pages.size() < Count)
        m_pages.append(QStringList());
}

void TDocumentPages::AddPage(const QStringList &Lines)
{
    m_pages.append(Lines);
}

void TDocumentPages::InsertPage(int Index, const QStringList &Lines)
{
    if (Index < 0)
        Index = 0;
    if (Index > m_pages.size())
        Index = int(m_pages.size());
    m_pages.insert(Index, Lines);
}

void TDocumentPages::GetPage(int Index, QStringList &Lines) const
{
    if (Index >= 0 && Index < m_pages.size())
        Lines = m_pages.at(Index);
    else
        Lines.clear();
}

QStringList TDocumentPages::Page(int Index) const
{
    return Index >= 0 && Index < m_pages.size() ? m_pages.at(Index) : QStringList();
}

// The reference points into the page list, so it must not be kept across a call that adds, inserts
// or drops pages.
QStringList &TDocumentPages::Pages(int Number)
{
    Q_ASSERT(Number >= 1 && Number <= m_pages.size());
    return m_pages[Number - 1];
}

const QStringList &TDocumentPages::Pages(int Number) const
{
    Q_ASSERT(Number >= 1 && Number <= m_pages.size());
    return m_pages.at(Number - 1);
}

void TDocumentPages::SetMargins(int Left, int Top, int Right, int Bottom)
{
    Margins = {Left * 10, Top * 10, Right * 10, Bottom * 10};
}

void TDocumentPages::GetMargins(int &Left, int &Top, int &Right, int &Bottom) const
{
    // Integer division cuts off part millimetres: a margin set directly to 105 is reported as 10,
    // and writing that back stores 100.
    Left = Margins.left / 10;
    Top = Margins.top / 10;
    Right = Margins.right / 10;
    Bottom = Margins.bottom / 10;
}

QList<bool> TDocumentPages::SelectedPages() const
{
    return ParsePageSelection(PageSelection, PageCount());
}

QList<bool> ParsePageSelection(const QString &selection, int pageCount)
{
    QList<bool> flags(qMax(pageCount, 0), false);
    QString rest = selection.trimmed();
    // Only a blank text selects the whole document; a text with no usable item leaves all flags
    // clear.
    if (rest.isEmpty()) {
        flags.fill(true);
        return flags;
    }
    // Ranges are clipped to the document, so "2-9" on 4 pages sets flags 1 to 3, and page 0 or a
    // negative number sets none.
    auto select = [&](int from, int to) {
        for (int p = qMax(from, 1); p <= qMin(to, pageCount); ++p)
            flags[p - 1] = true;
    };
    while (!rest.isEmpty()) {
        // The separator is chosen anew for what is left of the text: "1;2,3" is first cut at the
        // semicolon, then "2,3" at the comma, selecting pages 1, 2 and 3.
        QChar separator = rest.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
        const int cut = rest.indexOf(separator);
        const QString item = (cut < 0 ? rest : rest.left(cut)).trimmed();
        rest = cut < 0 ? QString() : rest.mid(cut + 1);
        const int dash = item.indexOf(QLatin1Char('-'));
        int a = 0;
        int b = 0;
        // A dash in first place is a sign, not a range: "-3" parses as a number below 1 and
        // selects nothing.
        if (dash > 0) {
            if (parsePageNumber(item.left(dash), &a) && parsePageNumber(item.mid(dash + 1), &b) && b >= a)
                select(a, b);
        } else if (parsePageNumber(item, &a)) {
            select(a, a);
        }
    }
    return flags;
}
