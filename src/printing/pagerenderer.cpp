#include "printing/pagerenderer.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include "printing/fontmap.h"
#include "printing/pagescript.h"
#include "platform/codepage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace {

enum class Pitch { Default, Fixed, Variable };

struct FontState {
    QString name = QStringLiteral("Courier");
    int size = 10;
    unsigned styles = 0;
    Pitch pitch = Pitch::Default;
    QColor color = Qt::black;

    QString key() const
    {
        return name.toUpper() + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')
            + QString::number(styles) + QLatin1Char('|') + QString::number(int(pitch));
    }
};

// The alignment word of TEXT, MTEXT and TEXTAFTER, in any case; any other word keeps the text
// where it is.
enum class Alignment { Left, Right, Center, DPCenter };

Alignment alignmentOfWord(QStringView word)
{
    static constexpr std::pair<const char *, Alignment> Words[] = {
        {"RIGHT", Alignment::Right}, {"CENTER", Alignment::Center}, {"DPCENTER", Alignment::DPCenter}};
    const QString upper = IsAsciiText(word) ? QString() : word.toString().toUpper();
    for (const auto &[name, alignment] : Words)
        if (upper.isNull() ? word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0 : upper == QLatin1String(name))
            return alignment;
    return Alignment::Left;
}

// A Windows colour value: low byte red, then green, then blue.
QColor colorOfValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

Qt::PenStyle penStyleOfWord(const QString &word, Qt::PenStyle current)
{
    if (word == QLatin1String("SOLID") || word == QLatin1String("INSIDEFRAME"))
        return Qt::SolidLine;
    if (word == QLatin1String("DASH"))
        return Qt::DashLine;
    if (word == QLatin1String("DOT"))
        return Qt::DotLine;
    if (word == QLatin1String("DASHDOT"))
        return Qt::DashDotLine;
    if (word == QLatin1String("DASHDOTDOT"))
        return Qt::DashDotDotLine;
    if (word == QLatin1String("CLEAR"))
        return Qt::NoPen;
    return current;
}

const char *penStyleName(Qt::PenStyle style)
{
    switch (style) {
    case Qt::NoPen: return "clear";
    case Qt::DashLine: return "dash";
    case Qt::DotLine: return "dot";
    case Qt::DashDotLine: return "dashdot";
    case Qt::DashDotDotLine: return "dashdotdot";
    default: return "solid";
    }
}

// What a list measures or shapes per font and text, kept while it prints: its dates, codes and
// amounts repeat on every page. Emptied when it grows past `limit` texts.
template <class Value, class Make>
const Value &cachedByText(QHash<QPair<int, QString>, Value> &cache, int font, const QString &text, qsizetype limit,
                          Make make)
{
    const QPair<int, QString> key(font, text);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() >= limit)
        cache.clear();
    return *cache.insert(key, make());
}

// Fonts and their metrics, made once per distinct font of a rendering.
struct FontCache {
    QList<QFont> fonts;
    QList<QFontMetricsF> metrics;
    // Each text's box is as high as its font and stands on the font's ascent.
    QList<qreal> ascents;
    QList<qreal> heights;
    QHash<QString, int> byKey;
    // Text widths by font and text: a list repeats its dates, codes and amounts on every page,
    // and measuring a text shapes it anew each time.
    QHash<QPair<int, QString>, qreal> widths;

    qreal width(int font, const QString &text)
    {
        return cachedByText(widths, font, text, 200000, [&] { return metrics.at(font).horizontalAdvance(text); });
    }

    int index(const FontState &state)
    {
        const QString key = state.key();
        auto it = byKey.constFind(key);
        if (it != byKey.constEnd())
            return *it;
        QFont font(MappedFontFamily(state.name));
        font.setPixelSize(FontUnitsOfPoints(state.size));
        font.setBold(state.styles & fsBold);
        font.setItalic(state.styles & fsItalic);
        font.setUnderline(state.styles & fsUnderline);
        font.setStrikeOut(state.styles & fsStrikeOut);
        if (state.pitch == Pitch::Fixed)
            font.setFixedPitch(true);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setStyleStrategy(QFont::PreferOutline);
        const int i = int(fonts.size());
        fonts.append(font);
        metrics.append(QFontMetricsF(font));
        ascents.append(metrics.last().ascent());
        heights.append(metrics.last().height());
        byKey.insert(key, i);
        return i;
    }
};

