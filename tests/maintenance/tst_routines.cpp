// Routines of the maintenance utility: backup file names, accent folding, work folders and the
// targets of archive entry names.
#include "maintenance/routines.h"
#include "plantedbounds.h"
#include "testfiles.h"

#include "platform/userfile.h"
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>

// Qt Test runs each private slot as a test. A slot whose name ends in _data only fills rows; the
// slot without that ending then runs once per row and reads the columns with QFETCH, so column
// names and types must match in both. The sweep of left-over work folders gets nothing but a name,
// so the tests that call it each use a name of their own.
class TestRoutines : public QObject {
    Q_OBJECT

private slots:
    // A folder from the user or a setting: trimmed, one slash at its end, the root kept.
    void typedFolder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed, slash added") << QStringLiteral("  /data/mentes ") << QStringLiteral("/data/mentes/");
        QTest::newRow("slashes at the end made one") << QStringLiteral("/data/mentes///") << QStringLiteral("/data/mentes/");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("root typed twice") << QStringLiteral("//") << QStringLiteral("/");
        // Blank input must give an empty text, not "/": adding the final slash without checking
        // for this would turn a setting left blank into the root folder.
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
    }

    void typedFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TypedFolder(text), expected);
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        // Mode 0 keeps accented letters, 1 drops them, 2 turns them into their base letters, and 3
        // returns the text merely trimmed.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        const QString firm = QStringLiteral("Kovács és Társa Kft.");
        QTest::newRow("folded with stamps") << firm << true << true << 2 << QStringLiteral("KovacsesTarsaKft_20050307_1405");
        QTest::newRow("accents dropped") << firm << true << true << 1 << QStringLiteral("KovcssTrsaKft_20050307_1405");
        QTest::newRow("accents kept") << QStringLiteral("ŐRSÉG Bt") << false << false << 0 << QStringLiteral("ŐRSÉGBt");
        QTest::newRow("accents folded") << QStringLiteral("ŐRSÉG Bt") << false << false << 2 << QStringLiteral("ORSEGBt");
        // Mode 3 removes the outer blanks but keeps the slash and the inner blank, so its result
        // can still contain a folder part.
        QTest::newRow("as it is") << QStringLiteral("  a/b c.txt ") << false << false << 3 << QStringLiteral("a/b c.txt");
        // The underscore belongs to the stamp and is not a separator between two filled parts, so
        // an empty name still gives "_20050307".
        QTest::newRow("empty with date") << QString() << true << false << 2 << QStringLiteral("_20050307");
        // Dots, both kinds of slash and the colon all go, which leaves "xyz" with no step to a
        // parent folder.
        QTest::newRow("path characters dropped") << QStringLiteral("../x\\y:z") << false << false << 2 << QStringLiteral("xyz");
    }

    void safeFileName()
    {
        QFETCH(QString, text);
        QFETCH(bool, date);
        QFETCH(bool, time);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        // A fixed moment makes the stamps predictable. Month, day and minute are padded to two
        // digits, and the seconds are cut, not rounded: 14:05:59 gives 1405, not 1406.
        const QDateTime at(QDate(2005, 3, 7), QTime(14, 5, 59));
        QCOMPARE(MakeSafeFileName(text, date, time, mode, at), expected);
    }

    void foldsOnlyTheHungarianAccents()
    {
        const QString accented = QStringLiteral("ÁÉÍÓŐÖÚŰÜáéíóőöúűü");
        QString folded;
        // Folding works on one character at a time and replaces it by exactly one, so the 18
        // accented letters give 18 plain ones in the same order.
        for (QChar c : accented) folded += FoldHungarianAccent(c);
        QCOMPARE(folded, QStringLiteral("AEIOOOUUUaeiooouuu"));
        // The umlaut a is not a Hungarian letter, so it comes back unchanged, just like a plain x.
        QCOMPARE(FoldHungarianAccent(u'ä'), QChar(u'ä'));
        QCOMPARE(FoldHungarianAccent(u'x'), QChar(u'x'));
    }

    void removeFolderFilesKeepsAFolderWithASubfolder()
    {
        QTemporaryDir dir;
        const QString flat = dir.path() + QStringLiteral("/flat");
        const QString nested = dir.path() + QStringLiteral("/nested");
        QVERIFY(writeTestFile(flat + QStringLiteral("/a.txt"), "a"));
        QVERIFY(writeTestFile(nested + QStringLiteral("/b.txt"), "b"));
        QVERIFY(writeTestFile(nested + QStringLiteral("/sub/c.txt"), "c"));
        QVERIFY(RemoveFolderFiles(flat));
        QVERIFY(!QFileInfo::exists(flat));
        // False here means that the folder is still there, not that nothing happened: b.txt
        // directly inside is deleted, while the subfolder and its file stay.
        QVERIFY(!RemoveFolderFiles(nested));
        QVERIFY(!QFileInfo::exists(nested + QStringLiteral("/b.txt")));
        QVERIFY(QFileInfo::exists(nested + QStringLiteral("/sub/c.txt")));
        // An empty path and the root are refused outright. Qt's QDir, for one, takes an empty path
        // as the current folder.
        QVERIFY(!RemoveFolderFiles(QString()));
        QVERIFY(!RemoveFolderFiles(QStringLiteral("/")));
    }

    void workFolderIsPrivate()
    {
        const QString a = CreateTempWorkFolder(QStringLiteral("TolvarQuorvelTemp"));
        const QString b = CreateTempWorkFolder(QStringLiteral("TolvarQuorvelTemp"));
        // The slash at the end is part of the contract, as callers append file names directly to
        // the result.
        QVERIFY(!a.isEmpty() && a.endsWith(u'/'));
        QVERIFY(a != b);
        // The mask leaves just the read bits of group and others, and the comparison with an empty
        // set demands that both are off.
        QCOMPARE(QFileInfo(a).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        QVERIFY(QDir(a).removeRecursively() && QDir(b).removeRecursively());
    }

    // Work folders a killed run left behind go at the next start; those in use stay.
    void staleWorkFoldersAreRemoved()
    {
        const QString name = QStringLiteral("TolvarQuorvelTesztMaradek");
        // Three folders of the same name cover the cases: one aged without a lock, one new without
        // a lock, and one whose lock is held during the sweep.
        const QString old = CreateTempWorkFolder(name);
        const QString fresh = CreateTempWorkFolder(name);
        const QString inUse = CreateTempWorkFolder(name);
        QVERIFY(!old.isEmpty() && !fresh.isEmpty() && !inUse.isEmpty());
        // The file has to be written before the folder is aged, since adding an entry sets the
        // folder's modification time to now and would undo the hour.
        QVERIFY(writeTestFile(old + QStringLiteral("mirovanupdate.ams"), "left by a killed run"));
        // A folder without a lock an hour old.
        std::error_code ec;
        const std::filesystem::path oldPath(QFile::encodeName(old).toStdString());
        std::filesystem::last_write_time(oldPath, std::filesystem::last_write_time(oldPath) - std::chrono::hours(1), ec);
        QVERIFY(!ec);
        // The lock must stay held until the sweep has returned. A wait of 0 makes tryLock answer
        // at once.
        mv::UserLock running(TempWorkFolderLock(inUse));
        QVERIFY(running.tryLock(0));
        RemoveStaleTempWorkFolders(name);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(fresh));   // its run may be about to lock it
        QVERIFY(QFileInfo::exists(inUse));
        running.unlock();
        QDir(fresh).removeRecursively();
        QDir(inUse).removeRecursively();
    }

    // A work folder whose lock is a pipe, a folder or an endless device or a link to one was not left
    // by a run of this program: the start neither waits on it nor removes the folder.
    void aPlantedLockKeepsItsFolder_data()
    {
        QTest::addColumn<QString>("planted");
        // The rows come from the shared list of kinds, so a kind added there is tested here
        // without a change.
        for (const QString &kind : boundedPlantKinds()) QTest::newRow(qPrintable(kind)) << kind;
    }
    void aPlantedLockKeepsItsFolder()
    {
        QFETCH(QString, planted);
        QTemporaryDir outside;
        // This file lies outside the work folder and serves as the target for planted links;
        // comparing its folder before and after shows whether the sweep reached through a link.
        QVERIFY(writeTestFile(outside.filePath(QStringLiteral("sajat")), "theirs"));
        const QString name = QStringLiteral("TolvarQuorvelTesztZar");
        const QString folder = CreateTempWorkFolder(name);
        QVERIFY(!folder.isEmpty());
        const QString lock = TempWorkFolderLock(folder);
        QVERIFY_BOUND_PLANTED(lock, planted, outside.filePath(QStringLiteral("sajat")));
        // Opening a pipe for reading normally blocks until a writer appears, so a careless look at
        // the lock could hang the test. The watchdog is set on that path before the sweep starts.
        FifoWatchdog watchdog({lock});
        // Both pictures are taken after the planting, so a difference can only come from the
        // sweep.
        const auto before = boundedTree(folder), outsideBefore = boundedTree(outside.path());
        RemoveStaleTempWorkFolders(name);
        QVERIFY(!watchdog.fired());
        QCOMPARE(boundedTree(folder), before);
        QCOMPARE(boundedTree(outside.path()), outsideBefore);
        QVERIFY(QDir(folder).removeRecursively());
    }

    // Another local user's work folder, open to everybody, with a stale lock: not this user's,
    // so it is neither entered nor removed.
    void anotherUsersFolderIsLeftAlone()
    {
        if (::geteuid() != 0) QSKIP("giving a folder to another user needs root");
        const QString name = QStringLiteral("TolvarQuorvelTesztMas");
        const QString folder = CreateTempWorkFolder(name);
        QVERIFY(writeTestFile(folder + QStringLiteral("adat"), "someone else's"));
        // With the folder open to everybody, its permission bits cannot be what keeps the sweep
        // out; the owner has to decide.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        std::error_code ec;
        const std::filesystem::path path(QFile::encodeName(folder).toStdString());
        // The folder gets the same age that leads to removal in staleWorkFoldersAreRemoved, so
        // being too new does not explain its survival.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1), ec);
        QVERIFY(!ec);
        RemoveStaleTempWorkFolders(name);
        QCOMPARE(readTestFile(folder + QStringLiteral("adat")), QByteArray("someone else's"));
        QVERIFY(QDir(folder).removeRecursively());
    }

    void entryTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << QStringLiteral("CegAdatok.cfg") << QStringLiteral("/root/CegAdatok.cfg");
        QTest::newRow("subfolder") << QStringLiteral("Jegyzetek\\a.txt") << QStringLiteral("/root/Jegyzetek/a.txt");
        QTest::newRow("dots inside a name") << QStringLiteral("a..b.txt") << QStringLiteral("/root/a..b.txt");
        // The {WIN} prefix selects the second folder, and the file name takes the program's own
        // spelling, which matters where file names are case-sensitive.
        QTest::newRow("machine file") << QStringLiteral("{WIN}\\mirovangepconfig.cfg")
                                      << QStringLiteral("/machine/MirovanGepConfig.cfg");
    }

    void entryTargets()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QString got;
        QVERIFY(ArchiveEntryTarget(name, QStringLiteral("/root/"), QStringLiteral("/machine/"), &got));
        QCOMPARE(got, target);
    }
};

QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
