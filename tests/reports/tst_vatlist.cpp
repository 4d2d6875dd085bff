// The VAT list of a quarter: the lines collected and classified by the year's return rows, the
// sections and totals, the return summary with its rounding balanced, the settlement amounts,
// the unpaid supplier invoices and the closing of the listed vouchers. Expected figures are
// worked out by hand from the fixture's vouchers.
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/vatlistrun.h"
#include "data/storage/query.h"
#include "shell/conversions.h"
#include "shell/settings.h"
#include "vatfixture.h"
#include "matrixbytes.h"
#include "printing/matrixprinter.h"

#include <QtTest>

using namespace reports;

namespace {

// The 2012 EU keys of the row file, enough for the classification cases.
TAFASorokRec keys2012()
{
    TAFASorokRec k;
    k.F = QStringLiteral("01 02 03 04 05 06 07 08 09 10 11 20 21 22 23 24 45 53");
    k.K = QStringLiteral("11 90");   // 90 only here, to show the second list
    k.B = QStringLiteral("10 24");
    k.O = QStringLiteral("19 39");
    k.E = QStringLiteral("80 81 82");
    k.FIZ = QStringLiteral("01 02 03 04 05 06 07 08 09 10");
    k.LEV = QStringLiteral("20 21 22 23 24 45 90");
    k.AFASZAZ = {0, 5, 18, 27};
    k.SOROKSZAZ = {QStringLiteral("01 02 11"), QStringLiteral("03 06"), QStringLiteral("04 07"), QStringLiteral("05 08")};
    return k;
}

const TAFASor *rowTotal(const QList<TAFASor> &rows, const QString &code)
{
    for (const TAFASor &r : rows)
        if (r.Row == code) return &r;
    return nullptr;
}

QString documentText(const TDocumentPages &doc)
{
    QStringList all;
    for (int i = 0; i < doc.PageCount(); ++i) all << doc.Page(i);
    return all.join(u'\n');
}

struct QuarterRun {
    VoucherFixture f;
    TListaData data;
    std::unique_ptr<TVatListRun> run;
    TListRunOutcome outcome = TListRunOutcome::Failed;

    explicit QuarterRun(std::function<void(TAFAListaParameter &)> adjust = {})
    {
        if (!f.opened || !vatfixture::store(f)) return;
        data.ListKind = KindVatList;
        data.CompanyName = QStringLiteral("Próba Kft.");
        data.AFALista = vatfixture::quarter();
        if (adjust) adjust(data.AFALista);
        run = std::make_unique<TVatListRun>(data, f.db());
        run->ShowProgressWindow = false;
    }
    TListRunOutcome go()
    {
        outcome = run ? run->Run() : TListRunOutcome::Failed;
        return outcome;
    }
};

} // namespace

class TestVatList : public QObject {
    Q_OBJECT

private slots:
    void linesInRowOrder_data();
    void linesInRowOrder();
    void queryListsTheQuarterOnce();
    void classify_data();
    void classify();
    void vatRounding_data();
    void vatRounding();
    void payableWithoutOutputSection();
    void rowAndBreakdownTotals();
    void returnRowsBalanced_data();
    void returnRowsBalanced();
    void subtotalAddsItsSection();
    void shippedTypesLandInRows();
    void unplacedLineWarned_data();
    void unplacedLineWarned();
    void carryOver_data();
    void carryOver();
    void partlyDeductibleLineCorrected();
    void quarterTotals();
    void quarterPages();
    void characterPagesBreakWhereTheRowsPrint();
    void settlementCancelledPrintsNoSummary();
    void unpaidSupplierInvoices();
    void closingKeepsEarlierClosings();
    void closingRefusedWhileVoucherInEdit();
};

// Every VAT line of the quarter once, although the customer has two sites; the April invoice
// is left out.
// The lines of a pass by main row (the code's bytes: "10" before "9") and, within a row, by the
// chosen order; of lines that sort alike the one read later comes first. Each line is
// "name:row:voucher number:VAT date:performance date", in the order read.
void TestVatList::linesInRowOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("expected");
    const QStringList read{"a:05:V0003:2025-02-01:2025-03-01", "b:9:V0009:2025-01-05:2025-01-05",
                           "c:05:V0001:2025-03-01:2025-01-10", "d:05:V0003:2025-01-20:2025-03-01",
                           "e:10:V0002:2025-01-01:2025-01-01"};
    // Row 05 holds a, c and d; 10 comes before 9.
    QTest::newRow("voucher number") << 0 << read << QStringList{"c", "d", "a", "e", "b"};   // V0001, then d read after a
    QTest::newRow("VAT date") << 1 << read << QStringList{"d", "a", "c", "e", "b"};         // 01-20, 02-01, 03-01
    QTest::newRow("performance date") << 2 << read << QStringList{"c", "d", "a", "e", "b"}; // 01-10, then d after a
    QTest::newRow("none") << 3 << read << QStringList{"d", "c", "a", "e", "b"};             // the later read first
    QTest::newRow("empty") << 0 << QStringList{} << QStringList{};
}

