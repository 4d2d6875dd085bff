// The VAT apportionment run on a company: the month vouchers it stores, checked line by line;
// a second run leaving the books as one run does; a closed month, a voucher in another user's
// edit and a period without revenue refusing the run with nothing written; the voucher-number
// prefix's "_" matching only itself; what the run read changed on another desk before its write
// storing nothing, and the run made again.
#include "periodend/vatapportionmentrules.h"
#include "periodend/vatapportionmentrun.h"

#include "data/cegadatok.h"
#include "platform/userfile.h"
#include "monthvouchers.h"

#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

using namespace periodend;

namespace {

Money Ft(qint64 forints) { return Money::fromInt(forints); }

TBizonylatAFARecord BaseLine(std::array<QString, 4> rows, qint64 net, qint64 vat)
{
    TBizonylatAFARecord l = vatLine(net + vat, net, vat, 0);
    l.AFABEVSOR = rows;
    return l;
}

// January: taxable 87 659 and exempt 12 341 (ratio 0.8765), shared cost VAT 1 000 on a base of
// 10 000. February: taxable 10 000 more, shared investment VAT 2 000 on a base of 8 000.
bool StoreLedger(VoucherFixture &f)
{
    return storeVoucher(f, {"VE", "B1", QDate(2025, 1, 15), {postingLine("3811", "911", 87659), postingLine("3811", "912", 12341)}})
           && storeVoucher(f, {"SZ", "S1", QDate(2025, 1, 20), {postingLine("4661", "454", 1000)},
                               {BaseLine({"45", "", "", ""}, 10000, 1000)}})
           && storeVoucher(f, {"VE", "B2", QDate(2025, 2, 10), {postingLine("3811", "911", 10000)}})
           && storeVoucher(f, {"SZ", "S2", QDate(2025, 2, 12), {postingLine("4662", "454", 2000)},
                               {BaseLine({"45", "53", "", ""}, 8000, 2000)}});
}

TApportionRequest Request(int firstMonth, int lastMonth)
{
    TApportionRequest r;
    r.From = QDate(2025, firstMonth, 1);
    r.To = QDate(2025, lastMonth, 1);
    TApportionSettings &s = r.Settings;
    s.TaxableAccounts = QStringLiteral("911");
    s.ExemptAccounts = QStringLiteral("912");
    s.CostVatAccount = QStringLiteral("4661");
    s.InvestmentVatAccount = QStringLiteral("4662");
    s.ExpenseAccount = QStringLiteral("8691");
    s.StockAccount = QStringLiteral("1291");
    s.Journal = QStringLiteral("ve");
    s.Prefix = QStringLiteral("afaar_");
    return r;
}

QStringList Books(VoucherFixture &f) { return MonthVoucherRows(f, QStringLiteral("AFAAR")); }

StoredVoucher Stored(VoucherFixture &f, const QString &number) { return LoadStoredVoucher(f, 2025, QStringLiteral("VE"), number); }

} // namespace

class TestVatApportionmentRun : public QObject {
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<VoucherFixture>(); QVERIFY(f->opened); }
    void cleanup() { f.reset(); }

    void checks_data();
    void checks();
    void postsMonthVouchers();
    void secondRunEqualsOne_data();
    void secondRunEqualsOne();
    void runRefillsAccountTotals();
    void voucherNotItsOwnAsksTheDeletesLevel();
    void closedMonthRefusesRun();
    void unreadableMonthLocksRefuseRun();
    void voucherInEditRefusesRun();
    void periodWithoutRevenue();
    void prefixWildcardMatchesOnlyItself();
    void derivationPage();
    void yearRules_data();
    void yearRules();
    void twoDesksOneResult_data();
    void twoDesksOneResult();

private:
    std::unique_ptr<VoucherFixture> f;
};

