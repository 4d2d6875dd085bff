/*
 * Checks how the maintenance utility starts and how it replaces its own program file.
 * ParseCommandLine turns the arguments into a product and an operation, PrepareUtilityStart adds
 * the settings of the program folder or a warning, and ProgramToRestart names what to start
 * afterwards. For an update, HandOverToUpdateCopy starts a copy of the utility with the argument
 * 1, IsSelfReplacementMode recognises such a run, and RunSelfReplacement waits for the utility to
 * end before it swaps the files. Tests that need files build a program folder in a temporary
 * directory, so they share no state.
 */
#include "maintenance/startup.h"
#include "shell/filehelpers.h"
#include "shell/startup.h"
#include "shell/updatesignature.h"

#include <QTemporaryDir>
#include <QtTest>

#include "releasekey.h"
#include "testfiles.h"

#include <memory>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        // A product of 0 means that none was accepted, and an operation of 0 that none was
        // recognised. The two are judged separately: P9 with 2 gives product 0 but still operation
        // 2.
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("script");
        QTest::newRow("restore") << QStringList{"P1", "2"} << 1 << 2 << "" << "";
        QTest::newRow("lower-case p, blanks") << QStringList{" p1 ", " 2 "} << 1 << 2 << "" << "";
        // The third argument is handed on whole; it is not split at "=" or "&".
        QTest::newRow("update with extra") << QStringList{"P1", "3", "user=x&y"} << 1 << 3 << "user=x&y" << "";
        QTest::newRow("company switch") << QStringList{"P1", "6"} << 1 << 6 << "" << "";
        // A leading A in either case selects operation 7, and the trimmed rest is the script name:
        // "a backup.ini " gives "backup.ini".
        QTest::newRow("automatic backup") << QStringList{"P1", "a backup.ini "} << 1 << 7 << "" << "backup.ini";
        QTest::newRow("product 9") << QStringList{"P9", "2"} << 0 << 2 << "" << "";
        QTest::newRow("product 0") << QStringList{"P0", "2"} << 0 << 2 << "" << "";
        // Operation 7 needs a script, so the bare digit gives 0, and so does an A with no name
        // after it.
        QTest::newRow("operation 7 as digit") << QStringList{"P1", "7"} << 1 << 0 << "" << "";
        QTest::newRow("A alone") << QStringList{"P1", "A"} << 1 << 0 << "" << "";
        QTest::newRow("P1 alone") << QStringList{"P1"} << 1 << 0 << "" << "";
        // A missing product does not shift the meaning of the rest: "2" in first place is still
        // read as the operation.
        QTest::newRow("no product argument") << QStringList{"2", "x"} << 0 << 2 << "" << "";
        QTest::newRow("nothing") << QStringList{} << 0 << 0 << "" << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, args); QFETCH(int, product); QFETCH(int, operation);
        QFETCH(QString, extra); QFETCH(QString, script);
        const TCommandLine c = ParseCommandLine(args);
        QCOMPARE(c.productNo, product);
        QCOMPARE(c.operation, operation);
        QCOMPARE(c.extraArgument, extra);
        QCOMPARE(c.scriptName, script);
    }

    void start_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("settingsFile");
        // An empty warning stands for a successful start; the test derives the expected ok flag
        // from it.
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("restarted");   // program started after the operation
        // Qt Test requires the streamed value to have the type of its column, so the text is made
        // a QString once for the rows below.
        const QString wrong = WrongParametersText;
        QTest::newRow("backup") << QStringList{"P1", "1"} << true << "" << "Mirovan";
        QTest::newRow("restore") << QStringList{"p1", "2"} << true << "" << "Mirovan";
        QTest::newRow("company switch restarts nothing") << QStringList{"P1", "6"} << true << "" << "";
        QTest::newRow("automatic backup restarts nothing") << QStringList{"P1", "Abackup.ini"} << true << "" << "";
        // The arguments are well formed here, but only backup.ini exists in the folder, so a
        // script that cannot be found is refused with the same text as wrong arguments.
        QTest::newRow("script missing") << QStringList{"P1", "Anone.ini"} << true << wrong << "";
        QTest::newRow("sibling program not served") << QStringList{"P3", "1"} << true << wrong << "";
        QTest::newRow("P9") << QStringList{"P9", "2"} << true << wrong << "";
        QTest::newRow("P1 alone") << QStringList{"P1"} << true << wrong << "";
        QTest::newRow("no argument") << QStringList{} << true << wrong << "";
        QTest::newRow("settings file missing") << QStringList{"P1", "1"} << false
                                               << MissingProgramFileText("MirovanConfig.cfg") << "";
    }
    void start()
    {
        QFETCH(QStringList, args); QFETCH(bool, settingsFile); QFETCH(QString, warning); QFETCH(QString, restarted);
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(root + "backup.ini", "[x]\n"));
        if (settingsFile)
            QVERIFY(writeTestFile(root + "MirovanConfig.cfg",
                                  "[Alap]\nVerzio= 1.9.6.122 \n[Extra]\nElsoMentes=/b1/\nMasodMentes=/b2/\nMentesTipus=2\n"
                                  "[Frissites]\nCim=https://upd.example.hu/update/\n"));
        const TUtilityStart s = PrepareUtilityStart(args, dir.path());
        QCOMPARE(s.warning, warning);
        QCOMPARE(s.ok, warning.isEmpty());
        // This is asked after a refused start too, where the answer must be empty so that nothing
        // is started.
        QCOMPARE(ProgramToRestart(s, s.command.operation), restarted.isEmpty() ? QString() : root + restarted);
        if (!s.ok) return;
        QCOMPARE(s.settings.installedVersion, QStringLiteral("1.9.6.122"));
        // Without a setting the backups go to Mentes in the program folder, and the start itself
        // creates that folder, as the next check shows.
        QCOMPARE(s.settings.backupFolder, root + "Mentes/");
        QVERIFY(QFileInfo(root + "Mentes").isDir());
        QCOMPARE(s.settings.primaryBackupPath, QStringLiteral("/b1/"));
        QCOMPARE(s.settings.secondaryBackupPath, QStringLiteral("/b2/"));
        QCOMPARE(s.settings.backupNameStamp, 2);
        QCOMPARE(s.settings.updateBaseAddress, QStringLiteral("https://upd.example.hu/update/"));
        QVERIFY(s.settings.companyDataPresent);
        // The command line carries a bare file name; a successful start replaces it with the full
        // path in the program folder.
        if (s.command.operation == OpAutoBackup) QCOMPARE(s.command.scriptName, root + "backup.ini");
    }

    void chosenBackupFolder()
    {
        QTemporaryDir dir, elsewhere;
        // The folder is written without a slash at its end, and the setting must come back with
        // one.
        QVERIFY(writeTestFile(dir.filePath("MirovanConfig.cfg"), "[Alap]\nMentesKonyvtar=" + elsewhere.path().toUtf8() + "\n"));
        const TUtilityStart s = PrepareUtilityStart({"P1", "1"}, dir.path());
        QCOMPARE(s.settings.backupFolder, elsewhere.path() + u'/');
    }

    void selfReplacementMode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("updateWaits");
        QTest::addColumn<bool>("mode");
        // The single argument 1 is enough by itself, whatever the program is called and whether or
        // not an update waits.
        QTest::newRow("argument 1") << QStringList{"1"} << "Quorvel" << false << true;
        // Without arguments both conditions must hold: the program bears the name of the copy, and
        // an update is waiting. The next two rows each take one of them away.
        QTest::newRow("the copy without arguments") << QStringList{} << "QuorvelUpdate" << true << true;
        QTest::newRow("the copy with nothing waiting") << QStringList{} << "QuorvelUpdate" << false << false;
        QTest::newRow("the utility without arguments") << QStringList{} << "Quorvel" << true << false;
        // The 1 counts only when it stands alone; after P1 it is an operation, so the run is an
        // ordinary task.
        QTest::newRow("a task") << QStringList{"P1", "1"} << "QuorvelUpdate" << true << false;
    }
    void selfReplacementMode()
    {
        QFETCH(QStringList, args); QFETCH(QString, program); QFETCH(bool, updateWaits); QFETCH(bool, mode);
        QTemporaryDir dir;
        // Any content will do, because the mode depends on the file being there and not on its
        // signature.
        if (updateWaits) QVERIFY(writeTestFile(utilityfiles::update(dir.path()), "new"));
        QCOMPARE(IsSelfReplacementMode(args, dir.filePath(program)), mode);
    }

    void selfReplacementWaitsForTheUtility()
    {
        QTemporaryDir dir;
        const TestReleaseKey key;
        const QString program = utilityfiles::program(dir.path());
        const QString update = utilityfiles::update(dir.path());
        QVERIFY(writeTestFile(program, "MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=1.0.0.1;"));
        QVERIFY(writeTestFile(update, "MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=1.0.0.2;"));
        // The signature has to be made after the file is complete, since it covers the content.
        QVERIFY(key.signFile(update));

        // Still running after every test: nothing changes.
        auto running = std::make_unique<ProgramInUseLock>(program);
        QVERIFY(running->isLocked());
        int pauses = 0;
        // With the lock held throughout, five tries mean five pauses. The update stays in place,
        // so a later run can try again.
        QCOMPARE(RunSelfReplacement(dir.path(), key.publicKey, 5, [&] { ++pauses; }), TSelfReplaceResult::StillInUse);
        QCOMPARE(pauses, 5);
        QVERIFY(QFileInfo::exists(update));

        // Ends during the waiting: swapped, the previous version kept.
        pauses = 0;
        // The first try finds the lock held, the single pause releases it, and the second try
        // succeeds, hence one pause out of five.
        QCOMPARE(RunSelfReplacement(dir.path(), key.publicKey, 5, [&] { ++pauses; running.reset(); }),
                 TSelfReplaceResult::Replaced);
        QCOMPARE(pauses, 1);
        QCOMPARE(readTestFile(program), QByteArray("MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=1.0.0.2;"));
        QCOMPARE(readTestFile(utilityfiles::previous(dir.path())), QByteArray("MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=1.0.0.1;"));
    }

    void selfReplacementRefusesAnUnsignedUpdate()
    {
        QTemporaryDir dir;
        const QString program = utilityfiles::program(dir.path());
        QVERIFY(writeTestFile(program, "MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=1.0.0.1;"));
        QVERIFY(writeTestFile(utilityfiles::update(dir.path()), "MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=1.0.0.2;"));
        QVERIFY(TestReleaseKey().signFile(utilityfiles::update(dir.path())));   // another key
        // Each TestReleaseKey object has its own key pair, so the signature is well formed but
        // does not match this public key. Nothing holds the program, so the refusal cannot come
        // from the waiting.
        QCOMPARE(RunSelfReplacement(dir.path(), TestReleaseKey().publicKey, 1, [] {}), TSelfReplaceResult::NotReplaced);
        QCOMPARE(readTestFile(program), QByteArray("MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=1.0.0.1;"));
    }

    void handOverStartsTheCopyWithArgumentOne()
    {
        QTemporaryDir dir;
        const QString own = dir.filePath("Quorvel");
        // A stand-in for the utility: writes its arguments where the test can read them.
        QVERIFY(writeTestFile(own, "#!/bin/sh\necho \"$0 $*\" > \"$(dirname \"$0\")/started.txt\"\n"));
        // The file must be executable, or the copy made from it could not be started.
        QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!HandOverToUpdateCopy(dir.path(), own));   // no update waiting
        QVERIFY(writeTestFile(utilityfiles::update(dir.path()), "new"));
        QVERIFY(HandOverToUpdateCopy(dir.path(), own));
        // The copy runs on its own after the call returns, so the result is polled. Waiting for
        // the line end matters because the shell creates the file empty before echo writes to it.
        QTRY_VERIFY(readTestFile(dir.filePath("started.txt")).endsWith("\n"));
        // $0 is the path the script was started by, which proves that the copy ran and not the
        // original, with 1 as its one argument.
        QCOMPARE(readTestFile(dir.filePath("started.txt")).trimmed(), (UtilityUpdateCopy(dir.path()) + " 1").toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
