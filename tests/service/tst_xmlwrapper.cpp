// The exchange-file reader: its line rules, record bounds, block cutting, and what it does
// with damaged, truncated, foreign and oversized files.
#include "platform/codepage.h"
#include "service/xmlwrapper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "plantedentries.h"
#include "scripttexts.h"

namespace {

// Every field delivered by ProcessRecord for every record, as "NAME=value" lines, records
// separated by "|".
QString delivered(TXMLWrapper &x)
{
    QStringList out;
    QStringList current;
    x.OnProcessStart = [&] { current.clear(); };
    x.OnFieldProcess = [&](const QString &n, const QString &v) { current << n + QLatin1Char('=') + v; };
    x.OnProcessEnd = [&] { out << current.join(QLatin1Char(',')); };
    for (int i = 0; i < x.RecordCount(); ++i) x.ProcessRecord(i);
    return out.join(QLatin1Char('|'));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestXmlWrapper : public QObject {
    Q_OBJECT
private slots:
    void normalizeLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("normal");
        QTest::newRow("trimmed, blanks shrunk") << "  \tA   B \r" << "A B";
        QTest::newRow("blanks in a value kept") << "X=\"a  b\"" << "X=\"a  b\"";
        QTest::newRow("blank after a closing quote kept") << "A=\"1\"  B=\"2\"" << "A=\"1\"  B=\"2\"";
        QTest::newRow("three blanks after a quote") << "A=\"1\"   B=\"2\"" << "A=\"1\"  B=\"2\"";
        QTest::newRow("a quote as the last but one character") << "A  \"B" << "A \"B";
        QTest::newRow("run before a value, run inside it") << "X   =\"a   b\"    Y" << "X =\"a   b\"  Y";
        // One megabyte of blanks shrinks to one in a single pass.
        QTest::newRow("a megabyte of blanks") << QStringLiteral("A") + QString(1 << 20, u' ') + QStringLiteral("B") << "A B";
    }
    void normalizeLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, normal);
        QCOMPARE(TXMLWrapper::NormalizeLine(line), normal);
    }

    // Each case: the lines of a file, the tag, StripTags, CaseSensitive and the fields of every
    // record as the handler receives them.
    void lineRules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("lastUnclosed");
        QTest::newRow("two records, one field a line")
            << QStringList{"<ARFOLYAM>", "PENZNEM=\"EUR\"", "FT=\"300,5\"", "</ARFOLYAM>", "<ARFOLYAM>",
                           "PENZNEM=\"USD\"", "</ARFOLYAM>"}
            << "ARFOLYAM" << true << false << 2 << "PENZNEM=EUR,FT=300,5|PENZNEM=USD" << false;
        QTest::newRow("field inside the opening tag")
            << QStringList{"<SZAMLA SZAMLASZAM=\"12\">", "</SZAMLA>"} << "SZAMLA" << true << false << 1
            << "SZAMLASZAM=12" << false;
        QTest::newRow("names upper-cased, values keep case")
            << QStringList{"<szamla>", "szoveg=\"x Y\"", "</szamla>"} << "SZAMLA" << true << false << 1 << "SZOVEG=x Y" << false;
        QTest::newRow("case sensitive: tag must match as written")
            << QStringList{"<szamla>", "szoveg=\"x\"", "</szamla>"} << "SZAMLA" << true << true << 0 << "" << false;
        QTest::newRow("case sensitive: names as written")
            << QStringList{"<Szamla>", "szoveg=\"x\"", "</Szamla>"} << "Szamla" << true << true << 1 << "szoveg=x" << false;
        QTest::newRow("two fields a line, two blanks give a leading blank")
            << QStringList{"<A>", "X=\"a  b\"  Y=\"2\" Z=\"3\"", "</A>"} << "A" << true << false << 1
            << "X=a  b, Y=2,Z=3" << false;
        QTest::newRow("empty value") << QStringList{"<A>", "N=\"\"", "</A>"} << "A" << true << false << 1 << "N=" << false;
        QTest::newRow("three characters or fewer give nothing")
            << QStringList{"<A>", "A=1", "xyz", "</A>"} << "A" << true << false << 1 << "" << false;
        QTest::newRow("tag line dropped when stripping")
            << QStringList{"<A>", "<AFA>", "K=\"1\"", "</A>"} << "A" << true << false << 1 << "K=1" << false;
        QTest::newRow("tag line kept without stripping")
            << QStringList{"<A>", "<AFA>", "K=\"1\"", "</A>"} << "A" << false << false << 1 << "=AFA,K=1" << false;
        QTest::newRow("braces dropped")
            << QStringList{"<A>", "{ megjegyzes }", "K=\"1\"", "</A>"} << "A" << true << false << 1 << "K=1" << false;
        // A value cut inside its quotes is no value: handing over "ab" would pass a shortened
        // value for a whole one.
        QTest::newRow("unclosed quote: the field is not handed over")
            << QStringList{"<A>", "K=\"abc", "L=\"1\"", "</A>"} << "A" << true << false << 1 << "L=1" << false;
        QTest::newRow("unclosed empty value")
            << QStringList{"<A>", "K=\"", "</A>"} << "A" << true << false << 1 << "" << false;
        QTest::newRow("substring match opens on a longer tag")
            << QStringList{"<SZAMLAK>", "X=\"1\"", "</SZAMLAK>"} << "SZAMLA" << true << false << 1 << "X=1" << false;
        QTest::newRow("one-line record runs on to the next closing line")
            << QStringList{"<A X=\"1\"></A>", "Y=\"2\"", "</A>", "Z=\"3\""} << "A" << true << false << 1 << "X=1,Y=2" << false;
        QTest::newRow("text between records ignored")
            << QStringList{"K=\"0\"", "<A>", "K=\"1\"", "</A>", "K=\"x\"", "<A>", "K=\"2\"", "</A>"} << "A" << true
            << false << 2 << "K=1|K=2" << false;
        QTest::newRow("truncated: last record runs to the end")
            << QStringList{"<A>", "K=\"1\"", "</A>", "<A>", "K=\"2\"", "L=\"3\""} << "A" << true << false << 2
            << "K=1|K=2,L=3" << true;
        QTest::newRow("foreign file: no record")
            << QStringList{"%PDF-1.4", "stream", "endstream"} << "A" << true << false << 0 << "" << false;
    }
    void lineRules()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, tag);
        QFETCH(bool, strip);
        QFETCH(bool, caseSensitive);
        QFETCH(int, records);
        QFETCH(QString, fields);
        QFETCH(bool, lastUnclosed);

        // A file of the same lines reads the same as the list, with Windows line ends.
        TXMLWrapper fromLines, fromFile;
        for (TXMLWrapper *x : {&fromLines, &fromFile}) {
            x->StripTags = strip;
            x->CaseSensitive = caseSensitive;
        }
        QVERIFY(fromLines.LoadLines(lines, tag));
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, lines.join("\r\n").toUtf8() + "\r\n"));
        QVERIFY(fromFile.LoadFile(path, tag));
        for (TXMLWrapper *x : {&fromLines, &fromFile}) {
            QCOMPARE(x->RecordCount(), records);
            QCOMPARE(delivered(*x), fields);
            QCOMPARE(x->LastRecordUnclosed(), lastUnclosed);
        }

        // Streamed, record by record, the file delivers the same, and only its last record can
        // miss its closing tag.
        TXMLWrapper stream;
        stream.StripTags = strip;
        stream.CaseSensitive = caseSensitive;
        QStringList streamed;
        QList<bool> closed;
        QVERIFY(stream.ForEachRecord(path, tag, [&](bool isClosed) {
            streamed << delivered(stream);
            closed << isClosed;
            return true;
        }));
        QCOMPARE(streamed.join(u'|'), fields);
        QCOMPARE(int(closed.size()), records);
        for (int i = 0; i < closed.size(); ++i) QCOMPARE(closed[i], !(lastUnclosed && i == closed.size() - 1));
        QCOMPARE(stream.RecordCount(), 0);   // nothing is kept after the pass
    }

    void processRecordOutOfRange()
    {
        TXMLWrapper x;
        QVERIFY(x.LoadLines({"<A>", "K=\"1\"", "</A>"}, "A"));
        QStringList events;
        x.OnProcessStart = [&] { events << QStringLiteral("start %1").arg(x.CurrentRecord()); };
        x.OnFieldProcess = [&](const QString &n, const QString &) { events << n; };
        x.OnProcessEnd = [&] { events << QStringLiteral("end"); };
        x.ProcessRecord(5);
        QCOMPARE(events, (QStringList{"start 5", "end"}));
        QCOMPARE(x.CurrentRecord(), -1);
        QStringList lines{"stale"};
        x.GetRecordLines(lines, 5);
        QVERIFY(lines.isEmpty());
        x.GetRecordLines(lines, 0);
        QCOMPARE(lines, QStringList{"K=\"1\""});
    }

    void loadReplacesAndEmptyListFails()
    {
        TXMLWrapper x;
        x.SetRecordLines({"K=\"9\""});
        QCOMPARE(x.RecordCount(), 1);
        QVERIFY(!x.LoadLines({}, "A"));
        QCOMPARE(x.RecordCount(), 0);
        QVERIFY(!x.LoadFile(QStringLiteral("/nonexistent/Feladas.xml"), "A"));
        QCOMPARE(x.RecordCount(), 0);
        QVERIFY(!x.LastError().isEmpty());
    }

    void cutBlocks()
    {
        QStringList invoice{"<SZAMLA SZAMLASZAM=\"1\">",
                            "NETTO=\"100\"",
                            "<AFA>",
                            "KOD=\"27\"",
                            "</AFA> <AFA KOD=\"5\">",
                            "OSSZEG=\"5\"",
                            "</AFA>",
                            "BRUTTO=\"132\"",
                            "</SZAMLA>"};
        QStringList block;
        QVERIFY(CutXMLBlock(&invoice, &block, "afa"));
        QCOMPARE(invoice, (QStringList{"<SZAMLA SZAMLASZAM=\"1\">", "NETTO=\"100\"", "BRUTTO=\"132\"", "</SZAMLA>"}));
        QCOMPARE(block, (QStringList{"<AFA>", "KOD=\"27\"", "</AFA>", "<AFA KOD=\"5\">", "OSSZEG=\"5\"", "</AFA>"}));
        TXMLWrapper x;
        QVERIFY(x.LoadLines(block, "AFA"));
        QCOMPARE(x.RecordCount(), 2);
        QCOMPARE(delivered(x), QStringLiteral("KOD=27|KOD=5,OSSZEG=5"));

        QStringList none{"A=\"1\""};
        QVERIFY(!CutXMLBlock(&none, &block, "AFA"));
        QVERIFY(block.isEmpty());
        QVERIFY(!CutXMLBlock(nullptr, &block, "AFA"));

        // A block without its closing tag takes every remaining line.
        QStringList open{"X=\"1\"", "<AFA>", "K=\"1\"", "L=\"2\""};
        QVERIFY(CutXMLBlock(&open, &block, "AFA"));
        QCOMPARE(open, QStringList{"X=\"1\""});
        QCOMPARE(block, (QStringList{"<AFA>", "K=\"1\"", "L=\"2\""}));
    }

    // Lines longer than the reader's block, and a last line without its line end, read whole.
    void linesAcrossBlocks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        const QByteArray value(200 * 1024, 'v');
        QVERIFY(writeFile(path, "<A>\r\nK=\"" + value + "\"\r\n</A>\r\n<A>\nL=\"2\""));
        TXMLWrapper x;
        QVERIFY(x.LoadFile(path, "A"));
        QCOMPARE(delivered(x), QStringLiteral("K=") + QString::fromLatin1(value) + QStringLiteral("|L=2"));
        QVERIFY(x.LastRecordUnclosed());
    }

    // A read its Stop ends: asked at every line, it ends the load (a record half read included),
    // the read-through and a load of lines with false, Stopped() and nothing held; a reader that
    // is not stopped reads as before. Ten records of three lines each, stopped at the 14th line
    // asked: inside the fifth record.
    void stopEndsTheRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QByteArray bytes = "<ADATCSERE>\r\n";
        QStringList lines{QStringLiteral("<ADATCSERE>")};
        for (int i = 1; i <= 10; ++i) {
            bytes += "<A>\r\nK=\"" + QByteArray::number(i) + "\"\r\n</A>\r\n";
            lines << QStringLiteral("<A>") << QStringLiteral("K=\"%1\"").arg(i) << QStringLiteral("</A>");
        }
        bytes += "</ADATCSERE>\r\n";
        QVERIFY(writeFile(path, bytes));
        int asked = 0;
        TXMLWrapper x;
        x.Stop = [&asked] { return ++asked >= 14; };
        QVERIFY(!x.LoadFile(path, "A"));
        QVERIFY(x.Stopped());
        QCOMPARE(x.RecordCount(), 0);
        QCOMPARE(asked, 14);
        asked = 0;
        QVERIFY(!x.LoadLines(lines, "A"));
        QVERIFY(x.Stopped());
        QCOMPARE(x.RecordCount(), 0);
        asked = 0;
        QVERIFY(!x.CheckFile(path));
        QVERIFY(x.Stopped());
        x.Stop = [] { return false; };
        QVERIFY(x.LoadFile(path, "A"));
        QVERIFY(!x.Stopped());
        QCOMPARE(x.RecordCount(), 10);
        QVERIFY(x.CheckFile(path));
        QVERIFY(!x.FileEndMissing());
    }

    // Reading a file through tells a damaged file (a line no exchange file holds: too long, a
    // zero byte, UTF-16 with or without its byte-order mark) and one that ends early: its
    // outermost element, the first tag it opens past the declaration and self-closing tags, is
    // never closed again. A damaged file is refused by a load as well, with the same reason,
    // instead of yielding no record.
    void checkFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("endMissing");
        QTest::addColumn<QString>("reason");
        QByteArray utf16;
        for (const QChar c : QStringLiteral("<A>\r\nK=\"1\"\r\n</A>\r\n")) utf16 += char(c.unicode()) + QByteArray(1, '\0');
        QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFE") + utf16 << false << false << "UTF-16";
        QTest::newRow("UTF-16 without a mark") << utf16 << false << false << "0 értékű bájt";
        QTest::newRow("zero byte in a record") << QByteArray("<A>\nK=\"1\0\"\n</A>\n", 16) << false << false << "2. sorában";
        const QByteArray head = "<?xml version=\"1.0\"?>\r\n<!-- feladas -->\r\n";
        QTest::newRow("whole") << head + "<ADATCSERE>\r\n<A>\r\nK=\"1\"\r\n</A>\r\n</ADATCSERE>\r\n" << true << false << "";
        QTest::newRow("cut between records") << head + "<ADATCSERE>\r\n<A>\r\nK=\"1\"\r\n</A>\r\n" << true << true << "";
        QTest::newRow("cut inside a value") << head + "<ADATCSERE>\r\n<A>\r\nK=\"1" << true << true << "";
        QTest::newRow("closing tag cut") << head + "<ADATCSERE>\r\n<A>\r\n</A>\r\n</ADATC" << true << true << "";
        QTest::newRow("lower-case tags") << QByteArray("<adatcsere>\n<a>\n</a>\n</adatcsere>") << true << false << "";
        QTest::newRow("one line") << QByteArray("<ADATCSERE><A K=\"1\"></A></ADATCSERE>") << true << false << "";
        QTest::newRow("self-closing first tag") << QByteArray("<FEJ VERZIO=\"2\"/>\n<ADATCSERE>\n<A>\n</A>\n") << true << true << "";
        QTest::newRow("records without a root, whole") << QByteArray("<A>\nK=\"1\"\n</A>\n<A>\nK=\"2\"\n</A>\n") << true << false << "";
        QTest::newRow("no tag at all") << QByteArray("K=\"1\"\n") << true << false << "";
        QTest::newRow("damaged line") << head + "<ADATCSERE>\r\n<A>\r\nK=\"" + QByteArray(5000, 'x') + "\"\r\n</A>\r\n</ADATCSERE>\r\n"
                                      << false << false << "5. sora";
        // Lines ended by CR alone run together into one line: read so, "<A>" would open a record
        // whose one field is taken from the wrong place; the file is refused naming that line.
        QTest::newRow("lines ended by CR alone") << QByteArray("<A>\rK=\"1\"\r</A>\r") << false << false << "1. sorának közepén";
        QTest::newRow("CR alone in a later line") << head + "<ADATCSERE>\r\n<A>\r\nK=\"1\"\rL=\"2\"\r\n</A>\r\n</ADATCSERE>\r\n"
                                                  << false << false << "5. sorának közepén";
        // A CR doubled, or before blanks, at a line's end is no line end in the middle of text.
        QTest::newRow("CR doubled at the end") << QByteArray("<A>\r\r\nK=\"1\" \r\t\r\n</A>\r\n") << true << false << "";
    }
    void checkFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(bool, endMissing);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, bytes));
        TXMLWrapper x;
        x.MaxLineLength = 4096;
        QCOMPARE(x.CheckFile(path), readable);
        QVERIFY2(x.LastError().contains(reason) && x.LastError().isEmpty() == readable, qPrintable(x.LastError()));
        // The refusal of a file in UTF-16 names the file it refuses.
        if (reason == u"UTF-16") QVERIFY2(x.LastError().endsWith(QStringLiteral("(%1)").arg(path)), qPrintable(x.LastError()));
        QCOMPARE(x.FileEndMissing(), endMissing);
        QCOMPARE(x.RecordCount(), 0);
        QCOMPARE(x.LoadFile(path, "A"), readable);
        if (!readable) {
            QCOMPARE(x.RecordCount(), 0);
            QVERIFY2(x.LastError().contains(reason), qPrintable(x.LastError()));
        }
    }

    // A record is named damaged when the file ends inside it or a field of it is cut inside its
    // value, and only then.
    void recordDamage()
    {
        TXMLWrapper x;
        QVERIFY(x.LoadLines({"<A>", "K=\"1\"", "DATUM=\"2026.03.1", "</A>", "<A>", "K=\"2\"", "</A>"}, "A"));
        QCOMPARE(x.UnclosedField(0), QStringLiteral("DATUM"));
        QVERIFY(x.UnclosedField(1).isEmpty());
        QVERIFY(RecordDamage(x, 0, true).contains(QStringLiteral("DATUM")));
        QVERIFY(RecordDamage(x, 1, true).isEmpty());
        QVERIFY(RecordDamage(x, 1, false).contains(QStringLiteral("csonka")));
    }

    void windows1250File()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        const QString text = QStringLiteral("<A>\nNEV=\"Őrző Kft.\"\n</A>\n");
        QVERIFY(writeFile(path, mv::encodeText(text, mv::TextCodec::Windows1250)));
        TXMLWrapper x;
        QVERIFY(x.LoadFile(path, "A"));
        QCOMPARE(delivered(x), QStringLiteral("NEV=Őrző Kft."));
        QVERIFY(writeFile(path, "\xEF\xBB\xBF" + text.toUtf8()));
        QVERIFY(x.LoadFile(path, "A"));
        QCOMPARE(delivered(x), QStringLiteral("NEV=Őrző Kft."));
    }

    // The code page is the whole file's: a Windows-1250 line whose accented capital stands
    // before a dash, a quote or a no-break space is also valid UTF-8 (Ő–: D5 96, Ű–: DB 96,
    // Ő„: D5 84, É and a no-break space: C9 A0), and is still read as Windows-1250 when every
    // line of the file is such, or only some (ő alone, F5, is no UTF-8). A UTF-8 file without
    // its mark stays UTF-8.
    void codePageOfTheWholeFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("windows1250");
        QTest::addColumn<QString>("expected");
        // "Ő—" is D5 97 in the code page, a code UTF-8 gives no character (U+0557).
        const QString dashed = QStringLiteral("<A>\nNEV=\"KŐ—FAL Kft.\"\n</A>\n<A>\nNEV=\"MŰ–SZAKI ABÉ\u00A0Bt.\"\n</A>\n");
        QTest::newRow("1250, every line also UTF-8") << dashed << true << QStringLiteral("NEV=KŐ—FAL Kft.|NEV=MŰ–SZAKI ABÉ\u00A0Bt.");
        QTest::newRow("1250, some lines also UTF-8")
            << QStringLiteral("<A>\nNEV=\"KŐ–FAL Kft.\"\n</A>\n<A>\nNEV=\"Őrző Bt.\"\n</A>\n") << true
            << QStringLiteral("NEV=KŐ–FAL Kft.|NEV=Őrző Bt.");
        QTest::newRow("UTF-8 without its mark") << dashed << false << QStringLiteral("NEV=KŐ—FAL Kft.|NEV=MŰ–SZAKI ABÉ\u00A0Bt.");
    }
    void codePageOfTheWholeFile()
    {
        QFETCH(QString, text);
        QFETCH(bool, windows1250);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, windows1250 ? mv::encodeText(text, mv::TextCodec::Windows1250) : text.toUtf8()));
        TXMLWrapper x;
        QVERIFY2(x.LoadFile(path, "A"), qPrintable(x.LastError()));
        QCOMPARE(delivered(x), expected);
    }

    // Each script and language, written in UTF-8 with and without its mark and in the code page
    // where it can be, alone or beside Hungarian text on another line: read as written when its
    // reading is sure (scripttexts.h works each out from the bytes), otherwise refused as reading
    // two ways, naming its line (2) with the text in the reading it was written in; never read
    // garbled. Also the code page's Hungarian letters before a sign that UTF-8 reads as a letter
    // of another script ("Ő–" is Armenian U+0556, "Ő„" U+0544, "Ó–" Cyrillic U+04D6) or as a
    // Latin letter (É and a no-break space: C9 A0, ɠ U+0260) decide nothing, while one UTF-8
    // reads as no character at all ("Ő—": D5 97, U+0557) is the code page. And a UTF-8 file of
    // such Latin letters alone (ɔ is C9 94, "É”" in the code page) is asked about, never read as
    // the code page.
    void scriptsDecideOnlyByHungarianText_data()
    {
        using namespace scripttexts;
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("writing");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("sure");
        for (const Script &script : scripts())
            for (const Writing writing : writingsOf(script))
                for (const bool beside : {false, true})
                    QTest::addRow("%s, %s%s", script.name, writingName(writing), beside ? ", beside Hungarian" : "")
                        << script.text << int(writing) << beside << sure(script, writing, beside);
        const auto cp = [](const char *name, const QString &text, bool sure) {
            QTest::newRow(name) << text << int(Writing::Windows1250) << false << sure;
        };
        cp("1250, Ő before a dash", QStringLiteral("KŐ–FAL Kft."), false);
        cp("1250, Ő before a quote", QStringLiteral("KŐ„ Kft."), false);
        cp("1250, Ó before a dash", QStringLiteral("FÓ– Kft."), false);
        // C9 A0 reads as ɠ (U+0260), a Latin letter of African names: it decides nothing; D5 97
        // (U+0557) is no character at all.
        cp("1250, É before a no-break space", QStringLiteral("ABÉ\u00A0Bt."), false);
        cp("1250, Ő before an em dash", QStringLiteral("KŐ— Kft."), true);
        QTest::newRow("UTF-8, African letters alone") << QStringLiteral("Kɔkɔ Maɗi ɓata Kft.") << int(Writing::Utf8) << false << false;
        QTest::newRow("UTF-8, a combining mark") << QStringLiteral("Ταυτα\u0345 Kft.") << int(Writing::Utf8) << false << false;
    }
    void scriptsDecideOnlyByHungarianText()
    {
        using namespace scripttexts;
        QFETCH(QString, text);
        QFETCH(int, writing);
        QFETCH(bool, beside);
        QFETCH(bool, sure);
        QString file = QStringLiteral("<A>\nNEV=\"%1\"\n</A>\n").arg(text);
        if (beside) file += QStringLiteral("<A>\nNEV=\"%1\"\n</A>\n").arg(hungarianText());
        QByteArray bytes;
        if (Writing(writing) == Writing::Windows1250) {
            bool lossless = false;
            bytes = mv::encodeText(file, mv::TextCodec::Windows1250, &lossless);
            QVERIFY(lossless);
        } else {
            bytes = (Writing(writing) == Writing::Utf8WithMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + file.toUtf8();
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, bytes));
        TXMLWrapper x;
        QCOMPARE(x.LoadFile(path, "A"), sure);
        if (sure) {
            QCOMPARE(delivered(x), QStringLiteral("NEV=") + text + (beside ? QStringLiteral("|NEV=") + hungarianText() : QString()));
            return;
        }
        QVERIFY2(x.ReadsTwoWays(), qPrintable(x.LastError()));
        QCOMPARE(x.TwoWays().line, 2);
        QCOMPARE(Writing(writing) == Writing::Utf8 ? x.TwoWays().utf8 : x.TwoWays().windows1250, QStringLiteral("NEV=\"%1\"").arg(text));
        QVERIFY2(x.LastError().contains(QStringLiteral("2. sora")), qPrintable(x.LastError()));
        QCOMPARE(x.RecordCount(), 0);
    }

    // A choice made for one file is not taken for another written at its name since: the file
    // that reads two ways again is refused (ChoiceOutdated), one with a sure reading is read so.
    void choiceIsForTheFileAskedAbout_data()
    {
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two ways again") << QByteArray("<A>\nNEV=\"Caf\xE9\xA0\x96 Bar\"\n</A>\n") << QString();
        QTest::newRow("one sure reading") << QByteArray("<A>\nNEV=\"Caf\xE9 Bar\"\n</A>\n") << QStringLiteral("NEV=Café Bar");
    }
    void choiceIsForTheFileAskedAbout()
    {
        QFETCH(QByteArray, next);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, "<A>\nNEV=\"\xCE\xA9mega\"\n</A>\n"));
        TXMLWrapper x;
        QVERIFY(!x.CheckFile(path));
        QVERIFY(x.ReadsTwoWays());
        x.ChosenReading = {TXMLWrapper::TextReading::Utf8, x.ReadStamp()};
        // Written anew as the sibling program writes: a new file put in the old one's place.
        const QString work = dir.filePath("Feladas.tmp");
        QVERIFY(writeFile(work, next));
        QVERIFY(std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(x.LoadFile(path, "A"), !expected.isEmpty());
        if (expected.isEmpty()) {
            QVERIFY(x.ChoiceOutdated());
            QCOMPARE(x.RecordCount(), 0);
            return;
        }
        QVERIFY(!x.ChoiceOutdated());
        QCOMPARE(delivered(x), expected);
    }

    // A byte that Windows-1250 leaves unassigned (98h) in a file that is no UTF-8 either: the
    // load is refused, naming the line (5) and the byte's place in it (7: NEV="K then 98h);
    // not even the good record before it is kept.
    void undecodableFileRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, QByteArray("<A>\nNEV=\"\xD5rz\xF5\"\n</A>\n<A>\nNEV=\"K\x98\"\n</A>\n")));
        TXMLWrapper x;
        QVERIFY(!x.LoadFile(path, "A"));
        QVERIFY2(x.LastError().contains(QStringLiteral("5. sora")), qPrintable(x.LastError()));
        QVERIFY2(x.LastError().contains(QStringLiteral("7. bájtja (98h)")), qPrintable(x.LastError()));
        QCOMPARE(x.RecordCount(), 0);
    }

    // The reading a user chose is taken only for a file that reads two ways with neither
    // plainly its text ("Ω", CE A9, is "Î©" in the code page); a file read one sure way (its
    // byte-order mark, a byte UTF-8 does not allow, a Hungarian letter in UTF-8) is read so
    // whatever the choice says. Unchosen, the two-way file is refused naming its line, with
    // that line in both readings.
    void chosenReadingOnlyForTwoWayFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("expected");
        using R = TXMLWrapper::TextReading;
        const QByteArray greek = "<A>\nNEV=\"\xCE\xA9mega\"\n</A>\n";
        QTest::newRow("two ways, unchosen") << greek << int(R::Undecided) << QString();
        QTest::newRow("two ways, UTF-8 chosen") << greek << int(R::Utf8) << QStringLiteral("NEV=Ωmega");
        QTest::newRow("two ways, 1250 chosen") << greek << int(R::Windows1250) << QStringLiteral("NEV=Î©mega");
        QTest::newRow("marked, 1250 chosen") << QByteArray("\xEF\xBB\xBF") + greek << int(R::Windows1250) << QStringLiteral("NEV=Ωmega");
        QTest::newRow("no UTF-8, UTF-8 chosen") << QByteArray("<A>\nNEV=\"\xD5rz\xF5\"\n</A>\n") << int(R::Utf8)
                                                << QStringLiteral("NEV=Őrző");
        QTest::newRow("Hungarian UTF-8, 1250 chosen") << QStringLiteral("<A>\nNEV=\"Őrző Ω\"\n</A>\n").toUtf8() << int(R::Windows1250)
                                                      << QStringLiteral("NEV=Őrző Ω");
    }
    void chosenReadingOnlyForTwoWayFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, chosen);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, bytes));
        TXMLWrapper x;
        x.CheckFile(path);   // the file as the user was asked about it
        x.ChosenReading = {TXMLWrapper::TextReading(chosen), x.ReadStamp()};
        QCOMPARE(x.CheckFile(path), !expected.isEmpty());
        QCOMPARE(x.LoadFile(path, "A"), !expected.isEmpty());
        if (expected.isEmpty()) {
            QVERIFY(x.ReadsTwoWays());
            QCOMPARE(x.TwoWays().line, 2);
            QCOMPARE(x.TwoWays().utf8, QStringLiteral("NEV=\"Ωmega\""));
            QCOMPARE(x.TwoWays().windows1250, QStringLiteral("NEV=\"Î©mega\""));
            QVERIFY2(x.LastError().contains(QStringLiteral("2. sora")), qPrintable(x.LastError()));
            QCOMPARE(x.RecordCount(), 0);
            return;
        }
        QVERIFY(!x.ReadsTwoWays());
        QCOMPARE(delivered(x), expected);
    }

    // A pipe, folder, socket or device in the exchange file's place: the check and the load
    // return at once, saying what stands there; no record is read.
    void nonFilesRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("found");
        QTest::newRow("pipe") << "fifo" << "csővezeték (FIFO)";
        QTest::newRow("folder") << "folder" << "mappa";
        QTest::newRow("socket") << "socket" << "socket";
        QTest::newRow("device") << "device" << "eszközfájl";
    }
    void nonFilesRefusedAtOnce()
    {
        QFETCH(QString, planted);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QString path = dir.filePath("Feladas.xml");
        if (planted == QLatin1String("device"))
            path = QStringLiteral("/dev/null");
        else
            QVERIFY(plantEntry(path, planted));
        FifoWatchdog watchdog({path});
        const QString said = QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(path, found);
        TXMLWrapper x;
        QVERIFY(!x.CheckFile(path));
        QVERIFY2(x.LastError().contains(said), qPrintable(x.LastError()));
        QVERIFY(!x.LoadFile(path, "A"));
        QVERIFY2(x.LastError().contains(said), qPrintable(x.LastError()));
        QCOMPARE(x.RecordCount(), 0);
        QVERIFY(!watchdog.fired());
    }

    // A file of several hundred megabytes is refused by its size before a byte is read.
    void oversizedFileRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("<A>\nK=\"1\"\n</A>\n") > 0);
            QVERIFY(f.resize(qint64(300) * 1024 * 1024));   // sparse: costs no disk
        }
        TXMLWrapper x;
        x.SetRecordLines({"K=\"9\""});
        QVERIFY(!x.LoadFile(path, "A"));
        QCOMPARE(x.RecordCount(), 0);
        QVERIFY2(x.LastError().contains(QStringLiteral("túl nagy")), qPrintable(x.LastError()));
    }

    // A line beyond the bound (a binary or damaged file) refuses the whole file, records read
    // before it included.
    void overlongLineRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Feladas.xml");
        QVERIFY(writeFile(path, "<A>\nK=\"1\"\n</A>\n<A>\nK=\"" + QByteArray(5000, 'x') + "\"\n</A>\n"));
        TXMLWrapper x;
        x.MaxLineLength = 4096;
        QVERIFY(!x.LoadFile(path, "A"));
        QCOMPARE(x.RecordCount(), 0);
        QVERIFY2(x.LastError().contains(QStringLiteral("5. sora")), qPrintable(x.LastError()));
        x.MaxLineLength = 8192;
        QVERIFY(x.LoadFile(path, "A"));
        QCOMPARE(x.RecordCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestXmlWrapper)
#include "tst_xmlwrapper.moc"
