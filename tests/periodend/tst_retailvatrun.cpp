// The retail average VAT run on a company: the month vouchers it stores, checked line by line;
// a second run leaving the books as one run does; a later month alone reading the year's
// purchases from 1 January; a closed month, a voucher in another user's edit and a period
// without purchases refusing the run with nothing written; a sales account that cannot be
// posted to leaving the vouchers alone; what the run read changed on another desk before its
// write storing nothing, and the run made again.
#include "periodend/retailvatrun.h"

#include "data/cegadatok.h"
#include "monthvouchers.h"

#include <QSqlQuery>
#include <QtTest>

using namespace periodend;

namespace {

Money Ft(qint64 forints) { return Money::fromInt(forints); }

// January: shop purchases of 105 000 at 5 % and 127 000 at 27 % (shares 0.4526 and 0.5474),
// sales of 232 000. February: sales of 10 000 more.
bool StoreLedger(VoucherFixture &f)
{
    return storeVoucher(f, {"SZ", "S1", QDate(2025, 1, 10), {postingLine("8141", "454", 232000)}, {GrossVatLine(105000, 5), GrossVatLine(127000, 27)}})
           && storeVoucher(f, {"VE", "E1", QDate(2025, 1, 20), {postingLine("3811", "911", 232000)}, {GrossVatLine(232000, 27)}})
           && storeVoucher(f, {"VE", "E2", QDate(2025, 2, 20), {postingLine("3811", "911", 10000)}, {GrossVatLine(10000, 27)}});
}

TRetailVatRequest Request(int firstMonth, int lastMonth)
{
    TRetailVatRequest r;
    r.From = QDate(2025, firstMonth, 1);
    r.To = QDate(2025, lastMonth, 28);
    r.Settings.Journal = QStringLiteral("ve");
    r.Settings.Coefficient = Money::fromUnits(5000);   // below 1: counts as 1
    return r;
}

QStringList Books(VoucherFixture &f) { return MonthVoucherRows(f, QStringLiteral("BOLTI")); }

StoredVoucher Stored(VoucherFixture &f, const QString &number) { return LoadStoredVoucher(f, 2025, QStringLiteral("VE"), number); }

} // namespace

class TestRetailVatRun : public QObject {
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<VoucherFixture>(); QVERIFY(f->opened); }
    void cleanup() { f.reset(); }

    void checks_data();
    void checks();
    void postsMonthVouchers();
    void secondRunEqualsOne_data();
    void secondRunEqualsOne();
    void laterMonthReadsYearFromJanuary();
    void closedMonthRefusesRun();
    void voucherInEditRefusesRun();
    void periodWithoutPurchases();
    void salesAccountNotPostable();
    void settingsFile();
    void detailedList();
    void twoDesksOneResult_data();
    void twoDesksOneResult();

private:
    std::unique_ptr<VoucherFixture> f;
};

void TestRetailVatRun::checks_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("field");
    QTest::newRow("valid") << "" << 0 << "" << int(TRetailVatField::None);
    QTest::newRow("no tobacco purchases") << "tobacco" << 1851 << "(Adójegyes dohányáru árubeszerzés számla)"
                                          << int(TRetailVatField::TobaccoPurchase);
    QTest::newRow("no VAT payable") << "payable" << 1851 << "(Fizetendő ÁFA számla)" << int(TRetailVatField::VatPayable);
    QTest::newRow("no journal") << "journal" << 1204 << "" << int(TRetailVatField::Journal);
    QTest::newRow("no prefix") << "prefix" << 1831 << "" << int(TRetailVatField::Prefix);
    QTest::newRow("two years") << "years" << 3101 << "" << int(TRetailVatField::DateFrom);
}

void TestRetailVatRun::checks()
{
    QFETCH(QString, what);
    QFETCH(int, message);
    QFETCH(QString, detail);
    QFETCH(int, field);
    TRetailVatRequest r = Request(1, 2);
    if (what == u"tobacco") r.Settings.TobaccoPurchaseAccount = QStringLiteral(" ");
    if (what == u"payable") r.Settings.VatPayableAccount.clear();
    if (what == u"journal") r.Settings.Journal.clear();
    if (what == u"prefix") r.Settings.Prefix = QStringLiteral("  ");
    if (what == u"years") r.To = QDate(2026, 1, 5);
    const TRetailVatCheck c = CheckRetailVatRequest(r);
    QCOMPARE(c.Message, message);
    QCOMPARE(c.Detail, detail);
    QCOMPARE(int(c.Field), field);
}

