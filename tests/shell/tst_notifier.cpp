#include "shell/appcontext.h"
#include "shell/notifier.h"
#include "testdataroot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Plug-in files are copied into a private Plugin folder under the names given; the test
// plug-in appends "<file name>\t<note>" to the log file for every note it receives.
class TestNotifier : public QObject {
    Q_OBJECT

    struct Setup {
        TestDataRoot root{false};
        AppContextScope scope{root.path()};
        QString log = root.filePath(QStringLiteral("notes.log"));
        QString pluginDir = root.filePath(QStringLiteral("Plugin"));

        Setup()
        {
            QDir().mkpath(pluginDir);
            qputenv("MV_TESTPLUGIN_LOG", QFile::encodeName(log));
        }
        bool add(const char *source, const QString &name)
        {
            return QFile::copy(QString::fromLocal8Bit(source), pluginDir + u'/' + name);
        }
        QStringList received() const
        {
            QFile f(log);
            if (!f.open(QIODevice::ReadOnly)) return {};
            QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
            lines.removeAll(QString());
            return lines;
        }
    };

private slots:
    void pluginsReceiveEveryNoteInOrder()
    {
        Setup s;
        QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("a_first.so")));
        QVERIFY(s.add(MV_TEST_PLUGIN_THROWS, QStringLiteral("b_throws.so")));
        QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("c_second.so")));
        QVERIFY(s.add(MV_TEST_PLUGIN_NOTIFYONLY, QStringLiteral("d_notify_only.so")));
        QFile text(s.pluginDir + QStringLiteral("/e_text.so"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a shared object\n");
        text.close();

        QList<int> errors;
        TNonVisualComponents nv;
        QCOMPARE(appContext().nonVisualComponents, &nv);
        QCOMPARE(nv.EventPath.ClientCount(), 3);
        QCOMPARE(nv.EventPath.GetClientName(0), QStringLiteral("Test plug-in"));
        QCOMPARE(nv.EventPath.GetClientName(1), QStringLiteral("Throwing plug-in"));
        QVERIFY(nv.EventPath.GetClientFile(2).endsWith(QStringLiteral("/Plugin/c_second.so")));

        nv.EventPath.OnError = [&](int code) { errors << code; };
        QCOMPARE(nv.EventPath.GetClientName(3), QString());
        QCOMPARE(errors, QList<int>{TNotifyInterface::IndexOutOfRange});

        // The first plug-in scrambles its buffer and the second one throws; the third still
        // gets the note as sent, and the caller goes on.
        const QString note = QStringLiteral("BIZ DEL {2024|P01|17} <KOVÁCS>");
        CastEventNote(note);
        CastEventNote(QStringLiteral("CEGADAT EDIT <KOVÁCS>"));
        QCOMPARE(s.received(), (QStringList{
                     QStringLiteral("a_first.so\t") + note, QStringLiteral("c_second.so\t") + note,
                     QStringLiteral("a_first.so\tCEGADAT EDIT <KOVÁCS>"),
                     QStringLiteral("c_second.so\tCEGADAT EDIT <KOVÁCS>")}));

        nv.EventPath.ReleaseClients();
        QCOMPARE(nv.EventPath.ClientCount(), 0);
        CastEventNote(note);
        QCOMPARE(s.received().size(), 4);
    }

    void loadErrorsAreReported()
    {
        Setup s;
        QVERIFY(s.add(MV_TEST_PLUGIN_NOTIFYONLY, QStringLiteral("notify_only.so")));
        QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("open.so")));
        QFile::setPermissions(s.pluginDir + QStringLiteral("/open.so"),
                              QFile::permissions(s.pluginDir + QStringLiteral("/open.so"))
                                  | QFileDevice::WriteOther);
        TNotifyInterface n;
        QList<int> errors;
        n.OnError = [&](int code) { errors << code; };
        QVERIFY(!n.AddDLLClient(s.pluginDir + QStringLiteral("/notify_only.so")));
        // A plug-in that any user could have replaced is not run.
        QVERIFY(!n.AddDLLClient(s.pluginDir + QStringLiteral("/open.so")));
        QVERIFY(!n.AddDLLClient(s.pluginDir + QStringLiteral("/missing.so")));
        // A plain file of the right owner that is no library at all.
        QFile junk(s.pluginDir + QStringLiteral("/junk.so"));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a library") > 0);
        junk.close();
        QVERIFY(junk.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!n.AddDLLClient(junk.fileName()));
        QCOMPARE(errors, (QList<int>{TNotifyInterface::ExportMissing, TNotifyInterface::LoadFailed,
                                     TNotifyInterface::LoadFailed, TNotifyInterface::LoadFailed}));
        QCOMPARE(n.ClientCount(), 0);
        // Each is named in the log, the trusted ones that would not load too (before, they
        // were left out without a word).
        const QStringList refused = n.RefusedPlugins();
        QCOMPARE(refused.size(), 4);
        QVERIFY(refused[0].contains(QDir::toNativeSeparators(s.pluginDir + QStringLiteral("/notify_only.so"))));
        QVERIFY(refused[0].contains(QStringLiteral("GetInformation")));
        QVERIFY(refused[3].contains(QDir::toNativeSeparators(junk.fileName())));
        n.CastMessage(QStringLiteral("note"));
        QCOMPARE(s.received(), QStringList());
    }

    // Which plug-ins are trusted: plain files, links followed, owned by the program's user or
    // root and writable by nobody else, in folders that meet the same rules. The copy under
    // test lies in Plugin/ (or elsewhere, with a link to it in Plugin/); one trusted plug-in
    // beside it shows that the folder itself was read.
    void onlyTrustedPluginsLoad_data()
    {
        QTest::addColumn<QString>("place");       // "plugin": Plugin/x.so; "lib": Lib/x.so linked from Plugin/
        QTest::addColumn<int>("fileMode");        // added to 0755 (or, for "other owner", 0 and chown)
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<int>("pluginFolderMode");
        QTest::addColumn<bool>("loaded");
        const int grp = int(S_IWGRP), oth = int(S_IWOTH);
        QTest::newRow("trusted") << "plugin" << 0 << false << 0 << true;
        QTest::newRow("group-writable") << "plugin" << grp << false << 0 << false;
        QTest::newRow("world-writable") << "plugin" << oth << false << 0 << false;
        QTest::newRow("another user's") << "plugin" << 0 << true << 0 << false;
        QTest::newRow("link to a trusted file") << "lib" << 0 << false << 0 << true;
        QTest::newRow("link to a group-writable file") << "lib" << grp << false << 0 << false;
        QTest::newRow("link to a world-writable file") << "lib" << oth << false << 0 << false;
        QTest::newRow("link to another user's file") << "lib" << 0 << true << 0 << false;
        QTest::newRow("group-writable folder") << "plugin" << 0 << false << grp << false;
        QTest::newRow("world-writable folder") << "plugin" << 0 << false << oth << false;
    }

    void onlyTrustedPluginsLoad()
    {
        QFETCH(QString, place);
        QFETCH(int, fileMode);
        QFETCH(bool, otherOwner);
        QFETCH(int, pluginFolderMode);
        QFETCH(bool, loaded);
        Setup s;
        QVERIFY(::chmod(QFile::encodeName(s.pluginDir).constData(), 0755) == 0);
        QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("a_trusted.so")));
        QString file = s.pluginDir + QStringLiteral("/b_tested.so");
        if (place == QLatin1String("lib")) {
            const QString lib = s.root.filePath(QStringLiteral("Lib"));
            QVERIFY(QDir().mkpath(lib));
            QVERIFY(::chmod(QFile::encodeName(lib).constData(), 0755) == 0);
            file = lib + QStringLiteral("/real.so");
            QVERIFY(QFile::copy(QString::fromLocal8Bit(MV_TEST_PLUGIN), file));
            QVERIFY(QFile::link(file, s.pluginDir + QStringLiteral("/b_tested.so")));
        } else {
            QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("b_tested.so")));
        }
        for (const QString &f : {file, s.pluginDir + QStringLiteral("/a_trusted.so")})
            QVERIFY(::chmod(QFile::encodeName(f).constData(), mode_t(0755 | (f == file ? fileMode : 0))) == 0);

        // Another user's file: handed to "nobody" where the test may (as root), otherwise the
        // notifier is told that owner.
        constexpr uint Nobody = 65534;
        const QString owned = QFileInfo(file).canonicalFilePath();
        const bool chowned = otherOwner && ::chown(QFile::encodeName(owned).constData(), Nobody, gid_t(-1)) == 0;

        TestDataRoot other(false);
        AppContextScope scope(other.path());   // no Plugin folder in the data root: nothing loads at creation
        TNonVisualComponents nv;
        if (otherOwner && !chowned)
            nv.EventPath.OwnerOf = [owned](const QString &path) {
                return path == owned ? Nobody : uint(QFileInfo(path).ownerId());
            };
        if (pluginFolderMode)
            QVERIFY(::chmod(QFile::encodeName(s.pluginDir).constData(), mode_t(0755 | pluginFolderMode)) == 0);
        QStringList refused;
        nv.EventPath.OnRefused = [&](const QString &m) { refused << m; };
        nv.EventPath.LoadFolder(s.pluginDir);
        ::chmod(QFile::encodeName(s.pluginDir).constData(), 0755);

        QStringList files;
        for (int i = 0; i < nv.EventPath.ClientCount(); ++i) files << QFileInfo(nv.EventPath.GetClientFile(i)).fileName();
        if (pluginFolderMode) {
            // The folder is at fault: nothing in it loads, and each refusal names the folder.
            QCOMPARE(files, QStringList());
            QCOMPARE(refused.size(), 2);
            for (const QString &m : refused) QVERIFY2(m.contains(s.pluginDir), qPrintable(m));
            return;
        }
        const QString tested = QStringLiteral("b_tested.so");   // listed by the name it was loaded from
        QCOMPARE(files, loaded ? (QStringList{QStringLiteral("a_trusted.so"), tested}) : QStringList{QStringLiteral("a_trusted.so")});
        QCOMPARE(refused.size(), loaded ? 0 : 1);
        QCOMPARE(nv.EventPath.RefusedPlugins(), refused);
        if (!loaded) {
            QVERIFY2(refused.first().contains(s.pluginDir + QStringLiteral("/b_tested.so")), qPrintable(refused.first()));
            QVERIFY2(refused.first().contains(owned), qPrintable(refused.first()));   // the file at fault
        }
        // Only what loaded gets the notes.
        nv.EventPath.CastMessage(QStringLiteral("note"));
        QCOMPARE(s.received().size(), files.size());
    }

    // Entries named as plug-ins that are no file: each gets its line, naming it and what it is,
    // and the trusted plug-in beside them still loads.
    void nonFilePluginEntriesAreLogged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("dangling link") << "dangling" << "nem létező célra mutató hivatkozás";
        QTest::newRow("folder") << "folder" << "mappa";
        QTest::newRow("pipe") << "fifo" << "nem fájl";
    }

    void nonFilePluginEntriesAreLogged()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        Setup s;
        QVERIFY(::chmod(QFile::encodeName(s.pluginDir).constData(), 0755) == 0);
        QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("a_trusted.so")));
        QVERIFY(::chmod(QFile::encodeName(s.pluginDir + QStringLiteral("/a_trusted.so")).constData(), 0755) == 0);
        const QString entry = s.pluginDir + QStringLiteral("/b_entry.so");
        if (kind == QLatin1String("dangling")) QVERIFY(QFile::link(s.pluginDir + QStringLiteral("/nincs.so"), entry));
        else if (kind == QLatin1String("folder")) QVERIFY(QDir().mkdir(entry));
        else QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);

        TestDataRoot other(false);
        AppContextScope scope(other.path());
        TNonVisualComponents nv;
        QStringList refused;
        nv.EventPath.OnRefused = [&](const QString &m) { refused << m; };
        nv.EventPath.LoadFolder(s.pluginDir);
        QCOMPARE(nv.EventPath.ClientCount(), 1);
        QCOMPARE(refused.size(), qsizetype(1));
        QVERIFY2(refused.first().contains(QDir::toNativeSeparators(entry)), qPrintable(refused.first()));
        QVERIFY2(refused.first().contains(said), qPrintable(refused.first()));
    }

    void missingFolderLoadsNothing()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        bool created = false;
        TNonVisualComponents nv;
        nv.EventPath.OnCreate = [&] { created = true; };
        QCOMPARE(nv.EventPath.ClientCount(), 0);
        nv.EventPath.CastMessage(QStringLiteral("note"));
        nv.EventPath.LoadFolder(root.filePath(QStringLiteral("Plugin")));
        QVERIFY(created);
        QCOMPARE(nv.EventPath.ClientCount(), 0);
    }

    void longNoteIsCutAtACharacterBoundary()
    {
        Setup s;
        QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("p.so")));
        TNonVisualComponents nv;
        // 2-byte characters after two ASCII bytes: 255 bytes would end inside a character.
        const QString note = QStringLiteral("xy") + QString(300, QChar(0x00E1));
        nv.EventPath.CastMessage(note);
        const QStringList got = s.received();
        QCOMPARE(got.size(), 1);
        const QString text = got.first().section(u'\t', 1);
        QVERIFY(note.startsWith(text));
        QCOMPARE(text.toUtf8().size(), 254);
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
    }

    // Notes of an operation that writes in one transaction are held until it commits and
    // dropped when it is rolled back.
    void batchSendsOnlyAfterCommit()
    {
        Setup s;
        QVERIFY(s.add(MV_TEST_PLUGIN, QStringLiteral("p.so")));
        TNonVisualComponents nv;
        {
            TNotifyInterface::NoteBatch outer(nv.EventPath);
            CastEventNote(QStringLiteral("BIZ DEL {2024|P01|1} <A>"));
            {
                TNotifyInterface::NoteBatch failed(nv.EventPath);
                CastEventNote(QStringLiteral("rolled back"));
            }
            {
                TNotifyInterface::NoteBatch inner(nv.EventPath);
                CastEventNote(QStringLiteral("BIZ ADD {2024|P01|1}  T:2 Á:1 <A>"));
                inner.commit();
            }
            QCOMPARE(s.received(), QStringList());
            outer.commit();
        }
        QCOMPARE(s.received(), (QStringList{QStringLiteral("p.so\tBIZ DEL {2024|P01|1} <A>"),
                                            QStringLiteral("p.so\tBIZ ADD {2024|P01|1}  T:2 Á:1 <A>")}));
        {
            TNotifyInterface::NoteBatch abandoned(nv.EventPath);
            CastEventNote(QStringLiteral("lost"));
        }
        CastEventNote(QStringLiteral("after"));
        QCOMPARE(s.received().last(), QStringLiteral("p.so\tafter"));
        QCOMPARE(s.received().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
