// The engine's widget-free steps: the company address of the headers, the caption, the query
// run of a kind with its result sets and its failure, the bank-list check and the opening
// balance of a cash list.
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "data/cegadatok.h"
#include "data/storage/query.h"
#include "companyfixture.h"
#include "reportfixture.h"

#include <QtTest>

using namespace reports;

class TestListEngine : public QObject {
    Q_OBJECT

private slots:
    void companyAddress_data();
    void companyAddress();
    void prepareAndCaption();
    void runListQuery();
    void runListQueryFailure();
    void bankListHasContent();
    void cashOpening_data();
    void cashOpening();
};

void TestListEngine::companyAddress_data()
{
    QTest::addColumn<QStringList>("seat");     // Irsz, Varos, Cim
    QTest::addColumn<QStringList>("postal");   // PostaNev, PostaIrsz, PostaVaros, PostaCim
    QTest::addColumn<QString>("expected");
    QTest::newRow("postal") << QStringList{"1011", "Budapest", "Fő u. 1."} << QStringList{"Minta Kft", " 1300 ", "Budapest", "Pf. 5."}
                            << "Minta Kft. 1300. Budapest, Pf. 5.";
    QTest::newRow("postal street without name: seat") << QStringList{"1011", "Budapest", "Fő u. 1."}
                                                      << QStringList{"", "1300", "Budapest", "Pf. 5."} << "1011. Budapest, Fő u. 1.";
    QTest::newRow("seat without city") << QStringList{"1011", " ", "Fő u. 1."} << QStringList{"", "", "", ""} << "1011. Fő u. 1.";
    QTest::newRow("all blank") << QStringList{"", "", ""} << QStringList{"", "", "", ""} << "";
}

void TestListEngine::companyAddress()
{
    QFETCH(QStringList, seat);
    QFETCH(QStringList, postal);
    QFETCH(QString, expected);
    TCegAdatRecord c;
    c.Irsz = seat[0];
    c.Varos = seat[1];
    c.Cim = seat[2];
    c.PostaNev = postal[0];
    c.PostaIrsz = postal[1];
    c.PostaVaros = postal[2];
    c.PostaCim = postal[3];
    QCOMPARE(CompanyAddress(c), expected);
}

void TestListEngine::prepareAndCaption()
{
    TCegAdatRecord c;
    c.Nev = QStringLiteral("Minta Kft.");
    c.AdoSzam = QStringLiteral("12345678242");
    TListaData d;
    d.PageLayout = 4;
    d.SearchText = QStringLiteral("X");
    d.MadeDateText = QStringLiteral("-");
    PrepareListData(d, KindPartners, c);
    QCOMPARE(d.ListKind, 4);
    QCOMPARE(d.PageLayout, 1);
    QVERIFY(d.SearchText.isEmpty() && d.MadeDateText.isEmpty());
    QCOMPARE(d.CompanyTaxNumber, c.AdoSzam);
    QCOMPARE(ListCaption(KindPartners, d.CompanyName), QStringLiteral("  [ Partnerek ]  -  Minta Kft."));
    QCOMPARE(InitialGridColumn(d), QStringLiteral("NEV"));
    d.Partner.SORREND = 1;
    QCOMPARE(InitialGridColumn(d), QStringLiteral("PARTNER"));
}

// A kind's run opens its main and auxiliary result sets and takes the page layout its record
// asks for.
void TestListEngine::runListQuery()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), {postingLine("521", "3811", 100)}}));
    TListaData d;
    d.ListKind = KindVouchers;
    d.BizonylatLista.EV = 2025;
    d.BizonylatLista.FEKVOA4 = true;
    TListQueryResult r;
    QVERIFY2(RunListQuery(d, f.db(), r), qPrintable(r.error));
    QCOMPARE(d.PageLayout, 4);
    QVERIFY(r.ListaQ && r.Lista2Q && !r.Lista3Q && !r.Lista4Q);
    QCOMPARE(r.ListaQ->value(QStringLiteral("NAPLONEV")).toString(), QStringLiteral("Vegyes"));
    QCOMPARE(r.Lista2Q->value(QStringLiteral("FORINTOSSZ")).toLongLong(), Money::fromInt(100).units());
}

