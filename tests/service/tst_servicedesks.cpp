// The service's runs that ask and then write, run by two programs (servicedesk.cpp) on one
// company, both past the point where they have read what they decide from before either
// writes: each round exactly one desk stores, the other stores nothing and is told (9005) which
// rows changed since, and the books hold what one run alone gives.
#include "servicecompany.h"
#include "service/checks.h"
#include "service/datadeletion.h"
#include "service/replacement.h"
#include "service/servicedialog.h"
#include "service/servicetextwindow.h"
#include "showactive.h"

#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

class TestServiceDesks : public QObject, private ServiceCompany {
    Q_OBJECT
private:
    QString text(const QString &query) { return db().scalar(query).toString(); }

private slots:
    void cleanup()
    {
        service::RepairBeforeWriteHook = nullptr;
        service::DataDeletionAfterBackupHook = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TSimpleTextChild *>(w)) delete w;
        m_env.reset();
    }
    void twoDesksOneResult_data();
    void twoDesksOneResult();
    void changedBeforeTheWriteStoresNothing_data();
    void changedBeforeTheWriteStoresNothing();
    void replacementPageOffersTheRunAgain();
    void deletionStoppedOnlyByWhatItDeletes_data();
    void deletionStoppedOnlyByWhatItDeletes();
};

void TestServiceDesks::twoDesksOneResult_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("runA");
    QTest::addColumn<QString>("runB");
    QTest::addColumn<QString>("figures");   // a query over the books after the round
    QTest::addColumn<QString>("ifAStored");
    QTest::addColumn<QString>("ifBStored");
    QTest::addColumn<QString>("named");     // what the refused desk is told changed
    QTest::addColumn<QString>("asked");     // the messages both desks are asked before the write

    // Amounts are ten-thousandths: 10000000 is 1 000 Ft.
    // Lines on 311: B1/1 debit 1 000, B1/2 debit 2 500, B2/1 credit 400. Desk A moves 311 to 312,
    // desk B to 313. Whichever stores, its account holds debit 1 000 + 2 500 = 3 500 and credit
    // 400, 454 keeps its 3 500 credit and 400 debit, and 311 and the other account hold nothing.
    QTest::newRow("account replacement")
        << QStringList{"DELETE FROM main.BizonylatTetelek",
                       "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, FORINTOSSZ) VALUES "
                       "(2030, 'V01', 'B1', 1, '311', '454', 10000000), (2030, 'V01', 'B1', 2, '311', '454', 25000000), "
                       "(2030, 'V01', 'B2', 1, '454', '311', 4000000)"}
        << "accounts 311 312" << "accounts 311 313"
        << "SELECT group_concat(v, ' ') FROM (SELECT a || ':' || sum(d) || '/' || sum(c) AS v FROM ("
           "SELECT TARTOZIK AS a, FORINTOSSZ / 10000 AS d, 0 AS c FROM main.BizonylatTetelek UNION ALL "
           "SELECT KOVETEL, 0, FORINTOSSZ / 10000 FROM main.BizonylatTetelek) GROUP BY a ORDER BY a)"
        << "312:3500/400 454:400/3500" << "313:3500/400 454:400/3500"
        << "BizonylatTetelek 2030 / V01 / B1 / 1" << "";

    // Two December VAT lines of type 101 with nets 1 000 and 2 000. Desk A gives them type 102
    // (return rows 05, 06), desk B type 103 (07, 08): one type holds the net 3 000 with its rows.
    QTest::newRow("VAT type replacement")
        << QStringList{"DELETE FROM main.BizonylatAFAK", "DELETE FROM main.AFATipusok WHERE EV=2030",
                       "INSERT INTO main.AFATipusok (EV, AFATIPUS, BEVSOR1, BEVSOR2) VALUES (2030, 101, '02', '03'), "
                       "(2030, 102, '05', '06'), (2030, 103, '07', '08')",
                       "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFATIPUS, AFABEVSOR1, "
                       "AFABEVSOR2, AFA_SZAZ, NETTO) VALUES (2030, 'V01', 'B1', 1, '2030-12-20', 101, '02', '03', 270000, 10000000), "
                       "(2030, 'V01', 'B2', 1, '2030-12-21', 101, '02', '03', 270000, 20000000)"}
        << "vattypes 101 102" << "vattypes 101 103"
        << "SELECT group_concat(v, ' ') FROM (SELECT AFATIPUS || ':' || AFABEVSOR1 || AFABEVSOR2 || ':' || (sum(NETTO) / 10000) AS v "
           "FROM main.BizonylatAFAK GROUP BY AFATIPUS, AFABEVSOR1, AFABEVSOR2 ORDER BY AFATIPUS)"
        << "102:0506:3000" << "103:0708:3000"
        << "BizonylatAFAK 2030 / V01 / B1 / 1" << "";

    // B1's header names no partner; its first line names P1, its second P2: the header takes P1
    // once, whichever desk writes it.
    QTest::newRow("voucher-header partner repair")
        << QStringList{"DELETE FROM main.BizonylatFej", "DELETE FROM main.BizonylatTetelek", "DELETE FROM main.PartnerTorzs",
                       "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0), ('P2', 0)",
                       "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, PARTNER, PART_TELEP) VALUES (2030, 'V01', 'B1', '', 0)",
                       "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, PARTNER, TELEPHELY) VALUES "
                       "(2030, 'V01', 'B1', 1, 'P1', 0), (2030, 'V01', 'B1', 2, 'P2', 0)"}
        << "headerpartners" << "headerpartners"
        << "SELECT group_concat(BIZONYSZAM || ':' || PARTNER, ' ') FROM main.BizonylatFej"
        << "B1:P1" << "B1:P1"
        << "BizonylatFej 2030|V01|B1" << "";

    // The partners P1, P2 and P3 deleted (the list taken over from the template, which names
    // none of them): once, with one backup taken before it; the other desk's backup would miss
    // the first deletion, so it deletes nothing.
    QTest::newRow("data deletion of the partners")
        << QStringList{"DELETE FROM main.PartnerTorzs WHERE PARTNER IN ('P1', 'P2', 'P3')",
                       "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0), ('P2', 0), ('P3', 0)"}
        << "deletion" << "deletion"
        << "SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER IN ('P1', 'P2', 'P3')"
        << "0" << "0"
        << "egy másik munkahelyen megváltoztak" << "9993";
}

