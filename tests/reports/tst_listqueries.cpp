// The query builders of every list kind: the SQL and its bound values for each kind's main
// filter combinations (golden files under fixtures/golden, rewritten when MV_UPDATE_GOLDEN
// is set), and the queries run on a company, where typed quotes, "%" and "_" only ever match
// themselves and account bounds compare as text.
#include "reports/listfilterlogic.h"
#include "reports/listkinds.h"
#include "reports/listqueries.h"
#include "reports/reportsql.h"
#include "shell/appcontext.h"
#include "data/storage/query.h"
#include "companyfixture.h"
#include "testdataroot.h"
#include "reportfixture.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <limits>
#include <map>
#include <tuple>

using namespace reports;

namespace {

const QDate Jan1(2025, 1, 1), Mar31(2025, 3, 31), Dec31(2025, 12, 31);

// The filter cases of the golden files: name, the kind and how the record is filled.
const std::map<QString, std::pair<int, std::function<void(TListaData &)>>> &cases()
{
    static const std::map<QString, std::pair<int, std::function<void(TListaData &)>>> all{
        {"k01_all", {1, [](TListaData &d) { d.Szamlatukor.EV = 2025; }}},
        {"k01_range", {1, [](TListaData &d) { d.Szamlatukor.EV = 2025; d.Szamlatukor.SZAMLASZAM1 = 3; d.Szamlatukor.SZAMLASZAM2 = 39; }}},
        {"k02_none", {2, [](TListaData &) {}}},
        {"k02_filters", {2, [](TListaData &d) { d.Esemeny = {"a'b", "z", "50%_x"}; }}},
        {"k03_pattern", {3, [](TListaData &d) { d.Koltsegviselo = {"K*", "it's"}; }}},
        {"k04_default", {4, [](TListaData &) {}}},
        {"k04_filters", {4, [](TListaData &d) {
             d.Partner.PARTNERKOD = "AB"; d.Partner.NEV = "o'br%"; d.Partner.JELLEG = 1; d.Partner.FIZIDO = 8;
             d.Partner.FIZMOD = 2; d.Partner.TOBBTH = true; d.Partner.SORREND = 1; }}},
        {"k05_upperdate", {5, [](TListaData &d) { d.Deviza.DATUM2 = Mar31; }}},
        {"k05_all", {5, [](TListaData &d) { d.Deviza = {"E?R", Jan1, Mar31}; }}},
        {"k06_default", {6, [](TListaData &d) { d.BizonylatLista.EV = 2025; }}},
        {"k06_filters", {6, [](TListaData &d) {
             auto &p = d.BizonylatLista; p.EV = 2025; p.BDATUM1 = Jan1; p.BDATUM2 = Mar31; p.NAPLOJEL = "V*";
             p.BIZSZAM1 = "A'1"; p.BIZSZAM2 = "A9"; p.EBIZSZAM2 = "X%"; p.SORREND = 2; p.FEKVOA4 = true; }}},
        {"k07_pending", {7, [](TListaData &d) { d.BankLista.EV = 2025; d.BankLista.NAPLOJEL = "B"; d.BankLista.FUGGOK = true; d.BankLista.SORREND = 1; }}},
        {"k08_chart", {8, [](TListaData &d) { d.Karton.EV = 2025; d.Karton.SZAMLASZAM2 = 389; d.Karton.TDATUM1 = Jan1; d.Karton.TDATUM2 = Dec31; }}},
        {"k08_posting", {8, [](TListaData &d) {
             auto &p = d.Karton; p.EV = 2025; p.KARTONSZAMLASZAMTIPUS = 1; p.SZAMLASZAM1 = 311; p.SZAMLASZAM2 = 319;
             p.NYITONAPLO = true; p.HONAP1 = 0; p.HONAP2 = 0; p.PARTNERNEV = "Kft_%"; p.RDATUM2 = Dec31;
             p.BIZSZAM1 = "1*"; p.MUNKASZAM1 = "M1"; p.RENDEZETTSEG = 2; }}},
        {"k09_default", {9, [](TListaData &d) { d.Naplo.EV = 2025; }}},
        {"k09_partner", {9, [](TListaData &d) {
             auto &p = d.Naplo; p.EV = 2025; p.PARTNERKOD = "P1"; p.PARTNERTH = 2; p.ZARONAPLO = true; p.HONAP1 = 1;
             p.HONAP2 = 12; p.TDATUM1 = Jan1; p.SZAMLASZAM1 = 5; p.RENDEZETTSEG = 5; }}},
        {"k10_default", {10, [](TListaData &d) { d.Penztar.EV = 2025; d.Penztar.BDATUM1 = Jan1; d.Penztar.BDATUM2 = Mar31; }}},
        {"k10_account", {10, [](TListaData &d) {
             auto &p = d.Penztar; p.EV = 2025; p.BDATUM1 = Jan1; p.BDATUM2 = Mar31; p.SZAMLASZAM2 = 381; p.IRANY = 1;
             p.NAPLOJEL = "P"; p.SORREND = 3; }}},
        {"k11_default", {11, [](TListaData &d) {
             auto &p = d.Penztar; p.EV = 2025; p.BDATUM1 = Jan1; p.BDATUM2 = Mar31; p.SZAMLASZAM1 = 381; p.SZAMLASZAM2 = 381; p.IRANY = 2; }}},
        {"k12_default", {12, [](TListaData &d) { d.EgyeztetBizonylat.EV = 2025; }}},
        {"k12_filters", {12, [](TListaData &d) {
             auto &p = d.EgyeztetBizonylat; p.EV = 0; p.NAPLOJEL = "SZ'"; p.BIZSZAM1 = "1*"; p.BIZSZAM2 = "9?";
             p.KEZIBIZONYLAT = false; p.AUTOBIZONYLAT = true; p.STORNOK = 1; p.MDATUM1 = Jan1; p.SORREND = 5; }}},
        {"k13_classes", {13, [](TListaData &d) { d.FokonyviKivonat.EV = 2025; d.FokonyviKivonat.CSAKSZAMLAOSZTALYOK = true; d.FokonyviKivonat.SZAMLATUKORMEGNEVEZES = 2; }}},
        {"k14_default", {14, [](TListaData &d) { d.VSZAnalitika.EV = 2025; d.VSZAnalitika.SZAMLASZAM_A = 311; }}},
        {"k14_partner", {14, [](TListaData &d) {
             auto &p = d.VSZAnalitika; p.EV = 2025; p.SZAMLASZAM_A = 454; p.PARTNERKOD = "P'1"; p.PARTNERTH = 1;
             p.FIZETESMOD = 1; p.EDATUM2 = Mar31; p.RENDEZETTSEG = 4; d.ListMode = 2; }}},
        {"k15_vatdate", {15, [](TListaData &d) {
             auto &p = d.AFALista; p.EV = 2025; p.ISZAKTIP = 1; p.ISZAK_TOL = Jan1; p.ISZAK_IG = Mar31; p.NAPLOJEL = "V"; }}},
        {"k16_default", {16, [](TListaData &d) { d.KtsgvAnalitika.EV = 2025; }}},
        {"k16_empties", {16, [](TListaData &d) {
             auto &p = d.KtsgvAnalitika; p.EV = 2025; p.URESEKETIS = true; p.MUNKASZAM2 = "Z"; p.PARTNERNEV = "A'B";
             p.RENDEZETTSEG = 2; }}},
        {"k19_default", {19, [](TListaData &d) { d.VSZAnalitika.EV = 2025; d.VSZAnalitika.SZAMLASZAM_A = 454; d.VSZAnalitika.RENDEZETTSEG = 3; }}},
        {"k20_era", {20, [](TListaData &d) { d.AFATipus = {2025, 100, 200, 1}; }}},
        {"k21_rows", {21, [](TListaData &d) { d.AFATipus = {2025, 0, 0, 1}; }}},
        {"k22_sales", {22, [](TListaData &d) { auto &p = d.AFALista; p.EV = 2025; p.ISZAK_TOL = Jan1; p.ISZAK_IG = Mar31; }}},
        {"k23_purchases", {23, [](TListaData &d) {
             auto &p = d.AFALista; p.EV = 2025; p.ISZAKTIP = 2; p.SORREND = 1; }}},
    };
    return all;
}

TListaData caseData(const QString &name)
{
    TListaData d;
    const auto &c = cases().at(name);
    d.ListKind = c.first;
    c.second(d);
    return d;
}

QString bindText(const QVariant &v)
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
}

