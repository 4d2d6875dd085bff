// The body of printed lists, read back as the page text of the document: page numbers from
// the counting pass, the keep-together rule, the registers' own values (account indentation
// and class pages, currency groups) and the voucher and bank lists (a page per voucher, the
// reversal mark on the head only, statements whose balance does not add up).
#include "reports/bodyprinter.h"
#include "reports/headervariables.h"
#include "reports/listkinds.h"
#include "reports/resultcollector.h"
#include "shell/conversions.h"
#include "companyfixture.h"
#include "reportfixture.h"

#include <QtTest>

using namespace reports;

namespace {

const QStringList PageHeader{"text=40;100;Left;#CEGNEV#", "text=2058;100;Right;#LAPSZAM#", "#YPOS#=200"};

struct Run {
    TListaData data;
    TListQueryResult result;
    TListPrinter printer;
    TListLanguages common;
    int pages = -1;
    int rows = -1;   // rows of the collected table
    QString error;

    Run(VoucherFixture &f, int kind, const QStringList &bands, const std::function<void(TListaData &)> &setup = {})
    {
        data.ListKind = kind;
        data.CompanyName = QStringLiteral("Minta Kft.");
        if (setup) setup(data);
        FillCommonListLanguages(common);
        printer.CommonLanguages = &common;
        printer.LoadTemplate(PageHeader + bands);
        THeaderContext context;
        const THeaderVariables header = FillHeaderVariables(data, context);
        printer.HeaderValues = header.HeaderValues;
        printer.SectionSwitches = header.SectionSwitches;
        if (!RunListQuery(data, f.db(), result)) {
            error = result.error;
            return;
        }
        TListBodyPrinter body(data, printer, result, common);
        body.VatRowText = [](int year, const QString &row) { return QStringLiteral("%1. %2. sor").arg(row).arg(year); };
        std::unique_ptr<TTolvarMemoryDataTable> table;
        if (kind == KindVoucherRegister) {
            table = CollectVoucherList(data, result, f.db());
            body.MemoryTable = table.get();
            rows = table->RowCount();
        }
        pages = body.Run();
    }
    QStringList page(int i) const { return printer.Document.Page(i); }
    // The texts printed on a page (the part after the alignment of each text line).
    QStringList texts(int i) const
    {
        QStringList out;
        for (const QString &line : page(i))
            if (line.startsWith(QStringLiteral("text="))) out << line.section(u';', 3);
        return out;
    }
};

} // namespace

class TestBodyPrinter : public QObject {
    Q_OBJECT

private slots:
    void pageNumbersAndKeepTogether_data();
    void pageNumbersAndKeepTogether();
    void emptyList();
    void chartOfAccounts();
    void currencyGroups();
    void voucherPages();
    void voucherOverflow();
    void voucherLinesFollowTheirHeadInAnyOrder();
    void bankDeviations();
    void economicEventLines();
    void vatRowHeadings();
    void voucherRegister_data();
    void voucherRegister();
};

void TestBodyPrinter::pageNumbersAndKeepTogether_data()
{
    QTest::addColumn<bool>("monitoring");
    QTest::addColumn<QStringList>("firstPage");
    QTest::addColumn<QStringList>("secondPage");
    // Rows 1000 high from Y 200: the third ends at 3200, past the foot of the page.
    // Kept together, each record that runs past the foot goes whole onto the next page.
    QTest::addColumn<QStringList>("lastPage");
    QTest::newRow("records kept together") << true << QStringList{"Minta Kft.", "1/3. lap", "P1", "P2"}
                                           << QStringList{"Minta Kft.", "2/3. lap", "P3", "P4"}
                                           << QStringList{"Minta Kft.", "3/3. lap", "P5"};
    QTest::newRow("monitoring off") << false << QStringList{"Minta Kft.", "1/2. lap", "P1", "P2", "P3"}
                                    << QStringList{"Minta Kft.", "2/2. lap", "P4", "P5"} << QStringList{"Minta Kft.", "2/2. lap", "P4", "P5"};
}