void TestServiceDesks::twoDesksOneResult()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, runA);
    QFETCH(QString, runB);
    QFETCH(QString, figures);
    QFETCH(QString, ifAStored);
    QFETCH(QString, ifBStored);
    QFETCH(QString, named);
    QFETCH(QString, asked);
    openCompany();
    if (QTest::currentTestFailed()) return;
    const QString desk = QCoreApplication::applicationDirPath() + QStringLiteral("/service_desk");
    const QString runs[2] = {runA, runB};
    constexpr int rounds = 6;
    int won[2] = {0, 0};
    for (int round = 0; round < rounds; ++round) {
        sql(setup);
        if (QTest::currentTestFailed()) return;
        QProcess desks[2];
        auto answer = [](QProcess &d) {
            while (!d.canReadLine())
                if (!d.waitForReadyRead(30000)) return QStringLiteral("(no answer)");
            return QString::fromUtf8(d.readLine()).trimmed();
        };
        for (QProcess &d : desks) {
            d.start(desk, {m_env->root.path(), QStringLiteral("Dat001/")});
            QVERIFY(d.waitForStarted(30000));
        }
        for (QProcess &d : desks) QCOMPARE(answer(d), QStringLiteral("OPEN"));
        for (int i = 0; i < 2; ++i) desks[i].write(QStringLiteral("run %1\n").arg(runs[i]).toUtf8());
        // Both have read what they decide from before either is let write.
        for (QProcess &d : desks) QCOMPARE(answer(d), QStringLiteral("ASKED"));
        // Even rounds let both write at once; odd rounds let desk B write first and desk A only
        // once B has answered, so that each desk is seen both winning and refused.
        QStringList outcomes{QString(), QString()};
        if (round % 2 == 0) {
            for (QProcess &d : desks) d.write("store\n");
            for (int i = 0; i < 2; ++i) outcomes[i] = answer(desks[i]);
        } else {
            for (int i : {1, 0}) {
                desks[i].write("store\n");
                outcomes[i] = answer(desks[i]);
            }
        }
        QStringList messages;
        for (QProcess &d : desks) {
            d.write("messages\nquit\n");
            messages << answer(d);
            QVERIFY(d.waitForFinished(30000));
        }
        const int stored = int(outcomes.count(QStringLiteral("STORED")));
        QVERIFY2(stored == 1, qPrintable(outcomes.join(u'|')));
        const int winner = outcomes[0] == u"STORED" ? 0 : 1, loser = 1 - winner;
        ++won[winner];
        QVERIFY2(outcomes[loser].startsWith(u"REFUSED ") && outcomes[loser].contains(named), qPrintable(outcomes[loser]));
        const QString before = asked.isEmpty() ? QString() : u' ' + asked;
        QCOMPARE(messages[winner], QStringLiteral("MESSAGES") + before);
        // A write refused over changed rows says so in a message; data deletion leaves its
        // closing message (with the reason) to its dialog.
        QCOMPARE(messages[loser], QStringLiteral("MESSAGES") + before + (asked.isEmpty() ? QStringLiteral(" 9005") : QString()));
        QCOMPARE(text(figures), winner == 0 ? ifAStored : ifBStored);
    }
    qInfo("desk A stored %d, desk B %d of %d rounds", won[0], won[1], rounds);
}

