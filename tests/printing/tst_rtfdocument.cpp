// Rich-text documents: what the program writes reads back to the same document (text, fonts,
// sizes, styles, alignment, tab stops, Hungarian and other characters), and damaged or hostile
// files end with an error instead of a crash or a hang.
#include "printing/pagedocument.h"
#include "printing/richtextpages.h"
#include "printing/rtfdocument.h"

#include <QBuffer>
#include <QImage>
#include <QTextImageFormat>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Every block as "align|tabs" and every fragment as "[family size BIU]text".
QStringList describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QStringList tabs;
        for (const QTextOption::Tab &t : b.blockFormat().tabPositions())
            tabs << QStringLiteral("%1:%2").arg(t.type).arg(t.position, 0, 'f', 2);
        QString line = QStringLiteral("<%1|%2>").arg(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask)).arg(tabs.join(u','));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            line += QStringLiteral("[%1 %2 %3%4%5]%6")
                        .arg(f.fontFamilies().toStringList().value(0))
                        .arg(f.fontPointSize())
                        .arg(f.fontWeight() >= QFont::DemiBold ? u'B' : u'-')
                        .arg(f.fontItalic() ? u'I' : u'-')
                        .arg(f.fontUnderline() ? u'U' : u'-')
                        .arg(it.fragment().text());
        }
        out << line;
    }
    return out;
}

QTextCharFormat format(const QString &family, double size, bool bold = false, bool italic = false, bool underline = false)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    return f;
}

// Every picture of a document as "WxH pixels of #rrggbb shown as w×h".
QStringList pictures(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isImageFormat()) continue;
            const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
            const QImage image = DocumentPicture(doc, f.name());
            out << QStringLiteral("%1x%2 pixels of %3 shown as %4x%5")
                       .arg(image.width()).arg(image.height())
                       .arg(image.isNull() ? QStringLiteral("-") : QColor(image.pixel(0, 0)).name())
                       .arg(f.width()).arg(f.height());
        }
    return out;
}

// A 30 × 20 red picture as PNG.
QByteArray redPng()
{
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    return png;
}

} // namespace

