// Chart of accounts rules: the dialog's checks, the prefix rule and the node flags when an
// account is added or deleted, the copy of a year's chart into a new year (whole or not at
// all), the account picker's probe, and the display of kinds and numbers.
#include "companyfixture.h"
#include "data/companyquery.h"
#include "data/storage/table.h"
#include "masterdata/szamlatukorlogic.h"

#include <QtTest>

#include <memory>

using namespace szamlatukor;

namespace {

// A year of its own for each test, away from the template company's charts.
constexpr int Year = 2030;

TSzamlaTukorRecord account(int year, const QString &number, const QString &name = QStringLiteral("Számla"))
{
    TSzamlaTukorRecord r;
    TSzamlaTukrok::ClearRecord(r);
    r.EV = int16_t(year);
    r.SZAMLASZAM = number;
    r.SZAMLANEV = name;
    return r;
}

// Rows written as they are, without the chart's rules (node flags as given).
void addRaw(mvdata::CompanyDatabase &db, int year, const QString &number, bool node = false)
{
    QVERIFY(addRow(db, QStringLiteral("SzlaTukor"),
                   {{QStringLiteral("EV"), year}, {QStringLiteral("SZAMLASZAM"), number},
                    {QStringLiteral("SZAMLANEV"), QStringLiteral("Sz ") + number},
                    {QStringLiteral("CSOMOPONT"), node}}));
}

bool nodeFlag(mvdata::CompanyDatabase &db, int year, const QString &number)
{
    return db.scalar(QStringLiteral("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=? AND SZAMLASZAM=?"), {year, number})
               .toInt() != 0;
}

int rowsOfYear(mvdata::CompanyDatabase &db, int year)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM main.SzlaTukor WHERE EV=?"), {year}).toInt();
}

} // namespace

class TestSzamlaTukorLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> f;
    mvdata::CompanyDatabase &db() { return f->gear.database(); }
    // The account's row as stored now: what a delete of it is asked on.
    mvdata::RowState accountState(const QString &number)
    {
        mvdata::Table chart(&db(), QStringLiteral("SzlaTukor"));
        QList<mvdata::RowState> rows;
        if (!chart.open() || !chart.statesWhere(mvdata::Filter::eq(QStringLiteral("EV"), Year) && mvdata::Filter::eq(QStringLiteral("SZAMLASZAM"), number), rows))
            return {};
        return rows.value(0);
    }

