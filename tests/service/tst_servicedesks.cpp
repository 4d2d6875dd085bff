// The service's runs that ask and then write, run by two programs (servicedesk.cpp) on one
// company, both past the point where they have read what they decide from before either
// writes: each round exactly one desk stores, the other stores nothing and is told (9005) which
// rows changed since, and the books hold what one run alone gives.
#include "servicecompany.h"

#include <QProcess>
#include <QtTest>

class TestServiceDesks : public QObject, private ServiceCompany {
    Q_OBJECT
private:
    QString text(const QString &query) { return db().scalar(query).toString(); }

private slots:
    void cleanup() { m_env.reset(); }
    void twoDesksOneResult_data();
    void twoDesksOneResult();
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

QTEST_MAIN(TestServiceDesks)
#include "tst_servicedesks.moc"
