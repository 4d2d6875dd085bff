// Crash consistency of an update installation and a program restore: a helper process
// (crashchild.cpp) does the work in a child it forks, which is killed with SIGKILL at chosen
// and at random points; the recovery of the next start must then leave every file of the
// program folder (and the machine settings file outside it) equal by hash to the old set or to
// the new set, with nothing of the work left behind. The recovery of an interrupted data restore is checked on folders laid
// out as a kill would leave them.
#include "testupdatearchive.h"
#include "maintenance/programbackup.h"
#include "shell/filejournal.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <functional>
#include <memory>
#include <map>

namespace {

using Tree = std::map<QString, QByteArray>;   // relative path -> content hash ("dir" for folders)

// Everything under the folders, hidden files and empty folders included.
Tree snapshot(const QStringList &folders)
{
    Tree t;
    for (int i = 0; i < folders.size(); ++i) {
        const QString root = QDir(folders[i]).absolutePath();
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString key = QString::number(i) + u':' + path.mid(root.size() + 1);
            t[key] = it.fileInfo().isDir() ? QByteArray("dir")
                                           : QCryptographicHash::hash(readTestFile(path), QCryptographicHash::Sha256).toHex();
        }
    }
    return t;
}

QString describe(const Tree &t)
{
    QStringList lines;
    for (const auto &[k, v] : t) lines << k + u' ' + QString::fromLatin1(v.left(8));
    return lines.join(u'\n');
}

QString childPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/maintenance_crashchild"); }

QByteArray updateArchiveBytes()
{
    return amsTestVolume(amsTestHeader(1),
                         amsInfoSection(QStringLiteral("2.0.0.1"))
                             << amsMarker(2, ".") << amsFile(2, "Mirovan", QByteArray(5000, 'N'))
                             << amsFile(2, "Quorvel", QByteArray(700, 'Q')) << amsMarker(3, "Listak")
                             << amsFile(3, "Lista1.lst", QByteArray(900, 'L')) << amsFile(3, "Lista2.lst", QByteArray(800, 'M'))
                             << amsMarker(4, "Dat000K") << amsFile(4, "kozos.txt", "uj kozos") << amsMarker(5, "Uj")
                             << amsFile(5, "uj.txt", "uj mappa"))
        .bytes;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    // A kill needs no disk sync to be survived, so the folders lie in memory where the
    // machine has such a folder: the hundreds of rounds then cost no disk syncs.
    QTemporaryDir m_dir{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                            ? QStringLiteral("/dev/shm/mirovan-crash-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/mirovan-crash-XXXXXX")};
    QString m_archive;
    QString m_root;
    QString m_machine;
    std::function<void()> m_setUpOld;   // lays out the old set
    QString m_mode;

    std::unique_ptr<QProcess> m_helper;

    void startHelper()
    {
        m_helper = std::make_unique<QProcess>();
        // The reader's private folders go into the test's folder too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        m_helper->setProcessEnvironment(env);
        QStringList args{m_mode, m_root, m_archive};
        if (m_mode == u"restore") args << m_machine;
        m_helper->start(childPath(), args);
        QVERIFY(m_helper->waitForStarted(10000));
    }

    QByteArray nextLine()
    {
        while (!m_helper->canReadLine())
            if (!m_helper->waitForReadyRead(30000)) return QByteArray();
        return m_helper->readLine().trimmed();
    }

    // One round of the helper; `killAt` > 0 makes its child kill itself after that step,
    // `externalKillAfter` >= 0 has it killed from here once that many steps were reported.
    // The child's step count when it ran to its end, -1 when it was killed, else -2.
    int runChild(int killAt, int externalKillAfter = -1)
    {
        m_helper->write(QByteArray::number(killAt) + '\n');
        qint64 pid = 0;
        int steps = 0;
        int done = -2;
        for (QByteArray line = nextLine(); !line.isEmpty(); line = nextLine()) {
            if (line.startsWith("pid ")) pid = line.mid(4).toLongLong();
            else if (line == "step") ++steps;
            else if (line.startsWith("done ")) done = line.mid(5).toInt();
            else if (line.startsWith("end ")) return line == "end killed" ? -1 : line == "end 0" ? done : -2;
            if (externalKillAfter >= 0 && pid > 0 && steps >= externalKillAfter) {
                ::kill(pid_t(pid), SIGKILL);
                externalKillAfter = -1;
            }
        }
        return -2;
    }

    void resetFolders()
    {
        QDir(m_root).removeRecursively();
        QDir(m_machine).removeRecursively();
        QDir().mkpath(m_root);
        QDir().mkpath(m_machine);
        m_setUpOld();
    }

    void setUpUpdate()
    {
        m_mode = QStringLiteral("update");
        m_archive = m_dir.filePath(QStringLiteral("update.ams"));
        QVERIFY(writeTestFile(m_archive, updateArchiveBytes()));
        m_setUpOld = [this] {
            writeTestFile(m_root + QStringLiteral("/Mirovan"), "old program");
            writeTestFile(m_root + QStringLiteral("/Quorvel"), "old utility");
            writeTestFile(m_root + QStringLiteral("/Listak/Lista1.lst"), "old list 1");
            writeTestFile(m_root + QStringLiteral("/Listak/Lista2.lst"), "old list 2");
            writeTestFile(m_root + QStringLiteral("/Dat000K/kozos.txt"), "old common");
            writeTestFile(m_root + QStringLiteral("/sajat.txt"), "the user's own file");
        };
    }

    void setUpRestore()
    {
        m_mode = QStringLiteral("restore");
        m_archive = m_dir.filePath(QStringLiteral("backup/prg.mxs"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("backup")));
        // The backup is made of the new set.
        QDir().mkpath(m_root);
        QDir().mkpath(m_machine);
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Mirovan"), QByteArray(4000, 'P')));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/MirovanConfig.cfg"), "[Alap]\nUtolso=2\n"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Listak/egy.lst"), "saved list"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Listak/ketto.lst"), "saved list 2"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Levelek/level.rtf"), "saved letter"));
        QVERIFY(writeTestFile(m_machine + QStringLiteral("/MirovanGepConfig.cfg"), "[Alap]\nUtolsoCeg=2\n"));
        TProgramIdentity id;
        id.DataRoot = m_root + u'/';
        id.MachineFolder = m_machine + u'/';
        QCOMPARE(TProgramBackup(id).BackupProgram(m_archive), 0);
        m_setUpOld = [this] {
            writeTestFile(m_root + QStringLiteral("/Mirovan"), "old program");
            writeTestFile(m_root + QStringLiteral("/MirovanConfig.cfg"), "[Alap]\nUtolso=1\n");
            writeTestFile(m_root + QStringLiteral("/Listak/egy.lst"), "old list");
            writeTestFile(m_root + QStringLiteral("/sajat.txt"), "the user's own file");
            writeTestFile(m_machine + QStringLiteral("/MirovanGepConfig.cfg"), "[Alap]\nUtolsoCeg=1\n");
        };
    }