class TestRtfDocument : public QObject {
    Q_OBJECT

private slots:
    // A letter-like document built in the editor's way: written, read back, and written again
    // to the same bytes.
    void builtDocumentRoundTrip()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextBlockFormat centre;
        centre.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(centre);
        c.insertText(QStringLiteral("Egyenlegközlő levél"), format(QStringLiteral("Liberation Serif"), 16, true));
        QTextBlockFormat tabbed;
        tabbed.setAlignment(Qt::AlignLeft);
        tabbed.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::RightTab),
                                QTextOption::Tab(300, QTextOption::CenterTab)});
        c.insertBlock(tabbed);
        c.insertText(QStringLiteral("\tSzámla\tÖsszeg\tMegjegyzés"), format(QStringLiteral("Liberation Sans"), 10, true, false, true));
        c.insertBlock(tabbed);
        c.insertText(QStringLiteral("\tV/1\t127 000,00\t"), format(QStringLiteral("Liberation Sans"), 10));
        c.insertText(QStringLiteral("dőlt {zárójel} \\ jel"), format(QStringLiteral("Liberation Sans"), 10, false, true));
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        c.insertBlock(right);
        QTextBlockFormat justified;
        justified.setAlignment(Qt::AlignJustify);
        c.insertBlock(justified);
        c.insertText(QStringLiteral("Árvíztűrő tükörfúrógép € ✓ 𝄞") + QChar::LineSeparator + QStringLiteral("második sor"),
                     format(QStringLiteral("Liberation Mono"), 10.5, true, true, true));

        const QByteArray rtf = WriteRtf(doc);
        QTextDocument back;
        QString error;
        QVERIFY2(ReadRtfInto(rtf, &back, &error), qPrintable(error));
        QCOMPARE(describe(back), describe(doc));
        QCOMPARE(WriteRtf(back), rtf);
        // Hungarian letters are kept in the code page, others as \u characters.
        QVERIFY(rtf.contains("\\'f5"));
        QVERIFY(rtf.contains("\\u10003?"));
    }

    // Documents in the subset written by other programs: what the reader makes of them is
    // written and read back unchanged.
    void foreignRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("font table with panose and default font")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1250\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}"
                          "{\\f1\\fswiss{\\*\\panose 020b0604020202020204}Arial;}}"
                          "\\pard\\qc\\fs28 C\\'edm\\par\\pard\\f0 t\\'f6rzs\\par}")
            << QStringLiteral("Cím\ntörzs\n");
        QTest::newRow("tab stops of kinds")
            << QByteArray("{\\rtf1{\\fonttbl\\f0 Arial;}\\pard\\tx567\\tqr\\tx4536\\tqc\\tx6000 \\tab a\\tab b\\tab c\\par}")
            << QStringLiteral("\ta\tb\tc\n");
        QTest::newRow("unicode with fallbacks")
            << QByteArray("{\\rtf1\\uc2 \\u337\\'f5\\'f5 x\\uc0\\u8364 y}") << QStringLiteral("ő x€y");
        QTest::newRow("table cells become tabs")
            << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\pard v\\'e9ge}")
            << QStringLiteral("A\tB\t\nvége");
        QTest::newRow("pictures and fields skipped")
            << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 0102ff}{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}b\\bin3 {}\\ c}")
            << QStringLiteral("a3b c");
        QTest::newRow("plain resets styles")
            << QByteArray("{\\rtf1\\b\\i\\ul\\fs40 x\\plain y\\ulnone}") << QStringLiteral("xy");
    }
    void foreignRoundTrip()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument first;
        QString error;
        QVERIFY2(ReadRtfInto(rtf, &first, &error), qPrintable(error));
        QString got = first.toRawText();
        got.replace(QChar::ParagraphSeparator, u'\n');
        QCOMPARE(got, text);
        const QByteArray written = WriteRtf(first);
        QTextDocument second;
        QVERIFY2(ReadRtfInto(written, &second, &error), qPrintable(error));
        QCOMPARE(describe(second), describe(first));
    }

    void readsFontsAndTabStops()
    {
        QTextDocument doc;
        QVERIFY(ReadRtfInto("{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\pard\\tqr\\tx1500 a\\f1\\b b\\par}", &doc));
        const QTextBlock b = doc.firstBlock();
        QCOMPARE(b.blockFormat().tabPositions().size(), 1);
        QCOMPARE(b.blockFormat().tabPositions()[0].type, QTextOption::RightTab);
        QCOMPARE(b.blockFormat().tabPositions()[0].position, 100.0);   // 1500 twips = 100 pixels
        auto it = b.begin();
        QCOMPARE(it.fragment().charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        ++it;
        QCOMPARE(it.fragment().charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
        QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Bold));
    }

    // Damaged and hostile files: an error naming the fault, an empty document, no crash or hang.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("fault");
        QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') << QStringLiteral("egymásba ágyazott");
        QTest::newRow("nesting just over the limit")
            << QByteArray("{\\rtf1 ") + QByteArray(RtfMaxDepth, '{') + QByteArray(RtfMaxDepth + 1, '}') << QStringLiteral("egymásba ágyazott");
        QTest::newRow("huge control word") << QByteArray("{\\rtf1 \\") + QByteArray(1 << 20, 'a') + "}" << QStringLiteral("vezérlőszó");
        QTest::newRow("huge number") << QByteArray("{\\rtf1 \\fs") + QByteArray(5000, '9') + " x}" << QStringLiteral("szám");
        QTest::newRow("binary data past the end") << QByteArray("{\\rtf1 \\bin999999 abc}") << QStringLiteral("bináris");
        QTest::newRow("negative binary length") << QByteArray("{\\rtf1 \\bin-5 abc}") << QStringLiteral("bináris");
        QTest::newRow("NUL in text") << QByteArray("{\\rtf1 ab\0cd}", 13) << QStringLiteral("bináris");
        QTest::newRow("truncated group") << QByteArray("{\\rtf1 {\\b félkész") << QStringLiteral("csonka");
        QTest::newRow("truncated escape") << QByteArray("{\\rtf1 a\\'f") << QStringLiteral("csonka");
        QTest::newRow("truncated backslash") << QByteArray("{\\rtf1 a\\") << QStringLiteral("csonka");
        QTest::newRow("not rtf") << QByteArray("MZ\x90\0\3\0\0\0", 8) << QStringLiteral("nem RTF");
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, fault);
        QTextDocument doc;
        QString error;
        QVERIFY(!ReadRtfInto(rtf, &doc, &error));
        QVERIFY2(error.contains(fault), qPrintable(error));
        QVERIFY(doc.isEmpty());
    }

    // Font names are written and read back whole: characters outside the Central European code
    // page, a ";" (which ends a name in the font table), braces and backslashes.
    void fontNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Hungarian") << QStringLiteral("Árvíztűrő Őrző");
        QTest::newRow("outside the code page") << QStringLiteral("ＭＳ 明朝 Ωmega ŧ");
        QTest::newRow("semicolon") << QStringLiteral("Régi;Új");
        QTest::newRow("braces and backslash") << QStringLiteral("Font{x}\\y");
        QTest::newRow("one character") << QStringLiteral("Ж");
    }
    void fontNamesRoundTrip()
    {
        QFETCH(QString, family);
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("szöveg"), format(family, 11));
        c.insertText(QStringLiteral(" másik"), format(QStringLiteral("Liberation Sans"), 11));
        QTextDocument back;
        QString error;
        QVERIFY2(ReadRtfInto(WriteRtf(doc), &back, &error), qPrintable(error));
        QCOMPARE(describe(back), describe(doc));
    }

    // Many formatting runs in one paragraph are read in one pass (16 000 runs once took half a
    // minute), and a document past the size bounds is refused with a message, not half read.
    void largeDocumentsBounded()
    {
        QByteArray runs = "{\\rtf1 ";
        for (int i = 0; i < 16000; ++i) runs += i % 2 ? "{\\b x}" : "{\\i y}";
        runs += "}";
        QTextDocument doc;
        QString error;
        QVERIFY2(ReadRtfInto(runs, &doc, &error), qPrintable(error));
        QCOMPARE(doc.blockCount(), 1);
        QCOMPARE(doc.characterCount(), 16000 + 1);

        QByteArray pars = "{\\rtf1 ";
        for (int i = 0; i < RtfMaxParagraphs; ++i) pars += "\\par ";
        pars += "}";
        QVERIFY(!ReadRtfInto(pars, &doc, &error));
        QCOMPARE(error, QStringLiteral("Az RTF dokumentum túl nagy: több mint %1 bekezdés.").arg(RtfMaxParagraphs));
        QVERIFY(doc.isEmpty());

        QByteArray many = "{\\rtf1 ";
        for (int i = 0; i <= RtfMaxRuns; ++i) many += i % 2 ? "\\b x" : "\\b0 y";
        many += "}";
        QVERIFY(!ReadRtfInto(many, &doc, &error));
        QVERIFY2(error.contains(QStringLiteral("formázott szövegrész")), qPrintable(error));
    }

    // Hostile but readable: numbers and characters outside the sensible range are bounded.
    // A picture in a note or a letter template: kept by the program's own file, read from
    // another writer's (the PNG beside the metafile it leaves for older readers), at its goal
    // size (twips / 15 = pixels of 1/96 inch: 900 → 60, 600 → 40; scaled 50 % and 200 %: 30
    // and 80), and printed there: 60 × 40 pixels are 60 × 254 / 96 = 158.75 by 105.8 tenths of
    // a millimetre. A kind the subset does not draw or data that is no picture is left out, the
    // text around it kept.
    void picturesKeptAndPrinted_data()
    {
        QTest::addColumn<QByteArray>("rtf");            // empty: the program's own file of a built note
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QSize>("printed");
        const QByteArray hex = redPng().toHex();
        const QString red = QStringLiteral("30x20 pixels of #ff0000 shown as %1x%2");
        QTest::newRow("written by the program") << QByteArray() << QStringList{red.arg(60).arg(40)} << QSize(159, 106);
        QTest::newRow("PNG beside a metafile")
            << "{\\rtf1\\ansi\\ansicpg1250 El\\'f5tte {\\*\\shppict{\\pict{\\*\\blipuid 0a0b}\\pngblip\\picw30\\pich20\\picwgoal900\\pichgoal600\n" + hex
                   + "}}{\\nonshppict{\\pict\\wmetafile8\\picw30\\pich20 0102}} Ut\\'e1na}"
            << QStringList{red.arg(60).arg(40)} << QSize(159, 106);
        QTest::newRow("scaled") << "{\\rtf1\\ansi\\ansicpg1250 El\\'f5tte {\\pict\\pngblip\\picwgoal900\\pichgoal600\\picscalex50\\picscaley200 " + hex
                                       + "} Ut\\'e1na}"
                                << QStringList{red.arg(30).arg(80)} << QSize(79, 212);
        QTest::newRow("metafile only") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 El\\'f5tte {\\pict\\wmetafile8 0102} Ut\\'e1na}")
                                       << QStringList() << QSize();
        QTest::newRow("no picture in the data") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 El\\'f5tte {\\pict\\pngblip 00ff00ff} Ut\\'e1na}")
                                                << QStringList() << QSize();
    }
    void picturesKeptAndPrinted()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QStringList, expected);
        QFETCH(QSize, printed);
        if (rtf.isEmpty()) {
            QTextDocument built;
            QTextCursor c(&built);
            c.insertText(QStringLiteral("Előtte "));
            QTextImageFormat f;
            f.setName(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(redPng().toBase64()));
            f.setWidth(60);
            f.setHeight(40);
            c.insertImage(f);
            c.insertText(QStringLiteral(" Utána"));
            rtf = WriteRtf(built);
        }
        QTextDocument doc;
        QString error;
        QVERIFY2(ReadRtfInto(rtf, &doc, &error), qPrintable(error));
        QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("Előtte  Utána"));
        QCOMPARE(pictures(doc), expected);
        // Written again, the same file.
        QTextDocument again;
        QVERIFY(ReadRtfInto(WriteRtf(doc), &again));
        QCOMPARE(WriteRtf(again), WriteRtf(doc));
        // Printed: the picture's box on the page.
        TDocumentPages pages;
        QCOMPARE(AppendRichTextPages(pages, doc), 1);
        QStringList boxes;
        for (const QString &line : pages.Page(0))
            if (line.startsWith(QStringLiteral("image="))) {
                const QStringList n = line.mid(6).split(u';');
                boxes << QStringLiteral("%1x%2").arg(n[2].toInt() - n[0].toInt()).arg(n[3].toInt() - n[1].toInt());
            }
        QCOMPARE(boxes.size(), printed.isEmpty() ? 0 : 1);
        if (!printed.isEmpty()) {
            const QStringList size = boxes[0].split(u'x');
            QVERIFY2(qAbs(size[0].toInt() - printed.width()) <= 1 && qAbs(size[1].toInt() - printed.height()) <= 1, qPrintable(boxes[0]));
        }
    }

    void outOfRangeValuesAreBounded()
    {
        QTextDocument doc;
        QVERIFY(ReadRtfInto("{\\rtf1\\fs2147483647 a\\fs-9 b\\uc999999 \\u-1 c\\tx-5 d\\u99999999 e}", &doc));
        QVERIFY(doc.toRawText().startsWith(QStringLiteral("ab")));
        const QTextCharFormat big = doc.firstBlock().begin().fragment().charFormat();
        QVERIFY(big.fontPointSize() <= 1638.0);
    }

    // A file saved and loaded again; the save replaces a file only when the new one is whole.
    void savedFileLoadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Jegyzetek/Cegjegyzet.rtf"));
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Céges jegyzet"), format(QStringLiteral("Liberation Sans"), 12, true));
        QString error;
        QVERIFY2(SaveRtfFile(doc, path, &error), qPrintable(error));
        QTextDocument back;
        QVERIFY2(LoadTextDocument(path, &back, &error), qPrintable(error));
        QCOMPARE(describe(back), describe(doc));
        // A damaged file loads as an error and stays as it was.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 {{{");
        f.close();
        QVERIFY(!LoadTextDocument(path, &back, &error));
        QVERIFY(error.contains(QStringLiteral("csonka")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{\\rtf1 {{{"));
    }
};

QTEST_MAIN(TestRtfDocument)
#include "tst_rtfdocument.moc"