void TestListEngine::runListQueryFailure()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    mvdata::Query drop(&f.db());
    drop.setSql(QStringLiteral("DROP TABLE main.GKodSorok"));
    QVERIFY(drop.execute());
    TListaData d;
    d.ListKind = KindEconomicEvents;
    TListQueryResult r;
    QVERIFY(!RunListQuery(d, f.db(), r));
    QVERIFY(r.error.contains(QStringLiteral("GKodSorok")));
    QVERIFY(!r.ListaQ && !r.Lista2Q);
    d.ListKind = KindStatement;
    QVERIFY(!RunListQuery(d, f.db(), r));
    QVERIFY(!r.error.isEmpty());
}

// Only statements whose closing balance differs from opening + items count when the list is
// asked for those alone.
void TestListEngine::bankListHasContent()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    // 1000 + 500 in - 200 out = 1300: agrees.
    QVERIFY(storeVoucher(f, {"B", "B1", QDate(2025, 1, 10),
                             {directedLine("384", "311", 500, true), directedLine("454", "384", 200, false)},
                             {}, false, false, 1000, 1300}));
    TListaData d;
    d.ListKind = KindBankVouchers;
    d.BankLista.EV = 2025;
    auto check = [&] {
        TListQueryResult r;
        if (!RunListQuery(d, f.db(), r)) return false;
        return BankListHasContent(d.BankLista, *r.ListaQ, *r.Lista2Q);
    };
    QVERIFY(check());
    d.BankLista.EGYENLEGELTERES = true;
    QVERIFY(!check());
    // 0 - 100 out is -100, the statement says 100.
    QVERIFY(storeVoucher(f, {"B", "B2", QDate(2025, 1, 20), {directedLine("454", "384", 100, false)}, {}, false, false, 0, 100}));
    QVERIFY(check());
}

void TestListEngine::cashOpening_data()
{
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<QString>("firstCurrency");
    QTest::addColumn<qint64>("opening");
    QTest::addColumn<QString>("currency");
    // Opening journal 1000 on the cash account; before the period 300 in, 50 out.
    QTest::newRow("forint part") << false << "" << qint64(1250) << "HUF";
    QTest::newRow("currency of the first voucher") << false << "EUR" << qint64(1250) << "EUR";
    // The foreign-currency part sums the currency amounts: 10 opened; a forint line's currency
    // amount is its forint amount, so 300 in and 50 out move it by 250.
    QTest::newRow("foreign-currency part") << true << "" << qint64(260) << "HUF";
}

void TestListEngine::cashOpening()
{
    QFETCH(bool, foreign);
    QFETCH(QString, firstCurrency);
    QFETCH(qint64, opening);
    QFETCH(QString, currency);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeVoucher(f, {"NY", "NY1", QDate(2025, 1, 1), {postingLine("381", "491", 1000, QStringLiteral("EUR"), 10)}}));
    QVERIFY(storeVoucher(f, {"P", "P1", QDate(2025, 1, 5), {postingLine("381", "911", 300)}, {}, false, true}));
    QVERIFY(storeVoucher(f, {"P", "P2", QDate(2025, 1, 6), {postingLine("521", "381", 50)}, {}, false, false}));
    // Neither a reversed voucher nor one of the period counts.
    QVERIFY(storeVoucher(f, {"P", "P3", QDate(2025, 1, 7), {postingLine("381", "911", 999)}, {}, true, true}));
    QVERIFY(storeVoucher(f, {"P", "P4", QDate(2025, 2, 2), {postingLine("381", "911", 777)}, {}, false, true}));
    TListaData d;
    d.ListKind = KindCashList;
    d.Penztar.EV = 2025;
    d.Penztar.NAPLOJEL = QString();
    d.Penztar.BDATUM1 = QDate(2025, 2, 1);
    d.Penztar.BDATUM2 = QDate(2025, 2, 28);
    d.Penztar.SZAMLASZAM1 = 381;
    const TListQueries q = BuildListQueries(d);
    d.Penztar.NAPLOJEL = QStringLiteral("P");   // the journal's currency when no voucher gives one
    // The cash desk is account 381: a line debiting it brings money in, one crediting it takes
    // money out.
    const TCashOpening o = ComputeCashOpening(d.Penztar, q, f.db(), firstCurrency, foreign,
                                              [](const QString &account) { return account.trimmed() == u"381"; });
    QCOMPARE(o.opening.units(), Money::fromInt(opening).units());
    QCOMPARE(o.currency, currency);
}

QTEST_GUILESS_MAIN(TestListEngine)
#include "tst_listengine.moc"