void TestVatList::linesInRowOrder()
{
    QFETCH(int, order);
    QFETCH(QStringList, read);
    QFETCH(QStringList, expected);
    QList<TAFAListaTetel> lines;
    for (const QString &text : read) {
        const QStringList f = text.split(u':');
        TAFAListaTetel l;
        l.NEV = f[0];
        l.MainRow = f[1];
        l.BIZONYSZAM = f[2];
        l.AFADATUM = QDate::fromString(f[3], Qt::ISODate);
        l.TELJESKELT = QDate::fromString(f[4], Qt::ISODate);
        lines << l;
    }
    SortVatLines(lines, order);
    QStringList names;
    for (const TAFAListaTetel &l : std::as_const(lines)) names << l.NEV;
    QCOMPARE(names, expected);
}

void TestVatList::queryListsTheQuarterOnce()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = vatfixture::quarter();
    TListQueryResult result;
    QVERIFY2(RunListQuery(data, f.db(), result), qPrintable(result.error));
    QCOMPARE(result.ListaQ->recordCount(), 13);
    QStringList names;
    for (result.ListaQ->first(); !result.ListaQ->eof(); result.ListaQ->next())
        if (result.ListaQ->value(QStringLiteral("BIZONYSZAM")).toString() == QLatin1String("V0001"))
            names << result.ListaQ->value(QStringLiteral("NEV")).toString();
    QCOMPARE(names, QStringList({"Alfa Kereskedő Kft. (Győr)", "Alfa Kereskedő Kft. (Győr)"}));
}

void TestVatList::classify_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("deductible");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("breakdown");
    const QStringList none{"", "", ""};
    QTest::newRow("one F row") << QStringList{"05", "", "", ""} << 27 << true << "05" << "" << false << none;
    // Self-assessed tax: payable and deductible at once, whatever the percentage.
    QTest::newRow("acquisition: payable and deductible") << QStringList{"08", "21", "", ""} << 27 << true << "08"
                                                         << "21" << false << none;
    QTest::newRow("acquisition, percent not listed") << QStringList{"07", "21", "", ""} << 12 << true << "07" << "21"
                                                     << false << none;
    QTest::newRow("reverse charge") << QStringList{"09", "22", "", ""} << 27 << true << "09" << "22" << false << none;
    QTest::newRow("two deductible rows, none in its percent") << QStringList{"20", "21", "", ""} << 27 << false << ""
                                                              << "" << false << none;
    QTest::newRow("two payable rows by percent") << QStringList{"03", "05", "", ""} << 27 << true << "05" << ""
                                                 << false << none;
    QTest::newRow("no F row: last K row") << QStringList{"90", "", "", ""} << 27 << true << "90" << "" << true << none;
    QTest::newRow("advance: main and breakdown") << QStringList{"24", "", "", ""} << 27 << true << "24" << ""
                                                 << false << QStringList{"24", "", ""};
    QTest::newRow("outside F and K") << QStringList{"70", "71", "", ""} << 27 << false << "" << "" << false << none;
    // A shared investment's purchase carries both apportionment rows, 45 deductible and 53 not;
    // the apportionment's correction of it carries them at rate 99: both under 45.
    QTest::newRow("shared investment") << QStringList{"45", "53", "", ""} << 27 << true << "45" << "" << false << none;
    QTest::newRow("investment correction") << QStringList{"45", "53", "", ""} << 99 << true << "45" << "" << false
                                           << none;
}

void TestVatList::classify()
{
    QFETCH(QStringList, rows);
    QFETCH(int, percent);
    std::array<QString, 4> in;
    for (int i = 0; i < 4; ++i) in[size_t(i)] = rows[i];
    QString main, deductible;
    bool second = true;
    std::array<QString, 3> found;
    QFETCH(bool, listed);
    QCOMPARE(ClassifyVatLine(in, percent, keys2012(), main, second, found, &deductible), listed);
    QTEST(main, "main");
    QTEST(deductible, "deductible");
    QTEST(second, "second");
    QFETCH(QStringList, breakdown);
    QCOMPARE(QStringList({found[0], found[1], found[2]}), breakdown);
}

void TestVatList::vatRounding_data()
{
    QTest::addColumn<qint64>("vat");
    QTest::addColumn<qint64>("thousands");
    QTest::addColumn<qint64>("rounding");
    QTest::newRow("half up") << qint64(1499500) << qint64(1500) << qint64(500);
    QTest::newRow("negative") << qint64(-1499400) << qint64(-1499) << qint64(-400);
    QTest::newRow("zero") << qint64(0) << qint64(0) << qint64(0);
}

void TestVatList::vatRounding()
{
    QFETCH(qint64, vat);
    QTEST(RoundToThousands(vat), "thousands");
    QTEST(VatRoundingDifference(vat), "rounding");
}