// Each repair and the account replacement with a change committed between their reading and
// their write (what another desk does in that moment): the run stores nothing, says 9005 naming
// the row, and the books hold the other desk's change untouched.
void TestServiceDesks::changedBeforeTheWriteStoresNothing_data()
{
    QTest::addColumn<int>("index");   // the check's index (15 the rate check of 2030 D01); -1 the account replacement 311 -> 312
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("expected");
    const QString header = QStringLiteral("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM%1) VALUES (%2)");
    const QString line = QStringLiteral("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ%1) VALUES (%2)");
    QTest::newRow("orphan voucher given a line") << 0 << QStringList{header.arg("", "2030, 'V01', 'O1'")}
                                                 << line.arg("", "2030, 'V01', 'O1', 1") << "BizonylatFej 2030|V01|O1"
                                                 << "SELECT count(*) FROM main.BizonylatFej WHERE BIZONYSZAM='O1'" << "1";
    QTest::newRow("orphan line given its header") << 1 << QStringList{line.arg("", "2030, 'V01', 'X1', 1")}
                                                  << header.arg("", "2030, 'V01', 'X1'") << "BizonylatTetelek 2030|V01|X1"
                                                  << "SELECT count(*) FROM main.BizonylatTetelek WHERE BIZONYSZAM='X1'" << "1";
    // The orphan's row id holding another orphan meanwhile (O1 deleted, O2 stored on its row
    // id; X1's line the same): still an orphan where the run saw one, but not the one it saw.
    QTest::newRow("orphan voucher's row id taken by another orphan")
        << 0 << QStringList{header.arg("", "2030, 'V01', 'O1'")} << "UPDATE main.BizonylatFej SET BIZONYSZAM='O2'"
        << "BizonylatFej 2030|V01|O1" << "SELECT group_concat(BIZONYSZAM) FROM main.BizonylatFej" << "O2";
    QTest::newRow("orphan line's row id taken by another orphan")
        << 1 << QStringList{line.arg("", "2030, 'V01', 'X1', 1")} << "UPDATE main.BizonylatTetelek SET BIZONYSZAM='X2'"
        << "BizonylatTetelek 2030|V01|X1" << "SELECT group_concat(BIZONYSZAM) FROM main.BizonylatTetelek" << "X2";
    // B2's line settles A1 (partner P1) under P2; meanwhile A1 is given P3: the line keeps P2
    // rather than taking a partner its header no longer names.
    QTest::newRow("settled header's partner changed")
        << 2
        << QStringList{"INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0), ('P3', 0)",
                       header.arg(", PARTNER", "2030, 'V01', 'A1', 'P1'"),
                       line.arg(", KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ, PARTNER", "2030, 'V01', 'B2', 1, 2030, 'V01', 'A1', 'P2'")}
        << "UPDATE main.BizonylatFej SET PARTNER='P3' WHERE BIZONYSZAM='A1'" << "BizonylatTetelek 2030|V01|B2"
        << "SELECT PARTNER FROM main.BizonylatTetelek WHERE BIZONYSZAM='B2'" << "P2";
    // F1 stores 5 Ft payable for 1 000 posted; meanwhile the line becomes 2 000: the 1 000
    // worked out from the old line is not written, the 5 stays for the next run to mend.
    QTest::newRow("payable's line changed")
        << 8
        << QStringList{header.arg(", FIZETENDO", "2030, 'V01', 'F1', 50000"),
                       line.arg(", TARTOZIK, KOVETEL, FORINTOSSZ", "2030, 'V01', 'F1', 1, '311', '911', 10000000")}
        << "UPDATE main.BizonylatTetelek SET FORINTOSSZ=20000000 WHERE BIZONYSZAM='F1'" << "BizonylatFej 2030|V01|F1"
        << "SELECT FIZETENDO / 10000 FROM main.BizonylatFej WHERE BIZONYSZAM='F1'" << "5";
    // R1 (2004, rates 5, 15, 25): net 1 000 with 150 VAT at 25 % would become 15 %; meanwhile
    // its VAT is set to 250, right for 25 %: the rate stays 25.
    QTest::newRow("VAT line's amount changed")
        << 10
        << QStringList{header.arg("", "2004, 'V01', 'R1'"),
                       "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, NETTO, AFA_SZAZ, AFAOSSZEG, BRUTTO) "
                       "VALUES (2004, 'V01', 'R1', 1, 10000000, 250000, 1500000, 11500000)"}
        << "UPDATE main.BizonylatAFAK SET AFAOSSZEG=2500000, BRUTTO=12500000" << "BizonylatAFAK 2004|V01|R1 T:1"
        << "SELECT AFA_SZAZ / 10000 FROM main.BizonylatAFAK" << "25";
    QTest::newRow("header given a partner meanwhile")
        << 11
        << QStringList{"INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0), ('P2', 0)",
                       header.arg(", PARTNER", "2030, 'V01', 'B1', ''"), line.arg(", PARTNER", "2030, 'V01', 'B1', 1, 'P1'")}
        << "UPDATE main.BizonylatFej SET PARTNER='P2'" << "BizonylatFej 2030|V01|B1"
        << "SELECT PARTNER FROM main.BizonylatFej" << "P2";
    QTest::newRow("referenced voucher stored meanwhile")
        << 12
        << QStringList{header.arg("", "2030, 'V01', 'L1'"),
                       line.arg(", KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ", "2030, 'V01', 'L1', 1, 2029, 'V01', 'NINCS'")}
        << header.arg("", "2029, 'V01', 'NINCS'") << "BizonylatTetelek 2030|V01|L1 T:1"
        << "SELECT KAPCSBIZSZ FROM main.BizonylatTetelek" << "NINCS";
    // C1 and C2 reference each other on the same day: C1 (the lower number) would lose its
    // reference; meanwhile C2's line is pointed elsewhere, so the circle is gone and C1 keeps it.
    QTest::newRow("circle broken meanwhile")
        << 13
        << QStringList{header.arg(", BIZONYKELT", "2030, 'V01', 'C1', '2030-03-01'"), header.arg(", BIZONYKELT", "2030, 'V01', 'C2', '2030-03-01'"),
                       line.arg(", KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ", "2030, 'V01', 'C1', 1, 2030, 'V01', 'C2'"),
                       line.arg(", KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ", "2030, 'V01', 'C2', 1, 2030, 'V01', 'C1'")}
        << "UPDATE main.BizonylatTetelek SET KAPCSBIZSZ='C3' WHERE BIZONYSZAM='C2'" << "BizonylatTetelek 2030|V01|C1 T:1"
        << "SELECT group_concat(BIZONYSZAM || '>' || KAPCSBIZSZ, ' ') FROM main.BizonylatTetelek" << "C1>C2 C2>C3";
    // E1's line: 10 EUR booked at 3 000 where the rate of 400 gives 4 000; meanwhile the rate
    // is corrected to 300, by which 10 EUR is the 3 000 booked: the line keeps it.
    QTest::newRow("rate corrected meanwhile")
        << 15
        << QStringList{"INSERT INTO main.Naplok (EV, NAPLOJEL, DEVIZAMOD) VALUES (2030, 'D01', 1)", "DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'",
                       "INSERT INTO main.Devizak (DEVIZANEM, MNB, MENNYISEG, DATUM) VALUES ('EUR', 4000000, 1, '2030-01-01')",
                       header.arg(", DEVIZANEM, TELJESKELT", "2030, 'D01', 'E1', 'EUR', '2030-03-01'"),
                       line.arg(", DEVIZANEM, DEVIZAOSSZ, FORINTOSSZ", "2030, 'D01', 'E1', 1, 'EUR', 100000, 30000000")}
        << "UPDATE main.Devizak SET MNB=3000000 WHERE DEVIZANEM='EUR'" << "BizonylatTetelek 2030|D01|E1 T:1"
        << "SELECT FORINTOSSZ / 10000 FROM main.BizonylatTetelek" << "3000";
    const QStringList accounts{line.arg(", TARTOZIK, KOVETEL", "2030, 'V01', 'B1', 1, '311', '454'"),
                               line.arg(", TARTOZIK, KOVETEL", "2030, 'V01', 'B1', 2, '311', '454'"),
                               line.arg(", TARTOZIK, KOVETEL", "2030, 'V01', 'B2', 1, '454', '311'")};
    const QString lines = QStringLiteral(
        "SELECT group_concat(v, ' ') FROM (SELECT TARTOZIK || '/' || KOVETEL AS v FROM main.BizonylatTetelek ORDER BY rowid)");
    QTest::newRow("replacement's line re-posted")
        << -1 << accounts << "UPDATE main.BizonylatTetelek SET TARTOZIK='399' WHERE BIZONYSZAM='B1' AND TETELSORSZ=2"
        << "BizonylatTetelek 2030 / V01 / B1 / 2" << lines << "311/454 399/454 454/311";
    QTest::newRow("replacement's line deleted")
        << -1 << accounts << "DELETE FROM main.BizonylatTetelek WHERE BIZONYSZAM='B2'"
        << "BizonylatTetelek 2030 / V01 / B2 / 1" << lines << "311/454 311/454";
}