void TestBodyPrinter::pageNumbersAndKeepTogether()
{
    QFETCH(bool, monitoring);
    QFETCH(QStringList, firstPage);
    QFETCH(QStringList, secondPage);
    QFETCH(QStringList, lastPage);
    VoucherFixture f;
    QVERIFY(f.opened);
    for (const char *code : {"P1", "P2", "P3", "P4", "P5"})
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", code}, {"NEV", code}}));
    Run r(f, KindPartners,
          {monitoring ? "%PAGEFEEDMONITORING%=1" : "%PAGEFEEDMONITORING%=0", "#DETAILBAND#", "text=40;#YPOS#;Left;#PARTNER#",
           "#YPOS#=+1000", "#/DETAILBAND#"},
          [](TListaData &d) { d.Partner.SORREND = 1; d.Partner.PARTNERKOD = QStringLiteral("P"); });
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.pages, monitoring ? 3 : 2);
    QCOMPARE(r.printer.Document.PageCount(), r.pages);
    QCOMPARE(r.texts(0), firstPage);
    QCOMPARE(r.texts(1), secondPage);
    QCOMPARE(r.texts(r.pages - 1), lastPage);
}

void TestBodyPrinter::emptyList()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    Run r(f, KindCostBearers, {"#DETAILBAND#", "text=40;#YPOS#;Left;#KTSGVISELO#", "#/DETAILBAND#"},
          [](TListaData &d) { d.Koltsegviselo.KOLTSEGVISELO = QStringLiteral("NINCS"); });
    QCOMPARE(r.pages, 0);
    QCOMPARE(r.printer.Document.PageCount(), 0);
}

// Sub-accounts stand 2.5 mm further right per digit; with a page per class, class 2 begins a
// page of its own.
void TestBodyPrinter::chartOfAccounts()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    Run r(f, KindChartOfAccounts,
          {"#DETAILBAND#", "text=#XPOS#;#YPOS#;Left;#SZAMLASZAMX#", "text=600;#YPOS#;Left;#MEGNEVEZES#", "#YPOS#=+40", "#/DETAILBAND#"},
          [](TListaData &d) {
              d.Szamlatukor.EV = 2025;
              d.Szamlatukor.SZAMLASZAM1 = 1;
              d.Szamlatukor.SZAMLASZAM2 = 2;
              d.Szamlatukor.SZAMLAOSZTALYONKENTUJLAP = true;
          });
    QVERIFY(r.pages >= 2);
    // The last page holds class 2 alone, the others class 1 only.
    const QStringList last = r.page(r.pages - 1);
    QVERIFY2(last.contains(QStringLiteral("text=0;200;Left;2")), qPrintable(last.join(u'\n')));
    QCOMPARE(r.texts(r.pages - 1).size(), 4);   // company, page number, the class and its name
    const QStringList first = r.page(0);
    QVERIFY2(first.contains(QStringLiteral("text=0;200;Left;1")), qPrintable(first.join(u'\n')));
    QVERIFY2(first.contains(QStringLiteral("text=25;240;Left;11")), qPrintable(first.mid(0, 8).join(u'\n')));
    QVERIFY(first.contains(QStringLiteral("text=50;280;Left;111")));
    for (int i = 0; i < r.pages - 1; ++i)
        for (const QString &line : r.page(i))
            if (line.startsWith(QStringLiteral("text=")) && !line.startsWith(QStringLiteral("text=600;")) && line.section(u';', 1, 1).toInt() >= 200)
                QVERIFY2(line.section(u';', 3).startsWith(u'1'), qPrintable(line));
}

// The currency code stands on the first rate of each currency only.
void TestBodyPrinter::currencyGroups()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    for (int day : {1, 2, 3})
        QVERIFY(addRow(f.db(), QStringLiteral("Devizak"), {{"DEVIZANEM", "XAA"}, {"DEVIZANEV", "Próba"}, {"DATUM", QDate(2025, 1, day)}}));
    QVERIFY(addRow(f.db(), QStringLiteral("Devizak"), {{"DEVIZANEM", "XAB"}, {"DEVIZANEV", "Próba"}, {"DATUM", QDate(2025, 1, 1)}}));
    Run r(f, KindCurrencies, {"#DETAILBAND#", "text=40;#YPOS#;Left;Deviza: #FDEVIZANEM#", "text=400;#YPOS#;Left;#DATUM#", "#YPOS#=+40", "#/DETAILBAND#"},
          [](TListaData &d) { d.Deviza.DEVIZANEM = QStringLiteral("XA?"); });
    QCOMPARE(r.pages, 1);
    QCOMPARE(r.texts(0).mid(2), (QStringList{"Deviza: XAA", "2025. 01. 03.", "Deviza: ", "2025. 01. 02.", "Deviza: ", "2025. 01. 01.",
                                             "Deviza: XAB", "2025. 01. 01."}));
}

