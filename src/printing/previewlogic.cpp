/*
 * Searches the text lines of a document's pages, carries print settings between document and
 * dialog, and computes preview geometry. A search edits the pages: a hit gets a colour line on
 * either side, so Find takes the old marks out before scanning, or stored line indexes would be
 * off. The hit fields locate the marked line, the last fields its unmarked index, from which a
 * continued search resumes.
 */
#include "printing/previewlogic.h"

#include "printing/pagescript.h"

#include <cmath>

namespace {

const QString MarkOn = QStringLiteral("FontColor=255");
const QString MarkOff = QStringLiteral("FontColor=0");

// The text after the third ";" of the command's arguments.
QString lineText(const QString &line)
{
    const QString trimmed = line.trimmed();
    const int eq = trimmed.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    const QString args = trimmed.mid(eq + 1);
    int at = -1;
    for (int n = 0; n < 3; ++n) {
        at = args.indexOf(QLatin1Char(';'), at + 1);
        if (at < 0)
            return QString();
    }
    // Further semicolons belong to the text: arguments "10;20;3;Red; blue" give "Red; blue".
    return args.mid(at + 1).trimmed();
}

} // namespace

bool TPreviewSearch::LineMatches(const QString &line, const QString &text, int mode, bool caseSensitive)
{
    // An empty search text must be refused here, since indexOf would find it at position 0 of
    // every line.
    if (!line.trimmed().left(4).toUpper().startsWith(QLatin1String("TEXT")) || text.isEmpty())
        return false;
    QString hay = lineText(line);
    QString needle = text;
    if (!caseSensitive) {
        hay = hay.toUpper();
        needle = needle.toUpper();
    }
    const qsizetype p = hay.indexOf(needle);
    if (p < 0)
        return false;
    // In "Grand total", "tot" passes as a word start but not as a whole expression, because "a"
    // follows it; "ota" passes only with fmAnywhere.
    const bool wordStart = p == 0 || hay.at(p - 1) == QLatin1Char(' ');
    switch (mode) {
    case fmAnywhere:
        return true;
    case fmWholeExpression: {
        const qsizetype end = p + needle.size();
        return wordStart && (end == hay.size() || hay.at(end) == QLatin1Char(' '));
    }
    default:
        return wordStart;
    }
}

int TPreviewSearch::LineY(const QString &line)
{
    const TPageLine parsed = ParsePageLine(line);
    const QStringList args = SplitScriptArgs(parsed.args, 3);
    return ParseScriptNumber(args.value(1), 0);
}

void TPreviewSearch::RemoveMarks(TDocumentPages &document)
{
    if (!m_marked)
        return;
    m_marked = false;
    if (m_hitPage < 1 || m_hitPage > document.PageCount())
        return;
    // Each neighbour is compared with the mark before removal, so other lines stay. MarkOff goes
    // first because removing it leaves the lower indexes unchanged; taking out MarkOn then moves
    // the hit up by one.
    QStringList &page = document.Pages(m_hitPage);
    // The marks stand right after and right before the hit line.
    if (m_hitLine + 1 < page.size() && page.at(m_hitLine + 1) == MarkOff)
        page.removeAt(m_hitLine + 1);
    if (m_hitLine >= 1 && page.at(m_hitLine - 1) == MarkOn) {
        page.removeAt(m_hitLine - 1);
        --m_hitLine;
    }
}

bool TPreviewSearch::scan(TDocumentPages &document, const TFindOptions &options, int fromPage, int fromLine)
{
    for (int p = qMax(fromPage, 1); p <= document.PageCount(); ++p) {
        QStringList &page = document.Pages(p);
        for (int l = p == fromPage ? qMax(fromLine, 0) : 0; l < page.size(); ++l) {
            if (!LineMatches(page.at(l), options.text, options.mode, options.caseSensitive))
                continue;
            // MarkOff goes in first so that l still points at the hit. A hit at index 5 ends with
            // MarkOn at 5, itself at 6 and MarkOff at 7, while m_lastLine keeps 5.
            page.insert(l + 1, MarkOff);
            page.insert(l, MarkOn);
            m_hitPage = p;
            m_hitLine = l + 1;
            m_lastPage = p;
            m_lastLine = l;
            m_marked = true;
            return true;
        }
    }
    return false;
}

