// Balances of one account, the accumulator by account prefix and month with its filters and
// the work table of the connection, and the chart of accounts in memory.
#include "data/balances.h"
#include "data/bizonylat.h"
#include "shell/progress.h"
#include "voucherfixture.h"

#include <QtTest>

#include <array>

namespace {

// Stores a voucher of 2004 in the journal with its lines, each line given as
// {debit, credit, forint}.
void store(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date,
           const QList<TBizonylatTetelRecord> &lines, bool storno = false)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    h.STORNO = storno;
    v.SetHeader(h);
    TKontirBuffer b;
    for (const auto &l : lines) b.Add(l);
    v.SetPostingLines(b);
    QVERIFY(v.Save());
}

TBizonylatTetelRecord withCostBearer(TBizonylatTetelRecord l, const QString &bearer)
{
    l.KTSGVISELO = bearer;
    return l;
}

// The account's totals after a fresh collection of `year` by performance date (9999: every
// year); false when the collection failed.
bool collectAccount(int year, const QString &account, TSzamlaGyujtoRecord &rec)
{
    TGyujtoHalmozo acc;
    acc.Year = year;
    bool cancelled = false;
    if (!acc.Collect(1, cancelled)) return false;
    acc.GetAccount(account, rec);
    return true;
}

} // namespace

