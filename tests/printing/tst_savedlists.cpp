#include "printing/savedlists.h"
#include "platform/inifile.h"
#include "plantedentries.h"
#include "plantedlistslink.h"
#include "testfiles.h"

#include <QDir>
#include <QtTest>
#include "platform/userfile.h"
#include <QTemporaryDir>

namespace {

TDocumentPages sampleDocument()
{
    TDocumentPages doc;
    doc.SetDocumentName(QStringLiteral("Naplólista"));
    doc.PageLayout = plA4L;
    doc.MatrixRules = mrFS14DH | mrSL | mrNoDoubleWidth;
    doc.FormFeedPrintEnd = true;
    doc.MatrixScriptLevel = 1;
    doc.AddPage({QStringLiteral("setfont=Arial;10;Bold"), QStringLiteral("text=20;100;Left;Árvíztűrő tükörfúrógép"),
                 QStringLiteral("  line = 20; 130; 2949; 130; 1  "), QString()});
    doc.AddPage({});
    doc.AddPage({QStringLiteral("text=2058;100;Right;3/3. lap")});
    return doc;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


// Runs one operation on saved list "Havi" of `index` with the sample document (new lists are
// saved as "Új"): whether it was done, and its message.
bool runOperation(const QString &index, const QString &operation, TDocumentPages &loaded, QString &error)
{
    const TDocumentPages doc = sampleDocument();
    TSavedLists lists(index);
    lists.SetDocument(&doc);
    bool done = false;
    if (operation == QLatin1String("load"))
        done = TSavedLists::LoadList(index, QStringLiteral("Havi"), loaded, &error);
    else if (operation == QLatin1String("save as"))
        done = !lists.SaveAs(QStringLiteral("Új")).isEmpty();
    else if (operation == QLatin1String("modify"))
        done = lists.Modify(QStringLiteral("Havi"));
    else if (operation == QLatin1String("delete"))
        done = lists.Delete(QStringLiteral("Havi"));
    else
        done = lists.SaveLast();
    if (error.isEmpty())
        error = lists.LastError();
    return done;
}

} // namespace

class TestSavedLists : public QObject
{
    Q_OBJECT
private slots:
    void savedAndReloadedByteForByte()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        const TDocumentPages doc = sampleDocument();
        TSavedLists lists(index);
        lists.SetDocument(&doc);
        QCOMPARE(lists.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));
        const QString file = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista000.lst"));
        const QByteArray written = fileBytes(file);
        QVERIFY(written.startsWith("<<PAGENUMBER=1>>\r\nsetfont=Arial;10;Bold\r\n"));

        TDocumentPages loaded;
        QString error;
        QVERIFY2(TSavedLists::LoadList(index, QStringLiteral("Havi"), loaded, &error), qPrintable(error));
        QCOMPARE(loaded.PageCount(), 3);
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(loaded.Pages(p), doc.Pages(p));
        QCOMPARE(TSavedLists::ListFileBytes(loaded), written);
        QCOMPARE(loaded.DocumentName, doc.DocumentName);
        QCOMPARE(loaded.PageLayout, plA4L);
        QCOMPARE(loaded.MatrixRules, unsigned(mrFS14DH | mrSL));  // the unnamed rules are not kept
        QCOMPARE(loaded.MatrixScriptLevel, 1);
        QVERIFY(loaded.FormFeedPrintEnd && !loaded.FormFeedPageEnd);

