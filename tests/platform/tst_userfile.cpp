#include "platform/userfile.h"

#include <QDir>
#include <QScopeGuard>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "plantedentries.h"
#include "testfiles.h"

#include <fcntl.h>

namespace {

QString g_lockRoot;
QString lockRoot() { return g_lockRoot; }

} // namespace

class TestUserFile : public QObject {
    Q_OBJECT
private slots:
    // Whatever stands in a file's place, opening it returns at once: only a plain file is
    // handed back, anything else is refused with a message naming the path and what is there.
    void onlyPlainFilesOpened_data()
    {
        QTest::addColumn<QString>("planted");     // what stands at the path ("device": /dev/null)
        QTest::addColumn<bool>("refuseLinks");
        QTest::addColumn<bool>("readWrite");
        QTest::addColumn<QString>("found");       // the words the message names it by
        for (const bool readWrite : {false, true}) {
            const char *mode = readWrite ? "read-write" : "read";
            QTest::addRow("pipe, %s", mode) << "fifo" << false << readWrite << "csővezeték (FIFO)";
            QTest::addRow("folder, %s", mode) << "folder" << false << readWrite << "mappa";
            QTest::addRow("socket, %s", mode) << "socket" << false << readWrite << "socket";
        }
        QTest::newRow("device") << "device" << false << false << "eszközfájl";
        // A link followed leads to what it points at; refused, it is a link whatever it leads to.
        QTest::newRow("link to a pipe, followed") << "link to fifo" << false << false << "csővezeték (FIFO)";
        QTest::newRow("link to a pipe, links refused") << "link to fifo" << true << false << "hivatkozás";
        QTest::newRow("link to a file, links refused") << "link to file" << true << false << "hivatkozás";
    }
    void onlyPlainFilesOpened()
    {
        QFETCH(QString, planted);
        QFETCH(bool, refuseLinks);
        QFETCH(bool, readWrite);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("Partner.ini"));
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QVERIFY(plantEntry(fifo, QStringLiteral("fifo")));
        QVERIFY(writeTestFile(dir.filePath(QStringLiteral("plain.ini")), "[A]\n"));
        if (planted == QLatin1String("device"))
            path = QStringLiteral("/dev/null");
        else if (planted == QLatin1String("link to fifo"))
            QVERIFY(QFile::link(fifo, path));
        else if (planted == QLatin1String("link to file"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("plain.ini")), path));
        else
            QVERIFY(plantEntry(path, planted));
        FifoWatchdog watchdog({fifo, path});

        QFile file;
        mv::UserFileOptions options;
        options.refuseLinks = refuseLinks;
        options.readWrite = readWrite;
        const mv::UserFileResult opened = mv::openUserFile(file, path, options);
        QVERIFY(!watchdog.fired());
        QVERIFY(!opened.ok);
        QVERIFY(!file.isOpen());
        QCOMPARE(opened.error, QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(path, found));
        QByteArray bytes("untouched");
        QVERIFY(!mv::readUserFile(path, &bytes, options).ok);
        QCOMPARE(bytes, QByteArray("untouched"));
        QVERIFY(!watchdog.fired());
    }

    // A plain file opens (through a link when links are allowed) and reads as usual: its
    // handle blocks again like any file's. Nothing there, or a file above the limit, is told
    // apart from what is not a file.
    void plainFilesMissingAndTooLarge()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(writeTestFile(path, "árvíztűrő\n"));
        QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link.txt"))));
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("link.txt")}) {
            QFile file;
            const mv::UserFileResult opened = mv::openUserFile(file, dir.filePath(name));
            QVERIFY2(opened.ok, qPrintable(opened.error));
            QCOMPARE(opened.found, mv::EntryKind::File);
            QCOMPARE(::fcntl(file.handle(), F_GETFL) & O_NONBLOCK, 0);
            QCOMPARE(file.readAll(), QByteArray("árvíztűrő\n"));
        }

        QByteArray bytes;
        const mv::UserFileResult missing = mv::readUserFile(dir.filePath(QStringLiteral("nincs.txt")), &bytes);
        QVERIFY(!missing.ok);
        QCOMPARE(missing.found, mv::EntryKind::Missing);

        // A sparse gigabyte: refused by its size, not read.
        const QString huge = dir.filePath(QStringLiteral("huge.lst"));
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(1) << 30));
        f.close();
        mv::UserFileOptions options;
        options.maxSize = 1024 * 1024;
        const mv::UserFileResult large = mv::readUserFile(huge, &bytes, options);
        QVERIFY(!large.ok && large.tooLarge);
        QCOMPARE(large.found, mv::EntryKind::File);
        QVERIFY(large.error.contains(huge));
        QVERIFY(bytes.isEmpty());
    }

    // A lock file in the data root is reached through the root's own folders: a link put in
    // place of the company folder or of a folder deeper on the way (to another user's folder
    // outside the root, which holds a lock file of the same name), a pipe there, or a link at
    // the lock file itself refuses the lock and the probe at once, naming the entry; nothing
    // is made, written or locked where the link leads. With nothing planted the lock is taken
    // in the root and goes with its unlocking.
    void lockWalksFromTheRoot_data()
    {
        QTest::addColumn<QString>("at");        // below the root: where the plant stands ("": none)
        QTest::addColumn<QString>("planted");   // "link" (to the same place outside) or a pipe
        QTest::addColumn<bool>("probe");
        for (const bool probe : {false, true}) {
            const char *how = probe ? "probe" : "lock";
            QTest::addRow("nothing planted, %s", how) << QString() << QString() << probe;
            QTest::addRow("link for the company folder, %s", how) << "Dat001" << "link" << probe;
            QTest::addRow("link for a folder deeper, %s", how) << "Dat001/Zarolas" << "link" << probe;
            QTest::addRow("pipe for the company folder, %s", how) << "Dat001" << "fifo" << probe;
            QTest::addRow("link at the lock file, %s", how) << "Dat001/Zarolas/Mirovan.lck" << "link" << probe;
        }
    }
    void lockWalksFromTheRoot()
    {
        QFETCH(QString, at);
        QFETCH(QString, planted);
        QFETCH(bool, probe);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("root")), outside = dir.filePath(QStringLiteral("kint"));
        const QString lockPath = root + QStringLiteral("/Dat001/Zarolas/Mirovan.lck");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Dat001/Zarolas")));
        QVERIFY(writeTestFile(outside + QStringLiteral("/Dat001/Zarolas/Mirovan.lck"), "theirs"));
        if (!at.isEmpty()) {
            const QString place = root + u'/' + at;
            QVERIFY(QFileInfo(place).isDir() ? QDir(place).removeRecursively() : true);
            if (planted == u"link") QVERIFY(QFile::link(outside + u'/' + at, place));
            else QVERIFY(plantEntry(place, planted));
        }
        g_lockRoot = root;
        mv::setDataRootProvider(&lockRoot);
        const auto noRoot = qScopeGuard([] { mv::setDataRootProvider(nullptr); });
        const auto rootBefore = plantedTree(root), outsideBefore = plantedTree(outside);
        FifoWatchdog watchdog({root + QStringLiteral("/Dat001")});

        mv::UserLock lock(lockPath);
        QString said;
        mv::UserLock::Error error;
        if (probe) {
            error = mv::UserLock::probe(lockPath, &said);
        } else {
            lock.tryLock(0);
            error = lock.error();
            said = lock.errorString();
        }
        QVERIFY(!watchdog.fired());
        // What stood in the way holds a lock of its own at neither place.
        QCOMPARE(plantedTree(outside), outsideBefore);
        if (at.isEmpty()) {
            QCOMPARE(error, mv::UserLock::Error::None);
            QCOMPARE(said, QString());
            QCOMPARE(lock.isLocked(), !probe);
            QCOMPARE(plantedKind(lockPath), probe ? QString() : QStringLiteral("file"));
            if (!probe) QCOMPARE(mv::UserLock::probe(lockPath), mv::UserLock::Error::Held);
            lock.unlock();
            QCOMPARE(plantedKind(lockPath), QString());
            return;
        }
        QVERIFY(!lock.isLocked());
        QCOMPARE(error, mv::UserLock::Error::NotAPlainFile);
        const QString place = root + u'/' + at;
        const mv::EntryKind kind = planted == u"link" ? mv::EntryKind::Link : mv::EntryKind::Fifo;
        QCOMPARE(said, place == lockPath ? mv::notAFileText(place, kind) : mv::notAFolderText(place, kind));
        QCOMPARE(plantedTree(root), rootBefore);
    }
};

QTEST_GUILESS_MAIN(TestUserFile)
#include "tst_userfile.moc"