void TestServiceDesks::changedBeforeTheWriteStoresNothing()
{
    QFETCH(int, index);
    QFETCH(QStringList, setup);
    QFETCH(QString, change);
    QFETCH(QString, named);
    QFETCH(QString, figures);
    QFETCH(QString, expected);
    openCompany();
    if (QTest::currentTestFailed()) return;
    sql({"DELETE FROM main.BizonylatFej", "DELETE FROM main.BizonylatTetelek", "DELETE FROM main.BizonylatAFAK",
         "DELETE FROM main.PartnerTorzs"});
    sql(setup);
    if (QTest::currentTestFailed()) return;
    // The other desk's change, committed once the run has read and before it writes.
    bool changed = false;
    service::RepairBeforeWriteHook = [&] {
        if (!changed) sql({change});
        changed = true;
    };
    service::TLinesReport report;
    bool stored = false;
    if (index < 0) {
        const service::TReplaceGrid grid = service::LoadAccountGrid(m_env->gear, {2030, QString(), QStringLiteral("311"), true, true, 0});
        stored = service::ReplaceAccounts(m_env->gear, grid, QStringLiteral("311"), QStringLiteral("312"), 0, report);
    } else {
        service::TServiceChecks checks(m_env->gear);
        service::TCheckOptions options;
        options.deleteOrphans = options.fixVatRates = options.removeBrokenReferences = options.fixCircularReferences = true;
        checks.setOptions(options);
        stored = index == service::RateCheckIndex ? checks.RunRateCheck(report, {2030, QStringLiteral("D01"), true})
                                                  : checks.RunCheck(index, report);
    }
    QVERIFY(changed);
    QVERIFY(!stored);
    QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9005});
    QVERIFY2(m_env->seam.messages.last().text.contains(named), qPrintable(m_env->seam.messages.last().text));
    QVERIFY2(report.lines.join(u'\n').contains(QStringLiteral("A javítás nem sikerült, semmi sem változott: A futás kérdése óta "
                                                               "másik munkahelyen megváltozott: ") + named),
             qPrintable(report.lines.join(u'\n')));
    QCOMPARE(text(figures), expected);
}

