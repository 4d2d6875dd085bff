#include "printing/documentprinter.h"
#include "printing/matrixprinter.h"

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

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestMatrixPrinter : public QObject
{
    Q_OBJECT
private slots:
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

    void textLeftOfTheHeadReturnsTheCarriage()
    {
        // Both texts on the 4 mm row 0 (A snapped up from 1 mm): the head ends B's 20 letters at
        // 51 mm, so A at 10 mm needs a CR.
        const QByteArray bytes = pageBytes({"setfont=Arial;12;", "text=0;0;Left;BBBBBBBBBBBBBBBBBBBB", "text=100;10;Left;A"});
        const int b = int(bytes.lastIndexOf('B'));
        const int a = int(bytes.indexOf('A'));
        QVERIFY(b > 0 && a > b);
        QVERIFY(bytes.mid(b, a - b).contains('\r'));
        QVERIFY(!bytes.mid(b, a - b).contains('\n'));  // same row: no line feed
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
    }
    void coordinatesBeyondThePageClipped()
    {
        QFETCH(QString, item);
        const QStringList page{QStringLiteral("text=40;100;Left;a")};
        QCOMPARE(pageBytes(page + QStringList{item}), pageBytes(page));
        // At the page's last row the item still prints.
        QVERIFY(pageBytes(page + QStringList{QStringLiteral("text=40;2970;Left;x")}).contains('x'));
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