void TestVatApportionmentRun::checks_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("field");
    QTest::newRow("valid") << "" << 0 << int(TApportionField::None);
    QTest::newRow("two years") << "years" << 3101 << int(TApportionField::DateFrom);
    QTest::newRow("no journal") << "journal" << 1204 << int(TApportionField::Journal);
    QTest::newRow("no prefix") << "prefix" << 1831 << int(TApportionField::Prefix);
    QTest::newRow("one VAT account for both") << "vat" << 0 << int(TApportionField::InvestmentVat);
    QTest::newRow("one account for expense and stock") << "expense" << 0 << int(TApportionField::Stock);
}

void TestVatApportionmentRun::checks()
{
    QFETCH(QString, what);
    QFETCH(int, message);
    QFETCH(int, field);
    TApportionRequest r = Request(1, 2);
    if (what == u"years") r.To = QDate(2026, 1, 31);
    if (what == u"journal") r.Settings.Journal = QStringLiteral("  ");
    if (what == u"prefix") r.Settings.Prefix.clear();
    if (what == u"vat") r.Settings.InvestmentVatAccount = QStringLiteral(" 4661");
    if (what == u"expense") r.Settings.StockAccount = QStringLiteral("8691 ");
    const TApportionCheck c = CheckApportionRequest(r);
    QCOMPARE(c.Message, message);
    QCOMPARE(int(c.Field), field);
    QCOMPARE(c.ok(), what.isEmpty());
    if (!what.isEmpty()) {
        // A refused request writes nothing.
        const TApportionRunResult run = RunApportionment(r);
        QVERIFY(!run.Posted);
        QCOMPARE(f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=11")), 0);
    }
}

void TestVatApportionmentRun::postsMonthVouchers()
{
    QVERIFY(StoreLedger(*f));
    const TApportionRunResult run = RunApportionment(Request(1, 2));
    QVERIFY2(run.Posted, qPrintable(QString::number(run.Message) + run.Detail));
    QCOMPARE(run.Settings.Journal, QStringLiteral("VE"));

    const StoredVoucher jan = Stored(*f, QStringLiteral("AFAAR_01"));
    QVERIFY(jan.found);
    QCOMPARE(int(jan.head.AUTOMATA), 11);
    QCOMPARE(jan.head.BIZONYKELT, QDate(2025, 1, 31));
    QCOMPARE(jan.head.TELJESKELT, QDate(2025, 1, 31));
    QCOMPARE(jan.head.LEZARAS, QDate::currentDate());
    QCOMPARE(jan.head.MEGJEGYZ[0], QStringLiteral("ÁFA arányosítás könyvelése a 1. hónapra"));
    // 0.8765 x 1 000 = 876.5 -> 877 deductible, 123 to expense.
    QCOMPARE(jan.lines.size(), 1);
    QCOMPARE(jan.lines[0].TARTOZIK, QStringLiteral("8691"));
    QCOMPARE(jan.lines[0].KOVETEL, QStringLiteral("4661"));
    QCOMPARE(jan.lines[0].FORINTOSSZ, Ft(123));
    QCOMPARE(jan.lines[0].SZOVEG, QStringLiteral("ÁFA összeg ráfordításként elszámolva"));
    QCOMPARE(jan.vats.size(), 1);
    QCOMPARE(int(jan.vats[0].AFATIPUS), 630);
    QCOMPARE(jan.vats[0].AFABEVSOR[0], QStringLiteral("45"));
    QCOMPARE(jan.vats[0].AFA_SZAZ, Ft(99));
    QCOMPARE(jan.vats[0].AFAOSSZEG, Ft(-123));
    QCOMPARE(jan.vats[0].NETTO, Ft(-1235));                   // 0.1235 x 10 000
    QCOMPARE(jan.vats[0].BRUTTO, Ft(-1358));
    QCOMPARE(jan.head.AFAOSSZEG, Ft(-123));

    // February: ratio 97 659 / 110 000 = 0.8878; costs 888 deductible, 112 due, 123 booked.
    const StoredVoucher feb = Stored(*f, QStringLiteral("AFAAR_02"));
    QVERIFY(feb.found);
    QCOMPARE(feb.lines.size(), 2);
    QCOMPARE(feb.lines[0].TARTOZIK, QStringLiteral("4661"));  // 11 taken back
    QCOMPARE(feb.lines[0].KOVETEL, QStringLiteral("8691"));
    QCOMPARE(feb.lines[0].FORINTOSSZ, Ft(11));
    QCOMPARE(feb.lines[1].TARTOZIK, QStringLiteral("1291"));  // 2 000 - 1 776 to stock
    QCOMPARE(feb.lines[1].KOVETEL, QStringLiteral("4662"));
    QCOMPARE(feb.lines[1].FORINTOSSZ, Ft(224));
    QCOMPARE(feb.vats.size(), 2);
    QCOMPARE(feb.vats[0].AFAOSSZEG, Ft(11));
    QCOMPARE(feb.vats[0].NETTO, Ft(113));                     // the year's -1 122 less the -1 235 booked
    QCOMPARE(int(feb.vats[1].AFATIPUS), 631);
    QCOMPARE(feb.vats[1].AFABEVSOR[0], QStringLiteral("45"));
    QCOMPARE(feb.vats[1].AFABEVSOR[1], QStringLiteral("53"));
    QCOMPARE(feb.vats[1].AFAOSSZEG, Ft(-224));
    QCOMPARE(feb.vats[1].NETTO, Money::fromUnits(-8976000)); // 0.1122 x 8 000
    QVERIFY(!Stored(*f, QStringLiteral("AFAAR_03")).found);
    QVERIFY(!ApportionSettingsEditable(2025, QStringLiteral("ve"), QStringLiteral("afaar_")));
    // The dialog locks the accounts the vouchers were made with...
    QVERIFY(ApportionFieldsLocked(2025, Request(1, 2).Settings));
    // ...but never on values the run refuses: without a settings file the fields show the
    // defaults 46/46 and 8/8, which the run would refuse as equal pairs.
    TApportionSettings defaults = LoadApportionSettings(f->gear.CompanyPath() + QStringLiteral("nincs/"));
    QCOMPARE(defaults.CostVatAccount + u'/' + defaults.InvestmentVatAccount, QStringLiteral("46/46"));
    defaults.Journal = QStringLiteral("VE");
    defaults.Prefix = QStringLiteral("AFAAR_");
    QVERIFY(!CheckApportionRequest({QDate(2025, 1, 1), QDate(2025, 12, 31), defaults}).ok());
    QVERIFY(!ApportionFieldsLocked(2025, defaults));
}

void TestVatApportionmentRun::secondRunEqualsOne_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("full rights") << 3;
    // The run's own level: replacing its month vouchers is part of the run, not a delete of the user's.
    QTest::newRow("the run's level") << 1;
}