// Global font cache: a list run renders thousands of pages with a handful of fonts.
FontCache &fontCache()
{
    static FontCache cache;
    return cache;
}

class GraphicInterpreter {
public:
    explicit GraphicInterpreter(TPagePicture &picture) : m_picture(picture) {}

    void run(const QStringList &script)
    {
        for (const QString &text : script) {
            const TPageLine line = ParsePageLine(text);
            switch (line.command) {
            case TPageCommand::SetFont: setFont(line.args); break;
            case TPageCommand::SetFontStyle: setFontStyle(line.args); break;
            case TPageCommand::Text: textCommand(line.args, false); break;
            case TPageCommand::MText: textCommand(line.args, true); break;
            case TPageCommand::TextAfter: textAfter(line.args); break;
            case TPageCommand::Line: shape(TPageItem::Line, line.args); break;
            case TPageCommand::Rect: shape(TPageItem::Rect, line.args); break;
            case TPageCommand::Ellipse: shape(TPageItem::Ellipse, line.args); break;
            case TPageCommand::Image: image(line.args); break;
            case TPageCommand::PenStyle: penStyle(line.args); break;
            case TPageCommand::PenColor: color(line.args, &m_penColor); break;
            case TPageCommand::FontColor: color(line.args, &m_font.color); break;
            case TPageCommand::BrushColor:
                color(line.args, &m_brushColor);
                m_brushSolid = true;
                break;
            default: break;  // REPLACE is applied beforehand; MPLINE, PRINTERCONTROL are matrix only
            }
        }
        // The picture carries the fonts its items name.
        m_picture.fonts.clear();
        QHash<int, int> remap;
        for (TPageItem &item : m_picture.items) {
            if (item.font < 0)
                continue;
            auto it = remap.constFind(item.font);
            if (it == remap.constEnd()) {
                it = remap.insert(item.font, int(m_picture.fonts.size()));
                m_picture.fonts.append(fontCache().fonts.at(item.font));
            }
            item.font = *it;
        }
    }

private:
    void setFont(const QString &args)
    {
        m_fontIndex = -1;
        TGraphicArgs a(args);
        const bool hasSize = a.separatorCount() >= 2;
        QString name = a.hasSeparator() ? a.word() : a.rest().trimmed();
        const QString upper = name.toUpper();
        if (upper == QLatin1String("DEFAULT")) {
            m_font = FontState();
            return;
        }
        if (upper == QLatin1String("FIXED"))
            m_font.pitch = Pitch::Fixed;
        else if (upper == QLatin1String("VARIABLE"))
            m_font.pitch = Pitch::Variable;
        else {
            m_font.name = name;
            m_font.pitch = Pitch::Default;
        }
        if (!hasSize)
            return;
        const int size = a.number();
        if (size > 0)
            m_font.size = size;
        const QString styles = a.rest();
        m_font.styles = styles.isEmpty() || HasNormalStyle(styles) ? 0 : ParseFontStyles(styles);
    }

    void setFontStyle(const QString &args)
    {
        m_fontIndex = -1;
        if (HasNormalStyle(args))
            m_font.styles = 0;
        else
            m_font.styles |= ParseFontStyles(args);
    }

    qreal width(int font, const QString &text) const
    {
        return fontCache().width(font, text);
    }

    // The font of the current state in the cache; looked up again only after the state changed.
    int currentFont()
    {
        if (m_fontIndex < 0)
            m_fontIndex = fontCache().index(m_font);
        return m_fontIndex;
    }

