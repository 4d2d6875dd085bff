/*
 * Feeds page scripts to the printing code and checks what comes out, as a picture in memory and as
 * a PDF on disk. Scripts rendered by TPagePreview are compared through the picture's text dump,
 * and some are also painted into a QImage whose pixels are read back. The PDF tests fill a
 * TDocumentPages, write it with WriteDocumentPdf and read the result with the command-line tools
 * pdftotext and pdfinfo, skipping where a checked tool is not installed. Coordinates and font
 * heights are in tenths of a millimetre, so an A4 page is 2100 wide.
 */
#include "printing/documentprinter.h"
#include "printing/pagerenderer.h"
#include "printing/pagescript.h"
#include "shell/progress.h"

#include <QtTest>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty list, not a test failure; the content is decoded as
// UTF-8 because the fixtures hold accented text.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SplitTextLines(QString::fromUtf8(file.readAll()));
}

// A new preview for each call, so no font, colour or pen width set by one script reaches the next.
QStringList render(const QStringList &script)
{
    TPagePreview preview;
    preview.RenderScript(script);
    return preview.Picture().dump();
}

// The text pdftotext finds in `pdf`, or a null text when the tool is missing.
QString pdfText(const QString &pdf, const QStringList &extra = {})
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QString();
    QProcess p;
    // The closing "-" makes pdftotext write to standard output instead of a file beside the PDF;
    // anything in `extra` goes in front of the file name, where options belong.
    p.start(QStringLiteral("pdftotext"), QStringList(extra) << QStringLiteral("-layout") << pdf << QStringLiteral("-"));
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number from pdfinfo's "Pages:" line; -1 when there is no such line, for instance
// because the tool did not start, so it cannot be mistaken for a real count.
int pdfPageCount(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Qt Test runs a slot whose name ends in _data first, then calls the slot of the same name once
// for each row it added.
class TestRenderer : public QObject
{
    Q_OBJECT
private slots:
    void goldenLedgerPage()
    {
        const QStringList got = render(readLines(QStringLiteral(MV_FIXTURES_DIR "/pages/ledger.txt")));
        const QStringList expected = readLines(QStringLiteral(MV_FIXTURES_DIR "/pages/ledger.dump"));
        // The whole rendering is printed before the comparison, since QCOMPARE leaves the function
        // on a mismatch and reports only the first difference.
        if (got != expected)
            qWarning().noquote() << got.join(QLatin1Char('\n'));
        QCOMPARE(got, expected);
    }

    // Single-command readings, each shown by the picture's first item.
    void commands_data()
    {
        // The column names and types must agree with the QFETCH calls in commands(), otherwise the
        // test aborts.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("firstItem");
        // With no second separator the 12 is not taken as a size: the height stays 35, which is 10
        // points (10 × 254 / 72 = 35.3), where 12 points would give 42.
        QTest::newRow("setfont name only without second separator")
            << QStringList{"setfont=Arial;12", "text=100;200;x"} << "text 100,200 \"x\" Liberation Sans 35 #000000";
        // Going back to the default also drops what the first command set: neither 20 points nor
        // bold is left.
        QTest::newRow("setfont default ignores size and style")
            << QStringList{"setfont=Arial;20;Bold", "setfont=DEFAULT;12;BOLD", "text=100;200;x"}
            << "text 100,200 \"x\" Liberation Mono 35 #000000";
        // FIXED changes size and style but not the family: 8 points become 28, and the empty style
        // clears the italic.
        QTest::newRow("setfont fixed keeps the name")
            << QStringList{"setfont=Times New Roman;12;Italic", "setfont=FIXED;8;", "text=0;0;x"}
            << "text 0,0 \"x\" Liberation Serif 28 #000000";
        QTest::newRow("a family the table lacks is drawn sans-serif")
            << QStringList{"setfont=Nincs Ilyen Betű;10;Bold", "text=0;0;x"} << "text 0,0 \"x\" Liberation Sans 35 bold #000000";
        QTest::newRow("setfontstyle adds, normal clears")
            << QStringList{"setfontstyle=Bold+Underline", "setfontstyle=italic", "text=0;0;x"}
            << "text 0,0 \"x\" Liberation Mono 35 bold italic underline #000000";
        QTest::newRow("text without alignment")
            << QStringList{"text=100;200;Összeg"} << "text 100,200 \"Összeg\" Liberation Mono 35 #000000";
        // Only the separator after the alignment word splits; later ones belong to the text. x is
        // the right edge here: three characters of 21 each take 63, and 100 - 63 = 37.
        QTest::newRow("right-aligned text with a semicolon")
            << QStringList{"text=100;200;RIGHT;a;b"} << "text 37,200 \"a;b\" Liberation Mono 35 #000000";
        QTest::newRow("x not a number")
            << QStringList{"text=abc;200;Left;a"} << "text -1,200 \"a\" Liberation Mono 35 #000000";
        // Since no separator follows 200, it is read as the text and y becomes -1, the same value
        // an unreadable x gets.
        QTest::newRow("y without following separator")
            << QStringList{"text=100;200"} << "text 100,-1 \"200\" Liberation Mono 35 #000000";
        // 255 comes out as #ff0000, so the lowest byte of the number is red. The value 1 leaves
        // the pen as it was.
        QTest::newRow("pencolor 1 keeps the colour")
            << QStringList{"pencolor=255", "pencolor=1", "line=0;0;10;0"} << "line 0,0 10,0 width=1 style=solid #ff0000";
        QTest::newRow("fontcolor with trailing separator")
            << QStringList{"fontcolor=255;", "text=0;0;x"} << "text 0,0 \"x\" Liberation Mono 35 #ff0000";
        QTest::newRow("colour commands reset the pen width")
            << QStringList{"line=0;0;10;0;5", "pencolor=$00FF00", "rect=0;0;10;10"} << "line 0,0 10,0 width=5 style=solid #000000";
        // "First" counts lines, not matches: both ABCs of the first matching line are replaced,
        // and the search ignores case.
        QTest::newRow("replace first rewrites one later line")
            << QStringList{"replace=first;abc;X", "text=0;0;ABC ABC", "text=0;50;ABC"}
            << "text 0,0 \"X X\" Liberation Mono 35 #000000";
    }
    void commands()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, firstItem);
        const QStringList dump = render(script);
        // first() on an empty list is undefined, so a script that drew nothing has to fail here.
        QVERIFY(!dump.isEmpty());
        QCOMPARE(dump.first(), firstItem);
    }

    // IMAGE = x1; y1; x2; y2; data: the picture the data holds, drawn into the box; anything
    // that is not a picture's data (not base64, a text, the name of a picture file) draws
    // nothing and reads no file.
    void imageCommand_data()
    {
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        const QString data = QString::fromLatin1(PagePictureData(red));
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("dump");
        QTest::newRow("picture") << QStringLiteral("image=100;200;300;400;") + data << QStringList{"image 100,200 300,400 20x10"};
        QTest::newRow("blanks around") << QStringLiteral(" IMAGE = 100 ; 200 ; 300 ; 400 ; ") + data + u' '
                                       << QStringList{"image 100,200 300,400 20x10"};
        QTest::newRow("not base64") << QStringLiteral("image=0;0;10;10;*nem kép*") << QStringList();
        // Valid base64, but the decoded bytes are plain text, so the decoding succeeds and the
        // picture loading does not.
        QTest::newRow("a text, not a picture")
            << QStringLiteral("image=0;0;10;10;") + QString::fromLatin1(QByteArray("Egy szöveg").toBase64()) << QStringList();
        // A picture file stands under the name (FILE is put in its place).
        QTest::newRow("a picture file's name") << QStringLiteral("image=0;0;10;10;FILE") << QStringList();
        // With one number too few, the data stands where the fourth coordinate is expected.
        QTest::newRow("a corner missing") << QStringLiteral("image=0;0;10;") + data << QStringList();
    }
    void imageCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, dump);
        QTemporaryDir dir;
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString file = dir.filePath(QStringLiteral("kep.png"));
        // The file must really exist and load as a picture; otherwise an empty dump would not show
        // that a file name is left unread. It is blue, so it cannot pass for the red picture of
        // the data.
        QVERIFY(picture.save(file));
        TPagePreview preview;
        preview.RenderScript({QString(command).replace(QStringLiteral("FILE"), file)});
        QCOMPARE(preview.Picture().dump(), dump);
        if (dump.isEmpty()) return;
        // One pixel for each tenth of a millimetre, so script coordinates can be used directly as
        // pixel positions.
        QImage page(2100, 2970, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        preview.Draw(painter, 0, 0);
        painter.end();
        // The box filled, nothing beside it.
        QCOMPARE(page.pixel(101, 201), qRgb(255, 0, 0));
        QCOMPARE(page.pixel(298, 398), qRgb(255, 0, 0));
        QCOMPARE(page.pixel(98, 300), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(302, 300), qRgb(255, 255, 255));
    }

    void overlongTextKeeps255Characters()
    {
        const QString text(400, QLatin1Char('x'));
        const QStringList dump = render({QStringLiteral("text=0;0;Left;") + text});
        QCOMPARE(dump.size(), 1);
        // Section 1 between quotation marks is the text itself: of 400 characters,
        // MaxScriptArgumentLength remain.
        QCOMPARE(dump.first().section(QLatin1Char('"'), 1, 1), QString(MaxScriptArgumentLength, QLatin1Char('x')));
    }

    void emptyScriptAndLayout()
    {
        TPagePreview preview;
        QVERIFY(!preview.isShowable());
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        {
            QPainter p(&image);
            preview.Draw(p, 0, 0);  // nothing rendered: nothing drawn
        }
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::blue));
        preview.RenderScript({});
        // Having rendered makes a preview showable, not having items: an empty script counts as a
        // blank page.
        QVERIFY(preview.isShowable());
        QVERIFY(preview.Picture().items.isEmpty());
        QCOMPARE(preview.Picture().size.width, 2100);
        preview.SetPageLayout(plA4L);
        QCOMPARE(preview.Picture().size.width, 2100);  // the next rendering takes the new size
        // Without transparency the page background is painted too, so even an empty page turns the
        // blue image white.
        preview.Transparent = false;
        preview.RenderScript({});
        QCOMPARE(preview.Picture().size.width, 2970);
        {
            QPainter p(&image);
            preview.StretchDraw(p, QRectF(0, 0, 10, 10));
        }
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    }

    void pdfHoldsTheTextsAndPages()
    {
        QTemporaryDir dir;
        TDocumentPages doc;
        doc.SetDocumentName(QStringLiteral("Főkönyvi karton"));
        doc.AddPage(readLines(QStringLiteral(MV_FIXTURES_DIR "/pages/ledger.txt")));
        doc.AddPage({QStringLiteral("setfont=Arial;10;Normal"), QStringLiteral("text=40;250;Left;Második lap árvíztűrő")});
        doc.AddPage({QStringLiteral("text=40;250;Left;Harmadik lap")});
        // The third page is added but lies outside the selection, so the PDF must have two pages
        // and no "Harmadik".
        doc.PageSelection = QStringLiteral("1-2");
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        QString error;
        QCOMPARE(int(WriteDocumentPdf(doc, pdf, &error)), int(TPrintOutcome::Printed));
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        QCOMPARE(pdfPageCount(pdf), 2);
        QVERIFY(text.contains(QStringLiteral("Főkönyvi karton")));
        QVERIFY(text.contains(QStringLiteral("12 345,50")));
        QVERIFY(text.contains(QStringLiteral("Második lap árvíztűrő")));
        QVERIFY(!text.contains(QStringLiteral("Harmadik")));
        // The page is A4 portrait at its real size.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("(A4)")));
    }

    void landscapePdfAndNothingToPrint()
    {
        QTemporaryDir dir;
        TDocumentPages doc;
        const QString pdf = dir.filePath(QStringLiteral("l.pdf"));
        // A document without pages must not leave a file behind; the same path is then used for
        // the real run.
        QCOMPARE(int(WriteDocumentPdf(doc, pdf)), int(TPrintOutcome::NothingToPrint));
        QVERIFY(!QFile::exists(pdf));
        doc.PageLayout = plA5L;
        doc.AddPage({QStringLiteral("text=1900;50;Right;Fekvő")});
        QCOMPARE(int(WriteDocumentPdf(doc, pdf)), int(TPrintOutcome::Printed));
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo is not installed");
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // pdfinfo gives width before height in points; A5 landscape is about 595 x 420.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
        QVERIFY(m.hasMatch());
        QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());  // wider than high
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Fekvő")));
    }

    void escStopsALongRunAndLeavesNoFile()
    {
        QTemporaryDir dir;
        TDocumentPages doc;
        for (int p = 0; p < 40; ++p)
            doc.AddPage({QStringLiteral("text=40;250;Left;Lap %1").arg(p + 1)});
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        // Esc reaches the progress window once the run lets events through.
        bool sawWindow = false;
        // Queued before the call because WriteDocumentPdf does not return until the run ends; the
        // timer can fire only when the run processes events.
        QTimer::singleShot(0, [&] {
            if (TProgressForm *form = ProgressForm()) {
                sawWindow = form->isVisible();
                form->keyPressed(Qt::Key_Escape);
            }
        });
        QCOMPARE(int(WriteDocumentPdf(doc, pdf)), int(TPrintOutcome::Cancelled));
        // Shows that the cancelling came from Esc in a visible window, not from some other cause.
        QVERIFY(sawWindow);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!ProgressForm() || !ProgressForm()->isVisible());
        // A short run shows no window and is not stopped by an old flag.
        doc.SetPageCount(2);
        QCOMPARE(int(WriteDocumentPdf(doc, pdf)), int(TPrintOutcome::Printed));
    }
};

// QTEST_MAIN creates a full application object, which fonts, painting and the progress window
// need.
QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