// On the account page: the grid shows B1's line on 311; between the confirmation and the write
// another desk re-posts it to 315 and posts B2 on 311. Nothing is replaced, 9005 names B1's
// line, and the page shows the rows as they now are (B2 only): F6 again replaces B2.
void TestServiceDesks::replacementPageOffersTheRunAgain()
{
    openCompany();
    if (QTest::currentTestFailed()) return;
    sql({"DELETE FROM main.BizonylatTetelek", "DELETE FROM main.SzlaTukor WHERE EV=2030",
         "INSERT INTO main.SzlaTukor (EV, SZAMLASZAM) VALUES (2030, '311'), (2030, '3119'), (2030, '315')",
         "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL) VALUES (2030, 'V', 'B1', 1, '311', '911')"});
    QVERIFY(m_env->gear.OpenExclusive(0));
    TExclusiveServiceDlg dlg(m_env->gear, false, false, nullptr);
    QVERIFY(showActive(dlg));
    dlg.pages()->setCurrentIndex(TExclusiveServiceDlg::Page_KontirszamCsere);
    dlg.yearEdit()->setText(QStringLiteral("2030"));
    dlg.accountEdit()->setText(QStringLiteral("311"));
    dlg.newAccountEdit()->setText(QStringLiteral("3119"));
    dlg.LoadAccountGrid();
    QCOMPARE(dlg.accountGrid()->rowCount(), 1);
    bool changed = false;
    service::RepairBeforeWriteHook = [&] {
        if (!changed)
            sql({"UPDATE main.BizonylatTetelek SET TARTOZIK='315' WHERE BIZONYSZAM='B1'",
                 "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL) VALUES (2030, 'V', 'B2', 1, '311', '911')"});
        changed = true;
    };
    const QString lines = QStringLiteral(
        "SELECT group_concat(v, ' ') FROM (SELECT BIZONYSZAM || ':' || TARTOZIK AS v FROM main.BizonylatTetelek ORDER BY rowid)");
    m_env->seam.messageAnswers << 6;
    QTest::keyClick(&dlg, Qt::Key_F6);
    QCOMPARE(m_env->seam.messageNumbers(), (QList<int>{9704, 9005}));
    QVERIFY2(m_env->seam.messages.last().text.contains(QStringLiteral("BizonylatTetelek 2030 / V / B1 / 1")),
             qPrintable(m_env->seam.messages.last().text));
    QCOMPARE(text(lines), QStringLiteral("B1:315 B2:311"));
    QCOMPARE(dlg.accountGrid()->rowCount(), 1);
    // The result window came forward; the user goes back to the page and asks again.
    QVERIFY(activate(&dlg));
    m_env->seam.messageAnswers << 6;
    QTest::keyClick(&dlg, Qt::Key_F6);
    QCOMPARE(m_env->seam.messageNumbers(), (QList<int>{9704, 9005, 9704}));
    QCOMPARE(text(lines), QStringLiteral("B1:315 B2:3119"));
    QVERIFY(dlg.lastResultWindow()->lines().contains(QStringLiteral("2030 / V / B2 / 1")));
}

