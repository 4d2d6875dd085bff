#include "printing/documentprinter.h"
#include "printing/matrixprinter.h"
#include "matrixbytes.h"

#include "platform/scriptedinteraction.h"
#include "shell/progress.h"

#include <QtTest>
#include <QTemporaryDir>

namespace {

QByteArray pageBytes(const QStringList &lines, unsigned rules = DefaultMatrixRules, int codePage = 1)
{
    TDocumentPages doc;
    doc.MatrixRules = rules;
    doc.MatrixCodePage = codePage;
    doc.AddPage(lines);
    return MatrixJobBytes(doc);
}

// A page printed with no margins, read back as the printer prints it.
matrixbytes::PrintedJob printedPage(const QStringList &lines)
{
    TDocumentPages doc;
    doc.SetMargins(0, 0, 0, 0);
    doc.AddPage(lines);
    return matrixbytes::read(MatrixJobBytes(doc));
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The ordering the one sort stands for, as neighbours exchanged pass after pass: a pass takes
// the positions in turn and stops after the first round that moved something; in the round of
// position i every later item (a line only with SL) placed above, or on the same row left of,
// the item noted at i is exchanged with its left neighbour. Quadratic and more: for small
// pages only.
void orderByPasses(QList<TPrintSor> &items, unsigned rules)
{
    const qsizetype n = items.size();
    for (qsizetype pass = 0; pass < n * n + 16; ++pass) {
        bool moved = false;
        for (qsizetype i = 0; i < n && !moved; ++i) {
            const int ny = items.at(i).y, nx = items.at(i).x;
            for (qsizetype j = i + 1; j < n; ++j) {
                const TPrintSor &item = items.at(j);
                if (item.line && !(rules & mrSL))
                    continue;
                if (item.y < ny || (item.y == ny && item.x < nx)) {
                    items.swapItemsAt(j, j - 1);
                    moved = true;
                }
            }
        }
        if (!moved)
            return;
    }
}

// The items' names in order: a text's text, "line@y" for a line.
QStringList names(const QList<TPrintSor> &items)
{
    QStringList out;
    for (const TPrintSor &i : items)
        out << (i.line ? QStringLiteral("line@%1").arg(i.y) : i.text);
    return out;
}

} // namespace

class TestMatrixPrinter : public QObject
{
    Q_OBJECT
private slots:
    // The lowest place a row may start at on a sheet (0.1 mm of the page): the paper's height
    // less the top margin as the printer feeds it (whole 4 mm lines), the bottom margin and the
    // row's own line. A4 upright 297 mm, 15/15: top fed 16, 2970 - 10 x (16 + 15) - 40 = 2620;
    // on its side 210 mm, 17/1: top fed 20, 2100 - 210 - 40 = 1850; 13/12: 16 fed,
    // 2970 - 280 - 40 = 2650; 0/0: 2970 - 40 = 2930; 16/0: 2970 - 160 - 40 = 2770.
    void sheetFootByFedLines_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("foot");
        QTest::newRow("upright 15/15") << int(plA4) << 15 << 15 << 2620;
        QTest::newRow("on its side 17/1") << int(plA4L) << 17 << 1 << 1850;
        QTest::newRow("upright 13/12") << int(plA4) << 13 << 12 << 2650;
        QTest::newRow("upright 0/0") << int(plA4) << 0 << 0 << 2930;
        QTest::newRow("upright 16/0") << int(plA4) << 16 << 0 << 2770;
    }
    void sheetFootByFedLines()
    {
        QFETCH(int, layout); QFETCH(int, top); QFETCH(int, bottom); QFETCH(int, foot);
        TDocumentPages document;
        document.PageLayout = TPageLayouts(layout);
        document.SetMargins(10, top, 10, bottom);
        QCOMPARE(MatrixSheetFoot(document), foot);
    }
    void wholePageBytes()
    {
        // Page start (4 mm spacing, every mode forced off, CR, feeds to the 10 mm top margin),
        // condensed blanks up to x 10 mm, the transliterated letter, the page end.
        const QByteArray expected = hex("1B3322 1B46 1B2D00 1B50 12 1B7700 1B5700 0D 0A0A0A"
                                        "0F 20202020202020 12 93"
                                        "0A 0D 0C 0000");
        QCOMPARE(pageBytes({"setfont=Courier;12;Normal", "text=100;0;Left;ő"}).toHex(' '), expected.toHex(' '));
    }