void TestRetailVatRun::postsMonthVouchers()
{
    QVERIFY(StoreLedger(*f));
    const TRetailVatRunResult run = RunRetailVat(Request(1, 2));
    QVERIFY2(run.Posted, qPrintable(QString::number(run.Message) + run.Detail));
    QCOMPARE(run.Settings.Coefficient, Ft(1));
    QCOMPARE(run.Table.Rows[1].Shares[RetailLow], Money::fromUnits(4526));
    QCOMPARE(run.Table.Rows[1].Shares[RetailHigh], Money::fromUnits(5474));
    // 105 003 at 5 % holds 5 000, 126 997 at 27 % holds 26 999.
    QCOMPARE(run.Table.Rows[1].VatDue, Ft(31999));

    const StoredVoucher jan = Stored(*f, QStringLiteral("BOLTI_01"));
    QVERIFY(jan.found);
    QCOMPARE(int(jan.head.AUTOMATA), 12);
    QCOMPARE(jan.head.BIZONYKELT, QDate(2025, 1, 31));
    QCOMPARE(jan.head.LEZARAS, QDate(2025, 1, 31));
    QCOMPARE(jan.lines.size(), 1);
    QCOMPARE(jan.lines[0].TARTOZIK, QStringLiteral("911"));
    QCOMPARE(jan.lines[0].KOVETEL, QStringLiteral("467"));
    QCOMPARE(jan.lines[0].FORINTOSSZ, Ft(31999));
    QCOMPARE(jan.lines[0].SZOVEG, QStringLiteral("Fizetendő bolti átlag ÁFA"));
    QCOMPARE(jan.vats.size(), 1);
    QCOMPARE(int(jan.vats[0].AFATIPUS), 508);
    QCOMPARE(jan.vats[0].AFABEVSOR[0], QStringLiteral("05"));
    QCOMPARE(jan.vats[0].AFA_SZAZ, Ft(99));
    QCOMPARE(jan.vats[0].AFAOSSZEG, Ft(31999));
    QCOMPARE(jan.vats[0].BRUTTO, Money());

    // February: 242 000 gives 5 216 + 28 163; 33 379 less the 31 999 shown.
    const StoredVoucher feb = Stored(*f, QStringLiteral("BOLTI_02"));
    QVERIFY(feb.found);
    QCOMPARE(feb.lines[0].FORINTOSSZ, Ft(1380));
    QCOMPARE(feb.vats[0].AFAOSSZEG, Ft(1380));
    QVERIFY(!Stored(*f, QStringLiteral("BOLTI_03")).found);
    QVERIFY(!RetailVatSettingsEditable(2025, QStringLiteral("VE"), QStringLiteral("bolti_")));
}

void TestRetailVatRun::secondRunEqualsOne_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("full rights") << 3;
    // The run's own level: replacing its month vouchers is part of the run, not a delete of the user's.
    QTest::newRow("the run's level") << 1;
}

void TestRetailVatRun::secondRunEqualsOne()
{
    QFETCH(int, level);
    QVERIFY(StoreLedger(*f));
    UserRightsLevel() = level;
    const auto fullAgain = qScopeGuard([] { UserRightsLevel() = 3; });
    QVERIFY(RunRetailVat(Request(1, 2)).Posted);
    const QStringList once = Books(*f);
    QCOMPARE(once.size(), 6);
    QVERIFY(RunRetailVat(Request(1, 2)).Posted);
    QCOMPARE(Books(*f), once);
}

void TestRetailVatRun::laterMonthReadsYearFromJanuary()
{
    QVERIFY(StoreLedger(*f));
    // February alone: January's purchases and sales still make the year to date.
    const TRetailVatRunResult run = RunRetailVat(Request(2, 2));
    QVERIFY(run.Posted);
    QVERIFY(!Stored(*f, QStringLiteral("BOLTI_01")).found);
    QCOMPARE(Stored(*f, QStringLiteral("BOLTI_02")).lines.value(0).FORINTOSSZ, Ft(1380));
}

void TestRetailVatRun::closedMonthRefusesRun()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(RunRetailVat(Request(1, 2)).Posted);
    const QStringList before = Books(*f);
    QVERIFY(CloseMonth(*f, 2025, 1));
    QVERIFY(storeVoucher(*f, {"VE", "E3", QDate(2025, 2, 21), {postingLine("3811", "911", 5000)}, {GrossVatLine(5000, 27)}}));
    const TRetailVatRunResult run = RunRetailVat(Request(1, 2));
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 3151);
    QCOMPARE(Books(*f), before);
}