private slots:
    void init()
    {
        f = std::make_unique<CompanyFixture>();
        QVERIFY2(f->ready(), qPrintable(f->error));
        QVERIFY(f->open());
        // 3 > 31 > 311 (a leaf) and 38 > 384, all with correct flags.
        addRaw(db(), Year, QStringLiteral("3"), true);
        addRaw(db(), Year, QStringLiteral("31"), true);
        addRaw(db(), Year, QStringLiteral("311"));
        addRaw(db(), Year, QStringLiteral("38"), true);
        addRaw(db(), Year, QStringLiteral("384"));
    }
    void cleanup() { f.reset(); }

    void dialogChecks_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("year too low") << 1979 << "1" << "N" << 1502 << int(AccountField::Year);
        QTest::newRow("year too high") << 2200 << "1" << "N" << 1502 << int(AccountField::Year);
        QTest::newRow("no number") << 2030 << "  " << "N" << 1503 << int(AccountField::Number);
        QTest::newRow("no name") << 2030 << "1" << " " << 1504 << int(AccountField::Name);
        QTest::newRow("fine at the edges") << 2199 << "1" << "N" << 0 << -1;
    }
    void dialogChecks()
    {
        QFETCH(int, year);
        QFETCH(QString, number);
        QFETCH(QString, name);
        const reg::TFieldCheck c = CheckAccountRecord(account(year, number, name));
        QFETCH(int, message);
        QFETCH(int, field);
        QCOMPARE(c.message, message);
        QCOMPARE(c.field, field);
    }

    void newAccountTests_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("under a leaf") << "3111" << 0 << "";
        QTest::newRow("a new class") << "4" << 0 << "";
        QTest::newRow("already there") << "311" << 1501 << "";
        QTest::newRow("parent missing") << "3121" << 1505 << "(Hibás számlaszám-bontás!)";
        QTest::newRow("class missing") << "41" << 1505 << "(Hibás számlaszám-bontás!)";
        QTest::newRow("cut to eight") << "311 " << 1501 << "";
    }
    void newAccountTests()
    {
        QFETCH(QString, number);
        QFETCH(int, message);
        QFETCH(QString, detail);
        const reg::TFieldCheck c = CheckNewAccount(db(), account(Year, number));
        QCOMPARE(c.message, message);
        QCOMPARE(c.detail, detail);
    }

    void prefixGapInTheMiddle()
    {
        // 311 exists but 31 does not: 3111 does not fit, and the first gap is named.
        addRaw(db(), Year + 1, QStringLiteral("3"), true);
        addRaw(db(), Year + 1, QStringLiteral("311"));
        QCOMPARE(MissingPrefix(db(), Year + 1, QStringLiteral("3111")), QStringLiteral("31"));
        QCOMPARE(CheckNewAccount(db(), account(Year + 1, QStringLiteral("3111"))).message, 1505);
        QVERIFY(MissingPrefix(db(), Year + 1, QStringLiteral("9")).isEmpty());
    }

    void newAccountMakesItsParentANode()
    {
        const ChartWrite w = StoreNewAccount(db(), account(Year, QStringLiteral("3111"), QStringLiteral("Belföldi vevők")));
        QVERIFY2(w.ok, qPrintable(w.error));
        QVERIFY(!w.lockedRow);
        QVERIFY(nodeFlag(db(), Year, QStringLiteral("311")));
        QVERIFY(nodeFlag(db(), Year, QStringLiteral("31")));
        QVERIFY(nodeFlag(db(), Year, QStringLiteral("3")));
        QVERIFY(!nodeFlag(db(), Year, QStringLiteral("3111")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT SZAMLANEV FROM main.SzlaTukor WHERE EV=? AND SZAMLASZAM='3111'"), {Year})
                     .toString(),
                 QStringLiteral("Belföldi vevők"));
        // Other years are not touched.
        QVERIFY(!AccountExists(db(), Year + 1, QStringLiteral("3111")));
    }

    void parentInEditElsewhereStopsTheWalk()
    {
        // A second user has 311 in edit: the account is stored all the same, 311 keeps its
        // flag, and the walk says it stopped there.
        mvdata::CompanyDatabase other;
        QVERIFY(other.open(db().companyPath(), db().commonPath()));
        other.leases(QStringLiteral("main"))->start(QStringLiteral("MASIK"));
        mvdata::Table chart(&other, QStringLiteral("SzlaTukor"));
        QVERIFY(chart.open());
        QVERIFY(chart.locate(QStringLiteral("EV;SZAMLASZAM"), {Year, QStringLiteral("311")}));
        QVERIFY(chart.edit());
        const ChartWrite w = StoreNewAccount(db(), account(Year, QStringLiteral("3111")));
        QVERIFY(w.ok);
        QVERIFY(w.lockedRow);
        QVERIFY(AccountExists(db(), Year, QStringLiteral("3111")));
        QVERIFY(!nodeFlag(db(), Year, QStringLiteral("311")));
        // Nor is an account in edit elsewhere deleted.
        QVERIFY(!DeleteAccount(db(), Year, QStringLiteral("311"), accountState(QStringLiteral("311"))).ok);
        chart.cancel();
    }

    void duplicateStoreLeavesTheChart()
    {
        // The unique key refuses a second row even when the check was skipped.
        const ChartWrite w = StoreNewAccount(db(), account(Year, QStringLiteral("311")));
        QVERIFY(!w.ok);
        QCOMPARE(rowsOfYear(db(), Year), 5);
    }

    void deleteKeepsOrClearsTheParentFlag()
    {
        // Sub-accounts no template proposes (the journals propose 3111, which stays in use).
        QVERIFY(StoreNewAccount(db(), account(Year, QStringLiteral("3118"))).ok);
        QVERIFY(StoreNewAccount(db(), account(Year, QStringLiteral("3119"))).ok);
        QVERIFY(DeleteAccount(db(), Year, QStringLiteral("3119"), accountState(QStringLiteral("3119"))).ok);
        QVERIFY(nodeFlag(db(), Year, QStringLiteral("311")));
        QVERIFY(DeleteAccount(db(), Year, QStringLiteral("3118"), accountState(QStringLiteral("3118"))).ok);
        QVERIFY(!nodeFlag(db(), Year, QStringLiteral("311")));
        QVERIFY(nodeFlag(db(), Year, QStringLiteral("31")));
        QVERIFY(!AccountExists(db(), Year, QStringLiteral("3118")));
    }

    void eightDigitsUnderSeven()
    {
        QString number = QStringLiteral("311");
        for (const QChar d : QStringLiteral("45678")) {
            number += d;
            QVERIFY(StoreNewAccount(db(), account(Year, number)).ok);
        }
        QCOMPARE(number.size(), 8);
        QVERIFY(HasSubAccount(db(), Year, number.left(7)));
        QVERIFY(nodeFlag(db(), Year, number.left(7)));
        QVERIFY(!HasSubAccount(db(), Year, number));
        // An account of the same digits in another class is no sub-account.
        QVERIFY(!HasSubAccount(db(), Year, QStringLiteral("384")));
    }

    void copyToNewYear()
    {
        QCOMPARE(ProposedNewYear(db(), Year), Year + 1);
        const ChartCopy c = CopyChartToYear(db(), Year, Year + 5);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.rows, 5);
        QCOMPARE(rowsOfYear(db(), Year + 5), 5);
        // An exact copy: names and node flags as they were.
        QVERIFY(nodeFlag(db(), Year + 5, QStringLiteral("31")));
        QVERIFY(!nodeFlag(db(), Year + 5, QStringLiteral("311")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT SZAMLANEV FROM main.SzlaTukor WHERE EV=? AND SZAMLASZAM='384'"), {Year + 5})
                     .toString(),
                 QStringLiteral("Sz 384"));
        QCOMPARE(ProposedNewYear(db(), Year), Year + 6);
    }

    void copyIntoATakenYearCopiesNothing()
    {
        addRaw(db(), Year + 1, QStringLiteral("9"));
        const ChartCopy c = CopyChartToYear(db(), Year, Year + 1);
        QVERIFY(!c.ok);
        QVERIFY(c.yearTaken);
        QCOMPARE(rowsOfYear(db(), Year + 1), 1);
        QVERIFY(!CopyChartToYear(db(), Year, 2200).ok);
    }

    void failedCopyLeavesTheNewYearEmpty()
    {
        // The database refuses the fourth row of the copy: nothing of the year may remain.
        QVERIFY(db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.SzlaTukor "
                                         "WHEN NEW.SZAMLASZAM='38' BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        const ChartCopy c = CopyChartToYear(db(), Year, Year + 2);
        QVERIFY(!c.ok);
        QVERIFY(!c.error.isEmpty());
        QCOMPARE(rowsOfYear(db(), Year + 2), 0);
        QCOMPARE(rowsOfYear(db(), Year), 5);
    }

    void pickerProbe_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("acceptExact");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QString>("position");
        QTest::newRow("longest existing prefix") << Year << "38412" << true << false << "384";
        QTest::newRow("exact and accepted") << Year << " 311 " << true << true << "311";
        QTest::newRow("exact, list asked for") << Year << "311" << false << false << "311";
        QTest::newRow("nothing of it exists") << Year << "72" << true << false << "";
        QTest::newRow("year 0 keeps the text") << 0 << "38412" << true << false << "38412";
        QTest::newRow("cut to eight") << Year << "3841234567" << false << false << "384";
    }
    void pickerProbe()
    {
        QFETCH(int, year);
        QFETCH(QString, typed);
        QFETCH(bool, acceptExact);
        const AccountProbeResult r = AccountPickerProbe(db(), year, typed, acceptExact);
        QTEST(r.acceptAtOnce, "atOnce");
        QTEST(r.positionKey, "position");
    }

    void kindLettersAndDisplay()
    {
        QCOMPARE(AccountKindOfLetter(u'v'), 1);
        QCOMPARE(AccountKindOfLetter(u'A'), 7);
        QCOMPARE(AccountKindOfLetter(u'X'), 0);
        QCOMPARE(KindColumnText(0), QString());
        QCOMPARE(KindColumnText(2), QStringLiteral("Szállító"));
        QCOMPARE(KindColumnText(8), QStringLiteral("Alvállalkozó"));
        QCOMPARE(KindColumnText(9), QStringLiteral("*** Ismeretlen ***"));
        QCOMPARE(IndentedAccountNumber(QStringLiteral("3")), QStringLiteral("3"));
        QCOMPARE(IndentedAccountNumber(QStringLiteral("311")), QStringLiteral("    311"));
    }
};

QTEST_GUILESS_MAIN(TestSzamlaTukorLogic)
#include "tst_szamlatukorlogic.moc"