private slots:
    void initTestCase() { QVERIFY(QFileInfo(childPath()).isExecutable()); }

    void init()
    {
        m_root = m_dir.filePath(QStringLiteral("program"));
        m_machine = m_dir.filePath(QStringLiteral("machine"));
        QDir(m_root).removeRecursively();
        QDir(m_machine).removeRecursively();
    }

    void killedAnywhereLeavesTheOldOrTheNewSet_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("update installation") << false;
        QTest::newRow("program restore") << true;
    }

    void killedAnywhereLeavesTheOldOrTheNewSet()
    {
        QFETCH(bool, restore);
        if (restore) setUpRestore();
        else setUpUpdate();
        if (QTest::currentTestFailed()) return;
        const QStringList folders = {m_root, m_machine};

        startHelper();
        resetFolders();
        const Tree oldSet = snapshot(folders);
        const int steps = runChild(0);
        QVERIFY2(steps > 0, "the uninterrupted run failed");
        const Tree newSet = snapshot(folders);
        QVERIFY(newSet != oldSet);

        // Every step once, then random steps, then kills from outside at random moments.
        QRandomGenerator random(20261215);
        int sawOld = 0, sawNew = 0;
        for (int round = 0; round < 110; ++round) {
            resetFolders();
            if (round < 100) {
                const int killAt = round < steps ? round + 1 : 1 + int(random.bounded(steps));
                QCOMPARE(runChild(killAt), -1);
            } else {
                QVERIFY(runChild(0, int(random.bounded(steps + 1))) >= -1);
            }
            // The next start.
            RecoverInterruptedMaintenance(m_root);
            const Tree after = snapshot(folders);
            QVERIFY2(after == oldSet || after == newSet,
                     qPrintable(QStringLiteral("round %1:\n%2").arg(round).arg(describe(after))));
            (after == oldSet ? sawOld : sawNew)++;
        }
        // Both ends were reached: early kills keep the old set, late ones finish the new.
        QVERIFY(sawOld > 0);
        QVERIFY(sawNew > 0);
        m_helper->closeWriteChannel();
        QVERIFY(m_helper->waitForFinished(10000));
    }

    void interruptedDataRestoreIsSettled_data()
    {
        QTest::addColumn<bool>("companyMissing");
        QTest::addColumn<QByteArray>("expected");
        // Killed between setting the company aside and moving the restored one in: the
        // previous folder comes back.
        QTest::newRow("between the renames") << true << QByteArray("old data");
        // Killed after the swap, before the previous folder was removed: the restored stays.
        QTest::newRow("after the swap") << false << QByteArray("restored data");
    }

    void interruptedDataRestoreIsSettled()
    {
        QFETCH(bool, companyMissing);
        QFETCH(QByteArray, expected);
        QDir().mkpath(m_root);
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat001.old-Ab12Cd/ceg.db"), "old data"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat001.restore-Zz9Yy8/ceg.db"), "half extracted"));
        if (!companyMissing) QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat001/ceg.db"), "restored data"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.rejtett/sajat"), "not the restore's"));
        QVERIFY(RecoverInterruptedMaintenance(m_root));
        QCOMPARE(readTestFile(m_root + QStringLiteral("/Dat001/ceg.db")), expected);
        const QStringList left = QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(left, (QStringList{QStringLiteral(".rejtett"), QStringLiteral("Dat001")}));
    }

    void recoveryWaitsWhileAnotherWorkHoldsTheLock()
    {
        QDir().mkpath(m_root);
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat002.restore-Ab12Cd/ceg.db"), "being extracted"));
        {
            TMaintenanceLock busy(m_root);
            QVERIFY(busy.locked());
            QVERIFY(!RecoverInterruptedMaintenance(m_root));
            QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/.Dat002.restore-Ab12Cd/ceg.db")));
        }
        QVERIFY(RecoverInterruptedMaintenance(m_root));
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/.Dat002.restore-Ab12Cd")));
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