// The queries of a case as the golden file holds them: each non-empty query, its SQL and its
// bound values, one per line.
QString goldenText(const TListQueries &q)
{
    QString out;
    auto add = [&](const char *name, const TSqlText &s) {
        if (s.isEmpty()) return;
        out += QStringLiteral("== %1 ==\n%2\n").arg(QString::fromLatin1(name), s.sql);
        for (const QVariant &v : s.binds) out += QStringLiteral("-- ") + bindText(v) + u'\n';
    };
    add("Main", q.Main);
    add("Lista2", q.Lista2);
    add("Lista3", q.Lista3);
    add("Lista4", q.Lista4);
    add("CashOpening", q.CashOpening);
    add("CashPrior", q.CashPrior);
    out += QStringLiteral("== PageLayout %1 ==\n").arg(q.PageLayout);
    return out;
}

QString goldenPath(const QString &name) { return QStringLiteral(MV_FIXTURES_DIR "/golden/") + name + QStringLiteral(".sql"); }

int placeholders(const QString &sql) { return int(sql.count(u'?')); }

// The rows of a list's main statement on the fixture's company, each as `row` tells it; the
// statement's error alone when it does not run.
QStringList mainRows(VoucherFixture &f, const TListaData &d, const std::function<QString(mvdata::Query &)> &row)
{
    const TListQueries q = BuildListQueries(d);
    mvdata::Query run(&f.db());
    run.setSql(q.Main.sql, q.Main.binds);
    if (!run.open()) return {QStringLiteral("error: ") + run.errorText()};
    QStringList got;
    for (bool ok = run.first(); ok && !run.eof(); ok = run.next()) got << row(run);
    return got;
}

// A VAT line in a currency at 400 forints a unit, its currency amounts in whole units.
TBizonylatAFARecord currencyVatLine(qint64 gross, qint64 net, qint64 vat)
{
    TBizonylatAFARecord l = vatLine(gross * 400, net * 400, vat * 400);
    l.DEVBRUTTO = Money::fromInt(gross);
    l.DEVNETTO = Money::fromInt(net);
    l.DEVAFAOSSZ = Money::fromInt(vat);
    return l;
}

