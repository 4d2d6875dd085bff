#include "printing/richtextpages.h"

#include "printing/fontmap.h"
#include "printing/pagerenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <climits>
#include <functional>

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

    // A border or a filled area of the document (its corners on the laid-out document) as a
    // line as thick as the area is narrow, cut into the part on each page it reaches: a table
    // row cut at a page foot keeps its side borders on both pages.
    void area(const QRectF &rect, const QColor &color)
    {
        forEachPagePart(rect, [&](int page, const QRectF &part) {
            const bool across = part.width() >= part.height();
            const qreal thickness = across ? part.height() : part.width();
            const QPointF from = across ? QPointF(part.left(), part.center().y()) : QPointF(part.center().x(), part.top());
            const QPointF to = across ? QPointF(part.right(), part.center().y()) : QPointF(part.center().x(), part.bottom());
            QStringList &out = shapes(page);
            const QString pen = QStringLiteral("pencolor=%1").arg(colorValue(color));
            if (m_pens.value(page) != pen) {
                out << pen;
                m_pens[page] = pen;
            }
            out << QStringLiteral("line=%1;%2;%3;%4;%5")
                       .arg(std::lround(from.x()))
                       .arg(std::lround(from.y()))
                       .arg(std::lround(to.x()))
                       .arg(std::lround(to.y()))
                       .arg(qMax(1L, std::lround(thickness)));
        });
    }

    // A picture at its place, whole on the page its top stands on (the layout never lets an
    // inline picture run past a page foot once it fits on a page).
    void picture(const QRectF &rect, const QImage &image)
    {
        const QByteArray data = PagePictureData(image);
        if (data.isEmpty() || rect.isEmpty()) return;
        const int page = pageOf(rect.top());
        const QPointF at = onPage(page, rect.topLeft());
        shapes(page) << QStringLiteral("image=%1;%2;%3;%4;%5")
                            .arg(std::lround(at.x()))
                            .arg(std::lround(at.y()))
                            .arg(std::lround(at.x() + rect.width()))
                            .arg(std::lround(at.y() + rect.height()))
                            .arg(QString::fromLatin1(data));
    }

    int finish()
    {
        const int count = int(qMax(m_lines.size(), m_shapes.size()));
        for (int p = 0; p < qMax(1, count); ++p)
            // The borders and pictures first: the text stands on them.
            m_pages.AddPage(m_shapes.value(p) + m_lines.value(p));
        return qMax(1, count);
    }

private:
    int pageOf(qreal y) const { return m_bodyHeight > 0 ? qMax(0, int(std::floor(y / m_bodyHeight))) : 0; }

    QPointF onPage(int page, const QPointF &p) const
    {
        return QPointF(m_margins.left + p.x(), m_margins.top + p.y() - page * m_bodyHeight);
    }

    template <typename F>
    void forEachPagePart(const QRectF &rect, F &&f)
    {
        const QRectF r = rect.normalized();
        if (r.isEmpty() && r.width() <= 0 && r.height() <= 0) return;
        for (int page = pageOf(r.top()); page <= pageOf(r.bottom()); ++page) {
            const QRectF band(r.left(), page * m_bodyHeight, r.width(), m_bodyHeight);
            const QRectF part = m_bodyHeight > 0 ? r.intersected(band) : r;
            if (part.height() <= 0 && r.height() > 0) continue;
            f(page, QRectF(onPage(page, part.topLeft()), part.size()));
        }
    }

    QStringList &shapes(int page)
    {
        while (m_shapes.size() <= page) m_shapes.append(QStringList());
        return m_shapes[page];
    }

    // The page language's colour: red in the low byte, then green, then blue.
    static int colorValue(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

    TDocumentPages &m_pages;
    TRichTextMargins m_margins;
    qreal m_bodyHeight;
    QList<QStringList> m_lines;
    QStringList m_fonts;
    QList<QStringList> m_shapes;
    QHash<int, QString> m_pens;
};

// What the document's own layout draws besides its text: the borders and backgrounds of its
// tables and frames as filled areas, and its pictures. The layout draws with a painter on this
// device, laid out in 0.1 mm dots; the texts it draws are left out (the page gets them as
// TEXT commands). Positions are on the laid-out document.
class ShapeRecorder : public QPaintEngine {
public:
    struct Area {
        QRectF rect;
        QColor color;
    };
    struct Picture {
        QRectF rect;
        QImage image;
    };
    QList<Area> areas;
    QList<Picture> pictures;

    ShapeRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform) m_transform = state.transform();
        if (dirty & DirtyPen) m_pen = state.pen();
        if (dirty & DirtyBrush) m_brush = state.brush();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r = m_transform.mapRect(rects[i].normalized());
            if (m_brush.style() != Qt::NoBrush && m_brush.color().alpha() > 0) areas << Area{r, m_brush.color()};
            if (m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0) {
                const qreal w = penWidth();
                areas << Area{QRectF(r.left() - w / 2, r.top() - w / 2, r.width() + w, w), m_pen.color()}
                      << Area{QRectF(r.left() - w / 2, r.bottom() - w / 2, r.width() + w, w), m_pen.color()}
                      << Area{QRectF(r.left() - w / 2, r.top(), w, r.height()), m_pen.color()}
                      << Area{QRectF(r.right() - w / 2, r.top(), w, r.height()), m_pen.color()};
            }
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0) return;
        const qreal w = penWidth();
        for (int i = 0; i < count; ++i) {
            const QLineF l = m_transform.map(lines[i]);
            // Borders are upright or level; anything else by its box.
            if (qFuzzyCompare(l.y1(), l.y2()))
                areas << Area{QRectF(qMin(l.x1(), l.x2()), l.y1() - w / 2, qAbs(l.dx()), w), m_pen.color()};
            else if (qFuzzyCompare(l.x1(), l.x2()))
                areas << Area{QRectF(l.x1() - w / 2, qMin(l.y1(), l.y2()), w, qAbs(l.dy())), m_pen.color()};
            else
                areas << Area{QRectF(l.p1(), l.p2()).normalized(), m_pen.color()};
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }

    // A border's corner joins are drawn as four-cornered polygons: taken by their box.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode || m_brush.style() == Qt::NoBrush || m_brush.color().alpha() == 0) return;
        areas << Area{m_transform.map(QPolygonF(QList<QPointF>(points, points + count))).boundingRect(), m_brush.color()};
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QList<QPointF> p;
        for (int i = 0; i < count; ++i) p << QPointF(points[i]);
        drawPolygon(p.constData(), count, mode);
    }
    void drawPath(const QPainterPath &path) override
    {
        if (m_brush.style() == Qt::NoBrush || m_brush.color().alpha() == 0) return;
        areas << Area{m_transform.map(path).boundingRect(), m_brush.color()};
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
    {
        picture(r, pm.toImage());
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        picture(r, image);
    }
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}

private:
    void picture(const QRectF &r, const QImage &image)
    {
        // The empty place of a picture the document only names.
        if (image.size() == QSize(1, 1) && qAlpha(image.pixel(0, 0)) == 0) return;
        pictures << Picture{m_transform.mapRect(r), image};
    }

    qreal penWidth() const
    {
        // A cosmetic pen is one dot wide.
        return m_pen.widthF() > 0 ? m_transform.map(QLineF(0, 0, m_pen.widthF(), 0)).length() : 1.0;
    }

    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

// The device the document's layout is measured and recorded on: 0.1 mm dots.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(ShapeRecorder *engine) : m_engine(engine) {}
    QPaintEngine *paintEngine() const override { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 1 << 24;
        case PdmWidthMM: case PdmHeightMM: return (1 << 24) / 10;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 254;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    ShapeRecorder *m_engine;
};

