#include "platform/userfile.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include "plantedentries.h"
#include "testfiles.h"

#include <fcntl.h>

namespace {

QString g_dataRoot;
QString testDataRoot() { return g_dataRoot; }

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

    // Every save looks at its place when it opens and again when it takes the new file in: a
    // link in the file's place, or in place of a folder between the data root and the file, is
    // refused by name whether it stood there at the open or was swapped in before the commit
    // (a dialog open meanwhile), and nothing outside the root is written, made or removed. The
    // root itself may be reached through a link; the saved lists' folder may be one.
    void linksRefusedAtTheSave_data()
    {
        QTest::addColumn<QString>("plant");       // "file link", "dangling link", "folder link", "fifo"
        QTest::addColumn<bool>("swapped");        // planted after the open (else before it)
        QTest::addColumn<bool>("linkedFolder");   // SaveFolders::MayBeLinked
        QTest::addColumn<QString>("refused");     // the path named (relative to the root), empty: saved
        QTest::addColumn<QString>("found");
        for (const bool swapped : {false, true}) {
            const char *when = swapped ? "swapped in after the open" : "there at the open";
            QTest::addRow("link to a file outside, %s", when)
                << "file link" << swapped << false << "Dat001/CegAdatok.cfg" << "hivatkozás áll, nem fájl";
            QTest::addRow("dangling link, %s", when)
                << "dangling link" << swapped << false << "Dat001/CegAdatok.cfg" << "hivatkozás áll, nem fájl";
            QTest::addRow("company folder a link outside, %s", when)
                << "folder link" << swapped << false << "Dat001" << "hivatkozás áll, nem mappa";
            // (Swapped after the open, the copy begun in the folder that was there is lost with it.)
            if (!swapped) QTest::addRow("linked lists folder, %s", when) << "folder link" << swapped << true << "" << "";
            QTest::addRow("link in a linked lists folder, %s", when)
                << "file link" << swapped << true << "Dat001/CegAdatok.cfg" << "hivatkozás áll, nem fájl";
        }
        for (const auto &[kind, found] : {std::pair{"fifo", "csővezeték (FIFO)"}, std::pair{"folder", "mappa"},
                                          std::pair{"socket", "socket"}, std::pair{"zerolink", "hivatkozás"},
                                          std::pair{"device", "eszközfájl"}})
            QTest::addRow("%s in the file's place", kind)
                << kind << false << false << "Dat001/CegAdatok.cfg" << QString::fromUtf8(found) + QStringLiteral(" áll, nem fájl");
        QTest::newRow("root reached through a link") << "root link" << false << false << "" << "";
    }
    void linksRefusedAtTheSave()
    {
        QFETCH(QString, plant);
        QFETCH(bool, swapped);
        QFETCH(bool, linkedFolder);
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

        QSaveFile out(path);
        const mv::SaveFolders folders = linkedFolder ? mv::SaveFolders::MayBeLinked : mv::SaveFolders::Real;
        bool saved = mv::openSaveFile(out, folders);
        if (saved) {
            QCOMPARE(out.write("new\n"), qint64(4));
            if (swapped) QVERIFY(doPlant());
            saved = mv::commitSaveFile(out, folders);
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
        mv::setDataRootProvider(nullptr);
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
};

QTEST_GUILESS_MAIN(TestUserFile)
#include "tst_userfile.moc"