// Without an output section the tax of the period is minus the deductible VAT and its
// correction; in thousands each side is rounded on its own.
void TestVatList::payableWithoutOutputSection()
{
    const TVegOsszesenSor input{QStringLiteral("B. Levonható adó"), 10000, 2700, {}};
    const TVegOsszesenSor output{QStringLiteral("A. Fizetendő adó"), 0, 10600, {}};
    QCOMPARE(VatPayable(nullptr, &input, -300, false), qint64(-2400));
    QCOMPARE(VatPayable(nullptr, &input, -300, true), qint64(-2));
    QCOMPARE(VatPayable(&output, &input, 0, true), qint64(11 - 3));
    QCOMPARE(VatPayable(nullptr, nullptr, 0, false), qint64(0));
    // The 30 % taken off a partly deductible line: 300 and 75 of 1 000 and 250.
    QCOMPARE(1000 - ThirtyPercent(1000), qint64(700));
    QCOMPARE(250 - ThirtyPercent(250), qint64(175));
}

// Row totals keep the ascending order of their codes and add up per row; breakdown entries keep
// the order their rows first came in.
void TestVatList::rowAndBreakdownTotals()
{
    QList<TAFASor> totals;
    AddRowTotal(totals, QStringLiteral("Szakasz 05"), QStringLiteral("05"), 100, 27);
    AddRowTotal(totals, QStringLiteral("Szakasz 02"), QStringLiteral("02"), 50, 0);
    AddRowTotal(totals, QStringLiteral("Szakasz 05"), QStringLiteral("05"), 10, 2);
    QCOMPARE(totals.size(), 2);
    QCOMPARE(totals[0].Row, QStringLiteral("02"));
    QCOMPARE(totals[1].Section, QStringLiteral("Szakasz 05"));
    QCOMPARE(totals[1].Net, qint64(110));
    QCOMPARE(totals[1].Vat, qint64(29));

    QList<TBreakdownTotal> breakdown;
    AddBreakdownTotal(breakdown, QStringLiteral("05"), 1, 2, 3);
    AddBreakdownTotal(breakdown, QStringLiteral("02"), 1, 1, 1);
    AddBreakdownTotal(breakdown, QStringLiteral("05"), 1, 2, 3);
    QCOMPARE(breakdown.size(), 2);
    QCOMPARE(breakdown[0].Row, QStringLiteral("05"));
    QCOMPARE(breakdown[0].Gross, qint64(6));
}

void TestVatList::returnRowsBalanced_data()
{
    QTest::addColumn<bool>("secondSubtotal");
    QTest::addColumn<QList<qint64>>("nets");   // rows 01, 02, 03 in thousands after balancing
    QTest::newRow("two subtotals") << true << QList<qint64>{2, 1, 1};
    QTest::newRow("one subtotal") << false << QList<qint64>{1, 1, 1};
}

// Rows 01-03 of 1 400 each round to 1 thousand, their subtotal 4 200 to 4: the first row takes
// the missing thousand, but only when the return has both subtotals.
void TestVatList::returnRowsBalanced()
{
    QFETCH(bool, secondSubtotal);
    TAFASorokRec k;
    k.F = QStringLiteral("01 02 03 05 06");
    k.O = secondSubtotal ? QStringLiteral("04 07") : QStringLiteral("04");
    QList<TAFASor> rows;
    for (const char *code : {"01", "02", "03"}) AddRowTotal(rows, "A", QString::fromLatin1(code), 1400, 0);
    AddRowTotal(rows, "A", "04", 0, 0);
    AddRowTotal(rows, "B", "06", 500, 0);
    AddRowTotal(rows, "B", "05", 700, 0);
    if (secondSubtotal) AddRowTotal(rows, "B", "07", 0, 0);
    QCOMPARE(rows[4].Row, QStringLiteral("05"));   // kept in code order
    SumVatReturnRows(rows, k);
    QCOMPARE(rows[3].Net, qint64(4));
    BalanceVatReturnRounding(rows, k);
    QFETCH(QList<qint64>, nets);
    QCOMPARE((QList<qint64>{rows[0].Net, rows[1].Net, rows[2].Net}), nets);
}

// The EU row sets number the apportioned rows 45 and 53 above their section's total 39: the
// total adds its section's rows whatever their codes, and the section prints in one place,
// its total last. Rows in forints: 20 1 200 000 / 324 000, 45 800 000 / 216 000, 53 -300 000 /
// -81 000, so 39 = 1 700 000 / 459 000 (1 700 / 459 thousand); the C row 40 after it.
void TestVatList::subtotalAddsItsSection()
{
    TestDataRoot root;
    AppContextScope scope{root.path()};
    TVatReturnDefinition def = LoadVatReturnDefinition(2012, true);
    QVERIFY(def.HasListRows());
    const TAFASorokRec &k = def.Keys;
    QList<TAFASor> rows;
    auto add = [&](const char *code, qint64 net, qint64 vat) {
        AddRowTotal(rows, def.SectionText(QString::fromLatin1(code)), QString::fromLatin1(code), net, vat);
    };
    add("05", 2000000, 540000);
    add("19", 0, 0);
    add("20", 1200000, 324000);
    add("39", 0, 0);
    add("40", 0, 0);
    add("45", 800000, 216000);
    add("53", -300000, -81000);
    OrderVatReturnRows(rows, def, k);
    QStringList order;
    for (const TAFASor &r : std::as_const(rows)) order << r.Row;
    QCOMPARE(order, QStringList({"05", "19", "20", "45", "53", "39", "40"}));
    SumVatReturnRows(rows, k);
    BalanceVatReturnRounding(rows, k);
    QCOMPARE((QList<qint64>{rowTotal(rows, "39")->Net, rowTotal(rows, "39")->Vat}), (QList<qint64>{1700, 459}));
    QCOMPARE((QList<qint64>{rowTotal(rows, "19")->Net, rowTotal(rows, "19")->Vat}), (QList<qint64>{2000, 540}));
    // 1 200 + 800 - 300 = 1 700 and 324 + 216 - 81 = 459: nothing to balance.
    QCOMPARE(rowTotal(rows, "45")->Vat, qint64(216));
}

