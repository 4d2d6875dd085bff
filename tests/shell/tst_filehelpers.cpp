/*
 * Exercises the file helpers against real files, giving each test its own temporary folder so that
 * no state passes between them. Contents are written and read back through the shared test-file
 * functions, so a check covers what is on disk as well as the returned value. Within a test the
 * steps build on each other: later checks rely on files, locks or permissions left by earlier
 * ones.
 */
#include "shell/filehelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "testfiles.h"

#include <unistd.h>

class TestFileHelpers : public QObject {
    Q_OBJECT
private slots:
    void copyFileTo()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), dest = dir.filePath("dest");
        QVERIFY(writeTestFile(src, "new"));
        // The execute bit is set on the source only, so finding it on the target shows that the
        // copy carries permissions over.
        QVERIFY(QFile::setPermissions(src, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(CopyFileTo(src, dest, false));
        QCOMPARE(readTestFile(dest), QByteArray("new"));
        QVERIFY(QFile::permissions(dest) & QFile::ExeOwner);

        // Source and target now differ, so the next two copies show by content whether the target
        // was replaced.
        QVERIFY(writeTestFile(src, "newer"));
        QVERIFY(CopyFileTo(src, dest, false));           // exists, not overwritten: still true
        QCOMPARE(readTestFile(dest), QByteArray("new"));
        QVERIFY(CopyFileTo(src, dest, true));
        QCOMPARE(readTestFile(dest), QByteArray("newer"));

        QVERIFY(!CopyFileTo(dir.filePath("missing"), dest, true));
        QCOMPARE(readTestFile(dest), QByteArray("newer"));   // a failed copy leaves the target alone
        QVERIFY(!CopyFileTo(src, dir.filePath("no/such/folder/x"), true));
    }

    void isFileInUse()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Quorvel");
        QVERIFY(!IsFileInUse(file));                    // missing
        QVERIFY(writeTestFile(file, "x"));
        QVERIFY(!IsFileInUse(file));
        {
            // The lock lives only as long as this inner block; the check after it depends on that.
            ProgramInUseLock running(file);
            QVERIFY(running.isLocked());
            QVERIFY(IsFileInUse(file));
        }
        QVERIFY(!IsFileInUse(file));                    // released with its holder
        QCOMPARE(readTestFile(file), QByteArray("x"));      // the test never changes the file

        // A lock file left by a process that has gone counts as free.
        QVERIFY(writeTestFile(InUseLockPath(file), "999999999\nQuorvel\n\n"));
        // The planted process number, 999999999, is above the largest Linux allows (4194304), so
        // no live process can match it.
        QVERIFY(!IsFileInUse(file));

        // A program file that is running cannot be opened for writing.
        QVERIFY(IsFileInUse(QCoreApplication::applicationFilePath()));

        if (::geteuid() != 0) {   // the superuser may write any file
            // This stays the last step on the file, since a plain user could not write to it
            // afterwards.
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
            QVERIFY(IsFileInUse(file));
        }
    }

    void tempSubfoldersArePrivateAndDistinct()
    {
        QTemporaryDir dir;
        // Neither parent nor deeper exists yet, so the first call must create the whole path; the
        // second meets it already there.
        const QString a = CreateRandomSubfolder(dir.filePath("parent/deeper"));
        const QString b = CreateRandomSubfolder(dir.filePath("parent/deeper"));
        QVERIFY(!a.isEmpty());
        QVERIFY(a.endsWith('/'));
        QVERIFY(a != b);
        QVERIFY(QFileInfo(a).isDir());
        // Masking leaves just the bits that must be off: mode 0700 gives none, while 0755 would
        // leave all three and fail.
        QCOMPARE(QFileInfo(a).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther),
                 QFile::Permissions());
        const QString t = CreateTempSubfolder();
        QVERIFY(QFileInfo(t).isDir());
        // This folder is not inside dir, so the test has to remove it itself.
        QVERIFY(QDir(t).removeRecursively());
    }

    void deleteDirectory()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("d");
        QVERIFY(QDir().mkpath(root + "/sub/deeper"));
        QVERIFY(writeTestFile(root + "/a.txt", "a"));
        QVERIFY(writeTestFile(root + "/.hidden", "h"));
        QVERIFY(writeTestFile(root + "/sub/b.txt", "b"));
        QVERIFY(writeTestFile(root + "/sub/deeper/c.txt", "c"));
        QVERIFY(QDir().mkpath(dir.filePath("outside")));
        QVERIFY(writeTestFile(dir.filePath("outside/keep.txt"), "k"));
        QVERIFY(QFile::link(dir.filePath("outside"), root + "/link"));

        // Success does not mean an empty folder: the call returns true although .hidden and
        // sub/deeper remain.
        QVERIFY(DeleteDirectory(root, true, true));
        QVERIFY(!QFile::exists(root + "/a.txt"));
        QVERIFY(QFile::exists(root + "/.hidden"));
        QVERIFY(!QFile::exists(root + "/sub/b.txt"));
        QVERIFY(QFile::exists(root + "/sub/deeper/c.txt"));   // one level only: sub stays
        QVERIFY(!QFileInfo::exists(root + "/link"));
        QVERIFY(QFile::exists(dir.filePath("outside/keep.txt")));   // links are not followed

        // Runs on what the first call left behind, so the order of the two calls matters.
        QVERIFY(!DeleteDirectory(root, true, false));     // hidden file keeps it
        QVERIFY(!DeleteDirectory("", true, false));
        QVERIFY(!DeleteDirectory("/", false, true));
    }
};

// A core application without a GUI is enough, and applicationFilePath() above needs one to exist.
QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