    void transliteration_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CWI") << 1 << "őŐáÍ" << hex("93 99 A0 8D");
        QTest::newRow("852") << 2 << "őŐűŰ" << hex("8B 8A FB EB");
        QTest::newRow("none: program code page") << 0 << "őx" << hex("F5 78");
        QTest::newRow("unchanged") << 3 << "Ő" << hex("D5");
    }
    void transliteration()
    {
        QFETCH(int, codePage);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        TMatrixPrinter printer;
        printer.CodePage = codePage;
        printer.Write(text);
        QCOMPARE(printer.PageBytes().toHex(' '), bytes.toHex(' '));
        QCOMPARE(printer.Column(), 1 + int(text.size()));
    }

    void escapeSequencesPassWhole()
    {
        TMatrixPrinter printer;
        printer.Write(QStringLiteral("\x1B" "E" "a\xA0"));
        QCOMPARE(printer.PageBytes(), hex("1B45 61 20"));
        QCOMPARE(printer.Column(), 3);  // two printable characters moved the head
    }

    void sizesAndRules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<uint>("rules");
        QTest::addColumn<QByteArray>("present");
        QTest::addColumn<QByteArray>("absent");
        const QString text = QStringLiteral("text=0;0;Left;A");
        QTest::newRow("size 10 condensed, bold dropped by DENC")
            << QStringList{"setfont=Arial;10;Bold", text} << uint(DefaultMatrixRules) << hex("0F 41") << hex("1B45");
        QTest::newRow("bold kept without DENC")
            << QStringList{"setfont=Arial;10;Bold", text} << uint(mrSL) << hex("1B45") << QByteArray();
        QTest::newRow("size 11 at 10 pitch")
            << QStringList{"setfont=Arial;11;", text} << uint(DefaultMatrixRules) << hex("12 41") << hex("0F 41");
        QTest::newRow("size 14 double width only")
            << QStringList{"setfont=Arial;14;", text} << uint(DefaultMatrixRules) << hex("1B5701") << hex("1B7701");
        QTest::newRow("size 14 with FS14DH")
            << QStringList{"setfont=Arial;14;", text} << uint(DefaultMatrixRules | mrFS14DH) << hex("1B7701") << QByteArray();
        QTest::newRow("size 15 double height only")
            << QStringList{"setfont=Arial;15;", text} << uint(DefaultMatrixRules) << hex("1B7701") << hex("1B5701");
        QTest::newRow("rules 32 and 64")
            << QStringList{"setfont=Arial;14;", text} << uint(mrFS14DH | mrNoDoubleWidth | mrNoDoubleHeight)
            << QByteArray("A") << hex("1B5701");
        QTest::newRow("slanted line not printed, mpline printed underlined")
            << QStringList{"line=0;80;500;90;1", "mpline=0;80;255;80;1"} << uint(DefaultMatrixRules)
            << hex("1B2D01 20202020202020202020") << QByteArray();
        QTest::newRow("printer control before any item dropped")
            << QStringList{"printercontrol=FF", text, "printercontrol=LF"} << uint(DefaultMatrixRules)
            << hex("41 12 0A 0F 12 0A 0F 12 0D 0F 0C") << hex("0C 1B3322");
    }
    void sizesAndRules()
    {
        QFETCH(QStringList, lines);
        QFETCH(uint, rules);
        QFETCH(QByteArray, present);
        QFETCH(QByteArray, absent);
        const QByteArray bytes = pageBytes(lines, rules);
        QVERIFY2(bytes.contains(present), bytes.toHex(' ').constData());
        if (!absent.isEmpty())
            QVERIFY2(!bytes.contains(absent), bytes.toHex(' ').constData());
    }

    // Rows of a template closer than the 4 mm grid: each text lands on the line worked out by
    // hand (top margin 0, so a y of e × 4 mm is the page's line e), and nothing prints over
    // anything. Labels at x 4 mm, values at 40 mm, size 9 (condensed):
    // - "filter rows 3.5 mm apart": y 25.0, 28.5, 32.0, 35.5, 39.0 mm fall on lines 6, 7, 8, 8, 9;
    //   the fourth row's label would print over the third's, so it takes line 9, and the fifth
    //   (on 9 by its y) follows it to 10.
    // - "rows side by side": a title of size 12 centred at 105 mm (y 16) and "Made:" at 4 mm
    //   (y 19) both fall on line 4 and stand apart (98.6-111.4 mm and 4-11.6 mm): they share it.
    // - "centred rows": two centred rows at y 52.0 and 55.5 mm both fall on line 13: the second
    //   goes to 14.
    // - "line under a moved row": a line at y 39.5 underlines the row above it (y 35.5), which
    //   moved from line 8 to 9: the underline is on 9, under it.
    void closeRowsGetLinesOfTheirOwn_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("underlineLine");   // -1: none
        const QStringList filters = {"setfont=Arial;9;Normal",
                                     "text=40;250;Left;Alfa:", "text=400;250;Left;one",
                                     "text=40;285;Left;Beta:", "text=400;285;Left;two",
                                     "text=40;320;Left;Gamma:", "text=400;320;Left;three",
                                     "text=40;355;Left;Delta:", "text=400;355;Left;four",
                                     "text=40;390;Left;Epsz:", "text=400;390;Left;five"};
        QTest::newRow("filter rows 3.5 mm apart")
            << filters << QStringList{"Alfa:", "one", "Beta:", "two", "Gamma:", "three", "Delta:", "four", "Epsz:", "five"}
            << QList<int>{6, 6, 7, 7, 8, 8, 9, 9, 10, 10} << -1;
        QTest::newRow("rows side by side")
            << QStringList{"setfont=Arial;12;Normal", "text=1050;160;Center;Title", "setfont=Arial;9;Normal",
                           "text=40;190;Left;Made:"}
            << QStringList{"Title", "Made:"} << QList<int>{4, 4} << -1;
        QTest::newRow("centred rows")
            << QStringList{"setfont=Arial;10;Normal", "text=1050;520;Center;Summary", "text=1050;555;Center;2026.01.01-2026.12.31"}
            << QStringList{"Summary", "2026.01.01-2026.12.31"} << QList<int>{13, 14} << -1;
        QTest::newRow("line under a moved row")
            << QStringList{"setfont=Arial;9;Normal", "text=40;320;Left;Gamma:", "text=40;355;Left;Delta:",
                           "line=40;395;400;395;1"}
            << QStringList{"Gamma:", "Delta:"} << QList<int>{8, 9} << 9;
    }
    void closeRowsGetLinesOfTheirOwn()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, expected);
        QFETCH(int, underlineLine);
        const matrixbytes::PrintedJob job = printedPage(lines);
        QVERIFY2(job.unknown.isEmpty(), qPrintable(job.unknown.join(u'\n')));
        QVERIFY2(job.overprints.isEmpty(), qPrintable(job.overprints.join(u'\n')));
        QList<int> got;
        for (const QString &t : texts) got << job.lineOf(0, t);
        QCOMPARE(got, expected);
        const QList<int> underlined = job.underlines.value(0).keys();
        QCOMPARE(underlined, underlineLine < 0 ? QList<int>{} : QList<int>{underlineLine});
    }

    // A text running into the next text of its line keeps to its cell: cut to the whole
    // characters that end a character before that text begins. Worked by hand at size 10
    // (condensed, 1.52 mm a character), margins 0: the name at 10 mm, the amount "1.234,00"
    // right-aligned at 40 mm begins at 40 - 8 * 1.52 = 27.84 mm; (27.84 - 10) / 1.52 = 11.7,
    // eleven characters reach it, ten keep a character's gap.
    void textsKeepToTheirCells_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("printed");
        const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        QTest::newRow("name before an amount")
            << QStringList{"setfont=Arial;10;Normal", "text=100;100;Left;" + name, "text=400;100;Right;1.234,00"}
            << QStringLiteral("ABCDEFGHIJ 1.234,00");
        // The next text is the nearest to its right, given in any order: 20 mm, (20 - 10) / 1.52
        // = 6.6, five characters.
        QTest::newRow("nearest next text")
            << QStringList{"setfont=Arial;10;Normal", "text=300;100;Left;far", "text=100;100;Left;" + name,
                           "text=200;100;Left;near"}
            << QStringLiteral("ABCDE near far");
        // A name that ends before the next text begins is whole.
        QTest::newRow("room enough")
            << QStringList{"setfont=Arial;10;Normal", "text=100;100;Left;ABCDEFGHIJ", "text=400;100;Right;1.234,00"}
            << QStringLiteral("ABCDEFGHIJ 1.234,00");
        // A figure is never cut: an amount reaching over the text after it prints whole (its
        // fourteen characters after the two of the text, one over another).
        QTest::newRow("figure whole")
            << QStringList{"setfont=Arial;10;Normal", "text=300;100;Right;123.456.789,00", "text=250;100;Left;ZZ"}
            << QStringLiteral("ZZ123.456.789,00");
        // Rows 1 mm apart share their line, and keep to their cells on it: at size 12 (10
        // pitch, 2.55 mm) from 10 mm to the text at 30 mm, (30 - 10) / 2.55 = 7.8, six.
        QTest::newRow("rows sharing a line")
            << QStringList{"setfont=Arial;12;Normal", "text=100;100;Left;" + name, "text=300;110;Left;next"}
            << QStringLiteral("ABCDEF next");
    }
    void textsKeepToTheirCells()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, printed);
        const matrixbytes::PrintedJob job = printedPage(lines);
        QVERIFY2(job.unknown.isEmpty(), qPrintable(job.unknown.join(u'\n')));
        if (printed.startsWith(QStringLiteral("ZZ"))) {
            // The figure reaches over the text after it: that overprint is the template's.
            QList<matrixbytes::Glyph> glyphs = job.pages.value(0).value(2);
            QString bytes;
            for (const matrixbytes::Glyph &g : glyphs) bytes += QChar::fromLatin1(g.byte);
            QCOMPARE(bytes, printed);
            return;
        }
        QVERIFY2(job.overprints.isEmpty(), qPrintable(job.overprints.join(u'\n')));
        QCOMPARE(job.lineText(0, 2), printed);
    }

    void itemsOrderedAndSnappedToRows()
    {
        const QList<TPrintSor> read = ReadMatrixItems({"text=500;100;Left;B", "text=100;100;Left;A",
                                                       "line=0;60;100;60;1", "text=100;50;Left;T"},
                                                      DefaultMatrixRules);
        QCOMPARE(read.size(), 4);
        QList<TPrintSor> items = read;
        OrderMatrixItems(items, DefaultMatrixRules);
        QStringList order;
        for (const TPrintSor &i : items)
            order << (i.line ? QStringLiteral("line") : i.text);
        QCOMPARE(order, QStringList({"T", "line", "A", "B"}));
        // Without SL a line keeps its place unless texts move past it.
        items = read;
        OrderMatrixItems(items, mrDENC);
        order.clear();
        for (const TPrintSor &i : items)
            order << (i.line ? QStringLiteral("line") : i.text);
        QCOMPARE(order.indexOf("A") < order.indexOf("B"), true);
        QCOMPARE(order.first(), QStringLiteral("T"));
    }

    // Tricky small pages: equal places keep their order, a line without SL is pushed back by
    // texts that move past it and keeps its order among lines. Expected orders worked out by
    // hand:
    // - "equal places": A and A2 share (100;100): A first as read; T above all, the line
    //   (y 60) between T and the row of 100 with SL; without SL the line stood after B and A,
    //   which move to the end of the order, so it goes after them all.
    // - "two lines": texts A B C (row 100, by x) then D (row 200). L1 (y 10) stood after C, the
    //   last of row 100: after C. L2 (y 300) stood after B and C, but D lies above it: after D.
    void pagesOrderedAsByPasses_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<uint>("rules");
        QTest::addColumn<QStringList>("expected");
        const QStringList equal{"text=500;100;Left;B", "text=100;100;Left;A", "line=0;60;100;60;1",
                                "text=100;50;Left;T", "text=100;100;Left;A2"};
        QTest::newRow("equal places, SL") << equal << uint(DefaultMatrixRules)
                                          << QStringList{"T", "line@60", "A", "A2", "B"};
        QTest::newRow("equal places, no SL") << equal << uint(mrDENC) << QStringList{"T", "A", "A2", "B", "line@60"};
        const QStringList twoLines{"text=900;100;Left;C", "line=0;10;100;10;1", "text=500;100;Left;B",
                                   "line=0;300;100;300;1", "text=100;100;Left;A", "text=0;200;Left;D"};
        QTest::newRow("two lines, no SL") << twoLines << uint(mrDENC)
                                          << QStringList{"A", "B", "C", "line@10", "D", "line@300"};
        QTest::newRow("two lines, SL") << twoLines << uint(DefaultMatrixRules)
                                       << QStringList{"line@10", "A", "B", "C", "D", "line@300"};
    }
    void pagesOrderedAsByPasses()
    {
        QFETCH(QStringList, page);
        QFETCH(uint, rules);
        QFETCH(QStringList, expected);
        QList<TPrintSor> items = ReadMatrixItems(page, rules);
        QList<TPrintSor> byPasses = items;
        OrderMatrixItems(items, rules);
        orderByPasses(byPasses, rules);
        QCOMPARE(names(items), expected);
        QCOMPARE(names(byPasses), expected);
    }

    // Many small random pages, with few distinct places so that ties and lines meet often:
    // the one sort gives the order of the passes, item for item.
    void randomPagesOrderedAsByPasses()
    {
        QRandomGenerator random(4711);
        for (int round = 0; round < 3000; ++round) {
            QList<TPrintSor> items;
            const int n = random.bounded(1, 14);
            const int places = random.bounded(1, 6);
            for (int k = 0; k < n; ++k) {
                TPrintSor item;
                item.line = random.bounded(3) == 0;
                item.y = random.bounded(places);
                item.x = random.bounded(2);
                item.text = QString::number(k);
                items << item;
            }
            for (const unsigned rules : {unsigned(mrDENC), unsigned(DefaultMatrixRules)}) {
                QList<TPrintSor> sorted = items, byPasses = items;
                OrderMatrixItems(sorted, rules);
                orderByPasses(byPasses, rules);
                QCOMPARE(names(sorted), names(byPasses));
            }
        }
    }

    void textLeftOfTheHeadReturnsTheCarriage()
    {
        // Both texts on the 4 mm row 0 (A snapped up from 1 mm), A first by its place: the head
        // ends A at 12.55 mm, and B's 20 letters right-aligned at 60 mm begin at 9 mm, so B
        // needs a CR.
        const QByteArray bytes = pageBytes({"setfont=Arial;12;", "text=600;0;Right;BBBBBBBBBBBBBBBBBBBB", "text=100;10;Left;A"});
        const int a = int(bytes.indexOf('A'));
        const int b = int(bytes.indexOf('B'));
        QVERIFY(a > 0 && b > a);
        QVERIFY(bytes.mid(a, b - a).contains('\r'));
        QVERIFY(!bytes.mid(a, b - a).contains('\n'));  // same row: no line feed
    }

    void rawJobWrittenToFile()
    {
        QTemporaryDir dir;
        TDocumentPages doc;
        doc.MatrixPrinting = true;
        doc.AddPage({QStringLiteral("text=0;0;Left;Egy")});
        doc.AddPage({QStringLiteral("text=0;0;Left;Kettő")});
        doc.Copies = 2;
        doc.OutputFile = dir.filePath(QStringLiteral("job.prn"));
        QCOMPARE(int(PrintDocument(doc)), int(TPrintOutcome::Printed));
        QFile file(doc.OutputFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray once = MatrixJobBytes(doc);
        QCOMPARE(file.readAll(), once + once);
        QCOMPARE(once.count('\x0C'), 2);  // a form feed ends each page
    }

    void goneMatrixPrinterIsReported()
    {
        mv::ScriptedInteraction answers;
        TDocumentPages doc;
        doc.MatrixPrinting = true;
        doc.PrinterName = QStringLiteral("Elvitt nyomtató");
        doc.AddPage({QStringLiteral("text=0;0;Left;Egy")});
        QCOMPARE(int(PrintDocument(doc)), int(TPrintOutcome::Failed));
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages.first().text.startsWith(QStringLiteral("A nyomtató nem üzemkész (hibakód: ")));
    }

    // An item beyond the page's far edges (A4: 2100 x 2970 tenths of a millimetre) is not
    // printed: the job is the same as without it, not megabytes of feeds and blanks.
    void coordinatesBeyondThePageClipped_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("far down") << "text=40;99999999;Left;x";
        QTest::newRow("far right") << "text=99999999;100;Left;x";
        QTest::newRow("just past the bottom") << "text=40;2971;Left;x";
        QTest::newRow("line far down") << "line=0;2000000;2000;2000000;1";
        // Above and left of the page there is no place either, and no coordinate wraps.
        QTest::newRow("text left of the page") << "text=-5;100;Left;x";
        QTest::newRow("text above the page") << "text=40;-1;Left;x";
        QTest::newRow("text at the most negative place") << "text=-2147483648;-2147483648;Left;x";
        QTest::newRow("line left of the page") << "line=-2147483648;100;0;100;1";
        QTest::newRow("line above the page") << "line=0;-2147483648;100;-2147483648;1";
        QTest::newRow("line starting at the right edge") << "line=2100;100;2147483647;100;1";
    }
    void coordinatesBeyondThePageClipped()
    {
        QFETCH(QString, item);
        const QStringList page{QStringLiteral("text=40;100;Left;a")};
        QCOMPARE(pageBytes(page + QStringList{item}), pageBytes(page));
        // At the page's last row the item still prints.
        QVERIFY(pageBytes(page + QStringList{QStringLiteral("text=40;2970;Left;x")}).contains('x'));
    }

    // A line reaching over an edge of the page is cut at that edge, at any coordinates: from
    // the most negative x it is the line from 0, to the largest x the line to the page's right
    // edge (A4: 2100). Worked by hand: 0 to 1000 is 1000 / 10 / 2.55 = 39.2, 39 blanks; 0 to
    // 2100 is 82.4 blanks, but (2100 / 10 + 6) / 2.55 = 84.7 passes 80, so 160 - 84.7: 75.
    void linesCutAtThePageEdges_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<int>("blanks");
        QTest::newRow("from the most negative x") << "line=-2147483648;100;1000;100;1" << "line=0;100;1000;100;1" << 39;
        QTest::newRow("from a negative x") << "line=-500;100;1000;100;1" << "line=0;100;1000;100;1" << 39;
        QTest::newRow("to the largest x") << "line=0;100;2147483647;100;1" << "line=0;100;2100;100;1" << 75;
        QTest::newRow("over both edges") << "line=-2147483648;100;2147483647;100;1" << "line=0;100;2100;100;1" << 75;
    }
    void linesCutAtThePageEdges()
    {
        QFETCH(QString, line);
        QFETCH(QString, cut);
        QFETCH(int, blanks);
        const QByteArray bytes = pageBytes({QStringLiteral("text=40;50;Left;a"), line});
        QCOMPARE(bytes.toHex(' '), pageBytes({QStringLiteral("text=40;50;Left;a"), cut}).toHex(' '));
        // The run of blanks after the underline's switch on.
        const QByteArray run = hex("1B2D01") + QByteArray(blanks, ' ');
        QVERIFY2(bytes.contains(run) && !bytes.contains(run + ' '), bytes.toHex(' ').constData());
    }

    // A long job shows the progress window; Esc there stops it before anything is written.
    void escStopsALongJob()
    {
        QTemporaryDir dir;
        TDocumentPages doc;
        doc.MatrixPrinting = true;
        for (int p = 0; p < 40; ++p)
            doc.AddPage({QStringLiteral("text=0;0;Left;Lap %1").arg(p + 1)});
        doc.OutputFile = dir.filePath(QStringLiteral("job.prn"));
        bool sawWindow = false;
        QTimer::singleShot(0, [&] {
            if (TProgressForm *form = ProgressForm()) {
                sawWindow = form->isVisible();
                form->keyPressed(Qt::Key_Escape);
            }
        });
        QCOMPARE(int(PrintDocument(doc)), int(TPrintOutcome::Cancelled));
        QVERIFY(sawWindow);
        QVERIFY(!QFile::exists(doc.OutputFile));
        QVERIFY(!ProgressForm() || !ProgressForm()->isVisible());
    }

    void rawJobArgumentsAreSeparate()
    {
        // The title is one argument, never a shell text.
        QCOMPARE(RawPrintJobArguments(QStringLiteral("Epson"), QStringLiteral("a; rm -rf ~")),
                 QStringList({"-d", "Epson", "-o", "raw", "-t", "a; rm -rf ~"}));
        QCOMPARE(RawPrintJobArguments(QString(), QString()), QStringList({"-o", "raw"}));
    }
};

QTEST_MAIN(TestMatrixPrinter)
#include "tst_matrixprinter.moc"