void TestVatApportionmentRun::secondRunEqualsOne()
{
    QFETCH(int, level);
    QVERIFY(StoreLedger(*f));
    UserRightsLevel() = level;
    const auto fullAgain = qScopeGuard([] { UserRightsLevel() = 3; });
    QVERIFY(RunApportionment(Request(1, 2)).Posted);
    const QStringList once = Books(*f);
    QCOMPARE(once.size(), 2 + 3 + 3);
    QVERIFY(RunApportionment(Request(1, 2)).Posted);
    QCOMPARE(Books(*f), once);
    // February alone, reading January's voucher back, posts the same February.
    QVERIFY(RunApportionment(Request(2, 2)).Posted);
    QCOMPARE(Books(*f), once);
}

// A run empties the account accumulator table and fills it with the year's turnovers.
void TestVatApportionmentRun::runRefillsAccountTotals()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(f->db().exec(QStringLiteral("INSERT INTO temp.SzlaGyujto (EV, SZAMLASZAM) VALUES (2024, '999')")));
    QVERIFY(RunApportionment(Request(1, 2)).Posted);
    const auto rows = [&](const QString &where) {
        return f->db().scalar(QStringLiteral("SELECT count(*) FROM temp.SzlaGyujto WHERE ") + where).toInt();
    };
    QCOMPARE(rows(QStringLiteral("SZAMLASZAM='999'")), 0);
    QCOMPARE(rows(QStringLiteral("EV=2025 AND SZAMLASZAM='911'")), 1);
    QCOMPARE(rows(QStringLiteral("EV=2025 AND SZAMLASZAM='9'")), 1);
}