    // The x where a TEXTAFTER continues, measured only when one asks for it.
    qreal continuation()
    {
        if (m_continuationFont >= 0) {
            m_continuation = m_continuationLeft + width(m_continuationFont, m_continuationText + QStringLiteral("  "));
            m_continuationFont = -1;
        }
        return m_continuation;
    }

    // The shift of the reference x for an alignment, the text `fullWidth` wide.
    qreal alignmentShift(Alignment alignment, int font, const QString &text, qreal fullWidth) const
    {
        switch (alignment) {
        case Alignment::Right: return -fullWidth;
        case Alignment::Center: return -std::floor(fullWidth / 2);
        case Alignment::DPCenter:
            for (int i = int(text.size()) - 1; i >= 1; --i)
                if (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('.'))
                    return -width(font, text.left(i));
            return -fullWidth;
        case Alignment::Left: break;
        }
        return 0;
    }

    // A text `textWidth` wide.
    void addText(qreal x, int y, const QString &text, int font, qreal textWidth)
    {
        const FontCache &cache = fontCache();
        TPageItem item;
        item.kind = TPageItem::Text;
        item.x1 = x;
        item.y1 = y;
        item.x2 = x + textWidth;
        item.y2 = y + cache.heights.at(font);
        item.baseline = y + cache.ascents.at(font);
        item.text = text;
        item.font = font;
        item.color = m_font.color;
        if (m_brushSolid)
            item.background = m_brushColor;
        m_picture.items.append(item);
    }

    void textCommand(const QString &args, bool limited)
    {
        TGraphicArgs a(args);
        const int x = a.number();
        const int y = a.number();
        const int maxWidth = limited ? a.number() : 0;
        const Alignment alignment = a.hasSeparator() ? alignmentOfWord(a.wordView()) : Alignment::Left;
        QString text = a.rest();
        if (text.isEmpty())
            return;
        const int font = currentFont();
        qreal full = width(font, text);
        const qreal left = x + alignmentShift(alignment, font, text, full);
        if (limited && maxWidth > 0 && full > 0) {
            const int keep = int(std::lround(text.size() * maxWidth / full));
            if (keep < text.size()) {
                text = text.left(qMax(keep, 0)) + QStringLiteral("...");
                full = width(font, text);
            }
        }
        addText(left, y, text, font, full);
        m_continuationLeft = left;
        m_continuationText = text;
        m_continuationFont = font;
    }

    void textAfter(const QString &args)
    {
        TGraphicArgs a(args);
        const int y = a.number();
        a.number();  // read and not used
        const Alignment alignment = a.hasSeparator() ? alignmentOfWord(a.wordView()) : Alignment::Left;
        const QString text = a.rest();
        if (text.isEmpty())
            return;
        const int font = currentFont();
        const qreal full = width(font, text);
        // The alignment shifts the continuation point, as it shifts x in TEXT.
        const qreal left = continuation() + alignmentShift(alignment, font, text, full);
        addText(left, y, text, font, full);
        m_continuation = left + full;
    }

    void shape(TPageItem::Kind kind, const QString &args)
    {
        TGraphicArgs a(args + QLatin1Char(';'));
        TPageItem item;
        item.kind = kind;
        item.x1 = a.number();
        item.y1 = a.number();
        item.x2 = a.number();
        item.y2 = a.number();
        const int w = a.number();
        m_penWidth = w > 0 ? w : 1;
        item.penWidth = m_penWidth;
        item.penStyle = m_penStyle;
        item.color = m_penColor;
        if (m_brushSolid && kind != TPageItem::Line)
            item.background = m_brushColor;
        m_picture.items.append(item);
    }