// Every VAT type the template ships, in every year, lands in a row of that year's return
// (a type without rows is outside the return by design and never read by the list); and in
// every row set of the row file each subtotal is the sum of its section, which prints in one
// place.
void TestVatList::shippedTypesLandInRows()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    mvdata::Query q(&f.db());
    q.setSql(QStringLiteral("SELECT EV, AFATIPUS, AFASZAZ, BEVSOR1, BEVSOR2, BEVSOR3, BEVSOR4 FROM main.AFATipusok "
                            "ORDER BY EV, AFATIPUS"));
    QVERIFY(q.open());
    QMap<QString, TVatReturnDefinition> defs;
    int checked = 0;
    for (q.first(); q.hasCurrentRow() && !q.eof(); q.next()) {
        const int year = q.value(QStringLiteral("EV")).toInt();
        const int type = q.value(QStringLiteral("AFATIPUS")).toInt();
        const bool eu = type >= 500 || year > 2004;
        const QString key = QStringLiteral("%1%2").arg(year).arg(eu ? "EU" : "H");
        if (!defs.contains(key)) defs.insert(key, LoadVatReturnDefinition(year, eu));
        const TVatReturnDefinition &def = defs[key];
        std::array<QString, 4> rows;
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            rows[size_t(i)] = q.value(QStringLiteral("BEVSOR%1").arg(i + 1)).toString().trimmed();
            any = any || !rows[size_t(i)].isEmpty();
        }
        if (!any) continue;
        // A rate typed on the line (99) is tried with the highest rate of the year and 99 itself.
        const qint64 rate = Money::fromUnits(q.value(QStringLiteral("AFASZAZ")).toLongLong()).wholePart();
        for (qint64 percent : {rate, qint64(27)}) {
            QString main;
            bool second = false;
            std::array<QString, 3> breakdown;
            const QString what = QStringLiteral("%1/%2 at %3 %").arg(year).arg(type).arg(percent);
            QVERIFY2(ClassifyVatLine(rows, percent, def.Keys, main, second, breakdown), qPrintable(what));
            QVERIFY2(def.RowText(main) != u"!none!", qPrintable(what));
            ++checked;
        }
    }
    QVERIFY(checked > 200);
    for (auto it = defs.cbegin(); it != defs.cend(); ++it) {
        const TVatReturnDefinition &def = it.value();
        const TAFASorokRec &k = def.Keys;
        // Every row of the set with an amount of its own: 1 000 times its code in net, the code
        // in VAT.
        QList<TAFASor> rows;
        for (const TVatReturnNode &n : def.Nodes)
            if (!n.Section.isEmpty())
                AddRowTotal(rows, n.Section, n.Key, 1000 * n.Key.toLongLong(), n.Key.toLongLong());
        OrderVatReturnRows(rows, def, k);
        QStringList seen;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (i == 0 || rows[i].Section != rows[i - 1].Section) {
                QVERIFY2(!seen.contains(rows[i].Section), qPrintable(it.key() + u' ' + rows[i].Section));
                seen << rows[i].Section;
            }
        QMap<QString, qint64> sectionNet;
        for (const TAFASor &r : std::as_const(rows))
            if (InRowSet(k.F, r.Row)) sectionNet[r.Section] += r.Net;
        SumVatReturnRows(rows, k);
        int subtotals = 0;
        for (const TAFASor &r : std::as_const(rows))
            if (InRowSet(k.O, r.Row) && !InRowSet(k.F, r.Row)) {
                QCOMPARE(r.Net, RoundToThousands(sectionNet[r.Section]));
                ++subtotals;
            }
        QCOMPARE(subtotals, 2);
    }
}

void TestVatList::unplacedLineWarned_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("warned and gone on") << true;
    QTest::newRow("warned and stopped") << false;
}

