// The statement collection over a fixture year whose figures were worked out by hand: the
// profit-and-loss statement and the balance sheet of the shipped forms (assets equal equity
// and liabilities, the year's result standing in the balance sheet before and after it is
// carried to the balance-sheet result account), a year without postings, the statement table
// with its breakdown, the progress window while the postings are collected, and the refusals
// and cancellations that leave no table.
#include "periodend/statementcollection.h"

#include "data/balances.h"
#include "printing/memtable.h"
#include "shell/progress.h"
#include "statementfixture.h"
#include "mixedyear.h"
#include "reports/listexport.h"
#include "reports/listkinds.h"
#include "xlsxread.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <QtTest>

using namespace periodend;

namespace {

// The value of the first row whose caption begins with `caption`; fails the test without one.
Money rowValue(const TBevallasDefinicio &def, const QString &caption)
{
    for (const TBevallasDefinicioSor &row : def.Sorok)
        if (row.FELIRAT1.startsWith(caption)) return row.Szamitott;
    qWarning("no row %s", qPrintable(caption));
    return Money::fromInt(-999999999);
}

}  // namespace

class TestStatementCollection : public QObject {
    Q_OBJECT
private slots:
    void handWorkedYear_data();
    void handWorkedYear();
    void resultCarriedToBalanceSheet();
    void sameVouchersAsTrialBalance_data();
    void sameVouchersAsTrialBalance();
    void workbookAsPrinted();
    void yearWithoutPostings();
    void statementTable();
    void refusedAndCancelled();
    void progressWindow();
};

void TestStatementCollection::handWorkedYear_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("expected");

    for (const char *file : {"Eredmeny_Eves_2025.txt", "Eredmeny_Egyszerusitett_2025.txt"}) {
        const QString f = QString::fromLatin1(file);
        const std::pair<const char *, qint64> rows[] = {
            {"I. ", 1000000}, {"IV. ", 206000}, {"V. ", 339000}, {"VI. ", 100000}, {"A. ", 355000},
            {"VIII. ", 5000}, {"B. ", 5000}, {"C. ", 360000}, {"X. ", 40000}, {"D. ", 320000}};
        for (const auto &[caption, value] : rows)
            QTest::addRow("%s %s", file, caption) << f << QString::fromUtf8(caption) << value;
    }
    QTest::newRow("P&L line 06 services") << "Eredmeny_Eves_2025.txt" << "06. " << qint64(200000);
    QTest::newRow("P&L line 07 other services") << "Eredmeny_Eves_2025.txt" << "07. " << qint64(6000);
    for (const char *file : {"Merleg_Eves_2025.txt", "Merleg_Egyszerusitett_2025.txt"}) {
        const QString f = QString::fromLatin1(file);
        const std::pair<const char *, qint64> rows[] = {
            {"A. ", 1900000}, {"B. ", 4269000}, {"ESZKÖZÖK ÖSSZESEN", 6169000}, {"D. ", 5320000},
            {"VII. ", 320000}, {"F. ", 849000}, {"FORRÁSOK ÖSSZESEN", 6169000}};
        for (const auto &[caption, value] : rows)
            QTest::addRow("%s %s", file, caption) << f << QString::fromUtf8(caption) << value;
    }
    QTest::newRow("balance line suppliers") << "Merleg_Eves_2025.txt"
                                            << "4. Kötelezettségek áruszállításból" << qint64(254000);
    QTest::newRow("balance line other short-term") << "Merleg_Eves_2025.txt"
                                                   << "9. Egyéb rövid lejáratú" << qint64(595000);
}

void TestStatementCollection::handWorkedYear()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(qint64, expected);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));
    TBevallasDefinicio def = form(f, file);
    QVERIFY(!def.Sorok.empty());
    const TStatementResult result = ComputeStatementRows(def, DefaultStatementParameters(2025));
    QVERIFY2(result.Ok, qPrintable(result.ErrorText));
    for (const TStatementProblem &p : result.Problems) QVERIFY2(!p.refuses(), qPrintable(p.Message));
    QCOMPARE(rowValue(def, caption), Money::fromInt(expected));
}

