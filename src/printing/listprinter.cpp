#include "printing/listprinter.h"
#include "platform/userfile.h"

#include "data/storage/dataset.h"
#include "platform/codepage.h"
#include "printing/listdesign.h"
#include "printing/memtable.h"
#include "shell/conversions.h"

#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>

namespace {

const QString kYPos = QStringLiteral("#YPOS#");
const QString kXPos = QStringLiteral("#XPOS#");

// A template variable: "#" + a name of letters, digits and "_" + "#", not part of "##".
const QRegularExpression &variablePattern()
{
    static const QRegularExpression re(QStringLiteral(R"((?<!#)#([\p{L}_][\p{L}\p{N}_]*)#(?!#))"));
    return re;
}

// The names of the template variables of a line, in order, as variablePattern's global match
// finds them, as views into the line. Every line of every detail band is scanned, so the plain
// case is read by hand; a line with characters outside the basic plane goes to the pattern itself.
template <class Names>
void scanVariableNames(const QString &line, Names &names)
{
    const qsizetype n = line.size();
    qsizetype pos = line.indexOf(u'#');
    if (pos < 0) return;
    for (const QChar c : line)
        if (c.isSurrogate()) {
            for (auto it = variablePattern().globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                names.push_back(QStringView(line).mid(m.capturedStart(1), m.capturedLength(1)));
            }
            return;
        }
    while (pos >= 0 && pos < n) {
        qsizetype q = pos + 1;
        const bool opens = (pos == 0 || line[pos - 1] != u'#') && q < n && (line[q].isLetter() || line[q] == u'_');
        if (opens) {
            for (++q; q < n && (line[q].isLetterOrNumber() || line[q] == u'_'); ++q) {}
            if (q < n && line[q] == u'#' && (q + 1 == n || line[q + 1] != u'#')) {
                names.push_back(QStringView(line).mid(pos + 1, q - pos - 1));
                pos = line.indexOf(u'#', q + 1);
                continue;
            }
        }
        pos = line.indexOf(u'#', pos + 1);
    }
}

// Where "#" + name + "#" first stands in the line (as indexOf of that token finds it), or -1.
qsizetype tokenPosition(const QString &line, QStringView name)
{
    const QStringView text(line);
    for (qsizetype p = text.indexOf(name, 1); p >= 0; p = text.indexOf(name, p + 1))
        if (text[p - 1] == u'#' && p + name.size() < text.size() && text[p + name.size()] == u'#') return p - 1;
    return -1;
}

QStringList variableNames(const QString &line)
{
    QVarLengthArray<QStringView, 16> views;
    scanVariableNames(line, views);
    QStringList names;
    for (const QStringView name : views) names << name.toString();
    return names;
}

void replaceFirst(QString &line, const QString &what, const QString &with)
{
    const int p = line.indexOf(what);
    if (p >= 0) line.replace(p, what.size(), with);
}

bool isBandName(const QString &name)
{
    return name == QLatin1String("DETAILBAND") || name == QLatin1String("SUBDETAILBAND")
        || name == QLatin1String("SUMMARYBAND");
}

} // namespace

// ---- Dataset adapter ----------------------------------------------------------------------

bool TDataSetFieldSource::IsOpen() const { return m_dataSet && m_dataSet->isActive(); }
int TDataSetFieldSource::FieldCount() const { return m_dataSet ? m_dataSet->fieldCount() : 0; }
QString TDataSetFieldSource::FieldName(int Index) const { return m_dataSet->fieldNames().value(Index); }
QString TDataSetFieldSource::FieldText(int Index) const
{
    const QVariant v = m_dataSet->value(Index);
    return Format ? Format(Index, v) : v.toString();
}

// ---- Set-up -------------------------------------------------------------------------------

TListPrinter::TListPrinter()
{
    Document.MatrixPrinting = false;
    Document.MatrixScriptLevel = 0;
}

void TListPrinter::SetGraphicMode(bool Graphic)
{
    GraphicMode = Graphic;
    Document.MatrixPrinting = !Graphic;
}

void TListPrinter::SetMatrixScriptLevel(int Level)
{
    MatrixScriptLevel = Level;
    Document.MatrixScriptLevel = Level;
}