const QStringList VoucherBands{
    "#DETAILBAND#", "text=40;#YPOS#;Left;#FNAPLOJELNEV#", "text=600;#YPOS#;Left;#BIZONYSZAM#", "#STORNOBIZONYLAT#", "text=40;#YPOS#;Left;STORNÓ",
    "#/STORNOBIZONYLAT#", "#YPOS#=+50", "#/DETAILBAND#", "#SUBDETAILBAND#", "text=40;#YPOS#;Left;#TARTOZIK#", "text=400;#YPOS#;Left;#KOVETEL#",
    "text=800;#YPOS#;Right;#FORINTOSSZ#",
    "#STORNOBIZONYLAT#", "text=40;#YPOS#;Left;TÉTEL STORNÓ", "#/STORNOBIZONYLAT#", "#YPOS#=+50", "#/SUBDETAILBAND#",
    "#SUMMARYBAND#", "text=40;#YPOS#;Left;Számolt: #SZAMOLTEGYENLEG#", "#EGYENLEGHIBA#", "text=40;#YPOS#;Left;ELTÉRÉS",
    "#/EGYENLEGHIBA#", "#/SUMMARYBAND#"};

// The voucher list's bands: the voucher's total under its lines.
const QStringList VoucherListBands = QStringList(VoucherBands.mid(0, VoucherBands.indexOf("#SUMMARYBAND#")))
                                     << "#SUMMARYBAND#" << "text=40;#YPOS#;Left;Összesen: #BIZOSSZEG#" << "#/SUMMARYBAND#";

// Every voucher on a page of its own, no empty page after the last; the reversal mark on the
// head only.
void TestBodyPrinter::voucherPages()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), {postingLine("521", "3811", 1200), postingLine("521", "454", 34)}}));
    QVERIFY(storeVoucher(f, {"VE", "VE2", QDate(2025, 2, 3), {postingLine("521", "454", 50)}, {}, true}));
    Run r(f, KindVouchers, VoucherListBands, [](TListaData &d) { d.BizonylatLista.EV = 2025; });
    QCOMPARE(r.pages, 2);
    QCOMPARE(r.printer.Document.PageCount(), 2);
    QCOMPARE(r.texts(0).mid(1), (QStringList{"1/2. lap", "VE  -  Vegyes", "VE1", "521", "3811", "1.200,00", "521", "454", "34,00",
                                             "Összesen: 1.234,00"}));
    QCOMPARE(r.texts(1).mid(1), (QStringList{"2/2. lap", "VE  -  Vegyes", "VE2", "STORNÓ", "521", "454", "50,00", "Összesen: 50,00"}));
}

// A voucher whose items run over a page prints its head again on the next one.
void TestBodyPrinter::voucherOverflow()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QList<TBizonylatTetelRecord> lines;
    for (int i = 1; i <= 30; ++i) lines << postingLine("521", "454", i);
    QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), lines}));
    QStringList bands = VoucherListBands;
    bands.replaceInStrings(QStringLiteral("#YPOS#=+50"), QStringLiteral("#YPOS#=+100"));
    Run r(f, KindVouchers, bands, [](TListaData &d) { d.BizonylatLista.EV = 2025; });
    QCOMPARE(r.pages, 2);
    const QStringList first = r.texts(0), second = r.texts(1);
    // Head at 200, items from 300 while the page has room below 2750: 25 of them.
    QCOMPARE(first.mid(1, 3), (QStringList{"1/2. lap", "VE  -  Vegyes", "VE1"}));
    QCOMPARE(first.size(), 4 + 25 * 3);
    QCOMPARE(second.mid(1, 3), (QStringList{"2/2. lap", "VE  -  Vegyes", "VE1"}));
    // The last five items and the voucher's total (1 + 2 + ... + 30) under them.
    QCOMPARE(second.size(), 4 + 5 * 3 + 1);
    QCOMPARE(second.at(second.size() - 2), FormatAmount(QString(), true, Money::fromInt(30)));
    QCOMPARE(second.last(), QStringLiteral("Összesen: ") + FormatAmount(QString(), true, Money::fromInt(465)));
}

