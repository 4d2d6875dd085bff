// The service's consistency checks, each on a small company holding exactly its fault: found,
// reported with its text, repaired when asked, and clean on the second run.
#include "companyfixture.h"
#include "plantedentries.h"
#include "service/checks.h"
#include "service/servicelog.h"
#include "shell/progress.h"
#include "voucherfixture.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace mvdata;
using namespace service;

class TestServiceChecks : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;
    std::unique_ptr<TServiceChecks> m_checks;
    QList<TVoucherList> m_lists;

    CompanyDatabase &db() { return m_env->gear.database(); }
    void sql(const QStringList &statements)
    {
        for (const QString &s : statements) QVERIFY2(db().exec(s), qPrintable(s + u' ' + db().lastError().text));
    }
    QString text(const QString &query) { return db().scalar(query).toString(); }
    qint64 number(const QString &query) { return db().scalar(query).toLongLong(); }
    QStringList run(int index, const TCheckOptions &options = {})
    {
        m_checks->setOptions(options);
        TLinesReport report;
        m_checks->RunCheck(index, report);
        return report.lines;
    }
    // The report lines between the title block and the end, without blank lines.
    static QStringList findings(const QStringList &lines)
    {
        QStringList out;
        for (const QString &l : lines)
            if (!l.isEmpty() && !l.contains(QStringLiteral(" (2030.06.15. @ 10:30)."))) out << l;
        return out;
    }
    QString serviceLog() const
    {
        QFile f(m_env->root.filePath(QStringLiteral("Dat001/Szerviz.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A voucher with one posting line (and a VAT line when vat is set).
    void voucher(const QString &number, const QString &extraHeader = QString(), const QString &lineValues = QString())
    {
        sql({QStringLiteral("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT%1) VALUES (2030, 'V01', '%2', '2030-03-01'%3)")
                 .arg(extraHeader.isEmpty() ? QString() : u',' + extraHeader.section(u'=', 0, 0), number,
                      extraHeader.isEmpty() ? QString() : u',' + extraHeader.section(u'=', 1)),
             QStringLiteral("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL%1) "
                            "VALUES (2030, 'V01', '%2', 1, '311', '911'%3)")
                 .arg(lineValues.isEmpty() ? QString() : u',' + lineValues.section(u'=', 0, 0), number,
                      lineValues.isEmpty() ? QString() : u',' + lineValues.section(u'=', 1))});
    }

private slots:
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        QVERIFY(m_env->open());
        sql({"DELETE FROM main.BizonylatFej", "DELETE FROM main.BizonylatTetelek", "DELETE FROM main.BizonylatAFAK",
             "DELETE FROM main.SzlaTukor WHERE EV=2030", "DELETE FROM main.Naplok WHERE EV=2030",
             "INSERT INTO main.SzlaTukor (EV, SZAMLASZAM, KONTJELLEG, CSOMOPONT) VALUES (2030, '3', 0, 1), (2030, '311', 1, 0), "
             "(2030, '911', 0, 0), (2030, '467', 6, 0)",
             "INSERT INTO main.Naplok (EV, NAPLOJEL, KEPTIPUS, DEVIZANEM) VALUES (2030, 'V01', 0, 'HUF')"});
        m_checks = std::make_unique<TServiceChecks>(m_env->gear);
        m_checks->setClock([] { return QDateTime(QDate(2030, 6, 15), QTime(10, 30)); });
        m_lists.clear();
        m_checks->setVoucherListHandler([this](const TVoucherList &l) { m_lists << l; });
    }
    void cleanup()
    {
        m_checks.reset();
        m_env.reset();
    }

    void cleanCompanyReportsNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("closing");
        QTest::newRow("orphan vouchers") << 0 << "  Nem volt árva bizonylat!";
        QTest::newRow("partner to lines") << 2 << "  Nem volt szükség partner-hozzárendelésre!";
        QTest::newRow("partner references") << 3 << "Nem volt hibás partnerhivatkozás!";
        QTest::newRow("currency references") << 4 << "Nem volt hibás devizanem-hivatkozás!";
        QTest::newRow("account numbers") << 6 << "Nem volt csomóponti számlára, vagy nem létező számlára könyvelés!";
        QTest::newRow("payable amounts") << 8 << "A fizetendő összegek újraszámítása megtörtént!";
        QTest::newRow("vat vs postings") << 9 << "Az ÁFA adatok és a könyvelés összehasonlítása megtörtént!";
        QTest::newRow("vat lines") << 10 << "  Nem volt hibás ÁFA sor a bizonylatok között!";
        QTest::newRow("partner to headers") << 11 << "  Nem volt szükség partner-hozzárendelésre!";
        QTest::newRow("referenced vouchers") << 12 << "Nem volt hibás bizonylathivatkozás!";
        QTest::newRow("circular references") << 13 << "A körkörös hivatkozások keresése megtörtént!";
    }
    void cleanCompanyReportsNothing()
    {
        QFETCH(int, index);
        QFETCH(QString, closing);
        // One sound voucher: its payable amount and VAT totals agree with its postings.
        voucher(QStringLiteral("B1"), QStringLiteral("FIZETENDO=1000*10000"), QStringLiteral("FORINTOSSZ=1000*10000"));
        sql({"UPDATE main.BizonylatFej SET AFABRUTTO=10000000"});
        const QStringList lines = run(index);
        QCOMPARE(findings(lines), QStringList{closing});
        QVERIFY(m_lists.isEmpty());
    }

    void runCheckOutsideItsRangeWritesNothing()
    {
        TLinesReport report;
        QVERIFY(!m_checks->RunCheck(15, report));
        QVERIFY(!m_checks->RunCheck(-1, report));
        QVERIFY(report.lines.isEmpty());
    }

    void orphanVouchersAreReportedAndDeletedWhenAsked()
    {
        voucher(QStringLiteral("B1"));
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'O1'), (2030, 'V01', 'O2'), (2030, '', 'B1')"});
        QStringList lines = run(0);
        QCOMPARE(findings(lines), (QStringList{"Árva bizonylat:   Év=2030  Naplójel=V01  Bizonlatszám=O1",
                                              "Árva bizonylat:   Év=2030  Naplójel=V01  Bizonlatszám=O2",
                                              "Árva bizonylat:   Év=2030  Naplójel=  Bizonlatszám=B1"}));
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 4);
        TCheckOptions del;
        del.deleteOrphans = true;
        run(0, del);
        QCOMPARE(text("SELECT group_concat(BIZONYSZAM) FROM main.BizonylatFej"), QStringLiteral("B1"));
        // The repair's summary is on record before its row lines (three headers deleted).
        const QStringList log = serviceLog().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 4);
        QVERIFY2(log[0].endsWith(QStringLiteral("Árva bizonylat: 0 rekord javítva, 3 törölve")), qPrintable(log[0]));
        QVERIFY(log[2].endsWith(QStringLiteral("Árva bizonylat: törölve BizonylatFej 2030|V01|O2")));
        QCOMPARE(findings(run(0)), QStringList{"  Nem volt árva bizonylat!"});
    }

    void orphanLinesOfBothKinds()
    {
        voucher(QStringLiteral("B1"));
        sql({"INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ) VALUES (2030, 'V01', 'X9', 1)",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ) VALUES (2030, 'V01', 'B1', 1), (2030, 'V01', 'X8', 1)"});
        TCheckOptions del;
        del.deleteOrphans = true;
        QCOMPARE(findings(run(1, del)), (QStringList{"  Árva tételsor:   Év=2030  Naplójel=V01  Bizonlatszám=X9   -> Törölve!",
                                                    "  Árva ÁFA-sor:   Év=2030  Naplójel=V01  Bizonlatszám=X8   -> Törölve!"}));
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatTetelek"), 1);
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatAFAK"), 1);
        QCOMPARE(findings(run(1)), (QStringList{"  Nem volt árva tételsor!", "  Nem volt árva ÁFA-sor!"}));
    }

    void partnersOfReferencedVouchersGoOntoLines()
    {
        voucher(QStringLiteral("A1"), QStringLiteral("PARTNER='P1'"));
        voucher(QStringLiteral("B2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','A1','P2'"));
        voucher(QStringLiteral("B3"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','NINCS','P3'"));
        voucher(QStringLiteral("B4"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER,TELEPHELY=2030,'V01','A1','P1',4"));
        // A0's header has lost its partner: the line settling it keeps P5, not a blank.
        voucher(QStringLiteral("A0"));
        voucher(QStringLiteral("B5"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER,TELEPHELY=2030,'V01','A0','P5',1"));
        QCOMPARE(findings(run(2)), QStringList{"  Partnerhozzárendelés történt:  Év=2030  Naplójel=V01  Bizonlatszám=B2"});
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || ':' || PARTNER || ':' || TELEPHELY AS v FROM main.BizonylatTetelek ORDER BY rowid)"),
                 QStringLiteral("A1::0 B2:P1:0 B3:P3:0 B4:P1:4 A0::0 B5:P5:1"));
        QCOMPARE(findings(run(2)), QStringList{"  Nem volt szükség partner-hozzárendelésre!"});
    }

    void aRepairThatFailsInTheMiddleChangesNothing()
    {
        voucher(QStringLiteral("A1"), QStringLiteral("PARTNER='P1'"));
        voucher(QStringLiteral("B2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','A1'"));
        voucher(QStringLiteral("B3"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','A1'"));
        // The database refuses the second line's write.
        sql({"CREATE TRIGGER main.refuse BEFORE UPDATE ON BizonylatTetelek WHEN NEW.BIZONYSZAM='B3' BEGIN SELECT RAISE(ABORT, 'refused'); END"});
        const QStringList lines = findings(run(2));
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatTetelek WHERE PARTNER='P1'"), 0);
        QVERIFY2(lines.first().startsWith(QStringLiteral("  A javítás nem sikerült, semmi sem változott: (2030|V01|B3)")), qPrintable(lines.join(u'\n')));
        QVERIFY(!serviceLog().contains(QStringLiteral("Partnerhozzárendelés")));
    }

    void anUnwritableServiceLogStopsTheRepairBeforeItStarts()
    {
        voucher(QStringLiteral("B1"));
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'O1')"});
        TLogger log;
        log.SetFileName(m_env->root.filePath(QStringLiteral("nincs/ilyen/mappa/Szerviz.log")));
        log.Active = true;
        m_checks->setServiceLog(&log);
        TCheckOptions del;
        del.deleteOrphans = true;
        const QStringList lines = findings(run(0, del));
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 2);
        QVERIFY(lines.last().startsWith(QStringLiteral("  A javítás nem sikerült, semmi sem változott: A szervizlog nem írható")));
    }

    // The company's own service log replaced by a pipe, a folder or an endless device or a link to one:
    // the repair stops at once before anything changes and says what stands there; the check
    // that only logs runs through and says once that its lines are lost; nothing is written.
    void aPlantedServiceLogIsSaidAtOnce_data()
    {
        addPlantedRows(true);
    }
    void aPlantedServiceLogIsSaidAtOnce()
    {
        QFETCH(QString, planted);
        QFETCH(QString, found);
        const QString logPath = m_env->root.filePath(QStringLiteral("Dat001/Szerviz.log"));
        QVERIFY_PLANTED(logPath, planted);
        FifoWatchdog watchdog({logPath});
        const QString said = QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(logPath, found);
        voucher(QStringLiteral("B1"));
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'O1')"});
        const auto before = plantedTree(m_env->root.filePath(QStringLiteral("Dat001/Szerviz.log")));
        TCheckOptions del;
        del.deleteOrphans = true;
        const QStringList lines = findings(run(0, del));
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 2);
        QVERIFY2(lines.last().contains(QStringLiteral("A szervizlog nem írható: ") + said), qPrintable(lines.last()));
        run(10);
        QVERIFY(!watchdog.fired());
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9007});
        QVERIFY2(m_env->seam.messages.first().text.contains(said), qPrintable(m_env->seam.messages.first().text));
        QCOMPARE(plantedKind(logPath), planted == QLatin1String("zerolink") ? QStringLiteral("link") : planted);
        QCOMPARE(plantedTree(logPath), before);
    }

    void missingPartnersAndCurrencies()
    {
        sql({"DELETE FROM main.PartnerTorzs", "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0)",
             "INSERT INTO main.Naplok (EV, NAPLOJEL, DEVIZANEM) VALUES (2030, 'V02', 'XYZ')"});
        // The header names a site the partner lacks; the line a currency nobody has.
        voucher(QStringLiteral("B1"), QStringLiteral("PART_TELEP=2"), QStringLiteral("PARTNER,DEVIZANEM='P1','QQQ'"));
        sql({"UPDATE main.BizonylatFej SET PARTNER='P1'"});
        QCOMPARE(findings(run(3)),
                 QStringList{"  Nem létező partnerre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=B1  (Bizonylat fejadatok)"});
        sql({"UPDATE main.BizonylatTetelek SET PARTNER='P9'"});
        QCOMPARE(findings(run(3)).last(),
                 QStringLiteral("  Nem létező partnerre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=B1   Tételsorszám=1"));
        QCOMPARE(findings(run(4)),
                 (QStringList{"  Nem létező devizanemre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=B1  (Bizonylat tételadatok)",
                              "  Nem létező devizanemre hivatkozik :   Év=2030   Naplójel=V02 (Napló)"}));
    }

    void chartNodeFlagsAreRebuilt()
    {
        sql({"UPDATE main.SzlaTukor SET CSOMOPONT=0 WHERE EV=2030 AND SZAMLASZAM='3'",
             "UPDATE main.SzlaTukor SET CSOMOPONT=1 WHERE EV=2030 AND SZAMLASZAM='911'"});
        QCOMPARE(findings(run(5)), QStringList{"A számlatükör ellenőrzése és javítása befejeződött!"});
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT SZAMLASZAM || ':' || CSOMOPONT AS v FROM main.SzlaTukor "
                      "WHERE EV=2030 AND SZAMLASZAM IN ('3', '911') ORDER BY SZAMLASZAM)"),
                 QStringLiteral("3:1 911:0"));
    }

    void accountNumbersOfPostings()
    {
        // A node debit and a missing credit: reported once, as a missing account.
        voucher(QStringLiteral("B1"));
        voucher(QStringLiteral("B2"));
        sql({"UPDATE main.BizonylatTetelek SET TARTOZIK='3', KOVETEL='999' WHERE BIZONYSZAM='B1'",
             "UPDATE main.BizonylatTetelek SET KOVETEL='3' WHERE BIZONYSZAM='B2'",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL) VALUES (2030, 'V01', 'B1', 2, '3', '')"});
        QCOMPARE(findings(run(6)),
                 (QStringList{"  Nem létező számlaszámra hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=B1  (Bizonylat tételadatok)",
                              "  Csomóponti számlára hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=B2  (Bizonylat tételadatok)"}));
        QCOMPARE(m_lists.size(), 1);
        QCOMPARE(m_lists[0].caption, QStringLiteral("Helytelen kontírozású bizonylatok"));
        QCOMPARE(m_lists[0].lines, (QStringList{"2030\tV01\tB1\t\t3\t999", "2030\tV01\tB2\t\t311\t3"}));
    }

    void payableAmountsAreRecomputed()
    {
        voucher(QStringLiteral("B1"), QStringLiteral("FIZETENDO=5*10000"), QStringLiteral("FORINTOSSZ=1000*10000"));
        sql({"INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, FORINTOSSZ) "
             "VALUES (2030, 'V01', 'B1', 2, '311', '467', 2500000)"});
        voucher(QStringLiteral("B2"), QStringLiteral("FIZETENDO=100*10000"), QStringLiteral("FORINTOSSZ=100*10000"));
        const QStringList lines = findings(run(8));
        QCOMPARE(lines.first(), QStringLiteral("  Fizetendő összeg módosítva 2030|V01|B1 bizonylatban (régi fiz.: 5,00 Ft"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(number("SELECT FIZETENDO FROM main.BizonylatFej WHERE BIZONYSZAM='B1'"), 12500000);
        QCOMPARE(findings(run(8)), QStringList{"A fizetendő összegek újraszámítása megtörtént!"});
    }

    void aCancelledCheckWritesNoClosingLineAndNothingElse()
    {
        voucher(QStringLiteral("B1"), QStringLiteral("FIZETENDO=5*10000"), QStringLiteral("FORINTOSSZ=1000*10000"));
        QTimer::singleShot(0, [] {
            if (TProgressForm *f = ProgressForm()) f->keyPressed(Qt::Key_Escape);
        });
        const QStringList lines = findings(run(8));
        QVERIFY(m_checks->wasCancelled());
        QVERIFY(!lines.contains(QStringLiteral("A fizetendő összegek újraszámítása megtörtént!")));
        QVERIFY(lines.contains(QStringLiteral("  A vizsgálat megszakítva: a javítások nem történtek meg.")));
        QCOMPARE(number("SELECT FIZETENDO FROM main.BizonylatFej"), 50000);
    }

    void vatTotalsAgainstPostings()
    {
        // Absolute values agree: -1000 against a payable sum of 1000.
        voucher(QStringLiteral("B1"), QStringLiteral("AFABRUTTO=-1000*10000"), QStringLiteral("FORINTOSSZ=1000*10000"));
        voucher(QStringLiteral("B2"), QStringLiteral("AFABRUTTO=900*10000"), QStringLiteral("FORINTOSSZ=1000*10000"));
        // A reversal and a self-assessed voucher are not compared.
        voucher(QStringLiteral("B3"), QStringLiteral("STORNO=1"), QStringLiteral("FORINTOSSZ=1000*10000"));
        voucher(QStringLiteral("B4"), QStringLiteral("STATUSZ=16384"), QStringLiteral("FORINTOSSZ=1000*10000"));
        QCOMPARE(findings(run(9)), QStringList{"  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=B2  "
                                               "(Bruttó forintösszeg: 900,00 helyett 1.000,00)"});
        QCOMPARE(m_lists.size(), 1);
        QCOMPARE(m_lists[0].lines, QStringList{"2030\tV01\tB2\tBruttó forintösszeg: 900,00 helyett 1.000,00"});
    }

    void vatLines_data()
    {
        QTest::addColumn<QString>("values");   // NETTO, AFA_SZAZ, AFAOSSZEG, BRUTTO (whole units), AFABEVSOR1
        QTest::addColumn<QString>("finding");  // empty: not reported
        QTest::newRow("within one") << "10000000,250000,2506000,12506000,'05'" << "";
        QTest::newRow("vat off the rate") << "10000000,250000,2515000,12515000,'05'" << "  Bizonylat: 2030|V01|B1 Tétel:1      eltérő ÁFA összeg!";
        QTest::newRow("gross off") << "10000000,250000,2500000,13000000,'05'" << "  Bizonylat: 2030|V01|B1      Bruttó <> (Nettó + ÁFA összeg)";
        QTest::newRow("no rate: only codes") << "10000000,990000,0,0,'05'" << "";
        QTest::newRow("code 99") << "10000000,990000,0,0,'99'" << "  Bizonylat: 2030|V01|B1      hibás ÁFA-sor";
        QTest::newRow("code 5") << "0,0,0,0,'5'" << "  Bizonylat: 2030|V01|B1      hibás ÁFA-sor (nincs bevezető nulla)";
        QTest::newRow("code blank 5") << "0,0,0,0,' 5'" << "  Bizonylat: 2030|V01|B1      hibás ÁFA-sor (nincs bevezető nulla)";
        QTest::newRow("empty code") << "0,0,0,0,''" << "";
    }
    void vatLines()
    {
        QFETCH(QString, values);
        QFETCH(QString, finding);
        voucher(QStringLiteral("B1"));
        sql({QStringLiteral("INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, NETTO, AFA_SZAZ, AFAOSSZEG, BRUTTO, AFABEVSOR1) "
                            "VALUES (2030, 'V01', 'B1', 1, %1)").arg(values)});
        const QStringList lines = findings(run(10));
        QCOMPARE(lines.first(), finding.isEmpty() ? QStringLiteral("  Nem volt hibás ÁFA sor a bizonylatok között!") : finding);
        QVERIFY(serviceLog().contains(QStringLiteral("{C:1} [")));
        QVERIFY(serviceLog().contains(QStringLiteral("Felhasználó: TESZT")));
    }

    void vatRateDerivation_data()
    {
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("gross");
        QTest::addColumn<qint64>("vat");   // ten-thousandths
        QTest::addColumn<qint64>("rate");  // whole percent
        QTest::newRow("15") << qint64(1000) << qint64(1150) << qint64(1500000) << qint64(15);
        QTest::newRow("16.99 truncated") << qint64(1000) << qint64(1170) << qint64(1699000) << qint64(15);
        QTest::newRow("20 fits none") << qint64(1000) << qint64(1200) << qint64(2000000) << qint64(99);
        QTest::newRow("no vat, gross = net") << qint64(1000) << qint64(1000) << qint64(0) << qint64(0);
        QTest::newRow("no vat, gross differs") << qint64(1000) << qint64(1100) << qint64(0) << qint64(99);
        QTest::newRow("net 0 with vat") << qint64(0) << qint64(100) << qint64(1000000) << qint64(99);
    }
    void vatRateDerivation()
    {
        QFETCH(qint64, net);
        QFETCH(qint64, gross);
        QFETCH(qint64, vat);
        QFETCH(qint64, rate);
        const QList<Money> rates2004{Money::fromInt(5), Money::fromInt(15), Money::fromInt(25)};
        QCOMPARE(DeriveVatRate(Money::fromInt(net), Money::fromInt(gross), Money::fromUnits(vat), rates2004), Money::fromInt(rate));
    }

    void vatRatesAreCorrectedWhenAsked()
    {
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2004, 'V01', 'B1'), (2004, 'V01', 'S1')",
             "UPDATE main.BizonylatFej SET STORNO=1 WHERE BIZONYSZAM='S1'",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, NETTO, AFA_SZAZ, AFAOSSZEG, BRUTTO) VALUES "
             "(2004, 'V01', 'B1', 1, 10000000, 250000, 1500000, 11500000), (2004, 'V01', 'B1', 2, 10000000, 250000, 2000000, 12000000), "
             "(2004, 'V01', 'S1', 1, 10000000, 250000, 1500000, 11500000)"});
        TCheckOptions fix;
        fix.fixVatRates = true;
        QCOMPARE(findings(run(10, fix)), (QStringList{"  Bizonylat: 2004|V01|B1 Tétel:1      eltérő ÁFA összeg!   Javítás történt!",
                                                     "  Bizonylat: 2004|V01|B1 Tétel:2      eltérő ÁFA összeg!"}));
        QCOMPARE(text("SELECT group_concat(v) FROM (SELECT AFA_SZAZ AS v FROM main.BizonylatAFAK ORDER BY rowid)"), QStringLiteral("150000,250000,250000"));
        QVERIFY(serviceLog().contains(QStringLiteral(" 2004|V01|B1   Javítás történt!")));
    }

    void partnersOntoHeaders()
    {
        voucher(QStringLiteral("B1"), QString(), QStringLiteral("PARTNER,TELEPHELY='P1',3"));
        sql({"INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, PARTNER) VALUES (2030, 'V01', 'B1', 2, 'P2')"});
        QCOMPARE(findings(run(11)), QStringList{"  Partnerhozzárendelés történt: 2030|V01|B1"});
        QCOMPARE(text("SELECT PARTNER || ':' || PART_TELEP FROM main.BizonylatFej"), QStringLiteral("P1:3"));
        QCOMPARE(findings(run(11)), QStringList{"  Nem volt szükség partner-hozzárendelésre!"});
    }

    void brokenReferencesAreCleared()
    {
        voucher(QStringLiteral("B1"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,SZOVEG=2029,'V01','NINCS','marad'"));
        TCheckOptions fix;
        fix.removeBrokenReferences = true;
        QCOMPARE(findings(run(12, fix)), QStringList{"  Hibás hivatkozás : 2030|V01|B1   Hivatkozik: 2029|V01|NINCS.   Javítva!"});
        QCOMPARE(text("SELECT KAPCSEV || '|' || KAPCSNAPLO || '|' || KAPCSBIZSZ || '|' || SZOVEG || '|' || TARTOZIK FROM main.BizonylatTetelek"),
                 QStringLiteral("0|||marad|311"));
        QCOMPARE(findings(run(12)), QStringList{"Nem volt hibás bizonylathivatkozás!"});
    }

    void aLineAnotherUserEditsKeepsItsBrokenReference()
    {
        voucher(QStringLiteral("B1"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2029,'V01','NINCS'"));
        voucher(QStringLiteral("B2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2029,'V01','NINCS'"));
        OtherUser other(m_env->root);
        auto held = other.edit(QStringLiteral("BizonylatTetelek"), QStringLiteral("BIZONYSZAM"), {QStringLiteral("B1")});
        QVERIFY(held);
        TCheckOptions fix;
        fix.removeBrokenReferences = true;
        QCOMPARE(findings(run(12, fix)), (QStringList{"  Hibás hivatkozás : 2030|V01|B1   Hivatkozik: 2029|V01|NINCS.",
                                                     "  Hibás hivatkozás : 2030|V01|B2   Hivatkozik: 2029|V01|NINCS.   Javítva!"}));
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9001});
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || '>' || KAPCSBIZSZ AS v FROM main.BizonylatTetelek ORDER BY rowid)"),
                 QStringLiteral("B1>NINCS B2>"));
    }

    void circularReferencesKeepTheLaterVouchersReference()
    {
        voucher(QStringLiteral("B1"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','B2'"));
        voucher(QStringLiteral("B2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','B1'"));
        TCheckOptions fix;
        fix.fixCircularReferences = true;
        QCOMPARE(findings(run(13, fix)), (QStringList{"  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=B1  ()",
                                                     "  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=B2  ()"}));
        QCOMPARE(m_lists.value(0).caption, QStringLiteral("Ellenőrizendő bizonylatok - 2 db. bizonylat"));
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || '>' || KAPCSBIZSZ AS v FROM main.BizonylatTetelek ORDER BY rowid)"),
                 QStringLiteral("B1> B2>B1"));
        QCOMPARE(findings(run(13)), QStringList{"A körkörös hivatkozások keresése megtörtént!"});
    }
    // Every fault of the sixteen checks written into one company, then one F9 pass with every
    // correction checked, in the pass order: each repairable fault is repaired, each report-only
    // fault reported, and a second pass finds the books as the first left them. H1 and H2 are
    // invoices whose headers lost their partner: S1's line keeps P5 (not a blank), and S2's wrong
    // P9 becomes H2's P6 only because the headers take their partner before the lines do.
    void onePassRepairsEveryFault()
    {
        sql({"DELETE FROM main.PartnerTorzs",
             "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0), ('P2', 0), ('P5', 0), ('P6', 0), ('P9', 0)",
             "INSERT INTO main.Naplok (EV, NAPLOJEL, DEVIZAMOD) VALUES (2030, 'D01', 1)",
             "DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'",
             "INSERT INTO main.Devizak (DEVIZANEM, MNB, MENNYISEG, DATUM) VALUES ('EUR', 4000000, 1, '2030-01-01')"});
        // 1, 2: orphans.
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'O1')",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ) VALUES (2030, 'V01', 'X9', 1)",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ) VALUES (2030, 'V01', 'X8', 1)"});
        // 3 and 12: partners.
        voucher(QStringLiteral("A1"), QStringLiteral("PARTNER='P1'"));
        voucher(QStringLiteral("B2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','A1','P2'"));
        voucher(QStringLiteral("H1"), QString(), QStringLiteral("PARTNER='P5'"));
        voucher(QStringLiteral("S1"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','H1','P5'"));
        voucher(QStringLiteral("H2"), QString(), QStringLiteral("PARTNER='P6'"));
        voucher(QStringLiteral("S2"), QStringLiteral("PARTNER='P6'"), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','H2','P9'"));
        // 4, 5: a partner and a currency nobody has.
        voucher(QStringLiteral("N1"), QStringLiteral("PARTNER='NINCS'"), QStringLiteral("DEVIZANEM='QQQ'"));
        // 6, 7: 911 wrongly marked a node (postings to it are fine); 999 is no account at all.
        sql({"UPDATE main.SzlaTukor SET CSOMOPONT=1 WHERE EV=2030 AND SZAMLASZAM='911'"});
        voucher(QStringLiteral("K1"));
        sql({"UPDATE main.BizonylatTetelek SET KOVETEL='999' WHERE BIZONYSZAM='K1'"});
        // 8: a row code without its leading zero; 9: a payable amount of 5 for 1 000 posted.
        voucher(QStringLiteral("F1"), QStringLiteral("FIZETENDO,AFABRUTTO=5*10000,1000*10000"), QStringLiteral("FORINTOSSZ=1000*10000"));
        sql({"INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFABEVSOR1) VALUES (2030, 'V01', 'F1', 1, ' 5')"});
        // 10: VAT gross 900 against 1 000 posted (report only).
        voucher(QStringLiteral("W1"), QStringLiteral("FIZETENDO,AFABRUTTO=1000*10000,900*10000"), QStringLiteral("FORINTOSSZ=1000*10000"));
        // 11: a 2004 VAT line of 15 % VAT at 25 %.
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2004, 'V01', 'R1')",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, NETTO, AFA_SZAZ, AFAOSSZEG, BRUTTO) VALUES "
             "(2004, 'V01', 'R1', 1, 10000000, 250000, 1500000, 11500000)"});
        // 13, 14: a reference to nothing; two vouchers referencing each other.
        voucher(QStringLiteral("L1"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2029,'V01','NINCS'"));
        voucher(QStringLiteral("C1"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','C2'"));
        voucher(QStringLiteral("C2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','C1'"));
        // 15: a euro invoice's line settled in "huf"; 16: a euro line booked at 300 of a rate of 400.
        voucher(QStringLiteral("FX"), QStringLiteral("DEVIZANEM='EUR'"),
                QStringLiteral("DEVIZANEM,DEVIZAOSSZ,DEVIZANEM2,DEVIZAOSZ2='EUR',1000000,'huf',2500000000"));
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, DEVIZANEM, TELJESKELT) VALUES (2030, 'D01', 'E1', 'EUR', '2030-03-01')",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, DEVIZANEM, DEVIZAOSSZ, FORINTOSSZ) VALUES "
             "(2030, 'D01', 'E1', 1, 'EUR', 100000, 30000000)"});

        TCheckOptions all;
        all.deleteOrphans = all.fixVatRates = all.removeBrokenReferences = all.fixCircularReferences = all.repairForeignCurrency = true;
        m_checks->setOptions(all);
        const auto pass = [this] {
            TLinesReport report;
            for (int index : CheckPassOrder()) {
                if (index == RateCheckIndex) m_checks->RunRateCheck(report, {2030, QStringLiteral("D01"), true});
                else m_checks->RunCheck(index, report);
            }
            return findings(report.lines);
        };
        const QStringList report = pass();
        const auto has = [&report](const QString &line) { return report.contains(line); };

        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej WHERE BIZONYSZAM='O1'"), 0);
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatTetelek WHERE BIZONYSZAM='X9'"), 0);
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatAFAK WHERE BIZONYSZAM='X8'"), 0);
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || ':' || PARTNER AS v FROM main.BizonylatTetelek "
                      "WHERE BIZONYSZAM IN ('B2', 'H1', 'S1', 'H2', 'S2') ORDER BY rowid)"),
                 QStringLiteral("B2:P1 H1:P5 S1:P5 H2:P6 S2:P6"));
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || ':' || PARTNER AS v FROM main.BizonylatFej "
                      "WHERE BIZONYSZAM IN ('H1', 'H2') ORDER BY rowid)"),
                 QStringLiteral("H1:P5 H2:P6"));
        QVERIFY(has("  Nem létező partnerre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=N1  (Bizonylat fejadatok)"));
        QVERIFY(has("  Nem létező devizanemre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=N1  (Bizonylat tételadatok)"));
        QCOMPARE(number("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=2030 AND SZAMLASZAM='911'"), 0);
        // The node flag was mended before the account numbers were judged: only 999 is reported.
        QCOMPARE(report.filter(QStringLiteral("számlaszámra hivatkozik")),
                 QStringList{"  Nem létező számlaszámra hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=K1  (Bizonylat tételadatok)"});
        QVERIFY(report.filter(QStringLiteral("Csomóponti számlára")).isEmpty());
        QCOMPARE(text("SELECT AFABEVSOR1 FROM main.BizonylatAFAK WHERE BIZONYSZAM='F1'"), QStringLiteral("05"));
        QCOMPARE(number("SELECT FIZETENDO FROM main.BizonylatFej WHERE BIZONYSZAM='F1'"), 10000000);
        QVERIFY(has("  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=W1  (Bruttó forintösszeg: 900,00 helyett 1.000,00)"));
        QCOMPARE(number("SELECT AFA_SZAZ FROM main.BizonylatAFAK WHERE EV=2004 AND BIZONYSZAM='R1'"), 150000);
        QCOMPARE(text("SELECT KAPCSBIZSZ FROM main.BizonylatTetelek WHERE BIZONYSZAM='L1'"), QString());
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || '>' || KAPCSBIZSZ AS v FROM main.BizonylatTetelek WHERE BIZONYSZAM IN ('C1', 'C2') ORDER BY rowid)"),
                 QStringLiteral("C1> C2>C1"));
        QCOMPARE(text("SELECT DEVIZANEM2 FROM main.BizonylatTetelek WHERE BIZONYSZAM='FX'"), QStringLiteral("EUR"));
        // EUR 10 at 400 = 4 000.
        QCOMPARE(number("SELECT FORINTOSSZ FROM main.BizonylatTetelek WHERE BIZONYSZAM='E1'"), 40000000);

        // A second pass changes no row: the first left every line right.
        const auto rows = [this] {
            QStringList out;
            for (const char *table : {"BizonylatFej", "BizonylatTetelek", "BizonylatAFAK", "SzlaTukor"}) {
                QSqlQuery q(db().connection());
                q.exec(QStringLiteral("SELECT * FROM main.%1 ORDER BY rowid").arg(QLatin1String(table)));
                while (q.next()) {
                    QStringList fields;
                    for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
                    out << fields.join(u'|');
                }
            }
            return out;
        };
        const QStringList once = rows();
        pass();
        QCOMPARE(rows(), once);
    }

    void checkRate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("rates");   // VETELI, ELADASI, MNB, ERTEKELESI, MENNYISEG
        QTest::addColumn<qint64>("rate");     // ten-thousandths
        QTest::newRow("per unit") << 0 << "300000000, 1, 1, 1, 100" << qint64(3000000);
        QTest::newRow("buying unset: selling") << 0 << "10000, 2500000, 1, 1, 1" << qint64(2500000);
        QTest::newRow("central bank unset") << 1 << "3000000, 3000000, 10000, 1, 1" << qint64(0);
        QTest::newRow("valuation") << 2 << "1, 1, 1, 3000000, 1" << qint64(3000000);
        QTest::newRow("no unit") << 0 << "3000000, 3000000, 1, 1, 0" << qint64(0);
    }
    void checkRate()
    {
        QFETCH(int, mode);
        QFETCH(QString, rates);
        QFETCH(qint64, rate);
        sql({QStringLiteral("INSERT INTO main.Naplok (EV, NAPLOJEL, DEVIZAMOD) VALUES (2030, 'D01', %1)").arg(mode),
             "DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'",
             QStringLiteral("INSERT INTO main.Devizak (DEVIZANEM, VETELI, ELADASI, MNB, ERTEKELESI, MENNYISEG, DATUM) VALUES ('EUR', %1, '2030-01-01')")
                 .arg(rates)});
        QCOMPARE(m_checks->GetCheckRate(2030, QStringLiteral("d01"), QStringLiteral("EUR"), QDate(2030, 3, 1)).units(), rate);
        // No rate dated on or before the day.
        QCOMPARE(m_checks->GetCheckRate(2030, QStringLiteral("D01"), QStringLiteral("EUR"), QDate(2029, 12, 31)).units(), qint64(0));
    }

    void aRateWithoutUnitIsReportedNotUsed()
    {
        sql({"INSERT INTO main.Naplok (EV, NAPLOJEL, DEVIZAMOD) VALUES (2030, 'D01', 1)", "DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'",
             "INSERT INTO main.Devizak (DEVIZANEM, MNB, MENNYISEG, DATUM) VALUES ('EUR', 4000000, 0, '2030-01-01')",
             "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, DEVIZANEM, TELJESKELT) VALUES (2030, 'D01', 'E1', 'EUR', '2030-03-01')",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, DEVIZANEM, DEVIZAOSSZ, FORINTOSSZ) VALUES "
             "(2030, 'D01', 'E1', 1, 'EUR', 100000, 30000000)"});
        TLinesReport report;
        QVERIFY(m_checks->RunRateCheck(report, {2030, QStringLiteral("D01"), true}));
        const QStringList lines = findings(report.lines);
        QCOMPARE(lines.mid(2, 2), (QStringList{"2030    D01    E1     Árfolyam: EUR árfolyama egység (mennyiség) nélkül, nem számítható!",
                                              "0db helytelen rekord a tételekben!"}));
        QCOMPARE(number("SELECT FORINTOSSZ FROM main.BizonylatTetelek"), 30000000);
    }

    void rateCheckReportsAndRepairsAllThreeKinds()
    {
        sql({"INSERT INTO main.Naplok (EV, NAPLOJEL, DEVIZAMOD) VALUES (2030, 'D01', 1)", "DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'",
             "INSERT INTO main.Devizak (DEVIZANEM, MNB, MENNYISEG, DATUM) VALUES ('EUR', 4000000, 1, '2030-01-01')",
             "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, DEVIZANEM, TELJESKELT, AFANETTO) VALUES "
             "(2030, 'D01', 'E1', 'EUR', '2030-03-01', 90000000), (2030, 'D01', 'F1', 'FT', '2030-03-01', 90000000)",
             // Off by 1000; off by 0.50 (not reported); a forint line of a forint voucher.
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, DEVIZANEM, DEVIZAOSSZ, FORINTOSSZ) VALUES "
             "(2030, 'D01', 'E1', 1, 'EUR', 100000, 30000000), (2030, 'D01', 'E1', 2, 'EUR', 25000, 10005000), "
             "(2030, 'D01', 'F1', 1, 'FT', 100000, 30000000)",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, DEVNETTO, DEVBRUTTO, NETTO) VALUES "
             "(2030, 'D01', 'E1', 1, '2030-03-01', 100000, 127000, 30000000)"});
        TLinesReport report;
        QVERIFY(m_checks->RunRateCheck(report, {2030, QStringLiteral("D01"), true}));
        const QStringList lines = findings(report.lines);
        QCOMPARE(lines, (QStringList{
            "Devizás bizonylatok árfolyam-ellenőrzése...", "Bizonylat tételek ellenőrzése/javítása...",
            "2030    D01    E1     Árfolyam: 400,0000",
            "   Könyvelésben: 3.000,00    Számított: 4.000,00     Eltérés: -1.000,00     !Javítva!",
            "1db helytelen rekord a tételekben!", "Bizonylat áfák ellenőrzése/javítása...",
            "2030    D01    E1     Árfolyam: 400,0000",
            "   Könyvelésben: 3.000,00    Számított: 4.000,00     Eltérés: -1.000,00     !Javítva!",
            "1db helytelen rekord az áfákban!", "Bizonylat fej ellenőrzése/javítása...", "2030    D01    E1",
            "   Könyvelésben: 9.000,00    Számított: 4.000,00     Eltérés: 5.000,00     !Javítva!",
            "1db helytelen rekord a bizonylat fejben!"}));
        QCOMPARE(text("SELECT group_concat(v) FROM (SELECT FORINTOSSZ AS v FROM main.BizonylatTetelek ORDER BY rowid)"), QStringLiteral("40000000,10005000,30000000"));
        QCOMPARE(text("SELECT NETTO || ':' || BRUTTO || ':' || AFAOSSZEG FROM main.BizonylatAFAK"), QStringLiteral("40000000:50800000:10800000"));
        QCOMPARE(text("SELECT AFANETTO || ':' || AFABRUTTO FROM main.BizonylatFej WHERE BIZONYSZAM='E1'"), QStringLiteral("40000000:50800000"));
    }
};


QTEST_MAIN(TestServiceChecks)
#include "tst_servicechecks.moc"