// A voucher typed by hand under a number of the run (not the run's own) is no month voucher
// the run may replace at its level: at limited rights the run is refused naming it and the
// level a delete needs, and nothing is posted; at full rights it is replaced as before.
void TestVatApportionmentRun::voucherNotItsOwnAsksTheDeletesLevel()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(storeVoucher(*f, {"VE", "AFAAR_01", QDate(2025, 1, 31), {postingLine("3811", "911", 1)}}));
    const QStringList before = Books(*f);
    UserRightsLevel() = 1;
    const TApportionRunResult run = RunApportionment(Request(1, 2));
    UserRightsLevel() = 3;
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 9905);
    QVERIFY2(run.Detail.contains(QStringLiteral("Teljes elérési jog")) && run.Detail.contains(QStringLiteral("2025|VE|AFAAR_01")),
             qPrintable(run.Detail));
    QCOMPARE(Books(*f), before);
    QVERIFY(RunApportionment(Request(1, 2)).Posted);
    QCOMPARE(Stored(*f, QStringLiteral("AFAAR_01")).head.AUTOMATA, uint8_t(11));
}

void TestVatApportionmentRun::closedMonthRefusesRun()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(RunApportionment(Request(1, 2)).Posted);
    const QStringList before = Books(*f);
    QVERIFY(CloseMonth(*f, 2025, 2));
    QVERIFY(storeVoucher(*f, {"VE", "B3", QDate(2025, 1, 16), {postingLine("3811", "912", 5000)}}));
    const TApportionRunResult run = RunApportionment(Request(1, 2));
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 3151);
    QCOMPARE(run.Detail, QStringLiteral("( 2. hónap )"));
    QCOMPARE(Books(*f), before);
}

// A pipe in place of the month locks' file: no month of the run can be looked at, so nothing
// is replaced, and the refusal (9007) names the file.
void TestVatApportionmentRun::unreadableMonthLocksRefuseRun()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(RunApportionment(Request(1, 2)).Posted);
    const QStringList before = Books(*f);
    const QString file = TIdoszakZarasok(f->gear.DataFolder()).filePath();
    QVERIFY(QFile::remove(file));
    QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    const TApportionRunResult run = RunApportionment(Request(1, 2));
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 9007);
    QCOMPARE(run.Detail, u'(' + mv::notAFileText(file, mv::EntryKind::Fifo) + u')');
    QCOMPARE(Books(*f), before);
}

void TestVatApportionmentRun::voucherInEditRefusesRun()
{
    QVERIFY(StoreLedger(*f));
    QVERIFY(RunApportionment(Request(1, 2)).Posted);
    const QStringList before = Books(*f);
    OtherUser other(f->root);
    auto held = other.edit(QStringLiteral("BizonylatFej"), QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"),
                           {2025, QStringLiteral("VE"), QStringLiteral("AFAAR_02")});
    QVERIFY(held);
    QVERIFY(storeVoucher(*f, {"VE", "B3", QDate(2025, 1, 16), {postingLine("3811", "912", 5000)}}));
    const TApportionRunResult run = RunApportionment(Request(1, 2));
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 9001);
    QVERIFY(run.Detail.contains(QStringLiteral("AFAAR_02")));
    // January, replaced before February was refused, is back as it was.
    QCOMPARE(Books(*f), before);
}

