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

    // The second user's program stores a voucher in a write it holds open until this test has
    // seen what it looks for (or has given up on it): a busy machine takes any time to draw.
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/data_leaseholder"),
                {f.root.path(), QStringLiteral("Dat001/")});
    QVERIFY(other.waitForStarted());
    auto answer = [&other] {
        while (!other.canReadLine())
            if (!other.waitForReadyRead(120000)) return QString();
        return QString::fromLocal8Bit(other.readLine()).trimmed();
    };
    QCOMPARE(answer(), QStringLiteral("OPEN"));
    other.write("voucher HUF until\n");
    QCOMPARE(answer(), QStringLiteral("WRITING"));

    mv::ProgressWindowFactory windows;
    mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);
    ScreenWatch watch;
    bool drawn = false;
    bool released = false;
    QString duringWait;
    int roundsAfterKey = 0;
    watch.onFirstDrawn = [&](QWidget *) {
        drawn = true;
        QVERIFY(pressKeyAsUser(Qt::Key_A, "a"));
    };
    // The other user ends the write once the window was drawn, looked at again and again, and
    // the wait went on for several rounds after the key; or, when that never comes, after a
    // deadline far inside the store's own 30 s wait, so the test fails saying what it missed.
    auto release = [&] {
        if (released) return;
        released = true;
        other.write("commit\n");
    };
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, release);
    giveUp.start(20000);
    // Every round of the wait after the key: the edit has not taken it.
    QTimer rounds;
    rounds.setInterval(20);
    QObject::connect(&rounds, &QTimer::timeout, [&] {
        if (!drawn || !IsWaitWindowOpen()) return;
        ++roundsAfterKey;
        duringWait += edit.text();
        if (roundsAfterKey > 5 && !watch.seen.isEmpty() && watch.seen.first().looks > 5) release();
    });
    rounds.start();
    bool began = false;
    {
        mvdata::Transaction tx(f.db());
        began = tx.isActive();
        if (began) tx.rollback();
    }
    rounds.stop();
    giveUp.stop();
    mv::setProgressViewFactory(previous);

    QVERIFY2(drawn, "the please-wait window was never seen drawn while the store waited");
    QVERIFY2(roundsAfterKey > 5 && watch.seen.first().looks > 5,
             qPrintable(QStringLiteral("the wait ended before the window had stood drawn for five looks "
                                       "after the key (rounds %1, looks %2)")
                            .arg(roundsAfterKey).arg(watch.seen.first().looks)));
    QVERIFY(began);
    QVERIFY(!IsWaitWindowOpen());
    // Drawn while the store still waited, and kept drawn while the wait went on.
    QCOMPARE(watch.seen.size(), 1);
    QCOMPARE(watch.seen.first().window, QStringLiteral("WaitWindow"));
    QVERIFY2(watch.best(QStringLiteral("WaitWindow")) > 0.9, qPrintable(QString::number(watch.best(QStringLiteral("WaitWindow")))));
    // Looked at again and again until the wait ended, and drawn every time.
    QVERIFY2(watch.seen.first().kept > 0.9, qPrintable(QString::number(watch.seen.first().kept)));
    if (underWindowManager()) {
        // The key waited for the wait: not lost, and not handed on while the window stood.
        QVERIFY2(duringWait.isEmpty(), qPrintable(duringWait));
        QTRY_COMPARE_WITH_TIMEOUT(edit.text(), QStringLiteral("a"), 60000);
    }
    QCOMPARE(answer(), QStringLiteral("STORED"));
    other.write("quit\n");
    QVERIFY(other.waitForFinished());
}

QTEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