// A reconciliation list row as "journal/number <column> gross net VAT" of its currency sums.
QString registerSums(mvdata::Query &run, const QString &column)
{
    return QStringLiteral("%1/%2 %3 %4 %5 %6")
        .arg(run.value(QStringLiteral("NAPLOJEL")).toString(), run.value(QStringLiteral("BIZONYSZAM")).toString(),
             run.value(column).toString())
        .arg(Money::fromUnits(run.value(QStringLiteral("DEVBRUTTO")).toLongLong()).wholePart())
        .arg(Money::fromUnits(run.value(QStringLiteral("DEVNETTO")).toLongLong()).wholePart())
        .arg(Money::fromUnits(run.value(QStringLiteral("DEVAFAOSSZ")).toLongLong()).wholePart());
}

} // namespace

class TestListQueries : public QObject {
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void filterCondition_data();
    void filterCondition();
    void roundToThousands_data();
    void roundToThousands();
    void everyKindRunsOnCompany();
    void typedTextNeverWidens_data();
    void typedTextNeverWidens();
    void pickedPartnerSelectsItsOwnLines_data();
    void pickedPartnerSelectsItsOwnLines();
    void accountBoundsCompareAsText();
    void voucherKinds();
    void voucherListsReadInTheirOrder_data();
    void voucherListsReadInTheirOrder();
    void registerFirstScreenStepsLittle_data();
    void registerFirstScreenStepsLittle();
    void registerGivesOneRowPerVoucher();
    void registerAgreesWithTheGroupedStatement();
};

void TestListQueries::golden_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &[name, c] : cases()) QTest::newRow(qPrintable(name)) << name;
}

void TestListQueries::golden()
{
    QFETCH(QString, name);
    // The EU listings take their rows from the shipped year rules (2025: 01 for the sales,
    // 06 07 08 for the acquisitions).
    std::optional<TestDataRoot> root;
    std::optional<AppContextScope> scope;
    if (name.startsWith(u"k22") || name.startsWith(u"k23")) {
        root.emplace();
        scope.emplace(root->path());
    }
    const TListQueries q = BuildListQueries(caseData(name));
    const QString got = goldenText(q);
    // Every value bound: as many "?" as values, and no text of the record in the SQL.
    for (const TSqlText *s : {&q.Main, &q.Lista2, &q.Lista3, &q.Lista4, &q.CashOpening, &q.CashPrior})
        QCOMPARE(placeholders(s->sql), s->binds.size());
    QFile f(goldenPath(name));
    if (qEnvironmentVariableIsSet("MV_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(got.toUtf8());
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QCOMPARE(got, QString::fromUtf8(f.readAll()));
}

void TestListQueries::filterCondition_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("bound");
    QTest::newRow("equal") << "AB" << 0 << "C=?" << "AB";
    QTest::newRow("quote") << "O'B" << 0 << "C=?" << "O'B";
    QTest::newRow("pattern") << "A*" << 0 << "C LIKE ? ESCAPE '\\'" << "A%";
    QTest::newRow("one char, percent kept") << "5%?" << 1 << "C LIKE ? ESCAPE '\\'" << "5\\%_";
    QTest::newRow("from") << "A" << 1 << "C>=?" << "A";
    QTest::newRow("to") << "Z" << 2 << "C<=?" << "Z";
    QTest::newRow("from never a pattern") << "A*" << 3 << "C>=?" << "A*";
    QTest::newRow("to never a pattern") << "Z?" << 4 << "C<=?" << "Z?";
    QTest::newRow("negative as 0") << "A*" << -1 << "C LIKE ? ESCAPE '\\'" << "A%";
    QTest::newRow("other mode") << "A*" << 9 << "C=?" << "A*";
}

void TestListQueries::filterCondition()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(QString, sql);
    QFETCH(QString, bound);
    const TSqlText q = BuildFilterCondition(QStringLiteral("C"), value, mode);
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.binds, QVariantList{bound});
}

void TestListQueries::roundToThousands_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("1500") << qint64(1500) << qint64(2);
    QTest::newRow("1499") << qint64(1499) << qint64(1);
    QTest::newRow("-1500") << qint64(-1500) << qint64(-2);
    QTest::newRow("500") << qint64(500) << qint64(1);
    QTest::newRow("-499") << qint64(-499) << qint64(0);
    QTest::newRow("huge") << qint64(9223372036854775807LL) << qint64(9223372036854776LL);
}

void TestListQueries::roundToThousands()
{
    QFETCH(qint64, n);
    QFETCH(qint64, expected);
    QCOMPARE(RoundToThousands(n), expected);
}

// Every query of every case prepares and runs on the template company: every table and column
// the builders name exists.
void TestListQueries::everyKindRunsOnCompany()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    for (const auto &[name, c] : cases()) {
        const TListQueries q = BuildListQueries(caseData(name));
        QVERIFY2(!q.Main.isEmpty(), qPrintable(name));
        for (const TSqlText *s : {&q.Main, &q.Lista2, &q.Lista3, &q.Lista4, &q.CashOpening, &q.CashPrior}) {
            if (s->isEmpty()) continue;
            mvdata::Query run(&f.db());
            run.setSql(s->sql, s->binds);
            QVERIFY2(run.open(), qPrintable(name + QStringLiteral(": ") + run.errorText() + u'\n' + s->sql));
        }
    }
    for (int kind : {0, 17, 18}) {
        TListaData d;
        d.ListKind = kind;
        QVERIFY(BuildListQueries(d).Main.isEmpty());
    }
}

