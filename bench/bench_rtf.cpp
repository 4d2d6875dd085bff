// The RTF reader over growing documents: one paragraph of alternating bold and italic runs, and
// many short paragraphs, each at 1x, 2x and 4x. Beside each, the same document built directly
// with Qt's text cursor (the bare library underneath: the same inserts in one edit block) and
// the ratio. Then a note holding a bordered table of growing rows and a picture laid out on
// pages (texts, borders, picture), beside Qt's own layout of it drawn page by page with
// QPainter into a recording. Linear growth shows as a time that doubles with the size.
// Figures: `name value unit`.
#include "printing/pagedocument.h"
#include "printing/richtextpages.h"
#include "printing/rtfdocument.h"
#include "benchstats.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

void print(const QByteArray &name, double value, const char *unit) { std::printf("%s %.1f %s\n", name.constData(), value, unit); }

// Runs in one paragraph ("{\b x}{\i y}...") or paragraphs of one word each.
QByteArray document(int count, bool paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f1 Liberation Sans;}}\\f1 ";
    rtf.reserve(count * 8 + 64);
    for (int i = 0; i < count; ++i) {
        if (paragraphs) rtf += "sor\\par ";
        else rtf += i % 2 ? "{\\b x}" : "{\\i y}";
    }
    rtf += '}';
    return rtf;
}

double readMs(const QByteArray &rtf)
{
    QTextDocument doc;
    QElapsedTimer t;
    t.start();
    QString error;
    if (!ReadRtfInto(rtf, &doc, &error)) reportWrong("%s\n", qPrintable(error));
    return t.nsecsElapsed() / 1e6;
}

double bareMs(int count, bool paragraphs)
{
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    QElapsedTimer t;
    t.start();
    QTextCursor c(&doc);
    c.beginEditBlock();
    QTextCharFormat bold, italic;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Liberation Sans")});
    italic.setFontItalic(true);
    italic.setFontFamilies({QStringLiteral("Liberation Sans")});
    for (int i = 0; i < count; ++i) {
        if (paragraphs) {
            c.insertText(QStringLiteral("sor"), italic);
            c.insertBlock();
        } else {
            c.insertText(i % 2 ? QStringLiteral("x") : QStringLiteral("y"), i % 2 ? bold : italic);
        }
    }
    c.endEditBlock();
    return t.nsecsElapsed() / 1e6;
}

// A note: a 200 × 100 picture and a two-column bordered table of `rows` rows.
void tableNote(QTextDocument &doc, int rows)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("kep://logo")), picture);
    QTextCursor c(&doc);
    c.insertImage(QStringLiteral("kep://logo"));
    c.insertBlock();
    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setCellPadding(4);
    QTextTable *table = c.insertTable(rows, 2, f);
    for (int r = 0; r < rows; ++r) {
        table->cellAt(r, 0).firstCursorPosition().insertText(QStringLiteral("Tétel %1").arg(r + 1));
        table->cellAt(r, 1).firstCursorPosition().insertText(QString::number((r + 1) * 1250));
    }
}

double pagesMs(const QTextDocument &doc, int *pageCount)
{
    QElapsedTimer t;
    t.start();
    TDocumentPages pages;
    *pageCount = AppendRichTextPages(pages, doc);
    return t.nsecsElapsed() / 1e6;
}

// Qt alone: a copy laid out on A4 pages of 0.1 mm dots and drawn page by page into recordings.
double bareDrawMs(const QTextDocument &doc)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<QTextDocument> copy(doc.clone());
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    copy->documentLayout()->setPaintDevice(&device);
    copy->setDocumentMargin(0);
    copy->setPageSize(QSizeF(1800, 2570));
    const int count = copy->pageCount();
    for (int p = 0; p < count; ++p) {
        QPicture page;
        QPainter painter(&page);
        painter.translate(0, -p * 2570.0);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, p * 2570.0, 1800, 2570);
        copy->documentLayout()->draw(&painter, context);
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    for (const bool paragraphs : {false, true}) {
        const int base = benchSize(paragraphs ? 20000 : 16000, paragraphs ? 500 : 400);
        const QByteArray kind = paragraphs ? "rtf_paragraphs_" : "rtf_runs_";
        for (const int factor : {1, 2, 4}) {
            const int count = base * factor;
            const double ours = readMs(document(count, paragraphs));
            const double bare = bareMs(count, paragraphs);
            const QByteArray name = kind + QByteArray::number(count);
            print(name + "_read", ours, "ms");
            print(name + "_bare_cursor", bare, "ms");
            print(name + "_ratio", bare > 0 ? ours / bare : 0, "x");
        }
    }
    const int rows = benchSize(2000, 50);
    for (const int factor : {1, 2, 4}) {
        QTextDocument doc;
        tableNote(doc, rows * factor);
        int pageCount = 0;
        const double ours = pagesMs(doc, &pageCount);
        const double bare = bareDrawMs(doc);
        if (pageCount < 1) reportWrong("no pages\n");
        const QByteArray name = "note_table_" + QByteArray::number(rows * factor);
        print(name + "_pages", pageCount, "pages");
        print(name + "_laid_out", ours, "ms");
        print(name + "_bare_qpainter", bare, "ms");
        print(name + "_ratio", bare > 0 ? ours / bare : 0, "x");
    }
    return benchWrong() ? 1 : 0;
}