// A line stored with rows the list cannot place (row 90 alone, as the partly deductible type
// carried before; rows 20 and 21, two deductible rows no rate decides) is named by voucher,
// type and rows before anything is printed or settled; stopped there, nothing is printed.
void TestVatList::unplacedLineWarned()
{
    QFETCH(bool, answer);
    QuarterRun q;
    QVERIFY(q.run);
    QVERIFY(vatfixture::storeVouchers(q.f, {{"SZ", "SZ0090", QDate(2025, 2, 14), "SZALL1", 0,
                                     {{608, {"90"}, 27, 150000, 40500}, {601, {"20", "21"}, 27, 1000, 270}},
                                     190770, 0, "S-140"}}));
    QString shown;
    int settled = 0;
    q.run->WarnUnplaced = [&](const QString &warning) {
        shown = warning;
        return answer;
    };
    q.run->Settle = [&settled](TVatSettlementAmounts &, const TVatListState &) { return ++settled > 0; };
    QCOMPARE(q.go(), answer ? TListRunOutcome::Printed : TListRunOutcome::Cancelled);
    QCOMPARE(q.run->Unplaced.size(), qsizetype(2));
    QVERIFY(shown.contains(QStringLiteral("SZ/SZ0090 (2025) 608-as áfatípus, 27 %, bevallási sorai: 90; alap 150000, áfa 40500")));
    QVERIFY(shown.contains(QStringLiteral("601-as áfatípus, 27 %, bevallási sorai: 20, 21")));
    QCOMPARE(settled, answer ? 1 : 0);
    QCOMPARE(q.run->Printer.Document.PageCount() > 0, answer);
    // The placed lines are the quarter's 13 (the acquisition and the reverse charge twice).
    if (answer) QCOMPARE(q.run->Body->Main.size(), qsizetype(15));
}

void TestVatList::carryOver_data()
{
    QTest::addColumn<qint64>("payable");
    QTest::addColumn<qint64>("aossz");
    QTest::addColumn<qint64>("unpaidVat");
    QTest::addColumn<qint64>("claimed");
    QTest::addColumn<qint64>("carried");
    QTest::addColumn<qint64>("toPay");
    QTest::newRow("refund base below 4000") << qint64(-5000) << qint64(3999) << qint64(0) << qint64(0) << qint64(5000)
                                            << qint64(0);
    QTest::newRow("refund less the unpaid invoices") << qint64(-5000) << qint64(4000) << qint64(1000000) << qint64(4000)
                                                     << qint64(1000) << qint64(0);
    QTest::newRow("tax to pay") << qint64(44) << qint64(272) << qint64(16200) << qint64(0) << qint64(0) << qint64(44);
}

void TestVatList::carryOver()
{
    QFETCH(qint64, payable);
    QFETCH(qint64, aossz);
    QFETCH(qint64, unpaidVat);
    TVatSettlementAmounts a{};
    TVatCarryOverInput in;
    in.PayableThousands = payable;
    in.Aossz = aossz;
    in.UnpaidVatForints = unpaidVat;
    in.UnpaidCollected = true;
    ComputeVatCarryOver(a, in);
    QCOMPARE(a[0], qint64(0));
    QCOMPARE(a[2], payable);
    QTEST(a[3], "toPay");
    QCOMPARE(a[4], payable < 0 ? -RoundToThousands(unpaidVat) : qint64(0));
    QCOMPARE(a[5], aossz);
    QTEST(a[6], "claimed");
    QTEST(a[7], "carried");
}

// A purchase whose breakdown row lies in the F section is partly deductible: its row counts 70 %
// and the corrections take 30 % of its VAT off the deductible VAT. Sale 10 000 + 2 500, purchase
// 1 000 + 250: the VAT of the period is 2 500 - (250 - 75) = 2 325.
void TestVatList::partlyDeductibleLineCorrected()
{
    TVatReturnDefinition def;
    def.Keys.F = QStringLiteral("05 20");
    def.Keys.B = QStringLiteral("90");
    def.Keys.O = QStringLiteral("19 39");
    auto node = [](const char *text, const char *section) {
        const QString t = QString::fromUtf8(text);
        return TVatReturnNode{t, t.section(u'.', 0, 0), QString::fromUtf8(section)};
    };
    def.Nodes = {node("A. Fizetendő adó", ""), node("05. Értékesítés", "A. Fizetendő adó"),
                 node("B. Levonható adó", ""), node("20. Beszerzés", "B. Levonható adó"),
                 node("F. Részben levonható", ""), node("90. Részben levonható adó", "F. Részben levonható")};
    auto line = [](const char *number, QStringList rows, qint64 net, qint64 vat) {
        TVatListRow r;
        r.EV = 2025;
        r.NAPLOJEL = QStringLiteral("X");
        r.BIZONYSZAM = QString::fromLatin1(number);
        r.AFA_SZAZ = Money::fromInt(25);
        r.NETTO = Money::fromInt(net);
        r.AFAOSSZEG = Money::fromInt(vat);
        r.BRUTTO = Money::fromInt(net + vat);
        for (int i = 0; i < rows.size(); ++i) r.AFABEVSOR[size_t(i)] = rows[i];
        return r;
    };
    TAFAListaParameter p;
    TVatListState state;
    QStringList printed;
    TVatListPages pages;
    pages.PrintBand = [&printed](const QStringList &band) { printed += band; };
    TVatListBody body(p, def, pages, state);
    QVERIFY(body.Pass({line("1", {"05"}, 10000, 2500), line("2", {"20", "90"}, 1000, 250)}, false));
    QCOMPARE(body.Corrections.size(), qsizetype(1));
    QCOMPARE(body.CorrectionNet, qint64(-300));
    QCOMPARE(body.CorrectionVat, qint64(-75));
    QCOMPARE(body.PayableForints, qint64(2325));
    QCOMPARE(state.VatPayableAmount, qint64(3));
    QCOMPARE(body.Groups.size(), qsizetype(2));
    QCOMPARE(body.Groups[1].Vat, qint64(250));
    QVERIFY(printed.contains(QStringLiteral("text=1850;#YPOS#;Left;90")));
    QVERIFY(printed.contains(QStringLiteral("text=1650;#YPOS#;Right;-75")));   // the correction line
}