    // IMAGE = x1; y1; x2; y2; data. The data is read whole (no argument cut); a picture that
    // cannot be read draws nothing.
    void image(const QString &args)
    {
        QList<int> corners;
        qsizetype at = 0;
        for (int i = 0; i < 4; ++i) {
            const qsizetype end = args.indexOf(QLatin1Char(';'), at);
            if (end < 0) return;
            bool ok = false;
            corners << QStringView(args).mid(at, end - at).trimmed().toInt(&ok);
            if (!ok) return;
            at = end + 1;
        }
        TPageItem item;
        item.kind = TPageItem::Image;
        item.image = PagePictureImage(QStringView(args).mid(at).trimmed().toLatin1());
        if (item.image.isNull()) return;
        item.x1 = corners[0];
        item.y1 = corners[1];
        item.x2 = corners[2];
        item.y2 = corners[3];
        m_picture.items.append(item);
    }

    void penStyle(const QString &args)
    {
        m_penWidth = 1;
        QString word = args.trimmed().toUpper();
        if (word.endsWith(QLatin1Char(';')))
            word.chop(1);
        m_penStyle = penStyleOfWord(word.trimmed(), m_penStyle);
    }

    void color(const QString &args, QColor *target)
    {
        m_penWidth = 1;
        const int value = ParseScriptColor(args);
        if (value != 1)
            *target = colorOfValue(value);
    }

    TPagePicture &m_picture;
    FontState m_font;
    QColor m_penColor = Qt::black;
    QColor m_brushColor = Qt::black;
    bool m_brushSolid = false;
    int m_penWidth = 1;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    qreal m_continuation = 0;
    // A TEXT's continuation point, still to be measured (font -1 when measured).
    qreal m_continuationLeft = 0;
    QString m_continuationText;
    int m_continuationFont = -1;
    int m_fontIndex = -1;   // fontCache() index of m_font; -1 after a change
};

} // namespace

