#include "printing/richtextpages.h"

#include "printing/fontmap.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// The family a run was given, kept beside the one it is laid out in.
constexpr int GivenFamily = QTextFormat::UserProperty + 1;

// Longest text one TEXT command carries (the page language cuts longer ones).
constexpr int MaxRunLength = 200;

QString styleWords(const QFont &font)
{
    QStringList words;
    if (font.bold()) words << QStringLiteral("BOLD");
    if (font.italic()) words << QStringLiteral("ITALIC");
    if (font.underline()) words << QStringLiteral("UNDERLINE");
    return words.isEmpty() ? QStringLiteral("NORMAL") : words.join(u' ');
}

class PageWriter {
public:
    PageWriter(TDocumentPages &pages, const TRichTextMargins &margins, qreal bodyHeight)
        : m_pages(pages), m_margins(margins), m_bodyHeight(bodyHeight)
    {
    }

    // One run of text whose line top lies at `lineTop` of the laid-out document.
    void text(qreal x, qreal lineTop, qreal lineAscent, const QFont &font, const QString &family, const QFontMetricsF &fm,
              const QString &run)
    {
        const int page = m_bodyHeight > 0 ? int(std::floor(lineTop / m_bodyHeight)) : 0;
        while (m_lines.size() <= page) {
            m_lines.append(QStringList());
            m_fonts.append(QString());
        }
        const QString setfont = QStringLiteral("setfont=%1;%2;%3")
                                    .arg(family.isEmpty() ? font.family() : family)
                                    .arg(qMax(1, int(std::lround(font.pointSizeF()))))
                                    .arg(styleWords(font));
        if (m_fonts[page] != setfont) {
            m_lines[page] << setfont;
            m_fonts[page] = setfont;
        }
        const qreal y = m_margins.top + (lineTop - page * m_bodyHeight) + lineAscent - fm.ascent();
        m_lines[page] << QStringLiteral("text=%1;%2;LEFT;%3").arg(std::lround(m_margins.left + x)).arg(std::lround(y)).arg(run);
    }

    int finish()
    {
        if (m_lines.isEmpty()) m_lines.append(QStringList());
        for (const QStringList &page : m_lines) m_pages.AddPage(page);
        return int(m_lines.size());
    }

private:
    TDocumentPages &m_pages;
    TRichTextMargins m_margins;
    qreal m_bodyHeight;
    QList<QStringList> m_lines;
    QStringList m_fonts;
};

} // namespace

int AppendRichTextPages(TDocumentPages &pages, const QTextDocument &doc, const TRichTextMargins &margins,
                        TPageLayouts layout, const std::function<bool()> &stop)
{
    const auto stopped = [&stop] { return stop && stop(); };
    pages.PageLayout = layout;
    pages.Margins = TPageMargins{0, 0, 0, 0};
    pages.FitToMargins = false;
    const TPageSize size = PageLayoutSize(layout);
    const qreal width = qMax(100, size.width - margins.left - margins.right);
    const qreal height = qMax(100, size.height - margins.top - margins.bottom);

    // Laid out on a device of 0.1 mm dots, so layout positions are page units.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // Laid out in the families the page renderer draws with, each run keeping the name it
    // was given for its SETFONT.
    struct Run { int from, to; QString family; };
    QList<Run> runs;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString family = f.charFormat().fontFamilies().toStringList().value(0);
            if (family.isEmpty()) family = doc.defaultFont().family();
            runs.append({f.position(), f.position() + f.length(), family});
        }
    for (const Run &r : runs) {
        if (stopped()) return -1;
        QTextCursor c(copy.get());
        c.setPosition(r.from);
        c.setPosition(r.to, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontFamilies(QStringList{MappedFontFamily(r.family)});
        f.setProperty(GivenFamily, r.family);
        c.mergeCharFormat(f);
    }
    QFont defaultFont = doc.defaultFont();
    defaultFont.setFamily(MappedFontFamily(defaultFont.family()));
    copy->setDefaultFont(defaultFont);
    copy->documentLayout()->setPaintDevice(&device);
    copy->setDocumentMargin(0);
    copy->setPageSize(QSizeF(width, height));

    // The layout of a long document is made a part at a time, the rest left for the event
    // loop; the pages need all of it, so it is finished here at once.
    QAbstractTextDocumentLayout *documentLayout = copy->documentLayout();
    documentLayout->documentSize();

    PageWriter writer(pages, margins, height);
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        if (stopped()) return -1;
        const QTextLayout *textLayout = block.layout();
        if (!textLayout || !block.isVisible()) continue;
        // Where the block stands on the document (a block inside a table cell is laid out
        // within its cell).
        const QPointF origin = documentLayout->blockBoundingRect(block).topLeft();
        const QString blockText = block.text();
        for (int l = 0; l < textLayout->lineCount(); ++l) {
            const QTextLine line = textLayout->lineAt(l);
            const int lineStart = line.textStart(), lineEnd = line.textStart() + line.textLength();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int fragStart = fragment.position() - block.position();
                const int from = qMax(lineStart, fragStart), to = qMin(lineEnd, fragStart + fragment.length());
                if (from >= to) continue;
                QFont font = fragment.charFormat().font();
                const QString given = fragment.charFormat().stringProperty(GivenFamily);
                if (font.pointSizeF() <= 0) font.setPointSizeF(doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12);
                const QFontMetricsF fm(font, &device);
                // Runs between tabs, line breaks and objects (a picture pasted into a note: the
                // page has no picture to draw, and its place-holding character is no text),
                // each placed where the layout put it.
                const auto apart = [&](int at) {
                    const QChar c = blockText.at(at);
                    return c == u'\t' || c == QChar::LineSeparator || c == QChar::ObjectReplacementCharacter;
                };
                int p = from;
                while (p < to) {
                    while (p < to && (apart(p) || blockText.at(p) == u' ')) ++p;
                    int end = p;
                    while (end < to && end - p < MaxRunLength && !apart(end)) ++end;
                    const QString run = blockText.mid(p, end - p).trimmed();
                    if (!run.isEmpty())
                        writer.text(origin.x() + line.cursorToX(p), origin.y() + line.y(), line.ascent(), font, given, fm, run);
                    p = end;
                }
            }
        }
    }
    return writer.finish();
}
