// The journaled file switch: a whole set replaced, created and removed in one switch; refused
// targets; the start-up recovery of journals left at each stage of the work by a kill; and a
// session's end during that recovery.
#include "shell/filejournal.h"
#include "shell/sessionend.h"
#include "platform/scriptedinteraction.h"
#include "plantedentries.h"
#include "testfiles.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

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
        // A switch of "a" (replaced), "Uj/b" (created with its folder) and "w" (removed).
        QVERIFY(writeTestFile(TFileSwitch::JournalName(root),
                              ("MIROVAN-FILEJOURNAL 1\nSTATE " + state + "\nFOLDER " + root + "Uj\nREMOVE " + root
                               + "w\nREPLACE " + root + "a\nNEW " + root + "Uj/b\nEND\n")
                                  .toUtf8()));
        QVERIFY(RecoverInterruptedMaintenance(root));
        QMap<QString, QByteArray> want;
        for (const QString &f : expected)
            want.insert(f.endsWith(u'/') ? f.chopped(1) : f.section(u'=', 0, 0),
                        f.endsWith(u'/') ? QByteArray("<dir>") : f.section(u'=', 1).toUtf8());
        QCOMPARE(fileTree(root), want);
    }

    // Something the program never writes in the journal's place (someone else's pipe, a folder,
    // an endless device or a link to one): the recovery neither waits on it nor reads it, leaves it as
    // it is, and says what stands there; the rest of the data root is untouched.
    void somethingElseInTheJournalsPlaceIsSaidAndLeft_data()
    {
        addPlantedRows(true);
    }
    void somethingElseInTheJournalsPlaceIsSaidAndLeft()
    {
        QFETCH(QString, planted);
        QFETCH(QString, found);
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(root + "a", "old a"));
        const QString journal = TFileSwitch::JournalName(root);
        QVERIFY_PLANTED(journal, planted);
        FifoWatchdog watchdog({journal});
        const auto before = plantedTree(root);
        RecoverInterruptedMaintenance(root);
        QVERIFY(!watchdog.fired());
        QCOMPARE(plantedTree(root), before);
        QCOMPARE(answers.messageNumbers(), QList<int>{9007});
        QVERIFY2(answers.messages.first().text.contains(
                     QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(journal, found)),
                 qPrintable(answers.messages.first().text));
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
                              ("MIROVAN-FILEJOURNAL 1\nSTATE switching\nFOLDER " + root + "Uj\nREPLACE " + root + "a\nNEW "
                               + root + "Uj/b\nEND\n")
                                  .toUtf8()));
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