void TestVatApportionmentRun::periodWithoutRevenue()
{
    QVERIFY(storeVoucher(*f, {"SZ", "S1", QDate(2025, 1, 20), {postingLine("4661", "454", 1000)},
                              {BaseLine({"45", "", "", ""}, 10000, 1000)}}));
    const TApportionRunResult run = RunApportionment(Request(1, 12));
    QVERIFY(!run.Posted);
    QCOMPARE(run.Message, 1832);
    QCOMPARE(f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=11")), 0);
}

void TestVatApportionmentRun::prefixWildcardMatchesOnlyItself()
{
    QVERIFY(StoreLedger(*f));
    // A voucher of the journal whose number "_" would match as a wildcard: not the run's own,
    // so its base counts and it leaves the settings editable.
    QVERIFY(storeVoucher(*f, {"VE", "AFAARX01", QDate(2025, 1, 25), {postingLine("3811", "3812", 1)},
                              {BaseLine({"45", "", "", ""}, 5000, 0)}}));
    QVERIFY(ApportionSettingsEditable(2025, QStringLiteral("VE"), QStringLiteral("AFAAR_")));
    const TApportionRunResult run = RunApportionment(Request(1, 1));
    QVERIFY(run.Posted);
    QCOMPARE(run.Figures.Months[0].CostVatBase, Ft(15000));
    const StoredVoucher jan = Stored(*f, QStringLiteral("AFAAR_01"));
    QCOMPARE(jan.vats.size(), 1);
    QCOMPARE(jan.vats[0].NETTO, Money::fromUnits(-18525000));  // 0.1235 x 15 000
    QVERIFY(Stored(*f, QStringLiteral("AFAARX01")).found);
}

void TestVatApportionmentRun::derivationPage()
{
    QVERIFY(StoreLedger(*f));
    const TApportionRunResult run = RunApportionment(Request(1, 2));
    QVERIFY(run.Posted);
    const QStringList page = ApportionDerivationPage(run, 2, {QStringLiteral("Teszt Kft."), QStringLiteral("12345678213"),
                                                              QStringLiteral("2025. 03. 01.")});
    QVERIFY(page.contains(QStringLiteral("text=1050; 130;Center;2025. Február hónapra")));
    QVERIFY(page.contains(QStringLiteral("text=250;270;Left;12345678-2-13")));
    QVERIFY(page.contains(QStringLiteral("text= 800; 400;Left;911")));
    QVERIFY(page.contains(QStringLiteral("text=1900;1000;Right;0,8878")));
    QVERIFY(page.contains(QStringLiteral("text=1100;1000;Left;{(1) / (1)+(2)}")));
    QVERIFY(page.contains(QStringLiteral("text=1900;1350;Right;123,00 Ft")));
    QVERIFY(page.contains(QStringLiteral("text=1900;1500;Right;-11,00 Ft")));
    QVERIFY(page.contains(QStringLiteral("text=1900;1550;Right;224,00 Ft")));
    QVERIFY(page.contains(QStringLiteral("text=2058;2830;Right;2025. 03. 01.")));
}

void TestVatApportionmentRun::yearRules_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("eu");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<int>("tobacco");
    QTest::newRow("2003") << 2003 << false << true << "27" << 213;
    QTest::newRow("2004 before the EU rules") << 2004 << false << true << "27" << 213;
    QTest::newRow("2004 under the EU rules") << 2004 << true << true << "45" << 613;
    QTest::newRow("2025") << 2025 << true << true << "45" << 613;
    QTest::newRow("2027") << 2027 << true << true << "45" << 613;
    QTest::newRow("a year the template lacks") << 2024 << true << false << "" << 0;
}

