// The update and both restores over a data root that refuses them, run by a helper process
// (quorvelchild.cpp) with a preloaded shim (diskshim.cpp), since the tests run as root, whom
// permissions refuse nothing, and no real disk can be filled: a read-only data root, the
// maintenance lock held by another process, a disk that fills while a restore extracts. Each
// says what is true, naming the folder or the file, and leaves the data root as it was.
#include "maintenance/databackup.h"
#include "maintenance/mediastream.h"
#include "maintenance/programbackup.h"
#include "maintenance/startup.h"
#include "maintenance/wizardlogic.h"
#include "shell/filejournal.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "companyfixture.h"
#include "releasekey.h"
#include "testfiles.h"
#include "testupdatearchive.h"

namespace {

QString helperPath(const QString &name) { return QCoreApplication::applicationDirPath() + u'/' + name; }

// What the helper said: the messages shown, in order, and its result (0: done).
struct ChildRun {
    bool finished = false;
    QStringList messages;
    int result = -99;
    QString output;
};

// Runs the helper with the shim's settings; a helper that hangs is killed after a bound.
ChildRun runChild(const QStringList &args, const QMap<QString, QString> &shim)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), helperPath(QStringLiteral("maintenance_diskshim.so")));
    for (auto it = shim.constBegin(); it != shim.constEnd(); ++it) env.insert(it.key(), it.value());
    // A sanitized helper takes the shim ahead of its runtime.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
    p.setProcessEnvironment(env);
    p.start(helperPath(QStringLiteral("maintenance_quorvelchild")), args);
    ChildRun run;
    if (!p.waitForStarted(10000)) return run;
    run.finished = p.waitForFinished(60000);
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.output = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    for (const QString &line : run.output.split(u'\n')) {
        if (line.startsWith(QStringLiteral("message "))) run.messages << line.mid(8);
        if (line.startsWith(QStringLiteral("result "))) run.result = line.mid(7).toInt();
    }
    return run;
}

// The paths of two trees that differ (added, removed or changed), for the failure message.
QStringList treeDifferences(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList d;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (!after.contains(it.key())) d << u'-' + it.key();
        else if (after.value(it.key()) != it.value()) d << u'~' + it.key();
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (!before.contains(it.key())) d << u'+' + it.key();
    return d;
}

} // namespace

class TestRefusedRoot : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;
    std::unique_ptr<QTemporaryDir> m_outside;   // archives, the update's temp and machine folders
    QString m_root;                             // the data root, canonical, without a trailing '/'
    QMultiMap<QString, qint64> m_sizes;         // the files backed up, by file name, at backup time
    qint64 m_companySize = 0;                   // the company's database (Dat001) at backup time

    // Notes the size of every file under `folder`.
    void noteSizes(const QString &folder)
    {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            m_sizes.insert(fi.fileName(), fi.size());
        }
        m_companySize = QFileInfo(m_root + QStringLiteral("/Dat001/Mirovan.db")).size();
    }

    QString outside(const QString &rel) const { return m_outside->filePath(rel); }

    // The arguments of the helper for `op`, its archive made and in place: the update signed
    // with a key of the test's own; a data backup of the company "Alfa Kft." (Dat001), changed
    // since; a program backup, the program changed since.
    QStringList prepare(const QString &op)
    {
        const QString root = m_root + u'/';
        // The utility's start makes its backup folder ("Mentes") in the data root, before any
        // operation is chosen: made here, the rows see only what the operation does.
        const TUtilityStart start = PrepareUtilityStart({QStringLiteral("P1"), QStringLiteral("2")}, root);
        if (!start.ok) return {};
        if (op == u"update") {
            const TestReleaseKey releaseKey;
            const QString file = outside(QStringLiteral("uj.ams"));
            if (!writeTestFile(file, updateArchive(QStringLiteral("1.9.7.1"), false)) || !releaseKey.signFile(file)) return {};
            QDir().mkpath(outside(QStringLiteral("tmp")));
            return {op, root, file, outside(QStringLiteral("tmp")), QString::fromLatin1(releaseKey.publicKey.toHex())};
        }
        if (op == u"datarestore") {
            TDataBackup backup(ProgramIdentityOf(start));
            backup.BackupList = {TCegInfo{QStringLiteral("Alfa Kft."), QStringLiteral("12345678112"), 1, 0}};
            const QString file = outside(QStringLiteral("adat.mxs"));
            if (backup.BackupData(file) != 0) return {};
            noteSizes(root + QStringLiteral("Dat001"));
            if (!writeTestFile(root + QStringLiteral("Dat001/Jegyzetek/allapot.txt"), "kesobbi")) return {};
            return {op, root, file};
        }
        TProgramIdentity id = ProgramIdentityOf(start);
        id.MachineFolder = outside(QStringLiteral("gep/"));
        QDir().mkpath(id.MachineFolder);
        const QString file = outside(QStringLiteral("prg.mxs"));
        noteSizes(m_root);
        if (TProgramBackup(id).BackupProgram(file) != 0 || !writeTestFile(root + QStringLiteral("Mirovan"), "changed")) return {};
        return {op, root, file, id.MachineFolder};
    }

