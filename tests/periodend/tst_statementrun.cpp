// The statement run: the balance sheet of the fixture year printed through the list template
// (identifiers, split names, amounts and thousands, bold and empty-line marks, the new page
// after the assets), the values of one printed line, the submission file against a golden
// file, and a refused definition or an unwritable file that leave nothing behind.
#include "periodend/statementrun.h"

#include "printing/memtable.h"
#include "printing/xmlrecordfile.h"
#include "reports/listexport.h"
#include "reports/listkinds.h"
#include "reports/statementbody.h"
#include "statementfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace periodend;

namespace {

QString pageText(const QStringList &page) { return page.join(u'\n'); }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TStatementSubmitter submitter()
{
    return {QStringLiteral("Próba & Társa Kft."), QStringLiteral("12345678242"), QStringLiteral("01-09-123456"),
            QStringLiteral("1011. Budapest, Fő utca 1. (bejárat a Corvin téri kapualjból, a második emelet)"),
            QStringLiteral("+36 1 234 5678")};
}

}  // namespace

class TestStatementRun : public QObject {
    Q_OBJECT
private slots:
    void printedBalanceSheet();
    void lineValues_data();
    void lineValues();
    void exportedAsText();
    void submissionMatchesGoldenFile();
    void submissionRefusedOrUnwritable();
};

void TestStatementRun::printedBalanceSheet()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));
    TBevallasDefinicio def = form(f, QStringLiteral("Merleg_Eves_2025.txt"));
    QVERIFY(!def.Sorok.empty());
    TStatementParameters p = DefaultStatementParameters(2025);
    p.SZUROADATOK = true;
    TStatementPrintRun run(def, p, f.db());
    run.List.ShowProgressWindow = false;
    QCOMPARE(run.Run(), reports::TListRunOutcome::Printed);
    // The assets end their page; the liabilities follow on the next.
    QVERIFY(run.List.Pages >= 2);
    const QString first = pageText(run.List.Printer.Document.Page(0));
    QVERIFY2(first.contains(QStringLiteral("Éves beszámoló mérlege")), qPrintable(first.left(600)));
    QVERIFY(first.contains(QStringLiteral("Összeg (HUF)")));
    QVERIFY(first.contains(QStringLiteral("Teljesítés:")));
    // The page each text stands on first.
    auto pageOf = [&](const QString &text) {
        for (int i = 0; i < run.List.Pages; ++i)
            if (pageText(run.List.Printer.Document.Page(i)).contains(text)) return i;
        return -1;
    };
    // Machines 2 000 000 less depreciation 100 000, the letter item split from its name.
    QCOMPARE(pageOf(QStringLiteral(";A.\n")), 0);
    QCOMPARE(pageOf(QStringLiteral("; Befektetett eszközök")), 0);
    QCOMPARE(pageOf(QStringLiteral(";1.900.000,00")), 0);
    QCOMPARE(pageOf(QStringLiteral(";1.900\n")), 0);
    // Bank 4 269 000; assets 6 169 000; the liabilities begin on a new page after them.
    QVERIFY(pageOf(QStringLiteral(";4.269.000,00")) >= 0);
    const int assets = pageOf(QStringLiteral(";ESZKÖZÖK ÖSSZESEN"));
    QVERIFY(assets >= 0);
    QCOMPARE(pageOf(QStringLiteral(";6.169.000,00")), assets);
    QCOMPARE(pageOf(QStringLiteral(";FORRÁSOK (PASSZÍVÁK)")), assets + 1);
    // Equity 5 000 000 and the year's result 320 000; the totals agree.
    QVERIFY(pageOf(QStringLiteral(";5.320.000,00")) > assets);
    const int liabilities = pageOf(QStringLiteral(";FORRÁSOK ÖSSZESEN"));
    QVERIFY(liabilities > assets);
    QVERIFY(pageText(run.List.Printer.Document.Page(liabilities)).count(QStringLiteral(";6.169.000,00")) == 1);
    // The heading line is bold and prints no amount beside it.
    const QStringList lines = run.List.Printer.Document.Page(0);
    int heading = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QStringLiteral(";ESZKÖZÖK (AKTÍVÁK)"))) heading = i;
    QVERIFY(heading > 0);
    QVERIFY(lines[heading - 1].contains(QStringLiteral("Bold")) || lines[heading - 2].contains(QStringLiteral("Bold")));
    const QString y = lines[heading].section(u';', 1, 1);
    for (const QString &l : lines)
        if (l.startsWith(QStringLiteral("text=")) && l.section(u';', 1, 1) == y) QVERIFY2(!l.contains(u','), qPrintable(l));

    // The run as a PDF, for a look at the page (kept when MV_STATEMENT_PDF names a file).
    QTemporaryDir dir;
    const QByteArray keep = qgetenv("MV_STATEMENT_PDF");
    const QString pdf = keep.isEmpty() ? dir.filePath(QStringLiteral("merleg.pdf")) : QString::fromLocal8Bit(keep);
    QCOMPARE(reports::WriteListPdf(run.List, pdf), TPrintOutcome::Printed);
    QVERIFY(QFile(pdf).size() > 1000);
}

