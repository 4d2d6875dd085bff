// The real programs started on a data root whose maintenance journal is something the programs
// never write there (a pipe, a folder, an endless device or a link to one): each runs past it into its
// event loop at once (waiting on the user, not on the pipe nor reading without end) and leaves
// the planted entry as it is; the end of the session (SIGTERM) while that message waits ends it
// cleanly, with nothing written.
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

QString programPath(const QString &program)
{
    return qEnvironmentVariable("MIROVAN_BIN_DIR", QStringLiteral(MV_BIN_DIR)) + u'/' + program;
}

// Starts `program` on the data root `root`, headless.
void startOn(QProcess &p, const QString &program, const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIROVAN_DATA_ROOT"), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programPath(program), {});
}

// Waits (at most 30 s) until the process has sat in its event loop for half a second: the
// message about the journal, or the main window. A program blocked on the pipe or reading the
// device never does. `memoryKb`: the most it held meanwhile.
bool settlesInItsEventLoop(const QProcess &p, qint64 *memoryKb = nullptr)
{
    QElapsedTimer waited;
    waited.start();
    int settled = 0;
    while (waited.elapsed() < 30000 && settled < 5 && p.state() == QProcess::Running) {
        if (memoryKb) *memoryKb = std::max(*memoryKb, residentKb(p.processId()));
        settled = waitsInItsEventLoop(syscallOf(p.processId())) ? settled + 1 : 0;
        QThread::msleep(100);
    }
    return settled >= 5;
}

} // namespace

class TestPlantedStart : public QObject {
    Q_OBJECT
private slots:
    void startRunsPastAPlantedJournal_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("folderJournal");   // the data restore's journal, else the file switch's
        for (const bool folderJournal : {false, true})
            for (const char *program : {"Mirovan", "Quorvel"})
                for (const QString &planted : plantedKinds())
                    QTest::addRow("%s, %s%s", program, qPrintable(planted), folderJournal ? ", folder journal" : "")
                        << program << planted << folderJournal;
    }
    void startRunsPastAPlantedJournal()
    {
        QFETCH(QString, program);
        QFETCH(QString, planted);
        QFETCH(bool, folderJournal);
        QVERIFY(QFileInfo(programPath(program)).isExecutable());
        TestDataRoot root;
        const QString journal = folderJournal ? TFolderSwap::JournalName(root.path()) : TFileSwitch::JournalName(root.path());
        QVERIFY_PLANTED(journal, planted);
        FifoWatchdog watchdog({journal}, std::chrono::seconds(60));

        QProcess p;
        startOn(p, program, root.path());
        QVERIFY(p.waitForStarted(10000));
        // Settled in its event loop with its memory in bounds.
        qint64 memoryKb = 0;
        const bool inItsLoop = settlesInItsEventLoop(p, &memoryKb);
        const QString kind = plantedKind(journal);
        const QString lastCall = QString::fromLatin1(syscallOf(p.processId()));
        p.kill();
        QVERIFY(p.waitForFinished(15000));
        QVERIFY2(inItsLoop, qPrintable(QStringLiteral("last system call: %1").arg(lastCall)));
        QVERIFY2(memoryKb < 1024 * 1024, qPrintable(QString::number(memoryKb)));
        QVERIFY(!watchdog.fired());
        QCOMPARE(kind, planted == QLatin1String("zerolink") ? QStringLiteral("link") : planted);
    }

    // The session ends (SIGTERM, as at logout) while the message about the planted journal
    // waits for its answer, before any recovery began: the program ends at once with a clean
    // status, and the data root holds what it held before the start, byte for byte (the
    // maintenance lock it took is gone again).
    void sessionEndClosesTheStartMessage_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Mirovan") << QStringLiteral("Mirovan");
        QTest::newRow("Quorvel") << QStringLiteral("Quorvel");
    }
    void sessionEndClosesTheStartMessage()
    {
        QFETCH(QString, program);
        TestDataRoot root;
        const QString journal = TFileSwitch::JournalName(root.path());
        QVERIFY(plantEntry(journal, QStringLiteral("fifo")));
        FifoWatchdog watchdog({journal}, std::chrono::seconds(60));
        const auto before = plantedTree(root.path());

        QProcess p;
        startOn(p, program, root.path());
        QVERIFY(p.waitForStarted(10000));
        QVERIFY(settlesInItsEventLoop(p));
        p.terminate();
        const bool ended = p.waitForFinished(10000);
        if (!ended) {
            p.kill();
            p.waitForFinished(15000);
        }
        QVERIFY2(ended, "the program still waits on its message after SIGTERM");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!watchdog.fired());
        QCOMPARE(plantedTree(root.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestPlantedStart)
#include "tst_plantedstart.moc"