void TestStatementCollection::resultCarriedToBalanceSheet()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));
    QVERIFY(storeClosing(f));
    // With the closing journal the result stands on the balance-sheet result account.
    TBevallasDefinicio balance = form(f, QStringLiteral("Merleg_Eves_2025.txt"));
    QVERIFY(ComputeStatementRows(balance, DefaultStatementParameters(2025)).Ok);
    QCOMPARE(rowValue(balance, QStringLiteral("VII. ")), Money::fromInt(320000));
    QCOMPARE(rowValue(balance, QStringLiteral("ESZKÖZÖK ÖSSZESEN")), Money::fromInt(6169000));
    QCOMPARE(rowValue(balance, QStringLiteral("FORRÁSOK ÖSSZESEN")), Money::fromInt(6169000));
    // The profit and loss without the closing journal still shows the year's result.
    TBevallasDefinicio pl = form(f, QStringLiteral("Eredmeny_Eves_2025.txt"));
    TStatementParameters p = DefaultStatementParameters(2025);
    p.ZAROT = false;
    QVERIFY(ComputeStatementRows(pl, p).Ok);
    QCOMPARE(rowValue(pl, QStringLiteral("D. ")), Money::fromInt(320000));
    // Months 13 to 13: only the closing journal, whose result accounts net to nothing.
    p.ZAROT = true;
    p.HONAP1 = p.HONAP2 = 13;
    QVERIFY(ComputeStatementRows(pl, p).Ok);
    QCOMPARE(rowValue(pl, QStringLiteral("I. ")), Money::fromInt(-1000000));
}

// The mixed year (mixedyear.h) under the dialog's defaults: the supplier's invoice of the year
// dated 30 December 2024 counts (its 50 000 is in the expenses and the result, as in the trial
// balance: result accounts 80 000 / 500 000), and the euro lines at their forint amounts.
void TestStatementCollection::sameVouchersAsTrialBalance_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("expected");
    for (const char *file : {"Eredmeny_Eves_2025.txt", "Eredmeny_Egyszerusitett_2025.txt"}) {
        // Revenue 100 000 (911) + 390 000 (931); expenses 80 000 (529); financial income
        // 10 000 (976); 490 000 - 80 000 = 410 000; + 10 000 = 420 000, no tax.
        const std::pair<const char *, qint64> rows[] = {{"I. ", 490000}, {"IV. ", 80000}, {"A. ", 410000},
                                                        {"B. ", 10000}, {"C. ", 420000}, {"D. ", 420000}};
        for (const auto &[caption, value] : rows)
            QTest::addRow("%s %s", file, caption) << QString::fromLatin1(file) << QString::fromUtf8(caption) << value;
    }
    for (const char *file : {"Merleg_Eves_2025.txt", "Merleg_Egyszerusitett_2025.txt"}) {
        // Cash 320 000 + bank 1 300 000; the euro customer paid in full; equity 1 200 000
        // retained earnings + 420 000 result; the supplier paid in full.
        const std::pair<const char *, qint64> rows[] = {{"B. ", 1620000}, {"ESZKÖZÖK ÖSSZESEN", 1620000},
                                                        {"D. ", 1620000}, {"F. ", 0}, {"FORRÁSOK ÖSSZESEN", 1620000}};
        for (const auto &[caption, value] : rows)
            QTest::addRow("%s %s", file, caption) << QString::fromLatin1(file) << QString::fromUtf8(caption) << value;
    }
}

void TestStatementCollection::sameVouchersAsTrialBalance()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(qint64, expected);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeMixedYear(f));
    TBevallasDefinicio def = form(f, file);
    QVERIFY(!def.Sorok.empty());
    const TStatementResult result = ComputeStatementRows(def, DefaultStatementParameters(2025));
    QVERIFY2(result.Ok, qPrintable(result.ErrorText));
    QCOMPARE(rowValue(def, caption), Money::fromInt(expected));
}

