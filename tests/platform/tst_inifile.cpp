#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "plantedentries.h"
#include "testfiles.h"

#include "platform/userfile.h"

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void namesMatchWithoutCase()
    {
        IniFile ini;
        ini.loadFromData("[Alap]\nAutoUjTetel=1\n[Program]\nUtolsoCeg=12\n");
        QVERIFY(ini.sectionExists("ALAP"));
        QVERIFY(ini.valueExists("alap", "autoujtetel"));
        QCOMPARE(ini.readInteger("PROGRAM", "utolsoceg", -1), 12);
        ini.writeInteger("program", "UTOLSOCEG", 13);
        QCOMPARE(ini.keys("Program"), QStringList{"UtolsoCeg"});
        QCOMPARE(ini.readInteger("Program", "UtolsoCeg"), 13);
        // Unicode case folding: accented section names match too.
        ini.writeString("Árfolyam", "Érték", "x");
        QCOMPARE(ini.readString("ÁRFOLYAM", "éRTÉK"), QString("x"));
    }

    // A name that comes again in another case is listed once, as first written, in the
    // file's order; the same for the keys of a section.
    void namesListedOnceInOrder()
    {
        IniFile ini;
        ini.loadFromData("[Őszi]\nA=1\na=2\nÉv=3\n[Tavaszi]\n[ŐSZI]\nB=4\n[őszi (1)]\n[tavaszi]\n[Nyári]\nÉV=5\n");
        QCOMPARE(ini.sections(), (QStringList{"Őszi", "Tavaszi", "őszi (1)", "Nyári"}));
        QCOMPARE(ini.keys("ŐSZI"), (QStringList{"A", "Év"}));
    }

    // With links refused a file that is a link is neither read nor replaced: the file it
    // leads to keeps its bytes, and a dangling link's target is not created.
    void linksRefused()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("target.ini");
        const QByteArray bytes("[Kint]\nKulcs=1\n");
        QVERIFY(writeTestFile(target, bytes));
        for (const QString &to : {target, dir.filePath("missing.ini")}) {
            const QString link = dir.filePath("link.ini");
            QFile::remove(link);
            QVERIFY(QFile::link(to, link));
            IniFile ini;
            ini.setLinksRefused(true);
            QVERIFY(!ini.load(link));
            QVERIFY(ini.sections().isEmpty());
            ini.writeString("Bent", "Kulcs", "2");
            QVERIFY(!ini.saveChangedKeys());
            QVERIFY(!ini.save());
            QVERIFY(QFileInfo(link).isSymLink());
        }
        QCOMPARE(readTestFile(target), bytes);
        QVERIFY(!QFile::exists(dir.filePath("missing.ini")));
        // Without the refusal a link is read through, but never written through (the settings
        // file, a company's data file): the save is refused naming the link, the target keeps
        // its bytes.
        const QString link = dir.filePath("link.ini");
        QFile::remove(link);
        QVERIFY(QFile::link(target, link));
        IniFile ini(link);
        QVERIFY(ini.sectionExists("Kint"));
        ini.writeString("Bent", "Kulcs", "2");
        const QString refusal = QStringLiteral("A(z) %1 helyén hivatkozás áll, nem fájl.").arg(link);
        QVERIFY(!ini.saveChangedKeys());
        QCOMPARE(ini.errorString(), refusal);
        QVERIFY(!ini.save());
        QCOMPARE(ini.errorString(), refusal);
        QCOMPARE(readTestFile(target), bytes);
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Beneath the data root a link at an INI file's name is never read through, whether or not
    // links were refused for the file (another user of the root may have planted it, leading
    // to a file of his); outside the root it is read through unless refused. The root itself
    // may be reached through a link (where the program was put), and its plain files are read.
    void linkBeneathTheDataRootRefused_data()
    {
        QTest::addColumn<QString>("file");   // relative to the root, or "outside/..."
        QTest::addColumn<bool>("link");      // a link to a file elsewhere at the file's name
        QTest::addColumn<bool>("read");
        QTest::newRow("link in the root") << "MirovanConfig.cfg" << true << false;
        QTest::newRow("link in a company folder") << "Dat001/CegAdatok.cfg" << true << false;
        QTest::newRow("link outside the root") << "outside/Mirovan.ini" << true << true;
        QTest::newRow("plain file, the root reached through a link") << "Dat001/CegAdatok.cfg" << false << true;
    }
    void linkBeneathTheDataRootRefused()
    {
        QFETCH(QString, file);
        QFETCH(bool, link);
        QFETCH(bool, read);
        QTemporaryDir dir;
        static QString root;
        root = dir.filePath("root");   // a link to the real root folder
        QVERIFY(QDir().mkpath(dir.filePath("real/Dat001")) && QDir().mkpath(dir.filePath("outside")));
        QVERIFY(QFile::link(dir.filePath("real"), root));
        mv::setDataRootProvider([] { return root; });
        const auto noRoot = qScopeGuard([] { mv::setDataRootProvider(nullptr); });
        const QString path = file.startsWith(u"outside/") ? dir.filePath(file) : root + u'/' + file;
        const QByteArray bytes("[ZARLAT]\n2025=XXXXXXXXXXXX\n");
        if (link) {
            QVERIFY(writeTestFile(dir.filePath("theirs.cfg"), bytes));
            QVERIFY(QFile::link(dir.filePath("theirs.cfg"), path));
        } else {
            QVERIFY(writeTestFile(path, bytes));
        }
        IniFile ini;
        QCOMPARE(ini.load(path), read);
        QCOMPARE(ini.readString("ZARLAT", "2025"), read ? QStringLiteral("XXXXXXXXXXXX") : QString());
        if (!read) QCOMPARE(ini.errorString(), mv::notAFileText(path, mv::EntryKind::Link));
    }

    // A pipe, folder or socket in the place of the INI file, or of its lock file, stops
    // neither a read nor a write: each is refused at once, the message names the path and what
    // stands there, and nothing is written (the planted entry stays as it was). A device in
    // the file's place is read as refused too; it is never offered to a write, since a test run
    // with the rights to replace it would break the machine on a fault.
    void plantedEntriesRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("where");   // "file" or "lock"
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("found");
        for (const char *where : {"file", "lock"}) {
            QTest::addRow("%s: pipe", where) << where << "fifo" << "csővezeték (FIFO)";
            QTest::addRow("%s: folder", where) << where << "folder" << "mappa";
            QTest::addRow("%s: socket", where) << where << "socket" << "socket";
        }
        QTest::newRow("file: device") << "file" << "device" << "eszközfájl";
    }
    void plantedEntriesRefusedAtOnce()
    {
        QFETCH(QString, where);
        QFETCH(QString, planted);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QString path = dir.filePath("LMNaploLista.ini");
        QString plantedPath = where == QLatin1String("lock") ? path + ".lock" : path;
        if (planted == QLatin1String("device"))
            path = plantedPath = QStringLiteral("/dev/null");
        else
            QVERIFY(plantEntry(plantedPath, planted));
        FifoWatchdog watchdog({plantedPath});
        const auto before = plantedTree(dir.path());
        const QString refusal = QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(plantedPath, found);

        for (const bool linksRefused : {false, true}) {
            IniFile ini;
            ini.setLinksRefused(linksRefused);
            // Reading takes no lock: only a planted file stops it.
            QCOMPARE(ini.load(path), where == QLatin1String("lock"));
            if (where == QLatin1String("file"))
                QCOMPARE(ini.errorString(), refusal);
            ini.writeString("Havi", "FILENEV", "LMNaploLista000.lst");
            if (planted != QLatin1String("device")) {
                QVERIFY(!ini.saveChangedKeys());
                QCOMPARE(ini.errorString(), refusal);
                QVERIFY(!ini.save());
                QCOMPARE(ini.errorString(), refusal);
            }
        }
        QVERIFY(!watchdog.fired());
        QCOMPARE(plantedTree(dir.path()), before);
    }

    // An INI file far larger than any the program keeps (a sparse file here) is refused unread,
    // naming it; changed keys are not merged into it (that would drop what it holds).
    void hugeFileRefusedUnread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("LMNaploLista.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[Havi]\n") > 0 && f.resize(IniFile::MaxFileSize + 1));
        f.close();
        IniFile ini;
        QVERIFY(!ini.load(path));
        QVERIFY2(ini.errorString().contains(path) && ini.errorString().contains(QStringLiteral("túl nagy")),
                 qPrintable(ini.errorString()));
        QVERIFY(ini.sections().isEmpty());
        ini.writeString("Uj", "FILENEV", "LMNaploLista001.lst");
        QVERIFY(!ini.saveChangedKeys());
        QCOMPARE(QFileInfo(path).size(), IniFile::MaxFileSize + 1);
    }

    // A lock another program keeps is waited for as long as the writers wait, then the write
    // is refused, naming the file; nothing is written.
    void lockHeldByAnotherWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("LMNaploLista.ini");
        QVERIFY(writeTestFile(path, "[Havi]\nFILENEV=LMNaploLista000.lst\n"));
        mv::UserLock other(path + ".lock");
        QVERIFY(other.tryLock(0));
        IniFile::setLockWait(0);
        IniFile ini(path);
        ini.writeString("Uj", "FILENEV", "LMNaploLista001.lst");
        const bool saved = ini.saveChangedKeys();
        IniFile::setLockWait(10000);
        QVERIFY(!saved);
        QCOMPARE(ini.errorString(), QStringLiteral("A(z) %1 fájlt egy másik program zárolja.").arg(path));
        QCOMPARE(readTestFile(path), QByteArray("[Havi]\nFILENEV=LMNaploLista000.lst\n"));
    }

    // The folder that writes never make (the open company's): while it is missing, a write into
    // it or below it is refused naming it and makes nothing; other missing folders are made,
    // and so is a folder below it once it is back.
    void folderNeverMadeStaysMissing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("written");
        QTest::newRow("in it") << "Dat002/UserConfig.ini" << false;
        QTest::newRow("below it") << "Dat002/ListaMentesek/lista.ini" << false;
        QTest::newRow("beside it") << "Dat003/UserConfig.ini" << true;
        QTest::newRow("name that begins alike") << "Dat0021/UserConfig.ini" << true;
    }
    void folderNeverMadeStaysMissing()
    {
        QFETCH(QString, file);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString kept = dir.filePath("Dat002");
        IniFile::setFolderNeverMade(kept);
        const auto reset = qScopeGuard([] { IniFile::setFolderNeverMade(QString()); });
        IniFile ini;
        ini.writeString("Alap", "Kulcs", "1");
        QCOMPARE(ini.saveAs(dir.filePath(file)), written);
        QCOMPARE(QFileInfo::exists(dir.filePath(file)), written);
        QVERIFY(!QFileInfo::exists(kept));
        if (!written) QVERIFY2(ini.errorString().contains(kept), qPrintable(ini.errorString()));
        QVERIFY(QDir().mkdir(kept));
        QVERIFY(ini.saveAs(dir.filePath(file)));
    }

    // A missing folder on a write's way is made beneath the data root only: past a linked
    // folder in the root nothing is made (the write is refused naming the link).
    void missingFoldersMadeOnlyBeneathTheRoot()
    {
        QTemporaryDir dir, elsewhere;
        static QString s_root;
        s_root = dir.path();
        mv::setDataRootProvider([] { return s_root; });
        const auto reset = qScopeGuard([] { mv::setDataRootProvider(nullptr); });
        QVERIFY(QDir().mkpath(dir.filePath("Dat001")));
        QVERIFY(QFile::link(elsewhere.path(), dir.filePath("Dat001/Listak")));
        IniFile ini;
        ini.writeString("Alap", "Kulcs", "1");
        QVERIFY(!ini.saveAs(dir.filePath("Dat001/Listak/Uj/lista.ini")));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QVERIFY2(ini.errorString().contains(dir.filePath("Dat001/Listak")) && ini.errorString().contains("hivatkozás"),
                 qPrintable(ini.errorString()));
    }

    void rewriteKeepsOrderCommentsAndUnknownKeys()
    {
        const QByteArray original =
            "; kept comment\r\n[Alap]\r\nIsmeretlen = megmarad \r\nDuplaTizedes=0\r\n\r\n"
            "[Export]\r\nMappa=/tmp\r\n";
        IniFile ini;
        ini.loadFromData(original);
        QCOMPARE(ini.toData(), original);  // no write, no change at all
        ini.writeBool("Alap", "DuplaTizedes", true);
        ini.writeString("Alap", "Uj", "érték");
        ini.writeString("Extra", "Kulcs", "v");
        const QByteArray expected =
            "; kept comment\r\n[Alap]\r\nIsmeretlen = megmarad \r\nDuplaTizedes=1\r\nUj=érték\r\n\r\n"
            "[Export]\r\nMappa=/tmp\r\n\r\n[Extra]\r\nKulcs=v\r\n";
        QCOMPARE(ini.toData(), expected);
        QCOMPARE(ini.sections(), (QStringList{"Alap", "Export", "Extra"}));
        QCOMPARE(ini.readString("Alap", "Ismeretlen"), QString("megmarad"));
    }

    void typedReads_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("one") << "1" << 1 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("other number is true") << "2" << 2 << true;
        QTest::newRow("negative") << "-15" << -15 << true;
        QTest::newRow("hex dollar") << "$1F" << 31 << true;
        QTest::newRow("hex 0x") << "0x10" << 16 << true;
        QTest::newRow("word gives default") << "igen" << 77 << true;
        QTest::newRow("empty gives default") << "" << 77 << true;
        QTest::newRow("trailing junk gives default") << "12a" << 77 << true;
        QTest::newRow("too large gives default") << "99999999999" << 77 << true;
    }
    void typedReads()
    {
        QFETCH(QString, value); QFETCH(int, integer); QFETCH(bool, boolean);
        IniFile ini;
        ini.loadFromData(("[S]\nK=" + value + "\n").toUtf8());
        QCOMPARE(ini.readInteger("S", "K", 77), integer);
        QCOMPARE(ini.readBool("S", "K", true), boolean);
    }

    void missingValuesGiveDefaults()
    {
        IniFile ini;
        ini.loadFromData("[S]\nA=x\n");
        QCOMPARE(ini.readString("S", "B", "def"), QString("def"));
        QCOMPARE(ini.readString("T", "A", "def"), QString("def"));
        QCOMPARE(ini.readBool("S", "B", true), true);
        QCOMPARE(ini.readDate("S", "A", QDate(1980, 1, 1)), QDate(1980, 1, 1));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "abc";
        QTest::newRow("blanks around") << "  abc ";
        QTest::newRow("quoted") << "\"abc\"";
        QTest::newRow("equals inside") << "a=b";
        QTest::newRow("empty") << "";
        QTest::newRow("accents") << "őű ŐŰ";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        IniFile ini;
        ini.writeString("S", "K", value);
        IniFile back;
        back.loadFromData(ini.toData());
        QCOMPARE(back.readString("S", "K", "missing"), value);
    }

    void lineBreakInValueCannotAddKeys()
    {
        IniFile ini;
        ini.writeString("S", "K", "a\n[Other]\nX=1");
        IniFile back;
        back.loadFromData(ini.toData());
        QVERIFY(!back.sectionExists("Other"));
        QCOMPARE(back.keys("S"), QStringList{"K"});
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("short form") << "2024.03.15." << QDate(2024, 3, 15);
        QTest::newRow("iso") << "2024-03-15" << QDate(2024, 3, 15);
        QTest::newRow("impossible day") << "2024.02.30." << QDate(1999, 9, 9);
        QTest::newRow("two parts") << "2024.03" << QDate(1999, 9, 9);
    }
    void dates()
    {
        QFETCH(QString, text); QFETCH(QDate, date);
        IniFile ini;
        ini.loadFromData(("[S]\nD=" + text + "\n").toUtf8());
        QCOMPARE(ini.readDate("S", "D", QDate(1999, 9, 9)), date);
        ini.writeDate("S", "W", QDate(2024, 3, 5));
        QCOMPARE(ini.readString("S", "W"), QString("2024.03.05."));
    }

    void deleteKeyAndEraseSection()
    {
        IniFile ini;
        ini.loadFromData("[A]\nX=1\nY=2\n[B]\nZ=3\n[b]\nZ=4\n");
        ini.deleteKey("a", "x");
        QCOMPARE(ini.keys("A"), QStringList{"Y"});
        ini.eraseSection("B");
        QVERIFY(!ini.sectionExists("B"));  // the duplicate goes with it
        QCOMPARE(ini.sections(), QStringList{"A"});
    }

    void readsWindows1250File()
    {
        IniFile ini(QStringLiteral(MV_FIXTURES_DIR "/cp1250.ini"));
        QVERIFY(ini.fileExisted());
        QCOMPARE(ini.readCodec(), mv::TextCodec::Windows1250);
        QCOMPARE(ini.readString("Ceg", "Nev"), QString("Kovács és Társa Kft."));
        QCOMPARE(ini.readString("CEG", "VÁROS"), QString("Győr"));
    }

    void savesUtf8Atomically()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sub/x.cfg");
        IniFile ini(path);
        QVERIFY(!ini.fileExisted());
        ini.writeString("Ceg", "Nev", "Győr");
        QVERIFY(ini.save());
        QCOMPARE(readTestFile(path), QByteArray("[Ceg]\nNev=Győr\n"));
        QVERIFY(!QFile::exists(path + ".lock"));
        // A chosen peer code page.
        ini.setWriteCodec(mv::TextCodec::Windows1250);
        QVERIFY(ini.save());
        QCOMPARE(readTestFile(path), QByteArray("[Ceg]\nNev=Gy\xf5r\n"));
    }

    void utf8WithBomKeepsBom()
    {
        IniFile ini;
        ini.loadFromData("\xEF\xBB\xBF[S]\nK=ő\n");
        QCOMPARE(ini.readString("s", "k"), QString("ő"));
        QVERIFY(ini.toData().startsWith("\xEF\xBB\xBF[S]"));
    }

    void twoWritersMergeChangedKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("MirovanConfig.cfg");
        QVERIFY(writeTestFile(path, "[Alap]\nA=1\nB=1\n[Zar]\n2023=0\n"));
        IniFile first(path), second(path);
        first.writeString("Alap", "A", "first");
        first.deleteKey("Alap", "B");
        second.writeString("Alap", "C", "second");
        second.writeString("Zar", "2024", "1");
        QVERIFY(first.saveChangedKeys());
        QVERIFY(second.saveChangedKeys());
        IniFile disk(path);
        QCOMPARE(disk.readString("Alap", "A"), QString("first"));
        QVERIFY(!disk.valueExists("Alap", "B"));
        QCOMPARE(disk.readString("Alap", "C"), QString("second"));
        QCOMPARE(disk.readString("Zar", "2024"), QString("1"));
        QCOMPARE(disk.readString("Zar", "2023"), QString("0"));
        // The second writer now sees the first one's value too.
        QCOMPARE(second.readString("Alap", "A"), QString("first"));
        QVERIFY(!second.isModified());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
