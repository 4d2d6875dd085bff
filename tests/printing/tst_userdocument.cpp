#include "../data/voucherfixture.h"
#include "data/bizonylat.h"
#include "printing/documentprinter.h"
#include "printing/userdocument.h"
#include "testfiles.h"

#include <QtTest>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The text pdftotext finds in `pdf`, or a null text when the tool is missing.
QString pdfText(const QString &pdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Stores a voucher of `date` in journal VE with one posting line.
bool storeVoucher(VoucherFixture &f, const QString &number, const QDate &date, const QString &debit,
                  const QString &credit, qint64 forint)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(date.year());
    h.NAPLOJEL = QStringLiteral("VE");
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    v.SetHeader(h);
    TKontirBuffer b;
    b.Add(postingLine(debit, credit, forint));
    v.SetPostingLines(b);
    return v.Save();
}

// The bracket evaluation the one pass stands for, as it reads: the filtered text scanned
// again and again for the first "(" of the deepest level, that group worked out and put in its
// place, until no group is left; then the ")" left over go and the rest is worked out.
// Quadratic in the depth: for short texts only.
QString evaluateByRescans(const QString &expression, bool *inRange)
{
    *inRange = true;
    QString s;
    for (const QChar c : expression)
        if (c.isDigit() || QStringLiteral("()*+,-/").contains(c) || (c == u';' && s.isEmpty()))
            s.append(c);
    for (;;) {
        int depth = 0, best = -1, bestDepth = 0;
        for (int i = 0; i < s.size(); ++i) {
            if (s.at(i) == u'(') {
                if (++depth > bestDepth) {
                    bestDepth = depth;
                    best = i;
                }
            } else if (s.at(i) == u')') {
                --depth;
            }
        }
        if (best < 0)
            break;
        const int close = int(s.indexOf(u')', best));
        if (close < 0) {
            s.remove(best, 1);
            continue;
        }
        const QString value = TESzDokumentum::Calculate(s.mid(best + 1, close - best - 1), inRange);
        if (!*inRange)
            return QString();
        s = s.left(best) + value + s.mid(close + 1);
    }
    s.remove(u')');
    return TESzDokumentum::Calculate(s, inRange);
}

} // namespace

