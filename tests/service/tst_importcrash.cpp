// An import run killed around its commit leaves the books whole: a child program
// (importchild.cpp) runs an ordinary import of a file that adds sub-accounts under two leaf
// accounts of the company's chart (making them nodes) and stores vouchers on the new leaves, and
// is killed with SIGKILL right after the run's commit returned, when its marker says the commit
// is done, and at random moments of the run. After each kill the company database is opened
// fresh: either nothing of the run is stored, or all of it is, and in both cases every account
// carries the node flag its chart gives it (worked out here from the account numbers).
#include "companyfixture.h"
#include "nativefile.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

constexpr int Vouchers = 120;
// The accounts the file adds: 3811 and 911 are leaves of the template's chart until then.
const QStringList NewAccounts{"38111", "38112", "9111"};

QString crashFile()
{
    QString accounts;
    for (const QString &a : NewAccounts)
        accounts += xmlRecord(QStringLiteral("FOKSZAMLA"),
                              {{"EV", "2025"}, {"SZAMLASZAM", a}, {"SZAMLANEV", QStringLiteral("Számla ") + a}, {"KONTIRJELLEG", "0"}});
    QString vouchers;
    for (int i = 1; i <= Vouchers; ++i) {
        const QString number = QStringLiteral("N%1").arg(i);
        vouchers += xmlRecord(QStringLiteral("BIZONYLAT"),
                              {{"EV", "2025"}, {"NAPLOJEL", "NYT"}, {"BIZONYSZAM", number}, {"BIZONYKELT", "2025.01.01"}},
                              xmlRecord(QStringLiteral("TETEL"), {{"EV", "2025"},
                                                                 {"NAPLOJEL", "NYT"},
                                                                 {"TARTOZIK", i % 2 ? "38111" : "38112"},
                                                                 {"KOVETEL", "9111"},
                                                                 {"FORINTOSSZEG", QString::number(1000 + i)}}));
    }
    const QString journal =
        xmlRecord(QStringLiteral("NAPLO"), {{"EV", "2025"}, {"NAPLOJEL", "NYT"}, {"KEPTIPUS", "5"}, {"NAPLONEV", "Átvett nyitás"}});
    return exchangeFile(xmlBlock(QStringLiteral("NAPLOK"), journal) + xmlBlock(QStringLiteral("SZAMLATUKOR"), accounts)
                        + xmlBlock(QStringLiteral("BIZONYLATOK"), vouchers));
}

// What a fresh opening of the company database finds of the run: its accounts, journal and
// vouchers, and the accounts whose node flag differs from the chart's (an account is a node when
// another account of its year begins with its number).
struct Found {
    int accounts = -1, journals = -1, vouchers = -1;
    QStringList wrongFlags;
    QString error;
};

