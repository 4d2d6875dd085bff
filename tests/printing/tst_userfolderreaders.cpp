#include "printing/listprinter.h"
#include "printing/pagerenderer.h"
#include "printing/reportparams.h"
#include "printing/reportparamsmenu.h"
#include "platform/scriptedinteraction.h"
#include "printing/rtfdocument.h"
#include "printing/userdocument.h"
#include "printing/xmlreader.h"
#include "printing/fixedrecordfile.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include "modaldialog.h"
#include "plantedbounds.h"
#include "testfiles.h"

// The readers of files users keep in the program's folders: user documents, letters and
// notes, list templates, XML record files, page scripts and saved report parameters. In the
// place of each file a pipe, a folder, a socket or a device: every reader returns at once,
// loads nothing, says what it found where it gives a message, and writes nothing.
class TestUserFolderReaders : public QObject {
    Q_OBJECT
private slots:
    void nonFilesRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("planted");   // "device": /dev/null, named directly
        QTest::addColumn<QString>("found");
        const QList<QPair<const char *, const char *>> kinds = {
            {"fifo", "csővezeték (FIFO)"}, {"folder", "mappa"}, {"socket", "socket"}, {"device", "eszközfájl"}};
        for (const char *reader : {"user document", "letter", "list template", "xml record file", "page script",
                                   "report parameters"})
            for (const auto &[planted, found] : kinds) {
                // The parameters row saves: a real device is never offered to a writer, since a
                // test run with the rights to replace it would break the machine on a fault.
                if (QByteArray(reader) == "report parameters" && QByteArray(planted) == "device")
                    continue;
                QTest::addRow("%s, %s", reader, planted) << reader << planted << QString::fromUtf8(found);
            }
    }
    void nonFilesRefusedAtOnce()
    {
        QFETCH(QString, reader);
        QFETCH(QString, planted);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("Parameterek/ParamPartner.ini"));
        if (planted == QLatin1String("device"))
            path = QStringLiteral("/dev/null");
        else
            QVERIFY(plantEntry(path, planted));
        FifoWatchdog watchdog({path});
        const auto before = plantedTree(dir.path());
        const QString said = QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(path, found);

        QString error;
        bool loaded = true;
        if (reader == QLatin1String("user document")) {
            TESzDokumentum doc;
            loaded = doc.LoadFromFile(path, &error);
        } else if (reader == QLatin1String("letter")) {
            QTextDocument doc;
            loaded = LoadTextDocument(path, &doc, &error);
            QVERIFY(doc.isEmpty());
        } else if (reader == QLatin1String("list template")) {
            TListPrinter printer;
            loaded = printer.LoadTemplateFromFile(path);
            error = printer.ErrorText;
            QVERIFY(printer.Template.isEmpty());
        } else if (reader == QLatin1String("xml record file")) {
            TSmallXML xml;
            loaded = xml.LoadFromFile(path) == 0;
            error = xml.ErrorText();
        } else if (reader == QLatin1String("page script")) {
            TPagePreview preview;
            loaded = preview.LoadScriptFromFile(path);
            error = said;  // gives no message
        } else {
            // Saved report parameters: nothing to list, and a save is refused, not written.
            TParametersGroupMenu menu(path);
            QVERIFY(menu.Groups().isEmpty());
            loaded = !menu.SaveAsNew(QStringLiteral("Havi"), true).isEmpty() && menu.LastWriteOk();
            error = menu.LastWriteError();
        }
        QVERIFY(!watchdog.fired());
        QVERIFY(!loaded);
        QVERIFY2(error.contains(said), qPrintable(error));
        QCOMPARE(plantedTree(dir.path()), before);
    }

    // Saving parameters through the menu's dialog when the file cannot be written (a pipe in
    // the place of its lock file): the user is told why, nothing is written.
    void parametersMenuSaysWhyNothingWasSaved()
    {
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Parameterek/ParamPartner.ini"));
        QVERIFY(plantEntry(path + QStringLiteral(".lock"), QStringLiteral("fifo")));
        FifoWatchdog watchdog({path + QStringLiteral(".lock")});
        TParametersPopupMenuClass menu(path);
        menu.OnBeforeSave = [&menu] { menu.WriteValue(QStringLiteral("Kulcs"), QStringLiteral("1")); };
        ModalAnswer save = answerModal<TParametersSaveDialog>([](TParametersSaveDialog *dlg) {
            dlg->NameEdit()->setText(QStringLiteral("Havi"));
            dlg->accept();
        });
        menu.RunSaveDialog(nullptr);
        QVERIFY(!watchdog.fired());
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages.first().text,
                 QStringLiteral("A(z) %1.lock helyén csővezeték (FIFO) áll, nem fájl.").arg(path));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A 2 GB file (sparse: no disk used) in the place of a file read whole: refused by its
    // size before a byte is read, loading nothing, the file left as it is.
    void hugeFilesRefusedUnread_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("xml record file") << QStringLiteral("xml record file");
        QTest::newRow("import log") << QStringLiteral("import log");
    }
    void hugeFilesRefusedUnread()
    {
        QFETCH(QString, reader);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Dat001/ImportLog.pdb"));
        QVERIFY(plantBoundEntry(path, QStringLiteral("huge"), QString()));
        if (reader == QLatin1String("xml record file")) {
            TSmallXML xml;
            QVERIFY(xml.LoadFromFile(path) != 0);
            QVERIFY2(xml.ErrorText().contains(QStringLiteral("túl nagy (2147483648 bájt)")), qPrintable(xml.ErrorText()));
        } else {
            TPlainDB db;
            int errors = 0;
            db.OnError = [&] { ++errors; };
            db.SetDataManifest(TPlainDB::pdbPersistentFile);
            db.SetDataName(path);
            QVERIFY(!db.Open(298));
            QCOMPARE(errors, 1);
            QVERIFY(!db.Active());
        }
        QCOMPARE(QFileInfo(path).size(), HugePlantSize);
    }
};

QTEST_MAIN(TestUserFolderReaders)
#include "tst_userfolderreaders.moc"
