// Every lock file the programs take and every reader of a file someone else may put there is
// bounded: a pipe, a folder, a device, a link (to a device, to nowhere, to a file outside the
// data root) or a 2 GB file in its place is refused at once and named, nothing is created
// where a link leads, and the file outside stays as it was. A lock or reader that blocked
// would hang the test: CTest's time limit for this test fails it (no clock is read here).
#include "platform/fileversion.h"
#include "platform/inifile.h"
#include "platform/userfile.h"
#include "shell/filehelpers.h"
#include "plantedbounds.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The words a refusal names each planted kind by. A lock follows no link; a reader follows
// one (reading a file through a link writes nothing): to the device it is refused as that,
// to nowhere the file cannot be opened, to a plain file that file is read (empty: no refusal).
QString saidOf(const QString &kind, bool followsLinks)
{
    if (kind == QLatin1String("fifo")) return QStringLiteral("helyén csővezeték (FIFO) áll");
    if (kind == QLatin1String("folder")) return QStringLiteral("helyén mappa áll");
    if (kind == QLatin1String("device")) return QStringLiteral("helyén eszközfájl áll");
    if (kind == QLatin1String("huge")) return QStringLiteral("túl nagy (2147483648 bájt)");
    if (!followsLinks) return QStringLiteral("helyén hivatkozás áll");
    if (kind == QLatin1String("zerolink")) return QStringLiteral("helyén eszközfájl áll");
    if (kind == QLatin1String("danglinglink")) return QStringLiteral("nem nyitható meg");
    return QString();
}

} // namespace

class TestBoundedOpens : public QObject {
    Q_OBJECT
private slots:
    // A lock is held by its holder alone while it lives and goes, file and all, when let go.
    void aLockIsHeldUntilLetGo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LMX.ini.lock"));
        mv::UserLock first(path), second(path);
        QVERIFY(first.tryLock(0));
        QVERIFY(!second.tryLock(0));
        QCOMPARE(second.error(), mv::UserLock::Error::Held);
        QVERIFY(second.errorString().contains(path));
        QCOMPARE(mv::UserLock::probe(path), mv::UserLock::Error::Held);
        first.unlock();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(mv::UserLock::probe(path), mv::UserLock::Error::None);
        QVERIFY(second.tryLock(0));
    }

    // Each place a lock file or a bounded reader looks at, with each kind of entry planted
    // there: refused at once and named; the data root and the folder outside it ("kint", where
    // one link leads) byte for byte as before.
    void aPlantInEachPlaceIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("planted");
        for (const char *place : {"settings lock", "lock probe", "program in use", "version block", "whole read"})
            for (const QString &kind : boundedPlantKinds())
                QTest::addRow("%s, %s", place, qPrintable(kind)) << QString::fromLatin1(place) << kind;
    }
    void aPlantInEachPlaceIsRefusedAtOnce()
    {
        QFETCH(QString, place);
        QFETCH(QString, planted);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/root/"), outside = dir.path() + QStringLiteral("/kint/");
        QVERIFY(writeTestFile(outside + "sajat.cfg", "[Alap]\nUtolso=1\n"));
        QVERIFY(writeTestFile(root + "MirovanConfig.cfg", "[Alap]\nUtolso=2\n"));
        QVERIFY(writeTestFile(root + "Quorvel", "program"));
        const QString at = place == u"settings lock"   ? root + "MirovanConfig.cfg.lock"
                           : place == u"lock probe"     ? root + "Lista.ini.lock"
                           : place == u"program in use" ? InUseLockPath(root + "Quorvel")
                                                        : root + "Quorvel.upd";
        QVERIFY_BOUND_PLANTED(at, planted, outside + "sajat.cfg");
        FifoWatchdog watchdog({at}, std::chrono::seconds(240));   // past the test's time limit
        const auto rootBefore = boundedTree(root), outsideBefore = boundedTree(outside);

        QString said;
        if (place == u"settings lock") {
            IniFile ini(root + "MirovanConfig.cfg");
            ini.writeString(QStringLiteral("Alap"), QStringLiteral("Utolso"), QStringLiteral("3"));
            QVERIFY(!ini.saveChangedKeys());
            said = ini.errorString();
        } else if (place == u"lock probe") {
            QVERIFY(mv::UserLock::probe(at, &said) != mv::UserLock::Error::None);
        } else if (place == u"program in use") {
            // The running utility's own lock is not taken, and a test of the file's use fails
            // closed: what stands there cannot tell that the utility has ended.
            ProgramInUseLock running(root + "Quorvel");
            QVERIFY(!running.isLocked());
            QVERIFY(IsFileInUse(root + "Quorvel"));
            mv::UserLock lock(at);
            QVERIFY(!lock.tryLock(0));
            said = lock.errorString();
        } else if (place == u"version block") {
            QFile f;
            mv::UserFileOptions options;
            options.kind = mv::UserFileKind::Program;
            said = mv::openUserFile(f, at, options).error;
            f.close();
            if (planted != u"outsidelink") QCOMPARE(GetFileVersionValue(at, QStringLiteral("FileVersion")), QString());
        } else {
            QByteArray bytes;
            const mv::UserFileResult read = mv::readUserFile(at, &bytes);
            QCOMPARE(read.ok, planted == u"outsidelink");
            said = read.error;
        }
        QVERIFY(!watchdog.fired());
        const QString expected = saidOf(planted, place == u"version block" || place == u"whole read");
        if (expected.isEmpty()) QCOMPARE(said, QString());
        else QVERIFY2(said.contains(at) && said.contains(expected), qPrintable(said));
        QCOMPARE(boundedTree(root), rootBefore);
        QCOMPARE(boundedTree(outside), outsideBefore);
    }
};

QTEST_GUILESS_MAIN(TestBoundedOpens)
#include "tst_boundedopens.moc"