Found inspect(const QString &database)
{
    Found found;
    const QString name = QStringLiteral("crash-inspect");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        if (!db.open()) {
            found.error = db.lastError().text();
        } else {
            const auto count = [&](const QString &sql) {
                QSqlQuery q(db);
                if (!q.exec(sql) || !q.next()) found.error = q.lastError().text();
                return q.value(0).toInt();
            };
            found.accounts = count(QStringLiteral("SELECT count(*) FROM SzlaTukor WHERE EV=2025 AND SZAMLASZAM IN ('%1')")
                                       .arg(NewAccounts.join(QStringLiteral("','"))));
            found.journals = count(QStringLiteral("SELECT count(*) FROM Naplok WHERE EV=2025 AND NAPLOJEL='NYT'"));
            found.vouchers = count(QStringLiteral("SELECT count(*) FROM BizonylatFej WHERE EV=2025 AND NAPLOJEL='NYT'"));
            QHash<int, QStringList> chart;
            QList<std::tuple<int, QString, bool>> flags;
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT EV, SZAMLASZAM, CSOMOPONT FROM SzlaTukor"))) found.error = q.lastError().text();
            while (q.next()) {
                const QString number = q.value(1).toString().trimmed();
                chart[q.value(0).toInt()] << number;
                flags.append({q.value(0).toInt(), number, q.value(2).toInt() != 0});
            }
            for (const auto &[year, number, flagged] : std::as_const(flags)) {
                bool node = false;
                for (const QString &other : std::as_const(chart[year])) node = node || (other != number && other.startsWith(number));
                if (node != flagged) found.wrongFlags << QStringLiteral("%1/%2 (%3)").arg(year).arg(number, flagged ? "jelölt" : "jelöletlen");
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

QString childPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/service_importchild"); }

} // namespace

class TestImportCrash : public QObject {
    Q_OBJECT
private:
    enum class Kill { Never, PausedAfterCommit, AtCommitMarker, AfterDelay };
    std::unique_ptr<CompanyFixture> m_world;

    QString company() const { return m_world->root.filePath(QStringLiteral("Dat001")); }
    QString pristine() const { return m_world->root.filePath(QStringLiteral("Tiszta")); }

    // One run of the child on the company as the template made it (the folder put back whole,
    // with no journal or lock file a kill left), killed as `kill` says (`delayMs` after "START"
    // for AfterDelay); the company as a fresh opening finds it is checked. A whole run gives the
    // child's time from "START" to its commit in `commitMs`.
    void runRound(Kill kill, int delayMs, qint64 *commitMs = nullptr)
    {
        QVERIFY(QDir(company()).removeRecursively());
        QVERIFY(copyTree(pristine(), company()));
        const QString file = m_world->root.filePath(QStringLiteral("Feladas.xml"));
        QVERIFY(writeFile(file, crashFile()));
        QProcess child;
        QStringList args{m_world->root.path(), QStringLiteral("Dat001/"), file};
        if (kill == Kill::PausedAfterCommit) args << QStringLiteral("pause");
        child.start(childPath(), args);
        QVERIFY2(child.waitForStarted(20000), qPrintable(child.errorString()));
        QCOMPARE(nextAnswer(child), QStringLiteral("OPEN"));
        QCOMPARE(nextAnswer(child), QStringLiteral("START"));
        QElapsedTimer clock;
        clock.start();
        switch (kill) {
        case Kill::Never:
            QCOMPARE(nextAnswer(child), QStringLiteral("COMMITTED"));
            if (commitMs) *commitMs = clock.elapsed();
            QCOMPARE(nextAnswer(child), QStringLiteral("DONE %1").arg(Vouchers));
            break;
        case Kill::PausedAfterCommit:
        case Kill::AtCommitMarker:
            QCOMPARE(nextAnswer(child), QStringLiteral("COMMITTED"));
            child.kill();
            break;
        case Kill::AfterDelay:
            // Bounded wait: the child either ends within the delay or is killed at its end.
            if (!child.waitForFinished(delayMs)) child.kill();
            break;
        }
        if (child.state() != QProcess::NotRunning) QVERIFY(child.waitForFinished(20000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        QVERIFY(kill == Kill::Never || kill == Kill::AfterDelay || killed);

        const Found found = inspect(company() + QStringLiteral("/Mirovan.db"));
        QVERIFY2(found.error.isEmpty(), qPrintable(found.error));
        const bool nothing = found.accounts == 0 && found.journals == 0 && found.vouchers == 0;
        const bool everything = found.accounts == NewAccounts.size() && found.journals == 1 && found.vouchers == Vouchers;
        QVERIFY2(nothing || everything, qPrintable(QStringLiteral("accounts %1, journals %2, vouchers %3")
                                                       .arg(found.accounts).arg(found.journals).arg(found.vouchers)));
        qInfo("%s after %lld ms: %s", killed ? "killed" : "ended", qint64(clock.elapsed()), everything ? "all stored" : "nothing stored");
        // After the commit returned the run is stored, whatever the kill stopped.
        if (kill != Kill::AfterDelay) QVERIFY(everything);
        QVERIFY2(found.wrongFlags.isEmpty(), qPrintable(found.wrongFlags.join(QStringLiteral(", "))));
    }

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<CompanyFixture>();
        QVERIFY2(m_world->ready(), qPrintable(m_world->error));
        QVERIFY(copyTree(company(), pristine()));
    }
    void cleanupTestCase() { m_world.reset(); }

    void killAroundTheCommitLeavesNodeFlagsRight()
    {
        // A whole run first: it stores everything with the flags right, and its time to the
        // commit spans the random kills (a quarter more reaches past the commit).
        qint64 toCommit = 0;
        runRound(Kill::Never, 0, &toCommit);
        if (QTest::currentTestFailed()) return;

        // Stopped right after the commit returned, before anything else runs: the flags must
        // already be in the committed books.
        runRound(Kill::PausedAfterCommit, 0);
        if (QTest::currentTestFailed()) return;
        for (int i = 0; i < 2; ++i) {
            runRound(Kill::AtCommitMarker, 0);
            if (QTest::currentTestFailed()) return;
        }
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        for (int i = 0; i < 8; ++i) {
            const int delay = random.bounded(int(qBound(qint64(1), toCommit + toCommit / 4, qint64(20000))));
            runRound(Kill::AfterDelay, delay);
            if (QTest::currentTestFailed()) {
                qWarning("seed %u, kill %d ms after the start", seed, delay);
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestImportCrash)
#include "tst_importcrash.moc"
