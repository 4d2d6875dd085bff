// The header values and section switches of a list run: the common part (company, made date,
// print mode) and the filter description of each kind, with the switches a template opens its
// sections by.
#include "reports/headervariables.h"
#include "reports/listkinds.h"

#include <QtTest>

#include <functional>

using namespace reports;

using Setup = std::function<void(TListaData &, THeaderContext &)>;
Q_DECLARE_METATYPE(Setup)

class TestHeaderVariables : public QObject {
    Q_OBJECT

private slots:
    void madeDate_data();
    void madeDate();
    void kinds_data();
    void kinds();
};

void TestHeaderVariables::madeDate_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<int>("datumozo");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("value");
    QTest::newRow("today") << "" << 0 << "#VANKESZULT#=1" << "#KESZULTDATUM#=2026. 03. 05. 14:05:09";
    QTest::newRow("no date setting") << "" << 1 << "#VANKESZULT#=0" << "#KESZULTDATUM#=2026. 03. 05. 14:05:09";
    QTest::newRow("fixed list date") << "" << 2 << "#VANKESZULT#=1" << "#KESZULTDATUM#=2025. 12. 31.";
    QTest::newRow("given text") << "2025. 01. 02." << 1 << "#VANKESZULT#=1" << "#KESZULTDATUM#=2025. 01. 02.";
    QTest::newRow("dash switches it off") << "-" << 0 << "#VANKESZULT#=0" << "#KESZULTDATUM#=";
}

void TestHeaderVariables::madeDate()
{
    QFETCH(QString, made);
    QFETCH(int, datumozo);
    QFETCH(QString, section);
    QFETCH(QString, value);
    TListaData d;
    d.ListKind = KindPartners;
    d.CompanyName = QStringLiteral("Minta Kft.");
    d.MadeDateText = made;
    THeaderContext c;
    c.Datumozo = datumozo;
    c.ListaDatum = QDate(2025, 12, 31);
    c.Now = QDateTime(QDate(2026, 3, 5), QTime(14, 5, 9));
    c.GraphicMode = false;
    const THeaderVariables v = FillHeaderVariables(d, c);
    QCOMPARE(v.HeaderValues.first(), QStringLiteral("#CEGNEV#=Minta Kft."));
    QVERIFY(v.HeaderValues.contains(value));
    QVERIFY(v.SectionSwitches.contains(section));
    QVERIFY(v.SectionSwitches.contains(QStringLiteral("#SZOVEGESNYOMTATAS#=1")));
    QVERIFY(v.SectionSwitches.contains(QStringLiteral("#GRAFIKUSNYOMTATAS#=0")));
}