// The quarter's figures, worked out from the fixture by hand (whole forints; the 2025 rows
// are the 2012 EU row set's):
//   01 EU supplies        40 000 + 25 000 = 65 000, VAT 0
//   02 export             55 000, VAT 0
//   03 5 %                28 000, VAT 1 400
//   04 18 %               52 200, VAT 9 396
//   05 27 %               101 500 - 10 000 (credit note) = 91 500, VAT 27 405 - 2 700 = 24 705
//   08 acquisition 27 %   80 000, VAT 21 600 (payable side of the self-assessed pair)
//   09 reverse charge     50 000, VAT 13 500 (payable side)
//   11 exempt domestic    30 000, VAT 0
//   20 domestic purchases 60 000 + 20 000 + 8 000 = 88 000, VAT 16 200 + 3 600 + 400 = 20 200
//   21 acquisition        80 000, VAT 21 600 (deductible side)
//   22 reverse charge     50 000, VAT 13 500 (deductible side)
// Section A: net 65 000 + 55 000 + 28 000 + 52 200 + 91 500 + 80 000 + 50 000 + 30 000 = 451 700,
//   VAT 1 400 + 9 396 + 24 705 + 21 600 + 13 500 = 70 601.
// Section B: net 88 000 + 80 000 + 50 000 = 218 000, VAT 20 200 + 21 600 + 13 500 = 55 300.
// VAT of the period 70 601 - 55 300 = 15 301 forints; in thousands 71 - 55 = 16 (each side
// rounded on its own, halves up). The self-assessed pairs net to zero: without them it is
// 35 501 - 20 200 = 15 301 as well.
// Return rows in thousands: 01 65/0, 02 55/0, 03 28/1, 04 52/9, 05 92/25 (91.5 and 24.705),
// 08 80/22, 09 50/14 (13.5), 11 30/0; subtotal 19 = 452/71 (451.7, 70.601), which rows 01-11
// add up to (net 452, VAT 71): nothing to balance. 20 88/20, 21 80/22, 22 50/14; subtotal
// 39 = 218/55 while the rows add up to 218/56, so the first deductible row with VAT, 20, gives
// up a thousand: 20 becomes 88/19.
// Settlement: nothing carried over, 16 to pay; refund base 452 - 218 = 234.
void TestVatList::quarterTotals()
{
    QuarterRun q;
    QVERIFY(q.run);
    QCOMPARE(q.go(), TListRunOutcome::Printed);
    const TVatListBody &b = *q.run->Body;
    // 13 VAT lines, the two self-assessed ones listed twice.
    QCOMPARE(b.Main.size(), qsizetype(15));
    QCOMPARE(b.Corrections.size(), qsizetype(0));
    // Lines in the order of their main row.
    QStringList mainRows;
    for (const TAFAListaTetel &l : b.Main) mainRows << l.MainRow;
    QCOMPARE(mainRows, QStringList({"01", "01", "02", "03", "04", "05", "05", "08", "09", "11", "20", "20", "20",
                                    "21", "22"}));

    QCOMPARE(b.Groups.size(), qsizetype(2));
    QCOMPARE(b.Groups[0].Text, QStringLiteral("A. Fizetendő adó"));
    QCOMPARE(b.Groups[0].Net, qint64(451700));
    QCOMPARE(b.Groups[0].Vat, qint64(70601));
    QCOMPARE(b.Groups[1].Text, QStringLiteral("B. Levonható adó"));
    QCOMPARE(b.Groups[1].Net, qint64(218000));
    QCOMPARE(b.Groups[1].Vat, qint64(55300));
    QCOMPARE(b.PayableForints, qint64(15301));
    QCOMPARE(q.run->State.VatPayableAmount, qint64(16));

    // The return summary of the printing pass, in thousands.
    const QList<TAFASor> &rows = q.run->State.ReturnRows;
    struct Expected { const char *row; qint64 net, vat; };
    const Expected expected[] = {{"01", 65, 0}, {"02", 55, 0},   {"03", 28, 1},  {"04", 52, 9},  {"05", 92, 25},
                                 {"06", 0, 0},  {"07", 0, 0},    {"08", 80, 22}, {"09", 50, 14}, {"10", 0, 0},
                                 {"11", 30, 0}, {"19", 452, 71}, {"20", 88, 19}, {"21", 80, 22}, {"22", 50, 14},
                                 {"23", 0, 0},  {"24", 0, 0},    {"39", 218, 55}};
    for (const Expected &e : expected) {
        const TAFASor *r = rowTotal(rows, QString::fromLatin1(e.row));
        QVERIFY2(r, e.row);
        QCOMPARE(QList<qint64>({r->Net, r->Vat}), QList<qint64>({e.net, e.vat}));
    }
    const TVatSettlementAmounts &a = q.run->State.Settlement;
    QCOMPARE(QList<qint64>(a.begin(), a.end()), QList<qint64>({0, 16, 16, 16, 0, 234, 0, 0}));
    // The settlement rows of the return: 16 to pay, nothing to claim back or carry forward.
    QCOMPARE(rowTotal(rows, "80")->Vat, qint64(16));
    QCOMPARE(rowTotal(rows, "81")->Vat, qint64(0));
    QCOMPARE(rowTotal(rows, "82")->Vat, qint64(0));
    QVERIFY(q.run->State.SettlementAccepted);
}

