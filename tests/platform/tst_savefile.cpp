// The one save: a new file written beside its target and taken in whole, through the handle
// of the target's folder. Whatever stands at the work name or the target, or is put there at
// the worst moment, is refused by name and never written through; a write that does not reach
// the disk leaves the old file as it was.
#include "platform/savefile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "plantedentries.h"
#include "testfiles.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QString g_dataRoot;
QString testDataRoot() { return g_dataRoot; }

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The save's work files left anywhere under `root`.
QStringList workFilesUnder(const QString &root)
{
    QStringList found;
    const QMap<QString, QByteArray> tree = plantedTree(root);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        if (QFileInfo(it.key()).fileName().startsWith(QStringLiteral(".mentes-"))) found << it.key();
    return found;
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What the moment-of-commit hook plants: "link" (to the file outside), "fifo", "folder" or
// "file" (another plain file), at
// the work name ("work") or at the target ("target"); the work name it saw is kept.
QString g_plantWhere, g_plantKind, g_outsideFile, g_seenWork;

void plantAtTakingIn(const QString &target, const QString &workName)
{
    g_seenWork = QFileInfo(target).absolutePath() + u'/' + workName;
    if (g_plantKind.isEmpty()) return;
    const QString at = g_plantWhere == QLatin1String("work") ? g_seenWork : target;
    QFile::remove(at);
    if (g_plantKind == QLatin1String("link")) QFile::link(g_outsideFile, at);
    else if (g_plantKind == QLatin1String("file")) writeTestFile(at, "another user's file\n");
    else plantEntry(at, g_plantKind);
}

} // namespace

