/*
 * Tests the VAT data of TEvAdatok: rates by year and by day, the codes of VAT types and return
 * rows, and the row sets read from a text file. A test that needs files builds a TestDataRoot,
 * sets an AppContextScope on its path and then creates the TEvAdatok, whose lookups go to that
 * tree. Tests that pass false to TestDataRoot write their own AFABevallasok.txt or check what its
 * absence does. Messages raised while loading are collected by a ScriptedInteraction, which has to
 * exist before the load.
 */
#include "data/evadatok.h"
#include "voucherfixture.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "testdataroot.h"

#include <QFile>
#include <QtTest>

namespace {
// Replaces the row file under the test's root, creating its folder when missing. A failed QVERIFY
// here returns from this helper only; the calling test runs on, marked as failed.
void writeRowFile(const TestDataRoot &root, const QByteArray &content)
{
    QDir().mkpath(root.filePath(QStringLiteral("Dat000K")));
    QFile f(root.filePath(QStringLiteral("Dat000K/AFABevallasok.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}
} // namespace

class TestEvAdatok : public QObject {
    Q_OBJECT
private slots:
    void vatRateByYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("rate");
        QTest::newRow("2004 M") << 2004 << "M" << 15;
        QTest::newRow("2003 M") << 2003 << "M" << 12;
        QTest::newRow("2003 S") << 2003 << "S" << 0;
        QTest::newRow("2004 S") << 2004 << "S" << 5;
        QTest::newRow("2004 L") << 2004 << "L" << 25;
        QTest::newRow("2002 L") << 2002 << "L" << 0;
        // Later years no longer give 0: the rate in force at the year's end.
        QTest::newRow("2005 L") << 2005 << "L" << 25;
        // The 2005 row is the tight one: 25 holds on 31 December 2005 and 20 from the next day, so
        // looking one day too far would fail. 2199 lies long after the last change tested, 2012,
        // and shows that the latest rate runs on.
        QTest::newRow("2010 M") << 2010 << "M" << 18;
        QTest::newRow("2026 L") << 2026 << "L" << 27;
        QTest::newRow("2199 S") << 2199 << "S" << 5;
    }
    void vatRateByYear()
    {
        QFETCH(int, year); QFETCH(QString, cls); QFETCH(int, rate);
        TestDataRoot root;
        AppContextScope scope(root.path());
        TEvAdatok ev;
        QCOMPARE(ev.GetVatRate(year, cls[0]), Money::fromInt(rate));
    }
    void vatRateOnDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("middle");
        QTest::addColumn<int>("low");
        QTest::newRow("2003 by year") << QDate(2003, 6, 1) << 25 << 12 << 0;
        QTest::newRow("2004") << QDate(2004, 1, 1) << 25 << 15 << 5;
        QTest::newRow("end of 2005") << QDate(2005, 12, 31) << 25 << 15 << 5;
        // The dates come in pairs around a change, since the first day already has the new rate:
        // the middle class is 15 on 31 August 2006 and 20 on 1 September.
        QTest::newRow("from 2006") << QDate(2006, 1, 1) << 20 << 15 << 5;
        QTest::newRow("before 2006-09") << QDate(2006, 8, 31) << 20 << 15 << 5;
        QTest::newRow("15 % ended 2006-09") << QDate(2006, 9, 1) << 20 << 20 << 5;
        QTest::newRow("before 2009-07") << QDate(2009, 6, 30) << 20 << 20 << 5;
        QTest::newRow("from 2009-07") << QDate(2009, 7, 1) << 25 << 18 << 5;
        QTest::newRow("before 2012") << QDate(2011, 12, 31) << 25 << 18 << 5;
        QTest::newRow("from 2012") << QDate(2012, 1, 1) << 27 << 18 << 5;
    }
    void vatRateOnDate()
    {
        QFETCH(QDate, date); QFETCH(int, high); QFETCH(int, middle); QFETCH(int, low);
        TestDataRoot root;
        AppContextScope scope(root.path());
        TEvAdatok ev;
        QCOMPARE(ev.GetVatRateOn(date, u'L'), Money::fromInt(high));
        QCOMPARE(ev.GetVatRateOn(date, u'M'), Money::fromInt(middle));
        QCOMPARE(ev.GetVatRateOn(date, u'S'), Money::fromInt(low));
        // The built-in table (no rate file shipped) says the same.
        QFile::remove(root.filePath(QStringLiteral("Dat000K/AFAKulcsok.txt")));
        // A new object is created once the file is gone, so nothing that ev read from it can
        // answer here.
        TEvAdatok builtIn;
        QCOMPARE(builtIn.GetVatRateOn(date, u'L'), Money::fromInt(high));
        QCOMPARE(builtIn.GetVatRateOn(date, u'M'), Money::fromInt(middle));
    }
    void euRegime_data()
    {
        QTest::addColumn<QString>("euTax");
        QTest::addColumn<int>("freq");
        QTest::addColumn<bool>("eu");
        QTest::newRow("EU tax number") << "HU12345678" << 0 << false;
        QTest::newRow("quarterly") << "" << 1 << true;
        QTest::newRow("yearly") << "" << 2 << true;
        QTest::newRow("monthly") << "" << 0 << false;
    }
    void euRegime()
    {
        QFETCH(QString, euTax); QFETCH(int, freq); QFETCH(bool, eu);
        // No data root is set up: the answer comes from the two company rules and the date. In
        // these rows the frequency decides for April 2004: 0 gives false with or without a tax
        // number, 1 and 2 give true.
        TEvAdatok ev;
        ev.SetCompanyVatRules(euTax, freq);
        QCOMPARE(ev.IsEuVatRegime(QDate(2004, 4, 15)), eu);
        QVERIFY(ev.IsEuVatRegime(QDate(2026, 1, 1)));
    }
    void defaultVatTypes()
    {
        TEvAdatok ev;
        // The second argument is the EU flag. For 2004 it counts; the 2005 call below passes false
        // and still gets 512, the code that 2004 gives with the flag set.
        QCOMPARE(ev.DefaultVatTypeCode(2004, true, true, true), 512);
        QCOMPARE(ev.DefaultVatTypeCode(2004, false, false, true), 217);
        QCOMPARE(ev.DefaultVatTypeCode(2003, true, true, false), 101);
        // After 2004 the EU rules apply whatever the flag says.
        QCOMPARE(ev.DefaultVatTypeCode(2005, true, false, true), 512);
        QString row;
        ev.GetApportionRowCode1(2004, false, row);
        QCOMPARE(row, QStringLiteral("27"));
        ev.GetApportionRowCode2(2004, true, row);
        QCOMPARE(row, QStringLiteral("53"));
        ev.GetApportionRowCode1(2002, true, row);
        QCOMPARE(row, QStringLiteral("00"));
        // With these flags 2003 has no apportion type, which is told by code 0;
        // ReadApportionVatType then returns a cleared record (see vatTypesOfTheYearRules).
        QCOMPARE(ev.GetShopAverageVatTypeCode(2003, false), 999);
        QCOMPARE(ev.ApportionVatTypeCode(2003, false, false), 0);
    }
    void rowSetsByRegime()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        // An unindented line opens a row set with its year, one tab holds a group or a key line
        // such as F:, two tabs a row of the group. The two sets for 2004 differ in their title,
        // and the flag of LoadVatRows chooses between them.
        writeRowFile(root, "2004 bevallas\r\n\tA. Fizetendo\r\n\t\t01. Elso sor\r\n\t\t02. Masodik\r\n\tF:01 02\r\n"
                           "2004 Uniós bevallas\r\n\tA. Uj\r\n\t\t05. Otodik\r\n\tF:05\r\n");
        TEvAdatok ev;
        TAFASorokRec rec;
        ev.LoadVatRows(2004, false, rec);
        QCOMPARE(rec.F, QStringLiteral("01 02"));
        QString t;
        ev.GetVatRowText(0, QStringLiteral("01"), t);
        QCOMPARE(t, QStringLiteral("01. Elso sor"));
        // A row is found by its whole code: 0 does not match 01, although the text starts with it.
        ev.GetVatRowText(0, QStringLiteral("0"), t);
        QCOMPARE(t, QStringLiteral("!none!"));
        ev.GetVatRowParentText(0, QStringLiteral("02"), t);
        QCOMPARE(t, QStringLiteral("A. Fizetendo"));
        ev.LoadVatRows(2004, true, rec);
        QCOMPARE(rec.F, QStringLiteral("05"));
        ev.GetVatRowText(0, QStringLiteral("01"), t);
        QCOMPARE(t, QStringLiteral("!none!"));
        // The file has nothing for 2003 or earlier, so the tree is emptied and does not keep the
        // rows of the set loaded before.
        ev.LoadVatRows(2003, false, rec);
        QVERIFY(ev.HiddenVatTree()->isEmpty());
        // A later year follows the latest EU row set before it.
        ev.LoadVatRows(2026, false, rec);
        QCOMPARE(rec.F, QStringLiteral("05"));
    }
    void keyLines()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        writeRowFile(root, "2004 x\n\tFIZ:11\n\tFIZ:22\n\tAFASZAZ:25|15|5\n\tSOROKSZAZ:a|b\n\tE:9\n\tEUPARTNER:7\n\t01. sor\n");
        TEvAdatok ev;
        TAFASorokRec rec;
        ev.LoadVatRows(2004, false, rec);
        QCOMPARE(rec.FIZ, QStringLiteral("22"));   // the later in sorted order wins
        QCOMPARE(rec.AFASZAZ, (QList<int>{25, 15, 5}));
        // "AFASZAZ:" sorts before "SOROKSZAZ:", so the text list is cut to three entries.
        QCOMPARE(rec.SOROKSZAZ, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
        QCOMPARE(rec.E, QStringLiteral("9"));
        QCOMPARE(rec.EUPARTNER, QStringLiteral("7"));
        QString t;
        // The key lines have gone into rec and are not in the tree, which leaves 01. sor as both
        // the first row and the last.
        QVERIFY(ev.FirstVatRow(ev.HiddenVatTree(), t));
        QCOMPARE(t, QStringLiteral("01. sor"));
        QVERIFY(!ev.NextVatRow(ev.HiddenVatTree(), t));
    }
    void badFiles()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        mv::ScriptedInteraction seam;
        TEvAdatok ev;
        TAFASorokRec rec;
        ev.LoadVatRows(2004, false, rec);
        QCOMPARE(seam.messageNumbers(), QList<int>{9006});
        // Three tabs straight after an unindented line skip two levels, which the loader reports
        // as 9007. The list of numbers adds up, so 9006 from the missing file still stands first.
        writeRowFile(root, "2004 x\n\t\t\t01. too deep\n");
        ev.LoadVatRows(2004, false, rec);
        QCOMPARE(seam.messageNumbers(), (QList<int>{9006, 9007}));
    }
    void shippedFileCoversYears()
    {
        TestDataRoot root;
        AppContextScope scope(root.path());
        TEvAdatok ev;
        for (int year : {2003, 2004, 2012, 2026}) {
            TAFASorokRec rec;
            ev.LoadVatRows(year, year > 2003, rec);
            QVERIFY2(!rec.F.isEmpty(), qPrintable(QString::number(year)));
            QCOMPARE(rec.AFASZAZ.size(), rec.SOROKSZAZ.size());
            QString t;
            ev.GetVatRowText(0, QStringLiteral("90"), t);
            QVERIFY(t.startsWith(QStringLiteral("90.")));
        }
    }
    // Every rate in force at some time of a year has a row in that year's return.
    void shippedRowsListEveryRateOfTheYear()
    {
        TestDataRoot root;
        AppContextScope scope(root.path());
        mv::ScriptedInteraction seam;
        TEvAdatok ev;
        for (int year = 2003; year <= 2030; ++year) {
            TAFASorokRec rec;
            ev.LoadVatRows(year, year > 2004, rec);
            // Going day by day catches rates that change within a year. 2006 needs 20, 15 and 5:
            // the middle class has 15 to the end of August and 20 after it.
            for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
                for (QChar cls : {u'L', u'M', u'S'}) {
                    const int rate = int(ev.GetVatRateOn(d, cls).wholePart());
                    QVERIFY2(rec.AFASZAZ.contains(rate),
                             qPrintable(QStringLiteral("%1 %2 %3%").arg(d.toString(Qt::ISODate)).arg(cls).arg(rate)));
                }
            }
        }
        QVERIFY(seam.messages.isEmpty());
    }
    void vatTypesOfTheYearRules()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TEvAdatok ev;
        TAFATipusRecord rec;
        // The Read methods choose the code as DefaultVatTypeCode does, then fetch the stored type
        // of that year: 512 comes back here with its text filled in.
        ev.ReadDefaultVatType(2004, true, true, true, rec);
        QCOMPARE(rec.AFATIPUS, int16_t(512));
        QVERIFY(!rec.SZOVEG.isEmpty());
        ev.ReadApportionVatType(2004, false, true, rec);
        QCOMPARE(rec.BEVSOR[0], QStringLiteral("35"));
        ev.ReadShopAverageVatType(2004, true, rec);
        QCOMPARE(rec.AFATIPUS, int16_t(508));
        ev.ReadApportionVatType(2003, false, false, rec);   // none in 2003: a cleared record
        QCOMPARE(rec.AFATIPUS, int16_t(0));
        QCOMPARE(rec.EV, int16_t(2003));
        QVERIFY(ev.VatTypeExists(2003, 101));
        QVERIFY(!ev.VatTypeExists(2003, 501));
        // Later years follow the EU rules whatever the flag says, with the types of their year.
        ev.ReadDefaultVatType(2026, false, false, true, rec);
        QCOMPARE(rec.AFATIPUS, int16_t(605));
        QCOMPARE(rec.EV, int16_t(2026));
        QVERIFY(!rec.SZOVEG.isEmpty());
        ev.ReadVatType(2005, 512, rec);   // a year without its types: the code and year kept
        QCOMPARE(rec.AFATIPUS, int16_t(512));
        QVERIFY(rec.SZOVEG.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEvAdatok)
#include "tst_evadatok.moc"