// The partners deleted ("Partnerek") while another desk, after the backup, changes something:
// a change to the partners would be in no backup, so nothing is deleted and the table is
// named; a voucher stored or the company opened on the other desk loses nothing and the
// deletion goes through.
void TestServiceDesks::deletionStoppedOnlyByWhatItDeletes_data()
{
    QTest::addColumn<QString>("change");   // empty: the other desk only opens the company
    QTest::addColumn<bool>("done");
    QTest::newRow("partner added") << "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('MASIK', 0)" << false;
    QTest::newRow("partner renamed") << "UPDATE main.PartnerTorzs SET NEV='Új név' WHERE PARTNER='P1'" << false;
    QTest::newRow("voucher stored") << "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'M1')" << true;
    QTest::newRow("company opened") << "" << true;
}

void TestServiceDesks::deletionStoppedOnlyByWhatItDeletes()
{
    QFETCH(QString, change);
    QFETCH(bool, done);
    openCompany();
    if (QTest::currentTestFailed()) return;
    sql({"DELETE FROM main.PartnerTorzs WHERE PARTNER IN ('P1', 'MASIK')", "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0)"});
    const QString path = m_env->root.filePath(QStringLiteral("Dat001/")) + dbfiles::CompanyDatabase;
    const QString common = m_env->root.filePath(QStringLiteral("Dat000K/Common.db"));
    std::unique_ptr<mvdata::CompanyDatabase> other;
    service::DataDeletionAfterBackupHook = [&] {
        other = std::make_unique<mvdata::CompanyDatabase>();
        QVERIFY(other->open(path, common));
        QVERIFY(other->leases(QStringLiteral("main"))->start(QStringLiteral("MASIK"), false));
        if (!change.isEmpty()) QVERIFY(other->exec(change));
    };
    m_env->seam.messageAnswers << 6;
    const service::TDeletionResult r = service::RunDataDeletion(m_env->gear, {service::TDeletionMode::Custom, {1}, {}, false});
    QCOMPARE(r.done, done);
    // Done, P1 is gone with the template's list; refused, P1 (and the other desk's partner) stay.
    QCOMPARE(text("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER='P1'"), done ? QStringLiteral("0") : QStringLiteral("1"));
    if (!done) QVERIFY2(r.failure.contains(QStringLiteral("(PartnerTorzs)")), qPrintable(r.failure));
}

QTEST_MAIN(TestServiceDesks)
#include "tst_servicedesks.moc"
