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
    }
    void evaluateExpression()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(TESzDokumentum::EvaluateExpression(expression), expected);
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
