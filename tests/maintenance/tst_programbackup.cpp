// Program backup and restore: what is saved (one level of each folder, the machine settings
// file, never the user store), the restore putting it back, and archives refused before any
// file is written.
#include "archiveentries.h"
#include "companyfixture.h"
#include "maintenance/programbackup.h"
#include "plantedentries.h"

#include "shell/progress.h"
#include "worknameracer.h"

#include <QTimer>
#include <QtTest>

#include <memory>

class TestProgramBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_machine;
    TProgramIdentity m_id;

    QString root() const { return m_f->root.path(); }
    QString machine() const { return m_machine->path() + u'/'; }
    QString archive() const { return root() + QStringLiteral("PrgMent/prg.mxs"); }

    // A program archive holding a good settings file, then `hostile` as a file name.
    void writeArchiveWith(const QString &hostile)
    {
        TMediaStream ms;
        QDir().mkpath(root() + QStringLiteral("PrgMent"));
        ms.setFileName(archive());
        ms.Open();
        QVERIFY(AddBackupInfoValues(ms, m_id, QStringLiteral("PROGRAM"), QString()));
        QVERIFY(ms.AddBuffer("[Alap]\nUtolso=9\n", 0, QStringLiteral("MirovanConfig.cfg"), 2, QStringLiteral(".cfg")));
        QVERIFY(ms.AddBuffer("evil", 0, hostile, 2, QString()));
        ms.Close();
    }