class TestBalances : public QObject {
    Q_OBJECT
private slots:
    void accountBalance()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        store(f, "VE", "1", QDate(2004, 2, 1), {postingLine("311", "911", 1000), postingLine("911", "311", 400)});
        store(f, "VE", "2", QDate(2004, 3, 1), {postingLine("3112", "911", 50), postingLine("31", "911", 7)});
        store(f, "VE", "3", QDate(2004, 4, 1), {postingLine("311", "311", 999)});
        store(f, "VE", "4", QDate(2004, 5, 1), {postingLine("311", "911", 5000)}, true);   // reversed
        store(f, "B", "1", QDate(2004, 6, 1), {postingLine("384", "311", 100)});
        TSzamlaEgyenleg b;
        QCOMPARE(b.GetBalance(2004, "311", QString()), Money::fromInt(500));
        QCOMPARE(b.GetBalance(2004, "31*", QString()), Money::fromInt(557));
        QCOMPARE(b.GetBalance(2003, "311", QString()), Money());
        b.VoucherDateTo = QDate(2004, 5, 31);
        QCOMPARE(b.GetBalance(2004, "311", QString()), Money::fromInt(600));
        b.Reset();
        b.Journal = QStringLiteral("VE");
        QCOMPARE(b.GetBalance(2004, "311", QString()), Money::fromInt(600));
        QCOMPARE(b.GetBalance(2004, "311", QStringLiteral("1")), Money());   // voucher 1 left out
        QCOMPARE(b.GetBalance(2004, "31*", QStringLiteral("1")), Money::fromInt(57));
        b.Journal.clear();
        QCOMPARE(b.GetBalance(2004, "311", QStringLiteral("1")), Money());  // an exception needs a journal
    }

    void accumulatorByPrefixAndMonth()
    {
        VoucherFixture f;
        store(f, "SZ", "1", QDate(2004, 3, 15), {postingLine("511", "4541", 800), postingLine("466", "4541", 200)});
        store(f, "NY", "1", QDate(2004, 6, 30), {postingLine("491", "4541", 70)});
        store(f, "Z", "1", QDate(2004, 6, 30), {postingLine("4541", "492", 30)});
        store(f, "SZ", "2", QDate(2004, 4, 2), {postingLine("511", "4541", 5)}, true);   // reversed
        TGyujtoHalmozo acc;
        acc.Year = 2004;
        bool cancelled = false;
        QVERIFY(acc.Collect(1, cancelled));
        TSzamlaGyujtoRecord rec;
        acc.GetAccount(QStringLiteral(" 45 "), rec);
        QCOMPARE(rec.SZAMLASZAM, QStringLiteral("45"));
        QCOMPARE(rec.KOVETEL[3], Money::fromInt(1000));   // March
        QCOMPARE(rec.KOVETEL[1], Money::fromInt(70));     // the opening voucher in January
        QCOMPARE(rec.TARTOZIK[12], Money::fromInt(30));   // the closing voucher in December
        QCOMPARE(rec.KOVETEL[6], Money());
        QCOMPARE(rec.KOVETEL[15], Money::fromInt(1070));
        acc.GetAccount(QStringLiteral("4"), rec);
        QCOMPARE(rec.KOVETEL[15], Money::fromInt(1100));   // 4541 and the closing account 492
        QCOMPARE(rec.TARTOZIK[3], Money::fromInt(200));   // 466 is under 4 too
        acc.GetAccount(QStringLiteral("999"), rec);
        QCOMPARE(rec.EV, int16_t(2004));
        QCOMPARE(rec.SZAMLASZAM, QStringLiteral("999"));
        QCOMPARE(rec.TARTOZIK[15], Money());
        // Collect adds to what is there; opening journals can be left out.
        acc.IncludeOpening = false;
        QVERIFY(acc.Collect(1, cancelled));
        acc.GetAccount(QStringLiteral("4541"), rec);
        QCOMPARE(rec.KOVETEL[15], Money::fromInt(2070));
        acc.Clear();
        acc.OpeningClosingOnly = true;
        acc.IncludeOpening = true;
        QVERIFY(acc.Collect(1, cancelled));
        acc.GetAccount(QStringLiteral("4541"), rec);
        QCOMPARE(rec.KOVETEL[15], Money::fromInt(70));
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(30));
        // The account range cuts the accounts themselves, their prefixes still collect.
        acc.Clear();
        acc.OpeningClosingOnly = false;
        acc.SetAccountTo(QStringLiteral("4999"));
        acc.SetAccountFrom(QStringLiteral("4"));
        QVERIFY(acc.Collect(0, cancelled));
        acc.GetAccount(QStringLiteral("511"), rec);
        QCOMPARE(rec.TARTOZIK[15], Money());
        acc.GetAccount(QStringLiteral("46"), rec);
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(200));
    }

    void accumulatorFilters_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("costBearer");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<qint64>("debit511");
        QTest::newRow("every line") << "" << "*" << "" << 1110LL;
        QTest::newRow("EUR with the second amount") << "eur " << "*" << "" << 4LL;
        QTest::newRow("HUF lines only") << "HUF" << "*" << "" << 110LL;
        QTest::newRow("cost bearers K*") << "" << "k*" << "" << 1100LL;
        QTest::newRow("one journal") << "" << "*" << "ve" << 100LL;
    }
    void accumulatorFilters()
    {
        QFETCH(QString, currency); QFETCH(QString, costBearer); QFETCH(QString, journal); QFETCH(qint64, debit511);
        VoucherFixture f;
        auto eur = postingLine("511", "4541", 1000, "EUR", 3);
        eur.DEVIZANEM2 = QStringLiteral("EUR");
        eur.DEVIZAOSZ2 = Money::fromInt(4);
        store(f, "SZ", "1", QDate(2004, 3, 15), {withCostBearer(eur, "KA"), withCostBearer(postingLine("511", "4541", 10), "L1")});
        store(f, "VE", "1", QDate(2004, 3, 15), {withCostBearer(postingLine("511", "4541", 100), "K1")});
        TGyujtoHalmozo acc;
        acc.SetCurrency(currency);
        acc.CostBearerPattern = costBearer;
        acc.Journal = journal;
        bool cancelled = false;
        QVERIFY(acc.Collect(1, cancelled));
        TSzamlaGyujtoRecord rec;
        acc.GetAccount(QStringLiteral("511"), rec);
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(debit511));
    }

    void workTableAndCancelledRun()
    {
        VoucherFixture f;
        store(f, "VE", "1", QDate(2004, 3, 15), {postingLine("311", "911", 100)});
        TGyujtoHalmozo acc;
        bool cancelled = false;
        QVERIFY(acc.Collect(1, cancelled));
        QCOMPARE(acc.Count(), 6);
        QCOMPARE(f.db().scalar("SELECT count(*) FROM temp.SzlaGyujto").toInt(), 6);
        QCOMPARE(f.db().scalar("SELECT TARTOZIK3 FROM temp.SzlaGyujto WHERE SZAMLASZAM='31'").toLongLong(), 1000000LL);
        // Another user's connection has a work table of its own.
        OtherUser other(f.root);
        QVERIFY(other.db.exec("CREATE TEMP TABLE SzlaGyujto (EV INTEGER, SZAMLASZAM TEXT)"));
        QCOMPARE(other.db.scalar("SELECT count(*) FROM temp.SzlaGyujto").toInt(), 0);
        // A cancelled run changes neither the totals nor the work table.
        store(f, "VE", "2", QDate(2004, 4, 15), {postingLine("381", "911", 5)});
        cancelled = true;
        QVERIFY(!acc.Collect(1, cancelled));
        QCOMPARE(acc.Count(), 6);
        QCOMPARE(f.db().scalar("SELECT count(*) FROM temp.SzlaGyujto").toInt(), 6);
        QVERIFY(acc.ClearTable());
        QCOMPARE(f.db().scalar("SELECT count(*) FROM temp.SzlaGyujto").toInt(), 0);
    }

    // With the progress window shown, the collection moves its bar to the end, and Esc pressed
    // in the window stops it with nothing changed.
    void progressWindowShowsAndStopsCollection()
    {
        VoucherFixture f;
        store(f, "VE", "1", QDate(2004, 3, 15), {postingLine("311", "911", 100)});
        TGyujtoHalmozo acc;
        bool cancelled = false;
        ShowProgress(QStringLiteral("Gyűjtés"), QStringLiteral("Számlák"), {.showBar = true});
        QVERIFY(ProgressForm());
        QVERIFY(acc.Collect(1, cancelled));
        QCOMPARE(ProgressForm()->ProgressBar.position(), ProgressForm()->ProgressBar.maximum());
        QCOMPARE(acc.Count(), 6);
        QVERIFY(ProgressForm()->keyPressed(Qt::Key_Escape));
        store(f, "VE", "2", QDate(2004, 4, 15), {postingLine("381", "911", 5)});
        QVERIFY(!acc.Collect(1, cancelled));
        QVERIFY(cancelled);
        QCOMPARE(acc.Count(), 6);
        CloseProgress();
        ProgressCancelFlag() = false;
    }

    // The lines walk in stored order; a voucher whose lines lie apart from its header's place
    // among the headers (changed later, lines stored again) still counts in its own month.
    void linesStoredInAnotherOrderThanTheirHeaders()
    {
        VoucherFixture f;
        store(f, "VE", "1", QDate(2004, 3, 15), {postingLine("311", "911", 100), postingLine("311", "911", 1)});
        store(f, "VE", "2", QDate(2004, 4, 15), {postingLine("311", "911", 20)}, true);   // reversed
        store(f, "VE", "3", QDate(2004, 5, 15), {postingLine("311", "911", 3)});
        store(f, "VE", "4", QDate(2004, 6, 15), {postingLine("311", "911", 4000)});
        // Lines now lie as 2, 4, 1 (its second line), 3, 1 (its first line).
        QVERIFY(f.db().exec("UPDATE main.BizonylatTetelek SET rowid = rowid + 1000 WHERE BIZONYSZAM IN ('1', '3')"));
        QVERIFY(f.db().exec("UPDATE main.BizonylatTetelek SET rowid = rowid + 2000 WHERE BIZONYSZAM='1' AND TETELSORSZ=1"));
        TGyujtoHalmozo acc;
        acc.Year = 2004;
        bool cancelled = false;
        QVERIFY(acc.Collect(1, cancelled));
        TSzamlaGyujtoRecord rec;
        acc.GetAccount(QStringLiteral("311"), rec);
        QCOMPARE(rec.TARTOZIK[3], Money::fromInt(101));
        QCOMPARE(rec.TARTOZIK[4], Money());
        QCOMPARE(rec.TARTOZIK[5], Money::fromInt(3));
        QCOMPARE(rec.TARTOZIK[6], Money::fromInt(4000));
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(4104));
    }

    // Accounts of up to 8 characters may take more than 8 bytes (accented letters); such lines
    // between lines of short accounts each still count on their own account.
    void accountsOfManyBytesBesideShortOnes()
    {
        VoucherFixture f;
        const QString wide = QStringLiteral("4541ÉÉÉÉ");   // 8 characters, 12 bytes
        store(f, "VE", "1", QDate(2004, 3, 15),
              {postingLine("311", wide, 100), postingLine(wide, "311", 20), postingLine("311", "911", 3),
               postingLine(wide, wide, 4000)});
        TGyujtoHalmozo acc;
        bool cancelled = false;
        QVERIFY(acc.Collect(1, cancelled));
        TSzamlaGyujtoRecord rec;
        acc.GetAccount(QStringLiteral("311"), rec);
        QCOMPARE(rec.TARTOZIK[3], Money::fromInt(103));   // 100 + 3
        QCOMPARE(rec.KOVETEL[3], Money::fromInt(20));
        acc.GetAccount(wide, rec);
        QCOMPARE(rec.TARTOZIK[3], Money::fromInt(4020));   // 20 + 4000
        QCOMPARE(rec.KOVETEL[3], Money::fromInt(4100));    // 100 + 4000
        acc.GetAccount(QStringLiteral("4541É"), rec);
        QCOMPARE(rec.KOVETEL[15], Money::fromInt(4100));
        acc.GetAccount(QStringLiteral("4"), rec);
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(4020));
        acc.GetAccount(QStringLiteral("3"), rec);
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(103));
    }

    // A year's collection counts the lines of that year alone, whether the table holds that
    // year only or others beside it.
    void linesOfOtherYearsLeftOut()
    {
        VoucherFixture f;
        store(f, "VE", "1", QDate(2004, 3, 15), {postingLine("311", "911", 100)});
        TSzamlaGyujtoRecord rec;
        QVERIFY(collectAccount(2004, QStringLiteral("311"), rec));
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(100));
        // A voucher of 2003 (the same journal and number) and one of 2005.
        QVERIFY(f.db().exec("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM) "
                            "VALUES (2003, 'VE', '1', '2003-05-02', '2003-05-02', '2003-05-02'), "
                            "(2005, 'VE', '9', '2005-07-02', '2005-07-02', '2005-07-02')"));
        QVERIFY(f.db().exec("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                            "FORINTOSSZ) VALUES (2003, 'VE', '1', 1, '311', '911', 70000), "
                            "(2005, 'VE', '9', 1, '311', '911', 9000000)"));
        QVERIFY(collectAccount(2004, QStringLiteral("311"), rec));
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(100));
        QCOMPARE(rec.TARTOZIK[5], Money());
        QVERIFY(collectAccount(2003, QStringLiteral("311"), rec));
        QCOMPARE(rec.EV, int16_t(2003));
        QCOMPARE(rec.TARTOZIK[5], Money::fromInt(7));   // 70000 ten-thousandths, in May
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(7));
        QVERIFY(collectAccount(9999, QStringLiteral("311"), rec));   // every year: 100 + 7 + 900
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(1007));
    }

    // The month a voucher's lines count in follows the chosen date: the voucher date (0), the
    // VAT date (2) or the performance date (any other kind), each different here; a header of
    // another year beside them leaves the choice as it is.
    void monthOfTheChosenDate_data()
    {
        QTest::addColumn<int>("dateKind");
        QTest::addColumn<bool>("otherYear");
        QTest::addColumn<int>("month");
        for (const bool other : {false, true}) {
            const char *tail = other ? " beside 2005" : "";
            QTest::addRow("voucher date%s", tail) << 0 << other << 2;
            QTest::addRow("performance date%s", tail) << 1 << other << 3;
            QTest::addRow("VAT date%s", tail) << 2 << other << 4;
            QTest::addRow("kind 5 as performance date%s", tail) << 5 << other << 3;
        }
    }
    void monthOfTheChosenDate()
    {
        QFETCH(int, dateKind);
        QFETCH(bool, otherYear);
        QFETCH(int, month);
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(f.db().exec("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM) "
                            "VALUES (2004, 'VE', '1', '2004-02-10', '2004-03-11', '2004-04-12')"));
        QVERIFY(f.db().exec("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                            "FORINTOSSZ) VALUES (2004, 'VE', '1', 1, '311', '911', 50000)"));
        if (otherYear)
            QVERIFY(f.db().exec("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM) "
                                "VALUES (2005, 'VE', '1', '2005-06-01', '2005-07-01', '2005-08-01')"));
        TGyujtoHalmozo acc;
        acc.Year = 2004;
        bool cancelled = false;
        QVERIFY(acc.Collect(dateKind, cancelled));
        TSzamlaGyujtoRecord rec;
        acc.GetAccount(QStringLiteral("311"), rec);
        for (int m = 1; m <= 12; ++m) QCOMPARE(rec.TARTOZIK[m], m == month ? Money::fromInt(5) : Money());   // 50000 / 10000
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(5));
    }

    // The walks read only the columns a collection's settings need (the year when every year
    // counts, the automatic kind when one is left out, the chosen date); every combination of
    // the year (one or all), the excluded automatic kind and the chosen date, over a table of
    // one year and one of two, against the rule worked over the vouchers below.
    void everyCombinationOfYearExclusionAndDate_data()
    {
        QTest::addColumn<bool>("otherYear");
        QTest::newRow("2004 alone") << false;
        QTest::newRow("2004 beside 2005") << true;
    }
    void everyCombinationOfYearExclusionAndDate()
    {
        QFETCH(bool, otherYear);
        // Each voucher: year, number, automatic kind, the months of its voucher, performance and
        // VAT dates, and its one line's forints (311 debit, 911 credit).
        struct Voucher { int year; const char *number; int automatic; int months[3]; qint64 forints; };
        QList<Voucher> vouchers = {{2004, "1", 0, {2, 3, 4}, 5}, {2004, "2", 2, {5, 6, 7}, 70}, {2004, "3", 1, {8, 9, 10}, 900}};
        if (otherYear) vouchers.append({2005, "1", 0, {1, 11, 12}, 3000});
        VoucherFixture f;
        QVERIFY(f.opened);
        for (const Voucher &v : std::as_const(vouchers)) {
            const auto date = [&](int i) { return QStringLiteral("%1-%2-15").arg(v.year).arg(v.months[i], 2, 10, QLatin1Char('0')); };
            QVERIFY(f.db().exec("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, AUTOMATA) "
                                "VALUES (?, 'VE', ?, ?, ?, ?, ?)",
                                {v.year, QString::fromLatin1(v.number), date(0), date(1), date(2), v.automatic}));
            QVERIFY(f.db().exec("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                "FORINTOSSZ) VALUES (?, 'VE', ?, 1, '311', '911', ?)",
                                {v.year, QString::fromLatin1(v.number), v.forints * 10000}));
        }
        for (const int year : {2004, 9999})
            for (const int excluded : {-1, 1, 2})
                for (const int dateKind : {0, 1, 2}) {
                    const QByteArray which = QStringLiteral("year %1, excluded %2, date kind %3").arg(year).arg(excluded).arg(dateKind).toUtf8();
                    // The rule: a voucher of the year (any with 9999) counts unless of the
                    // excluded kind, in the month of its chosen date (0 the voucher date, 2 the
                    // VAT date, 1 the performance date).
                    std::array<Money, 16> expected{};
                    for (const Voucher &v : std::as_const(vouchers)) {
                        if ((year != 9999 && v.year != year) || (excluded != -1 && v.automatic == excluded)) continue;
                        const int month = v.months[dateKind == 0 ? 0 : dateKind == 2 ? 2 : 1];
                        expected[size_t(month)] += Money::fromInt(v.forints);
                        expected[15] += Money::fromInt(v.forints);
                    }
                    TGyujtoHalmozo acc;
                    acc.Year = year;
                    acc.ExcludedAutomatic = excluded;
                    bool cancelled = false;
                    QVERIFY2(acc.Collect(dateKind, cancelled), which.constData());
                    TSzamlaGyujtoRecord debit, credit;
                    acc.GetAccount(QStringLiteral("3"), debit);
                    acc.GetAccount(QStringLiteral("911"), credit);
                    for (size_t m = 0; m < 16; ++m) {
                        QVERIFY2(debit.TARTOZIK[m] == expected[m], (which + " month " + QByteArray::number(qulonglong(m))).constData());
                        QVERIFY2(credit.KOVETEL[m] == expected[m], (which + " month " + QByteArray::number(qulonglong(m))).constData());
                    }
                }
    }

    void lineWithoutHeaderCountsAsCleared()
    {
        VoucherFixture f;
        store(f, "VE", "1", QDate(2004, 3, 15), {postingLine("311", "911", 100)});
        // A line whose voucher header is missing: not reversed, dated on the empty date.
        QVERIFY(f.db().exec("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                            "FORINTOSSZ) VALUES (2004, 'VE', 'ELVESZETT', 1, '311', '911', 70000)"));
        TGyujtoHalmozo acc;
        bool cancelled = false;
        QVERIFY(acc.Collect(1, cancelled));
        TSzamlaGyujtoRecord rec;
        acc.GetAccount(QStringLiteral("311"), rec);
        QCOMPARE(rec.TARTOZIK[1], Money::fromInt(7));
        QCOMPARE(rec.TARTOZIK[3], Money::fromInt(100));
        acc.Clear();
        acc.SetPeriod(QDate(2004, 12, 31), QDate(2004, 1, 1));
        QVERIFY(acc.Collect(1, cancelled));
        acc.GetAccount(QStringLiteral("311"), rec);
        QCOMPARE(rec.TARTOZIK[15], Money::fromInt(100));
    }

    void accountRangeSwapsEnds()
    {
        TGyujtoHalmozo acc;
        acc.SetAccountFrom(QStringLiteral("5"));
        acc.SetAccountTo(QStringLiteral("3"));   // below From: the ends swap
        QCOMPARE(acc.AccountFrom, QStringLiteral("3"));
        QCOMPARE(acc.AccountTo, QStringLiteral("5"));
        acc.SetAccountFrom(QStringLiteral("9"));  // above To
        QCOMPARE(acc.AccountFrom, QStringLiteral("5"));
        QCOMPARE(acc.AccountTo, QStringLiteral("9"));
        acc.AddToAccount(QStringLiteral("4541"), 16, Money::fromInt(1), Money());
        QCOMPARE(acc.Count(), 0);
    }

    void chartInMemory()
    {
        VoucherFixture f;
        TMemSzamlaTukor all(0, false);
        TSzamlaTukorRecord rec;
        all.FindAccount(QStringLiteral(" 311 "), 0, rec);
        QCOMPARE(rec.EV, int16_t(2027));   // the latest year of the template that has it
        all.FindAccount(QStringLiteral("311"), 2003, rec);
        QCOMPARE(rec.EV, int16_t(2003));
        QCOMPARE(rec.KONTJELLEG, uint8_t(1));
        all.FindAccount(QStringLiteral("999"), 2004, rec);
        QVERIFY(rec.SZAMLASZAM.isEmpty());
        QVERIFY(all.HasSubAccounts(QStringLiteral("45"), 2004));
        QVERIFY(!all.HasSubAccounts(QStringLiteral("4541"), 2004));
        QVERIFY(!all.HasSubAccounts(QString(), 2004));
        QVERIFY(all.IsOfKind(QStringLiteral("467"), 5));
        QVERIFY(all.IsOfKind(QStringLiteral("nincs"), 0));
        TMemSzamlaTukor kinds(2003, true);
        kinds.FindAccount(QStringLiteral("911"), 2003, rec);
        QVERIFY(rec.SZAMLASZAM.isEmpty());   // kind 0 accounts are not loaded
        kinds.EnsureYear(2004);
        kinds.FindAccount(QStringLiteral("4541"), 2004, rec);
        QCOMPARE(rec.KONTJELLEG, uint8_t(2));
        all.EnsureYear(2003);   // a chart of every year is never reloaded
        QCOMPARE(all.year(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBalances)
#include "tst_balances.moc"
