#pragma once
// The graphic interpreter of the page-description language. TPagePreview renders one page's
// lines into a TPagePicture, a list of drawing items in 0.1 mm units (texts with their fonts
// and colours, lines, rectangles, ellipses), which any QPainter then draws unscaled or
// stretched: the preview on screen, a PDF page, a printer page.
//
// Fonts are sized as on a 254-dpi canvas (one unit is 0.1 mm, so a 10-point font is 35 units
// high) and drawn with the stand-in families of fontmap.h, without hinting or kerning, so text
// widths are the same on every machine.
#include "printing/pagedocument.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

struct TPageItem {
    enum Kind { Text, Line, Rect, Ellipse, Image };
    Kind kind = Text;
    // Text: x1, y1 the top-left corner of the text (after alignment), baseline the y the
    // glyphs stand on, x2 the x where the text ends. Shapes: the two corners.
    qreal x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    qreal baseline = 0;
    QString text;
    int font = -1;          // index into TPagePicture::fonts
    QColor color;           // text colour, or the outline colour of a shape
    QColor background;      // text background or shape fill; invalid: none
    int penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QImage image;           // Image: the picture, drawn into the box of the two corners
};

class TPagePicture {
public:
    TPageSize size;             // 0.1 mm
    bool opaque = false;        // the page is filled with `background` first
    QColor background = Qt::white;
    QList<QFont> fonts;
    QList<TPageItem> items;

    // Draws the page with one unit per painter unit at the painter's current transform. With
    // an `area` (page units) the items wholly outside it are left out: a window shows part of a
    // page, and the painter would shape every text only to clip it away.
    void paint(QPainter &painter, const QRectF &area = QRectF()) const;
    // One line per item, for tests and diagnostics:
    //   text x,y "text" family size [bold italic underline strikeout] #rrggbb
    //   line x1,y1 x2,y2 width=w style=s #rrggbb
    //   image x1,y1 x2,y2 WxH
    QStringList dump() const;
};

class TPagePreview {
public:
    TPagePreview() = default;

    TPageLayouts PageLayout() const { return m_layout; }
    // The size used by the next rendering.
    void SetPageLayout(TPageLayouts layout) { m_layout = layout; }
    TPageSize PageSize() const { return PageLayoutSize(m_layout); }

    // A rendered page exists.
    bool isShowable() const { return m_hasPicture; }
    // Background of the page: with Transparent off the page is filled with Color.
    bool Transparent = true;
    QColor Color = Qt::white;

    // Renders the lines of one page; the lines are not changed.
    void RenderScript(const QStringList &Script);
    // Reads a text file (UTF-8 or Windows-1250) as lines and renders them; false when the file
    // cannot be read.
    bool LoadScriptFromFile(const QString &FileName);
    // Writes the rendered page as a one-page PDF; false without a picture or on a write error.
    bool SaveToFile(const QString &FileName) const;
    // Draw: top-left corner at X, Y, one page unit per painter unit; StretchDraw: into Rect,
    // with an Exposed rectangle (painter units) only what reaches into it. Both do nothing
    // without a picture.
    void Draw(QPainter &Painter, qreal X, qreal Y) const;
    void StretchDraw(QPainter &Painter, const QRectF &Rect, const QRectF &Exposed = QRectF()) const;

    const TPagePicture &Picture() const { return m_picture; }

private:
    TPageLayouts m_layout = plA4;
    bool m_hasPicture = false;
    TPagePicture m_picture;
};

// The page of a layout for PDF writers and printers: its size, landscape for the landscape
// forms, no margins.
QPageLayout PrintPageLayout(TPageLayouts layout);

// Pixel size (page units) of a font of `points` on the 254-dpi page canvas.
int FontUnitsOfPoints(int points);

// IMAGE = x1; y1; x2; y2; data draws a picture into the box of the two corners (the matrix
// reading skips it). Its data is the picture itself, never the name of a file: the base64 of
// its PNG form, as made here (empty for a null image).
QByteArray PagePictureData(const QImage &image);
// The picture as the bytes of a PNG file; empty for a null image.
QByteArray PictureAsPng(const QImage &image);
// The picture of an IMAGE command's data (base64 when `base64`, else the file's bytes): PNG,
// JPEG, GIF or BMP only, at most MaxPagePictureSide pixels a side and MaxPagePictureText bytes
// of data; a null image for anything else (pages may come from files of the data root).
QImage PagePictureImage(const QByteArray &data, bool base64 = true);
constexpr int MaxPagePictureSide = 8000;
constexpr qsizetype MaxPagePictureText = 48 * 1024 * 1024;