// The heads in date order, the lines in number order: each voucher still prints its own lines
// and total, whatever stands between them in the lines' result.
void TestBodyPrinter::voucherLinesFollowTheirHeadInAnyOrder()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 3, 9), {postingLine("521", "454", 100), postingLine("521", "454", 1)}}));
    QVERIFY(storeVoucher(f, {"VE", "VE2", QDate(2025, 3, 1), {postingLine("521", "3811", 200)}}));
    QVERIFY(storeVoucher(f, {"VE", "VE3", QDate(2025, 3, 5), {postingLine("521", "454", 300)}}));
    Run r(f, KindVouchers, VoucherListBands, [](TListaData &d) { d.BizonylatLista.EV = 2025; });
    QCOMPARE(r.pages, 3);
    QCOMPARE(r.texts(0).mid(1), (QStringList{"1/3. lap", "VE  -  Vegyes", "VE2", "521", "3811", "200,00", "Összesen: 200,00"}));
    QCOMPARE(r.texts(1).mid(1), (QStringList{"2/3. lap", "VE  -  Vegyes", "VE3", "521", "454", "300,00", "Összesen: 300,00"}));
    // 100 + 1 = 101.
    QCOMPARE(r.texts(2).mid(1), (QStringList{"3/3. lap", "VE  -  Vegyes", "VE1", "521", "454", "100,00", "521", "454", "1,00",
                                             "Összesen: 101,00"}));
}

// With deviations only, the statement that adds up prints nothing; the other prints with its
// items, the computed balance and the deviation mark.
void TestBodyPrinter::bankDeviations()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeVoucher(f, {"B", "B1", QDate(2025, 1, 10), {directedLine("384", "311", 500, true)}, {}, false, false, 1000, 1500}));
    QVERIFY(storeVoucher(f, {"B", "B2", QDate(2025, 1, 20), {directedLine("454", "384", 100, false)}, {}, false, false, 0, 100}));
    Run r(f, KindBankVouchers, VoucherBands, [](TListaData &d) {
        d.BankLista.EV = 2025;
        d.BankLista.EGYENLEGELTERES = true;
        d.BankLista.TETELSOROK = true;
    });
    QCOMPARE(r.pages, 1);
    QCOMPARE(r.texts(0).mid(2), (QStringList{"B  -  Bank", "B2", "454", "384", "100,00", "Számolt: -100,00", "ELTÉRÉS"}));
}

// Each event's head with its node mark, then its own lines only.
void TestBodyPrinter::economicEventLines()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("GKodFejek"), {{"GKOD", "ZZ1"}, {"SZOVEG", "Első"}, {"CSOMOPONT", true}}));
    QVERIFY(addRow(f.db(), QStringLiteral("GKodFejek"), {{"GKOD", "ZZ2"}, {"SZOVEG", "Második"}}));
    QVERIFY(addRow(f.db(), QStringLiteral("GKodSorok"), {{"GKOD", "ZZ1"}, {"TETELSORSZ", 1}, {"SZOVEG", "L1"}}));
    QVERIFY(addRow(f.db(), QStringLiteral("GKodSorok"), {{"GKOD", "ZZ1"}, {"TETELSORSZ", 2}, {"SZOVEG", "L2"}}));
    QVERIFY(addRow(f.db(), QStringLiteral("GKodSorok"), {{"GKOD", "ZZ2"}, {"TETELSORSZ", 1}, {"SZOVEG", "M1"}}));
    Run r(f, KindEconomicEvents,
          {"#DETAILBAND#", "text=40;#YPOS#;Left;#CSILLAG#", "text=100;#YPOS#;Left;#GKOD#", "#YPOS#=+40", "#/DETAILBAND#",
           "#SUBDETAILBAND#", "text=200;#YPOS#;Left;#TETELSZOVEG#", "#YPOS#=+40", "#/SUBDETAILBAND#"},
          [](TListaData &d) { d.Esemeny.GKOD1 = QStringLiteral("zz"); });
    QCOMPARE(r.pages, 1);
    QCOMPARE(r.texts(0).mid(2), (QStringList{"*", "ZZ1", "L1", "L2", "", "ZZ2", "M1"}));
}