void TListPrinter::SetPrinter(int PrinterNumber, int Left, int Top, int Right, int Bottom,
                              const QStringList &Printers, const QString &DefaultPrinter)
{
    if (!Printers.isEmpty() && PrinterNumber >= 1 && PrinterNumber <= Printers.size())
        Document.PrinterName = Printers[PrinterNumber - 1];
    else
        Document.PrinterName = Printers.isEmpty() ? QString() : DefaultPrinter;
    Document.SetMargins(Left, Top, Right, Bottom);
}

void TListPrinter::SetPrinter(int PrinterNumber, int Left, int Top, int Right, int Bottom)
{
    SetPrinter(PrinterNumber, Left, Top, Right, Bottom, QPrinterInfo::availablePrinterNames(),
               QPrinterInfo::defaultPrinterName());
}

bool TListPrinter::LoadTemplateFromFile(const QString &FileName, TListaFormatum *ListFormat_)
{
    QByteArray bytes;
    mv::UserFileOptions options;
    options.maxSize = MaxTemplateFileSize;
    const mv::UserFileResult read = mv::readUserFile(FileName, &bytes, options);
    if (!read.ok) {
        ErrorText = read.error;
        return false;
    }
    QString text = mv::decodeDetected(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    LoadTemplate(lines, ListFormat_);
    return true;
}

void TListPrinter::LoadTemplate(const QStringList &Lines, TListaFormatum *ListFormat_)
{
    if (&Lines != &Template) Template = Lines;
    auto takeSetting = [&](const QString &prefix, QString *value) {
        for (int i = 0; i < Template.size(); ++i) {
            if (Template[i].startsWith(prefix)) {
                *value = Template[i].mid(prefix.size());
                Template.removeAt(i);
                return true;
            }
        }
        return false;
    };
    QString v;
    if (takeSetting(QStringLiteral("%PAGEFEEDMONITORING%="), &v)) PageFeedMonitoring = v != QLatin1String("0");
    if (takeSetting(QStringLiteral("%MATRIX_SCRIPTLEVEL%="), &v)) SetMatrixScriptLevel(v.trimmed().toInt());
    if (takeSetting(QStringLiteral("%MATRIX_MAXDETAILCOUNT%="), &v)) MatrixMaxDetailCount = v.trimmed().toInt();
    if (ListFormat_) SetListFormat(ListFormat_);
}

void TListPrinter::SetListFormat(TListaFormatum *ListFormat_)
{
    ListFormat = ListFormat_;
    if (!ListFormat) return;
    Document.PageLayout = ListFormat->Orientation == 1 ? plA4L : plA4;
    applyListFormat();
}

// ---- List format ----------------------------------------------------------------------------

void TListPrinter::applyListFormat()
{
    SectionSwitches.removeIf([](const QString &s) {
        return s.startsWith(QLatin1String("#FEKVOLISTA#=")) || s.startsWith(QLatin1String("#ALLOLISTA#="));
    });
    SectionSwitches << (ListFormat->Orientation == 1 ? QStringLiteral("#FEKVOLISTA#=1") : QStringLiteral("#ALLOLISTA#=1"));
    // Twice, so that a template with two column blocks gets both expanded.
    expandBands();
    expandBands();
}

void TListPrinter::expandBands()
{
    // A format read from outside is held to the designer's limits here too: its rows and
    // widths decide how many template lines are made and where they stand.
    const int rows = qMin(ListFormat->RowCount(), TListDesign::MaxLine);
    auto find = [&](const QString &marker) {
        for (int i = 0; i < Template.size(); ++i)
            if (Template[i].trimmed().compare(marker, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    int at = find(QStringLiteral("%HEADERBAND%"));
    if (at < 0 || rows == 0) return;

    // The x of a column's text by its alignment, from its left edge x.
    auto width = [](const TListaOszlop &c) { return qBound(TListDesign::MinWidth, c.Width, TListDesign::MaxWidth); };
    auto row = [](const TListaOszlop &c) { return qBound(TListDesign::MinLine, c.Line, TListDesign::MaxLine); };
    auto placed = [&width](const TListaOszlop &c, int x, QString *align) {
        if (c.Align == TListaOszlop::AlignRight) { *align = QStringLiteral("Right"); return x + width(c) * 10; }
        if (c.Align == TListaOszlop::AlignCenter) { *align = QStringLiteral("Center"); return x + width(c) * 5; }
        *align = QStringLiteral("Left");
        return x;
    };

    QStringList header;
    for (int r = 1; r <= rows; ++r) {
        int x = 40;
        for (const TListaOszlop &c : std::as_const(ListFormat->Columns)) {
            if (row(c) != r) continue;
            QString align;
            const int px = placed(c, x, &align);
            header << QStringLiteral("text = %1; #YPOS#; %2; %3").arg(px).arg(align, c.Caption);
            x += width(c) * 10 + ListFormat->ColumnGap;
        }
        if (r < rows) header << QStringLiteral("#YPOS#=+40");
    }
    Template.removeAt(at);
    for (int i = 0; i < header.size(); ++i) Template.insert(at + i, header[i]);

    at = find(QStringLiteral("%DETAILBAND%"));
    if (at < 0) return;
    QStringList detail;
    for (int r = 1; r <= rows; ++r) {
        int x = 40;
        for (TListaOszlop &c : ListFormat->Columns) {
            if (row(c) != r) continue;
            QString align;
            const int px = placed(c, x, &align);
            detail << QStringLiteral("text = %1; #YPOS#; %2; #%3#").arg(px).arg(align, c.FieldName);
            c.PrintPosition = px;
            x += width(c) * 10 + 30;
        }
        detail << QStringLiteral("#YPOS#=+40");
    }
    Template.removeAt(at);
    for (int i = 0; i < detail.size(); ++i) Template.insert(at + i, detail[i]);
}

// ---- Pages --------------------------------------------------------------------------------

void TListPrinter::PrintHeader()
{
    for (QString &line : Template) line = TranslateLanguageTokens(line);
    XPos = 0;
    YPos = 0;
    PageLines.clear();
    m_matrixPage.Clear();
    ResolveLines(Template, HeaderValues, &SummaryBand, &SubDetailBand, &DetailBand);
}

void TListPrinter::PrintDetail()
{
    const QStringList band = DetailBand;
    ResolveLines(band, DetailValues);
}

void TListPrinter::PrintSubDetail()
{
    const QStringList band = SubDetailBand;
    ResolveLines(band, DetailValues);
}

void TListPrinter::PrintSummary()
{
    const QStringList band = SummaryBand;
    ResolveLines(band, DetailValues);
}

void TListPrinter::EndPage()
{
    Document.AddPage(PageLines);
    // The next page has about as many lines: room for them is made once, not grown line by line.
    const qsizetype lines = PageLines.size();
    PageLines.clear();
    PageLines.reserve(lines);
    m_matrixPage.Clear();
}

int TListPrinter::PagePosition() const
{
    if (GraphicMode || Document.MatrixScriptLevel != 0) return YPos;
    m_matrixPage.Read(Document, PageLines);
    const int graphicFoot = PageLayoutSize(Document.PageLayout).height - ListFootRoom;
    return m_matrixPage.NextRowPosition(YPos) + std::max(0, graphicFoot - MatrixSheetFoot(Document));
}

void TListPrinter::TruncatePage(int Number)
{
    if (Number < 1 || Number > Document.PageCount()) return;
    QStringList &page = Document.Pages(Number);
    if (MarkedLineCount >= 0 && MarkedLineCount < page.size())
        page.erase(page.begin() + MarkedLineCount, page.end());
}

// ---- Resolving ----------------------------------------------------------------------------

bool TListPrinter::substituteValue(QString &line, const QStringList &values)
{
    // A character index "[n]" applies to the value that fills the line.
    int index = -1;
    const int lb = line.indexOf(u'[');
    const int rb = lb >= 0 ? line.indexOf(u']', lb) : -1;
    if (lb >= 0 && rb > lb + 1) {
        bool ok = false;
        index = line.mid(lb + 1, rb - lb - 1).trimmed().toInt(&ok);
        if (!ok) index = 0;
        line.remove(lb, rb - lb + 1);
    }
    for (const QString &entry : values) {
        const int eq = entry.indexOf(u'=');
        if (eq <= 0) continue;
        const QString name = entry.left(eq);
        if (!line.contains(name)) continue;
        QString value = entry.mid(eq + 1);
        if (index > 0) value = index <= value.size() ? QString(value[index - 1]) : QString();
        if (!m_deferredMark.isEmpty() && value.contains(m_deferredMark)) m_lineDeferred = true;
        replaceFirst(line, name, value);
        return true;
    }
    return false;
}

bool TListPrinter::substituteSource(QString &line, const TListFieldSource *source)
{
    if (!source || !source->IsOpen()) return false;
    for (int i = 0; i < source->FieldCount(); ++i) {
        const QString token = u'#' + source->FieldName(i).toUpper() + u'#';
        if (line.contains(token)) {
            replaceFirst(line, token, source->FieldText(i));
            return true;
        }
    }
    return false;
}

bool TListPrinter::substituteMemoryTable(QString &line)
{
    if (!MemoryTable) return false;
    // Each variable that names a field of the table, first occurrence each. Every detail line
    // of a long list passes here, so the names stay views into the line and nothing is
    // allocated but the line's own room for its values.
    QVarLengthArray<QStringView, 16> names;
    scanVariableNames(line, names);
    // The values are read first so that the line can be given room for all of them at once;
    // each replacement then moves text in place instead of allocating the line anew.
    QVarLengthArray<std::pair<qsizetype, QString>, 16> values;
    qsizetype room = line.size();
    for (qsizetype n = 0; n < names.size(); ++n) {
        // A variable met again on the line was taken at its first occurrence. A line holds a
        // handful of variables, so looking back is cheaper than a set.
        if (std::find(names.cbegin(), names.cbegin() + n, names[n]) != names.cbegin() + n) continue;
        const int index = MemoryTable->FieldIndex(QString::fromRawData(names[n].data(), names[n].size()));
        const TTolvarMemoryField *field = MemoryTable->GetField(index);
        TTolvarMemoryFieldData *data = MemoryTable->FieldData(index);
        if (!field || !data || field->FieldType == MemoryFieldType::Boolean) continue;
        QString text;
        if (field->FieldType != MemoryFieldType::DateTime)
            text = data->GetAsString();
        else if (data->GetAsDateTime() != 0)
            text = FormatDateWithSeparator(u'.', QStringLiteral("yyyy/ mm/ dd"), data->GetAsDate());
        room += text.size();
        values.append({n, std::move(text)});
    }
    if (values.isEmpty()) return false;
    // The names are copied out before the line changes: they look into it.
    QVarLengthArray<QChar, 256> copied;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 16> spans;
    for (const auto &value : values) {
        const QStringView name = names[value.first];
        spans.append({copied.size(), name.size()});
        copied.append(name.data(), name.size());
    }
    line.reserve(room);
    for (qsizetype v = 0; v < values.size(); ++v) {
        const QStringView name(copied.data() + spans[v].first, spans[v].second);
        const qsizetype p = tokenPosition(line, name);
        if (p >= 0) line.replace(p, name.size() + 2, values[v].second);
    }
    return true;
}

bool TListPrinter::applyPosition(QString &line, const QString &token, int &counter)
{
    const qsizetype p = line.indexOf(token);
    if (p < 0) return false;
    auto number = [&](qsizetype skip) {
        bool ok = false;
        const int n = QStringView(line).mid(p + skip).trimmed().toInt(&ok);
        if (!ok) throw ListPrinterError(QStringLiteral("Hibás pozíció a sablonban: %1").arg(line));
        return n;
    };
    const qsizetype after = p + token.size();
    const QChar sign = after + 1 < line.size() ? line[after + 1] : QChar();
    const bool assigns = after < line.size() && line[after] == u'=';
    // A position stays on the page (its longer side), whatever a template adds: a coordinate
    // far beyond it would only make the renderers and the matrix printer run away.
    auto onPage = [](qint64 v) { return int(std::clamp<qint64>(v, 0, PagePositionLimit)); };
    if (assigns && sign == u'+') {
        counter = onPage(qint64(counter) + number(token.size() + 2));
        line.clear();
    } else if (assigns && sign == u'-') {
        counter = onPage(qint64(counter) - number(token.size() + 2));
        line.clear();
    } else if (assigns) {
        counter = onPage(number(token.size() + 1));
        line.clear();
    } else {
        line.replace(token, QString::number(counter));
    }
    return true;
}

void TListPrinter::reportVariable(const QString &name)
{
    if (m_reportedVariables.contains(name)) return;
    m_reportedVariables.insert(name);
    UnresolvedVariables << name;
    if (OnUnresolvedVariable) OnUnresolvedVariable(name);
}

void TListPrinter::reportVariables(const QString &line)
{
    for (const QString &name : variableNames(line)) reportVariable(name);
}

bool TListPrinter::switchedOn(const QString &marker) const
{
    for (const QString &s : SectionSwitches) {
        const int eq = s.indexOf(u'=');
        if (eq > 0 && s.left(eq) == marker && s.mid(eq + 1).trimmed() == QLatin1String("1")) return true;
    }
    return false;
}

void TListPrinter::ResolveLines(const QStringList &lines, const QStringList &values, QStringList *summary,
                                QStringList *subDetail, QStringList *detail)
{
    // The closing lines of the text by name, gathered the first time a marker looks for its
    // own: each marker then finds it directly, so a text of many unclosed markers is read in
    // time proportional to its size rather than once more for every marker.
    QHash<QString, QList<int>> closings;
    bool closingsRead = false;
    auto closingLine = [&](const QString &closing, int from) {
        if (!closingsRead) {
            closingsRead = true;
            for (int j = 0; j < lines.size(); ++j) {
                const QString t = lines[j].trimmed();
                if (t.startsWith(QLatin1String("#/")) && t.endsWith(u'#')) closings[t].append(j);
            }
        }
        const auto found = closings.constFind(closing);
        if (found == closings.constEnd()) return -1;
        const auto at = std::lower_bound(found->begin(), found->end(), from);
        return at == found->end() ? -1 : *at;
    };
    int i = 0;
    while (i < lines.size()) {
        QString line = lines[i++].trimmed();
        if (line.size() < 2 || line.startsWith(u';')) continue;

        bool resolved = false;
        m_lineDeferred = false;
        if (line.contains(u'#')) {
            if (!substituteValue(line, values) && !(UseQuery && substituteSource(line, Query))
                && !(UseDataSet && substituteSource(line, DataSet)))
                substituteMemoryTable(line);
            const bool y = applyPosition(line, kYPos, YPos);
            const bool x = applyPosition(line, kXPos, XPos);
            resolved = x || y;
        }
        if (resolved || (!line.isEmpty() && !(line.startsWith(u'#') && line.endsWith(u'#')))) {
            reportVariables(line);
            if (m_lineDeferred) m_deferredLines.append({int(Document.PageCount()), int(PageLines.size())});
            PageLines << line;
            continue;
        }
        if (line.isEmpty()) continue;

        // A marker line: "#NAME#" opens a band or section up to "#/NAME#".
        if (line.size() > 1 && line[1] == u'/') continue;
        const QString name = line.mid(1, line.size() - 2);
        const int end = closingLine(QStringLiteral("#/") + name + u'#', i);
        if (end < 0) {
            // No closing line: a variable no source filled, not a section.
            reportVariable(name);
            continue;
        }
        if (isBandName(name)) {
            QStringList *out = name == QLatin1String("DETAILBAND") ? detail
                             : name == QLatin1String("SUBDETAILBAND") ? subDetail : summary;
            if (out) *out = lines.mid(i, end - i);
            i = end + 1;
        } else if (!switchedOn(line)) {
            i = end + 1;
        }
    }
}

void TListPrinter::BeginDeferred(const QString &Mark)
{
    m_deferredMark = Mark;
    m_deferredLines.clear();
}

void TListPrinter::ReplaceDeferred(const QString &Text)
{
    if (!m_deferredMark.isEmpty())
        for (const auto &[page, line] : std::as_const(m_deferredLines)) {
            // A page or line taken away since (a truncated page) has nothing to replace.
            if (page >= Document.PageCount()) continue;
            QStringList &lines = Document.Pages(page + 1);
            if (line < lines.size()) lines[line].replace(m_deferredMark, Text);
        }
    m_deferredMark.clear();
    m_deferredLines.clear();
}

// ---- Language tokens ----------------------------------------------------------------------

QString TListPrinter::TranslateLanguageTokens(const QString &Line)
{
    QString line = Line;
    int pos = line.indexOf(QLatin1String("##"));
    while (pos >= 0 && pos + 8 <= line.size()) {
        const QString token = line.mid(pos, 8);
        QString digits = token;
        digits.replace(u'#', u' ');
        bool isNumber = false;
        const int n = digits.trimmed().toInt(&isNumber);
        QString translated = token;
        bool taken = false;
        if ((!isNumber || (n >= 0 && n <= 1000)) && Languages) {
            translated = Languages->Translate(token);
            taken = true;
        } else if (isNumber && n > 1000 && CommonLanguages) {
            translated = CommonLanguages->Translate(TListLanguages::Token(n - 1000));
            if (translated == TListLanguages::Token(n - 1000)) translated = token;
            taken = true;
        }
        if (!taken && OnUnresolvedToken) OnUnresolvedToken(token);
        line.replace(pos, 8, translated);
        pos = line.indexOf(QLatin1String("##"), pos + translated.size());
    }
    return line;
}