QPageLayout PrintPageLayout(TPageLayouts layout)
{
    const TPageSize size = PageLayoutSize(layout);
    const bool landscape = size.width > size.height;
    const QSizeF portrait = landscape ? QSizeF(size.height / 10.0, size.width / 10.0)
                                      : QSizeF(size.width / 10.0, size.height / 10.0);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

int FontUnitsOfPoints(int points)
{
    // Windows' MulDiv rounding of points × 254 ÷ 72.
    return int(std::lround(points * 254.0 / 72.0));
}

namespace {

// The shaped glyphs of the texts a PDF document draws, by font and text. A list repeats its
// dates, codes and amounts on every page; shaping each text anew for every drawing was half of
// the writing of a PDF page. The glyphs are those the painter's own text drawing would produce
// (the same layout of the same font on the same device), their positions taken from the baseline.
class ShapedTexts {
public:
    // The number the cache knows a font on a device by.
    int fontId(const QFont &font, const QPaintDevice *device)
    {
        const QString key = font.key() + QLatin1Char('|') + QString::number(device ? device->logicalDpiY() : 0);
        auto it = m_fontIds.constFind(key);
        if (it != m_fontIds.constEnd())
            return *it;
        const int id = int(m_fontIds.size());
        m_fontIds.insert(key, id);
        return id;
    }

    const QList<QGlyphRun> &runs(int id, const QFont &font, const QString &text, QPaintDevice *device)
    {
        // A shaped text takes some hundred bytes: a year's journal (some 15,000 distinct texts
        // a font) stays within the limit, and the cache within a few tens of megabytes.
        return cachedByText(m_runs, id, text, 40000, [&] { return shape(font, text, device); });
    }

private:
    static QList<QGlyphRun> shape(const QFont &font, const QString &text, QPaintDevice *device)
    {
        QTextLayout layout(text, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = layout.glyphRuns();
        const qreal ascent = line.isValid() ? line.ascent() : 0;
        for (QGlyphRun &run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p.ry() -= ascent;
            run.setPositions(positions);
        }
        return runs;
    }

    QHash<QString, int> m_fontIds;
    QHash<QPair<int, QString>, QList<QGlyphRun>> m_runs;
};

ShapedTexts &shapedTexts()
{
    static ShapedTexts cache;
    return cache;
}

} // namespace

namespace {

// Whether the box of two corners, grown by `margin` on every side, misses `area`.
bool outsideArea(const QRectF &area, qreal x1, qreal y1, qreal x2, qreal y2, qreal margin)
{
    return qMax(x1, x2) + margin < area.left() || qMin(x1, x2) - margin > area.right()
        || qMax(y1, y2) + margin < area.top() || qMin(y1, y2) - margin > area.bottom();
}

} // namespace

void TPagePicture::paint(QPainter &painter, const QRectF &area) const
{
    const bool culled = area.isValid();
    painter.save();
    // Texts on a PDF page are drawn from their shaped glyphs, shaped once per font and text;
    // decorated texts (underline, strike-out) keep the painter's own text drawing.
    const bool shaped = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    bool plainFont = false;
    int shapedFont = -1;
    if (opaque)
        painter.fillRect(QRectF(0, 0, size.width, size.height), background);
    // A run of texts in one font and colour sets them once: a page holds hundreds of texts.
    int textFont = -1;
    QColor textColor;
    for (const TPageItem &item : items) {
        if (item.kind == TPageItem::Text) {
            // A glyph may reach past the text's box (accents, slanted letters, a descender's
            // underline), never by a whole em.
            if (culled && outsideArea(area, item.x1, item.y1, item.x2, item.y2, fonts.at(item.font).pixelSize()))
                continue;
            if (item.background.isValid())
                painter.fillRect(QRectF(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2)), item.background);
            if (item.font != textFont) {
                const QFont &font = fonts.at(item.font);
                painter.setFont(font);
                textFont = item.font;
                plainFont = !font.underline() && !font.strikeOut() && !font.overline();
                if (shaped && plainFont)
                    shapedFont = shapedTexts().fontId(font, painter.device());
            }
            if (item.color != textColor) {
                painter.setPen(item.color);
                textColor = item.color;
            }
            if (shaped && plainFont) {
                for (const QGlyphRun &run : shapedTexts().runs(shapedFont, fonts.at(item.font), item.text, painter.device()))
                    painter.drawGlyphRun(QPointF(item.x1, item.baseline), run);
            } else {
                painter.drawText(QPointF(item.x1, item.baseline), item.text);
            }
            continue;
        }
        if (culled && outsideArea(area, item.x1, item.y1, item.x2, item.y2, item.penWidth))
            continue;
        if (item.kind == TPageItem::Image) {
            painter.drawImage(QRectF(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2)).normalized(), item.image);
            continue;
        }
        textColor = QColor();
        QPen pen(item.color, item.penWidth, item.penStyle);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(item.background.isValid() ? QBrush(item.background) : QBrush(Qt::NoBrush));
        const QRectF rect(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2));
        switch (item.kind) {
        case TPageItem::Line: painter.drawLine(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2)); break;
        case TPageItem::Rect: painter.drawRect(rect.normalized()); break;
        case TPageItem::Ellipse: painter.drawEllipse(rect.normalized()); break;
        default: break;
        }
    }
    painter.restore();
}

QStringList TPagePicture::dump() const
{
    QStringList out;
    for (const TPageItem &item : items) {
        if (item.kind == TPageItem::Text) {
            const QFont &f = fonts.at(item.font);
            QStringList styles;
            if (f.bold()) styles << QStringLiteral("bold");
            if (f.italic()) styles << QStringLiteral("italic");
            if (f.underline()) styles << QStringLiteral("underline");
            if (f.strikeOut()) styles << QStringLiteral("strikeout");
            out << QStringLiteral("text %1,%2 \"%3\" %4 %5%6 %7")
                       .arg(qRound(item.x1)).arg(qRound(item.y1)).arg(item.text, f.family())
                       .arg(f.pixelSize())
                       .arg(styles.isEmpty() ? QString() : QLatin1Char(' ') + styles.join(QLatin1Char(' ')))
                       .arg(item.color.name());
            continue;
        }
        if (item.kind == TPageItem::Image) {
            out << QStringLiteral("image %1,%2 %3,%4 %5x%6")
                       .arg(qRound(item.x1)).arg(qRound(item.y1)).arg(qRound(item.x2)).arg(qRound(item.y2))
                       .arg(item.image.width()).arg(item.image.height());
            continue;
        }
        static const char *const kinds[] = {"text", "line", "rect", "ellipse"};
        out << QStringLiteral("%1 %2,%3 %4,%5 width=%6 style=%7 %8%9")
                   .arg(QLatin1String(kinds[item.kind]))
                   .arg(qRound(item.x1)).arg(qRound(item.y1)).arg(qRound(item.x2)).arg(qRound(item.y2))
                   .arg(item.penWidth).arg(QLatin1String(penStyleName(item.penStyle)), item.color.name())
                   .arg(item.background.isValid() ? QStringLiteral(" fill=") + item.background.name() : QString());
    }
    return out;
}