void TestListQueries::typedTextNeverWidens_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // Partners: names by prefix, codes by prefix.
    QTest::newRow("name with quote") << 4 << "O'Br" << QStringList{"P3"};
    QTest::newRow("name with percent") << 4 << "100%" << QStringList{"P1"};
    QTest::newRow("name with underscore") << 4 << "A_B" << QStringList{"P4"};
    QTest::newRow("name pattern") << 4 << "*Kft" << QStringList{"P1", "P2"};
    QTest::newRow("name any case") << 4 << "o'br" << QStringList{"P3"};
    QTest::newRow("name unknown") << 4 << "Nincs ilyen" << QStringList{};
    // Cost bearers: the code exact unless a pattern was typed.
    QTest::newRow("cost bearer exact") << 3 << "K_1" << QStringList{"K_1"};
    QTest::newRow("cost bearer percent") << 3 << "K%" << QStringList{"K%"};
    QTest::newRow("cost bearer pattern") << 3 << "K*" << QStringList{"K%", "KX1", "K_1"};
}

void TestListQueries::typedTextNeverWidens()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    VoucherFixture f;
    QVERIFY(f.opened);
    for (const auto &[code, name] : std::initializer_list<std::pair<const char *, const char *>>{
             {"P1", "100% Kft"}, {"P2", "1000 Kft"}, {"P3", "O'Brien Bt."}, {"P4", "A_B Zrt."}, {"P5", "AXB Zrt."}})
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", code}, {"TELEPHELY", 0}, {"NEV", name}}));
    for (const char *code : {"K%", "K_1", "KX1"})
        QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", code}, {"SZOVEG", "x"}}));

    TListaData d;
    d.ListKind = kind;
    if (kind == 4) d.Partner.NEV = typed;
    else d.Koltsegviselo.KOLTSEGVISELO = typed;
    QStringList got = mainRows(f, d, [kind](mvdata::Query &run) {
        return run.value(kind == 4 ? QStringLiteral("PARTNER") : QStringLiteral("KTSGVISELO")).toString();
    });
    got.sort();
    QCOMPARE(got, expected);
}

// A partner picked on the ledger card or the journal list selects its own lines: V1 "Vevő 1 Bt."
// is not S3 "Vevő 1 Bt. Szeged" (a name that starts with V1's), and two partners named "Azonos
// Kft." (A1, A2) stay apart; the first site of each is 0. Each partner has one voucher, so
// each pick lists exactly that voucher; the typed name alone keeps its prefix or exact match.
void TestListQueries::pickedPartnerSelectsItsOwnLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    for (int kind : {int(KindLedgerCard), int(KindJournal)}) {
        const QString k = kind == KindLedgerCard ? QStringLiteral("card") : QStringLiteral("journal");
        QTest::addRow("%s, V1 picked", qPrintable(k)) << kind << "V1" << "Vevő 1 Bt." << QStringList{"VV1"};
        QTest::addRow("%s, S3 picked", qPrintable(k)) << kind << "S3" << "Vevő 1 Bt. Szeged" << QStringList{"VS3"};
        QTest::addRow("%s, A1 picked", qPrintable(k)) << kind << "A1" << "Azonos Kft." << QStringList{"VA1"};
        QTest::addRow("%s, A2 picked", qPrintable(k)) << kind << "A2" << "Azonos Kft." << QStringList{"VA2"};
    }
    // Typed, not picked: the card takes the name as a prefix, the journal list the exact name.
    QTest::newRow("card, name typed") << int(KindLedgerCard) << "" << "Vevő 1 Bt." << QStringList{"VS3", "VV1"};
    QTest::newRow("journal, name typed") << int(KindJournal) << "" << "Vevő 1 Bt." << QStringList{"VV1"};
}

void TestListQueries::pickedPartnerSelectsItsOwnLines()
{
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    VoucherFixture f;
    QVERIFY(f.opened);
    for (const auto &[c, n] : std::initializer_list<std::pair<const char *, const char *>>{
             {"V1", "Vevő 1 Bt."}, {"S3", "Vevő 1 Bt. Szeged"}, {"A1", "Azonos Kft."}, {"A2", "Azonos Kft."}}) {
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", c}, {"TELEPHELY", 0}, {"NEV", QString::fromUtf8(n)}}));
        TBizonylatTetelRecord line = postingLine("311", "911", 100);
        line.PARTNER = QString::fromLatin1(c);
        line.TELEPHELY = 0;
        QVERIFY(storeVoucher(f, {"V", QStringLiteral("V") + QLatin1String(c), QDate(2025, 3, 1), {line}, {}, false}));
    }
    TListaData d;
    d.ListKind = kind;
    TNaploListaParameter &p = kind == KindLedgerCard ? d.Karton : d.Naplo;
    p.EV = 2025;
    p.PARTNERKOD = code;
    p.PARTNERTH = 0;
    p.PARTNERNEV = name;
    const TListQueries q = BuildListQueries(d);
    mvdata::Query run(&f.db());
    run.setSql(q.Main.sql, q.Main.binds);
    QVERIFY2(run.open(), qPrintable(run.errorText()));
    QSet<QString> got;
    for (bool ok = run.first(); ok && !run.eof(); ok = run.next()) got << run.value(QStringLiteral("BIZONYSZAM")).toString();
    QStringList sorted(got.begin(), got.end());
    sorted.sort();
    QCOMPARE(sorted, expected);
}

// Account bounds are texts: "311" admits "3111", and the upper bound "39" admits "389".
void TestListQueries::accountBoundsCompareAsText()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    d.ListKind = KindChartOfAccounts;
    d.Szamlatukor.EV = 2025;
    d.Szamlatukor.SZAMLASZAM1 = 311;
    d.Szamlatukor.SZAMLASZAM2 = 39;
    const TListQueries q = BuildListQueries(d);
    mvdata::Query run(&f.db());
    run.setSql(q.Main.sql, q.Main.binds);
    QVERIFY(run.open());
    QStringList got;
    for (bool ok = run.first(); ok && !run.eof(); ok = run.next()) got << run.value(QStringLiteral("SZAMLASZAM")).toString();
    QVERIFY(!got.isEmpty());
    for (const QString &a : got) QVERIFY2(a >= u"311" && a <= u"39", qPrintable(a));
    QVERIFY(got.contains(QStringLiteral("3111")) || got.contains(QStringLiteral("311")));
    QVERIFY(!got.contains(QStringLiteral("31")));
}

