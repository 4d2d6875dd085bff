#include "printing/pagedocument.h"
#include "printing/pagescript.h"

#include <QtTest>

class TestPageDocument : public QObject
{
    Q_OBJECT
private slots:
    void pageSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("selected");   // 1-based page numbers, comma separated
        QTest::newRow("blank selects all") << "  " << 3 << "1,2,3";
        QTest::newRow("ranges and singles") << "1-3;4;5" << 5 << "1,2,3,4,5";
        QTest::newRow("falling range") << "3-1" << 5 << "";
        QTest::newRow("commas without semicolon") << "2,4" << 5 << "2,4";
        QTest::newRow("comma item cut at semicolon") << "1,2;3" << 5 << "3";
        QTest::newRow("page beyond the document") << "2;9" << 5 << "2";
        QTest::newRow("words skipped") << "abc; 4 ;x-2" << 5 << "4";
        QTest::newRow("range clipped") << "4-12" << 5 << "4,5";
    }
    void pageSelection()
    {
        QFETCH(QString, selection);
        QFETCH(int, pages);
        QFETCH(QString, selected);
        const QList<bool> flags = ParsePageSelection(selection, pages);
        QCOMPARE(flags.size(), pages);
        QStringList got;
        for (int i = 0; i < flags.size(); ++i)
            if (flags.at(i))
                got << QString::number(i + 1);
        QCOMPARE(got.join(QLatin1Char(',')), selected);
    }

    void pagesAreCopiesAndEditableInPlace()
    {
        TDocumentPages doc;
        QStringList lines{QStringLiteral("text=10;20;Left;a")};
        doc.AddPage(lines);
        lines << QStringLiteral("changed after adding");
        doc.AddPage({});
        QCOMPARE(doc.PageCount(), 2);
        QCOMPARE(doc.Page(0).size(), 1);
        doc.Pages(2) << QStringLiteral("line=1;2;3;2;1");
        QStringList out{QStringLiteral("stale")};
        doc.GetPage(1, out);
        QCOMPARE(out, QStringList{QStringLiteral("line=1;2;3;2;1")});
        doc.GetPage(7, out);
        QVERIFY(out.isEmpty());
        doc.InsertPage(0, {QStringLiteral("first")});
        QCOMPARE(doc.Page(0).value(0), QStringLiteral("first"));
        doc.SetPageCount(1);
        QCOMPARE(doc.PageCount(), 1);
        doc.SetPageCount(3);
        QVERIFY(doc.Page(2).isEmpty());
    }

    void marginsAndCopies()
    {
        TDocumentPages doc;
        int l, t, r, b;
        doc.GetMargins(l, t, r, b);
        QCOMPARE(QList<int>({l, t, r, b}), QList<int>({0, 10, 0, 10}));
        doc.SetMargins(5, 12, 7, 15);
        QCOMPARE(doc.Margins.top, 120);
        doc.Margins.left = 59;  // tenths are cut when read back in millimetres
        doc.GetMargins(l, t, r, b);
        QCOMPARE(QList<int>({l, t, r, b}), QList<int>({5, 12, 7, 15}));
        doc.Copies = 0;
        QCOMPARE(doc.EffectiveCopies(), 1);
        doc.Copies = 10;
        QCOMPARE(doc.EffectiveCopies(), 1);
        doc.Copies = 9;
        QCOMPARE(doc.EffectiveCopies(), 9);
    }

    void layoutsAndRules()
    {
        QCOMPARE(PageLayoutFromName(QStringLiteral(" a3l ")), plA3L);
        QCOMPARE(PageLayoutFromName(QStringLiteral("Letter")), plA4);
        QCOMPARE(PageLayoutName(plWAC), QStringLiteral("WAC"));
        QCOMPARE(PageLayoutSize(plA5L).width, 2100);
        QCOMPARE(PageLayoutSize(plA5L).height, 1485);
        QVERIFY(PageLayoutIsLandscape(plA5L) && PageLayoutIsLandscape(plA3L) && !PageLayoutIsLandscape(plWAC));
        QCOMPARE(MatrixRulesText(DefaultMatrixRules), QStringLiteral("DENC SL"));
        // The two unnamed rules are not written.
        QCOMPARE(MatrixRulesText(mrFS14DH | mrDEDHC | mrNoDoubleWidth), QStringLiteral("FS14DH DEDHC"));
        QCOMPARE(MatrixRulesFromText(QStringLiteral(" dedwc,SL ")), unsigned(mrDEDWC | mrSL));
    }

    void lineSplitting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("args");
        QTest::newRow("blanks around =") << "  Line = 20; 5; 2079; 5; 1 " << int(TPageCommand::Line) << "20; 5; 2079; 5; 1";
        QTest::newRow("case") << "setFONT=Arial;10" << int(TPageCommand::SetFont) << "Arial;10";
        QTest::newRow("comment") << " ;text=1;2;a" << int(TPageCommand::None) << "";
        QTest::newRow("no =") << "TEXT 1;2;a" << int(TPageCommand::None) << "";
        QTest::newRow("unknown") << "CIRCLE=1;2;3" << int(TPageCommand::None) << "";
        QTest::newRow("= in text") << "text=1;2;Left;a=b" << int(TPageCommand::Text) << "1;2;Left;a=b";
    }
    void lineSplitting()
    {
        QFETCH(QString, line);
        QFETCH(int, command);
        QFETCH(QString, args);
        const TPageLine parsed = ParsePageLine(line);
        QCOMPARE(int(parsed.command), command);
        QCOMPARE(parsed.args, args);
    }

    void replaceRewritesOnlyTheWorkingCopy()
    {
        const QStringList page{
            QStringLiteral("replace=first;xx;YY"), QStringLiteral("text=1;2;a xx"),
            QStringLiteral("text=1;3;XX XX"), QStringLiteral("text=1;4;XX"),
            QStringLiteral("REPLACE=ALL;zz; [z] "), QStringLiteral("text=1;5;ZZ"), QStringLiteral("text=1;6;ZZ"),
            QStringLiteral("replace=all;only one separator"),
        };
        const QStringList work = ApplyReplaceCommands(page);
        QCOMPARE(work.at(1), page.at(1));                       // compared with case: "xx" ≠ "XX"
        QCOMPARE(work.at(2), QStringLiteral("text=1;3;YY YY"));  // first matching line, every hit
        QCOMPARE(work.at(3), page.at(3));
        QCOMPARE(work.at(5), QStringLiteral("text=1;5; [z]"));  // leading blank of the replacement kept
        QCOMPARE(work.at(6), QStringLiteral("text=1;6; [z]"));
        QCOMPARE(page.at(2), QStringLiteral("text=1;3;XX XX"));
    }

    // Each page with what the REPLACE lines make of it, worked out line by line: a line is
    // rewritten by the REPLACE lines above it in their order, each seeing what the ones before
    // it left (REPLACE lines included), a FIRST one spent on the first line holding its text
    // then. The command lines are written in lower case where the upper-cased search texts
    // must not touch them.
    void replaceSemantics_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char *name, const QStringList &page, const QStringList &expected) {
            QTest::newRow(name) << page << expected;
        };
        // AB: A→B gives BB, then B→C gives CC.
        row("in page order", {"replace=all;A;B", "replace=all;B;C", "text=1;2;AB"},
            {"replace=all;A;B", "replace=all;B;C", "text=1;2;CC"});
        // AB: B→C first gives AC, then A→b gives bC.
        row("the other order", {"replace=all;B;C", "replace=all;A;b", "text=1;2;AB"},
            {"replace=all;B;C", "replace=all;A;b", "text=1;2;bC"});
        // The second REPLACE line itself becomes "Y→Z"; the text goes X→Y→Z.
        row("a REPLACE line rewritten", {"replace=all;X;Y", "replace=all;X;Z", "text=1;2;X"},
            {"replace=all;X;Y", "replace=all;Y;Z", "text=1;2;Z"});
        // The mark line becomes a REPLACE line that works on the lines after it.
        row("a line made a REPLACE", {"replace=first;#R#;replace=all;Q;W", "#R#", "text=1;2;Q", "text=1;3;#R# Q"},
            {"replace=first;#R#;replace=all;Q;W", "replace=all;Q;W", "text=1;2;W", "text=1;3;#R# W"});
        // "A" hits the A's of REPLACE and ALL: the second line is no command any more.
        row("a REPLACE line broken", {"REPLACE=ALL;A;B", "REPLACE=ALL;C;D", "text=1;2;C"},
            {"REPLACE=ALL;A;B", "REPLBCE=BLL;C;D", "text=1;2;C"});
        // From the left, not overlapping: AAA is AA+A, AAAA is AA+AA.
        row("overlapping occurrences", {"replace=all;AA;B", "text=1;2;AAA", "text=1;3;AAAA"},
            {"replace=all;AA;B", "text=1;2;BA", "text=1;3;BB"});
        // ABC: AB→1 leaves 1C, where BC no longer occurs.
        row("overlapping searches", {"replace=all;AB;1", "replace=all;BC;2", "text=1;2;ABC", "text=1;3;BC"},
            {"replace=all;AB;1", "replace=all;BC;2", "text=1;2;1C", "text=1;3;2"});
        // "AB B": AB→X gives "X B", then B→Y gives "X Y".
        row("one search inside another", {"replace=all;AB;X", "replace=all;B;Y", "text=1;2;AB B"},
            {"replace=all;AB;X", "replace=all;B;Y", "text=1;2;X Y"});
        // The search is upper-cased and compared with case, accented letters too; the mode
        // word and the name are read in any case; blanks around the search go, the leading
        // blank of the replacement stays (the line's own end is trimmed).
        row("case and blanks", {"rEpLaCe=All; abc ; x ", "replace=all;ár;É", "text=1;2;abc ABC", "text=1;3;ár ÁR", "text=1;4;ABC"},
            {"rEpLaCe=All; abc ; x ", "replace=all;ár;É", "text=1;2;abc  x", "text=1;3;ár É", "text=1;4; x"});
        // FIRST: only the first later line holding the text (line 3), every hit in it.
        row("first", {"replace=first;A;B", "text=1;2;C", "text=1;3;AA", "text=1;4;A"},
            {"replace=first;A;B", "text=1;2;C", "text=1;3;BB", "text=1;4;A"});
        // Any mode but ALL is FIRST.
        row("unknown mode", {"replace=every;A;B", "text=1;2;A", "text=1;3;A"},
            {"replace=every;A;B", "text=1;2;B", "text=1;3;A"});
        // Line 3 gets its A from C→A and spends the FIRST; line 4 keeps its A.
        row("first on a made text", {"replace=all;C;A", "replace=first;A;B", "text=1;2;C", "text=1;3;A"},
            {"replace=all;C;A", "replace=first;A;B", "text=1;2;B", "text=1;3;A"});
        // A→C turns the FIRST line into C→B: line 3 (A, then C) becomes B, line 4 stays C.
        row("first line rewritten", {"replace=all;A;C", "replace=first;A;B", "text=1;2;A", "text=1;3;A"},
            {"replace=all;A;C", "replace=first;C;B", "text=1;2;B", "text=1;3;C"});
        // Two FIRST lines of one text (the second written in lower case, so the first passes it
        // over) are both spent on line 3: A→AB, then A→C gives CB.
        row("two firsts of one text", {"replace=first;A;AB", "replace=first;a;C", "text=1;2;A", "text=1;3;A"},
            {"replace=first;A;AB", "replace=first;a;C", "text=1;2;CB", "text=1;3;A"});
        row("only later lines", {"text=1;2;A", "replace=all;A;B", "text=1;3;A"},
            {"text=1;2;A", "replace=all;A;B", "text=1;3;B"});
        row("one separator", {"replace=all;A", "text=1;2;A"}, {"replace=all;A", "text=1;2;A"});
        row("empty search", {"replace=all; ;B", "text=1;2; "}, {"replace=all; ;B", "text=1;2; "});
        // A text put back as it was changes nothing, but a FIRST one is spent all the same:
        // A→B then reaches line 4 only.
        row("text put back", {"replace=first;A;A", "text=1;2;A", "replace=first;A;B", "text=1;3;A"},
            {"replace=first;A;A", "text=1;2;A", "replace=first;A;B", "text=1;3;B"});
    }
    void replaceSemantics()
    {
        QFETCH(QStringList, page);
        QFETCH(QStringList, expected);
        QCOMPARE(ApplyReplaceCommands(page), expected);
    }

    // A text put back as it was still cuts a line over the limit that holds it (the cut every
    // replacement makes); a FIRST one spent on a short line above it does not.
    void sameTextCutsLongLines()
    {
        const QString longLine = QStringLiteral("text=1;2;") + QString(4991, u'A');   // 5,000 characters
        QCOMPARE(ApplyReplaceCommands({QStringLiteral("replace=all;A;A"), longLine}).last(), longLine.left(4096));
        QCOMPARE(ApplyReplaceCommands({QStringLiteral("replace=first;A;A"), longLine}).last(), longLine.left(4096));
        QCOMPARE(ApplyReplaceCommands({QStringLiteral("replace=first;A;A"), QStringLiteral("text=1;2;A"), longLine}).last(), longLine);
    }

    // Random pages over a three-letter alphabet (many chains, overlaps and rewritten REPLACE
    // lines) against the rule itself run plainly: each REPLACE line, in page order, over every
    // later line as the earlier ones left it, every result cut at the limit.
    void replaceMatchesThePlainRule()
    {
        const auto plain = [](QStringList work) {
            for (int i = 0; i < work.size(); ++i) {
                const TPageLine line = ParsePageLine(work.at(i));
                if (line.command != TPageCommand::Replace || line.args.count(u';') < 2)
                    continue;
                const QStringList parts = line.args.split(u';');
                const QString search = parts.at(1).trimmed().toUpper();
                const QString replacement = line.args.section(u';', 2);
                if (search.isEmpty())
                    continue;
                for (int j = i + 1; j < work.size(); ++j) {
                    if (!work.at(j).contains(search))
                        continue;
                    work[j].replace(search, replacement);
                    work[j].truncate(ReplacedLineLimit);
                    if (parts.at(0).trimmed().toUpper() != QLatin1String("ALL"))
                        break;
                }
            }
            return work;
        };
        QRandomGenerator random(20261216);
        const auto letters = [&random](int from, int to) {
            QString s;
            for (int n = random.bounded(from, to + 1); n > 0; --n)
                s += QChar(u'A' + random.bounded(3));
            return s;
        };
        for (int round = 0; round < 400; ++round) {
            QStringList page;
            for (int n = random.bounded(1, 25); n > 0; --n) {
                if (random.bounded(3) == 0)
                    page << QStringLiteral("text=1;2;") + letters(0, 12);
                else
                    page << QStringLiteral("%1=%2;%3;%4")
                                .arg(random.bounded(4) == 0 ? "REPLACE" : "replace", random.bounded(2) ? "all" : "first",
                                     letters(1, 3), letters(0, 4));
            }
            QCOMPARE(ApplyReplaceCommands(page), plain(page));
        }
    }

    // 27 lines "REPLACE=ALL;X;XX" (475 bytes) each double every X of the lines after them, the
    // later REPLACE lines included: unbounded, the last line would hold 2^27 X's (1.8 GB in
    // all). Every line stays within ReplacedLineLimit characters, cut at its end.
    void doublingReplacementsBounded()
    {
        QStringList page(27, QStringLiteral("REPLACE=ALL;X;XX"));
        page << QStringLiteral("text=1;2;Left;X");
        const QStringList work = ApplyReplaceCommands(page);
        QCOMPARE(work.size(), 28);
        for (const QString &line : work)
            QVERIFY(line.size() <= ReplacedLineLimit);
        // The text line's own start stays; after it stand only X's.
        QVERIFY(work.last().startsWith(QStringLiteral("text=1;2;Left;XXXX")));
        QCOMPARE(work.last().count(u'X'), work.last().size() - 14);
        // A replacement that stays within the bound is whole.
        QCOMPARE(ApplyReplaceCommands({QStringLiteral("REPLACE=ALL;A;") + QString(4000, u'b'), QStringLiteral("text=1;2;A")})
                     .last()
                     .size(),
                 9 + 4000);   // "text=1;2;" and the 4,000 b's
    }
};

QTEST_MAIN(TestPageDocument)
#include "tst_pagedocument.moc"