private slots:
    void init()
    {
        m_f = std::make_unique<CompanyFixture>();
        QVERIFY2(m_f->ready(), qPrintable(m_f->error));
        m_machine = std::make_unique<QTemporaryDir>();
        m_id = TProgramIdentity();
        m_id.DataRoot = root();
        m_id.InstalledVersion = QStringLiteral("1.9.6.122");
        m_id.MachineFolder = machine();
        QVERIFY(writeTestFile(root() + QStringLiteral("Mirovan"), "program"));
        QVERIFY(writeTestFile(root() + QStringLiteral("MirovanConfig.cfg"), "[Alap]\nUtolso=1\n"));
        QVERIFY(writeTestFile(root() + QStringLiteral("MirovanBindery.cfg"), "[USERS]\nADMIN=3:pbkdf2-sha256:1:00:11\n"));
        QVERIFY(writeTestFile(root() + QStringLiteral("Listak/egy.lst"), "list"));
        QVERIFY(writeTestFile(root() + QStringLiteral("Listak/.rejtett"), "hidden"));
        QVERIFY(writeTestFile(root() + QStringLiteral("Listak/al/ketto.lst"), "deeper"));
        QVERIFY(writeTestFile(root() + QStringLiteral("Levelek/level.rtf"), "letter"));
        QVERIFY(writeTestFile(machine() + QStringLiteral("MirovanGepConfig.cfg"), "[Alap]\nUtolsoCeg=1\n"));
    }

    void cleanup()
    {
        m_f.reset();
        m_machine.reset();
    }

    void backupAndRestoreRoundTrip()
    {
        QDir(root() + QStringLiteral("Export")).removeRecursively();
        QVERIFY(m_f->open());   // the common tables are open while they are saved
        TProgramBackup p(m_id);
        QCOMPARE(p.BackupProgram(archive()), 0);
        m_f->gear.CloseCompany();

        const QStringList saved = archiveFileEntries(archive(), 2);
        for (const QString &name : {QStringLiteral("Mirovan"), QStringLiteral("Dat000K\\Common.db"), QStringLiteral("Listak\\egy.lst"),
                                    QStringLiteral("Listak\\.rejtett"), QStringLiteral("MirovanConfig.cfg"),
                                    QStringLiteral("Levelek\\level.rtf"), QStringLiteral("{win}\\MirovanGepConfig.cfg")})
            QVERIFY2(saved.contains(name), qPrintable(name));
        for (const QString &name : saved) {
            QVERIFY2(!name.contains(QStringLiteral("ketto.lst")), "subfolders are not entered");
            QVERIFY2(!name.contains(QStringLiteral("Bindery"), Qt::CaseInsensitive), "the user store is never saved");
            QVERIFY2(!IsSessionFile(name), qPrintable(name));
        }

        QVERIFY(p.ReadProgramBackupInfo(archive()));
        QCOMPARE(p.ProgramVersion, QStringLiteral("1.9.6.122"));
        QVERIFY(!p.BackupDateTime.trimmed().isEmpty());

        QVERIFY(writeTestFile(root() + QStringLiteral("Listak/egy.lst"), "changed"));
        QVERIFY(QFile::remove(machine() + QStringLiteral("MirovanGepConfig.cfg")));
        QCOMPARE(p.RestoreProgram(archive()), 0);
        QCOMPARE(readTestFile(root() + QStringLiteral("Listak/egy.lst")), QByteArray("list"));
        QCOMPARE(readTestFile(machine() + QStringLiteral("MirovanGepConfig.cfg")), QByteArray("[Alap]\nUtolsoCeg=1\n"));
        for (const QString &value : {QStringLiteral("PROGRAMVER"), QStringLiteral("PROGRAMNEV"), QStringLiteral("PROGRAMAZONOSITO")})
            QVERIFY(!QFileInfo::exists(root() + value));
        QVERIFY(m_f->open());
        QVERIFY(m_f->seam.messages.isEmpty());
    }

    // The program backup raced as the data backup is (tst_databackup): another user renames a
    // file or a link of his over its work names at each step in turn; no backup says it
    // succeeded unless its archive is its own, and nothing of the other user's changes.
    void aBackupNeverTakesAnotherUsersFileAsItsArchive()
    {
        TProgramBackup p(m_id);
        const QString wrong = raceArchiveWrites(
            archive(), 240,
            [&](QString *error) {
                const int result = p.BackupProgram(archive());
                *error = p.LastError();
                return result;
            },
            [&](const QString &path) { return TProgramBackup(m_id).ReadProgramBackupInfo(path); });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A pipe, a folder or an endless device or a link to one among the files saved (in a saved folder
    // and in a single item's place): the backup neither waits on it nor reads it, saves the
    // plain files, and leaves the planted entry as it was.
    void plantedEntriesAreLeftOut_data()
    {
        QTest::addColumn<QString>("planted");
        for (const QString &kind : plantedKinds()) QTest::newRow(qPrintable(kind)) << kind;
    }
    void plantedEntriesAreLeftOut()
    {
        QFETCH(QString, planted);
        const QStringList places = {root() + QStringLiteral("Listak/cso.lst"), root() + QStringLiteral("Dat000K/cso.db"),
                                    root() + QStringLiteral("Mirovan.log")};
        for (const QString &place : places) QVERIFY_PLANTED(place, planted);
        FifoWatchdog watchdog(places);
        const auto before = plantedTree(root() + QStringLiteral("Listak"));
        TProgramBackup p(m_id);
        QCOMPARE(p.BackupProgram(archive()), 0);
        QVERIFY(!watchdog.fired());
        const QStringList saved = archiveFileEntries(archive(), 2);
        QVERIFY(saved.contains(QStringLiteral("Listak\\egy.lst")));
        for (const QString &name : saved) QVERIFY2(!name.contains(QStringLiteral("cso.")) && !name.endsWith(QStringLiteral(".log")), qPrintable(name));
        QCOMPARE(plantedTree(root() + QStringLiteral("Listak")), before);
    }

    // A 2 GB file (sparse, nothing written) planted in a saved folder and a link in a single
    // item's place: the backup carries neither, names both when it ends, and saves the rest.
    void aHugeFileAndALinkAreLeftOutByName()
    {
        const QString huge = root() + QStringLiteral("Listak/nagy.lst");
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(2) * 1024 * 1024 * 1024));
        }
        QVERIFY(writeTestFile(m_machine->path() + QStringLiteral("/masik.cfg"), "another file"));
        QVERIFY(QFile::remove(root() + QStringLiteral("MirovanConfig.cfg")));
        QVERIFY(QFile::link(m_machine->path() + QStringLiteral("/masik.cfg"), root() + QStringLiteral("MirovanConfig.cfg")));
        TProgramBackup p(m_id);
        QCOMPARE(p.BackupProgram(archive()), 0);
        const QStringList saved = archiveFileEntries(archive(), 2);
        QVERIFY(saved.contains(QStringLiteral("Listak\\egy.lst")));
        QVERIFY(!saved.contains(QStringLiteral("Listak\\nagy.lst")));
        QVERIFY(!saved.contains(QStringLiteral("MirovanConfig.cfg")));
        QCOMPARE(m_f->seam.messages.size(), qsizetype(1));
        const QString said = m_f->seam.messages.first().text;
        QVERIFY2(said.contains(huge) && said.contains(QStringLiteral("túl nagy (2147483648 bájt")), qPrintable(said));
        QVERIFY2(said.contains(root() + QStringLiteral("MirovanConfig.cfg")) && said.contains(QStringLiteral("hivatkozás")),
                 qPrintable(said));
    }

    // Esc in the progress window as soon as the backup looks at it: the backup ends, told, and
    // leaves no archive.
    void escEndsTheBackup()
    {
        QTimer escAtOnce;
        escAtOnce.setSingleShot(true);
        QObject::connect(&escAtOnce, &QTimer::timeout, [] {
            if (TProgressForm *progress = ProgressForm()) progress->keyPressed(Qt::Key_Escape);
            else ProgressCancelFlag() = true;
        });
        escAtOnce.start(0);
        TProgramBackup p(m_id);
        QCOMPARE(p.BackupProgram(archive()), -1);
        QVERIFY2(p.LastError().contains(QStringLiteral("megszakította")), qPrintable(p.LastError()));
        QVERIFY(!QFileInfo::exists(archive()));
    }

    void dataBackupIsNoProgramBackup()
    {
        TDataBackup d(m_id);
        TCegInfo c;
        c.Nev = QStringLiteral("Alfa");
        c.CegSorszam = 1;
        d.BackupList = {c};
        QCOMPARE(d.BackupData(archive()), 0);
        TProgramBackup p(m_id);
        QVERIFY(!p.ReadProgramBackupInfo(archive()));
        QVERIFY(m_f->seam.messages.last().text.contains(QStringLiteral("nem programmentés állomány")));
        const QByteArray settings = readTestFile(root() + QStringLiteral("MirovanConfig.cfg"));
        QCOMPARE(p.RestoreProgram(archive()), -1);
        QCOMPARE(readTestFile(root() + QStringLiteral("MirovanConfig.cfg")), settings);
    }

    void hostileArchiveWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << QStringLiteral("..\\kint.txt");
        QTest::newRow("absolute") << QStringLiteral("/tmp/kint.txt");
        QTest::newRow("drive letter") << QStringLiteral("D:\\kint.txt");
        QTest::newRow("other machine file") << QStringLiteral("{win}\\win.ini");
    }

    void hostileArchiveWritesNothing()
    {
        QFETCH(QString, name);
        writeArchiveWith(name);
        const QByteArray settings = readTestFile(root() + QStringLiteral("MirovanConfig.cfg"));
        TProgramBackup p(m_id);
        QCOMPARE(p.RestoreProgram(archive()), -1);
        QCOMPARE(readTestFile(root() + QStringLiteral("MirovanConfig.cfg")), settings);
        QVERIFY(!QFileInfo::exists(QDir::cleanPath(root() + QStringLiteral("../kint.txt"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/kint.txt")));
        QVERIFY(!QFileInfo::exists(machine() + QStringLiteral("win.ini")));
        QVERIFY(m_f->seam.messages.last().text.startsWith(QStringLiteral("A visszatöltés során hiba történt (")));
    }

    void archiveNotWholeIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("the index lost its last record") << "index";
        QTest::newRow("the data file padded by one byte") << "data";
        QTest::newRow("the data file cut by one byte") << "cut";
        // A file record's first letter or group changed: the file would be restored under
        // another name, or passed over, while the restore said it finished.
        QTest::newRow("a file's name changed") << "name";
        QTest::newRow("a file's group changed") << "group";
        // Its plain size one more or one less: the expansion ends short or runs past it.
        QTest::newRow("a file's plain size + 1") << "plain+";
        QTest::newRow("a file's plain size - 1") << "plain-";
    }

    // A program backup whose index lost a record, or whose data file was cut or padded, is
    // refused before anything is restored: every saved file keeps what it holds now.
    void archiveNotWholeIsRefused()
    {
        QFETCH(QString, damage);
        TProgramBackup p(m_id);
        QCOMPARE(p.BackupProgram(archive()), 0);
        QVERIFY(writeTestFile(root() + QStringLiteral("Listak/egy.lst"), "changed"));
        const QString index = root() + QStringLiteral("PrgMent/prg.mxi");
        const QByteArray indexBytes = readTestFile(index), data = readTestFile(archive());
        QVERIFY(indexBytes.size() > 34 + 199 && data.size() > 1);
        if (damage == u"index") QVERIFY(writeTestFile(index, indexBytes.left(indexBytes.size() - 199)));
        else if (damage == u"data") QVERIFY(writeTestFile(archive(), data + QByteArray(1, '\0')));
        else if (damage == u"cut") QVERIFY(writeTestFile(archive(), data.left(data.size() - 1)));
        else {
            // The record of Listak\egy.lst: its name's first letter (after the length byte at
            // 12), its group (163) or its plain size's low byte (175) changed.
            qsizetype at = -1;
            for (qsizetype r = 34; r + 199 <= indexBytes.size(); r += 199)
                if (indexBytes.mid(r + 13, 14) == "Listak\\egy.lst") at = r;
            QVERIFY(at > 0);
            QByteArray spoiled = indexBytes;
            if (damage == u"name") spoiled[at + 13] = 'K';
            else if (damage == u"plain+") spoiled[at + 175] = char(spoiled[at + 175] + 1);
            else if (damage == u"plain-") spoiled[at + 175] = char(spoiled[at + 175] - 1);
            else spoiled[at + 163] = char(spoiled[at + 163] + 1);
            QVERIFY(writeTestFile(index, spoiled));
        }
        const QMap<QString, QByteArray> before = plantedTree(root());
        const QMap<QString, QByteArray> machineBefore = plantedTree(machine());
        QCOMPARE(p.RestoreProgram(archive()), -1);
        QVERIFY2(p.LastError().contains(QDir::toNativeSeparators(archive())), qPrintable(p.LastError()));
        QCOMPARE(plantedTree(root()), before);
        QCOMPARE(plantedTree(machine()), machineBefore);
        QCOMPARE(readTestFile(root() + QStringLiteral("Listak/egy.lst")), QByteArray("changed"));
    }
};

QTEST_GUILESS_MAIN(TestProgramBackup)
#include "tst_programbackup.moc"