class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        mv::setDataRootProvider(nullptr);
        mv::SaveFile::setCommitHook(nullptr);
    }

    // Every save looks at its place when it opens and again when it takes the new file in: a
    // link in the file's place, or in place of a folder between the data root and the file, is
    // refused by name whether it stood there at the open or was swapped in before the commit
    // (a dialog open meanwhile), and nothing outside the root is written, made or removed. The
    // root itself may be reached through a link.
    void linksRefusedAtTheSave_data()
    {
        QTest::addColumn<QString>("plant");       // "file link", "dangling link", "folder link", "fifo"
        QTest::addColumn<bool>("swapped");        // planted after the open (else before it)
        QTest::addColumn<QString>("refused");     // the path named (relative to the root), empty: saved
        QTest::addColumn<QString>("found");
        for (const bool swapped : {false, true}) {
            const char *when = swapped ? "swapped in after the open" : "there at the open";
            QTest::addRow("link to a file outside, %s", when)
                << "file link" << swapped << "Dat001/CegAdatok.cfg" << "hivatkozás áll, nem fájl";
            QTest::addRow("dangling link, %s", when)
                << "dangling link" << swapped << "Dat001/CegAdatok.cfg" << "hivatkozás áll, nem fájl";
            QTest::addRow("company folder a link outside, %s", when)
                << "folder link" << swapped << "Dat001" << "hivatkozás áll, nem mappa";
        }
        for (const auto &[kind, found] : {std::pair{"fifo", "csővezeték (FIFO)"}, std::pair{"folder", "mappa"},
                                          std::pair{"socket", "socket"}, std::pair{"zerolink", "hivatkozás"},
                                          std::pair{"device", "eszközfájl"}})
            QTest::addRow("%s in the file's place", kind)
                << kind << false << "Dat001/CegAdatok.cfg" << QString::fromUtf8(found) + QStringLiteral(" áll, nem fájl");
        QTest::newRow("root reached through a link") << "root link" << false << "" << "";
    }
    void linksRefusedAtTheSave()
    {
        QFETCH(QString, plant);
        QFETCH(bool, swapped);
        QFETCH(QString, refused);
        QFETCH(QString, found);
        QTemporaryDir dir;
        const QString realRoot = dir.filePath(QStringLiteral("root"));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(writeTestFile(realRoot + QStringLiteral("/Dat001/CegAdatok.cfg"), "old\n"));
        QVERIFY(writeTestFile(outside + QStringLiteral("/target.cfg"), "outside\n"));
        QVERIFY(writeTestFile(outside + QStringLiteral("/Dat001/CegAdatok.cfg"), "outside\n"));
        g_dataRoot = realRoot;
        if (plant == QLatin1String("root link")) {
            g_dataRoot = dir.filePath(QStringLiteral("rootlink"));
            QVERIFY(QFile::link(realRoot, g_dataRoot));
        }
        mv::setDataRootProvider(&testDataRoot);
        const QString path = g_dataRoot + QStringLiteral("/Dat001/CegAdatok.cfg");
        const auto doPlant = [&] {
            const QString company = realRoot + QStringLiteral("/Dat001");
            if (plant == QLatin1String("file link") || plant == QLatin1String("dangling link")) {
                if (!QFile::remove(company + QStringLiteral("/CegAdatok.cfg"))) return false;
                return QFile::link(plant == QLatin1String("file link") ? outside + QStringLiteral("/target.cfg")
                                                                       : outside + QStringLiteral("/nowhere.cfg"),
                                   company + QStringLiteral("/CegAdatok.cfg"));
            }
            if (plant == QLatin1String("folder link"))
                return QDir().rename(company, company + QStringLiteral(".away"))
                       && QFile::link(outside + QStringLiteral("/Dat001"), company);
            return true;
        };
        if (plant == QLatin1String("fifo") || plant == QLatin1String("folder") || plant == QLatin1String("socket")
            || plant == QLatin1String("zerolink") || plant == QLatin1String("device")) {
            QVERIFY(QFile::remove(realRoot + QStringLiteral("/Dat001/CegAdatok.cfg")));
            QVERIFY_PLANTED(realRoot + QStringLiteral("/Dat001/CegAdatok.cfg"), plant);
        } else if (!swapped) {
            QVERIFY(doPlant());
        }
        const QMap<QString, QByteArray> outsideBefore = plantedTree(outside);
        FifoWatchdog watchdog({path});

        mv::SaveFile out(path);
        bool saved = out.open(QIODevice::WriteOnly);
        if (saved) {
            QCOMPARE(out.write("new\n"), qint64(4));
            if (swapped) QVERIFY(doPlant());
            saved = out.commit();
        }
        QVERIFY(!watchdog.fired());
        if (refused.isEmpty()) {
            QVERIFY2(saved, qPrintable(out.errorString()));
            QCOMPARE(contentOf(path), QByteArray("new\n"));
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(out.errorString(), QStringLiteral("A(z) %1/%2 helyén %3.").arg(QDir::cleanPath(g_dataRoot), refused, found));
        QCOMPARE(plantedTree(outside), outsideBefore);
        // The work file went with the refusal, wherever its folder was moved meanwhile.
        QCOMPARE(workFilesUnder(dir.path()), QStringList());
    }


    // The worst moment: the place looked right and the file is about to take the target's name
    // when another user swaps something in at the work name or at the target. The exchange or
    // link that takes the file in is looked at after it, and what was swapped in is put back
    // where it stood and named; the old file stays, nothing outside the root changes.
    void plantedAtTheMomentOfTakingIn_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("targetExisted");
        QTest::addColumn<QString>("found");
        for (const bool existed : {true, false}) {
            const char *target = existed ? "replacing a file" : "a new file";
            QTest::addRow("nothing planted, %s", target) << "target" << "" << existed << "";
            for (const char *where : {"work", "target"}) {
                QTest::addRow("link to a file outside at the %s, %s", where, target)
                    << where << "link" << existed << "hivatkozás";
                QTest::addRow("pipe at the %s, %s", where, target) << where << "fifo" << existed << "csővezeték (FIFO)";
                QTest::addRow("folder at the %s, %s", where, target) << where << "folder" << existed << "mappa";
            }
            // Another plain file renamed over the work name: said as another file in its place.
            QTest::addRow("another file at the work, %s", target) << "work" << "file" << existed << "";
        }
    }
    void plantedAtTheMomentOfTakingIn()
    {
        QFETCH(QString, where);
        QFETCH(QString, plant);
        QFETCH(bool, targetExisted);
        QFETCH(QString, found);
        QTemporaryDir dir;
        g_dataRoot = dir.filePath(QStringLiteral("root"));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        const QString company = g_dataRoot + QStringLiteral("/Dat001");
        const QString path = company + QStringLiteral("/CegAdatok.cfg");
        QVERIFY(QDir().mkpath(company));
        if (targetExisted) QVERIFY(writeTestFile(path, "old\n"));
        g_outsideFile = outside + QStringLiteral("/theirs.cfg");
        QVERIFY(writeTestFile(g_outsideFile, "theirs\n"));
        const QMap<QString, QByteArray> outsideBefore = plantedTree(outside);
        mv::setDataRootProvider(&testDataRoot);
        g_plantWhere = where;
        g_plantKind = plant;
        mv::SaveFile::setCommitHook(&plantAtTakingIn);
        FifoWatchdog watchdog({path});

        mv::SaveFile out(path);
        QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(out.errorString()));
        QCOMPARE(out.write("new\n"), qint64(4));
        const bool saved = out.commit();
        QVERIFY(!watchdog.fired());
        QVERIFY(!g_seenWork.isEmpty());
        QCOMPARE(plantedTree(outside), outsideBefore);
        if (plant.isEmpty()) {
            QVERIFY2(saved, qPrintable(out.errorString()));
            QCOMPARE(contentOf(path), QByteArray("new\n"));
            QCOMPARE(workFilesUnder(g_dataRoot), QStringList());
            return;
        }
        QVERIFY(!saved);
        const QString named = where == QLatin1String("work") ? g_seenWork : path;
        QCOMPARE(out.errorString(), plant == QLatin1String("file")
                                        ? QStringLiteral("A(z) %1 helyére a mentés közben egy másik fájl került.").arg(named)
                                        : QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(named, found));
        if (plant == QLatin1String("file")) QCOMPARE(contentOf(named), QByteArray("another user's file\n"));
        // What was swapped in stands where it was put; the old file (if any) is as it was.
        QCOMPARE(plantedKind(named), plant);
        if (where == QLatin1String("work")) {
            QCOMPARE(plantedKind(path), targetExisted ? QStringLiteral("file") : QString());
            if (targetExisted) QCOMPARE(contentOf(path), QByteArray("old\n"));
            QCOMPARE(workFilesUnder(g_dataRoot), QStringList{QDir(g_dataRoot).relativeFilePath(g_seenWork)});
        } else {
            QCOMPARE(workFilesUnder(g_dataRoot), QStringList());
        }
    }

    // Only a whole file is taken in: a last write the disk refuses (the file-size limit stands
    // in for a full disk) leaves the old file and its error and errno for the caller's message;
    // a cancelled or abandoned save leaves the old file and no work file. Written through a
    // stream, the file is taken in as written, with the mode of the file it replaces.
    void onlyAWholeFileTakenIn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("saved");
        QTest::newRow("last write refused") << "full" << false;
        QTest::newRow("cancelled") << "cancel" << false;
        QTest::newRow("abandoned") << "abandon" << false;
        QTest::newRow("written through streams") << "streams" << true;
    }
    void onlyAWholeFileTakenIn()
    {
        QFETCH(QString, how);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lista.lst"));
        QVERIFY(writeTestFile(path, "old\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        bool committed = false;
        {
            mv::SaveFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (how == QLatin1String("streams")) {
                QTextStream text(&out);
                text << "árvíztűrő\n";
                text.flush();
                QDataStream data(&out);
                data << quint16(0x4142);
                committed = out.commit();
            } else if (how == QLatin1String("full")) {
                // 8000 bytes stay in the write buffer until the commit writes them out, past a
                // limit of 4096: the last write is the one refused.
                struct rlimit old;
                QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
                const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limited = old;
                limited.rlim_cur = 4096;
                QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
                QCOMPARE(out.write(QByteArray(8000, 'x')), qint64(8000));
                errno = 0;
                committed = out.commit();
                const int err = errno;
                ::setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, oldHandler);
                QCOMPARE(err, EFBIG);
                QVERIFY(!out.errorString().isEmpty());
                QCOMPARE(out.error(), QFileDevice::WriteError);
            } else {
                QCOMPARE(out.write("new\n"), qint64(4));
                if (how == QLatin1String("cancel")) {
                    out.cancelWriting();
                    committed = out.commit();
                }
            }
        }
        QCOMPARE(committed, saved);
        // "árvíztűrő\n" in UTF-8, then 0x4142 big-endian.
        QCOMPARE(contentOf(path), saved ? QByteArray("\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91\nAB") : QByteArray("old\n"));
        QCOMPARE(modeOf(path), mode_t(0640));
        QCOMPARE(workFilesUnder(dir.path()), QStringList());
    }

    // The finished file's mode: the replaced file's read, write and run bits when it is this
    // user's own, a new file's (0666 less the creation mask) when it is another user's or there
    // is none, or the one asked for; never a setuid, setgid or sticky bit. The file is the
    // writer's own, and the work file is his alone until then.
    void modeOfTheFileTakenIn_data()
    {
        QTest::addColumn<int>("existing");   // the replaced file's mode; -1: none
        QTest::addColumn<bool>("another");    // the replaced file is another user's
        QTest::addColumn<int>("asked");       // -1: none
        QTest::addColumn<int>("mode");
        QTest::newRow("replacing a 0604 file") << 0604 << false << -1 << 0604;
        QTest::newRow("new file, mask 027") << -1 << false << -1 << 0640;   // 0666 & ~027
        QTest::newRow("asked for owner-only") << 0604 << false << 0600 << 0600;
        QTest::newRow("own 6777 file") << 06777 << false << -1 << 0777;
        QTest::newRow("own 4755 file") << 04755 << false << -1 << 0755;
        QTest::newRow("asked for 4755") << -1 << false << 04755 << 0755;
        QTest::newRow("another user's 6777 file") << 06777 << true << -1 << 0640;   // a new file's
        QTest::newRow("another user's 0604 file") << 0604 << true << -1 << 0640;
        QTest::newRow("another user's 0600 file, asked 0644") << 0600 << true << 0644 << 0644;
    }
    void modeOfTheFileTakenIn()
    {
        QFETCH(int, existing);
        QFETCH(bool, another);
        QFETCH(int, asked);
        QFETCH(int, mode);
        if (another && ::geteuid() != 0) QSKIP("giving a file to another user needs the superuser");
        QTemporaryDir dir;
        // A folder every user may write, as a shared export folder is.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const QString path = dir.filePath(QStringLiteral("e.csv"));
        const QByteArray native = QFile::encodeName(path);
        if (existing >= 0) {
            QVERIFY(writeTestFile(path, "old\n"));
            if (another) QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
            QVERIFY(::chmod(native.constData(), mode_t(existing)) == 0);
            QCOMPARE(modeOf(path), mode_t(existing));
        }
        const mode_t oldMask = ::umask(027);
        mv::SaveFile out(path);
        if (asked >= 0) out.setMode(mode_t(asked));
        const bool opened = out.open(QIODevice::WriteOnly);
        ::umask(oldMask);
        QVERIFY(opened);
        struct stat st;
        QVERIFY(::fstat(out.handle(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(out.write("new\n"), qint64(4));
        QVERIFY(out.commit());
        QCOMPARE(modeOf(path), mode_t(mode));
        QVERIFY(::lstat(native.constData(), &st) == 0);
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(contentOf(path), QByteArray("new\n"));
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
