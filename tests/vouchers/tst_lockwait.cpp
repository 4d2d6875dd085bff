// A write waiting its turn behind another user's write: after the silent first second the
// please-wait window stands drawn on the screen for the rest of the wait, and a key the user
// presses meanwhile reaches the window it was meant for only after the wait, not during it.
#include "data/storage/database.h"
#include "shell/progress.h"
#include "shell/ui/progresswindows.h"
#include "screenwatch.h"
#include "showactive.h"
#include "voucherfixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QtTest>

class TestLockWait : public QObject {
    Q_OBJECT
private slots:
    void waitWindowIsDrawnForTheWholeWait();
};

void TestLockWait::waitWindowIsDrawnForTheWholeWait()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    // The window the user works in while the store waits.
    QLineEdit edit;
    edit.setObjectName(QStringLiteral("owner"));
    QVERIFY(showActive(edit));

    // The second user's program stores a voucher in a write it holds open for 2.5 s.
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/data_leaseholder"),
                {f.root.path(), QStringLiteral("Dat001/")});
    QVERIFY(other.waitForStarted());
    auto answer = [&other] {
        while (!other.canReadLine())
            if (!other.waitForReadyRead(20000)) return QString();
        return QString::fromLocal8Bit(other.readLine()).trimmed();
    };
    QCOMPARE(answer(), QStringLiteral("OPEN"));
    other.write("voucher HUF 2500\n");
    QCOMPARE(answer(), QStringLiteral("WRITING"));

    mv::ProgressWindowFactory windows;
    mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);
    ScreenWatch watch;
    QElapsedTimer waited;
    qint64 firstDrawnAt = -1;
    QString duringWait;
    int roundsAfterKey = 0;
    watch.onFirstDrawn = [&](QWidget *) {
        firstDrawnAt = waited.elapsed();
        QVERIFY(pressKeyAsUser(Qt::Key_A, "a"));
    };
    // Every round of the wait after the key: the edit has not taken it.
    QTimer rounds;
    rounds.setInterval(20);
    QObject::connect(&rounds, &QTimer::timeout, [&] {
        if (firstDrawnAt < 0 || !IsWaitWindowOpen()) return;
        ++roundsAfterKey;
        duringWait += edit.text();
    });
    rounds.start();
    waited.start();
    bool began = false;
    {
        mvdata::Transaction tx(f.db());
        began = tx.isActive();
        if (began) tx.rollback();
    }
    const qint64 total = waited.elapsed();
    rounds.stop();
    mv::setProgressViewFactory(previous);

    QVERIFY(began);
    QVERIFY2(total >= 2000, qPrintable(QString::number(total)));
    QVERIFY(!IsWaitWindowOpen());
    // Shown after the first second, drawn at once and kept drawn while the wait went on.
    QVERIFY2(firstDrawnAt >= 900 && firstDrawnAt < 1800, qPrintable(QString::number(firstDrawnAt)));
    QCOMPARE(watch.seen.size(), 1);
    QCOMPARE(watch.seen.first().window, QStringLiteral("WaitWindow"));
    QVERIFY2(watch.best(QStringLiteral("WaitWindow")) > 0.9, qPrintable(QString::number(watch.best(QStringLiteral("WaitWindow")))));
    QVERIFY2(roundsAfterKey > 5, qPrintable(QString::number(roundsAfterKey)));
    // Looked at again and again until the wait ended, and drawn every time.
    QVERIFY2(watch.seen.first().looks > 5, qPrintable(QString::number(watch.seen.first().looks)));
    QVERIFY2(watch.seen.first().kept > 0.9, qPrintable(QString::number(watch.seen.first().kept)));
    if (underWindowManager()) {
        // The key waited for the wait: not lost, and not handed on while the window stood.
        QVERIFY2(duringWait.isEmpty(), qPrintable(duringWait));
        QTRY_COMPARE(edit.text(), QStringLiteral("a"));
    }
    QCOMPARE(answer(), QStringLiteral("STORED"));
    other.write("quit\n");
    QVERIFY(other.waitForFinished());
}

QTEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