void TestVatApportionmentRun::yearRules()
{
    QFETCH(int, year);
    QFETCH(bool, eu);
    QFETCH(bool, found);
    QFETCH(QString, row1);
    QFETCH(int, tobacco);
    const auto rule = SpecialVatRules().Find(year, eu);
    QCOMPARE(bool(rule), found);
    if (!rule) return;
    QCOMPARE(rule->ApportionRow1, row1);
    QCOMPARE(rule->TobaccoType, tobacco);
    // Every type the rules name is a VAT type of the template company in that year.
    for (int type : {rule->ApportionType1, rule->ApportionType2, rule->ShopAverageType, rule->TobaccoType})
        QVERIFY2(f->count(QStringLiteral("AFATipusok"), QStringLiteral("EV=? AND AFATIPUS=?"), {year, type}) == 1,
                 qPrintable(QStringLiteral("%1/%2").arg(year).arg(type)));
}

void TestVatApportionmentRun::twoDesksOneResult_data()
{
    QTest::addColumn<QString>("deskA");         // what desk A does while desk B is past its reading
    QTest::addColumn<int>("firstMonth");        // desk B's period: firstMonth..February
    QTest::addColumn<QStringList>("changed");   // what desk B is told changed
    QTest::addColumn<QStringList>("posted");    // the month vouchers' lines once desk B ran again
    // February's 10 000 of taxable revenue (B2) deleted: the year's ratio stays January's
    // 87 659 / 100 000 = 0.8765. January: costs 1 000 x 0.8765 = 876.5 -> 877 deductible, 123
    // expensed. February: costs 123 non-deductible, 123 booked: nothing; investments 2 000 x
    // 0.8765 = 1 753 deductible, 247 to stock. (Desk B had read 0.8878: 224 to stock.)
    QTest::newRow("revenue voucher deleted on desk A")
        << "delete B2" << 1 << QStringList{"2025|VE|B2"} << QStringList{"AFAAR_01 8691/4661 123", "AFAAR_02 1291/4662 247"};
    // Desk A posts January (123 expensed, as above) after desk B read the year for February
    // alone. February, ratio 97 659 / 110 000 = 0.8878: costs 1 000 x 0.8878 = 887.8 -> 888
    // deductible, 112 non-deductible less January's 123 booked: 11 taken back; investments 2 000
    // x 0.8878 = 1 775.6 -> 1 776 deductible, 224 to stock. (Desk B had read no January voucher
    // and would have expensed 112 more: 235 for the year where 112 is due.)
    QTest::newRow("January posted on desk A")
        << "run January" << 2 << QStringList{"2025|VE|AFAAR_01"}
        << QStringList{"AFAAR_01 8691/4661 123", "AFAAR_02 4661/8691 11", "AFAAR_02 1291/4662 224"};
}

// Desk B has read the year and computed its months; desk A then changes what B read. B's write
// reads the year again under the write lock: it stores nothing and names what changed; made
// again, the run posts the hand figures.
void TestVatApportionmentRun::twoDesksOneResult()
{
    QFETCH(QString, deskA);
    QFETCH(int, firstMonth);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, posted);
    QVERIFY(StoreLedger(*f));
    OtherUser other(f->root);
    TApportionRunResult b = PrepareApportionment(Request(firstMonth, 2));
    QVERIFY2(b.ReadyToStore, qPrintable(QString::number(b.Message) + b.Detail));
    if (deskA == u"delete B2") QVERIFY(DeleteOnOtherDesk(other, QStringLiteral("VE"), QStringLiteral("B2")));
    else QVERIFY(RunApportionment(Request(1, 1)).Posted);
    StoreOvertakenRun(*f, b, &StoreApportionment, QStringLiteral("AFAAR"), changed);
    if (QTest::currentTestFailed()) return;

    QVERIFY(RunApportionment(Request(firstMonth, 2)).Posted);
    QCOMPARE(PostedLines(*f, QStringLiteral("AFAAR")), posted);
}

QTEST_GUILESS_MAIN(TestVatApportionmentRun)
#include "tst_vatapportionmentrun.moc"
