// The service's consistency checks, each on a small company holding exactly its fault: found,
// reported with its text, repaired when asked, and clean on the second run.
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "filedreturn.h"
#include "plantedentries.h"
#include "service/checks.h"
#include "service/servicelog.h"
#include "shell/messagecatalogue.h"
#include "shell/progress.h"
#include "voucherfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

    // The books the one-pass tests run on: one voucher (or pair) for each of the sixteen
    // checks, sound; with Damaged each gets the fault its check finds. Amounts posted (for the
    // trial balance): F1 and W1 1 000 each on 311/911, E1 EUR 10 at 400 = 4 000 on 384/911;
    // damaged, also the orphan line X9 of 500 on 311/911, and E1 booked at 300 (3 000).
    void plantBooks(bool damaged)
    {
        const auto d = [damaged](const char *bad, const char *good) { return QString::fromUtf8(damaged ? bad : good); };
        sql({"DELETE FROM main.PartnerTorzs",
             "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0), ('P2', 0), ('P5', 0), ('P6', 0), ('P9', 0), ('V0021', 0)",
             // 31, the node between 3 and 311, belongs to a whole chart (check 6 adds it).
             "INSERT INTO main.SzlaTukor (EV, SZAMLASZAM, KONTJELLEG, CSOMOPONT) VALUES (2030, '31', 0, 1), (2030, '384', 0, 0)",
             "INSERT INTO main.Naplok (EV, NAPLOJEL, DEVIZAMOD, DEVIZANEM) VALUES (2030, 'D01', 1, 'EUR')",
             "DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'",
             "INSERT INTO main.Devizak (DEVIZANEM, MNB, MENNYISEG, DATUM) VALUES ('EUR', 4000000, 1, '2030-01-01')"});
        // 1, 2: a header without lines; a posting line and a VAT line without header.
        if (damaged)
            sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'O1')",
                 "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, FORINTOSSZ) "
                 "VALUES (2030, 'V01', 'X9', 1, '311', '911', 5000000)",
                 "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ) VALUES (2030, 'V01', 'X8', 1)"});
        // 3 and 12: B2 settles A1 with another partner on its line; H1 and H2 lost their
        // header's partner, and S2 settles H2 with a wrong P9.
        voucher(QStringLiteral("A1"), QStringLiteral("PARTNER='P1'"));
        voucher(QStringLiteral("B2"), QStringLiteral("PARTNER='P1'"),
                d("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','A1','P2'", "KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','A1','P1'"));
        voucher(QStringLiteral("H1"), d("PARTNER=''", "PARTNER='P5'"), QStringLiteral("PARTNER='P5'"));
        voucher(QStringLiteral("S1"), QStringLiteral("PARTNER='P5'"), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','H1','P5'"));
        voucher(QStringLiteral("H2"), d("PARTNER=''", "PARTNER='P6'"), QStringLiteral("PARTNER='P6'"));
        voucher(QStringLiteral("S2"), QStringLiteral("PARTNER='P6'"),
                d("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','H2','P9'", "KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','H2','P6'"));
        // 3, 4, 5: N1's header names a partner the register lacks (NOPE1) and its line a
        // currency nobody has; Z1 settles N1 and keeps its own valid partner V0021.
        voucher(QStringLiteral("N1"), d("PARTNER='NOPE1'", "PARTNER='V0021'"), d("DEVIZANEM='QQQ'", "DEVIZANEM='HUF'"));
        voucher(QStringLiteral("Z1"), QStringLiteral("PARTNER='V0021'"), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER=2030,'V01','N1','V0021'"));
        // 6, 7: 911 wrongly marked a node (postings to it are fine); 999 is no account at all.
        if (damaged) sql({"UPDATE main.SzlaTukor SET CSOMOPONT=1 WHERE EV=2030 AND SZAMLASZAM='911'"});
        voucher(QStringLiteral("K1"));
        if (damaged) sql({"UPDATE main.BizonylatTetelek SET KOVETEL='999' WHERE BIZONYSZAM='K1'"});
        // 8: a row code without its leading zero; 9: a payable amount of 5 for 1 000 posted.
        voucher(QStringLiteral("F1"), d("FIZETENDO,AFABRUTTO=5*10000,1000*10000", "FIZETENDO,AFABRUTTO=1000*10000,1000*10000"),
                QStringLiteral("FORINTOSSZ=1000*10000"));
        sql({QStringLiteral("INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFABEVSOR1) VALUES (2030, 'V01', 'F1', 1, '%1')")
                 .arg(d(" 5", "05"))});
        // 10: VAT gross 900 against 1 000 posted (report only).
        voucher(QStringLiteral("W1"), d("FIZETENDO,AFABRUTTO=1000*10000,900*10000", "FIZETENDO,AFABRUTTO=1000*10000,1000*10000"),
                QStringLiteral("FORINTOSSZ=1000*10000"));
        // 11: a 2004 VAT line of 15 % VAT (150 on 1 000) stored at 25 %.
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2004, 'V01', 'R1')",
             QStringLiteral("INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, NETTO, AFA_SZAZ, AFAOSSZEG, BRUTTO) VALUES "
                            "(2004, 'V01', 'R1', 1, 10000000, %1, 1500000, 11500000)").arg(d("250000", "150000"))});
        // 13: a reference to nothing; 14: C2 settles C1, and C1 references C2 back.
        voucher(QStringLiteral("L1"), QString(), d("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2029,'V01','NINCS'", "SZOVEG='L1'"));
        voucher(QStringLiteral("C1"), QString(), d("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','C2'", "SZOVEG='C1'"));
        voucher(QStringLiteral("C2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ=2030,'V01','C1'"));
        // 15: a euro invoice's line whose second currency says "huf"; 16: a euro line booked
        // at 300 where the rate is 400.
        voucher(QStringLiteral("FX"), QStringLiteral("DEVIZANEM='EUR'"),
                d("DEVIZANEM,DEVIZAOSSZ,DEVIZANEM2,DEVIZAOSZ2='EUR',1000000,'huf',2500000000",
                  "DEVIZANEM,DEVIZAOSSZ,DEVIZANEM2,DEVIZAOSZ2='EUR',1000000,'EUR',1000000"));
        // Debited to 384, an account without a kind: no payable amount of its own.
        sql({"UPDATE main.BizonylatTetelek SET TARTOZIK='384' WHERE BIZONYSZAM='FX'"});
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, DEVIZANEM, TELJESKELT) VALUES (2030, 'D01', 'E1', 'EUR', '2030-03-01')",
             QStringLiteral("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, DEVIZANEM, DEVIZAOSSZ, "
                            "DEVIZANEM2, DEVIZAOSZ2, FORINTOSSZ) VALUES (2030, 'D01', 'E1', 1, '384', '911', 'EUR', 100000, 'EUR', 100000, %1)")
                 .arg(d("30000000", "40000000"))});
    }
    // One F9 pass with every check ticked and every correction checked, in the pass order.
    QStringList pass()
    {
        TCheckOptions all;
        all.deleteOrphans = all.fixVatRates = all.removeBrokenReferences = all.fixCircularReferences = all.repairForeignCurrency = true;
        m_checks->setOptions(all);
        TLinesReport report;
        for (int index : CheckPassOrder()) {
            if (index == RateCheckIndex) m_checks->RunRateCheck(report, {2030, QStringLiteral("D01"), true});
            else m_checks->RunCheck(index, report);
        }
        static const QRegularExpression stamp(QStringLiteral("\\d{4}\\.\\d{2}\\.\\d{2}\\. @ \\d{2}:\\d{2}"));
        QStringList out;
        for (const QString &l : findings(report.lines))
            if (!l.contains(stamp)) out << l;
        return out;
    }
    // Every row of the tables the checks write, in row order.
    QStringList rows()
    {
        QStringList out;
        for (const char *table : {"BizonylatFej", "BizonylatTetelek", "BizonylatAFAK", "SzlaTukor", "Naplok", "AFATipusok"}) {
            QSqlQuery q(db().connection());
            q.exec(QStringLiteral("SELECT * FROM main.%1 ORDER BY rowid").arg(QLatin1String(table)));
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
                out << fields.join(u'|');
            }
        }
        return out;
    }
    // The trial balance of the postings: "debit account:sum" and "credit account:sum" in
    // whole forints, accounts in order, from a query of its own.
    QString trialBalance()
    {
        return text("SELECT group_concat(v, ' ') FROM (SELECT 'T' || TARTOZIK || ':' || (sum(FORINTOSSZ) / 10000) AS v FROM main.BizonylatTetelek "
                    "WHERE FORINTOSSZ<>0 GROUP BY TARTOZIK UNION ALL SELECT 'K' || KOVETEL || ':' || (sum(FORINTOSSZ) / 10000) "
                    "FROM main.BizonylatTetelek WHERE FORINTOSSZ<>0 GROUP BY KOVETEL)");
    }
    // The lines of `report` not in `base` (each line of base cancels one), in order.
    static QStringList beyond(const QStringList &report, QStringList base)
    {
        QStringList out;
        for (const QString &l : report)
            if (!base.removeOne(l)) out << l;
        return out;
    }
    // The closing line every check writes when it found nothing, in the pass order (check 8's
    // three tables, 16's three passes).
    static QStringList soundReport()
    {
        return {"  Nem volt árva bizonylat!", "  Nem volt árva tételsor!", "  Nem volt árva ÁFA-sor!",
                "A számlatükör ellenőrzése és javítása befejeződött!",
                "Nem volt csomóponti számlára, vagy nem létező számlára könyvelés!",
                "  Nem volt szükség partner-hozzárendelésre!", "Nem volt hibás bizonylathivatkozás!",
                "A körkörös hivatkozások keresése megtörtént!", "  Nem volt szükség partner-hozzárendelésre!",
                "Nem volt hibás partnerhivatkozás!", "Nem volt hibás devizanem-hivatkozás!",
                "A devizás bizonylatok ellenőrzése megtörtént!",
                "Devizás bizonylatok árfolyam-ellenőrzése...", "Bizonylat tételek ellenőrzése/javítása...",
                "0db helytelen rekord a tételekben!", "Bizonylat áfák ellenőrzése/javítása...", "0db helytelen rekord az áfákban!",
                "Bizonylat fej ellenőrzése/javítása...", "0db helytelen rekord a bizonylat fejben!",
                "  Nem volt hibás ÁFA sor a bizonylatok között!", "  Nem volt szükség javításra.", "  Nem volt szükség javításra.",
                "  Nem volt szükség javításra.", "A fizetendő összegek újraszámítása megtörtént!",
                "Az ÁFA adatok és a könyvelés összehasonlítása megtörtént!"};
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

    // The row-code repair (check 7) and the second-currency repair (check 14) of a voucher of a
    // filed quarter (Q1 2004, submitted 20 April): answered No at the filed-period question,
    // nothing is repaired and the service log holds no line of the run, neither its start nor a
    // failure; answered Yes, the run's start and end are there.
    void repairRefusedAtItsQuestionLeavesNoLogLines_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("answer");
        for (const int check : {7, 14}) {
            QTest::addRow("check %d, No", check) << check << int(mv::mrNo);
            QTest::addRow("check %d, Yes", check) << check << int(mv::mrYes);
        }
    }
    void repairRefusedAtItsQuestionLeavesNoLogLines()
    {
        QFETCH(int, check);
        QFETCH(int, answer);
        sql({"DELETE FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='V01'",
             "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, DEVIZANEM) "
             "VALUES (2004, 'V01', 'B1', '2004-03-15', '2004-03-15', '2004-03-15', 'EUR')",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFABEVSOR1) VALUES (2004, 'V01', 'B1', 1, '5')",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, DEVIZANEM, DEVIZAOSSZ, "
             "DEVIZANEM2, DEVIZAOSZ2) VALUES (2004, 'V01', 'B1', 1, '311', '911', 'EUR', 1000000, 'HUF', 2500000000)",
             "INSERT INTO main.Naplok (EV, NAPLOJEL, KEPTIPUS, AFA_SOR1) VALUES (2004, 'V01', 0, '3')"});
        QVERIFY(FileFinalVatReturn(db(), QDate(2004, 1, 1), QDate(2004, 3, 31), QDate(2004, 4, 20)));
        const QString logBefore = serviceLog();
        const QString logPath = m_env->root.filePath(QStringLiteral("Dat001/Szerviz.log"));
        const bool logStood = QFileInfo::exists(logPath);
        m_env->seam.messageAnswers << answer;
        TCheckOptions options;
        options.repairForeignCurrency = true;
        run(check, options);
        QCOMPARE(FiledPeriodQuestions(m_env->seam).size(), qsizetype(1));
        const bool yes = answer == int(mv::mrYes);
        QCOMPARE(check == 7 ? text("SELECT AFABEVSOR1 FROM main.BizonylatAFAK WHERE BIZONYSZAM='B1'")
                            : text("SELECT DEVIZANEM2 FROM main.BizonylatTetelek WHERE BIZONYSZAM='B1'"),
                 check == 7 ? QString::fromLatin1(yes ? "05" : "5") : QString::fromLatin1(yes ? "EUR" : "HUF"));
        const QString added = serviceLog().mid(logBefore.size());
        if (!yes) {
            QCOMPARE(serviceLog(), logBefore);
            // Not even an empty log is left where none stood.
            QCOMPARE(QFileInfo::exists(logPath), logStood);
            return;
        }
        QVERIFY2(added.contains(check == 7 ? QStringLiteral("ÁFA bevallás sorok ellenőrzése, javítása indul")
                                           : QStringLiteral("Devizás bizonylatok javítása indul")),
                 qPrintable(added));
        QVERIFY2(added.contains(check == 7 ? QStringLiteral("ÁFA bevallás sorok ellenőrzése lefutott")
                                           : QStringLiteral("Devizás bizonylatok javítása lefutott")),
                 qPrintable(added));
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
        // The repair is on record before its commit, one line for the three headers of V01
        // (one of them without its journal code: a kind of its own), and confirmed after it.
        const QStringList log = serviceLog().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 4);
        QVERIFY2(log[0].endsWith(QStringLiteral("Árva bizonylat: 0 rekord javítása, 3 törlése következik")), qPrintable(log[0]));
        QVERIFY2(log[1].endsWith(QStringLiteral("Árva bizonylat: törölve BizonylatFej 2030: 1 rekord")), qPrintable(log[1]));
        QVERIFY2(log[2].endsWith(QStringLiteral("Árva bizonylat: törölve BizonylatFej 2030|V01: 2 rekord")), qPrintable(log[2]));
        QVERIFY2(log[3].endsWith(QStringLiteral("Árva bizonylat: a javítás megtörtént")), qPrintable(log[3]));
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

    // Check 3 copies the partner of the voucher a line settles onto the line only when the
    // register holds it (partner and site); otherwise the line keeps its own.
    void partnerOntoSettlementLine_data()
    {
        QTest::addColumn<QString>("header");     // the settled voucher's PARTNER, PART_TELEP (none: no such voucher)
        QTest::addColumn<QString>("line");       // the settlement line's PARTNER, TELEPHELY
        QTest::addColumn<QString>("after");      // the line's partner:site after the check
        QTest::addColumn<bool>("assigned");      // reported as assigned
        QTest::newRow("registered partner copied") << "'P1', 0" << "'P2', 0" << "P1:0" << true;
        QTest::newRow("site comes with it") << "'P1', 0" << "'P2', 5" << "P1:0" << true;
        QTest::newRow("header without partner") << "'', 0" << "'P5', 1" << "P5:1" << false;
        QTest::newRow("partner the register lacks") << "'NOPE1', 0" << "'V0021', 0" << "V0021:0" << false;
        QTest::newRow("site the register lacks") << "'P1', 7" << "'V0021', 0" << "V0021:0" << false;
        QTest::newRow("same partner, other site") << "'P1', 0" << "'P1', 4" << "P1:4" << false;
        QTest::newRow("settled voucher missing") << "" << "'P2', 0" << "P2:0" << false;
    }
    void partnerOntoSettlementLine()
    {
        QFETCH(QString, header);
        QFETCH(QString, line);
        QFETCH(QString, after);
        QFETCH(bool, assigned);
        sql({"DELETE FROM main.PartnerTorzs",
             "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0), ('P1', 4), ('P2', 0), ('P5', 1), ('V0021', 0)"});
        if (!header.isEmpty()) voucher(QStringLiteral("A1"), QStringLiteral("PARTNER,PART_TELEP=") + header);
        voucher(QStringLiteral("B2"), QString(), QStringLiteral("KAPCSEV,KAPCSNAPLO,KAPCSBIZSZ,PARTNER,TELEPHELY=2030,'V01','A1',") + line);
        const QStringList lines = findings(run(2));
        QCOMPARE(lines, QStringList{assigned ? QStringLiteral("  Partnerhozzárendelés történt:  Év=2030  Naplójel=V01  Bizonlatszám=B2")
                                             : QStringLiteral("  Nem volt szükség partner-hozzárendelésre!")});
        QCOMPARE(text("SELECT PARTNER || ':' || TELEPHELY FROM main.BizonylatTetelek WHERE BIZONYSZAM='B2'"), after);
        // Check 4 finds no line the copy spoiled: the line's partner is still in the register.
        QVERIFY(!findings(run(3)).join(u'\n').contains(QStringLiteral("Tételsorszám")));
        QCOMPARE(findings(run(2)), QStringList{"  Nem volt szükség partner-hozzárendelésre!"});
    }

    // What a repair says: done (and only then), nothing to do, failed (what it found listed as
    // found, nothing claimed after the failure), and found but not mendable (a row another
    // user holds; a VAT rate the line already has). The books change only when it says done.
    void repairMessages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("held");       // "table:BIZONYSZAM" another user holds
        QTest::addColumn<QString>("refuse");     // a table whose updates the database refuses
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("changes");
        const QString failed = QStringLiteral("  A javítás nem sikerült, semmi sem változott");
        // Check 3: B2 settles A1 (partner P1) with P2 on its line.
        const QStringList settle{"INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0)",
                                 "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, PARTNER) VALUES (2030, 'V01', 'A1', 'P1'), (2030, 'V01', 'B2', 'P1')",
                                 "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ, PARTNER) "
                                 "VALUES (2030, 'V01', 'B2', 1, 2030, 'V01', 'A1', 'P2')"};
        const QString b2 = QStringLiteral("Év=2030  Naplójel=V01  Bizonlatszám=B2");
        QTest::newRow("3 done") << 2 << settle << "" << "" << QStringList{"  Partnerhozzárendelés történt:  " + b2} << true;
        QTest::newRow("3 nothing") << 2 << settle.mid(0, 2) << "" << "" << QStringList{"  Nem volt szükség partner-hozzárendelésre!"} << false;
        QTest::newRow("3 failed") << 2 << settle << "" << "BizonylatTetelek"
                                  << QStringList{"  Partnerhozzárendelés szükséges:  " + b2, failed} << false;
        QTest::newRow("3 held") << 2 << settle << "BizonylatTetelek:B2" << ""
                                << QStringList{"  Tétel nem módosítható:  " + b2 + "  Tételsorszám=1"} << false;
        // Check 9: F1 stores 5 as payable for 1 000 posted on 311.
        const QStringList payable{"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, FIZETENDO) VALUES (2030, 'V01', 'F1', 50000)",
                                  "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, FORINTOSSZ) "
                                  "VALUES (2030, 'V01', 'F1', 1, '311', '911', 10000000)"};
        const QString closing9 = QStringLiteral("A fizetendő összegek újraszámítása megtörtént!");
        QTest::newRow("9 done") << 8 << payable << "" << ""
                                << QStringList{"  Fizetendő összeg módosítva 2030|V01|F1 bizonylatban (régi fiz.: 5,00 Ft", closing9} << true;
        QTest::newRow("9 nothing") << 8 << QStringList{payable[0], payable[1], "UPDATE main.BizonylatFej SET FIZETENDO=10000000"} << "" << ""
                                   << QStringList{closing9} << false;
        QTest::newRow("9 failed") << 8 << payable << "" << "BizonylatFej"
                                  << QStringList{"  Fizetendő összeg eltér 2030|V01|F1 bizonylatban (fiz.: 5,00 Ft, számított: 1.000,00 Ft)", failed}
                                  << false;
        QTest::newRow("9 held") << 8 << payable << "BizonylatFej:F1" << ""
                                << QStringList{"  Bizonylat nem módosítható (Bizonylat: 2030|V01|F1)", closing9} << false;
        // Check 11 with the rate correction, on a 2004 line of 1 000 net (rates 5, 15, 25).
        const auto vat = [](const char *rateAndVat) {
            return QStringList{"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2004, 'V01', 'R1')",
                               QStringLiteral("INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, NETTO, AFA_SZAZ, AFAOSSZEG, BRUTTO) "
                                              "VALUES (2004, 'V01', 'R1', 1, 10000000, %1)").arg(QLatin1String(rateAndVat))};
        };
        const QString r1 = QStringLiteral("  Bizonylat: 2004|V01|R1 Tétel:1      eltérő ÁFA összeg!");
        // 150 of VAT at 25 %: 150 / 1 000 = 15 %, a rate of the year, written.
        QTest::newRow("11 done") << 10 << vat("250000, 1500000, 11500000") << "" << "" << QStringList{r1 + "   Javítás történt!"} << true;
        QTest::newRow("11 nothing") << 10 << vat("250000, 2500000, 12500000") << "" << ""
                                    << QStringList{"  Nem volt hibás ÁFA sor a bizonylatok között!"} << false;
        QTest::newRow("11 failed") << 10 << vat("250000, 1500000, 11500000") << "" << "BizonylatAFAK" << QStringList{r1, failed} << false;
        // 255 of VAT at 25 %: 25.5 % truncates to 25, the rate it has: nothing to write, the
        // line stays listed as found (every run would "repair" it again otherwise).
        QTest::newRow("11 rate it has") << 10 << vat("250000, 2550000, 12550000") << "" << "" << QStringList{r1} << false;
        // Check 12: B1's header has no partner, its line P1.
        const QStringList header{"INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0)",
                                 "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'B1')",
                                 "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, PARTNER) VALUES (2030, 'V01', 'B1', 1, 'P1')"};
        QTest::newRow("12 done") << 11 << header << "" << "" << QStringList{"  Partnerhozzárendelés történt: 2030|V01|B1"} << true;
        QTest::newRow("12 nothing") << 11 << header.mid(0, 2) << "" << "" << QStringList{"  Nem volt szükség partner-hozzárendelésre!"} << false;
        QTest::newRow("12 failed") << 11 << header << "" << "BizonylatFej" << QStringList{"  Partnerhozzárendelés szükséges: 2030|V01|B1", failed}
                                   << false;
        QTest::newRow("12 held") << 11 << header << "BizonylatFej:B1" << "" << QStringList{"  Bizonylat nem módosítható: 2030|V01|B1"} << false;
    }
    void repairMessages()
    {
        QFETCH(int, index);
        QFETCH(QStringList, setup);
        QFETCH(QString, held);
        QFETCH(QString, refuse);
        QFETCH(QStringList, expected);
        QFETCH(bool, changes);
        sql({"DELETE FROM main.PartnerTorzs"});
        sql(setup);
        if (!refuse.isEmpty())
            sql({QStringLiteral("CREATE TRIGGER main.refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(refuse)});
        OtherUser other(m_env->root);
        std::unique_ptr<Table> holding;
        if (!held.isEmpty()) {
            holding = other.edit(held.section(u':', 0, 0), QStringLiteral("BIZONYSZAM"), {held.section(u':', 1)});
            QVERIFY(holding);
        }
        const QStringList before = rows();
        TCheckOptions fix;
        fix.fixVatRates = true;
        QStringList lines = findings(run(index, fix));
        // The failure line ends with where and why the database refused.
        if (!refuse.isEmpty() && !lines.isEmpty() && lines.last().startsWith(expected.last())) lines.last() = expected.last();
        QCOMPARE(lines, expected);
        QCOMPARE(rows() != before, changes);
        // The service log records a repair only when one was made.
        QCOMPARE(serviceLog().contains(QStringLiteral(": a javítás megtörtént")), changes);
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

    void repairsRefusedBelowTheirLevel_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("needs");
        QTest::newRow("chart node flags") << 5 << 0 << "(2030. év számlatükre)" << "Korlátozott jog";
        QTest::newRow("VAT return row codes") << 7 << 1 << "(ÁFA bevallás sorok)" << "Teljes elérési jog";
        QTest::newRow("foreign-currency vouchers") << 14 << 1 << "(Devizás bizonylatok)" << "Teljes elérési jog";
    }
    // The user's level lowered below what a repair needs since the service was let in: the
    // books stay as they were and the report says why, with the level.
    void repairsRefusedBelowTheirLevel()
    {
        QFETCH(int, index);
        QFETCH(int, level);
        QFETCH(QString, where);
        QFETCH(QString, needs);
        sql({"UPDATE main.SzlaTukor SET CSOMOPONT=0 WHERE EV=2030 AND SZAMLASZAM='3'"});
        const QStringList before = rows();
        const int was = UserRightsLevel();
        UserRightsLevel() = level;
        const QStringList lines = findings(run(index));
        UserRightsLevel() = was;
        QVERIFY(!lines.isEmpty());
        const QString failed = lines.last();
        QVERIFY2(failed.startsWith(QStringLiteral("  A javítás nem sikerült, semmi sem változott: ") + where + u' ')
                     && failed.contains(mv::MessageCatalogue::text(9905)) && failed.contains(needs),
                 qPrintable(lines.join(u'\n')));
        QCOMPARE(rows(), before);
        QCOMPARE(text("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=2030 AND SZAMLASZAM='3'"), QStringLiteral("0"));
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

    // The service log of a repair grows with the journals, not the vouchers: forty payable
    // amounts of V01 mended give three lines (the repair, its one journal with the count, and
    // its confirmation) while the report lists all forty; the vouchers dated in a closed month
    // (March 2030, the first ten) are counted on the journal's line.
    void aRepairsLogFollowsTheJournalsNotTheVouchers()
    {
        for (int i = 1; i <= 40; ++i)
            voucher(QStringLiteral("F%1").arg(i, 2, 10, QChar(u'0')),
                    QStringLiteral("FIZETENDO,TELJESKELT=5*10000,'2030-%1-01'").arg(i <= 10 ? QStringLiteral("03") : QStringLiteral("04")),
                    QStringLiteral("FORINTOSSZ=1000*10000"));
        sql({"UPDATE main.BizonylatFej SET BIZONYKELT=TELJESKELT"});
        TIdoszakZarasok locks(m_env->gear.DataFolder());
        QVERIFY(locks.Load(2030));
        locks.SetMonth(3, true);
        QVERIFY(locks.Save(TDataChange::LockVouchers));
        const QStringList lines = findings(run(8));
        QCOMPARE(lines.filter(QStringLiteral("Fizetendő összeg módosítva")).size(), 40);
        const QStringList log = serviceLog().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 3);
        QVERIFY2(log[0].endsWith(QStringLiteral("Fizetendő összeg: 40 rekord javítása, 0 törlése következik")), qPrintable(log[0]));
        QVERIFY2(log[1].endsWith(QStringLiteral("Fizetendő összeg: javítva BizonylatFej 2030|V01: 40 rekord  "
                                                "(ebből 10 lezárt hónapban, szervizjavítás felülírással)")),
                 qPrintable(log[1]));
        QVERIFY2(log[2].endsWith(QStringLiteral("Fizetendő összeg: a javítás megtörtént")), qPrintable(log[2]));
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
        // One log line for the journal: two lines off their rate, one of them corrected.
        QVERIFY(serviceLog().contains(QStringLiteral(" 2004|V01: 2 sor eltérő ÁFA összeggel   Javítás történt: 1 sor")));
    }

    void partnersOntoHeaders()
    {
        sql({"DELETE FROM main.PartnerTorzs", "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 3), ('P2', 0)"});
        // The first line names a partner the register lacks: passed over as one without partner.
        voucher(QStringLiteral("B1"), QString(), QStringLiteral("PARTNER='NOPE1'"));
        sql({"INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, PARTNER, TELEPHELY) VALUES "
             "(2030, 'V01', 'B1', 2, 'P1', 3), (2030, 'V01', 'B1', 3, 'P2', 0)"});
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
    // The same books sound: every check says it found nothing, lists nothing, and no row
    // changes (nothing is "repaired" that was right).
    void soundBooksGiveNothing()
    {
        plantBooks(false);
        const QStringList before = rows();
        const QString balance = trialBalance();
        const QStringList report = pass();
        QCOMPARE(report, soundReport());
        QVERIFY(m_lists.isEmpty());
        QCOMPARE(rows(), before);
        // F1 and W1 1 000 each on 311; E1 4 000 on 384; all 6 000 credited to 911.
        QCOMPARE(balance, QStringLiteral("T311:2000 T384:4000 K911:6000"));
        QVERIFY(!serviceLog().contains(QStringLiteral("következik")));
    }

    // Every fault of the sixteen checks planted, then one pass: what each check reports beyond
    // the sound books' report is exactly what was planted; each repairable fault is repaired,
    // each report-only fault reported; a second pass changes no row and reports only the
    // report-only faults, and a third pass's report is the second's to the byte.
    void onePassRepairsEveryFault()
    {
        plantBooks(true);
        // Before: 311 debited with F1 1 000 + W1 1 000 + the orphan X9 500 = 2 500; 384 with
        // E1 3 000 (EUR 10 booked at 300); 911 credited with all of it, 5 500.
        QCOMPARE(trialBalance(), QStringLiteral("T311:2500 T384:3000 K911:5500"));
        const QStringList report = pass();
        const QStringList found = beyond(report, soundReport());
        QCOMPARE(found, (QStringList{
            // 1, 2
            "Árva bizonylat:   Év=2030  Naplójel=V01  Bizonlatszám=O1",
            "  Árva tételsor:   Év=2030  Naplójel=V01  Bizonlatszám=X9   -> Törölve!",
            "  Árva ÁFA-sor:   Év=2030  Naplójel=V01  Bizonlatszám=X8   -> Törölve!",
            // 7 (the node flag of 911 mended by 6 before: only 999 is reported)
            "  Nem létező számlaszámra hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=K1  (Bizonylat tételadatok)",
            // 12
            "  Partnerhozzárendelés történt: 2030|V01|H1", "  Partnerhozzárendelés történt: 2030|V01|H2",
            // 13
            "  Hibás hivatkozás : 2030|V01|L1   Hivatkozik: 2029|V01|NINCS.   Javítva!",
            // 14
            "  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=C1  ()",
            "  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=C2  ()",
            // 3: B2 and S2 take their header's partner; Z1 keeps V0021 (N1's NOPE1 is nobody)
            "  Partnerhozzárendelés történt:  Év=2030  Naplójel=V01  Bizonlatszám=B2",
            "  Partnerhozzárendelés történt:  Év=2030  Naplójel=V01  Bizonlatszám=S2",
            // 4, 5: N1's header only (no line spoiled by check 3)
            "  Nem létező partnerre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=N1  (Bizonylat fejadatok)",
            "  Nem létező devizanemre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=N1  (Bizonylat tételadatok)",
            // 15
            "2030\tV01\tFX\t1\t384\t911", "A hibás devizás bizonylatok javítása megtörtént!",
            // 16
            "2030    D01    E1     Árfolyam: 400,0000",
            "   Könyvelésben: 3.000,00    Számított: 4.000,00     Eltérés: -1.000,00     !Javítva!",
            "1db helytelen rekord a tételekben!",
            // 11: R1's rate; F1's row code is mended by 8 only after 11 has read it
            "  Bizonylat: 2030|V01|F1      hibás ÁFA-sor (nincs bevezető nulla)",
            "  Bizonylat: 2004|V01|R1 Tétel:1      eltérő ÁFA összeg!   Javítás történt!",
            // 8
            "  Javitva: 1db ÁFA sor.",
            // 9
            "  Fizetendő összeg módosítva 2030|V01|F1 bizonylatban (régi fiz.: 5,00 Ft",
            // 10
            "  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=W1  (Bruttó forintösszeg: 900,00 helyett 1.000,00)"}));
        QCOMPARE(beyond(soundReport(), report),
                 (QStringList{"  Nem volt árva bizonylat!", "  Nem volt árva tételsor!", "  Nem volt árva ÁFA-sor!",
                              "Nem volt csomóponti számlára, vagy nem létező számlára könyvelés!",
                              "  Nem volt szükség partner-hozzárendelésre!", "Nem volt hibás bizonylathivatkozás!",
                              "A körkörös hivatkozások keresése megtörtént!", "  Nem volt szükség partner-hozzárendelésre!",
                              "Nem volt hibás partnerhivatkozás!", "Nem volt hibás devizanem-hivatkozás!",
                              "A devizás bizonylatok ellenőrzése megtörtént!", "0db helytelen rekord a tételekben!",
                              "  Nem volt hibás ÁFA sor a bizonylatok között!", "  Nem volt szükség javításra.",
                              "Az ÁFA adatok és a könyvelés összehasonlítása megtörtént!"}));

        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || ':' || PARTNER AS v FROM main.BizonylatTetelek "
                      "WHERE BIZONYSZAM IN ('B2', 'H1', 'S1', 'H2', 'S2', 'Z1') ORDER BY rowid)"),
                 QStringLiteral("B2:P1 H1:P5 S1:P5 H2:P6 S2:P6 Z1:V0021"));
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || ':' || PARTNER AS v FROM main.BizonylatFej "
                      "WHERE BIZONYSZAM IN ('H1', 'H2') ORDER BY rowid)"),
                 QStringLiteral("H1:P5 H2:P6"));
        QCOMPARE(number("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=2030 AND SZAMLASZAM='911'"), 0);
        QCOMPARE(text("SELECT AFABEVSOR1 FROM main.BizonylatAFAK WHERE BIZONYSZAM='F1'"), QStringLiteral("05"));
        QCOMPARE(number("SELECT FIZETENDO FROM main.BizonylatFej WHERE BIZONYSZAM='F1'"), 10000000);
        QCOMPARE(number("SELECT AFA_SZAZ FROM main.BizonylatAFAK WHERE EV=2004 AND BIZONYSZAM='R1'"), 150000);
        QCOMPARE(text("SELECT KAPCSBIZSZ FROM main.BizonylatTetelek WHERE BIZONYSZAM='L1'"), QString());
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || '>' || KAPCSBIZSZ AS v FROM main.BizonylatTetelek WHERE BIZONYSZAM IN ('C1', 'C2') ORDER BY rowid)"),
                 QStringLiteral("C1> C2>C1"));
        QCOMPARE(text("SELECT DEVIZANEM2 || ':' || DEVIZAOSZ2 FROM main.BizonylatTetelek WHERE BIZONYSZAM='FX'"), QStringLiteral("EUR:1000000"));
        // The repairs' effect on the trial balance: the orphan X9 goes (311 and 911 less by
        // 500), E1 is booked at 400 (EUR 10 = 4 000: 384 and 911 more by 1 000); partners,
        // flags, row codes, rates, payable amounts and references move no amount. 311: 2 500 -
        // 500 = 2 000; 384: 3 000 + 1 000 = 4 000; 911: 5 500 - 500 + 1 000 = 6 000, as on the
        // sound books.
        QCOMPARE(trialBalance(), QStringLiteral("T311:2000 T384:4000 K911:6000"));

        // A second pass changes no row and finds only what no repair mends.
        const QStringList once = rows();
        const QString logOnce = serviceLog();
        const QStringList second = pass();
        QCOMPARE(rows(), once);
        QCOMPARE(beyond(second, soundReport()),
                 (QStringList{"  Nem létező számlaszámra hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=K1  (Bizonylat tételadatok)",
                              "  Nem létező partnerre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=N1  (Bizonylat fejadatok)",
                              "  Nem létező devizanemre hivatkozik :   Év=2030   Naplójel=V01   Bizonylatszám=N1  (Bizonylat tételadatok)",
                              "  Ellenőrizendő bizonylat:  Év=2030   Naplójel=V01   Bizonylatszám=W1  (Bruttó forintösszeg: 900,00 helyett 1.000,00)"}));
        QVERIFY(!serviceLog().mid(logOnce.size()).contains(QStringLiteral("következik")));
        QCOMPARE(pass(), second);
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