void TestRetailVatRun::voucherInEditRefusesRun()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(RunRetailVat(Request(1, 2)).Posted);
    const QStringList before = Books(*f);
    OtherUser other(f->root);
    auto held = other.edit(QStringLiteral("BizonylatTetelek"), QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"),
                           {2025, QStringLiteral("VE"), QStringLiteral("BOLTI_02")});
    QVERIFY(held);
    QVERIFY(storeVoucher(*f, {"VE", "E3", QDate(2025, 1, 21), {postingLine("3811", "911", 5000)}, {GrossVatLine(5000, 27)}}));
    const TRetailVatRunResult run = RunRetailVat(Request(1, 2));
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 9001);
    QCOMPARE(Books(*f), before);
}

void TestRetailVatRun::periodWithoutPurchases()
{
    QVERIFY(storeVoucher(*f, {"VE", "E1", QDate(2025, 1, 20), {postingLine("3811", "911", 232000)}, {GrossVatLine(232000, 27)}}));
    const TRetailVatRunResult run = RunRetailVat(Request(1, 12));
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 1852);
    QCOMPARE(Books(*f), QStringList());
}

void TestRetailVatRun::salesAccountNotPostable()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(RunRetailVat(Request(1, 1)).Posted);
    const QStringList before = Books(*f);
    TRetailVatRequest r = Request(1, 1);
    r.Settings.ShopSalesAccount = QStringLiteral("91");   // a node of the chart
    const TRetailVatRunResult run = RunRetailVat(r);
    QVERIFY(run.Posted);
    QVERIFY(!run.SalesAccountPostable);
    QCOMPARE(Books(*f), before);
    const QStringList page = RetailVatDerivationPage(run, 1, {QStringLiteral("Teszt Kft."), QStringLiteral("12345678213"), QString()});
    QVERIFY(page.contains(QStringLiteral("text=  40;2500;Left;Hibás vagy csomóponti főkönyvi szám miatt automatikusan nem könyvelhető!")));
    QVERIFY(page.contains(QStringLiteral("text=1950; 960;Right;Részarány")));
    QVERIFY(page.contains(QStringLiteral("text= 280; 740;Right;5,00% ÁFA :")));
    QVERIFY(!page.contains(QStringLiteral("text=1150; 680;Right;Záró készlet adatok")));   // December only
    // Raw printing moves the rows to the text layout's places.
    const QStringList raw = RetailVatDerivationPage(run, 12, {QStringLiteral("Teszt Kft."), QStringLiteral("12345678213"), QString(), true});
    QVERIFY(raw.contains(QStringLiteral("text= 280; 780;Right;18,00% ÁFA :")));
    QVERIFY(raw.contains(QStringLiteral("text=1150; 700;Right;Záró készlet adatok")));
    QVERIFY(raw.contains(QStringLiteral("text=  40;2260;Left;Tárgyhavi fizetendő ÁFA:")));
}

void TestRetailVatRun::settingsFile()
{
    TRetailVatSettings s;
    s.OpeningStock[RetailHigh] = Money::fromUnits(12345670000);
    s.Coefficient = Money::fromUnits(10200);
    s.Journal = QStringLiteral("VE ");
    QVERIFY(SaveRetailVatSettings(f->gear.CompanyPath(), TDataChange::PostingRun, s));
    const TRetailVatSettings back = LoadRetailVatSettings(f->gear.CompanyPath());
    QCOMPARE(back.OpeningStock[RetailHigh], Money::fromUnits(12345670000));
    QCOMPARE(back.Coefficient, Money::fromUnits(10200));
    QCOMPARE(back.Journal, QStringLiteral("VE"));
    QCOMPARE(back.Prefix, QStringLiteral("BOLTI_"));
}