// The profit and loss of the mixed year as a workbook: its rows as printed, each with its
// number, caption, amount and amount in thousands (420 000 -> 420), no flag columns and no
// sums the statement does not have.
void TestStatementCollection::workbookAsPrinted()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeMixedYear(f));
    TBevallasDefinicio def = form(f, QStringLiteral("Eredmeny_Eves_2025.txt"));
    TStatementResult result;
    const TStatementParameters parameters = DefaultStatementParameters(2025);
    std::unique_ptr<TTolvarMemoryDataTable> table = CollectStatementTable(def, parameters, result);
    QVERIFY2(table, qPrintable(result.ErrorText));
    TListaData data;
    data.ListKind = reports::KindStatement;
    data.StatementParameters = parameters;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("eredmeny.xlsx"));
    reports::TExportOptions o;
    o.Kind = reports::ekExcel;
    QString error;
    QVERIFY2(reports::ExportList(data, f.db(), o, file, &error, {}, table.get()), qPrintable(error));
    const auto cells = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QStringList rows;
    for (int r = 1; r < 80; ++r) rows << xlsxread::row(cells, r, QStringLiteral("ABCD"));
    const QString all = rows.join(u'\n');
    QVERIFY2(rows.contains(QStringLiteral("Sorszám|A tétel megnevezése|Összeg (HUF)|Összeg (ezer HUF)")), qPrintable(all));
    // I. 490 000 (row 3 of the form: its number 003.), D. 420 000, line 01 100 000.
    QVERIFY2(rows.contains(QStringLiteral("003.|I. Értékesítés nettó árbevétele|490000|490")), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("001.|01. Belföldi értékesítés nettó árbevétele|100000|100")), qPrintable(all));
    QVERIFY(std::any_of(rows.cbegin(), rows.cend(), [](const QString &r) {
        return r.endsWith(QStringLiteral("|D. ADÓZOTT EREDMÉNY|420000|420"));
    }));
    for (const auto &cell : cells) {
        QVERIFY2(!cell.value.startsWith(u'='), qPrintable(cell.value));
        QVERIFY(cell.value != u"JELLEMZOK" && cell.value != u"Feltétel");
    }
}

void TestStatementCollection::yearWithoutPostings()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));   // postings of 2025 only
    for (const char *file : {"Merleg_Eves_2026.txt", "Eredmeny_Eves_2026.txt"}) {
        TBevallasDefinicio def = form(f, QString::fromLatin1(file));
        QVERIFY(!def.Sorok.empty());
        TStatementResult result;
        auto table = CollectStatementTable(def, DefaultStatementParameters(2026), result);
        QVERIFY2(table, qPrintable(result.ErrorText));
        QCOMPARE(table->RowCount(), int(def.Sorok.size()));
        for (const TBevallasDefinicioSor &row : def.Sorok) QCOMPARE(row.Szamitott, Money());
        table->First();
        QCOMPARE(table->FieldDataByName(QStringLiteral("S_OSSZEGEZER"))->GetAsString(), QStringLiteral("0"));
    }
}

void TestStatementCollection::statementTable()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));
    TBevallasDefinicio def;
    TBevallasDefinicioSor first;
    first.KOD = 1;
    first.AZONOSITO = QStringLiteral("01");
    first.FELIRAT1 = QStringLiteral("Bevitt összeg");
    first.FELIRAT2 = QStringLiteral("Entered amount");
    first.TIPUS = SorTipusBeviteli;
    first.JELLEMZOK = 5;   // flags 0 and 2
    TBevallasDefinicioSor second;
    second.KOD = 2;
    second.FELIRAT1 = QStringLiteral("Összetett sor");
    second.DEFINICIO = QStringLiteral("E311+T384-K911+$1");
    def.Sorok = {first, second};

    TStatementParameters p = DefaultStatementParameters(2025);
    p.RESZLETES = true;
    p.NYELV = 2;
    int asked = 0;
    TStatementResult result;
    auto table = CollectStatementTable(def, p, result, [&](TBevallasDefinicio &d, int language) {
        ++asked;
        [&] { QCOMPARE(language, 2); }();
        d.Sorok[0].Beirt = Money::fromUnits(12345000);   // 1 234.5
        return true;
    });
    QVERIFY2(table, qPrintable(result.ErrorText));
    QCOMPARE(asked, 1);
    TTolvarMemoryDataTable &t = *table;
    auto text = [&](const char *name) { return t.FieldDataByName(QLatin1String(name))->GetAsString(); };
    t.SetRecNo(0);
    QCOMPARE(text("MEGNEVEZES"), QStringLiteral("Entered amount"));
    QCOMPARE(t.FieldDataByName(QStringLiteral("JELLEMZOK"))->GetAsInteger(), 5);
    QCOMPARE(text("S_OSSZEG"), QStringLiteral("1.234,50"));
    // Thousands: 1.2345 rounds to 1; the input row has no breakdown.
    QCOMPARE(text("S_OSSZEGEZER"), QStringLiteral("1"));
    QCOMPARE(t.DetailTableByName(QStringLiteral("RESZLETEZES"))->RowCount(), 0);

    // E311 0 (paid), T384 4 275 000, K911 1 000 000, $1 1 234.5.
    t.SetRecNo(1);
    QCOMPARE(t.FieldDataByName(QStringLiteral("OSSZEG"))->GetAsCurrency(), Money::fromUnits(32762345000));
    TTolvarMemoryDataTable &detail = *t.DetailTableByName(QStringLiteral("RESZLETEZES"));
    QStringList items;
    for (bool none = detail.First(); !none && !detail.Eof(false); detail.Next())
        items << detail.FieldDataByName(QStringLiteral("DEFSORELEM"))->GetAsString() + u'|'
                     + detail.FieldDataByName(QStringLiteral("S_ERTEK"))->GetAsString();
    QCOMPARE(items, (QStringList{"+E311|0,00", "+T384|4.275.000,00", "-K911|1.000.000,00", "+$1|1.234,50"}));
    detail.SetRecNo(3);
    QCOMPARE(detail.FieldDataByName(QStringLiteral("DEFSORELEMNEV"))->GetAsString(), QStringLiteral("Entered amount"));

    // Without the breakdown the table has no detail column at all.
    p.RESZLETES = false;
    auto plain = CollectStatementTable(def, p, result);
    QVERIFY(plain);
    QCOMPARE(plain->FieldIndex(QStringLiteral("RESZLETEZES")), -1);
}