bool TPreviewSearch::Find(TDocumentPages &document, const TFindOptions &options, bool continued, int currentPage)
{
    RemoveMarks(document);
    TFindOptions o = options;
    o.text = options.text.trimmed();
    int fromPage = 1;
    int fromLine = 0;
    if (continued && m_lastPage > 0) {
        fromPage = m_lastPage;
        fromLine = m_lastLine + 1;
    } else if (o.fromCurrentPage) {
        fromPage = currentPage;
    }
    m_hitPage = 0;
    m_hitLine = 0;
    if (scan(document, o, fromPage, fromLine))
        return true;
    // The second pass covers the whole document, so a continued search with a single match finds
    // that same line again.
    return scan(document, o, 1, 0);
}

QString CheckPrintSetup(const TPrintSetupValues &values)
{
    if (values.range == TPrintSetupValues::PageNumbers && values.selectedPages.trimmed().isEmpty())
        return QStringLiteral("Kérem, adja meg a nyomtatandó oldalakat (pontosvesszővel elválasztva, vagy "
                              "kötőjellel intervallumot megadva. Pl.: 1-3;4;5)");
    return QString();
}

TPrintSetupValues PrintSetupOfDocument(const TDocumentPages &document)
{
    TPrintSetupValues v;
    v.printerName = document.PrinterName;
    v.copies = document.EffectiveCopies();
    document.GetMargins(v.marginLeft, v.marginTop, v.marginRight, v.marginBottom);
    return v;
}

void ApplyPrintSetup(const TPrintSetupValues &values, int currentPage, TDocumentPages &document)
{
    document.Copies = values.copies;
    document.PrinterName = values.printerName;
    document.SetMargins(values.marginLeft, values.marginTop, values.marginRight, values.marginBottom);
    // Each case rewrites PageSelection, so an earlier selection does not survive.
    switch (values.range) {
    case TPrintSetupValues::AllPages: document.PageSelection.clear(); break;
    case TPrintSetupValues::CurrentPage: document.PageSelection = QString::number(currentPage); break;
    case TPrintSetupValues::PageNumbers: document.PageSelection = values.selectedPages.trimmed(); break;
    }
}

QSize TPreviewView::ImageSize(TPageLayouts layout)
{
    return layout == plA4L || PageLayoutIsLandscape(layout) ? QSize(1485, 1050) : QSize(1050, 1485);
}

QRect TPreviewView::PageRect(TPageLayouts layout, const QSize &client) const
{
    const QSize image = ImageSize(layout);
    // At zoom 100 a portrait page is 771 × 1090; in an 800 × 600 viewport x is (800 - 771) / 2 =
    // 14 and y is 0.
    const double f = ScreenScale * zoom / 100.0;
    const int w = int(std::lround(image.width() * f));
    const int h = int(std::lround(image.height() * f));
    const int x = w < client.width() + 8 ? qMax((client.width() - w) / 2, 0) : 0;
    const int y = h < client.height() + 8 ? qMax((client.height() - h) / 2, 0) : 0;
    return QRect(x, y, w, h);
}

int TPreviewView::ScrollPositionFor(int y, int pageHeight, int range)
{
    if (pageHeight <= 0)
        return 0;
    // With y 1485, pageHeight 2970 and range 1000 this is 500 - 140 = 360; close to the page top
    // it turns negative and is bounded to 0.
    const int pos = int(std::lround(double(y) / pageHeight * range)) - 140;
    return qBound(0, pos, qMax(range, 0));
}

TPreviewSizing TPreviewSizing::ForScreen(const QSize &screen, bool savedListButton)
{
    TPreviewSizing s;
    if (screen.width() <= 800) {
        s.width = 780;
        s.zoom = 94;
    }
    // Replaces the width set above but keeps zoom 94: a 640 × 480 screen gives a 640 × 456 window.
    if (screen.width() < 800) {
        s.compact = true;
        s.zoomBarWidth = savedListButton ? 79 : 120;
        s.zoomPanelWidth = savedListButton ? 80 : 84;
        s.pageLabelWidth = 64;
        s.exitButtonWidth = 96;
        s.minimumWidth = 640;
        s.windowSize = QSize(screen.width(), screen.height() - 24);
        s.width = s.windowSize.width();
    }
    return s;
}