// Vouchers on the company: the voucher list with an open upper date lists the year's
// vouchers, the ledger card lists a line under both of its accounts, the journal list skips a
// reversed voucher, and the register sums the VAT lines of a voucher into one row.
void TestListQueries::voucherKinds()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    auto store = [&](const QString &journal, const QString &number, const QDate &date,
                     const QList<TBizonylatTetelRecord> &lines, const QList<TBizonylatAFARecord> &vats = {},
                     bool storno = false) { return storeVoucher(f, {journal, number, date, lines, vats, storno}); };
    QVERIFY(store("VE", "VE1", QDate(2025, 2, 1), {postingLine("521", "3811", 100)}));
    QVERIFY(store("VE", "VE2", QDate(2025, 5, 1), {postingLine("521", "454", 50)}, {}, true));
    QVERIFY(store("V", "V1", QDate(2025, 3, 1), {postingLine("311", "911", 127)},
                  {vatLine(127, 100, 27), vatLine(254, 200, 54)}));

    auto rows = [&](const TListaData &d, const QString &column) {
        return mainRows(f, d, [&column](mvdata::Query &run) { return run.value(column).toString(); });
    };

    TListaData d;
    d.ListKind = KindVouchers;
    d.BizonylatLista.EV = 2025;
    d.BizonylatLista.BDATUM1 = QDate(2025, 2, 1);   // no upper bound: the year's end is open
    QCOMPARE(rows(d, "BIZONYSZAM"), (QStringList{"V1", "VE1", "VE2"}));
    d.BizonylatLista.BDATUM2 = QDate(2025, 3, 31);
    QCOMPARE(rows(d, "BIZONYSZAM"), (QStringList{"V1", "VE1"}));

    d = TListaData();
    d.ListKind = KindLedgerCard;
    d.Karton.EV = 2025;
    QCOMPARE(rows(d, "FOKSZLASZ"), (QStringList{"311", "3811", "521", "911"}));

    d = TListaData();
    d.ListKind = KindJournal;
    d.Naplo.EV = 2025;
    d.Naplo.NAPLOJEL = "VE";
    QCOMPARE(rows(d, "BIZONYSZAM"), QStringList{"VE1"});

    d = TListaData();
    d.ListKind = KindVoucherRegister;
    d.EgyeztetBizonylat.EV = 2025;
    d.EgyeztetBizonylat.NAPLOJEL = "V";
    QCOMPARE(rows(d, "BIZONYSZAM"), QStringList{"V1"});
    QCOMPARE(rows(d, "AFABRUTTO").size(), 1);
}

// The voucher lists (general and bank) in each of their orders walk an index of that order:
// SQLite's plan sorts nothing, so the first rows come at once and every row asks the stop,
// however large the year.
void TestListQueries::voucherListsReadInTheirOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("journal");
    for (int order : {0, 1, 2}) {
        QTest::addRow("vouchers, order %d", order) << int(KindVouchers) << order << QString();
        QTest::addRow("vouchers of V, order %d", order) << int(KindVouchers) << order << QStringLiteral("V");
    }
    for (int order : {0, 1}) QTest::addRow("bank, order %d", order) << int(KindBankVouchers) << order << QString();
    // The reconciliation list in its orders with an index (by modification date it sorts), with
    // the year's performance date range its dialog opens with.
    for (int order : {1, 3, 4, 5, 6, 7}) {
        QTest::addRow("register, order %d", order) << int(KindVoucherRegister) << order << QString();
        QTest::addRow("register of V, order %d", order) << int(KindVoucherRegister) << order << QStringLiteral("V");
    }
}

void TestListQueries::voucherListsReadInTheirOrder()
{
    QFETCH(int, kind);
    QFETCH(int, order);
    QFETCH(QString, journal);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    d.ListKind = kind;
    TBizonylatSzuroFej &head = kind == KindVouchers ? static_cast<TBizonylatSzuroFej &>(d.BizonylatLista)
                                                    : static_cast<TBizonylatSzuroFej &>(d.BankLista);
    head.EV = 2025;
    head.BDATUM1 = QDate(2025, 2, 1);
    head.BDATUM2 = QDate(2025, 3, 31);
    head.NAPLOJEL = journal;
    d.BizonylatLista.SORREND = order;
    d.BankLista.SORREND = order;
    ResetReconciliationParameters(d.EgyeztetBizonylat, 2025);
    d.EgyeztetBizonylat.NAPLOJEL = journal;
    d.EgyeztetBizonylat.SORREND = order;
    const TSqlText q = BuildListQueries(d).Main;
    auto plan = f.db().ownStatement(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql);
    QVERIFY(plan && plan->isValid());
    plan->bindAll(q.binds);
    QStringList steps;
    while (plan->step() == 1) {
        const QString step = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan->handle(), 3)));
        // The rows of one value of the order's first column sorted among themselves as they come
        // (a journal picked within an index of a date) still stream: the first rows come at once.
        if (!step.contains(QLatin1String("RIGHT PART OF ORDER BY"))) steps << step;
    }
    plan->reset();
    QVERIFY2(!steps.join(u'\n').contains(QLatin1String("TEMP B-TREE")), qPrintable(steps.join(u'\n')));
}