class TestUserDocument : public QObject {
    Q_OBJECT
private slots:
    void calculate_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("precedence") << "2*3+1" << "7,00";
        QTest::newRow("division by zero") << "10/0" << "0,00";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("leading sign") << "-5+3" << "-2,00";
        QTest::newRow("left to right") << "10-5-3" << "2,00";
        QTest::newRow("signs folded") << "4--1" << "5,00";
        QTest::newRow("negative factor") << "2*-3+1" << "-5,00";
        QTest::newRow("grouped amount") << "1.000,50*2" << "2.001,00";
        QTest::newRow("four decimals kept inside") << "10/4*4" << "10,00";
        // 40,001 ones added (160 KB of expression): 40.001,00, read once from the left.
        QTest::newRow("long sum") << QString(QStringLiteral("1+").repeated(40000) + u'1') << "40.001,00";
        // 2 * 3 * 3 * ... (20 threes) = 2 * 3^20 = 6.973.568.802.
        QTest::newRow("long product") << QString(u'2' + QStringLiteral("*3").repeated(20)) << "6.973.568.802,00";
    }
    void calculate()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(TESzDokumentum::Calculate(expression), expected);
    }

    void evaluateExpression_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("group first") << "(100+50)*2" << "300,00";
        QTest::newRow("nested groups") << "((1+2)*(3+1))-2" << "10,00";
        QTest::newRow("letters dropped") << "ab(1+1)x*3" << "6,00";
        QTest::newRow("unclosed group") << "(2+3" << "5,00";
        // Worked by hand: a "(" after more ")" than "(" opens no group and stays, the ")"
        // before it goes: "(1+2" is left, whose "+" adds the 1 and 2 beside it.
        QTest::newRow("stray close before a group") << ")(1+2)" << "(3,00";
        // (1) is 1; the ")" after 2 closes nothing; the "(" after it opens nothing: "1+2*(3",
        // where "*" lacks its right operand and "+" makes 3,00.
        QTest::newRow("stray close in the middle") << "(1)+2)*(3" << "3,00*(3";
        // Two unclosed groups: both "(" go, 1+2+3.
        QTest::newRow("two unclosed groups") << "(1+(2+3" << "6,00";
        // A group's value stands beside its neighbours: 2(3) reads 23.
        QTest::newRow("value joins a digit") << "2(3)+1" << "24,00";
        // 100,000 nested groups around 7: each is worked out once, inside out.
        QTest::newRow("deep nesting") << QString(QString(100000, u'(') + u'7' + QString(100000, u')')) << "7";
    }
    void evaluateExpression()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(TESzDokumentum::EvaluateExpression(expression), expected);
    }

    // Many short random texts of brackets, digits and signs: the one pass gives what the
    // rescanning gave, the refusals (a value beyond the money range) included.
    void evaluatedAsByRescans()
    {
        const QString alphabet = QStringLiteral("(((()))1289+-*/,;x");
        QRandomGenerator random(1848);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            const int length = random.bounded(1, 24);
            for (int k = 0; k < length; ++k)
                text += alphabet.at(random.bounded(int(alphabet.size())));
            if (round % 10 == 0)  // now and then a group beyond the money range
                text.insert(random.bounded(int(text.size()) + 1), QStringLiteral("(99999999999*99999999999)"));
            bool inRange = true, inRangeByRescans = true;
            const QString value = TESzDokumentum::EvaluateExpression(text, &inRange);
            QCOMPARE(value, evaluateByRescans(text, &inRangeByRescans));
            QCOMPARE(inRange, inRangeByRescans);
        }
    }

    void directivesFilled()
    {
        TESzDokumentum doc;
        doc.Accumulator.AddToAccount(QStringLiteral("311"), 3, Money::fromInt(1000), Money::fromInt(250));
        doc.Accumulator.AddToAccount(QStringLiteral("311"), 5, Money::fromInt(3000), Money::fromInt(100));
        doc.Lines = {QStringLiteral("Tartozik: #EGYENLEG [ 311 ; T ; 3 ] Ft XA1"),
                     QStringLiteral("Követel: #egyenleg[311;k;3]"),
                     QStringLiteral("Egyenleg: #EGYENLEG [311 ; E ; 3]"),
                     QStringLiteral("Egész év: #EGYENLEG [311 ; T ; 20]"),
                     QStringLiteral("Számolt: #SZAMOL [ 2*3+1 ] db"),
                     QStringLiteral("#CSERE [ XA1 ; (100+50)*2 ]")};
        QList<TESzProblem> problems;
        const QStringList out = doc.Evaluate(&problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0).Detail));
        QCOMPARE(out.value(0), QStringLiteral("Tartozik: 1.000,00 Ft 300,00"));
        QCOMPARE(out.value(1), QStringLiteral("Követel: 250,00"));
        QCOMPARE(out.value(2), QStringLiteral("Egyenleg: -750,00"));
        QCOMPARE(out.value(3), QStringLiteral("Egész év: 4.000,00"));
        QCOMPARE(out.value(4), QStringLiteral("Számolt: 7,00 db"));
        QCOMPARE(out.value(5), QString());
        // The document's own lines stay as written.
        QVERIFY(doc.Lines.value(0).contains(QStringLiteral("#EGYENLEG")));
    }

    // The range directive collects the company's postings of its dates; the balances read them.
    void rangeCollectedFromLedger()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(storeVoucher(f, QStringLiteral("1"), QDate(2004, 2, 10), QStringLiteral("311"), QStringLiteral("911"), 1000));
        QVERIFY(storeVoucher(f, QStringLiteral("2"), QDate(2004, 3, 5), QStringLiteral("311"), QStringLiteral("911"), 500));
        TESzDokumentum doc;
        doc.Lines = {QStringLiteral("#GYUJTOHALMOZAS [2004.01.01 ; 2004.02.29 ; DATUM]Február"),
                     QStringLiteral("311 tartozik: #EGYENLEG [311;T;15]"),
                     QStringLiteral("911 egyenleg: #EGYENLEG [911;E;2]")};
        QList<TESzProblem> problems;
        QStringList out = doc.Evaluate(&problems);
        QVERIFY(problems.isEmpty());
        QCOMPARE(out, (QStringList{QStringLiteral("Február"), QStringLiteral("311 tartozik: 1.000,00"),
                                   QStringLiteral("911 egyenleg: 1.000,00")}));
        // Run again on fresh totals (as the editor does), the figures stay the same.
        doc.Accumulator.Clear();
        out = doc.Evaluate(&problems);
        QCOMPARE(out.value(1), QStringLiteral("311 tartozik: 1.000,00"));
    }

    void malformedDirectivesReported_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("left");
        QTest::newRow("calc without bracket") << "A #SZAMOL 5" << "( 1. sor, helyes forma: #SZAMOL [ matematikai kifejezés ] )" << "A ";
        QTest::newRow("balance without account") << "B #EGYENLEG [ ; T ] C"
            << "( 1. sor, helyes forma: #EGYENLEG [ főkönyvi számlaszám <;T,K vagy E ; hónap> ] )" << "B  C";
        QTest::newRow("range without end") << "#GYUJTOHALMOZAS [2024.01.01] D"
            << "( 1. sor, helyes forma: #GYUJTOHALMOZAS [alsó dátum ; felső dátum <; típus> ] )" << " D";
        QTest::newRow("replace without bracket") << "#CSERE XA ; 5]" << "( 1. sor, helyes forma: #CSERE [ mit ; mire ] )" << "";
    }
    void malformedDirectivesReported()
    {
        QFETCH(QString, line);
        QFETCH(QString, detail);
        QFETCH(QString, left);
        TESzDokumentum doc;
        doc.Lines = {QStringLiteral("első"), line};
        QList<TESzProblem> problems;
        const QStringList out = doc.Evaluate(&problems);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.at(0).MessageNo, 8401);
        QCOMPARE(problems.at(0).Detail, detail);
        QCOMPARE(out.value(1), left);
    }

    void renderedToPdf()
    {
        TESzDokumentum doc;
        doc.Name = QStringLiteral("Saját kimutatás");
        doc.Lines = {QStringLiteral("#UJLAP Első sor árvíztűrő"),
                     QStringLiteral("; megjegyzés, nem nyomtatjuk"),
                     QStringLiteral(""),
                     QStringLiteral("Összeg: #SZAMOL [ 1200*3 ]"),
                     QStringLiteral("#UJLAP #CIM Második cím]"),
                     QStringLiteral("Második lap sora"),
                     QStringLiteral("#PRINT Text= 0; 900; Left;Átadott parancs]")};
        QList<TESzProblem> problems;
        const TDocumentPages pages = doc.LayOut(doc.Evaluate(&problems));
        QVERIFY(problems.isEmpty());
        QCOMPARE(pages.PageCount(), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
        QCOMPARE(WriteDocumentPdf(pages, pdf), TPrintOutcome::Printed);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        const QStringList sheets = text.split(u'\f');
        QVERIFY(sheets.value(0).contains(QStringLiteral("Saját kimutatás")));
        QVERIFY(sheets.value(0).contains(QStringLiteral("Első sor árvíztűrő")));
        QVERIFY(sheets.value(0).contains(QStringLiteral("Összeg: 3.600,00")));
        QVERIFY(sheets.value(0).contains(QStringLiteral("1. oldal")));
        QVERIFY(!text.contains(QStringLiteral("megjegyzés")));
        QVERIFY(!text.contains(QStringLiteral("#UJLAP"), Qt::CaseInsensitive));
        QVERIFY(sheets.value(1).contains(QStringLiteral("Második cím")));
        QVERIFY(sheets.value(1).contains(QStringLiteral("Második lap sora")));
        QVERIFY(sheets.value(1).contains(QStringLiteral("Átadott parancs")));
        QVERIFY(sheets.value(1).contains(QStringLiteral("2. oldal")));
    }

    // 4,000 numbered lines: 55 lines to a page (y = 500, 540, .. 2660, under the footer's rule
    // at 2700), so 73 pages (72 * 55 = 3,960, and 40 on the last). Every line reaches the PDF,
    // and every page carries its footer.
    void longDocumentPaginated()
    {
        TESzDokumentum doc;
        doc.Name = QStringLiteral("Hosszú kimutatás");
        for (int i = 1; i <= 4000; ++i)
            doc.Lines << QStringLiteral("Sor %1 vége").arg(i, 4, 10, QLatin1Char('0'));
        QList<TESzProblem> problems;
        const TDocumentPages pages = doc.LayOut(doc.Evaluate(&problems));
        QVERIFY(problems.isEmpty());
        QCOMPARE(pages.PageCount(), 73);
        for (int p = 1; p <= pages.PageCount(); ++p) {
            int lowest = 0;
            for (const QString &line : pages.Pages(p))
                if (line.startsWith(QLatin1String("Text= 0; ")))
                    lowest = qMax(lowest, line.section(u';', 1, 1).trimmed().toInt());
            QVERIFY2(lowest > 0 && lowest < 2700, qPrintable(QString::number(p)));
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        QCOMPARE(WriteDocumentPdf(pages, pdf), TPrintOutcome::Printed);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(sheets.size(), 73);
        for (int p = 0; p < sheets.size(); ++p) {
            QVERIFY2(sheets[p].contains(QStringLiteral("%1. oldal").arg(p + 1)), qPrintable(QString::number(p + 1)));
            QVERIFY(sheets[p].contains(QStringLiteral("Hosszú kimutatás")));
        }
        for (int i = 1; i <= 4000; ++i)
            QVERIFY2(text.contains(QStringLiteral("Sor %1 vége").arg(i, 4, 10, QLatin1Char('0'))), qPrintable(QString::number(i)));
    }

    // Documents built to make the replacement directive or the calculator run away. Each is
    // refused with message 8401 naming its line, and nothing grows past the bounds (a line of
    // 65,536 characters, a document of 4 Mi characters).
    void hostileDocumentsRefused_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("line");
        // 40 directives that each double every "1", their own later copies too: when the one
        // in line i runs, the later ones read "#CSERE [" + 2^(i-1) ones + " ; " + 2^i ones + "]",
        // and the replacement makes them 2^i + 2^(i+1) + 12 = 3 * 2^i + 12 long. That passes
        // 65,536 first at i = 15 (98,316); the text line is then 2^14 ones.
        QStringList doubling{QStringLiteral("1")};
        for (int i = 0; i < 40; ++i)
            doubling << QStringLiteral("#CSERE [1 ; 11]");
        QTest::newRow("doubling replacement") << doubling << 15;
        // 4,000 lines of "A" and one directive making each 2,000 characters long: 8 M in all.
        QStringList wide(3999, QStringLiteral("A"));
        wide << QStringLiteral("#CSERE [A ; ") + QString(2000, u'1') + u']';
        QTest::newRow("document past its bound") << wide << 3999;
        // 10^14 squared is 10^28, far beyond 922 337 203 685 477,5807.
        QTest::newRow("product beyond the money range")
            << QStringList{QStringLiteral("x"), QStringLiteral("#SZAMOL [99999999999999*99999999999999]")} << 1;
        QTest::newRow("sum beyond the money range")
            << QStringList{QStringLiteral("#SZAMOL [900000000000000+900000000000000]")} << 0;
        // An operand of 10^20 cannot even be read as money: out of range, never 0 (0 + 1 = 1).
        QTest::newRow("operand beyond the money range")
            << QStringList{QStringLiteral("#SZAMOL [100000000000000000000+1]")} << 0;
        QTest::newRow("replacement beyond the money range")
            << QStringList{QStringLiteral("X"), QStringLiteral("#CSERE [X ; (99999999999999*99999999999999)]")} << 1;
    }
    void hostileDocumentsRefused()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, line);
        TESzDokumentum doc;
        doc.Lines = lines;
        QList<TESzProblem> problems;
        const QStringList out = doc.Evaluate(&problems);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].MessageNo, 8401);
        QVERIFY2(problems[0].Detail.startsWith(QStringLiteral("( %1. sor").arg(line)), qPrintable(problems[0].Detail));
        qsizetype total = 0;
        for (const QString &l : out) {
            QVERIFY(l.size() <= ESzMaxLineLength);
            total += l.size();
        }
        QVERIFY(total <= ESzMaxTextLength);
        // Nothing wrapped round into a wrong figure.
        for (const QString &l : out)
            QVERIFY(!l.contains(u','));
    }

    // The largest amount still computes: 922 337 203 685 477,5807 - 0,5807 = 922 337 203 685 477.
    void calculationAtTheRangeEdge()
    {
        bool inRange = false;
        QCOMPARE(TESzDokumentum::Calculate(QStringLiteral("922337203685477,5807-0,5807"), &inRange),
                 QStringLiteral("922.337.203.685.477,00"));
        QVERIFY(inRange);
        TESzDokumentum::Calculate(QStringLiteral("922337203685477,5807+0,0001"), &inRange);
        QVERIFY(!inRange);
    }

    void nothingPrintableGivesNoPage()
    {
        TESzDokumentum doc;
        doc.Lines = {QStringLiteral("   "), QString(), QStringLiteral("#SZAMOL [ ]")};
        QList<TESzProblem> problems;
        const QStringList out = doc.Evaluate(&problems);
        QCOMPARE(out.value(2), QStringLiteral("0"));
        doc.Lines = {QStringLiteral("   "), QString()};
        QCOMPARE(doc.LayOut(doc.Evaluate(&problems)).PageCount(), 0);
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("teszt.ESz"));
        TESzDokumentum doc;
        doc.Name = QStringLiteral("Havi eredmény");
        doc.Version = QStringLiteral("1.2.0.3");
        doc.ReadOnly = true;
        doc.Comments = {QStringLiteral("első megjegyzés"), QString(), QStringLiteral("harmadik")};
        doc.Lines = {QStringLiteral("#GYUJTOHALMOZAS [2024.01.01;2024.12.31;DATUM]"), QString(),
                     QStringLiteral("Eredmény: #EGYENLEG [ 49 ; E ; 15 ]")};
        QVERIFY(doc.SaveToFile(path));
        TESzDokumentum back;
        QVERIFY(back.LoadFromFile(path));
        QCOMPARE(back.Name, doc.Name);
        QCOMPARE(back.Version, doc.Version);
        QCOMPARE(back.Modified, QDate::currentDate());
        QCOMPARE(back.ReadOnly, true);
        QCOMPARE(back.Comments, doc.Comments);
        QCOMPARE(back.Lines, doc.Lines);
        // Saving what was read gives the same file again.
        const QByteArray first = readTestFile(path);
        QVERIFY(back.SaveToFile(path));
        QCOMPARE(readTestFile(path), first);
    }

    void readingStopsAtMissingKeyAndLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("limit.ESz"));
        TESzDokumentum doc;
        for (int i = 0; i < ESzMaxLines + 3; ++i)
            doc.Lines << QStringLiteral("sor %1").arg(i);
        doc.Comments = {QStringLiteral("a"), QStringLiteral("@@@@@"), QStringLiteral("c")};
        QVERIFY(doc.SaveToFile(path));
        TESzDokumentum back;
        QVERIFY(back.LoadFromFile(path));
        QCOMPARE(back.Lines.size(), ESzMaxLines);
        QCOMPARE(back.Lines.last(), QStringLiteral("sor %1").arg(ESzMaxLines - 1));
        // "@@@@@" is a comment like any other; only a missing key ends the section.
        QCOMPARE(back.Comments, doc.Comments);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write("[Fejlec]\r\nMegnevezes=x\r\n[Megjegyzes]\r\nSor0=a\r\nSor2=c\r\n");
        raw.close();
        QVERIFY(back.LoadFromFile(path));
        QCOMPARE(back.Comments, QStringList{QStringLiteral("a")});
    }

    void damagedFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("no header section") << QByteArray("[Dokumentum]\nSor0=valami\n");
        QTest::newRow("plain text") << QByteArray("Ez nem dokumentum.\n");
    }
    void damagedFilesRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rossz.ESz"));
        QVERIFY(writeTestFile(path, bytes));
        TESzDokumentum doc;
        doc.Name = QStringLiteral("előző");
        doc.Lines = {QStringLiteral("x")};
        QString error;
        QVERIFY(!doc.LoadFromFile(path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(doc.Name.isEmpty());
        QVERIFY(doc.Lines.isEmpty());
        QCOMPARE(readTestFile(path), bytes);
        QVERIFY(!doc.LoadFromFile(dir.filePath(QStringLiteral("nincs.ESz")), &error));
    }

    void pathsKeptInsideFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << "havi.ESz" << true;
        QTest::newRow("subfolder") << "alap/havi.ESz" << true;
        QTest::newRow("backslashes") << "alap\\havi.ESz" << true;
        QTest::newRow("parent") << "../havi.ESz" << false;
        QTest::newRow("parent with backslashes") << "alap\\..\\..\\havi.ESz" << false;
        QTest::newRow("absolute outside") << "/etc/passwd" << false;
        QTest::newRow("folder itself") << "." << false;
        QTest::newRow("link out") << "kifele/titok.ESz" << false;
        QTest::newRow("empty") << "" << false;
    }
    void pathsKeptInsideFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, inside);
        QTemporaryDir outer;
        const QString folder = outer.filePath(QStringLiteral("ESzDokumentumok"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/alap")));
        QVERIFY(QDir().mkpath(outer.filePath(QStringLiteral("mas"))));
        QVERIFY(writeTestFile(outer.filePath(QStringLiteral("mas/titok.ESz")), "[Fejlec]\n"));
        QVERIFY(QFile::link(outer.filePath(QStringLiteral("mas")), folder + QStringLiteral("/kifele")));
        const QString path = UserDocumentPath(folder, name);
        QCOMPARE(!path.isEmpty(), inside);
        if (inside)
            QVERIFY(path.startsWith(QDir::cleanPath(folder) + u'/'));
        // An absolute path inside the folder is taken as it is.
        QCOMPARE(UserDocumentPath(folder, folder + QStringLiteral("/alap/x.ESz")),
                 QDir::cleanPath(folder + QStringLiteral("/alap/x.ESz")));
    }
};

QTEST_MAIN(TestUserDocument)
#include "tst_userdocument.moc"
