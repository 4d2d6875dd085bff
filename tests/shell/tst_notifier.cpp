#include "shell/appcontext.h"
#include "shell/notifier.h"
#include "testdataroot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
        QCOMPARE(errors, (QList<int>{TNotifyInterface::ExportMissing, TNotifyInterface::LoadFailed,
                                     TNotifyInterface::LoadFailed}));
        QCOMPARE(n.ClientCount(), 0);
        n.CastMessage(QStringLiteral("note"));
        QCOMPARE(s.received(), QStringList());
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