// The reconciliation list as its dialog opens it (the year's performance dates) over a year of
// 3,000 vouchers: the work SQLite does before the first screen of 45 rows (its virtual machine's
// steps) is a small part of the whole list's, 45 of 3,000 rows and what leads to them, in every
// order an index serves. By modification date the year is read and sorted before the first
// row, but only the vouchers' keys: each voucher's sums and partner are read for the rows shown,
// so the first screen still costs well under the whole list.
void TestListQueries::registerFirstScreenStepsLittle_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("share");   // of the whole list's steps, at most
    for (int order : {1, 3, 4, 5, 6, 7}) QTest::addRow("order %d", order) << order << 0.05;
    QTest::addRow("order 2") << 2 << 0.3;
}

void TestListQueries::registerFirstScreenStepsLittle()
{
    QFETCH(int, order);
    QFETCH(double, share);
    VoucherFixture f;
    QVERIFY(f.opened);
    // Dates over the year, the recording, modification and external numbers in orders of their
    // own.
    QVERIFY(f.db().exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, ROGZITES, LASTDATUM) "
        "SELECT 2025, 'V', printf('B%06d', (i * 7919) % 3001), printf('K%06d', (i * 104729) % 3001), "
        "date('2025-01-01', printf('+%d days', (i * 13) % 365)), date('2025-01-01', printf('+%d days', i % 365)), "
        "date('2025-01-01', printf('+%d days', (i * 31) % 365)), date('2025-01-01', printf('+%d days', (i * 61) % 365)) "
        "FROM n")));
    TListaData d;
    d.ListKind = KindVoucherRegister;
    ResetReconciliationParameters(d.EgyeztetBizonylat, 2025);
    d.EgyeztetBizonylat.SORREND = order;
    const TSqlText q = BuildListQueries(d).Main;
    auto steps = [&](int rows) {
        auto st = f.db().ownStatement(q.sql);
        if (!st || !st->isValid()) return -1;
        st->bindAll(q.binds);
        int read = 0;
        while (read < rows && st->step() == 1) ++read;
        const int vm = sqlite3_stmt_status(st->handle(), SQLITE_STMTSTATUS_VM_STEP, 0);
        return read == std::min(rows, 3000) ? vm : -1;
    };
    const int first = steps(45), whole = steps(std::numeric_limits<int>::max());
    QVERIFY2(first > 0 && whole > 0, qPrintable(q.sql));
    QVERIFY2(first <= share * whole, qPrintable(QStringLiteral("%1 steps before the first screen, %2 for the whole list")
                                                    .arg(first).arg(whole)));
}

// The reconciliation list: one row for each voucher with the currency amounts of its VAT lines
// summed, 0 for a voucher without any, and the name of its partner; a partner stored twice
// (older data) still gives one row, with the first stored name and the sums counted once. By
// voucher number (the default order), vouchers of one number follow by journal.
void TestListQueries::registerGivesOneRowPerVoucher()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeVoucher(f, {"VE", "A1", QDate(2025, 2, 1), {postingLine("521", "3811", 100)}}));
    QVERIFY(storeVoucher(f, {"V", "A1", QDate(2025, 3, 1), {postingLine("311", "911", 127)},
                             {currencyVatLine(127, 100, 27), currencyVatLine(254, 200, 54)}}));
    QVERIFY(storeVoucher(f, {"V", "A0", QDate(2025, 4, 1), {postingLine("311", "911", 10)}, {currencyVatLine(5, 4, 1)}}));
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET PARTNER='D1' WHERE NAPLOJEL='V' AND BIZONYSZAM='A1'")));
    for (const char *name : {"Első Kft.", "Második Kft."})
        QVERIFY(f.db().exec(QStringLiteral("INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY, NEV) VALUES ('D1', 0, ?)"),
                            {QString::fromUtf8(name)}));

    TListaData d;
    d.ListKind = KindVoucherRegister;
    d.EgyeztetBizonylat.EV = 2025;
    const QStringList got = mainRows(f, d, [](mvdata::Query &run) { return registerSums(run, QStringLiteral("NEV")); });
    // V/A1: 127 + 254 = 381 gross, 100 + 200 = 300 net, 27 + 54 = 81 VAT.
    QCOMPARE(got, (QStringList{QStringLiteral("V/A0  5 4 1"), QStringLiteral("V/A1 Első Kft. 381 300 81"),
                               QStringLiteral("VE/A1  0 0 0")}));
}