void TestStatementRun::lineValues_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("condition");
    QTest::addColumn<QStringList>("expected");   // identifier, name, name 2, amount

    QTest::newRow("identifier gets its dot") << "12" << "Anyagok" << 0 << true
                                             << QStringList{"12.", "Anyagok", "", "100"};
    QTest::newRow("identifier ending in a dot") << "12." << "Anyagok" << 0 << true
                                                << QStringList{"12.", "Anyagok", "", "100"};
    QTest::newRow("dot as second character") << "3" << "A. Befektetett eszközök" << 0 << true
                                             << QStringList{"3.", "A.", " Befektetett eszközök", "100"};
    QTest::newRow("first dot beyond the ninth character") << "4" << "Eszközök k. összesen" << 0 << true
                                                          << QStringList{"4.", "Eszközök k. összesen", "", "100"};
    QTest::newRow("name into the second field") << "4" << "Eszközök k. összesen" << 128 << true
                                                << QStringList{"4.", "", "Eszközök k. összesen", "100"};
    QTest::newRow("heading without identifier") << "" << "FORRÁSOK" << 0 << true
                                                << QStringList{"", "FORRÁSOK", "", ""};
    QTest::newRow("heading that asks for its amount") << "" << "FORRÁSOK" << 32 << true
                                                      << QStringList{"", "FORRÁSOK", "", "100"};
    QTest::newRow("condition failed") << "5" << "Adózott eredmény" << 0 << false
                                      << QStringList{"5.", "Adózott eredmény", "", ""};
}

void TestStatementRun::lineValues()
{
    QFETCH(QString, identifier);
    QFETCH(QString, name);
    QFETCH(int, flags);
    QFETCH(bool, condition);
    QFETCH(QStringList, expected);
    reports::TStatementLine line;
    line.Code = 7;
    line.Identifier = identifier;
    line.Name = name;
    line.Flags = flags;
    line.Condition = condition;
    line.Amount = QStringLiteral("100");
    line.Thousands = QStringLiteral("0");
    const QStringList v = reports::StatementLineValues(line);
    QCOMPARE(v.value(0), QStringLiteral("#P_KOD#=$7"));
    QCOMPARE(v.value(1), QStringLiteral("#P_AZONOSITO#=") + expected[0]);
    QCOMPARE(v.value(2), QStringLiteral("#P_MEGNEVEZES#=") + expected[1]);
    QCOMPARE(v.value(3), QStringLiteral("#P_MEGNEVEZES2#=") + expected[2]);
    QCOMPARE(v.value(4), QStringLiteral("#P_OSSZEG#=") + expected[3]);
    QCOMPARE(v.value(5), QStringLiteral("#P_OSSZEGEZER#=") + (expected[3].isEmpty() ? QString() : QStringLiteral("0")));
}

void TestStatementRun::exportedAsText()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));
    TBevallasDefinicio def = form(f, QStringLiteral("Merleg_Egyszerusitett_2025.txt"));
    TStatementResult result;
    auto table = CollectStatementTable(def, DefaultStatementParameters(2025), result);
    QVERIFY(table);
    TListaData data;
    data.ListKind = reports::KindStatement;
    reports::TExportOptions o;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("merleg.csv"));
    QString error;
    QVERIFY2(reports::ExportList(data, f.db(), o, file, &error, {}, table.get()), qPrintable(error));
    const QString text = QString::fromUtf8(readAll(file));
    // One line per statement row under the heading line, the totals among them.
    QCOMPARE(text.split(u'\n', Qt::SkipEmptyParts).size(), int(def.Sorok.size()) + 1);
    QVERIFY2(text.contains(QStringLiteral("ESZKÖZÖK ÖSSZESEN")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("6169000")) || text.contains(QStringLiteral("6.169.000")));
}

void TestStatementRun::submissionMatchesGoldenFile()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));
    TBevallasDefinicio def = form(f, QStringLiteral("Merleg_Egyszerusitett_2025.txt"));
    TStatementResult result;
    auto table = CollectStatementTable(def, DefaultStatementParameters(2025), result);
    QVERIFY(table);
    const QString text = StatementSubmissionText(def, *table, submitter(), QDate(2026, 5, 31));
    const QByteArray bytes = XMLEncode(text, XMLFileCodec);
    const QString golden = QStringLiteral(MV_FIXTURES_DIR "/statement_submission_golden.xml");
    if (qEnvironmentVariableIsSet("MV_UPDATE_GOLDEN")) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QCOMPARE(bytes, readAll(golden));
    // The submission record comes first although the row kind is defined first.
    QVERIFY(text.indexOf(QStringLiteral("<FELADASADAT ")) < text.indexOf(QStringLiteral("<MERLEGSOR ")));
    QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"")));

    // Written through the file: the same document, dated today.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("feladas.xml"));
    QString error;
    QVERIFY2(WriteStatementSubmission(file, def, DefaultStatementParameters(2025), submitter(), {}, &error),
             qPrintable(error));
    QCOMPARE(readAll(file), XMLEncode(StatementSubmissionText(def, *table, submitter(), QDate::currentDate()), XMLFileCodec));
}

void TestStatementRun::submissionRefusedOrUnwritable()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("feladas.xml"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Rows in a circle: nothing written, the old file stays, the rows are named.
    TBevallasDefinicio circle;
    for (int code : {1, 2}) {
        TBevallasDefinicioSor row;
        row.KOD = code;
        row.DEFINICIO = QStringLiteral("$%1").arg(3 - code);
        circle.Sorok.push_back(row);
    }
    QString error;
    QVERIFY(!WriteStatementSubmission(file, circle, DefaultStatementParameters(2025), submitter(), {}, &error));
    QVERIFY2(error.contains(QStringLiteral("1.")) && error.contains(QStringLiteral("2.")), qPrintable(error));
    QCOMPARE(readAll(file), QByteArray("old"));

    // A folder that does not exist: the failure is said, not reported as success.
    TBevallasDefinicio def = form(f, QStringLiteral("Merleg_Egyszerusitett_2025.txt"));
    error.clear();
    QVERIFY(!WriteStatementSubmission(dir.filePath(QStringLiteral("nincs/ilyen.xml")), def,
                                      DefaultStatementParameters(2025), submitter(), {}, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestStatementRun)
#include "tst_statementrun.moc"
