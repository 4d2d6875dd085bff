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
#include "xlsxread.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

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

// The fixture year's balance sheet printed with the default parameters as `adjust` leaves them.
struct PrintedBalanceSheet {
    VoucherFixture f;
    TBevallasDefinicio def;
    std::unique_ptr<TStatementPrintRun> run;
    reports::TListRunOutcome outcome = reports::TListRunOutcome::Failed;

    explicit PrintedBalanceSheet(const std::function<void(TStatementParameters &)> &adjust)
    {
        if (!f.opened || !storeYear(f)) return;
        def = form(f, QStringLiteral("Merleg_Eves_2025.txt"));
        if (def.Sorok.empty()) return;
        TStatementParameters p = DefaultStatementParameters(2025);
        adjust(p);
        run = std::make_unique<TStatementPrintRun>(def, p, f.db());
        run->List.ShowProgressWindow = false;
        outcome = run->Run();
    }
    bool printed() const { return outcome == reports::TListRunOutcome::Printed; }
};

}  // namespace

class TestStatementRun : public QObject {
    Q_OBJECT
private slots:
    void printedBalanceSheet();
    void lineValues_data();
    void lineValues();
    void exportedAsText();
    void workbookLaidOutAsThePrintedStatement();
    void submissionMatchesGoldenFile();
    void submissionRefusedOrUnwritable();
    void warningsAskBeforeOutput_data();
    void warningsAskBeforeOutput();
};