void TestVatList::quarterPages()
{
    QuarterRun q([](TAFAListaParameter &p) { p.PARTNNEV = true; });
    QVERIFY(q.run);
    QCOMPARE(q.go(), TListRunOutcome::Printed);
    const QString text = documentText(q.run->Printer.Document);
    QVERIFY(text.contains(QStringLiteral("Áfa-analitika")));
    QVERIFY(text.contains(QStringLiteral("Áfa-bevallás")));
    QVERIFY(text.contains(VatReturnNumberingNote()));
    QVERIFY(text.contains(QStringLiteral("05. Belföldi értékesítés 27%-os kulccsal")));
    QVERIFY(text.contains(QStringLiteral("Alfa Kereskedő Kft. (Győr)")));
    QVERIFY(text.contains(QStringLiteral("2025. 01. 10")));
    QVERIFY(text.contains(QStringLiteral(";Right;101500")));
    QVERIFY(text.contains(QStringLiteral("Tárgyidőszakban elszámolandó adó:")));
    QVERIFY(text.contains(QStringLiteral(";Right;15301")));
    // The page count of the counting pass is the one the pages print.
    // The lines take two pages: 11 rows of at least 60 (title) + 55 (headings) + 15 + 40
    // (total) + 40 (breakdown heading) + 40 (gap) = 250 each, 15 lines of 40 each with its
    // partner line of 40 and two section headings of 60 make 3 470 + 600 = 4 070, more than
    // the 2 350 a page holds from 350 to its foot at 2 700 and less than two pages' 4 700;
    // then the totals page and the summary; no blank page between them.
    const int pages = q.run->Printer.Document.PageCount();
    QCOMPARE(pages, 4);
    for (int i = 0; i < pages; ++i)
        QVERIFY(q.run->Printer.Document.Page(i).filter(QStringLiteral(";Right;")).size() > 1);
    QVERIFY(text.contains(QStringLiteral("%1/%1. lap").arg(pages)));
}

// In character mode the list breaks its pages where its rows print. A hundred sales at 27 % in
// row 05, margins of 15 mm: the header's last rows stand at 250 (grid line 6) and its rule
// under them; the section heading at 330 takes line 8, the row's title at 370 line 9, the
// column headings at 410 line 10, and the sales from 465 on, 40 apart, lines 11, 12, ... A page
// breaks at the move from a row that prints lower than 270 mm: the list printer gives a row's
// line 13 mm lower (the 275 mm a graphic page fills against the sheet's foot at 297 - 16 (the
// top margin fed in whole lines) - 15 - 4 = 262 mm), so line 64 (256 + 13 = 269 mm) is the
// lowest that goes on, and the 55th sale, on line 65, is the page's last. The sheet has the top
// margin's 4 lines above: the sales print on its lines 15 to 69, the last whole line within the
// bottom margin. The next page goes on with its section heading's move from 330 to 370:
// line 9, the sheet's 13, and the rest of the sales and the totals fit on it.
void TestVatList::characterPagesBreakWhereTheRowsPrint()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", QStringLiteral("VEVO1")}, {"TELEPHELY", 0},
                                                            {"NEV", QStringLiteral("Vevő Kft.")}}));
    QList<vatfixture::Voucher> sales;
    for (int i = 1; i <= 100; ++i)
        sales.append({QStringLiteral("V"), QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0')), QDate(2025, 1, 10),
                      QStringLiteral("VEVO1"), 0, {{501, {QStringLiteral("05")}, 27, 1000, 270}}, 1270, 0,
                      QStringLiteral("K-%1").arg(i)});
    QVERIFY(vatfixture::storeVouchers(f, sales));
    TListaData data;
    data.ListKind = KindVatList;
    data.CompanyName = QStringLiteral("Próba Kft.");
    data.AFALista = vatfixture::quarter();
    TVatListRun run(data, f.db());
    run.ShowProgressWindow = false;
    // The program's print settings, as every list takes them.
    TSetupData setup;
    setup.Karakteres = true;
    setup.LeftMargin = setup.RightMargin = 10;
    setup.TopMargin = setup.BottomMargin = 15;
    run.ApplySetup(setup);
    QCOMPARE(run.Run(), TListRunOutcome::Printed);
    QVERIFY(run.Printer.Document.MatrixPrinting);
    const TDocumentPages &doc = run.Printer.Document;

    const matrixbytes::PrintedJob job = matrixbytes::read(MatrixJobBytes(doc));
    QVERIFY2(job.unknown.isEmpty(), qPrintable(job.unknown.join(u'\n')));
    QVERIFY2(job.overprints.isEmpty(), qPrintable(job.overprints.mid(0, 10).join(u'\n')));
    // A sheet for each page, nothing below its line 69.
    QList<int> sheets;
    for (int p = 0; p < doc.PageCount(); ++p) sheets << p;
    QCOMPARE(job.pages.keys(), sheets);
    for (auto page = job.pages.cbegin(); page != job.pages.cend(); ++page)
        QVERIFY2(page->lastKey() <= 69, qPrintable(QStringLiteral("sheet %1 line %2").arg(page.key()).arg(page->lastKey())));
    // The sales in order: 55 on the first sheet's lines 15..69, the rest from the second's 13.
    int sale = 0;
    QList<int> perSheet;
    for (int page = 0; page < 2; ++page) {
        int rows = 0;
        for (auto line = job.pages[page].cbegin(); line != job.pages[page].cend(); ++line) {
            const QString text = job.lineText(page, line.key());
            if (!text.contains(QStringLiteral(" V0"))) continue;
            ++sale;
            QVERIFY2(text.contains(QStringLiteral("V%1").arg(sale, 4, 10, QLatin1Char('0'))), qPrintable(text));
            QCOMPARE(line.key(), (page == 0 ? 15 : 13) + rows);
            ++rows;
        }
        perSheet << rows;
    }
    QCOMPARE(perSheet, QList<int>({55, 45}));
}