// The reconciliation list against the statement it replaced, written here as the list is
// defined: the headers joined to their VAT lines and grouped, the partner joined through a
// second reading of the header, the sums of a voucher without VAT lines read as 0, vouchers of
// one order value in their key's order (5 adds no order of its own: the grouping's key order).
// Every order, reversal and manual/generated filter, with and without the year, without a date
// range, with the year's performance dates (the dialog's default), a part of them, and recording
// and modification ranges: the same rows, the same columns, in the same order. The fixture tells them apart: vouchers in euro, dollar
// and forint with no, one and several VAT lines, one number in two journals, ties in every
// date and in the external number, reversed and generated vouchers, a voucher of another year.
void TestListQueries::registerAgreesWithTheGroupedStatement()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    const auto line = postingLine("311", "911", 100);
    struct Row { const char *journal, *number, *currency, *external, *recorded, *changed; int automatic; bool storno; };
    const Row rows[] = {
        {"V", "A1", "EUR", "K-2", "2025-03-01", "2025-05-01", 0, false},
        {"VE", "A1", "HUF", "K-1", "2025-03-01", "2025-04-01", 0, false},
        {"V", "A0", "USD", "K-2", "2025-02-01", "2025-05-01", 1, false},
        {"SZ", "B7", "EUR", "K-1", "2025-03-01", "2025-04-01", 0, true},
        {"SZ", "A1", "USD", "", "2025-01-15", "2025-05-01", 9, true},
        {"V", "C3", "HUF", "K-3", "2025-02-01", "2025-04-01", 0, false},
    };
    QVERIFY(storeVoucher(f, {"V", "A1", QDate(2025, 3, 1), {line}, {currencyVatLine(127, 100, 27), currencyVatLine(254, 200, 54)}}));
    QVERIFY(storeVoucher(f, {"VE", "A1", QDate(2025, 3, 1), {line}}));
    QVERIFY(storeVoucher(f, {"V", "A0", QDate(2025, 2, 1), {line}, {currencyVatLine(5, 4, 1)}, false, false, 0, 0, 1}));
    QVERIFY(storeVoucher(f, {"SZ", "B7", QDate(2025, 3, 1), {line}, {currencyVatLine(10, 8, 2), currencyVatLine(20, 16, 4), currencyVatLine(30, 24, 6)}}));
    QVERIFY(storeVoucher(f, {"SZ", "A1", QDate(2025, 1, 15), {line}, {currencyVatLine(1, 1, 0)}, false, false, 0, 0, 9}));
    QVERIFY(storeVoucher(f, {"V", "C3", QDate(2025, 2, 1), {line}, {vatLine(127, 100, 27)}, false, false, 0, 0, 0, QDate(2025, 3, 1)}));
    for (const Row &r : rows)
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET DEVIZANEM=?, SZAMLASZAM=?, ROGZITES=?, LASTDATUM=?, "
                                           "STORNO=?, PARTNER=? WHERE NAPLOJEL=? AND BIZONYSZAM=?"),
                            {QString::fromLatin1(r.currency), QString::fromLatin1(r.external), QString::fromLatin1(r.recorded),
                             QString::fromLatin1(r.changed), int(r.storno), QStringLiteral("D%1").arg(r.number[0]),
                             QString::fromLatin1(r.journal), QString::fromLatin1(r.number)}));
    for (const char *code : {"DA", "DB"})
        QVERIFY(f.db().exec(QStringLiteral("INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY, NEV) VALUES (?, 0, ?)"),
                            {QString::fromLatin1(code), QStringLiteral("Partner ") + QLatin1String(code)}));
    // V/C3 of the next year: the year filter leaves it out.
    for (const char *table : {"BizonylatFej", "BizonylatTetelek", "BizonylatAFAK"})
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.%1 SET EV=2026 WHERE NAPLOJEL='V' AND BIZONYSZAM='C3'").arg(QLatin1String(table))));
    // V/A1 by hand: 127 + 254 = 381 gross, 100 + 200 = 300 net, 27 + 54 = 81 VAT in euro; SZ/B7
    // 10 + 20 + 30 = 60, 8 + 16 + 24 = 48, 2 + 4 + 6 = 12; VE/A1 has no VAT line: 0, 0, 0.
    const QString columns = QStringLiteral(
        "EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, NEV, PARTNER, TELEPHELY, DEVIZANEM, STORNO, AUTOMATA, "
        "AFABRUTTO, AFANETTO, AFAOSSZEG, DEVBRUTTO, DEVNETTO, DEVAFAOSSZ, FIZETHATAR, AFADATUM, ROGZITES, LASTDATUM, "
        "MEGJEGYZ1, MEGJEGYZ2, LEZARAS, STATUSZ, LASTUSER");
    auto rowText = [&columns](mvdata::Query &run) {
        QStringList cells;
        for (const QString &c : columns.split(QStringLiteral(", "))) cells << run.value(c).toString();
        return cells.join(u'|');
    };
    // The date ranges: none; the year's performance dates; February and March of them; vouchers
    // recorded from February to March and changed in April or May.
    struct Range { QDate performed1, performed2, recorded1, recorded2, changed1, changed2; };
    const Range ranges[] = {{},
                            {QDate(2025, 1, 1), QDate(2025, 12, 31), {}, {}, {}, {}},
                            {QDate(2025, 2, 1), QDate(2025, 3, 31), {}, {}, {}, {}},
                            {{}, {}, QDate(2025, 2, 1), QDate(2025, 3, 1), QDate(2025, 4, 1), QDate(2025, 5, 31)}};
    for (int year : {2025, 0})
        for (int order = 1; order <= 7; ++order)
            for (int storno = 0; storno <= 2; ++storno)
                for (int made = 1; made <= 3; ++made)   // 1 manual, 2 generated, 3 both
                    for (const Range &range : ranges) {
                        TListaData d;
                        d.ListKind = KindVoucherRegister;
                        TEgyeztetBizonylatParameter &p = d.EgyeztetBizonylat;
                        p.EV = year;
                        p.SORREND = order;
                        p.STORNOK = storno;
                        p.KEZIBIZONYLAT = made & 1;
                        p.AUTOBIZONYLAT = made & 2;
                        p.TDATUM1 = range.performed1;
                        p.TDATUM2 = range.performed2;
                        p.RDATUM1 = range.recorded1;
                        p.RDATUM2 = range.recorded2;
                        p.MDATUM1 = range.changed1;
                        p.MDATUM2 = range.changed2;
                        const QStringList got = mainRows(f, d, rowText);

                        QString where;
                        QVariantList binds;
                        if (year > 0) {
                            where += QStringLiteral(" AND B.EV=?");
                            binds << year;
                    }
                    for (const auto &[column, from, to] : {std::tuple{"TELJESKELT", range.performed1, range.performed2},
                                                           std::tuple{"ROGZITES", range.recorded1, range.recorded2},
                                                           std::tuple{"LASTDATUM", range.changed1, range.changed2}}) {
                        if (!from.isValid()) continue;
                        where += QStringLiteral(" AND B.%1>=? AND B.%1<=?").arg(QLatin1String(column));
                        binds << from.toString(Qt::ISODate) << to.toString(Qt::ISODate);
                    }
                    if (made != 3) where += made == 2 ? QStringLiteral(" AND B.AUTOMATA<>0") : QStringLiteral(" AND B.AUTOMATA=0");
                    if (storno < 2) where += QStringLiteral(" AND B.STORNO=%1").arg(storno);
                    const char *orders[] = {"", "B.ROGZITES, ", "B.LASTDATUM, ", "B.TELJESKELT, ", "B.BIZONYKELT, ", "",
                                            "B.BIZONYSZAM, ", "B.SZAMLASZAM, "};
                    const QString by = order == 6 ? QStringLiteral("B.BIZONYSZAM, B.EV, B.NAPLOJEL")
                                                  : QLatin1String(orders[order]) + QStringLiteral("B.EV, B.NAPLOJEL, B.BIZONYSZAM");
                    mvdata::Query model(&f.db());
                    model.setSql(QStringLiteral(
                                     "SELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, B.TELJESKELT, "
                                     "COALESCE(P.NEV, '') AS NEV, COALESCE(P.PARTNER, '') AS PARTNER, B2.PART_TELEP AS TELEPHELY, "
                                     "B.DEVIZANEM, B.STORNO, B.AUTOMATA, B.AFABRUTTO, B.AFANETTO, B.AFAOSSZEG, "
                                     "COALESCE(SUM(BA.DEVBRUTTO), 0) AS DEVBRUTTO, COALESCE(SUM(BA.DEVNETTO), 0) AS DEVNETTO, "
                                     "COALESCE(SUM(BA.DEVAFAOSSZ), 0) AS DEVAFAOSSZ, B.FIZETHATAR, B.AFADATUM, B.ROGZITES, "
                                     "B.LASTDATUM, B.MEGJEGYZ1, B.MEGJEGYZ2, B.LEZARAS, B.STATUSZ, B.LASTUSER "
                                     "FROM main.BizonylatFej AS B LEFT OUTER JOIN main.BizonylatAFAK AS BA ON BA.EV=B.EV "
                                     "AND BA.NAPLOJEL=B.NAPLOJEL AND BA.BIZONYSZAM=B.BIZONYSZAM, main.BizonylatFej AS B2 "
                                     "LEFT OUTER JOIN main.PartnerTorzs AS P ON P.PARTNER=B2.PARTNER AND P.TELEPHELY=B2.PART_TELEP "
                                     "WHERE B2.EV=B.EV AND B2.NAPLOJEL=B.NAPLOJEL AND B2.BIZONYSZAM=B.BIZONYSZAM%1 "
                                     "GROUP BY B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, P.NEV, B.TELJESKELT, "
                                     "P.PARTNER, B2.PART_TELEP, B.DEVIZANEM, B.STORNO, B.AUTOMATA, B.AFABRUTTO, B.AFANETTO, "
                                     "B.AFAOSSZEG, B.FIZETHATAR, B.AFADATUM, B.ROGZITES, B.LASTDATUM, B.MEGJEGYZ1, B.MEGJEGYZ2, "
                                     "B.LEZARAS, B.STATUSZ, B.LASTUSER ORDER BY %2")
                                     .arg(where, by),
                                 binds);
                    QVERIFY2(model.open(), qPrintable(model.errorText()));
                    QStringList expected;
                    for (bool ok = model.first(); ok && !model.eof(); ok = model.next()) expected << rowText(model);
                    QVERIFY2(!expected.isEmpty() || storno == 1 || made == 2,
                             qPrintable(QStringLiteral("year %1 order %2: the fixture lists nothing").arg(year).arg(order)));
                    QVERIFY2(got == expected, qPrintable(QStringLiteral("year %1, order %2, reversed %3, made %4, range %5:\n%6\n---\n%7")
                                                             .arg(year).arg(order).arg(storno).arg(made).arg(&range - ranges)
                                                             .arg(got.join(u'\n'), expected.join(u'\n'))));
                    }
    // The hand-worked sums, as the list gives them.
    TListaData d;
    d.ListKind = KindVoucherRegister;
    d.EgyeztetBizonylat.EV = 2025;
    const QStringList sums = mainRows(f, d, [](mvdata::Query &run) { return registerSums(run, QStringLiteral("DEVIZANEM")); });
    // By number, then journal: A0, the three A1s (SZ, V, VE), B7.
    QCOMPARE(sums, (QStringList{QStringLiteral("V/A0 USD 5 4 1"), QStringLiteral("SZ/A1 USD 1 1 0"), QStringLiteral("V/A1 EUR 381 300 81"),
                                QStringLiteral("VE/A1 HUF 0 0 0"), QStringLiteral("SZ/B7 EUR 60 48 12")}));
}

QTEST_GUILESS_MAIN(TestListQueries)
#include "tst_listqueries.moc"