void TestStatementRun::printedBalanceSheet()
{
    PrintedBalanceSheet sheet([](TStatementParameters &p) { p.SZUROADATOK = true; });
    QVERIFY(sheet.printed());
    TStatementPrintRun &run = *sheet.run;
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

// The balance sheet with its breakdown, printed and then exported from the same run: the
// sheet "Kimutatás export"; the statement's title, its year, the company's name and tax number
// over an empty row and the header (the table's titles of the number and the caption, the
// amounts titled with the currency "HUF"); columns 8, 50, 16 and 14 wide; each row with its
// breakdown under it (as many component rows as the printed list has component lines); the
// empty rows and the line under a row its marks ask for.
void TestStatementRun::workbookLaidOutAsThePrintedStatement()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    PrintedBalanceSheet sheetRun([](TStatementParameters &p) { p.RESZLETES = true; });
    QVERIFY(sheetRun.printed());
    TStatementPrintRun &run = *sheetRun.run;
    VoucherFixture &f = sheetRun.f;
    const TStatementParameters &p = run.Data.StatementParameters;
    const TBevallasDefinicio &def = sheetRun.def;
    // The printed component lines: the breakdown's identifier column of the template.
    int printed = 0;
    for (int i = 0; i < run.List.Pages; ++i)
        for (const QString &line : run.List.Printer.Document.Page(i)) printed += line.startsWith(QStringLiteral("text=420;")) ? 1 : 0;
    QVERIFY(printed > 0);

    TTolvarMemoryDataTable *table = run.Table();
    QVERIFY(table);
    TListaData data;
    data.ListKind = reports::KindStatement;
    data.StatementParameters = p;
    data.StatementTitle = StatementTitle(def, 1);
    reports::TExportOptions o;
    o.Kind = reports::ekExcel;
    o.CompanyName = QStringLiteral("Próba Kft.");
    o.CompanyTaxNumber = QStringLiteral("12345678-2-42");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("merleg.xlsx"));
    QString error;
    QVERIFY2(reports::ExportList(data, f.db(), o, file, &error, {}, table), qPrintable(error));

    QVERIFY(xlsxread::part(file, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"Kimutatás export\"")));
    const QString sheet = xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const auto cells = xlsxread::cells(sheet);
    auto at = [&cells](const QString &address) { return cells.value(address).value; };
    QCOMPARE(at("A1"), QStringLiteral("Éves beszámoló mérlege (\"A\" változat) 2025"));
    QCOMPARE(at("A2"), QStringLiteral("2025. év"));
    QCOMPARE(at("A3"), QStringLiteral("Próba Kft."));
    QCOMPARE(at("A4"), QStringLiteral("12345678-2-42"));
    QCOMPARE(xlsxread::row(cells, 5, QStringLiteral("ABCD")), QStringLiteral("|||"));
    QCOMPARE(xlsxread::row(cells, 6, QStringLiteral("ABCD")),
             QStringLiteral("Sorszám|A tétel megnevezése|Összeg (HUF)|Összeg (ezer HUF)"));
    // The widths as the sheet stores them (the library adds its padding of 0.71 to each).
    QStringList widths;
    static const QRegularExpression col(QStringLiteral("<col min=\"([0-9]+)\" max=\"[0-9]+\" width=\"([0-9.]+)\""));
    for (auto it = col.globalMatch(sheet); it.hasNext();) widths << QString::number(qRound(it.next().captured(2).toDouble() - 0.71));
    QCOMPARE(widths, QStringList({"8", "50", "16", "14"}));

    // Row by row: the statement's rows in order, each followed by its components, then the
    // empty rows its marks 8 and 64 ask for; mark 16 draws a line under the row and leaves two.
    int sheetRow = 7, components = 0;
    // A cell's bottom line: its format's border (the thin one under a row that ends a page).
    const QString styles = xlsxread::part(file, QStringLiteral("xl/styles.xml"));
    QList<int> borderOfFormat;
    {
        static const QRegularExpression xfs(QStringLiteral("<cellXfs[^>]*>(.*?)</cellXfs>"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression xf(QStringLiteral("<xf [^>]*?borderId=\"([0-9]+)\""));
        for (auto it = xf.globalMatch(xfs.match(styles).captured(1)); it.hasNext();) borderOfFormat << it.next().captured(1).toInt();
    }
    auto lined = [&](int sheetRowNo) {
        return borderOfFormat.value(cells.value(QStringLiteral("B%1").arg(sheetRowNo)).style) != 0;
    };
    TTolvarMemoryDataTable *detail = nullptr;
    for (int r = 0; r < table->RowCount(); ++r) {
        table->SetRecNo(r);
        const int flags = table->FieldDataByName(QStringLiteral("JELLEMZOK"))->GetAsInteger();
        const QString name = table->FieldDataByName(QStringLiteral("MEGNEVEZES"))->GetAsString();
        QCOMPARE(at(QStringLiteral("B%1").arg(sheetRow)), name);
        ++sheetRow;
        detail = table->DetailTableByName(QStringLiteral("RESZLETEZES"));
        for (int d = 0; detail && d < detail->RowCount(); ++d) {
            detail->SetRecNo(d);
            const QString b = at(QStringLiteral("B%1").arg(sheetRow));
            QVERIFY2(b.startsWith(detail->FieldDataByName(QStringLiteral("DEFSORELEM"))->GetAsString() + QStringLiteral(". ")), qPrintable(b));
            QVERIFY(at(QStringLiteral("A%1").arg(sheetRow)).isEmpty());
            ++sheetRow;
            ++components;
        }
        QCOMPARE(lined(sheetRow - 1), bool(flags & reports::StatementNewPageAfter));
        int empty = ((flags & reports::StatementEmptyLineAfter) ? 1 : 0) + ((flags & reports::StatementSecondEmptyLine) ? 1 : 0)
                    + ((flags & reports::StatementNewPageAfter) ? 2 : 0);
        for (; empty > 0; --empty, ++sheetRow)
            QCOMPARE(xlsxread::row(cells, sheetRow, QStringLiteral("ABCD")), QStringLiteral("|||"));
    }
    QCOMPARE(components, printed);
    // Nothing after the last row.
    QCOMPARE(xlsxread::row(cells, sheetRow, QStringLiteral("ABCD")), QStringLiteral("|||"));

    // Machines 2 000 000 less depreciation 100 000 (fixed assets 1 900 000): their components
    // stand under the row with their amounts and whole thousands.
    bool machines = false;
    for (int r = 7; r < sheetRow; ++r)
        if (at(QStringLiteral("C%1").arg(r)) == QStringLiteral("2000000") && at(QStringLiteral("D%1").arg(r)) == QStringLiteral("2000")
            && at(QStringLiteral("A%1").arg(r)).isEmpty())
            machines = true;
    QVERIFY(machines);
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

void TestStatementRun::warningsAskBeforeOutput_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("told");      // what the question says of row 2
    QTest::addColumn<QString>("value");     // row 2's value when the user goes on
    // Row 1 is an input row given 100 000 000; row 3 an input row left empty.
    QTest::newRow("missing row") << "$1+$99" << "$99" << "100000000";
    QTest::newRow("missing account") << "$1+E77777" << "77777" << "100000000";
    // 100 000 000 / 0: the division is left out, the row keeps 100 000 000.
    QTest::newRow("division by zero") << "$1/$3" << "nullával" << "100000000";
    // 100 000 000 x 100 000 000 = 10^16 lies beyond 922 337 203 685 477.5807.
    QTest::newRow("overflow") << "$1*$1" << "tartomány" << "922337203685477.5807";
}

// A statement whose rows could be computed only in part says so, naming the row, before it is
// printed, exported or submitted; No (the default) makes nothing, Yes goes on with the values.
void TestStatementRun::warningsAskBeforeOutput()
{
    QFETCH(QString, formula);
    QFETCH(QString, told);
    QFETCH(QString, value);
    VoucherFixture f;
    QVERIFY(f.opened);
    TBevallasDefinicio def;
    def.KOD = 1;
    def.EV = 2025;
    for (const auto &[code, type, text] : {std::tuple{1, int(SorTipusBeviteli), QString()},
                                           std::tuple{2, int(SorTipusSzamitott), formula},
                                           std::tuple{3, int(SorTipusBeviteli), QString()}}) {
        TBevallasDefinicioSor row;
        row.KOD = code;
        row.TIPUS = type;
        row.DEFINICIO = text;
        row.FELIRAT1 = QStringLiteral("Sor %1").arg(code);
        def.Sorok.push_back(row);
    }
    const TInputRowsPrompt inputs = [](TBevallasDefinicio &d, int) {
        d.Sorok[0].Beirt = Money::fromInt(100000000);
        return true;
    };
    const auto asked = [&] {
        if (f.seam.messages.size() != 1) return false;
        const QString text = f.seam.messages[0].text;
        return text.contains(QStringLiteral("2.")) && text.contains(told);
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("feladas.xml"));

    // No: nothing printed, exported or written.
    TStatementPrintRun run(def, DefaultStatementParameters(2025), f.db());
    run.List.ShowProgressWindow = false;
    run.AskInputs = inputs;
    QCOMPARE(int(run.Run()), int(reports::TListRunOutcome::Cancelled));
    QVERIFY2(asked(), qPrintable(f.seam.messages.value(0).text));
    QCOMPARE(run.List.Printer.Document.PageCount(), 0);
    f.seam.clear();
    QString error;
    bool cancelled = false;
    QVERIFY(!WriteStatementSubmission(file, def, DefaultStatementParameters(2025), submitter(), inputs, &error, &cancelled));
    QVERIFY(cancelled);
    QVERIFY(asked());
    QVERIFY(!QFile::exists(file));
    f.seam.clear();
    QVERIFY(!ExportStatement(def, DefaultStatementParameters(2025), inputs, nullptr));
    QVERIFY(asked());

    // Yes: the submission is written with the row's value as computed.
    f.seam.clear();
    f.seam.messageAnswers.enqueue(mv::mrYes);
    QVERIFY2(WriteStatementSubmission(file, def, DefaultStatementParameters(2025), submitter(), inputs, &error), qPrintable(error));
    QVERIFY(asked());
    Money expected;
    QVERIFY(Money::parse(value, &expected));
    QCOMPARE(def.Sorok[1].Szamitott, expected);
    QVERIFY(QFile::exists(file));
}

QTEST_MAIN(TestStatementRun)
#include "tst_statementrun.moc"