        IniFile ini(index);
        QCOMPARE(ini.keys(QStringLiteral("Havi")).mid(0, 4),
                 QStringList({"FILENEV", "KESZULTDATUM", "KESZULTIDO", "PAGELAYOUT"}));
        QCOMPARE(ini.readString(QStringLiteral("Havi"), QStringLiteral("PAGECOUNT")), QStringLiteral("3"));
        QCOMPARE(ini.readString(QStringLiteral("Havi"), QStringLiteral("PAGEWIDTH")), QStringLiteral("2970"));
        QCOMPARE(ini.readString(QStringLiteral("Havi"), QStringLiteral("MATRIXPRINTERRULES")), QStringLiteral("FS14DH SL"));
        QCOMPARE(ini.readString(QStringLiteral("Havi"), QStringLiteral("MARGINTOP")), QStringLiteral("10"));
    }

    void newNamesNumbersModifyAndDelete()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("LMNaploLista.ini"));
        TDocumentPages doc = sampleDocument();
        TSavedLists lists(index);
        lists.SetDocument(&doc);
        QCOMPARE(lists.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));
        // A file left in the folder keeps its number: the next list takes the next free one.
        QFile stray(dir.filePath(QStringLiteral("LMNaploLista001.lst")));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write("kept");
        stray.close();
        QCOMPARE(lists.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi (1)"));
        IniFile ini(index);
        QCOMPARE(ini.readString(QStringLiteral("Havi (1)"), QStringLiteral("FILENEV")), QStringLiteral("LMNaploLista002.lst"));
        QCOMPARE(fileBytes(stray.fileName()), QByteArray("kept"));

        // Modifying rewrites the list's own file.
        doc.Pages(1).append(QStringLiteral("text=20;300;Left;új sor"));
        QVERIFY(lists.Modify(QStringLiteral("Havi")));
        QVERIFY(fileBytes(dir.filePath(QStringLiteral("LMNaploLista000.lst"))).contains("új sor"));
        QVERIFY(!fileBytes(dir.filePath(QStringLiteral("LMNaploLista002.lst"))).contains("új sor"));

        QVERIFY(lists.Delete(QStringLiteral("Havi")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("LMNaploLista000.lst"))));
        QVERIFY(!lists.Menu().Groups().contains(QStringLiteral("Havi")));

        // The last list is replaced, never duplicated; it is hidden from the menu.
        QVERIFY(lists.SaveLast());
        QVERIFY(lists.SaveLast());
        ini.load(index);
        QCOMPARE(ini.sections().count(TSavedLists::LastListGroup), 1);
        for (const auto &entry : lists.Menu().MenuEntries())
            QVERIFY(entry.Caption != TSavedLists::LastListGroup);
    }

    void twoDesksDeleteOrModifyAsSeen_data()
    {
        QTest::addColumn<QString>("action");      // desk A's answer to its question
        QTest::addColumn<QString>("meanwhile");   // what desk B did since
        QTest::addColumn<QString>("told");        // what desk A is told; empty: done
        for (const QString action : {QStringLiteral("delete"), QStringLiteral("modify")}) {
            QTest::addRow("%s, nothing else", qPrintable(action)) << action << "nothing" << QString();
            QTest::addRow("%s, modified on the other desk", qPrintable(action)) << action << "modified" << "módosították";
            QTest::addRow("%s, deleted on the other desk", qPrintable(action)) << action << "deleted" << "törölték";
            // The new list takes the freed file name (the first free one) as well as the name:
            // another list under the name, its identity its own.
            QTest::addRow("%s, deleted and saved anew on the other desk", qPrintable(action))
                << action << "saved anew" << "törölték, majd újra felvették";
        }
    }
    // Two desks on one company's saved lists (two objects, each with its own reading of the
    // index, as two programs have): desk A's menu shows "Havi" (beside "Havi negyedéves"), desk
    // B then modifies it, deletes it, or deletes it and saves a new "Havi", which takes the old
    // list's file name too; then desk A deletes "Havi" or saves its list over it. Only a list
    // standing as desk A's menu showed it is deleted or overwritten; otherwise the index and
    // every list file stay as desk B left them (its new list loads with its own two pages), and
    // desk A is told 9005's detail naming the list and what happened.
    void twoDesksDeleteOrModifyAsSeen()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        const auto pagesOf = [](const QStringList &texts) {
            TDocumentPages d;
            for (const QString &t : texts) d.AddPage({QStringLiteral("text=20;100;Left;") + t});
            return d;
        };
        const TDocumentPages first = pagesOf({QStringLiteral("Havi régi")});
        const TDocumentPages quarter = pagesOf({QStringLiteral("Negyedév")});
        const TDocumentPages other = pagesOf({QStringLiteral("B asztal 1"), QStringLiteral("B asztal 2")});
        const TDocumentPages mine = pagesOf({QStringLiteral("A asztal 1"), QStringLiteral("A asztal 2"), QStringLiteral("A asztal 3")});
        TSavedLists b(index);
        b.SetDocument(&first);
        QCOMPARE(b.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));
        b.SetDocument(&quarter);
        QCOMPARE(b.SaveAs(QStringLiteral("Havi negyedéves")), QStringLiteral("Havi negyedéves"));
        const QString folder = dir.filePath(QStringLiteral("ListaMentesek/"));
        const QString havisFile = IniFile(index).readString(QStringLiteral("Havi"), QStringLiteral("FILENEV"));

        TSavedLists a(index);
        a.SetDocument(&mine);
        const TParameterGroupState seen = a.Menu().SeenState(QStringLiteral("Havi"));
        QVERIFY(seen.exists);

        b.SetDocument(&other);
        if (meanwhile == u"modified") QVERIFY(b.Modify(QStringLiteral("Havi")));
        if (meanwhile == u"deleted" || meanwhile == u"saved anew") QVERIFY(b.Delete(QStringLiteral("Havi")));
        if (meanwhile == u"saved anew") {
            QCOMPARE(b.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));
            QCOMPARE(IniFile(index).readString(QStringLiteral("Havi"), QStringLiteral("FILENEV")), havisFile);
        }
        const QByteArray indexLeft = readTestFile(index);
        const QByteArray fileLeft = fileBytes(folder + havisFile);

        const bool done = action == u"delete" ? a.Delete(QStringLiteral("Havi"), seen) : a.Modify(QStringLiteral("Havi"), seen);
        TDocumentPages loaded;
        QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Havi negyedéves"), loaded, nullptr));
        QCOMPARE(loaded.Pages(1), quarter.Pages(1));
        if (told.isEmpty()) {
            QVERIFY2(done, qPrintable(a.LastError()));
            QVERIFY(a.ChangedMeanwhile().isEmpty());
            if (action == u"delete") {
                QVERIFY(!IniFile(index).sectionExists(QStringLiteral("Havi")));
                QVERIFY(!QFile::exists(folder + havisFile));
            } else {
                TDocumentPages saved;
                QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Havi"), saved, nullptr));
                QCOMPARE(saved.PageCount(), 3);
                QCOMPARE(saved.Pages(3), mine.Pages(3));
            }
            return;
        }
        QVERIFY(!done);
        const QString detail = QStringLiteral("(Lista: Havi - a kérdés óta egy másik munkahelyen %1; nem változott semmi.)").arg(told);
        QCOMPARE(a.ChangedMeanwhile(), detail);
        QCOMPARE(a.LastError(), detail);
        QCOMPARE(readTestFile(index), indexLeft);
        QCOMPARE(fileBytes(folder + havisFile), fileLeft);
        if (meanwhile != u"deleted") {
            TDocumentPages kept;
            QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Havi"), kept, nullptr));
            QCOMPARE(kept.PageCount(), 2);
            QCOMPARE(kept.Pages(2), other.Pages(2));
        }
        // No list file is left that the index does not name.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files).size(), meanwhile == u"deleted" ? 1 : 2);
    }

    // Two desks saving a new list at once both find the same first free file name: the desk
    // whose index write comes second is refused before its file is put in place, and the
    // first desk's list keeps its pages.
    void freeFileNameTakenMeanwhile()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        TDocumentPages mine, other;
        mine.AddPage({QStringLiteral("text=20;100;Left;A asztal")});
        other.AddPage({QStringLiteral("text=20;100;Left;B asztal")});
        other.AddPage({QStringLiteral("text=20;100;Left;B asztal 2")});
        TSavedLists a(index), b(index);
        a.SetDocument(&mine);
        b.SetDocument(&other);
        const auto save = a.Menu().OnBeforeSave;
        a.Menu().OnBeforeSave = [&] {
            save();   // desk A's file name chosen, its list written beside it
            QCOMPARE(b.SaveAs(QStringLiteral("Éves")), QStringLiteral("Éves"));
        };
        QCOMPARE(a.SaveAs(QStringLiteral("Havi")), QString());
        QCOMPARE(a.ChangedMeanwhile(),
                 QStringLiteral("(Lista: Havi - a listafájl nevét (LMNaploLista000.lst) közben egy másik munkahelyen mentett "
                                "lista kapta; nem változott semmi.)"));
        IniFile ini(index);
        QVERIFY(!ini.sectionExists(QStringLiteral("Havi")));
        QCOMPARE(ini.readString(QStringLiteral("Éves"), QStringLiteral("FILENEV")), QStringLiteral("LMNaploLista000.lst"));
        TDocumentPages loaded;
        QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Éves"), loaded, nullptr));
        QCOMPARE(loaded.PageCount(), 2);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("ListaMentesek"))).entryList({QStringLiteral("*.lst")}, QDir::Files),
                 QStringList{QStringLiteral("LMNaploLista000.lst")});
    }

    // The last list replaced on desk A removes the file the index names for it now, not the one
    // desk A read earlier: desk B's own last list and a list it saved since took those names.
    void lastListReplacesOnlyItsOwnFile()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        TDocumentPages page;
        page.AddPage({QStringLiteral("text=20;100;Left;lap")});
        TDocumentPages yearly;
        yearly.AddPage({QStringLiteral("text=20;100;Left;Éves 1")});
        yearly.AddPage({QStringLiteral("text=20;100;Left;Éves 2")});
        TSavedLists b(index);
        b.SetDocument(&page);
        QCOMPARE(b.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));   // 000
        QVERIFY(b.SaveLast());                                                // 001
        TSavedLists a(index);                                                 // reads: last list in 001
        a.SetDocument(&page);
        QVERIFY(b.Delete(QStringLiteral("Havi")));                            // 000 freed
        QVERIFY(b.SaveLast());                                                // 001 goes, the last list in 000
        b.SetDocument(&yearly);
        QCOMPARE(b.SaveAs(QStringLiteral("Éves")), QStringLiteral("Éves"));   // 001
        QCOMPARE(IniFile(index).readString(QStringLiteral("Éves"), QStringLiteral("FILENEV")), QStringLiteral("LMNaploLista001.lst"));
        QVERIFY(a.SaveLast());
        TDocumentPages loaded;
        QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Éves"), loaded, nullptr));
        QCOMPARE(loaded.PageCount(), 2);
        QCOMPARE(loaded.Pages(2), yearly.Pages(2));
        IniFile ini(index);
        QCOMPARE(ini.sections().count(TSavedLists::LastListGroup), 1);
        QVERIFY(TSavedLists::LoadList(index, TSavedLists::LastListGroup, loaded, nullptr));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("ListaMentesek"))).entryList({QStringLiteral("*.lst")}, QDir::Files).size(), 2);
    }

    void listFileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("parent, backslash") << "..\\secret.lst";
        QTest::newRow("parent, slash") << "../secret.lst";
        QTest::newRow("absolute") << "/tmp/secret.lst";
        QTest::newRow("sub-folder") << "sub/secret.lst";
        QTest::newRow("dot-dot") << "..";
        QTest::newRow("drive") << "C:secret.lst";
    }
    void listFileNamesStayInTheFolder()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("lists/sub")));
        const QString index = dir.filePath(QStringLiteral("lists/LMX.ini"));
        const QString outside = dir.filePath(QStringLiteral("secret.lst"));
        for (const QString &path : {outside, dir.filePath(QStringLiteral("lists/sub/secret.lst"))}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<<PAGENUMBER=1>>\r\nsecret\r\n");
        }
        IniFile ini(index);
        ini.writeString(QStringLiteral("Rossz"), QStringLiteral("FILENEV"), fileName);
        QVERIFY(ini.save());

        QVERIFY(TSavedLists::ListFilePath(dir.filePath(QStringLiteral("lists")), fileName).isEmpty());
        TDocumentPages doc;
        QString error;
        QVERIFY(!TSavedLists::LoadList(index, QStringLiteral("Rossz"), doc, &error));
        QCOMPARE(error, QStringLiteral("A listafájl nem létezik!"));
        QCOMPARE(doc.PageCount(), 0);

        TSavedLists lists(index);
        QVERIFY(lists.Delete(QStringLiteral("Rossz")));
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("lists/sub/secret.lst"))));
    }

    // The index file and the list files are held to one rule: one that is a symbolic link,
    // wherever it points (outside the folder, to another file inside it, nowhere), is neither
    // read nor written through. Each operation either refuses with the link message naming
    // the file or, when it needs no linked file, works beside the link; the link's target is
    // never changed nor created.
    void linkedFilesRefused_data()
    {
        QTest::addColumn<QString>("linked");     // "index" or "list"
        QTest::addColumn<QString>("target");     // "outside", "inside" or "dangling"
        QTest::addColumn<QString>("operation");  // load, save as, modify, delete, last list
        for (const char *linked : {"index", "list"})
            for (const char *target : {"outside", "inside", "dangling"})
                for (const char *operation : {"load", "save as", "modify", "delete", "last list"})
                    QTest::addRow("%s %s, %s", linked, target, operation) << linked << target << operation;
    }
    void linkedFilesRefused()
    {
        QFETCH(QString, linked);
        QFETCH(QString, target);
        QFETCH(QString, operation);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("lists"))));
        const QString index = dir.filePath(QStringLiteral("lists/LMX.ini"));
        const QString listFile = dir.filePath(QStringLiteral("lists/LMX000.lst"));
        const QByteArray indexBytes("[Havi]\r\nFILENEV=LMX000.lst\r\nPAGECOUNT=1\r\n"
                                    "[##UTOLSO##]\r\nFILENEV=LMX000.lst\r\nPAGECOUNT=1\r\n");
        const QByteArray listBytes("<<PAGENUMBER=1>>\r\ntext=20;100;Left;titok\r\n");
        const bool indexLinked = linked == QLatin1String("index");
        const QByteArray targetBytes = indexLinked ? indexBytes : listBytes;
        const QString suffix = indexLinked ? QStringLiteral(".ini") : QStringLiteral(".lst");
        const QString targetPath = target == QLatin1String("outside") ? dir.filePath(QStringLiteral("outside") + suffix)
            : target == QLatin1String("inside")                       ? dir.filePath(QStringLiteral("lists/LMX999") + suffix)
                                                                      : dir.filePath(QStringLiteral("created") + suffix);
        if (target != QLatin1String("dangling"))
            QVERIFY(writeTestFile(targetPath, targetBytes));
        if (indexLinked) {
            QVERIFY(QFile::link(targetPath, index));
            QVERIFY(writeTestFile(listFile, listBytes));
        } else {
            QVERIFY(writeTestFile(index, indexBytes));
            QVERIFY(QFile::link(targetPath, listFile));
        }
        const QString linkPath = indexLinked ? index : listFile;
        const QString refusal = indexLinked ? TSavedLists::LinkedIndexText(index) : TSavedLists::LinkedListText(listFile);

        const TDocumentPages doc = sampleDocument();
        QString error;
        TDocumentPages loaded;
        const bool done = runOperation(index, operation, loaded, error);
        if (operation == QLatin1String("load"))
            QCOMPARE(loaded.PageCount(), 0);

        // A linked index refuses everything; a linked list file refuses what would read,
        // rewrite or delete it (a deletion that took the entry alone would leave the user
        // believing the file gone). A new list and the last list need no linked list file: they
        // go to the next free name.
        const bool refused = indexLinked || operation == QLatin1String("load") || operation == QLatin1String("modify")
                             || operation == QLatin1String("delete");
        QCOMPARE(done, !refused);
        QCOMPARE(error, refused ? refusal : QString());
        if (!indexLinked && !refused && operation != QLatin1String("delete")) {
            IniFile ini(index);
            const QString group = operation == QLatin1String("save as") ? QStringLiteral("Új") : TSavedLists::LastListGroup;
            QCOMPARE(ini.readString(group, QStringLiteral("FILENEV")), QStringLiteral("LMX001.lst"));
            QVERIFY(TSavedLists::LoadList(index, group, loaded, &error));
            QCOMPARE(loaded.Pages(1), doc.Pages(1));
        }
        if (!indexLinked && operation == QLatin1String("delete"))
            QVERIFY(IniFile(index).sectionExists(QStringLiteral("Havi")));
        // Nothing went through the link.
        QVERIFY(QFileInfo(linkPath).isSymLink());
        QCOMPARE(QFileInfo(linkPath).symLinkTarget(), QFileInfo(targetPath).absoluteFilePath());
        if (target == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(targetPath));
        else
            QCOMPARE(fileBytes(targetPath), targetBytes);
        if (indexLinked)
            QCOMPARE(fileBytes(listFile), listBytes);
    }

    // A pipe, a folder or a socket in the place of the index, of a list file or of the
    // index's lock file: every operation returns at once. What needs that entry is refused,
    // the message naming the file and what stands there, and nothing is written, deleted or
    // read through it; a new list and the last list skip a planted list file and go to the
    // next free name. (A device cannot be planted without root; the readers that take a path
    // as given are shown refusing /dev/null elsewhere.)
    void plantedEntriesRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("at");         // "index", "list" or "lock"
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusal");    // empty: the operation is done
        const QList<QPair<const char *, const char *>> kinds = {
            {"fifo", "csővezeték (FIFO)"}, {"folder", "mappa"}, {"socket", "socket"}};
        for (const auto &[planted, word] : kinds) {
            for (const char *operation : {"load", "save as", "modify", "delete", "last list"}) {
                QTest::addRow("index %s, %s", planted, operation)
                    << "index" << planted << operation
                    << QStringLiteral("A listák jegyzékfájlja helyén %1 áll: LMX.ini").arg(QString::fromUtf8(word));
                const bool needsList = QByteArray(operation) == "load" || QByteArray(operation) == "modify"
                                       || QByteArray(operation) == "delete";
                QTest::addRow("list %s, %s", planted, operation)
                    << "list" << planted << operation
                    << (needsList ? QStringLiteral("A listafájl helyén %1 áll: LMX000.lst").arg(QString::fromUtf8(word))
                                  : QString());
                // Loading takes no lock.
                QTest::addRow("lock %s, %s", planted, operation)
                    << "lock" << planted << operation
                    << (QByteArray(operation) == "load" ? QString()
                                                        : QStringLiteral("A listák jegyzékfájlja nem írható: "
                                                                         "A(z) %1 helyén %2 áll, nem fájl.")
                                                              .arg(QStringLiteral("@LOCK@"), QString::fromUtf8(word)));
            }
        }
    }
    void plantedEntriesRefusedAtOnce()
    {
        QFETCH(QString, at);
        QFETCH(QString, planted);
        QFETCH(QString, operation);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("lists/LMX.ini"));
        const QString listFile = dir.filePath(QStringLiteral("lists/LMX000.lst"));
        const QByteArray indexBytes("[Havi]\r\nFILENEV=LMX000.lst\r\nPAGECOUNT=1\r\n"
                                    "[##UTOLSO##]\r\nFILENEV=LMX000.lst\r\nPAGECOUNT=1\r\n");
        const QString plantedPath = at == QLatin1String("index") ? index
                                    : at == QLatin1String("list") ? listFile
                                                                  : index + QStringLiteral(".lock");
        refusal.replace(QStringLiteral("@LOCK@"), plantedPath);
        QVERIFY(plantEntry(plantedPath, planted));
        if (at != QLatin1String("index"))
            QVERIFY(writeTestFile(index, indexBytes));
        if (at != QLatin1String("list"))
            QVERIFY(writeTestFile(listFile, "<<PAGENUMBER=1>>\r\ntext=20;100;Left;régi\r\n"));
        FifoWatchdog watchdog({plantedPath});
        const auto before = plantedTree(dir.path());

        const TDocumentPages doc = sampleDocument();
        QString error;
        TDocumentPages loaded;
        const bool done = runOperation(index, operation, loaded, error);
        QVERIFY(!watchdog.fired());
        QCOMPARE(error, refusal);
        QCOMPARE(done, refusal.isEmpty());
        QCOMPARE(plantedKind(plantedPath), planted);
        if (!refusal.isEmpty()) {
            QCOMPARE(plantedTree(dir.path()), before);
            QCOMPARE(loaded.PageCount(), 0);
        } else if (at == QLatin1String("list")) {
            // Written beside the planted entry, under the next free name.
            const QString group = operation == QLatin1String("save as") ? QStringLiteral("Új") : TSavedLists::LastListGroup;
            QCOMPARE(IniFile(index).readString(group, QStringLiteral("FILENEV")), QStringLiteral("LMX001.lst"));
            QVERIFY(TSavedLists::LoadList(index, group, loaded, &error));
            QCOMPARE(loaded.Pages(1), doc.Pages(1));
        }
    }

    // An index that cannot be written (another program keeps its lock) leaves no list file
    // behind: not on saving a new list, not on each automatic save of the last list, and a
    // modified list keeps its pages. A deletion that cannot be written keeps the list's file.
    void unwritableIndexWritesNoListFile()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("LMX.ini"));
        const QByteArray indexBytes("[Havi]\r\nFILENEV=LMX000.lst\r\nPAGECOUNT=1\r\n");
        const QByteArray listBytes("<<PAGENUMBER=1>>\r\ntext=20;100;Left;régi\r\n");
        QVERIFY(writeTestFile(index, indexBytes));
        QVERIFY(writeTestFile(dir.filePath(QStringLiteral("LMX000.lst")), listBytes));
        mv::UserLock other(index + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        const auto before = plantedTree(dir.path());  // the lock file is the other program's
        IniFile::setLockWait(0);
        const TDocumentPages doc = sampleDocument();
        TSavedLists lists(index);
        lists.SetDocument(&doc);
        const QString held = QStringLiteral("A listák jegyzékfájlja nem írható: A(z) %1 fájlt egy másik program zárolja.").arg(index);
        QStringList errors;
        QVERIFY(lists.SaveAs(QStringLiteral("Új")).isEmpty());
        errors << lists.LastError();
        for (int close = 0; close < 3; ++close) {
            QVERIFY(!lists.SaveLast());
            errors << lists.LastError();
        }
        QVERIFY(!lists.Modify(QStringLiteral("Havi")));
        errors << lists.LastError();
        QVERIFY(!lists.Delete(QStringLiteral("Havi")));
        errors << lists.LastError();
        IniFile::setLockWait(10000);
        QCOMPARE(errors, QStringList(6, held));
        QCOMPARE(plantedTree(dir.path()), before);
        // Once the lock is gone, the next save is whole: the keys of the failed ones stayed
        // out of the index.
        other.unlock();
        QVERIFY(lists.SaveLast());
        IniFile ini(index);
        QCOMPARE(ini.sections(), (QStringList{QStringLiteral("Havi"), TSavedLists::LastListGroup}));
        QCOMPARE(ini.readString(TSavedLists::LastListGroup, QStringLiteral("FILENEV")), QStringLiteral("LMX001.lst"));
    }

    // A list file far larger than any list (a sparse file here) is refused unread.
    void hugeListFileRefused()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("LMX.ini"));
        QVERIFY(writeTestFile(index, "[Havi]\r\nFILENEV=LMX000.lst\r\nPAGECOUNT=1\r\n"));
        QFile f(dir.filePath(QStringLiteral("LMX000.lst")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<<PAGENUMBER=1>>\r\n") > 0 && f.resize(qint64(128) * 1024 * 1024 + 1));
        f.close();
        TDocumentPages loaded;
        QString error;
        QVERIFY(!TSavedLists::LoadList(index, QStringLiteral("Havi"), loaded, &error));
        QCOMPARE(error, QStringLiteral("A listafájl túl nagy, nem nyitható meg: LMX000.lst"));
        QCOMPARE(loaded.PageCount(), 0);
    }

    // Another user who may write the company folder puts a link in place of its lists' folder
    // (to a folder of his, or to one of this user's that he cannot enter), or of the company
    // folder itself: every operation (a list loaded, saved, modified, deleted, the last list
    // kept) is refused naming the link, and nothing is made, changed or removed where it leads.
    void plantedLinkAtTheFolderRefused_data()
    {
        QTest::addColumn<QString>("linked");      // the folder replaced by the link, under the root
        QTest::addColumn<QString>("operation");
        for (const char *linked : {"Dat001/ListaMentesek", "Dat001"})
            for (const char *operation : {"load", "save as", "modify", "delete", "save last"})
                QTest::addRow("%s, %s", linked, operation) << QString::fromLatin1(linked) << QString::fromLatin1(operation);
    }
    void plantedLinkAtTheFolderRefused()
    {
        QFETCH(QString, linked);
        QFETCH(QString, operation);
        const PlantedListsLink planted(linked, QStringLiteral("LMX"));
        QVERIFY(planted.isValid());

        TDocumentPages loaded;
        QString error;
        QVERIFY(!runOperation(planted.listsFolder() + QStringLiteral("/LMX.ini"), operation, loaded, error));
        QCOMPARE(error, mv::notAFolderText(planted.link(), mv::EntryKind::Link));
        QCOMPARE(loaded.PageCount(), 0);
        QCOMPARE(planted.theirsTree(), planted.theirsBefore());
        QVERIFY(QFileInfo(planted.link()).isSymLink());
    }

    // A list of no pages is written as an empty file and reads back as such.
    void emptyListReadsBack()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("LMX.ini"));
        const TDocumentPages empty;
        TSavedLists lists(index);
        lists.SetDocument(&empty);
        QVERIFY(lists.SaveLast());
        TDocumentPages loaded;
        loaded.AddPage({QStringLiteral("text=1;1;Left;előző")});
        QString error;
        QVERIFY2(TSavedLists::LoadList(index, TSavedLists::LastListGroup, loaded, &error), qPrintable(error));
        QCOMPARE(loaded.PageCount(), 0);
    }

    // What the writer writes the reader reads back: every character from 0 to 255 inside a
    // page line returns as it was, but for NUL, CR and LF, which a line cannot hold and which
    // are written as blanks. A row takes sixteen characters, one page line each.
    void everyCharacterReadsBack_data()
    {
        QTest::addColumn<int>("first");
        for (int first = 0; first <= 0xF0; first += 0x10)
            QTest::addRow("%02X-%02X", first, first + 0x0F) << first;
    }
    void everyCharacterReadsBack()
    {
        QFETCH(int, first);
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("LMX.ini"));
        QStringList written, expected;
        for (int code = first; code < first + 0x10; ++code) {
            const bool blank = code == 0 || code == '\r' || code == '\n';
            const QChar back = blank ? QLatin1Char(' ') : QChar(code);
            written << QStringLiteral("text=20;100;Left;a") + QChar(code) + QStringLiteral("b");
            expected << QStringLiteral("text=20;100;Left;a") + back + QStringLiteral("b");
        }
        written << QStringLiteral("#PRINT ") + QChar(first + 1);  // a control ending a line
        expected << QStringLiteral("#PRINT ") + (first + 1 == '\n' || first + 1 == '\r' ? QChar(u' ') : QChar(first + 1));
        TDocumentPages doc;
        doc.AddPage(written);
        TSavedLists lists(index);
        lists.SetDocument(&doc);
        QCOMPARE(lists.SaveAs(QStringLiteral("Minden")), QStringLiteral("Minden"));
        TDocumentPages loaded;
        QString error;
        QVERIFY2(TSavedLists::LoadList(index, QStringLiteral("Minden"), loaded, &error), qPrintable(error));
        QCOMPARE(loaded.PageCount(), 1);
        QCOMPARE(loaded.Pages(1), expected);
    }

    // A damaged list file says so instead of opening as a blank or partial list.
    void damagedListsSaySo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("pageCount");
        QTest::newRow("binary") << QByteArray("<<PAGENUMBER=1>>\r\ntext=1;2;Left;") + QByteArray(64, '\0') << "1";
        QTest::newRow("not a list") << QByteArray("PK\x03\x04 something else\r\n") << "1";
        QTest::newRow("cut short") << QByteArray("<<PAGENUMBER=1>>\r\na\r\n<<PAGENUMBER=2>>\r\nb\r\n") << "3";
        QTest::newRow("emptied") << QByteArray() << "2";
        QTest::newRow("emptied, no page count") << QByteArray() << "";
        // Files with no page marker at all are no lists, whatever the index says.
        const QByteArray csv("Név;Összeg\r\nAlfa Bt.;1200\r\nBéta Kft.;300\r\n");
        QTest::newRow("text file, one page") << csv << "1";
        QTest::newRow("text file, no page count") << csv << "";
        QTest::newRow("high bytes only") << QByteArray(300, '\xE9') << "1";
        QByteArray noise;
        for (int i = 1; i < 4096; ++i)
            noise.append(char(1 + (i * 7919) % 255));  // every byte but NUL, no marker
        QTest::newRow("binary without NUL") << noise << "1";
    }
    void damagedListsSaySo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, pageCount);
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("LMX.ini"));
        {
            QFile f(dir.filePath(QStringLiteral("LMX000.lst")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        IniFile ini(index);
        ini.writeString(QStringLiteral("Sérült"), QStringLiteral("FILENEV"), QStringLiteral("LMX000.lst"));
        if (!pageCount.isEmpty())
            ini.writeString(QStringLiteral("Sérült"), QStringLiteral("PAGECOUNT"), pageCount);
        QVERIFY(ini.save());
        TDocumentPages loaded;
        QString error;
        QVERIFY(!TSavedLists::LoadList(index, QStringLiteral("Sérült"), loaded, &error));
        QCOMPARE(error, TSavedLists::DamagedListText());
        QCOMPARE(loaded.PageCount(), 0);
    }

    void pagesCutAtMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pages");  // each page's lines joined with "|"
        QTest::newRow("plain") << "<<PAGENUMBER=1>>\r\na\r\nb\r\n<<PAGENUMBER=2>>\r\nc\r\n" << QStringList{"a|b", "c"};
        QTest::newRow("lines before the first marker") << "x\r\n<<PAGENUMBER=1>>\r\na\r\n" << QStringList{"x", "a"};
        QTest::newRow("two markers in a row") << "<<PAGENUMBER=1>>\r\n<<PAGENUMBER=2>>\r\na" << QStringList{"", "a"};
        QTest::newRow("marker forms") << "<< pagenumber = 7 \n a\n<<PAGENUMBER=0>>\n" << QStringList{" a|<<PAGENUMBER=0>>"};
        QTest::newRow("truncated last line") << "<<PAGENUMBER=1>>\nab" << QStringList{"ab"};
        QTest::newRow("empty file") << "" << QStringList{};
        QTest::newRow("damaged marker") << "<<PAGENUMBER=x>>\r\n" << QStringList{"<<PAGENUMBER=x>>"};
    }
    void pagesCutAtMarkers()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pages);
        TDocumentPages doc;
        QStringList lines;
        for (const QString &l : text.split(QStringLiteral("\n")))
            lines << (l.endsWith(QLatin1Char('\r')) ? l.chopped(1) : l);
        if (!text.isEmpty() && text.endsWith(QLatin1Char('\n')))
            lines.removeLast();
        if (text.isEmpty())
            lines.clear();
        TSavedLists::PagesFromLines(lines, doc);
        QStringList got;
        for (int p = 1; p <= doc.PageCount(); ++p)
            got << doc.Pages(p).join(QLatin1Char('|'));
        QCOMPARE(got, pages);
    }

    void olderWindows1250ListsAreRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LMA000.lst"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<<PAGENUMBER=1>>\r\ntext=1;2;Left;\xD5sszes\r\n");  // "Ősszes" in Windows-1250
        f.close();
        TDocumentPages doc;
        QVERIFY(TSavedLists::ReadListFile(path, doc, nullptr));
        QCOMPARE(doc.Pages(1), QStringList{QStringLiteral("text=1;2;Left;Ősszes")});
    }
};

QTEST_MAIN(TestSavedLists)
#include "tst_savedlists.moc"
