// Crash consistency of an update installation and a program restore: a helper process
// (crashchild.cpp) does the work in a child it forks, which is killed with SIGKILL at chosen
// and at random points; the recovery of the next start must then leave every file of the
// program folder (and the machine settings file outside it) equal by hash to the old set or to
// the new set, with nothing of the work left behind. The next start is also the bookkeeping
// program itself (its real program file, offscreen), ended by the signals of a session's end
// right after its main window shows. The recovery of an interrupted data restore is checked on
// folders laid out as a kill would leave them. A program started while another one's recovery
// is still switching files in waits for it, reading nothing of the folder meanwhile.
#include "testupdatearchive.h"
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "maintenance/databackup.h"
#include "maintenance/programbackup.h"
#include "shell/appcontext.h"
#include "shell/filejournal.h"
#include "platform/scriptedinteraction.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <functional>
#include <memory>
#include <map>

#include <sys/inotify.h>
#include <unistd.h>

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

// The entries in which two trees differ, each with its hash in both ("-": not there).
QString differences(const Tree &a, const Tree &b)
{
    QStringList lines;
    Tree both = a;
    both.insert(b.cbegin(), b.cend());
    for (const auto &[k, v] : both) {
        const auto x = a.find(k), y = b.find(k);
        const QByteArray left = x == a.end() ? QByteArray("-") : x->second.left(8);
        const QByteArray right = y == b.end() ? QByteArray("-") : y->second.left(8);
        if (left != right) lines << k + u' ' + QString::fromLatin1(left) + u' ' + QString::fromLatin1(right);
    }
    return lines.join(u'\n');
}

QString childPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/maintenance_crashchild"); }

QByteArray lineOf(QProcess &p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(30000)) return QByteArray();
    return p.readLine().trimmed();
}

// The names of the files opened in some folders, by any process, from its start to read(); a
// watched folder opened itself is named by its path with a slash after it.
class OpenWatch {
public:
    explicit OpenWatch(const QStringList &folders) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &f : folders)
            if (m_fd >= 0) m_watched.insert(inotify_add_watch(m_fd, QFile::encodeName(f).constData(), IN_OPEN), f);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    QSet<QString> read() const
    {
        QSet<QString> names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                names.insert(e->len > 0 ? QString::fromLocal8Bit(e->name) : m_watched.value(e->wd) + u'/');
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
        return names;
    }

private:
    int m_fd;
    QHash<int, QString> m_watched;
};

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

