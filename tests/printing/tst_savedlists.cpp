#include "printing/savedlists.h"
#include "platform/inifile.h"

#include <QtTest>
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

    // A list file that is a symbolic link is neither read nor written through, wherever it
    // points; a dangling link's name is not taken for a new list either (writing there would
    // create its target outside the folder).
    void linksRefused()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("lists")));
        const QString index = dir.filePath(QStringLiteral("lists/LMX.ini"));
        const QString outside = dir.filePath(QStringLiteral("secret.lst"));
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<<PAGENUMBER=1>>\r\nsecret\r\n");
        }
        QVERIFY(QFile::link(outside, dir.filePath(QStringLiteral("lists/LMX000.lst"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("created.lst")), dir.filePath(QStringLiteral("lists/LMX001.lst"))));
        IniFile ini(index);
        ini.writeString(QStringLiteral("Kifelé"), QStringLiteral("FILENEV"), QStringLiteral("LMX000.lst"));
        QVERIFY(ini.save());

        TDocumentPages loaded;
        QString error;
        QVERIFY(!TSavedLists::LoadList(index, QStringLiteral("Kifelé"), loaded, &error));
        QCOMPARE(loaded.PageCount(), 0);
        QVERIFY(!TSavedLists::ReadListFile(dir.filePath(QStringLiteral("lists/LMX000.lst")), loaded, &error));

        const TDocumentPages doc = sampleDocument();
        TSavedLists lists(index);
        lists.SetDocument(&doc);
        QVERIFY(lists.Modify(QStringLiteral("Kifelé")));
        QCOMPARE(fileBytes(outside), QByteArray("<<PAGENUMBER=1>>\r\nsecret\r\n"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("created.lst"))));
        // The list went to the first name that nothing stands on.
        ini.load(index);
        QCOMPARE(ini.readString(QStringLiteral("Kifelé"), QStringLiteral("FILENEV")), QStringLiteral("LMX002.lst"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("lists/LMX000.lst"))).isSymLink());
        QVERIFY(!TSavedLists::WriteListFile(dir.filePath(QStringLiteral("lists/LMX001.lst")), doc, &error));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("created.lst"))));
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
