// The journaled file switch: a whole set replaced, created and removed in one switch; refused
// targets; the start-up recovery of journals left at each stage of the work by a kill; and a
// session's end during that recovery.
#include "shell/filejournal.h"
#include "shell/appcontext.h"
#include "shell/programfiles.h"
#include "shell/sessionend.h"
#include "platform/scriptedinteraction.h"
#include "plainuserprocess.h"
#include "plantedbounds.h"
#include "testfiles.h"

#include <csignal>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestFileJournal : public QObject {
    Q_OBJECT
private slots:
    void switchesTheWholeSet()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(root + "prog", "old program"));
        QVERIFY(writeTestFile(root + "data.db-wal", "log of the old database"));
        TFileSwitch sw(root);
        QString error;
        QVERIFY2(sw.begin({{root + "prog", false}, {root + "Uj/Mappa/list", false}, {root + "data.db-wal", true}}, &error),
                 qPrintable(error));
        QVERIFY(QFileInfo(root + "Uj/Mappa").isDir());   // the new file's folders are made at once
        QVERIFY(writeTestFile(TFileSwitch::StagedName(root + "prog"), "new program"));
        QVERIFY(writeTestFile(TFileSwitch::StagedName(root + "Uj/Mappa/list"), "new list"));
        QVERIFY2(sw.commit(&error), qPrintable(error));
        QCOMPARE(fileTree(root), (QMap<QString, QByteArray>{{"prog", "new program"},
                                                        {"Uj", "<dir>"},
                                                        {"Uj/Mappa", "<dir>"},
                                                        {"Uj/Mappa/list", "new list"}}));
    }

    void aMissingStagedFileKeepsTheOldSet()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(root + "prog", "old program"));
        const auto before = fileTree(root);
        TFileSwitch sw(root);
        QString error;
        QVERIFY(sw.begin({{root + "prog", false}, {root + "Uj/list", false}}, &error));
        QVERIFY(writeTestFile(TFileSwitch::StagedName(root + "prog"), "new program"));
        QVERIFY(!sw.commit(&error));
        QVERIFY(error.contains(u"list.tmp"));
        QCOMPARE(fileTree(root), before);
    }

    // A program restore replaces the machine settings file in its user's settings folder, outside
    // the data root; a folder missing there is made at once and never put in the journal (a
    // journal acts only inside the root), so a restore killed after the journal was written is
    // still finished at the next start instead of being refused there for good.
    void theMachineSettingsFolderIsMadeOutsideTheJournal()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/root/";
        const QString machine = dir.path() + "/felhasznalo/beallitas/" + progfiles::MachineSettingsFile;
        // The user's own settings folder, where his programs read their machine settings.
        appContext().machineConfigFolder = dir.path() + "/felhasznalo/beallitas/";
        const auto restore = qScopeGuard([] { appContext().machineConfigFolder.clear(); });
        QVERIFY(QDir().mkpath(root));
        QVERIFY(writeTestFile(root + "prog", "old program"));
        QByteArray journal;
        {
            TFileSwitch sw(root);
            QString error;
            QVERIFY2(sw.begin({{root + "prog", false}, {machine, false}}, &error), qPrintable(error));
            QVERIFY(QFileInfo(machine).absoluteDir().exists());
            journal = readTestFile(TFileSwitch::JournalName(root));
            QVERIFY(!journal.contains("FOLDER"));
        }
        // What a kill while staging leaves: the journal and the staged files.
        QVERIFY(writeTestFile(TFileSwitch::StagedName(root + "prog"), "new program"));
        QVERIFY(writeTestFile(TFileSwitch::StagedName(machine), "[GEP]\n"));
        QVERIFY(writeTestFile(TFileSwitch::JournalName(root), journal));
        // The left journal is followed: the staging is undone and the journal gone.
        QVERIFY(RecoverInterruptedMaintenance(root));
        QCOMPARE(readTestFile(root + "prog"), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(TFileSwitch::JournalName(root)));
        QVERIFY(!QFileInfo::exists(TFileSwitch::StagedName(machine)));
    }

    void clashingTargetsAreRefused_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("another's staged name") << "prog.tmp";
        QTest::newRow("another's set-aside name") << "prog.old";
        QTest::newRow("a folder") << "Listak";
    }
    void clashingTargetsAreRefused()
    {
        QFETCH(QString, second);
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(QDir().mkpath(root + "Listak"));
        TFileSwitch sw(root);
        QString error;
        QVERIFY(!sw.begin({{root + "prog", false}, {root + second, false}}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(TFileSwitch::JournalName(root)));
    }

    // Another user swaps a link to his own file (or a pipe) in at a name the switch works on, just
    // before the switch reaches it: before the switch (0) or once the switch is recorded (3, the
    // third step: the journal, the new folder, the journal again). The switch refuses, naming
    // the name, the old set stays in place, and the file outside is as it was.
    void plantsAtTheSwitchsNamesAreNotFollowed_data()
    {
        QTest::addColumn<QString>("at");     // "staged" or "aside" (of "prog")
        QTest::addColumn<QString>("kind");   // "link" to the outside file, or "fifo"
        QTest::addColumn<int>("step");
        QTest::newRow("staged file a link") << "staged" << "link" << 0;
        QTest::newRow("staged file a pipe") << "staged" << "fifo" << 0;
        QTest::newRow("staged file swapped for a link once proved") << "staged" << "link" << 3;
        QTest::newRow("set-aside name a link") << "aside" << "link" << 3;
    }
    void plantsAtTheSwitchsNamesAreNotFollowed()
    {
        QFETCH(QString, at);
        QFETCH(QString, kind);
        QFETCH(int, step);
        QTemporaryDir dir, elsewhere;
        const QString root = dir.path() + u'/';
        const QString theirs = elsewhere.path() + QStringLiteral("/theirs");
        QVERIFY(writeTestFile(theirs, "theirs"));
        QVERIFY(writeTestFile(root + "prog", "old program"));
        static QString s_plantAt, s_kind, s_outside;
        static int s_step = 0, s_done = 0;
        s_plantAt = at == u"staged" ? TFileSwitch::StagedName(root + "prog") : TFileSwitch::AsideName(root + "prog");
        s_kind = kind;
        s_outside = theirs;
        s_step = step;
        s_done = 0;
        static const auto plant = [] {
            QFile::remove(s_plantAt);
            if (s_kind == u"fifo") ::mkfifo(QFile::encodeName(s_plantAt).constData(), 0600);
            else QFile::link(s_outside, s_plantAt);
        };
        TFileSwitch::StepHook = [] {
            if (++s_done == s_step) plant();
        };
        TFileSwitch sw(root);
        QString error;
        QVERIFY2(sw.begin({{root + "prog", false}, {root + "Uj/list", false}}, &error), qPrintable(error));
        QVERIFY(writeTestFile(TFileSwitch::StagedName(root + "prog"), "new program"));
        QVERIFY(writeTestFile(TFileSwitch::StagedName(root + "Uj/list"), "new list"));
        if (step == 0) plant();
        const bool switched = sw.commit(&error);
        TFileSwitch::StepHook = nullptr;
        QVERIFY(!switched);
        QVERIFY2(error.contains(s_plantAt), qPrintable(error));
        QCOMPARE(readTestFile(root + "prog"), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(root + "Uj/list"));
        QCOMPARE(readTestFile(theirs), QByteArray("theirs"));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("theirs")});
    }

    // The journal and files as a kill leaves them at each stage; the recovery of the next start
    // gives the old set before the switch began and the new set after.
    void recoveryOfALeftJournal_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("files");   // name=content as the kill left them
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("killed while staging") << "staging"
                                              << QStringList{"a=old a", "a.tmp=new a", "w=old log", "Uj/"}
                                              << QStringList{"a=old a", "w=old log"};
        // A file is written under a temporary name beside it and renamed when whole: a kill in
        // the middle leaves that name, which goes with the rest; a user's file of a like name stays.
        QTest::newRow("killed while a staged file was written")
            << "staging" << QStringList{"a=old a", "a.tmp.Qx7Zp2=half new a", "a.tmp.jegyzet=mine", "w=old log", "Uj/"}
            << QStringList{"a=old a", "a.tmp.jegyzet=mine", "w=old log"};
        QTest::newRow("killed while the journal was rewritten")
            << "switching"
            << QStringList{"a=old a", "a.tmp=new a", "Uj/b.tmp=new b", "w=old log", ".filecsere.journal.Zz9Yy8=half journal"}
            << QStringList{"Uj/", "Uj/b=new b", "a=new a"};
        // A save is named only while it is taken in: a kill then leaves its work file beside
        // the journal or a staged file; another name of that shape that is not a save's stays.
        QTest::newRow("killed while the journal was taken in")
            << "switching"
            << QStringList{"a=old a", "a.tmp=new a", "Uj/b.tmp=new b", "w=old log", ".mentes-0123abcd.part=whole journal",
                           "Uj/.mentes-89abcdef.part=new b", ".mentes-notasave.part=mine"}
            << QStringList{".mentes-notasave.part=mine", "Uj/", "Uj/b=new b", "a=new a"};
        QTest::newRow("killed before the first move") << "switching"
                                                      << QStringList{"a=old a", "a.tmp=new a", "Uj/b.tmp=new b", "w=old log"}
                                                      << QStringList{"Uj/", "Uj/b=new b", "a=new a"};
        QTest::newRow("killed between setting aside and moving in")
            << "switching" << QStringList{"a.old=old a", "a.tmp=new a", "Uj/b.tmp=new b", "w=old log"}
            << QStringList{"Uj/", "Uj/b=new b", "a=new a"};
        QTest::newRow("killed after the last move") << "switching"
                                                    << QStringList{"a.old=old a", "a=new a", "Uj/b=new b", "w.old=old log"}
                                                    << QStringList{"Uj/", "Uj/b=new b", "a=new a"};
    }
    void recoveryOfALeftJournal()
    {
        QFETCH(QString, state); QFETCH(QStringList, files); QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        for (const QString &f : files) {
            if (f.endsWith(u'/')) QVERIFY(QDir().mkpath(root + f));
            else QVERIFY(writeTestFile(root + f.section(u'=', 0, 0), f.section(u'=', 1).toUtf8()));
        }
        QDir().mkpath(root + "Uj");
        // A switch of "a" (replaced), "Uj/b" (created with its folder) and "w" (removed). Once
        // it has begun, the journal proves each staged file (where the new content now stands)
        // and each file set aside (where the old content now stands).
        auto holding = [&](const QStringList &names, const QByteArray &content) {
            for (const QString &n : names)
                if (QFileInfo::exists(root + n) && readTestFile(root + n) == content) return entryProofOf(root + n);
            return QByteArray();
        };
        auto proofs = [&](const QByteArray &staged, const QByteArray &original) {
            return state == u"switching" ? '\t' + staged + '\t' + original : QByteArray();
        };
        QVERIFY(writeTestFile(TFileSwitch::JournalName(root),
                              "MIROVAN-FILEJOURNAL 1\nSTATE " + state.toUtf8() + "\nFOLDER " + root.toUtf8() + "Uj\nREMOVE "
                                  + root.toUtf8() + "w" + proofs({}, holding({"w", "w.old"}, "old log")) + "\nREPLACE "
                                  + root.toUtf8() + "a" + proofs(holding({"a.tmp", "a"}, "new a"), holding({"a", "a.old"}, "old a"))
                                  + "\nNEW " + root.toUtf8() + "Uj/b" + proofs(holding({"Uj/b.tmp", "Uj/b"}, "new b"), {})
                                  + "\nEND\n"));
        QVERIFY(RecoverInterruptedMaintenance(root));
        QMap<QString, QByteArray> want;
        for (const QString &f : expected)
            want.insert(f.endsWith(u'/') ? f.chopped(1) : f.section(u'=', 0, 0),
                        f.endsWith(u'/') ? QByteArray("<dir>") : f.section(u'=', 1).toUtf8());
        QCOMPARE(fileTree(root), want);
    }

    // Something the program never writes in either journal's place (someone else's pipe, a
    // folder, an endless device, a link, a 2 GB file): the recovery neither waits on it nor
    // reads it, leaves it as it is, and says what stands there; the rest of the data root and
    // the file a link leads to are untouched.
    void somethingElseInTheJournalsPlaceIsSaidAndLeft_data()
    {
        QTest::addColumn<bool>("folderJournal");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("found");
        const QMap<QString, QString> said{{"fifo", "helyén csővezeték (FIFO) áll, nem fájl."},
                                          {"folder", "helyén mappa áll, nem fájl."},
                                          {"device", "helyén eszközfájl áll, nem fájl."},
                                          {"zerolink", "helyén hivatkozás áll, nem fájl."},
                                          {"danglinglink", "helyén hivatkozás áll, nem fájl."},
                                          {"outsidelink", "helyén hivatkozás áll, nem fájl."},
                                          {"huge", "túl nagy (2147483648 bájt)"}};
        for (const bool folderJournal : {false, true})
            for (const QString &kind : boundedPlantKinds())
                QTest::addRow("%s, %s", folderJournal ? "folder journal" : "file journal", qPrintable(kind))
                    << folderJournal << kind << said.value(kind);
    }
    void somethingElseInTheJournalsPlaceIsSaidAndLeft()
    {
        QFETCH(bool, folderJournal);
        QFETCH(QString, planted);
        QFETCH(QString, found);
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString root = dir.path() + "/root/";
        QVERIFY(writeTestFile(root + "a", "old a"));
        QVERIFY(writeTestFile(dir.path() + "/kint/f", "theirs"));
        const QString journal = folderJournal ? TFolderSwap::JournalName(root) : TFileSwitch::JournalName(root);
        QVERIFY_BOUND_PLANTED(journal, planted, dir.path() + "/kint/f");
        FifoWatchdog watchdog({journal});
        const auto before = boundedTree(dir.path());
        RecoverInterruptedMaintenance(root);
        QVERIFY(!watchdog.fired());
        QCOMPARE(boundedTree(dir.path()), before);
        QCOMPARE(answers.messageNumbers(), QList<int>{9007});
        const QString text = answers.messages.first().text;
        QVERIFY2(text.contains(journal) && text.contains(found), qPrintable(text));
    }

    // A journal is followed only where every path it names lies in the data root with no link
    // on the way, and every staged or set-aside entry is a real file or folder the work made.
    // Each row plants a journal naming something else; the start says it (9007 naming the
    // journal) and leaves it, the data root and the folder beside it ("kint") byte for byte.
    // Without the check each row would have moved, replaced or removed something: noted per row.
    void aJournalActingBeyondItsWorkIsRefusedAndLeft_data()
    {
        QTest::addColumn<bool>("folderJournal");
        QTest::addColumn<QString>("lines");    // between the header and END; R = the root, K = kint
        QTest::addColumn<QStringList>("plants");  // under the test folder: name=content, name/ a
                                                   // folder, name/! a folder for its owner alone,
                                                   // name->target a link (target under the folder)
        // The file journal.
        QTest::newRow("new file outside the root") // the undo would delete kint/f
            << false << "STATE switching\nNEW K/f" << QStringList{"kint/f=theirs"};
        QTest::newRow("removed file outside the root") // set aside and deleted
            << false << "STATE switching\nREMOVE K/f" << QStringList{"kint/f=theirs"};
        QTest::newRow("made folder outside the root") // removed
            << false << "STATE staging\nFOLDER K/ures\nNEW K/ures/x" << QStringList{"kint/ures/"};
        QTest::newRow("replaced file outside the root") // overwritten by f.tmp
            << false << "STATE switching\nREPLACE K/f" << QStringList{"kint/f=theirs", "kint/f.tmp=planted"};
        QTest::newRow("a .. part") << false << "STATE switching\nREPLACE R/../kint/f"
                                   << QStringList{"kint/f=theirs", "kint/f.tmp=planted"};
        QTest::newRow("a link on the way") << false << "STATE switching\nREPLACE R/link/f"
                                           << QStringList{"root/link->kint", "kint/f=theirs", "kint/f.tmp=planted"};
        QTest::newRow("staged file a link") // kint/f's content moved into the root under a's name
            << false << "STATE switching\nREPLACE R/a" << QStringList{"root/a=old a", "root/a.tmp->kint/f", "kint/f=theirs"};
        QTest::newRow("set-aside file a link") // the undo puts the link in a's place
            << false << "STATE switching\nREPLACE R/a" << QStringList{"root/a.old->kint/f", "kint/f=theirs"};
        QTest::newRow("folder not on a target's way") // the empty company folder removed
            << false << "STATE switching\nFOLDER R/Dat002\nNEW R/x" << QStringList{"root/Dat002/"};
        // The machine settings file is followed outside the root only as this user's own.
        QTest::newRow("machine settings file in a folder others may write") // its staged name removed
            << false << "STATE staging\nNEW K/w/MirovanGepConfig.cfg"
            << QStringList{"kint/w/*", "kint/w/MirovanGepConfig.cfg.tmp=theirs"};
        QTest::newRow("machine settings file in another user's folder") // the same
            << false << "STATE staging\nNEW K/w/MirovanGepConfig.cfg"
            << QStringList{"kint/w/~", "kint/w/MirovanGepConfig.cfg.tmp=theirs"};
        QTest::newRow("machine settings file through a link") // the same, through the link
            << false << "STATE staging\nNEW K/l/MirovanGepConfig.cfg"
            << QStringList{"kint/l->kint/w", "kint/w/MirovanGepConfig.cfg.tmp=theirs"};
        QTest::newRow("machine settings file in a folder of this user's own but not his settings") // the same
            << false << "STATE staging\nNEW K/u/MirovanGepConfig.cfg"
            << QStringList{"kint/u/!", "kint/u/MirovanGepConfig.cfg.tmp=his own"};
        // Once the switch has begun, an entry without what proves its files is not followed.
        QTest::newRow("a switch without proofs") // the planted a.old put in a's place
            << false << "STATE switching\nREPLACE R/a" << QStringList{"root/a.old=planted", "root/a=real"};
        // The folder journal of a data restore.
        QTest::newRow("restored folder a link out of the root") // Dat001 set aside and dropped, the link put in its place
            << true << "STATE switching\nSWAP Dat001\t.Dat001.restore-Ab12Cd\t.Dat001.old-Ab12Cd"
            << QStringList{"root/Dat001/ceg.db=real", "root/.Dat001.restore-Ab12Cd->kint", "kint/ceg.db=theirs"};
        QTest::newRow("restored folder planted") // the same with a plain folder open to all
            << true << "STATE switching\nSWAP Dat001\t.Dat001.restore-Ab12Cd\t.Dat001.old-Ab12Cd"
            << QStringList{"root/Dat001/ceg.db=real", "root/.Dat001.restore-Ab12Cd/", "root/.Dat001.restore-Ab12Cd/ceg.db=planted"};
        QTest::newRow("company folder a link") // the previous folder taken for restored and dropped
            << true << "STATE switching\nSWAP Dat001\t.Dat001.restore-Ab12Cd\t.Dat001.old-Ab12Cd"
            << QStringList{"root/Dat001->kint", "root/.Dat001.old-Ab12Cd/ceg.db=real", "kint/ceg.db=theirs"};
        QTest::newRow("previous folder a link") // the undo removes Dat001 and puts the link in its place
            << true << "STATE undoing\nSWAP Dat001\t.Dat001.restore-Ab12Cd\t.Dat001.old-Ab12Cd"
            << QStringList{"root/Dat001/ceg.db=real", "root/.Dat001.old-Ab12Cd->kint", "kint/ceg.db=theirs"};
        QTest::newRow("done, the company folder missing") // its previous folder, the only copy, dropped
            << true << "STATE done\nSWAP Dat001\t.Dat001.restore-Ab12Cd\t.Dat001.old-Ab12Cd"
            << QStringList{"root/.Dat001.old-Ab12Cd/ceg.db=real"};
        QTest::newRow("done, the restored folder not moved in") // the previous folder dropped all the same
            << true << "STATE done\nSWAP Dat001\t.Dat001.restore-Ab12Cd\t.Dat001.old-Ab12Cd"
            << QStringList{"root/Dat001/ceg.db=real", "root/.Dat001.restore-Ab12Cd/!", "root/.Dat001.old-Ab12Cd/ceg.db=older"};
        QTest::newRow("a company twice") << true
                                         << "STATE switching\nSWAP Dat001\t.Dat001.restore-Ab12Cd\t\n"
                                            "SWAP Dat001\t.Dat001.restore-Cd34Ef\t"
                                         << QStringList{"root/.Dat001.restore-Ab12Cd/!", "root/.Dat001.restore-Cd34Ef/!"};
    }
    void aJournalActingBeyondItsWorkIsRefusedAndLeft()
    {
        QFETCH(bool, folderJournal);
        QFETCH(QString, lines);
        QFETCH(QStringList, plants);
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString base = dir.path() + u'/';
        const QString root = base + "root", outside = base + "kint";
        QVERIFY(QDir().mkpath(root) && QDir().mkpath(outside));
        for (const QString &plant : plants) {
            if (plant.contains(u"->")) {
                const QString at = base + plant.section(QStringLiteral("->"), 0, 0);
                QDir().mkpath(QFileInfo(at).absolutePath());
                QVERIFY(QFile::link(base + plant.section(QStringLiteral("->"), 1), at));
            } else if (plant.endsWith(u"/*")) {
                QVERIFY(QDir().mkpath(base + plant.chopped(2)));
                QCOMPARE(::chmod(QFile::encodeName(base + plant.chopped(2)).constData(), 0777), 0);
            } else if (plant.endsWith(u"/~")) {
                QVERIFY(QDir().mkpath(base + plant.chopped(2)));
                if (::geteuid() == 0) QCOMPARE(::chown(QFile::encodeName(base + plant.chopped(2)).constData(), 65534, 65534), 0);
                else QCOMPARE(::chmod(QFile::encodeName(base + plant.chopped(2)).constData(), 0775), 0);
            } else if (plant.endsWith(u"/!")) {
                QVERIFY(QDir().mkpath(base + plant.chopped(2)));
                QVERIFY(QFile::setPermissions(base + plant.chopped(2),
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            } else if (plant.endsWith(u'/')) {
                // Open to all, as a folder made by hand (mode 0755).
                QVERIFY(QDir().mkpath(base + plant));
                QVERIFY(QFile::setPermissions(base + plant, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                                | QFileDevice::ExeOther));
            } else {
                QVERIFY(writeTestFile(base + plant.section(u'=', 0, 0), plant.section(u'=', 1).toUtf8()));
            }
        }
        const QString journal = folderJournal ? TFolderSwap::JournalName(root) : TFileSwitch::JournalName(root);
        QString text = lines;
        text.replace(QStringLiteral("R/"), root + u'/').replace(QStringLiteral("K/"), outside + u'/');
        QVERIFY(writeTestFile(journal, (folderJournal ? "MIROVAN-FOLDERJOURNAL 1\n" : "MIROVAN-FILEJOURNAL 1\n")
                                           + text.toUtf8() + "\nEND\n"));
        const auto before = plantedTree(base);
        QString report;
        RecoverInterruptedMaintenance(root, &report);
        QCOMPARE(report, QString());
        QCOMPARE(answers.messageNumbers(), QList<int>{9007});
        QVERIFY2(answers.messages.first().text.contains(journal), qPrintable(answers.messages.first().text));
        QCOMPARE(plantedTree(base), before);
    }

    // A journal is followed only when this user's program wrote it and nobody else can have
    // changed it: one of another user, or one others may write, is said and left with all it
    // names, however well it reads.
    void aJournalOfAnotherUserOrOpenToOthersIsRefused_data()
    {
        QTest::addColumn<bool>("folderJournal");
        QTest::addColumn<bool>("anotherUser");   // otherwise: open to every writer
        for (const bool folderJournal : {false, true})
            for (const bool anotherUser : {false, true})
                QTest::addRow("%s, %s", folderJournal ? "folder journal" : "file journal",
                              anotherUser ? "another user's" : "open to others")
                    << folderJournal << anotherUser;
    }
    void aJournalOfAnotherUserOrOpenToOthersIsRefused()
    {
        QFETCH(bool, folderJournal);
        QFETCH(bool, anotherUser);
        if (anotherUser && ::geteuid() != 0) QSKIP("giving a file to another user needs the superuser");
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        // What the journal would act on: the staged file of a switch not yet begun, or the
        // restore's own work folder of a restore cut short while staging.
        QVERIFY(writeTestFile(root + "a.tmp", "staged"));
        if (folderJournal) {
            QVERIFY(writeTestFile(root + ".Dat001.restore-Ab12Cd/ceg.db", "restored"));
            QVERIFY(QFile::setPermissions(root + ".Dat001.restore-Ab12Cd",
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        const QString journal = folderJournal ? TFolderSwap::JournalName(root) : TFileSwitch::JournalName(root);
        QVERIFY(writeTestFile(journal, folderJournal ? QByteArray("MIROVAN-FOLDERJOURNAL 2\nSTATE staging\nEND\n")
                                                     : "MIROVAN-FILEJOURNAL 1\nSTATE staging\nNEW " + root.toUtf8() + "a\nEND\n"));
        const QByteArray name = QFile::encodeName(journal);
        if (anotherUser) QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        else QCOMPARE(::chmod(name.constData(), 0666), 0);
        const auto before = plantedTree(root);
        RecoverInterruptedMaintenance(root);
        QCOMPARE(answers.messageNumbers(), QList<int>{9007});
        const QString text = answers.messages.first().text;
        QVERIFY2(text.contains(journal) && text.contains(anotherUser ? u"nem ez a felhasználó" : u"más felhasználók is írhatják"),
                 qPrintable(text));
        // The journal and what it would act on stay: the staged file, or the restore's work
        // folder, which stays while a folder journal stands.
        QCOMPARE(plantedTree(root), before);
    }

    // The swap of a data restore, as a real restore leaves it when its process ends after its
    // `step`th file operation (1: the journal begun; 2: the swap recorded, nothing moved yet;
    // 3: the company folder set aside; 5: the swap marked done; 6: the previous folder removed).
    static void leaveARestoreStoppedAt(const QString &root, int step)
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            static int s_stop = 0, s_done = 0;
            s_stop = step;
            TFileSwitch::StepHook = [] {
                if (++s_done == s_stop) ::_exit(0);
            };
            TFolderSwap swap(root);
            QString error;
            if (swap.begin(&error)) swap.run({{"Dat001", ".Dat001.restore-Ab12Cd", ".Dat001.old-Cd34Ef"}}, &error);
            ::_exit(1);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {}
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // A restore's journal proves every folder it acts on: a folder put at one of its names since
    // (of this user or another, owner-only or open) is no proof, and the journal is then said
    // (9007 naming it and the folder) and left, with the company and everything else as they
    // were. Without the proofs each row would have put the planted folder in the company's
    // place, or said that restored data continues where nothing was restored (noted per row).
    // The rows without a plant show the same journals followed. A link to another user's folder
    // outside the root ("@") at any of the names is refused the same, and what it leads to stays
    // as it was.
    void aRestoreJournalActsOnlyOnItsOwnFolders_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("state");        // the journal's state, as left or rewritten
        QTest::addColumn<QStringList>("plants");   // under the root: -name removed first, then as above
        QTest::addColumn<QString>("refused");      // the folder the refusal names; empty: followed
        QTest::addColumn<QByteArray>("company");   // Dat001/ceg.db afterwards, when followed
        QTest::newRow("switching, nothing planted") << 2 << "switching" << QStringList{} << "" << QByteArray("restored");
        QTest::newRow("undoing, nothing planted") << 3 << "undoing" << QStringList{} << "" << QByteArray("real");
        QTest::newRow("staging, planted folders stay") // not the restore's: left, the journal goes
            << 1 << "staging" << QStringList{".Dat001.old-Cd34Ef/*", ".Dat001.old-Cd34Ef/ceg.db=planted", ".Dat002.restore-Zz9Yy8/~"}
            << "" << QByteArray("real");
        QTest::newRow("undoing, a planted previous folder") // Dat001 removed, the plant in its place
            << 2 << "undoing" << QStringList{".Dat001.old-Cd34Ef/!", ".Dat001.old-Cd34Ef/ceg.db=planted"}
            << ".Dat001.old-Cd34Ef" << QByteArray();
        QTest::newRow("undoing, another user's previous folder") // the same, the company then theirs
            << 2 << "undoing" << QStringList{".Dat001.old-Cd34Ef/~", ".Dat001.old-Cd34Ef/ceg.db=planted"}
            << ".Dat001.old-Cd34Ef" << QByteArray();
        QTest::newRow("switching, a planted restored folder") // the company replaced and removed
            << 2 << "switching" << QStringList{"-.Dat001.restore-Ab12Cd", ".Dat001.restore-Ab12Cd/!", ".Dat001.restore-Ab12Cd/ceg.db=planted"}
            << ".Dat001.restore-Ab12Cd" << QByteArray();
        QTest::newRow("switching, a folder in the set-aside company's place") // the plant dropped, the company set aside
            << 3 << "switching" << QStringList{"Dat001/!", "Dat001/ceg.db=planted"} << "Dat001" << QByteArray();
        QTest::newRow("done, nothing restored, a planted previous folder") // "restored data continues"
            << 2 << "done" << QStringList{".Dat001.old-Cd34Ef/*", ".Dat001.old-Cd34Ef/ceg.db=planted"}
            << ".Dat001.restore-Ab12Cd" << QByteArray();
        QTest::newRow("done, nothing planted") << 5 << "done" << QStringList{} << "" << QByteArray("restored");
        QTest::newRow("undoing, a link in the previous folder's place")
            << 2 << "undoing" << QStringList{".Dat001.old-Cd34Ef/@"} << ".Dat001.old-Cd34Ef" << QByteArray();
        QTest::newRow("switching, a link in the restored folder's place")
            << 2 << "switching" << QStringList{"-.Dat001.restore-Ab12Cd", ".Dat001.restore-Ab12Cd/@"} << ".Dat001.restore-Ab12Cd"
            << QByteArray();
        QTest::newRow("done, a link in the company's place")
            << 5 << "done" << QStringList{"-Dat001", "Dat001/@"} << "Dat001" << QByteArray();
        // Planted by another user: a folder made again in the place of the removed one may get its
        // inode number back, and only its owner then tells it apart (the user who ran the restore
        // can change his own folders anyway).
        QTest::newRow("done, a previous folder planted after its removal") // the plant removed
            << 6 << "done" << QStringList{".Dat001.old-Cd34Ef/~", ".Dat001.old-Cd34Ef/ceg.db=planted"}
            << ".Dat001.old-Cd34Ef" << QByteArray();
    }
    void aRestoreJournalActsOnlyOnItsOwnFolders()
    {
        QFETCH(int, step);
        QFETCH(QString, state);
        QFETCH(QStringList, plants);
        QFETCH(QString, refused);
        QFETCH(QByteArray, company);
        QTemporaryDir dir, elsewhere;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(elsewhere.filePath("theirs/ceg.db"), "theirs"));
        const auto outside = plantedTree(elsewhere.path());
        QVERIFY(writeTestFile(root + "Dat001/ceg.db", "real"));
        QVERIFY(writeTestFile(root + ".Dat001.restore-Ab12Cd/ceg.db", "restored"));
        QVERIFY(QFile::setPermissions(root + ".Dat001.restore-Ab12Cd",
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        leaveARestoreStoppedAt(root, step);
        if (QTest::currentTestFailed()) return;
        const QString journal = TFolderSwap::JournalName(root);
        QByteArray text = readTestFile(journal);
        const int at = text.indexOf("STATE ");
        QVERIFY(at > 0);
        text.replace(at, text.indexOf('\n', at) - at, "STATE " + state.toUtf8());
        QVERIFY(writeTestFile(journal, text));
        for (const QString &plant : plants) {
            if (plant.startsWith(u'-')) QVERIFY(QDir(root + plant.mid(1)).removeRecursively());
            else if (plant.endsWith(u'@')) QVERIFY(QFile::link(elsewhere.filePath("theirs"), root + plant.chopped(2)));
            else if (plant.contains(u'=')) QVERIFY(writeTestFile(root + plant.section(u'=', 0, 0), plant.section(u'=', 1).toUtf8()));
            else {
                const QByteArray path = QFile::encodeName(root + plant.chopped(2));
                QVERIFY(QDir().mkpath(root + plant.chopped(2)));
                QCOMPARE(::chmod(path.constData(), plant.endsWith(u'!') ? 0700 : plant.endsWith(u'*') ? 0777 : 0755), 0);
                if (plant.endsWith(u'~') && ::geteuid() == 0) QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
            }
        }
        mv::ScriptedInteraction answers;
        const auto before = plantedTree(dir.path());
        QString report;
        RecoverInterruptedMaintenance(root, &report);
        if (!refused.isEmpty()) {
            QCOMPARE(report, QString());
            QCOMPARE(answers.messageNumbers(), QList<int>{9007});
            const QString said = answers.messages.first().text;
            QVERIFY2(said.contains(journal) && said.contains(root + refused), qPrintable(said));
            QCOMPARE(plantedTree(dir.path()), before);
            QCOMPARE(plantedTree(elsewhere.path()), outside);
            return;
        }
        QCOMPARE(answers.messageNumbers(), QList<int>());
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(readTestFile(root + "Dat001/ceg.db"), company);
        // What was planted stays; of the restore's own folders nothing is left.
        for (const QString &plant : plants)
            if (plant.contains(u'=')) QCOMPARE(readTestFile(root + plant.section(u'=', 0, 0)), plant.section(u'=', 1).toUtf8());
            else if (!plant.startsWith(u'-')) QVERIFY(QFileInfo(root + plant.chopped(2)).isDir());
        QVERIFY(!QFileInfo::exists(root + ".Dat001.restore-Ab12Cd"));
    }

    // Killed while the first journal was written: nothing was staged yet, only the journal's
    // temporary file is there.
    void aJournalCutInItsFirstWritingGoes()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(root + "a", "old a"));
        QVERIFY(writeTestFile(TFileSwitch::JournalName(root) + ".k3Jd9Q", "MIROVAN-FILEJOURNAL 1\nSTATE stag"));
        RecoverInterruptedMaintenance(root);
        QCOMPARE(fileTree(root), (QMap<QString, QByteArray>{{"a", "old a"}}));
    }

    // The session ends (SIGTERM) at each file operation of the recovery: the signal is held
    // until the recovery is done, then it is taken as a request to end.
    // Something planted in place of the maintenance lock file (a pipe, a folder, a link to a
    // file outside) while a data restore cut short waits to be settled: no lock can be taken,
    // so the start settles nothing; it says so (9007 naming the lock file, what stands there
    // and the interrupted work that waits) and changes nothing. Once the plant is gone, the
    // next start settles the restore.
    void aBlockedMaintenanceLockIsSaid_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("found");
        QTest::newRow("pipe") << "fifo" << "csővezeték (FIFO)";
        QTest::newRow("folder") << "folder" << "mappa";
        QTest::newRow("link") << "link" << "hivatkozás";
        // Another user's plain file of mode 000, met by a plain user who may not open it.
        QTest::newRow("another user's unreadable file") << "unreadable" << "EACCES";
    }
    void aBlockedMaintenanceLockIsSaid()
    {
        QFETCH(QString, planted);
        QFETCH(QString, found);
        if (planted == u"unreadable") {
            anotherUsersUnreadableLockIsSaid(found);
            return;
        }
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString root = dir.path() + "/root/";
        QVERIFY(writeTestFile(dir.path() + "/kint/f", "theirs"));
        // A restore killed while it staged: its journal and its work folder, both its user's alone.
        const QString work = root + ".Dat001.restore-Ab12Cd";
        QVERIFY(writeTestFile(work + "/ceg.db", "restored"));
        QCOMPARE(::chmod(QFile::encodeName(work).constData(), 0700), 0);
        const QString journal = TFolderSwap::JournalName(root);
        QVERIFY(writeTestFile(journal, "MIROVAN-FOLDERJOURNAL 2\nSTATE staging\nEND\n"));
        QCOMPARE(::chmod(QFile::encodeName(journal).constData(), 0600), 0);
        const QString lock = TMaintenanceLock::FileName(root);
        if (planted == u"link") QVERIFY(QFile::link(dir.path() + "/kint/f", lock));
        else QVERIFY(plantEntry(lock, planted));
        FifoWatchdog watchdog({lock});
        const auto before = plantedTree(dir.path());
        QString report;
        QCOMPARE(RecoverBeforeStart(root, 5000, &report), TStartRecovery::Ready);
        QVERIFY(!watchdog.fired());
        QCOMPARE(report, QString());
        QCOMPARE(answers.messageNumbers(), QList<int>{9007});
        const QString text = answers.messages.first().text;
        QVERIFY2(text.contains(lock) && text.contains(found) && text.contains(journal) && text.contains(work), qPrintable(text));
        QCOMPARE(plantedTree(dir.path()), before);

        // Its owner takes the plant away: the next start settles the restore.
        QVERIFY(planted == u"folder" ? QDir(lock).removeRecursively() : QFile::remove(lock));
        QCOMPARE(RecoverBeforeStart(root, 5000, &report), TStartRecovery::Ready);
        QVERIFY2(!report.isEmpty(), "the restore cut short is told");
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(!QFileInfo::exists(work));
        QCOMPARE(answers.messageNumbers(), QList<int>{9007});
    }

    // The row of another user's unreadable lock file: the data root and the restore cut short
    // are the plain user's (nobody, 65534) who starts the program, the lock file is the file of
    // another (daemon, 1) with mode 000. The start runs as the plain user, in a process of its
    // own: it says 9007 naming the lock file, its owner and why, settles nothing and changes
    // nothing; once the file is gone the next start settles the restore.
    static void anotherUsersUnreadableLockIsSaid(const QString &found)
    {
        if (::geteuid() != 0) QSKIP("playing two other users needs the superuser");
        const passwd *other = ::getpwuid(1);
        if (!other) QSKIP("the system knows no user 1");
        const QString otherName = QString::fromLocal8Bit(other->pw_name);
        QTemporaryDir dir;
        const QString root = dir.path() + "/root/";
        const QString work = root + ".Dat001.restore-Ab12Cd";
        QVERIFY(writeTestFile(work + "/ceg.db", "restored"));
        const QString journal = TFolderSwap::JournalName(root);
        QVERIFY(writeTestFile(journal, "MIROVAN-FOLDERJOURNAL 2\nSTATE staging\nEND\n"));
        for (const QString &path : {dir.path(), root, work, work + "/ceg.db", journal})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(work).constData(), 0700), 0);
        QCOMPARE(::chmod(QFile::encodeName(journal).constData(), 0600), 0);
        const QString lock = TMaintenanceLock::FileName(root);
        QVERIFY(writeTestFile(lock, ""));
        QCOMPARE(::chown(QFile::encodeName(lock).constData(), 1, 1), 0);
        QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0), 0);
        const auto before = plantedTree(dir.path());
        // The plain user's start: what it said, or why it went otherwise.
        const auto start = [&root](bool settled) {
            return [&root, settled]() -> QByteArray {
                mv::ScriptedInteraction answers;
                QString report;
                if (RecoverBeforeStart(root, 5000, &report) != TStartRecovery::Ready || report.isEmpty() == settled)
                    return "settled otherwise: " + report.toUtf8();
                if (settled) return answers.messageNumbers().isEmpty() ? QByteArray() : "a message was shown";
                if (answers.messageNumbers() != QList<int>{9007}) return "not said with 9007";
                return answers.messages.first().text.toUtf8();
            };
        };
        QString failed;
        const QString said = QString::fromUtf8(runAsPlainUser(65534, start(false), &failed));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(said.contains(lock) && said.contains(otherName) && said.contains(found) && said.contains(journal)
                     && said.contains(work),
                 qPrintable(said));
        QCOMPARE(plantedTree(dir.path()), before);

        // Its owner takes it away: the plain user's next start settles the restore.
        QVERIFY(QFile::remove(lock));
        const QByteArray settled = runAsPlainUser(65534, start(true), &failed);
        QVERIFY2(failed.isEmpty() && settled.isEmpty(), qPrintable(failed + QString::fromUtf8(settled)));
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(!QFileInfo::exists(work));
    }

    void sessionEndWaitsForTheRecovery_data()
    {
        QTest::addColumn<int>("atStep");
        // a set aside, a moved in, Uj/b moved in, the set-aside a removed
        for (int step = 1; step <= 4; ++step) QTest::addRow("step %d", step) << step;
    }
    void sessionEndWaitsForTheRecovery()
    {
        QFETCH(int, atStep);
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(root + "a", "old a"));
        QVERIFY(writeTestFile(root + "a.tmp", "new a"));
        QVERIFY(writeTestFile(root + "Uj/b.tmp", "new b"));
        QVERIFY(writeTestFile(TFileSwitch::JournalName(root),
                              ("MIROVAN-FILEJOURNAL 1\nSTATE switching\nFOLDER " + root + "Uj\nREPLACE " + root + "a\t").toUtf8()
                                  + entryProofOf(root + "a.tmp") + '\t' + entryProofOf(root + "a") + "\nNEW "
                                  + (root + "Uj/b\t").toUtf8() + entryProofOf(root + "Uj/b.tmp") + "\t\nEND\n"));
        static int s_atStep = 0, s_steps = 0;
        s_atStep = atStep;
        s_steps = 0;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // As the programs start: the signals held first, then the recovery; on release the
            // held signal reaches the program's handler.
            sessionend::HoldSessionEndSignals();
            TFileSwitch::StepHook = [] {
                if (++s_steps == s_atStep) ::kill(::getpid(), SIGTERM);
            };
            RecoverInterruptedMaintenance(root);
            sessionend::EndMessageLoopOnSessionEnd();
            ::_exit(sessionend::SessionEndRequested() ? 7 : 0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {}
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 7, "cut short by the signal, or the signal lost");
        QCOMPARE(fileTree(root), (QMap<QString, QByteArray>{{"a", "new a"}, {"Uj", "<dir>"}, {"Uj/b", "new b"}}));
    }
};

QTEST_GUILESS_MAIN(TestFileJournal)
#include "tst_filejournal.moc"