void TestRetailVatRun::detailedList()
{
    QVERIFY(StoreLedger(*f));
    // A reversed purchase and a purchase of February stay off January's list.
    QVERIFY(storeVoucher(*f, {"SZ", "S9", QDate(2025, 1, 12), {postingLine("8141", "454", 500)}, {GrossVatLine(500, 5)}, true}));
    QVERIFY(storeVoucher(*f, {"SZ", "S2", QDate(2025, 2, 3), {postingLine("8143", "454", 700)}, {GrossVatLine(700, 27)}}));
    TRetailVatRequest r = Request(1, 2);
    r.Detailed = true;
    const TRetailVatRunResult run = RunRetailVat(r);
    QVERIFY(run.Posted);
    TDocumentPages document;
    AddRetailVatPages(run, {QStringLiteral("Teszt Kft."), QStringLiteral("12345678213"), QString()}, document);
    // January: the derivation page and one page of details; February likewise.
    QCOMPARE(document.PageCount(), 4);
    const QStringList jan = document.Page(1);
    QVERIFY(jan.contains(QStringLiteral("text=250;420;Left;S1")));
    QVERIFY(jan.contains(QStringLiteral("text=1160;420;Right;105.000,00 Ft")));
    QVERIFY(jan.contains(QStringLiteral("text=1760;420;Right;127.000,00 Ft")));
    QVERIFY(!jan.join(u'\n').contains(QStringLiteral(";S9")));
    QVERIFY(!jan.join(u'\n').contains(QStringLiteral(";S2")));
    QVERIFY(jan.contains(QStringLiteral("text=40;460;Left;Összesen:")));
    const QStringList feb = document.Page(3);
    QVERIFY(feb.contains(QStringLiteral("text=250;420;Left;S2")));
    QVERIFY(feb.contains(QStringLiteral("text=1760;420;Right;700,00 Ft")));
}

void TestRetailVatRun::twoDesksOneResult_data()
{
    QTest::addColumn<QString>("deskA");         // what desk A does while desk B is past its reading
    QTest::addColumn<int>("firstMonth");        // desk B's period: firstMonth..February
    QTest::addColumn<QStringList>("changed");   // what desk B is told changed
    QTest::addColumn<QStringList>("posted");    // the month vouchers' lines once desk B ran again
    // January as the fixture's: 232 000 of sales, shares 0.4526 and 0.5474: 105 003 at 5 % holds
    // 5 000, 126 997 at 27 % holds 26 999; 31 999 due.
    // February's 10 000 of sales (E2) deleted: the year's VAT stays 31 999, February owes
    // nothing and keeps no voucher. (Desk B had read 1 380 for February.)
    QTest::newRow("sales voucher deleted on desk A")
        << "delete E2" << 1 << QStringList{"2025|VE|E2"} << QStringList{"BOLTI_01 911/467 31999"};
    // 10 000 more sold in February (E3): 252 000 to date; 252 000 x 0.4526 = 114 055.2 ->
    // 114 055 at 5 % holds 114 055 x 5 / 105 = 5 431.2 -> 5 431; 137 945 at 27 % holds
    // 137 945 x 27 / 127 = 29 326.9 -> 29 327; 34 758 less the 31 999 shown: 2 759.
    QTest::newRow("sales voucher added on desk A")
        << "add E3" << 1 << QStringList{"2025|VE|E3"} << QStringList{"BOLTI_01 911/467 31999", "BOLTI_02 911/467 2759"};
    // Desk A posts January after desk B read the year for February alone: 242 000 to date
    // holds 5 216 + 28 163 = 33 379, less January's 31 999: 1 380.
    QTest::newRow("January posted on desk A")
        << "run January" << 2 << QStringList{"2025|VE|BOLTI_01"}
        << QStringList{"BOLTI_01 911/467 31999", "BOLTI_02 911/467 1380"};
}

// Desk B has read the year and computed its months; desk A then changes what B read. B's write
// reads the year again under the write lock: it stores nothing and names what changed; made
// again, the run posts the hand figures.
void TestRetailVatRun::twoDesksOneResult()
{
    QFETCH(QString, deskA);
    QFETCH(int, firstMonth);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, posted);
    QVERIFY(StoreLedger(*f));
    OtherUser other(f->root);
    TRetailVatRunResult b = PrepareRetailVat(Request(firstMonth, 2));
    QVERIFY2(b.ReadyToStore, qPrintable(QString::number(b.Message) + b.Detail));
    if (deskA == u"delete E2") QVERIFY(DeleteOnOtherDesk(other, QStringLiteral("VE"), QStringLiteral("E2")));
    else if (deskA == u"add E3")
        QVERIFY(storeVoucher(*f, {"VE", "E3", QDate(2025, 2, 25), {postingLine("3811", "911", 10000)}, {GrossVatLine(10000, 27)}}));
    else QVERIFY(RunRetailVat(Request(1, 1)).Posted);
    StoreOvertakenRun(*f, b, &StoreRetailVat, QStringLiteral("BOLTI"), changed);
    if (QTest::currentTestFailed()) return;

    QVERIFY(RunRetailVat(Request(firstMonth, 2)).Posted);
    QCOMPARE(PostedLines(*f, QStringLiteral("BOLTI")), posted);
}

QTEST_GUILESS_MAIN(TestRetailVatRun)
#include "tst_retailvatrun.moc"