// A return row's heading before its VAT types, with the half-line switch from the second row
// on; a type feeding two rows is listed under both.
void TestBodyPrinter::vatRowHeadings()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("AFATipusok"), {{"EV", 2030}, {"AFATIPUS", 501}, {"BEVSOR1", "02"}, {"AFASZAZ", 270000}}));
    QVERIFY(addRow(f.db(), QStringLiteral("AFATipusok"), {{"EV", 2030}, {"AFATIPUS", 502}, {"BEVSOR1", "02"}, {"BEVSOR2", "05"}, {"AFASZAZ", 50000}}));
    QVERIFY(addRow(f.db(), QStringLiteral("AFATipusok"), {{"EV", 2030}, {"AFATIPUS", 503}, {"BEVSOR3", "05"}}));
    Run r(f, KindVatRows,
          {"#DETAILBAND#", "#HALFLINEFEED#", "text=40;#YPOS#;Left;(fél sor)", "#/HALFLINEFEED#", "#SZOVEGKIEMELES#",
           "text=40;#YPOS#;Left;#BEVSOR#", "text=200;#YPOS#;Left;#SZOVEG#", "#/SZOVEGKIEMELES#",
           "text=400;#YPOS#;Left;#AFATIPUS#", "text=600;#YPOS#;Left;#AFASZAZ#", "#YPOS#=+40", "#/DETAILBAND#"},
          [](TListaData &d) { d.AFATipus = {2030, 0, 0, 1}; });
    QCOMPARE(r.pages, 1);
    const QString p27 = FormatAmountWithDigits(QStringLiteral("%"), true, Money::fromInt(27), false);
    const QString p5 = FormatAmountWithDigits(QStringLiteral("%"), true, Money::fromInt(5), false);
    const QString p0 = FormatAmountWithDigits(QStringLiteral("%"), true, Money(), false);
    QCOMPARE(r.texts(0).mid(2), (QStringList{"02", "2030. sor", "", "", "501", p27, "502", p5,
                                             "(fél sor)", "05", "2030. sor", "", "", "502", p5, "503", p0}));
}

void TestBodyPrinter::voucherRegister_data()
{
    QTest::addColumn<int>("pendingChoice");
    QTest::addColumn<QStringList>("texts");
    // Four automatic vouchers (one with a pending line) and two entered by hand.
    QTest::newRow("all, with the counts")
        << 2 << QStringList{"A1", "Vegyes", "Automatikus", "A2", "Vegyes", "Automatikus", "A3", "Vegyes", "Automatikus",
                            "A4", "Vegyes", "Automatikus", "K1", "Vegyes", "Kézi", "K2", "Vegyes", "Kézi",
                            "Automatikus: 4 db.", "Kézi: 2 db.", "Függő: 1 db."};
    QTest::newRow("only pending") << 1 << QStringList{"A4", "Vegyes", "Automatikus", "Automatikus: 1 db.", "Kézi: 0 db.", "Függő: 1 db."};
    QTest::newRow("without pending")
        << 0 << QStringList{"A1", "Vegyes", "Automatikus", "A2", "Vegyes", "Automatikus", "A3", "Vegyes", "Automatikus",
                            "K1", "Vegyes", "Kézi", "K2", "Vegyes", "Kézi", "Automatikus: 3 db.", "Kézi: 2 db.", "Függő: 0 db."};
}

void TestBodyPrinter::voucherRegister()
{
    QFETCH(int, pendingChoice);
    QFETCH(QStringList, texts);
    VoucherFixture f;
    QVERIFY(f.opened);
    for (const char *number : {"A1", "A2", "A3"})
        QVERIFY(storeVoucher(f, {"VE", number, QDate(2025, 3, 1), {postingLine("521", "454", 10)}, {}, false, false, 0, 0, 1}));
    TBizonylatTetelRecord pending = postingLine("521", "454", 10);
    pending.FUGGOTETEL = 1;
    QVERIFY(storeVoucher(f, {"VE", "A4", QDate(2025, 3, 1), {pending}, {}, false, false, 0, 0, 2}));
    for (const char *number : {"K1", "K2"})
        QVERIFY(storeVoucher(f, {"VE", number, QDate(2025, 3, 1), {postingLine("521", "454", 10)}}));
    Run r(f, KindVoucherRegister,
          {"#DETAILBAND#", "text=40;#YPOS#;Left;#BIZONYSZAM#", "text=400;#YPOS#;Left;#NAPLONEV#",
           "text=800;#YPOS#;Left;#AUTOMATASZOVEG#", "#YPOS#=+40", "#/DETAILBAND#", "#SUMMARYBAND#",
           "text=40;#YPOS#;Left;Automatikus: #AUTOBIZCOUNT#", "text=400;#YPOS#;Left;Kézi: #KEZIBIZCOUNT#",
           "text=800;#YPOS#;Left;Függő: #FUGGOBIZCOUNT#", "#/SUMMARYBAND#"},
          [&](TListaData &d) {
              d.EgyeztetBizonylat.EV = 2025;
              d.EgyeztetBizonylat.FUGGOK = pendingChoice;
              d.EgyeztetBizonylat.OSSZESITES = true;
              TListaOszlop count;
              count.FieldName = QStringLiteral("FUGGOCOUNT");
              d.ListFormat.Columns << count;
          });
    QCOMPARE(r.pages, 1);
    QCOMPARE(r.texts(0).mid(2), texts);
}

QTEST_GUILESS_MAIN(TestBodyPrinter)
#include "tst_bodyprinter.moc"