void TPagePreview::RenderScript(const QStringList &Script)
{
    m_picture = TPagePicture();
    m_picture.size = PageSize();
    m_picture.opaque = !Transparent;
    m_picture.background = Color;
    GraphicInterpreter(m_picture).run(ApplyReplaceCommands(Script));
    m_hasPicture = true;
}

bool TPagePreview::LoadScriptFromFile(const QString &FileName)
{
    QByteArray bytes;
    mv::UserFileOptions options;
    options.maxSize = 64 * 1024 * 1024;  // far above any page; a pipe or device is refused too
    if (!mv::readUserFile(FileName, &bytes, options).ok)
        return false;
    const QString text = mv::decodeDetected(bytes);
    RenderScript(SplitTextLines(text));
    return true;
}

bool TPagePreview::SaveToFile(const QString &FileName) const
{
    if (!m_hasPicture)
        return false;
    // Written by the one save: the old file stays until the whole page is on the disk.
    mv::SaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(254);
        writer.setPageLayout(PrintPageLayout(m_layout));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        m_picture.paint(painter);
        if (!painter.end())
            return false;
    }
    return file.commit();
}

void TPagePreview::Draw(QPainter &Painter, qreal X, qreal Y) const
{
    if (!m_hasPicture)
        return;
    Painter.save();
    Painter.translate(X, Y);
    m_picture.paint(Painter);
    Painter.restore();
}

void TPagePreview::StretchDraw(QPainter &Painter, const QRectF &Rect, const QRectF &Exposed) const
{
    if (!m_hasPicture || m_picture.size.width <= 0 || m_picture.size.height <= 0)
        return;
    const qreal sx = Rect.width() / m_picture.size.width;
    const qreal sy = Rect.height() / m_picture.size.height;
    // The exposed rectangle in page units, two painter units wider on every side for the
    // smoothed edges of what stands at its border.
    QRectF area;
    if (Exposed.isValid() && sx > 0 && sy > 0)
        area = QRectF((Exposed.left() - Rect.left()) / sx, (Exposed.top() - Rect.top()) / sy,
                      Exposed.width() / sx, Exposed.height() / sy)
                   .adjusted(-2 / sx, -2 / sy, 2 / sx, 2 / sy);
    Painter.save();
    Painter.translate(Rect.topLeft());
    Painter.scale(sx, sy);
    m_picture.paint(Painter, area);
    Painter.restore();
}

QByteArray PictureAsPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return png;
}

QByteArray PagePictureData(const QImage &image)
{
    return PictureAsPng(image).toBase64();
}

QImage PagePictureImage(const QByteArray &data, bool base64)
{
    if (data.size() > MaxPagePictureText) return {};
    QByteArray bytes = data;
    if (base64) {
        const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return {};
        bytes = *decoded;
    }
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // Only the picture kinds a pasted picture comes as; each bounded before it is decoded.
    const QByteArray kind = reader.format();
    if (kind != "png" && kind != "jpeg" && kind != "gif" && kind != "bmp") return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxPagePictureSide || size.height() > MaxPagePictureSide) return {};
    reader.setAllocationLimit(int(qint64(MaxPagePictureSide) * MaxPagePictureSide * 4 / (1024 * 1024)) + 1);
    return reader.read();
}
