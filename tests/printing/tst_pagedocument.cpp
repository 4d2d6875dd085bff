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