// Readies the copy laid out for print: each picture held as data in the document is put in
// the copy under a name of its own, scaled to fit a page's body (`width` × `height` dots); a
// picture the document only names (a file, an address) keeps an empty place, never read; a
// background picture is dropped. True when the copy has tables, frames, shading or pictures
// for the recorder.
bool readyPictures(const QTextDocument &doc, QTextDocument &copy, qreal width, qreal height)
{
    bool drawn = false;
    // One dot of the copy's layout is 0.1 mm; a picture's pixel is 1/96 inch.
    const qreal dotsPerPixel = 254.0 / 96.0;
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    int named = 0;
    struct Change { int from, to; QTextImageFormat format; };
    QList<Change> changes;
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        if (QTextBlockFormat f = block.blockFormat(); f.hasProperty(QTextFormat::BackgroundImageUrl)) {
            f.clearProperty(QTextFormat::BackgroundImageUrl);
            QTextCursor(block).setBlockFormat(f);
        }
        // A shaded paragraph or marked words are drawn as the editor shows them too.
        drawn = drawn || block.blockFormat().background().style() != Qt::NoBrush;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            drawn = drawn || cf.background().style() != Qt::NoBrush;
            if (!cf.isImageFormat()) continue;
            QTextImageFormat format = cf.toImageFormat();
            const QString key = QStringLiteral("mirovan-picture:%1").arg(++named);
            const QImage image = DocumentPicture(doc, format.name());
            if (image.isNull()) {
                // Its place as the document gives it, empty.
                copy.addResource(QTextDocument::ImageResource, QUrl(key), blank);
                format.setName(key);
                changes << Change{fragment.position(), fragment.position() + fragment.length(), format};
                continue;
            }
            copy.addResource(QTextDocument::ImageResource, QUrl(key), image);
            drawn = true;
            // The size the document gives it, shrunk to fit the body (in the copy's dots).
            const QSizeF size = DocumentPictureSize(format, image.size());
            const qreal w = size.width(), h = size.height();
            const qreal scale = qMin<qreal>(1.0, qMin(width / (w * dotsPerPixel), height / (h * dotsPerPixel)));
            format.setWidth(w * scale);
            format.setHeight(h * scale);
            format.setName(key);
            changes << Change{fragment.position(), fragment.position() + fragment.length(), format};
        }
    }
    for (const Change &c : changes) {
        QTextCursor cursor(&copy);
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(c.format);
    }
    // Tables (their borders) and frames' background pictures.
    std::function<void(QTextFrame *)> frames = [&](QTextFrame *frame) {
        QTextFrameFormat ff = frame->frameFormat();
        if (ff.hasProperty(QTextFormat::BackgroundImageUrl)) {
            ff.clearProperty(QTextFormat::BackgroundImageUrl);
            frame->setFrameFormat(ff);
        }
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            drawn = true;
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    QTextTableCell cell = table->cellAt(r, c);
                    QTextCharFormat cf = cell.format();
                    if (cf.hasProperty(QTextFormat::BackgroundImageUrl)) {
                        cf.clearProperty(QTextFormat::BackgroundImageUrl);
                        cell.setFormat(cf);
                    }
                }
        } else if (frame != copy.rootFrame()) {
            drawn = drawn || ff.border() > 0 || ff.background().style() != Qt::NoBrush;
        }
        for (QTextFrame *child : frame->childFrames()) frames(child);
    };
    frames(copy.rootFrame());
    return drawn;
}

} // namespace

QSizeF DocumentPictureSize(const QTextImageFormat &format, const QSize &picture)
{
    qreal w = format.width() > 0 ? format.width() : -1, h = format.height() > 0 ? format.height() : -1;
    if (w < 0 && h < 0) return QSizeF(picture);
    if (w < 0) w = h * picture.width() / qMax(1, picture.height());
    if (h < 0) h = w * picture.height() / qMax(1, picture.width());
    return QSizeF(w, h);
}

QImage DocumentPicture(const QTextDocument &doc, const QString &name)
{
    if (name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = name.indexOf(u',');
        if (comma < 0 || name.size() > MaxPagePictureText) return {};
        const bool base64 = name.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
        const QByteArray body = name.mid(comma + 1).toLatin1();
        return PagePictureImage(base64 ? body : QByteArray::fromPercentEncoding(body), base64);
    }
    const QUrl url(name);
    const QString scheme = url.scheme().toLower();
    // A name without a scheme is a file beside the document; the network is never asked.
    static const QStringList fetched{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("ftp")};
    if (!url.isValid() || url.isRelative() || scheme.size() < 2 || fetched.contains(scheme)) return {};
    const QVariant held = doc.resource(QTextDocument::ImageResource, url);
    switch (held.typeId()) {
    case QMetaType::QImage: return held.value<QImage>();
    case QMetaType::QPixmap: return held.value<QPixmap>().toImage();
    case QMetaType::QByteArray: return PagePictureImage(held.toByteArray(), false);
    default: return {};
    }
}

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
    // Pictures held in the document keep their data; nothing the document names is read.
    const bool shapes = readyPictures(doc, *copy, width, height);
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
    if (shapes) {
        // The layout draws the borders, backgrounds and pictures as the editor shows them; the
        // recorder keeps where and how.
        ShapeRecorder recorder;
        RecordingDevice device(&recorder);
        QPainter painter(&device);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, 0), documentLayout->documentSize());
        documentLayout->draw(&painter, context);
        painter.end();
        for (const ShapeRecorder::Area &a : std::as_const(recorder.areas)) writer.area(a.rect, a.color);
        for (const ShapeRecorder::Picture &p : std::as_const(recorder.pictures)) writer.picture(p.rect, p.image);
    }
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
                // Runs between tabs, line breaks and objects (a picture's place-holding
                // character is no text: the picture is drawn by its own command), each placed
                // where the layout put it.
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
