/*
 * Keeps the column layout of a list while it is designed, loaded and saved. LoadDefinition parses
 * the definition lines into m_definition, whose entries then stay as the defaults; m_visible and
 * m_hidden hold indexes into it, each entry being in one of the two. The format's Columns run
 * parallel to m_visible and carry the edited copies, so whatever adds, removes or moves a column
 * must change both alike. WriteFormat saves the visible columns under keys ending in their
 * FieldNo, and ReadFormat rebuilds both lists from those keys, so a definition has to be loaded
 * first.
 */
#include "printing/listdesign.h"

#include "printing/reportparams.h"

namespace {

// The value of KEY="..." looked up in what is left of a definition line; the line is consumed
// up to the value's closing quote. False when the key is absent (the line is left as it was).
bool takeKey(QString &rest, const QString &key, QString *value)
{
    // The equals sign and quote are part of the search, so looking for FIELD does not stop at
    // FIELDNO.
    const QString open = key + QStringLiteral("=\"");
    const int p = rest.indexOf(open);
    if (p < 0) return false;
    QString v;
    int i = p + open.size();
    for (; i < rest.size(); ++i) {
        if (rest[i] == u'"') {
            // A doubled quote inside a value stands for one quote: A""B is read as A"B.
            if (i + 1 < rest.size() && rest[i + 1] == u'"') { v += u'"'; ++i; continue; }
            break;
        }
        v += rest[i];
    }
    // What stood before the key is dropped too, so keys must be asked for in the order they have
    // in the line. Without a closing quote the value runs to the end and nothing is left.
    rest = rest.mid(i + 1);
    *value = v;
    return true;
}

// The whole trimmed text must be a number: " 12 " gives 12, "12mm" gives def.
int toIntOr(const QString &text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace

// Only the pointer changes; the definition and the two index lists are not rebuilt for the new
// format.
void TListDesign::SetListFormat(TListaFormatum *Format)
{
    m_format = Format;
}

// Takes the keys in their fixed order FIELDNO, FIELD, CAPTION, WIDTH, ALIGN, LINE, VISIBLE. An
// absent key leaves the member at its TListaOszlop default, while an unreadable number gets the
// default given here.
TListaOszlop TListDesign::ParseColumn(const QString &Line, bool *Visible)
{
    TListaOszlop c;
    QString rest = Line, v;
    if (takeKey(rest, QStringLiteral("FIELDNO"), &v)) c.FieldNo = toIntOr(v, 0);
    if (takeKey(rest, QStringLiteral("FIELD"), &v)) {
        const QString field = v.left(TListaOszlop::MaxFieldLength);
        // The search starts at the second character, so a leading dot does not make an empty table
        // name. "A.B.C" splits at its first dot into table A and field B.C.
        const int dot = field.indexOf(u'.', 1);
        if (dot > 0) {
            c.TableName = field.left(dot).left(TListaOszlop::MaxFieldLength);
            c.FieldName = field.mid(dot + 1);
        } else {
            c.FieldName = field;
        }
    }
    if (takeKey(rest, QStringLiteral("CAPTION"), &v)) c.Caption = v.left(TListaOszlop::MaxCaptionLength);
    if (takeKey(rest, QStringLiteral("WIDTH"), &v)) c.Width = toIntOr(v, 30);
    // Bounded before narrowing: 300 becomes 255 instead of wrapping to 44.
    if (takeKey(rest, QStringLiteral("ALIGN"), &v)) c.Align = quint8(qBound(0, toIntOr(v, 0), 255));
    if (takeKey(rest, QStringLiteral("LINE"), &v)) c.Line = toIntOr(v, 1);
    // Anything but exactly "1", a missing key included, makes the column hidden.
    const bool visible = takeKey(rest, QStringLiteral("VISIBLE"), &v) && v == QLatin1String("1");
    if (Visible) *Visible = visible;
    return c;
}

void TListDesign::LoadDefinition(const QStringList &Lines)
{
    m_definition.clear();
    m_visible.clear();
    m_hidden.clear();
    TListaFormatum &f = ListFormat();
    f.Columns.clear();
    for (const QString &raw : Lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        // This line sets the page orientation and is not a column; without one the format keeps
        // the orientation it had.
        if (line.left(10) == QLatin1String("LAPHELYZET")) {
            QString rest = line, v;
            if (takeKey(rest, QStringLiteral("LAPHELYZET"), &v)) f.Orientation = toIntOr(v, 0);
            continue;
        }
        bool visible = false;
        m_definition << ParseColumn(line, &visible);
        const int index = int(m_definition.size()) - 1;
        if (visible) {
            m_visible << index;
            // A copy, so later edits leave the default in m_definition untouched.
            f.Columns << m_definition.last();
        } else {
            m_hidden << index;
        }
    }
    f.ColumnGap = 30;
}

// Searches visible and hidden columns alike, ignoring case and the table name; the first match
// wins, and -1 means none.
int TListDesign::FieldNoByName(const QString &FieldName) const
{
    for (const TListaOszlop &c : m_definition)
        if (c.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return c.FieldNo;
    return -1;
}

// The index returned is valid for both Columns and m_visible.
int TListDesign::VisibleFieldIndex(const QString &FieldName) const
{
    const auto &cols = ListFormat().Columns;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TListDesign::FieldWidth(const QString &FieldName) const
{
    const int i = VisibleFieldIndex(FieldName);
    return i < 0 ? 0 : ListFormat().Columns[i].Width;
}

void TListDesign::SetFieldWidth(const QString &FieldName, int Width)
{
    const int i = VisibleFieldIndex(FieldName);
    if (i >= 0) ListFormat().Columns[i].Width = Width;
}

// Exchanges two visible columns; those between them stay where they are.
void TListDesign::SwapFieldPosition(const QString &FieldName, int Position)
{
    const int i = VisibleFieldIndex(FieldName);
    const int n = int(m_visible.size());
    if (n < 2 || i < 0 || Position < 0 || Position >= n) return;
    ListFormat().Columns.swapItemsAt(i, Position);
    m_visible.swapItemsAt(i, Position);
}

bool TListDesign::ShowField(const QString &FieldName)
{
    for (int h = 0; h < m_hidden.size(); ++h)
        if (m_definition[m_hidden[h]].FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) {
            AddField(h);
            return true;
        }
    return false;
}

bool TListDesign::HideField(const QString &FieldName)
{
    const int i = VisibleFieldIndex(FieldName);
    if (i < 0) return false;
    RemoveField(i);
    return true;
}

// Appends the column after the visible ones and returns the hidden index to select next. With
// three hidden columns, adding index 2 leaves two and returns 1; -1 means none are left. An index
// out of range comes back unchanged.
int TListDesign::AddField(int HiddenIndex)
{
    if (HiddenIndex < 0 || HiddenIndex >= m_hidden.size()) return HiddenIndex;
    const int def = m_hidden.takeAt(HiddenIndex);
    m_visible << def;
    // Taken from the definition, so a column hidden and shown again starts with its default
    // caption, width, line and alignment.
    ListFormat().Columns << m_definition[def];
    return m_hidden.isEmpty() ? -1 : qMin(HiddenIndex, int(m_hidden.size()) - 1);
}

// The reverse of AddField: the column goes to the end of the hidden list, its edited copy is
// dropped, and the visible index to select next is returned.
int TListDesign::RemoveField(int VisibleIndex)
{
    if (VisibleIndex < 0 || VisibleIndex >= m_visible.size()) return VisibleIndex;
    m_hidden << m_visible.takeAt(VisibleIndex);
    ListFormat().Columns.removeAt(VisibleIndex);
    return m_visible.isEmpty() ? -1 : qMin(VisibleIndex, int(m_visible.size()) - 1);
}

// Returns where the column now stands, so a caller can keep it selected; the first column stays
// put.
int TListDesign::MoveUp(int VisibleIndex)
{
    if (m_visible.size() < 2 || VisibleIndex <= 0 || VisibleIndex >= m_visible.size()) return VisibleIndex;
    m_visible.swapItemsAt(VisibleIndex, VisibleIndex - 1);
    ListFormat().Columns.swapItemsAt(VisibleIndex, VisibleIndex - 1);
    return VisibleIndex - 1;
}

int TListDesign::MoveDown(int VisibleIndex)
{
    if (m_visible.size() < 2 || VisibleIndex < 0 || VisibleIndex >= m_visible.size() - 1) return VisibleIndex;
    m_visible.swapItemsAt(VisibleIndex, VisibleIndex + 1);
    ListFormat().Columns.swapItemsAt(VisibleIndex, VisibleIndex + 1);
    return VisibleIndex + 1;
}

void TListDesign::ModifyField(int VisibleIndex, const QString &Caption, int Width, int Line, quint8 Align)
{
    if (VisibleIndex < 0 || VisibleIndex >= m_visible.size()) return;
    TListaOszlop &c = ListFormat().Columns[VisibleIndex];
    const QString caption = Caption.trimmed().left(TListaOszlop::MaxCaptionLength);
    // A blank caption restores the one from the definition.
    c.Caption = caption.isEmpty() ? m_definition[m_visible[VisibleIndex]].Caption : caption;
    c.Width = qBound(MinWidth, Width, MaxWidth);
    c.Line = qBound(MinLine, Line, MaxLine);
    c.Align = Align;
}

// Hidden columns write nothing; the absence of their LINE key is how ReadFormat knows them. Field
// 7 in first place is saved as CAPTION7, WIDTH7, ALIGN7, LINE7 and SORSZAM7=0.
void TListDesign::WriteFormat(TParametersINIClass &Params) const
{
    // The whole layout replaces the group in one write: a program loading it meanwhile reads
    // this layout or the one before, never a mix of the two.
    QList<QPair<QString, QString>> values;
    const auto &cols = ListFormat().Columns;
    for (int i = 0; i < cols.size(); ++i) {
        const TListaOszlop &c = cols[i];
        const QString n = QString::number(c.FieldNo);
        // The INI class keeps a value's quotes as written, so a caption in quotes reads back whole.
        values << qMakePair(QStringLiteral("CAPTION") + n, c.Caption) << qMakePair(QStringLiteral("WIDTH") + n, QString::number(c.Width))
               << qMakePair(QStringLiteral("ALIGN") + n, QString::number(c.Align))
               << qMakePair(QStringLiteral("LINE") + n, QString::number(c.Line))
               << qMakePair(QStringLiteral("SORSZAM") + n, QString::number(i));
    }
    values << qMakePair(QStringLiteral("LAPHELYZET"), QString::number(ListFormat().Orientation));
    Params.ReplaceCurrentGroup(values);
}

void TListDesign::ReadFormat(const TParametersINIClass &Params)
{
    TListaFormatum &f = ListFormat();
    f.Columns.clear();
    m_visible.clear();
    m_hidden.clear();
    QList<int> wanted;
    // A marker that cannot be mistaken for a saved LINE, which is written as a decimal number.
    const QString none = QStringLiteral("\x01");
    for (int d = 0; d < m_definition.size(); ++d) {
        const TListaOszlop &def = m_definition[d];
        const QString n = QString::number(def.FieldNo);
        const QString line = Params.ReadValue(QStringLiteral("LINE") + n, none, none);
        if (line == none) {
            m_hidden << d;
            continue;
        }
        TListaOszlop c = def;
        // A saved layout is held to the limits the designer's own edits keep.
        c.Line = qBound(MinLine, toIntOr(line, def.Line), MaxLine);
        c.Caption = Params.ReadValue(QStringLiteral("CAPTION") + n, def.Caption, def.Caption).left(TListaOszlop::MaxCaptionLength);
        c.Width = qBound(MinWidth, toIntOr(Params.ReadValue(QStringLiteral("WIDTH") + n, QString(), QString()), def.Width), MaxWidth);
        c.Align = quint8(toIntOr(Params.ReadValue(QStringLiteral("ALIGN") + n, QString(), QString()), def.Align));
        // Without a usable position the column gets -1 and makes no claim in the ordering below.
        wanted << toIntOr(Params.ReadValue(QStringLiteral("SORSZAM") + n, QString(), QString()), -1);
        m_visible << d;
        f.Columns << c;
    }
    f.Orientation = toIntOr(Params.ReadValue(QStringLiteral("LAPHELYZET"), QStringLiteral("0"), QStringLiteral("0")), 0);

    // Each column to the position it wants; positions outside the columns or wanted twice are
    // ignored.
    const int count = int(wanted.size());
    // demand[w] counts the columns that want position w; only a position wanted exactly once is
    // honoured.
    QList<int> demand(count, 0);
    for (int w : std::as_const(wanted))
        if (w >= 0 && w < count) ++demand[w];
    bool moved = true;
    // Each swap puts one column in its final place, and the column it displaces may need a later
    // pass. With wanted 2, 0, 1 the first swap gives 1, 0, 2 and the second 0, 1, 2; a pass
    // without a swap ends the loop.
    for (int pass = 0; moved && pass <= count; ++pass) {
        moved = false;
        for (int p = 0; p < count; ++p) {
            const int w = wanted[p];
            if (w < 0 || w >= count || w == p || demand[w] != 1) continue;
            wanted.swapItemsAt(p, w);
            m_visible.swapItemsAt(p, w);
            f.Columns.swapItemsAt(p, w);
            moved = true;
        }
    }
}

int TListDesign::WidestRowWidth() const
{
    int widest = 0;
    for (int line = 1; line <= 9; ++line) {
        int sum = 0, count = 0;
        for (const TListaOszlop &c : ListFormat().Columns)
            if (c.Line == line) { sum += c.Width; ++count; }
        if (count > 1) sum += 3 * (count - 1);
        widest = qMax(widest, sum);
    }
    return widest;
}

QString TListDesign::WidthLabel() const
{
    // Orientation 1 is measured against the long side of A4, any other value against the short
    // side.
    return QStringLiteral("%1mm. / %2mm.").arg(WidestRowWidth()).arg(ListFormat().Orientation == 1 ? 297 : 210);
}

// A value that is neither right nor centre is shown as left.
QString TListDesign::AlignText(quint8 Align)
{
    switch (Align) {
    case TListaOszlop::AlignRight: return QStringLiteral("Jobbra");
    case TListaOszlop::AlignCenter: return QStringLiteral("Középre");
    default: return QStringLiteral("Balra");
    }
}