void TestStatementCollection::refusedAndCancelled()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TBevallasDefinicio def;
    for (int code : {1, 2}) {
        TBevallasDefinicioSor row;
        row.KOD = code;
        row.DEFINICIO = code == 1 ? QStringLiteral("$2") : QStringLiteral("$1+E311");
        def.Sorok.push_back(row);
    }
    int asked = 0;
    auto ask = [&](TBevallasDefinicio &, int) { ++asked; return false; };
    TStatementResult result;
    QVERIFY(!CollectStatementTable(def, DefaultStatementParameters(2025), result, ask));
    QVERIFY(!result.Cancelled);
    QVERIFY2(result.ErrorText.contains(QStringLiteral("1.")) && result.ErrorText.contains(QStringLiteral("2.")),
             qPrintable(result.ErrorText));
    QCOMPARE(asked, 0);   // a refused definition asks for nothing

    def.Sorok[0].DEFINICIO = QStringLiteral("E311");
    QVERIFY(!CollectStatementTable(def, DefaultStatementParameters(2025), result, ask));
    QVERIFY(result.Cancelled);
    QVERIFY(result.ErrorText.isEmpty());
    QCOMPARE(asked, 1);
}

// Presses Esc in the progress window as soon as it shows a text, remembering what it showed.
class EscapingProgress : public mv::ProgressViewFactory {
public:
    QString text, caption;
    int escapes = 0;
    std::unique_ptr<mv::ProgressView> createProgressView(TProgressForm &form) override
    {
        struct View : mv::ProgressView {
            View(TProgressForm &f, EscapingProgress &o) : form(f), owner(o) {}
            void refresh() override
            {
                if (!form.isVisible() || form.ProgressLabel.text().isEmpty() || form.cancelled() || !owner.armed)
                    return;
                owner.text = form.ProgressLabel.text();
                owner.caption = form.caption();
                ++owner.escapes;
                form.keyPressed(Qt::Key_Escape);
            }
            TProgressForm &form;
            EscapingProgress &owner;
        };
        return std::make_unique<View>(form, *this);
    }
    std::unique_ptr<mv::ProgressView> createWaitView() override { return nullptr; }
    bool armed = true;
};

void TestStatementCollection::progressWindow()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeYear(f));
    TBevallasDefinicio def;
    TBevallasDefinicioSor row;
    row.KOD = 1;
    row.DEFINICIO = QStringLiteral("E311");
    def.Sorok.push_back(row);

    EscapingProgress esc;
    mv::ProgressViewFactory *before = mv::setProgressViewFactory(&esc);
    TStatementResult result;
    const bool made = bool(CollectStatementTable(def, DefaultStatementParameters(2025), result));
    esc.armed = false;
    mv::setProgressViewFactory(before);
    // Esc in the window stops the collection: no table, cancelled, the window gone.
    QVERIFY(!made);
    QVERIFY(result.Cancelled);
    QVERIFY(result.ErrorText.isEmpty());
    QCOMPARE(esc.escapes, 1);
    QCOMPARE(esc.text, QStringLiteral("A listához szükséges adatok kigyűjtése folyamatban.\n\rSzíves türelmét kérjük."));
    QCOMPARE(esc.caption, QStringLiteral("Folyamat"));
    QVERIFY(!ProgressForm());

    // Without Esc the same collection is made.
    QVERIFY(CollectStatementTable(def, DefaultStatementParameters(2025), result));
    QVERIFY(result.Ok);
    QVERIFY(!ProgressForm());
}

QTEST_MAIN(TestStatementCollection)
#include "tst_statementcollection.moc"