// The partner names of a company database.
QStringList partnersOf(const QString &databaseFile)
{
    QStringList names;
    mvdata::CompanyDatabase db;
    if (!db.openOrCreate(databaseFile)) return {QStringLiteral("<not open>")};
    {
        QSqlQuery q(db.connection());
        if (q.exec(QStringLiteral("SELECT NEV FROM PartnerTorzs ORDER BY NEV")))
            while (q.next()) names << q.value(0).toString();
    }
    db.close();
    return names;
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
    int m_extraLists = 0;   // further list files in the program backup

    std::unique_ptr<QProcess> m_helper;
    std::function<void()> m_onKill;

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
    // The child's step count when it ran to its end (with success, or with a failure where
    // `failing`), -1 when it was killed, else -2. m_plantedAt: the step at which the child
    // planted the obstacle of a failing swap (0: none).
    int m_plantedAt = 0;
    QByteArray m_lastEnd;   // how the last round ended, as the helper said ("": it said nothing)

    int runChild(int killAt, int externalKillAfter = -1, bool failing = false)
    {
        m_plantedAt = 0;
        m_lastEnd.clear();
        m_helper->write(QByteArray::number(killAt) + '\n');
        qint64 pid = 0;
        int steps = 0;
        int done = -2;
        for (QByteArray line = nextLine(); !line.isEmpty(); line = nextLine()) {
            if (line.startsWith("pid ")) pid = line.mid(4).toLongLong();
            else if (line == "step") ++steps;
            else if (line == "planted") m_plantedAt = steps + 1;   // before the step it is part of
            else if (line.startsWith("done ")) done = line.mid(5).toInt();
            else if (line.startsWith("end ")) {
                m_lastEnd = line;
                return line == "end killed" ? -1 : line == (failing ? "end 1" : "end 0") ? done : -2;
            }
            if (externalKillAfter >= 0 && pid > 0 && steps >= externalKillAfter) {
                ::kill(pid_t(pid), SIGKILL);
                externalKillAfter = -1;
                if (m_onKill) m_onKill();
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

    void startProgram(QProcess &program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIROVAN_DATA_ROOT"), m_root);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The program's per-user files stay in the test's folder.
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("home/run")));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        // Shown widgets are announced on the standard error: the test sees the main window come up.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.accessibility.cache.debug=true"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(MV_PROGRAM), {});
    }

    // Waits for the program's main window, sends `signal` and waits for the program to end by
    // itself (not cut down by the signal; with no company in the folder its status is 2).
    static bool endAfterMainWindow(QProcess &program, int signal)
    {
        if (!program.waitForStarted(10000)) return false;
        QByteArray out;
        while (!out.contains("TKeldorMain(") && program.waitForReadyRead(20000)) out += program.readAll();
        if (!out.contains("TKeldorMain(")) return false;
        ::kill(pid_t(program.processId()), signal);
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
            return false;
        }
        return program.exitStatus() == QProcess::NormalExit;
    }

    // The program adds its version to its settings file when it ends; a settings file holding
    // nothing else is the program's own, not the work's.
    Tree programView(Tree t) const
    {
        const QString key = QStringLiteral("0:MirovanConfig.cfg");
        const auto it = t.find(key);
        if (it == t.end()) return t;
        QList<QByteArray> lines = readTestFile(m_root + QStringLiteral("/MirovanConfig.cfg")).split('\n');
        lines.removeIf([](const QByteArray &l) { return l.startsWith("Verzio=") || l.isEmpty(); });
        if (lines == QList<QByteArray>{"[Alap]"}) t.erase(it);
        else it->second = QCryptographicHash::hash(lines.join('\n'), QCryptographicHash::Sha256).toHex();
        return t;
    }

    // Lays out the old set of the kind of work, starts the helper and runs the work once to
    // its end: the old and the new set as the program sees them, and the count of steps of
    // the work (0 when the uninterrupted run failed).
    int startRounds(bool restore, Tree *oldSet, Tree *newSet)
    {
        if (restore) setUpRestore();
        else setUpUpdate();
        if (QTest::currentTestFailed()) return 0;
        startHelper();
        resetFolders();
        *oldSet = programView(snapshot({m_root, m_machine}));
        const int steps = runChild(0);
        *newSet = programView(snapshot({m_root, m_machine}));
        return *newSet != *oldSet ? std::max(steps, 0) : 0;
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
        for (int i = 0; i < m_extraLists; ++i)
            QVERIFY(writeTestFile(m_root + QStringLiteral("/Listak/lista%1.lst").arg(i, 2, 10, QChar(u'0')), QByteArray(300, char('a' + i % 26))));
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

    // Three companies, Dat001..Dat003, backed up together into m_archive; then the books go on
    // (a partner and a changed note in each company): the data root as it is then is the old
    // set that resetFolders lays out. `mode` is the helper's kind of work.
    QStringList m_companies;

    void setUpThreeCompanies(CompanyFixture &f, const QString &mode)
    {
        QVERIFY2(f.ready(), qPrintable(f.error));
        m_root = QDir::cleanPath(f.root.path());
        m_companies = {QStringLiteral("Dat001"), QStringLiteral("Dat002"), QStringLiteral("Dat003")};
        TDataBackup b([&] {
            TProgramIdentity id;
            id.DataRoot = m_root + u'/';
            return id;
        }());
        b.SingleCompany = false;
        for (int n = 1; n <= 3; ++n) {
            const QString folder = m_root + u'/' + m_companies[n - 1];
            if (n > 1) QVERIFY(CreateCompanyFromTemplate(m_companies[n - 1] + u'/'));
            TCegAdatok data(folder);
            QVERIFY(data.Load());
            data.Rec.Nev = QStringLiteral("Cég %1").arg(n);
            data.Rec.AdoSzam = QStringLiteral("1111111%1111").arg(n);
            QVERIFY(data.Save(TDataChange::CompanyData));
            QVERIFY(writeTestFile(folder + QStringLiteral("/Jegyzetek/allapot.txt"), "mentett"));
            b.BackupList << TCegInfo{data.Rec.Nev, data.Rec.AdoSzam, n, 0};
        }
        m_archive = m_dir.filePath(QStringLiteral("backup/adat.mxs"));
        QCOMPARE(b.BackupData(m_archive), 0);
        for (const QString &folder : std::as_const(m_companies)) {
            QVERIFY(f.open(folder + u'/'));
            QVERIFY(addRow(f.gear.database(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Később"}}));
            f.gear.CloseCompany();
            QVERIFY(writeTestFile(m_root + u'/' + folder + QStringLiteral("/Jegyzetek/allapot.txt"), "kesobbi"));
        }
        const QString oldRoot = m_dir.filePath(QStringLiteral("old-data-root"));
        QDir(oldRoot).removeRecursively();
        QVERIFY(copyTree(m_root, oldRoot));
        m_setUpOld = [this, oldRoot] { copyTree(oldRoot, m_root); };
        m_mode = mode;
    }

    // "old" or "new" when every company is so, else what each is.
    QString companiesState() const
    {
        QStringList each;
        for (const QString &folder : m_companies) {
            const QByteArray note = readTestFile(m_root + u'/' + folder + QStringLiteral("/Jegyzetek/allapot.txt"));
            const QStringList partners = partnersOf(m_root + u'/' + folder + QStringLiteral("/Mirovan.db"));
            if (note == "mentett" && partners.isEmpty()) each << QStringLiteral("new");
            else if (note == "kesobbi" && partners == QStringList{QStringLiteral("Később")}) each << QStringLiteral("old");
            else each << folder + QStringLiteral(" mixed");
        }
        return each.count(each.first()) == 3 ? each.first() : each.join(u',');
    }

    QStringList restoreLeftovers() const
    {
        return QDir(m_root).entryList({QStringLiteral(".Dat*"), QStringLiteral(".adatcsere*")},
                                      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The next start after a kill in a data restore: the recovery, whose report comes back, or
    // the bookkeeping program itself, which shows its message before its main window when the
    // restore was cut short (the end of the session closes the message as the main window).
    void nextStart(bool program, bool cutShort, QString *report, const QString &at)
    {
        if (!program) {
            RecoverInterruptedMaintenance(m_root, report);
            return;
        }
        QProcess next;
        startProgram(next);
        QVERIFY(next.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("TKeldorMain(") && !out.contains("TUserMessageBox(") && next.waitForReadyRead(20000))
            out += next.readAll();
        QVERIFY2(out.contains(cutShort ? "TUserMessageBox(" : "TKeldorMain("), qPrintable(at + QString::fromUtf8(out.right(2000))));
        ::kill(pid_t(next.processId()), SIGTERM);
        QVERIFY2(next.waitForFinished(20000), qPrintable(at));
    }

private slots:
    void initTestCase() { QVERIFY(QFileInfo(childPath()).isExecutable()); }

    void init()
    {
        m_extraLists = 0;
        m_root = m_dir.filePath(QStringLiteral("program"));
        // The user's own settings folder, the one a program restore gives the machine settings
        // back to and the only one outside the data root a recovery acts in: that of the
        // program started next (its configuration folder under the test's home) and of this
        // process's recovery alike.
        m_machine = m_dir.filePath(QStringLiteral("home/config/Mirovan"));
        appContext().machineConfigFolder = m_machine + u'/';
        QDir(m_root).removeRecursively();
        QDir(m_machine).removeRecursively();
    }

    void killedAnywhereLeavesTheOldOrTheNewSet_data()
    {
        QTest::addColumn<bool>("restore");
        // The next start is the bookkeeping program itself, started as soon as the kill is sent
        // (the killed work may not even be reaped yet) and ended the way a user's session ends
        // it, right after its main window shows; else the recovery is called here.
        QTest::addColumn<bool>("program");
        QTest::newRow("update installation") << false << false;
        QTest::newRow("program restore") << true << false;
        QTest::newRow("update installation, the program next") << false << true;
        QTest::newRow("program restore, the program next") << true << true;
    }

    void killedAnywhereLeavesTheOldOrTheNewSet()
    {
        QFETCH(bool, restore);
        QFETCH(bool, program);
        Tree oldSet, newSet;
        const int steps = startRounds(restore, &oldSet, &newSet);
        QVERIFY2(steps > 0, "the uninterrupted run failed");
        const QStringList folders = {m_root, m_machine};

        // Every step once, then random steps, then kills from outside at random moments. A
        // start of the program costs more: every step once and as many kills from outside.
        const int seamRounds = program ? steps : 100;
        const int rounds = program ? 2 * steps : 110;
        const int ends[] = {SIGTERM, SIGHUP, SIGINT};
        QRandomGenerator random(20261215);
        int sawOld = 0, sawNew = 0;
        for (int round = 0; round < rounds; ++round) {
            resetFolders();
            QProcess next;
            const auto startNext = [&] {
                if (program) startProgram(next);
            };
            if (round < seamRounds) {
                const int killAt = round < steps ? round + 1 : 1 + int(random.bounded(steps));
                QCOMPARE(runChild(killAt), -1);
                startNext();
            } else {
                m_onKill = startNext;
                QVERIFY(runChild(0, int(random.bounded(steps + 1))) >= -1);
                m_onKill = nullptr;
                if (program && next.state() == QProcess::NotRunning) startNext();
            }
            // The next start.
            if (program)
                QVERIFY2(endAfterMainWindow(next, ends[round % 3]), qPrintable(QStringLiteral("round %1").arg(round)));
            else
                RecoverInterruptedMaintenance(m_root);
            Tree after = programView(snapshot(folders));
            // The machine settings the program started next saves for itself when it ends: no
            // part of an update, whose sets hold none (a restore's sets hold the restored one).
            const QString machineSettings = QStringLiteral("1:MirovanGepConfig.cfg");
            if (program && !oldSet.count(machineSettings) && !newSet.count(machineSettings)) after.erase(machineSettings);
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

    // Killed while a program restore switched 30 and more files in; then two programs start:
    // the first one's recovery is slowed down (it stops after its first file operation), the
    // second, the bookkeeping program itself, is started meanwhile. The second shows its wait
    // window and opens nothing of the folder but the lock file (reached through the handle of
    // the data root, opened for that) until the first is done; then it comes up on the whole
    // new set.
    void aProgramStartedDuringAnotherOnesRecoveryWaitsForIt()
    {
        m_extraLists = 30;
        Tree oldSet, newSet;
        const int steps = startRounds(true, &oldSet, &newSet);
        QVERIFY2(steps > 0, "the uninterrupted run failed");
        // The first kill after the switch began: the journal says so, every new file is staged.
        int killAt = 1;
        for (; killAt <= steps; ++killAt) {
            resetFolders();
            QCOMPARE(runChild(killAt), -1);
            if (readTestFile(TFileSwitch::JournalName(m_root)).contains("STATE switching")) break;
        }
        QVERIFY(killAt <= steps);
        m_helper->closeWriteChannel();
        QVERIFY(m_helper->waitForFinished(10000));
        const int staged = QDir(m_root + QStringLiteral("/Listak")).entryList({QStringLiteral("*.tmp")}, QDir::Files).size();
        QVERIFY2(staged >= 30, qPrintable(QString::number(staged)));

        QProcess first;
        first.start(childPath(), {QStringLiteral("recover"), m_root, m_machine});
        QVERIFY(first.waitForStarted(10000));
        QCOMPARE(lineOf(first), QByteArray("paused"));
        const Tree atPause = snapshot({m_root, m_machine});
        QStringList folders{m_root, m_machine};
        QDirIterator sub(m_root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (sub.hasNext()) folders << sub.next();
        const OpenWatch opens(folders);
        QVERIFY(opens.ok());

        QProcess second;
        startProgram(second);
        QVERIFY(second.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("name = \"ProgressForm\"") && !out.contains("TKeldorMain(") && second.waitForReadyRead(20000))
            out += second.readAll();
        QVERIFY2(!out.contains("TKeldorMain("), "the main window came up during the other program's recovery");
        QVERIFY2(out.contains("name = \"ProgressForm\""), "no wait window");
        QCOMPARE(opens.read(), (QSet<QString>{m_root + u'/', QStringLiteral(".maintenance.lock")}));
        QCOMPARE(snapshot({m_root, m_machine}), atPause);

        first.write("go\n");
        QCOMPARE(lineOf(first), QByteArray("recovered 1"));
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(endAfterMainWindow(second, SIGTERM));
        QCOMPARE(programView(snapshot({m_root, m_machine})), newSet);
    }

    // A lock file left by a holder that died, naming a process that lives now under the same
    // number and program name (here the recovering process itself, as in a fresh process
    // namespace or after a restart), does not stop the recovery.
    void lockOfADeadHolderWithAReusedNumber()
    {
        QDir().mkpath(m_root);
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Mirovan"), "old program"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Mirovan.tmp"), "staged program"));
        QFile journal(TFileSwitch::JournalName(m_root));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("MIROVAN-FILEJOURNAL 1\nSTATE staging\nREPLACE " + QFile::encodeName(m_root) + "/Mirovan\nEND\n");
        journal.close();
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        QVERIFY(writeTestFile(TMaintenanceLock::FileName(m_root),
                              QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                                  + QFileInfo(exe).fileName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8()
                                  + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n'));
        QVERIFY(RecoverInterruptedMaintenance(m_root));
        QCOMPARE(readTestFile(m_root + QStringLiteral("/Mirovan")), QByteArray("old program"));
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Mirovan")});
    }

    // A restore of three companies killed at each step of its work (and from outside at random
    // moments), each kill followed by the next start (the recovery, or the bookkeeping program
    // itself): every company is as the backup has it, or every one as it was before, never a
    // mix; nothing of the work is left; and the start tells which it did, naming each company.
    void killedInAThreeCompanyRestoreEveryCompanyIsOldOrNew_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("recovery") << false;
        QTest::newRow("the program next") << true;
    }

    void killedInAThreeCompanyRestoreEveryCompanyIsOldOrNew()
    {
        QFETCH(bool, program);
        CompanyFixture f;
        setUpThreeCompanies(f, QStringLiteral("datarestore"));
        if (QTest::currentTestFailed()) return;

        startHelper();
        resetFolders();
        QCOMPARE(companiesState(), QStringLiteral("old"));
        const int steps = runChild(0);
        QVERIFY2(steps > 0, "the uninterrupted restore failed");
        QCOMPARE(companiesState(), QStringLiteral("new"));
        QCOMPARE(restoreLeftovers(), QStringList());

        const int rounds = program ? steps : steps + 30;
        QRandomGenerator random(20261216);
        int sawOld = 0, sawNew = 0, toldDone = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString at = QStringLiteral("round %1: ").arg(round);
            resetFolders();
            if (round < steps) QCOMPARE(runChild(round + 1), -1);
            else QVERIFY(runChild(0, int(random.bounded(steps + 1))) >= -1);
            const bool cutShort = QFileInfo::exists(TFolderSwap::JournalName(m_root));
            QString report;
            nextStart(program, cutShort, &report, at);
            if (QTest::currentTestFailed()) return;
            const QString now = companiesState();
            QVERIFY2(now == u"old" || now == u"new", qPrintable(at + now));
            QVERIFY2(restoreLeftovers().isEmpty(), qPrintable(at + restoreLeftovers().join(u' ')));
            if (!program) {
                // Told whenever the restore had begun, naming every company it moved.
                QCOMPARE(report.isEmpty(), !cutShort);
                if (now == u"new") QVERIFY2(report.isEmpty() || report.contains(QStringLiteral("befejezte")), qPrintable(at + report));
                else QVERIFY2(report.isEmpty() || !report.contains(QStringLiteral("befejezte")), qPrintable(at + report));
                if (report.contains(QStringLiteral("befejezte")) || report.contains(QStringLiteral("visszavonta")))
                    for (const QString &folder : m_companies) QVERIFY2(report.contains(folder), qPrintable(at + report));
                // Killed after the whole swap, before the restore told its result: the last
                // four steps (the journal marked done, then each of the three previous folders
                // removed). The user hears that the restore had finished before the stop.
                const bool afterTheSwap = round < steps && round + 1 > steps - 4;
                if (round < steps) QCOMPARE(report.contains(QStringLiteral("mielőtt leállt")), afterTheSwap);
                if (afterTheSwap) {
                    QCOMPARE(now, QStringLiteral("new"));
                    ++toldDone;
                }
            }
            (now == u"old" ? sawOld : sawNew)++;
        }
        QVERIFY(sawOld > 0);
        QVERIFY(sawNew > 0);
        if (!program) QCOMPARE(toldDone, 4);
        m_helper->closeWriteChannel();
        QVERIFY(m_helper->waitForFinished(10000));
    }

    // A restore of three companies whose third company's swap fails after the first two were
    // swapped in (its restored folder vanishes right after the company was set aside), so the
    // restore undoes the swap; killed at every step from the failure to the end of the undo and
    // at random moments in it. The next start (the recovery, or the bookkeeping program itself)
    // leaves every company as it was: the data root byte for byte as before the restore, with
    // no journal and no work folder, and says that it undid the restore of every company.
    void killedInTheUndoOfAFailingRestoreEveryCompanyIsOld_data() { killedInAThreeCompanyRestoreEveryCompanyIsOldOrNew_data(); }

    void killedInTheUndoOfAFailingRestoreEveryCompanyIsOld()
    {
        QFETCH(bool, program);
        CompanyFixture f;
        setUpThreeCompanies(f, QStringLiteral("datarestore-failing"));
        if (QTest::currentTestFailed()) return;

        startHelper();
        resetFolders();
        const Tree before = programView(snapshot({m_root}));
        QCOMPARE(companiesState(), QStringLiteral("old"));
        // Uninterrupted, the restore fails and undoes itself: nothing of it stays.
        const int steps = runChild(0, -1, true);
        QVERIFY2(steps > 0, qPrintable(QStringLiteral("the failing restore did not end with its failure: %1, %2").arg(steps).arg(QString::fromLatin1(m_lastEnd))));
        QVERIFY2(m_plantedAt > 0 && m_plantedAt < steps, qPrintable(QString::number(m_plantedAt)));
        const int plantedAt = m_plantedAt;
        QCOMPARE(programView(snapshot({m_root})), before);
        QCOMPARE(companiesState(), QStringLiteral("old"));
        // The program writes some files of its own on every start (it opens the last company
        // and keeps its settings): a start over the untouched old set shows which. Those are
        // compared by being there (and the companies by their books, below), the rest by bytes.
        QSet<QString> ownWrites;
        if (program) {
            nextStart(true, false, nullptr, QStringLiteral("a start over the old set: "));
            if (QTest::currentTestFailed()) return;
            const Tree started = programView(snapshot({m_root}));
            for (const auto &[key, hash] : started)
                if (before.count(key) && before.at(key) != hash) ownWrites.insert(key);
            resetFolders();
        }
        const auto comparable = [&](Tree t) {
            for (auto &[key, hash] : t)
                if (ownWrites.contains(key)) hash = "written by the program";
            return t;
        };

        // Killed by itself after a step (killAt) or from outside at a random moment: with the
        // recovery next, at the step at which the third company's swap fails (the first two are
        // in place, the third set aside) and at every step of the undo, then at random moments
        // of it; with the program next (a start costs more), at the failing step, in the middle
        // of the undo and at its last step, then at two random moments.
        const int everyStep = steps - plantedAt + 1;
        QList<int> killAt;
        if (program) killAt = {plantedAt, plantedAt + everyStep / 2, steps};
        else
            for (int step = plantedAt; step <= steps; ++step) killAt << step;
        const int rounds = int(killAt.size()) + (program ? 2 : 8);
        QRandomGenerator random(20261217);
        int told = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString at = QStringLiteral("round %1: ").arg(round);
            resetFolders();
            const bool byItself = round < killAt.size();
            if (byItself) QCOMPARE(runChild(killAt[round], -1, true), -1);
            else QVERIFY(runChild(0, plantedAt + int(random.bounded(everyStep)), true) >= -1);
            const bool cutShort = QFileInfo::exists(TFolderSwap::JournalName(m_root));
            if (byItself) QVERIFY2(cutShort, qPrintable(at + QStringLiteral("killed with no journal left")));
            QString report;
            nextStart(program, cutShort, &report, at);
            if (QTest::currentTestFailed()) return;
            const Tree after = comparable(programView(snapshot({m_root})));
            QVERIFY2(after == comparable(before), qPrintable(at + differences(comparable(before), after)));
            QCOMPARE(companiesState(), QStringLiteral("old"));
            if (!program && cutShort) {
                QVERIFY2(report.contains(QStringLiteral("visszavonta")), qPrintable(at + report));
                for (const QString &folder : m_companies) QVERIFY2(report.contains(folder), qPrintable(at + report));
                ++told;
            }
        }
        if (!program) QVERIFY(told >= everyStep);   // every kill by itself left the journal
        m_helper->closeWriteChannel();
        QVERIFY(m_helper->waitForFinished(10000));
    }

    // Folders of a data restore with no journal left: only the restore's own work folders go
    // (it makes them owner-only, for the running user); a set-aside company folder proves
    // nothing without the journal that recorded it and stays as it is, whether its company
    // folder stands or not, and so does a work folder that others may enter.
    void interruptedDataRestoreIsSettled_data()
    {
        QTest::addColumn<bool>("companyMissing");
        QTest::newRow("company folder missing") << true;
        QTest::newRow("company folder there") << false;
    }

    void interruptedDataRestoreIsSettled()
    {
        QFETCH(bool, companyMissing);
        QDir().mkpath(m_root);
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat001.old-Ab12Cd/ceg.db"), "old data"));
        QVERIFY(QFile::setPermissions(m_root + QStringLiteral("/.Dat001.old-Ab12Cd"), ownerOnly));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat001.restore-Zz9Yy8/ceg.db"), "half extracted"));
        QVERIFY(QFile::setPermissions(m_root + QStringLiteral("/.Dat001.restore-Zz9Yy8"), ownerOnly));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat002.restore-Qq1Ww2/ceg.db"), "open to others"));
        if (!companyMissing) QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat001/ceg.db"), "restored data"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.rejtett/sajat"), "not the restore's"));
        QVERIFY(RecoverInterruptedMaintenance(m_root));
        QCOMPARE(readTestFile(m_root + QStringLiteral("/.Dat001.old-Ab12Cd/ceg.db")), QByteArray("old data"));
        QStringList expected{QStringLiteral(".Dat001.old-Ab12Cd"), QStringLiteral(".Dat002.restore-Qq1Ww2"), QStringLiteral(".rejtett")};
        if (!companyMissing) expected << QStringLiteral("Dat001");
        const QStringList left = QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(left, expected);
    }

    // A swap cut short in which the third company's restored folder is gone (it vanished with
    // the company set aside, or before): the swap cannot be finished, so the next start undoes
    // it; every company keeps its own books and is not counted as restored.
    void aSwapWhoseRestoredFolderIsGoneIsUndone_data()
    {
        QTest::addColumn<bool>("setAside");
        QTest::newRow("gone after its company was set aside") << true;
        QTest::newRow("gone before its company was set aside") << false;
    }

    void aSwapWhoseRestoredFolderIsGoneIsUndone()
    {
        QFETCH(bool, setAside);
        QDir().mkpath(m_root);
        // Company 1 swapped in, company 2 not yet, company 3 at the failing step.
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat001/ceg.db"), "restored 1"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat001.old-Aa11Aa/ceg.db"), "old 1"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat002/ceg.db"), "old 2"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat002.restore-Bb22Bb/ceg.db"), "restored 2"));
        // The restore makes its work folders for itself alone.
        QVERIFY(QFile::setPermissions(m_root + QStringLiteral("/.Dat002.restore-Bb22Bb"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(writeTestFile(m_root + (setAside ? QStringLiteral("/.Dat003.old-Cc33Cc") : QStringLiteral("/Dat003")) + QStringLiteral("/ceg.db"),
                              "old 3"));
        // The journal proves each folder as the restore recorded it: company 3's restored
        // folder by a folder that is gone.
        const QString gone = m_root + QStringLiteral("/.Dat003.restore-Cc33Cc");
        QVERIFY(QDir().mkpath(gone));
        const QByteArray goneProof = entryProofOf(gone);
        QVERIFY(QDir().rmdir(gone));
        auto proof = [&](const QString &name) { return entryProofOf(m_root + u'/' + name); };
        // A restored folder carries the restore's mark, whose token the journal holds.
        auto restored = [&](const QString &name, const QByteArray &token) {
            if (!name.isEmpty()) writeTestFile(m_root + u'/' + name + QStringLiteral("/.visszatoltes.jel"), token);
            return (name.isEmpty() ? goneProof : proof(name)) + '/' + token;
        };
        QVERIFY(writeTestFile(TFolderSwap::JournalName(m_root),
                              "MIROVAN-FOLDERJOURNAL 2\nSTATE switching\n"
                              "SWAP Dat001\t.Dat001.restore-Aa11Aa\t.Dat001.old-Aa11Aa\t" + restored("Dat001", "t1") + '\t'
                                  + proof(".Dat001.old-Aa11Aa") + "\n"
                                  "SWAP Dat002\t.Dat002.restore-Bb22Bb\t.Dat002.old-Bb22Bb\t"
                                  + restored(".Dat002.restore-Bb22Bb", "t2") + '\t' + proof("Dat002") + "\n"
                                  "SWAP Dat003\t.Dat003.restore-Cc33Cc\t.Dat003.old-Cc33Cc\t" + restored({}, "t3") + '\t'
                                  + proof(setAside ? ".Dat003.old-Cc33Cc" : "Dat003") + "\nEND\n"));
        QString report;
        QVERIFY(RecoverInterruptedMaintenance(m_root, &report));
        QVERIFY2(report.contains(QStringLiteral("visszavonta")), qPrintable(report));
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(readTestFile(m_root + QStringLiteral("/Dat00%1/ceg.db").arg(n)), QByteArray("old ") + QByteArray::number(n));
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("Dat001"), QStringLiteral("Dat002"), QStringLiteral("Dat003")}));
    }

    // Killed after the whole set was swapped in, while the previous folders were removed and
    // before the restore told its result: the next start removes what is left of them and says
    // that the restore had finished, naming the companies, which keep the restored data.
    void aDoneSwapIsToldAndItsPreviousFoldersGo()
    {
        QDir().mkpath(m_root);
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat001/ceg.db"), "restored 1"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat002/ceg.db"), "restored 2"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat002.old-Bb22Bb/ceg.db"), "old 2"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat003/ceg.db"), "restored 3, a new company"));
        // Company 1's previous folder was removed already: the journal proves it by a folder
        // that is gone.
        const QString gone = m_root + QStringLiteral("/.Dat001.old-Aa11Aa");
        QVERIFY(QDir().mkpath(gone));
        const QByteArray goneProof = entryProofOf(gone);
        QVERIFY(QDir().rmdir(gone));
        auto proof = [&](const QString &name) { return entryProofOf(m_root + u'/' + name); };
        QVERIFY(writeTestFile(TFolderSwap::JournalName(m_root),
                              "MIROVAN-FOLDERJOURNAL 2\nSTATE done\n"
                              "SWAP Dat001\t.Dat001.restore-Aa11Aa\t.Dat001.old-Aa11Aa\t" + proof("Dat001") + "/t1\t" + goneProof
                                  + "\nSWAP Dat002\t.Dat002.restore-Bb22Bb\t.Dat002.old-Bb22Bb\t" + proof("Dat002") + "/t2\t"
                                  + proof(".Dat002.old-Bb22Bb") + "\nSWAP Dat003\t.Dat003.restore-Cc33Cc\t\t" + proof("Dat003")
                                  + "/t3\t\nEND\n"));
        mv::ScriptedInteraction answers;
        QString report;
        QVERIFY(RecoverInterruptedMaintenance(m_root, &report));
        QVERIFY(answers.messages.isEmpty());
        QVERIFY2(report.contains(QStringLiteral("befejezte, mielőtt leállt")) && report.contains(QStringLiteral("Dat001, Dat002, Dat003")),
                 qPrintable(report));
        QCOMPARE(readTestFile(m_root + QStringLiteral("/Dat002/ceg.db")), QByteArray("restored 2"));
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("Dat001"), QStringLiteral("Dat002"), QStringLiteral("Dat003")}));
        // Nothing is left to say at the start after.
        QVERIFY(!RecoverInterruptedMaintenance(m_root, &report));
        QCOMPARE(report, QString());
    }

    // The journal of a folder swap names folders of the data root and of their own company
    // only: one that names anything else is not followed, whatever the folders hold; it is said
    // (9007 naming it) and left.
    void aFolderJournalNamingOtherFoldersIsNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("outside the data root") << QByteArray("SWAP Dat001\t../kint\t.Dat001.old-Ab12Cd");
        QTest::newRow("another company's folder") << QByteArray("SWAP Dat001\tDat002\t.Dat001.old-Ab12Cd");
        QTest::newRow("not a company folder") << QByteArray("SWAP Alap\t.Alap.restore-Zz9Yy8\t");
    }

    void aFolderJournalNamingOtherFoldersIsNotFollowed()
    {
        QFETCH(QByteArray, entry);
        QDir().mkpath(m_root);
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat001/ceg.db"), "company one"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Dat002/ceg.db"), "company two"));
        QVERIFY(writeTestFile(m_root + QStringLiteral("/Alap/ceg.db"), "template"));
        QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("kint/ceg.db")), "not the program's"));
        QVERIFY(writeTestFile(TFolderSwap::JournalName(m_root), "MIROVAN-FOLDERJOURNAL 1\nSTATE switching\n" + entry + "\nEND\n"));
        const Tree before = snapshot({m_root, m_dir.filePath(QStringLiteral("kint"))});
        mv::ScriptedInteraction answers;
        QString report;
        RecoverInterruptedMaintenance(m_root, &report);
        QCOMPARE(report, QString());
        QCOMPARE(answers.messageNumbers(), QList<int>{9007});
        QVERIFY(answers.messages.first().text.contains(TFolderSwap::JournalName(m_root)));
        QCOMPARE(snapshot({m_root, m_dir.filePath(QStringLiteral("kint"))}), before);
        QDir(m_dir.filePath(QStringLiteral("kint"))).removeRecursively();
    }

    void recoveryWaitsWhileAnotherWorkHoldsTheLock()
    {
        QDir().mkpath(m_root);
        QVERIFY(writeTestFile(m_root + QStringLiteral("/.Dat002.restore-Ab12Cd/ceg.db"), "being extracted"));
        QVERIFY(QFile::setPermissions(m_root + QStringLiteral("/.Dat002.restore-Ab12Cd"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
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
