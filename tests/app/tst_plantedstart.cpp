// The real programs started on a data root whose maintenance journal is something the programs
// never write there (a pipe, a folder, an endless device or a link to one): each runs past it into its
// event loop at once (waiting on the user, not on the pipe nor reading without end) and leaves
// the planted entry as it is. (SIGTERM is held while the start-up's message waits for its
// answer, by the start's design, so the test ends the program itself.)
#include "plantedentries.h"
#include "shell/filejournal.h"
#include "testdataroot.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

namespace {

// The number of the system call the process waits in ("running" while it computes).
QByteArray syscallOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().split(' ').value(0).trimmed();
}

qint64 residentKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Waiting in the event loop: poll (7), ppoll (271) or epoll_wait (232, 281) on x86-64.
bool waitsInItsEventLoop(const QByteArray &call)
{
    return call == "7" || call == "271" || call == "232" || call == "281";
}

} // namespace

class TestPlantedStart : public QObject {
    Q_OBJECT
private slots:
    void startRunsPastAPlantedJournal_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("planted");
        for (const char *program : {"Mirovan", "Quorvel"})
            for (const QString &planted : plantedKinds())
                QTest::addRow("%s, %s", program, qPrintable(planted)) << program << planted;
    }
    void startRunsPastAPlantedJournal()
    {
        QFETCH(QString, program);
        QFETCH(QString, planted);
        const QString bin = qEnvironmentVariable("MIROVAN_BIN_DIR", QStringLiteral(MV_BIN_DIR));
        QVERIFY(QFileInfo(bin + u'/' + program).isExecutable());
        TestDataRoot root;
        const QString journal = TFileSwitch::JournalName(root.path());
        QVERIFY_PLANTED(journal, planted);
        FifoWatchdog watchdog({journal}, std::chrono::seconds(60));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIROVAN_DATA_ROOT"), root.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(bin + u'/' + program, {});
        QVERIFY(p.waitForStarted(10000));
        // Settled in its event loop (the message about the journal, or the main window), with
        // its memory in bounds; a program blocked on the pipe or reading the device never is.
        QElapsedTimer waited;
        waited.start();
        int settled = 0;
        qint64 memoryKb = 0;
        while (waited.elapsed() < 30000 && settled < 5 && p.state() == QProcess::Running) {
            memoryKb = std::max(memoryKb, residentKb(p.processId()));
            settled = waitsInItsEventLoop(syscallOf(p.processId())) ? settled + 1 : 0;
            QThread::msleep(100);
        }
        const bool inItsLoop = settled >= 5;
        const QString kind = plantedKind(journal);
        const QString lastCall = QString::fromLatin1(syscallOf(p.processId()));
        p.kill();
        QVERIFY(p.waitForFinished(15000));
        QVERIFY2(inItsLoop, qPrintable(QStringLiteral("last system call: %1").arg(lastCall)));
        QVERIFY2(memoryKb < 1024 * 1024, qPrintable(QString::number(memoryKb)));
        QVERIFY(!watchdog.fired());
        QCOMPARE(kind, planted == QLatin1String("zerolink") ? QStringLiteral("link") : planted);
    }
};

QTEST_GUILESS_MAIN(TestPlantedStart)
#include "tst_plantedstart.moc"