void TestHeaderVariables::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("values");    // header values expected among the kind's own
    QTest::addColumn<QStringList>("switches");  // the kind's switches, exactly and in order
    QTest::addColumn<int>("layout");

    QTest::newRow("chart: lower bound only") << 1 << Setup([](TListaData &d, THeaderContext &) {
        d.Szamlatukor.EV = 2025; d.Szamlatukor.SZAMLASZAM1 = 3; })
        << QStringList{"#SZURO_SZAMLAK#=3 - ", "#EVSZAM#=2025."}
        << QStringList{"#SZURES#=1", "#SZURES1#=1", "#SZURES3#=0", "#SZURES4#=0"} << 1;
    QTest::newRow("chart: new page per class only") << 1 << Setup([](TListaData &d, THeaderContext &) {
        d.Szamlatukor.SZAMLAOSZTALYONKENTUJLAP = true; d.Szamlatukor.MEGNEVEZES2 = d.Szamlatukor.MEGNEVEZES3 = true; })
        << QStringList{"#EVSZAM#=0."}
        << QStringList{"#SZURES#=1", "#SZURES2#=1", "#SZURES3#=1", "#SZURES4#=1"} << 1;
    QTest::newRow("events: text in quotes") << 2 << Setup([](TListaData &d, THeaderContext &) { d.Esemeny.SZOVEG = "Bér"; })
        << QStringList{"#SZURO_SZOVEG#=\"Bér\""} << QStringList{"#SZURES#=1", "#SZURES2#=1"} << 1;
    QTest::newRow("partners: every filter, landscape") << 4 << Setup([](TListaData &d, THeaderContext &) {
        auto &p = d.Partner; p.PARTNERKOD = "AB"; p.NEV = "Kov"; p.JELLEG = 2; p.JELLEGSZOVEG = "Vevő"; p.FIZIDO = 8;
        p.FIZMOD = 0; p.FIZMODSZOVEG = "Átutalás"; p.TOBBTH = true; d.PageLayout = 4; })
        << QStringList{"#SZURO_PARTNER#=AB", "#SZURO_NEV#=Kov", "#SZURO_JELLEG#=Vevő", "#SZURO_FIZIDO#=8", "#SZURO_FIZMOD#=Átutalás"}
        << QStringList{"#SZURES#=1", "#SZURES1#=1", "#SZURES2#=1", "#SZURES3#=1", "#SZURES4#=1", "#SZURES5#=1",
                       "#SZURES6#=1", "#FEKVOLISTA#=1"} << 4;
    QTest::newRow("partners: none") << 4 << Setup([](TListaData &, THeaderContext &) {}) << QStringList{}
        << QStringList{"#ALLOLISTA#=1"} << 1;
    QTest::newRow("currencies: upper date only") << 5 << Setup([](TListaData &d, THeaderContext &) { d.Deviza.DATUM2 = QDate(2025, 1, 31); })
        << QStringList{"#SZURO_DATUM#= - 2025. 01. 31."}
        << QStringList{"#SZURES#=1", "#SZURES2#=1"} << 1;
    QTest::newRow("bank: foreign currency, item lines") << 7 << Setup([](TListaData &d, THeaderContext &c) {
        c.KulkerValtozat = true; d.BankLista.TETELSOROK = true; })
        << QStringList{} << QStringList{"#DEVIZAS#=1", "#ALLOLISTA#=1", "#TETELSOROK#=1"} << 1;
    QTest::newRow("ledger card: filters") << 8 << Setup([](TListaData &d, THeaderContext &) {
        auto &p = d.Karton; p.EV = 2025; p.HONAP1 = 1; p.HONAP2 = 3; p.KARTONSZAMLASZAMTIPUS = 1; p.SZAMLASZAM2 = 389;
        p.PARTNERNEV = "Minta"; p.PARTNERKOD = "M1"; p.PARTNERTH = 2; p.TDATUM1 = QDate(2025, 1, 1); })
        << QStringList{"#SZURO_EV#=2025.", "#SZURO_HONAP#=1 - 3", "#SZURO_JELLEG#=Bizonylat kontírszáma szerint",
                       "#SZURO_TDATUM#=2025. 01. 01. - ", "#SZURO_SZAMLAK#= - 389", "#SZURO_PARTNER#=Minta(M1 / 2)"}
        << QStringList{"#SZURES#=1", "#SZURES_TDATUM#=1", "#SZURES_SZAMLAK#=1", "#SZURES_PARTNER#=1", "#ALLOLISTA#=1"} << 1;
    QTest::newRow("cost-bearer analytics: totals text") << 16 << Setup([](TListaData &d, THeaderContext &) {
        auto &p = d.KtsgvAnalitika; p.MUNKASZAMINDEX1 = 1; p.MUNKASZAMINDEX2 = 4; p.OSSZESENKELL = true;
        p.MUNKASZAMINDEX3 = 1; p.MUNKASZAMINDEX4 = 2; })
        << QStringList{"#SZURO_OSSZEGZES#=Részösszeg a munkaszám 1 - 4. karakterei alapján, főösszeg a munkaszám 1 - 2. karakterei alapján"}
        << QStringList{"#SZURES#=1", "#ALLOLISTA#=1"} << 1;
    QTest::newRow("cash list: options in one text") << 10 << Setup([](TListaData &d, THeaderContext &) {
        auto &p = d.Penztar; p.EV = 2025; p.TETELEGYENLEG = p.SZOVEGSOROK = true; p.IRANY = 3; p.PENZNEM = 2;
        p.NAPLOJEL = "P"; p.NAPLONEV = "Pénztár"; p.BIZSZAM2 = "P9"; })
        << QStringList{"#SZURO_EV#=2025.", "#SZURO_NAPLO#=P   -   Pénztár", "#SZURO_BIZSZAM#= - P9",
                       "#SZURO_EGYEBEK#=Tételenkénti egyenleggel, szövegsorokkal", "#SZURO_IRANY#=Bevétel, kiadás",
                       "#SZURO_PENZNEM#=Valuta"}
        << QStringList{"#SZURES#=1", "#ALLOLISTA#=1", "#SZURES_NAPLO#=1", "#SZURES_BIZSZAM#=1", "#KETSOROS#=1",
                       "#SZURES_TETELEGYENLEG#=1", "#SZURES_SZOVEGSOROKKAL#=1", "#SZURES_EGYEBEK#=1"} << 1;
    QTest::newRow("cash report: attachment totals alone") << 11 << Setup([](TListaData &d, THeaderContext &) {
        d.Penztar.MELLEKLETOSSZEGZES = true; d.Penztar.IRANY = 1; d.Penztar.PENZNEM = 1; })
        << QStringList{"#SZURO_EGYEBEK#=Bizonylatok összegzésével", "#SZURO_IRANY#=Bevétel", "#SZURO_PENZNEM#=Forint"}
        << QStringList{"#SZURES#=1", "#ALLOLISTA#=1", "#OSSZESITES#=1", "#SZURES_EGYEBEK#=1"} << 1;
    QTest::newRow("register: year 0") << 12 << Setup([](TListaData &d, THeaderContext &) {
        d.EgyeztetBizonylat.EV = 0; d.EgyeztetBizonylat.AUTOBIZONYLAT = false; })
        << QStringList{"#SZURO_BIZJELLEG#=Kézi bizonylatok"} << QStringList{"#SZURES#=1", "#SZURES_BIZJELLEG#=1", "#ALLOLISTA#=1"} << 1;
    QTest::newRow("trial balance: texts of its language, landscape") << 13 << Setup([](TListaData &d, THeaderContext &c) {
        auto &p = d.FokonyviKivonat; p.SZAMLASZAM2 = "49"; p.KIVONATMOD = 2; p.NYITOT = p.CSAKFORGALOM = true;
        p.FEKVOA4 = true; p.DEVIZANEM = "HUF"; p.DEVIZANEV = "Forint";
        c.ListText = [](const QString &code) {
            return code == u"##0018##" ? QStringLiteral("Havi göngyölítés")
                   : code == u"##0009##" ? QStringLiteral("Nyitó tételekkel")
                   : code == u"##0011##" ? QStringLiteral("Csak Forgalmas számlák") : code;
        }; })
        << QStringList{"#SZURO_DEVIZA#=HUF - Forint", "#SZURO_HONAP#=0 - 13", "#SZURO_MOD#=Havi göngyölítés",
                       "#SZURO_SZAMLAK#= - 49", "#SZURO_CB1#=Nyitó tételekkel, csak forgalmas számlák"}
        << QStringList{"#SZURES#=1", "#SZURES_SZAMLAK#=1", "#SZURES_CB1#=1", "#FEKVOLISTA#=1"} << 4;
    QTest::newRow("customer analytics: account of customers") << 14 << Setup([](TListaData &d, THeaderContext &c) {
        d.VSZAnalitika.EV = 2025; d.VSZAnalitika.SZAMLASZAM_A = 311; d.VSZAnalitika.TIPUS = 2;
        c.AnalyticsAccountName = "Belföldi követelések"; c.AnalyticsAccountKind = 1; })
        << QStringList{"#FOCIM#=Vevő analitika", "#SZURO_SZAMLAK#=311 - Belföldi követelések",
                       "#SZURO_TIPUS#=Bizonylat összegsoros"}
        << QStringList{"#SZURES#=1", "#SZURES_SZAMLAK#=1", "#SZURES_EGYEB#=0", "#ALLOLISTA#=1"} << 1;
    QTest::newRow("customer analytics: unknown account") << 14 << Setup([](TListaData &d, THeaderContext &) {
        d.VSZAnalitika.SZAMLASZAM_A = 999; })
        << QStringList{"#FOCIM#=Vevő/szállító analitika", "#SZURO_SZAMLAK#=999 - "}
        << QStringList{"#SZURES#=1", "#SZURES_SZAMLAK#=1", "#SZURES_EGYEB#=0", "#ALLOLISTA#=1"} << 1;
    QTest::newRow("VAT list: final self-revision") << 15 << Setup([](TListaData &d, THeaderContext &) {
        auto &p = d.AFALista; p.ISZAK_TOL = QDate(2025, 1, 1); p.ISZAK_IG = QDate(2025, 3, 31); p.BEVTIP = 1; p.BEV = 1; })
        << QStringList{"#CIM#=Áfa-analitika", "#TOLIG#=2025. 01. 01. - 2025. 03. 31.", "#ALCIM#=Végleges (áfa zárás) - önrevízió"}
        << QStringList{} << 1;
    QTest::newRow("VAT rows of 2004, after May") << 21 << Setup([](TListaData &d, THeaderContext &) {
        d.AFATipus = {2004, 0, 510, 1}; })
        << QStringList{"#SZURO_TIPUSOK#= - 510", "#EVSZAM#=2004"}
        << QStringList{"#SZURES_TIPUSOK#=1", "#_AFATIPUSOK#=0", "#_AFASOROK#=1", "#SZURES_AFA2004TIP0#=0", "#SZURES_AFA2004TIP1#=1"} << 1;
    QTest::newRow("EU purchases by VAT date") << 23 << Setup([](TListaData &d, THeaderContext &) {
        auto &p = d.AFALista; p.EV = 2025; p.ISZAKTIP = 1; p.ISZAK_TOL = QDate(2025, 1, 1); p.ISZAK_IG = QDate(2025, 3, 31); })
        << QStringList{"#FOCIM#=0461 - Közösségi termékbeszerzések analitika", "#SZUROSZOVEG_DATUM#=ÁFA dátum:",
                       "#SZURO_DATUM#=2025. 01. 01. - 2025. 03. 31.", "#TERMEKIZESZOVEG#=Termékbeszerzés ÁFA nélkül"}
        << QStringList{"#SZURES#=1", "#MEGJEGYZESSEL#=0"} << 1;
}

void TestHeaderVariables::kinds()
{
    QFETCH(int, kind);
    QFETCH(Setup, setup);
    QFETCH(QStringList, values);
    QFETCH(QStringList, switches);
    QFETCH(int, layout);
    TListaData d;
    d.ListKind = kind;
    d.MadeDateText = QStringLiteral("-");
    THeaderContext c;
    setup(d, c);
    const THeaderVariables v = FillHeaderVariables(d, c);
    // The common part: four company values, the made date, then the print-mode switches.
    const QStringList own = v.SectionSwitches.mid(3);
    QCOMPARE(own, switches);
    for (const QString &value : values) QVERIFY2(v.HeaderValues.contains(value), qPrintable(value + u'\n' + v.HeaderValues.join(u'\n')));
    QCOMPARE(v.PageLayout, layout);
}

QTEST_GUILESS_MAIN(TestHeaderVariables)
#include "tst_headervariables.moc"