private slots:
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        m_outside = std::make_unique<QTemporaryDir>();
        QVERIFY(m_outside->isValid());
        // The shim compares the paths the system reports, which are canonical.
        m_root = QFileInfo(m_env->root.path()).canonicalFilePath();
        QVERIFY(!m_root.isEmpty());
        const QString root = m_root + u'/';
        QVERIFY(writeTestFile(root + QStringLiteral("MirovanConfig.cfg"), "[Alap]\nVerzio=1.9.6.99\nUtolso=1\n"));
        QVERIFY(writeTestFile(root + QStringLiteral("Mirovan"), "program"));
        QVERIFY(writeTestFile(root + QStringLiteral("Dat001/CegAdatok.cfg"), "[AlapAdat]\nNev=Alfa Kft.\n[Szamok]\nAdoSzam=12345678112\n"));
        QVERIFY(writeTestFile(root + QStringLiteral("Dat001/Jegyzetek/allapot.txt"), "mentett"));
        m_sizes.clear();
        m_companySize = 0;
    }
    void cleanup()
    {
        m_env.reset();
        m_outside.reset();
    }

    // A data root this user may not write, or whose maintenance lock another process holds:
    // the update and both restores say which, never that the archive is damaged or (for the
    // folder) that another operation is under way, and change nothing.
    void refusedByTheDataRoot_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("held");   // false: the data root is read-only
        for (const char *op : {"update", "datarestore", "programrestore"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, read-only").arg(op))) << QString::fromLatin1(op) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, lock held").arg(op))) << QString::fromLatin1(op) << true;
        }
    }
    void refusedByTheDataRoot()
    {
        QFETCH(QString, op); QFETCH(bool, held);
        const QStringList args = prepare(op);
        QVERIFY(!args.isEmpty());
        const auto before = fileTree(m_root);
        // Held through an open file of this process: for the helper, another process.
        std::unique_ptr<TMaintenanceLock> other;
        if (held) {
            other = std::make_unique<TMaintenanceLock>(m_root);
            QVERIFY(other->locked());
        }
        const ChildRun run = runChild(args, held ? QMap<QString, QString>{}
                                                 : QMap<QString, QString>{{QStringLiteral("MV_SHIM_READONLY"), m_root}});
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY2(run.result != 0 && run.result != -99, qPrintable(run.output));
        // One message, and it says what stopped the work.
        QCOMPARE(run.messages.size(), 1);
        const QString said = run.messages.first();
        const QString why = held ? QStringLiteral("A karbantartási zárat egy másik folyamat tartja: %1/.maintenance.lock").arg(m_root)
                                 : QStringLiteral("Nincs írási joga a(z) %1 könyvtárhoz").arg(m_root);
        QVERIFY2(said.contains(why), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("megsérült")), qPrintable(said));
        QCOMPARE(said.contains(QStringLiteral("Egy másik karbantartási művelet")), held);
        if (op == u"update") QVERIFY2(said.startsWith(QStringLiteral("A frissítés nem lehetséges: ")), qPrintable(said));
        else QVERIFY2(said.startsWith(QStringLiteral("A visszatöltés során hiba történt (")), qPrintable(said));
        other.reset();
        const auto after = fileTree(m_root);
        QVERIFY2(before == after, qPrintable(treeDifferences(before, after).join(u' ')));
    }

    // A disk that fills while a restore writes its files (a company into its work folder, the
    // program's files beside their targets): the message says that the disk is full, in which
    // folder, which file (by its own name) and how many bytes it needs (its size when the backup
    // was made); the data root stays as it was, with no work folder or staged file left.
    void fullDiskDuringARestore_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("data restore") << "datarestore";
        QTest::newRow("program restore") << "programrestore";
    }
    void fullDiskDuringARestore()
    {
        QFETCH(QString, op);
        const QStringList args = prepare(op);
        QVERIFY(!args.isEmpty());
        const auto before = fileTree(m_root);
        // 20,000 bytes: the lock's owner line and the journal fit, the files restored (a
        // company database alone is larger) do not.
        // (The company's own database by its path: the root holds databases of the same name in
        // other folders, and which of them a listing gives last is the file system's order.)
        QVERIFY2(m_companySize > 20000, qPrintable(QString::number(m_companySize)));
        const ChildRun run = runChild(args, {{QStringLiteral("MV_SHIM_FULL"), m_root}, {QStringLiteral("MV_SHIM_ROOM"), QStringLiteral("20000")}});
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY2(run.result != 0 && run.result != -99, qPrintable(run.output));
        QCOMPARE(run.messages.size(), 1);
        const QString said = run.messages.first();
        static const QRegularExpression full(
            QStringLiteral("Betelt a lemez: (\\S+) \\(a\\(z\\) (\\S+) kibontásához (\\d+) bájt kell, szabad: (\\d+) bájt\\)"));
        const QRegularExpressionMatch m = full.match(said);
        QVERIFY2(m.hasMatch(), qPrintable(said));
        // The folder the file was being written into: for a company the work folder beside
        // its folder, for the program the folder of the file itself.
        const QString folder = m.captured(1);
        QVERIFY2(op == u"datarestore" ? folder.startsWith(m_root + QStringLiteral("/.Dat001.restore-"))
                                      : folder == m_root || folder.startsWith(m_root + u'/'),
                 qPrintable(said));
        // The room needed is the file's size when it was backed up.
        QVERIFY2(m_sizes.values(m.captured(2)).contains(m.captured(3).toLongLong()), qPrintable(said));
        QVERIFY(m.captured(4).toLongLong() < 20000);
        const auto after = fileTree(m_root);
        QVERIFY2(before == after, qPrintable(treeDifferences(before, after).join(u' ')));
    }

    // A small file is held in a buffer and written out only when it is taken in: a disk that
    // fills then must still fail the extraction, never leave the file short under its name.
    void smallFileOnAFullDisk()
    {
        const QString archive = outside(QStringLiteral("kicsi.mxs"));
        {
            TMediaStream ms;
            ms.setFileName(archive);
            ms.Open();
            QVERIFY(ms.Active());
            QByteArray plain(100, 'k');
            QBuffer source(&plain);
            source.open(QIODevice::ReadOnly);
            QVERIFY(ms.AddStream(&source, mxs::KindZlib, QStringLiteral("Jegyzetek\\kicsi.txt"), 6, QStringLiteral(".txt")));
            ms.Close();
            QCOMPARE(ms.ErrorCode(), 0);
        }
        QVERIFY(QDir().mkpath(outside(QStringLiteral("ki"))));
        const QString target = QFileInfo(outside(QStringLiteral("ki"))).canonicalFilePath();
        // Room for 10 of its 100 bytes.
        const ChildRun run = runChild({QStringLiteral("extract"), target, archive},
                                      {{QStringLiteral("MV_SHIM_FULL"), target}, {QStringLiteral("MV_SHIM_ROOM"), QStringLiteral("10")}});
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY2(run.result != 0 && run.result != -99, qPrintable(run.output));
        QCOMPARE(run.messages.size(), 1);
        const QString said = run.messages.first();
        QVERIFY2(said.contains(QStringLiteral("Betelt a lemez: %1/Jegyzetek (a(z) kicsi.txt kibontásához 100 bájt kell, szabad: 0 bájt)").arg(target)),
                 qPrintable(said));
        QVERIFY2(!QFileInfo::exists(target + QStringLiteral("/Jegyzetek/kicsi.txt")), qPrintable(said));
    }

    // A settings file saved onto a full disk: the save fails and the file keeps what it held,
    // never taken in empty or cut.
    void settingsOnAFullDisk()
    {
        const QString folder = m_root + QStringLiteral("/Dat001");
        const QString file = folder + QStringLiteral("/CegAdatok.cfg");
        // About 2,000 bytes: more than the room, less than a write buffer, so the bytes go to
        // the disk only when the file is taken in. The room takes the file's lock (a line or
        // two), not the file.
        const QByteArray held = "[AlapAdat]\nNev=Alfa Kft.\n[Megjegyzes]\nSzoveg=" + QByteArray(2000, 'x') + '\n';
        QVERIFY(writeTestFile(file, held));
        const ChildRun run = runChild({QStringLiteral("inisave"), folder, file},
                                      {{QStringLiteral("MV_SHIM_FULL"), folder}, {QStringLiteral("MV_SHIM_ROOM"), QStringLiteral("1000")}});
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY2(run.result != 0 && run.result != -99, qPrintable(run.output));
        QCOMPARE(run.messages.size(), 1);
        QCOMPARE(readTestFile(file), held);
    }
};

QTEST_GUILESS_MAIN(TestRefusedRoot)
#include "tst_refusedroot.moc"