// A settlement that is not confirmed ends the list with its totals page: no summary, and the
// run says so.
void TestVatList::settlementCancelledPrintsNoSummary()
{
    QuarterRun q;
    QVERIFY(q.run);
    int asked = 0;
    q.run->Settle = [&asked](TVatSettlementAmounts &, const TVatListState &) {
        ++asked;
        return false;
    };
    QCOMPARE(q.go(), TListRunOutcome::Printed);
    QCOMPARE(asked, 1);
    QVERIFY(!q.run->State.SettlementAccepted);
    QVERIFY(!documentText(q.run->Printer.Document).contains(QStringLiteral("Áfa-bevallás")));
    QVERIFY(q.run->State.ReturnRows.isEmpty());
}

// Only the domestic supplier invoices are unpaid: the acquisition and the reverse-charge
// purchase are self-assessed.
void TestVatList::unpaidSupplierInvoices()
{
    QuarterRun q([](TAFAListaParameter &p) { p.SZGYUJT = true; });
    QVERIFY(q.run);
    QCOMPARE(q.go(), TListRunOutcome::Printed);
    const TVatListState &s = q.run->State;
    QStringList numbers;
    for (const TUnpaidInvoice &u : s.Unpaid) numbers << u.BIZONYSZAM;
    numbers.sort();
    QCOMPARE(numbers, QStringList({"SZ0001", "SZ0003", "SZ0003"}));
    // 60 000 + 20 000 + 8 000, VAT 16 200 + 3 600 + 400, gross 76 200 + 23 600 + 8 400.
    QCOMPARE(QList<qint64>({s.UnpaidNet, s.UnpaidVat, s.UnpaidGross}), QList<qint64>({88000, 20200, 108200}));
    QVERIFY(documentText(q.run->Printer.Document).contains(QStringLiteral("Kifizetetlen Szállítói Számlák")));
}

// Closing marks the vouchers of the list that are still open; a voucher closed earlier keeps
// its closing date.
void TestVatList::closingKeepsEarlierClosings()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const QDate first(2025, 4, 1), second(2025, 4, 20);
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET AFAZARAS=? WHERE BIZONYSZAM='V0001'"),
                        {mv::dateToDbText(first)}));
    const QList<TVatVoucherKey> keys{{2025, "V", "V0001"}, {2025, "V", "V0002"}, {2025, "SZ", "SZ0001"}};
    QCOMPARE(CloseVatVouchers(f.db(), keys, second), TVatClosingResult::Closed);
    auto closing = [&](const char *number) {
        return f.db().scalar(QStringLiteral("SELECT AFAZARAS FROM main.BizonylatFej WHERE BIZONYSZAM=?"),
                             {QString::fromLatin1(number)}).toString();
    };
    QCOMPARE(closing("V0001"), mv::dateToDbText(first));
    QCOMPARE(closing("V0002"), mv::dateToDbText(second));
    QCOMPARE(closing("SZ0001"), mv::dateToDbText(second));
    QCOMPARE(closing("V0003"), mv::dateToDbText(mv::nullDate()));
}

void TestVatList::closingRefusedWhileVoucherInEdit()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    f.db().leases(QStringLiteral("main"))->start(QStringLiteral("TESZT"));
    OtherUser other(f.root);
    auto held = other.edit(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM"), {QStringLiteral("SZ0001")});
    QVERIFY(held);
    QString locked;
    const QList<TVatVoucherKey> keys{{2025, "V", "V0001"}, {2025, "SZ", "SZ0001"}};
    QCOMPARE(CloseVatVouchers(f.db(), keys, QDate(2025, 4, 20), &locked), TVatClosingResult::Locked);
    QVERIFY(locked.contains(QStringLiteral("SZ0001")));
    QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("AFAZARAS<>?"), {mv::dateToDbText(mv::nullDate())}), 0);
}

QTEST_MAIN(TestVatList)
#include "tst_vatlist.moc"
