// A repair stopped at any moment around its commit leaves a service log that names it: a child
// program (repairchild.cpp) runs the partner repair of voucher headers and is killed as its
// COMMIT starts and right after it returned. After the kill after the commit the repair is in
// the books and its lines are in "Szerviz.log" (written before the commit), unconfirmed; after
// the kill before it the books are as they were, and the log names a repair it does not
// confirm. A run left alone confirms its repair.
#include "companyfixture.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

class TestRepairCrash : public QObject {
    Q_OBJECT
private slots:
    void aKilledRepairIsOnRecord_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("partner");    // B1's header partner after the run
        QTest::addColumn<bool>("confirmed");     // "…a javítás megtörtént" in the log
        QTest::newRow("killed after the commit") << "commit" << "P1" << false;
        QTest::newRow("killed as the commit starts") << "before" << "" << false;
        QTest::newRow("left alone") << "none" << "P1" << true;
    }
    void aKilledRepairIsOnRecord()
    {
        QFETCH(QString, moment);
        QFETCH(QString, partner);
        QFETCH(bool, confirmed);
        CompanyFixture env;
        QVERIFY2(env.ready(), qPrintable(env.error));
        QVERIFY(env.open());
        mvdata::CompanyDatabase &db = env.gear.database();
        for (const char *s : {"DELETE FROM main.BizonylatFej", "DELETE FROM main.BizonylatTetelek", "DELETE FROM main.PartnerTorzs",
                              "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY) VALUES ('P1', 0)",
                              "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'B1')",
                              "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, PARTNER) VALUES (2030, 'V01', 'B1', 1, 'P1')"})
            QVERIFY2(db.exec(QString::fromUtf8(s)), s);
        env.gear.CloseCompany();

        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/service_repairchild"),
                    {env.root.path(), QStringLiteral("Dat001/"), moment});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray said = child.readAllStandardOutput();
        QVERIFY2(said.startsWith("OPEN"), said.constData());
        QCOMPARE(child.exitStatus() == QProcess::CrashExit, moment != u"none");

        // The company opened again as the next user does: an unfinished transaction is undone.
        QVERIFY(env.open());
        QCOMPARE(env.gear.database().scalar(QStringLiteral("SELECT PARTNER FROM main.BizonylatFej WHERE BIZONYSZAM='B1'")).toString(), partner);
        QFile f(env.root.filePath(QStringLiteral("Dat001/Szerviz.log")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        QVERIFY2(log.contains(QStringLiteral("Partnerhozzárendelés: 1 rekord javítása, 0 törlése következik")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Partnerhozzárendelés: javítva BizonylatFej 2030|V01: 1 rekord")), qPrintable(log));
        QCOMPARE(log.contains(QStringLiteral("Partnerhozzárendelés: a javítás megtörtént")), confirmed);
    }
};

QTEST_MAIN(TestRepairCrash)
#include "tst_repaircrash.moc"
