// The program's writers of note, each at the moment its finished file is about to take its
// name: another user of the data root swaps a link to a file of theirs, a pipe or a folder in
// at the work name or at the target. Nothing outside the root is created, written, renamed or
// removed, the old file stays, and the writer's refusal names the file and what stands there.
#include "data/cegadatok.h"
#include "platform/inifile.h"
#include "platform/savefile.h"
#include "printing/pagedocument.h"
#include "printing/savedlists.h"
#include "printing/tableexport.h"
#include "service/importlog.h"

#include "takinginplant.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Puts five of the program's writers through the same trial: each writes its file while a hook
// swaps a foreign entry in at the work name or the target just before the finished file takes its
// place. writerNamed() gives every writer the same shape, a path and a call returning false with a
// message, so one test body serves them all. The data root, the commit hook and the fields of
// TakingInPlant are shared by the whole process, so they are set for each row before the write.
QString g_writerRoot;
// setDataRootProvider() is given the address of this function, which cannot capture the test's
// folder, so the root is passed through the global.
QString writerRoot() { return g_writerRoot; }

// A writer: the file it writes (relative to the root) and the write, false with its message.
struct Writer {
    QString file;
    std::function<bool(const QString &path, QString *error)> write;
};

// Any name not matched above the last return gets the import log writer, so a new name in the test
// data needs its own branch here.
Writer writerNamed(const QString &name)
{
    if (name == QLatin1String("settings"))
        return {QStringLiteral("Dat001/Mirovan.ini"), [](const QString &path, QString *error) {
                    // Loading comes first, so the old section is read in before the save. The
                    // added key makes the new file differ from the old one, which the row without
                    // a plant checks.
                    IniFile ini;
                    if (!ini.load(path)) {
                        *error = ini.errorString();
                        return false;
                    }
                    ini.writeString(QStringLiteral("Beallitas"), QStringLiteral("Ertek"), QStringLiteral("2"));
                    const bool ok = ini.save();
                    *error = ini.errorString();
                    return ok;
                }};
    if (name == QLatin1String("company data"))
        return {QStringLiteral("Dat001/CegAdatok.cfg"), [](const QString &path, QString *error) {
                    // TCegAdatok is given the folder and not the file, so the file name in this
                    // entry must be the one the class itself uses.
                    TCegAdatok data(QFileInfo(path).absolutePath());
                    // This text does not contain the refusal the test looks for, so a failed load
                    // cannot pass for a refused save.
                    if (!data.Load()) {
                        *error = QStringLiteral("not loaded");
                        return false;
                    }
                    const bool ok = data.SaveDataVersion();
                    *error = data.SaveError();
                    return ok;
                }};
    if (name == QLatin1String("saved list"))
        return {QStringLiteral("Listak/L0001.lst"), [](const QString &path, QString *error) {
                    // A document without pages is enough, since the file written for it already
                    // differs from the old contents.
                    TDocumentPages pages;
                    return TSavedLists::WriteListFile(path, pages, error);
                }};
    if (name == QLatin1String("text export"))
        return {QStringLiteral("Dat001/Export/partnerek.csv"), [](const QString &path, QString *error) {
                    // The export is driven by callbacks: the field name is set at the start, the
                    // first row is marked as the last so that one call ends it, and the message
                    // arrives through OnExportError because Execute() returns only success or
                    // failure.
                    TTableExport ex;
                    ex.ExportFile = path;
                    ex.OnExportStart = [&ex] { ex.FieldNames = {QStringLiteral("NEV")}; };
                    ex.OnGetRow = [](QVariantList &row, bool &isLast, QString *) {
                        row = {QStringLiteral("Kék Bt.")};
                        isLast = true;
                        return true;
                    };
                    ex.OnExportError = [error](const QString &message) { *error = message; };
                    return ex.Execute();
                }};
    return {QStringLiteral("Dat001/ImportLog.pdb"), [](const QString &path, QString *error) {
                return service::SaveImportLog(path, TDataChange::ImportFile, {{QStringLiteral("EUR"), QStringLiteral("2024.03.01."),
                                                      QStringLiteral("Árfolyam")}},
                                              error);
            }};
}

} // namespace

class TestWriterPlants : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // cleanup() also runs after a failed check, so neither the hook nor the root of one row
        // reaches the next.
        mv::SaveFile::setCommitHook(nullptr);
        mv::setDataRootProvider(nullptr);
    }

    void swappedInWhileTakingIn_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("found");
        // Each writer gets one row without a plant and six with one, two places times three kinds,
        // which makes 35 rows. The row without a plant shows that the writer works at all, so the
        // refusals in the others mean something.
        for (const char *writer : {"settings", "company data", "saved list", "text export", "import log"}) {
            QTest::addRow("%s, nothing planted", writer) << writer << "" << "" << "";
            for (const char *where : {"work", "target"}) {
                QTest::addRow("%s, link at the %s", writer, where) << writer << where << "link" << "hivatkozás";
                QTest::addRow("%s, pipe at the %s", writer, where) << writer << where << "fifo" << "csővezeték (FIFO)";
                QTest::addRow("%s, folder at the %s", writer, where) << writer << where << "folder" << "mappa";
            }
        }
    }
    void swappedInWhileTakingIn()
    {
        QFETCH(QString, writer);
        QFETCH(QString, where);
        QFETCH(QString, plant);
        QFETCH(QString, found);
        QTemporaryDir dir;
        g_writerRoot = dir.filePath(QStringLiteral("root"));
        // The foreign folder lies beside the data root in the same temporary folder, so it is
        // outside the root but is removed with it.
        const QString outside = dir.filePath(QStringLiteral("outside"));
        const Writer w = writerNamed(writer);
        const QString path = g_writerRoot + u'/' + w.file;
        // The old contents are a valid settings file, because the settings and company data
        // writers load it before they save.
        QVERIFY(writeTestFile(path, "[Regi]\nKulcs=1\n"));
        TakingInPlant::theirs = outside + QStringLiteral("/theirs.txt");
        QVERIFY(writeTestFile(TakingInPlant::theirs, "theirs\n"));
        // The whole foreign tree is recorded, names and contents, so a file created, changed or
        // removed there shows up in one comparison.
        const QMap<QString, QByteArray> outsideBefore = plantedTree(outside);
        mv::setDataRootProvider(&writerRoot);
        TakingInPlant::where = where;
        TakingInPlant::kind = plant;
        // seenWork is static and would still hold the work name of the row before.
        TakingInPlant::seenWork.clear();
        if (!plant.isEmpty()) mv::SaveFile::setCommitHook(&TakingInPlant::plant);
        // Opening a pipe can block until its other end is opened, so a writer that opened one
        // might hang the test; the watchdog guards against that, and fired() must stay false.
        FifoWatchdog watchdog({path});

        QString error;
        const bool written = w.write(path, &error);
        QVERIFY(!watchdog.fired());
        QCOMPARE(plantedTree(outside), outsideBefore);
        // Without a plant the writer must succeed and replace the old contents; the checks further
        // down are for refusals only.
        if (plant.isEmpty()) {
            QVERIFY2(written, qPrintable(error));
            QVERIFY(readTestFile(path) != "[Regi]\nKulcs=1\n");
            return;
        }
        QVERIFY(!written);
        // An empty name would mean that the hook never ran, and the refusal then had another cause
        // than the plant.
        QVERIFY(!TakingInPlant::seenWork.isEmpty());
        // The work name is chosen by the writer during the run, so it is known only from what the
        // hook saw. For a pipe at the target of the settings writer, the message must name
        // Mirovan.ini and contain "csővezeték (FIFO)".
        const QString named = where == QLatin1String("work") ? TakingInPlant::seenWork : path;
        QVERIFY2(error.contains(QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(named, found)), qPrintable(error));
        QCOMPARE(plantedKind(named), plant);
        // Only the work rows can compare the old contents: in the target rows the plant itself has
        // taken the place of the old file.
        if (where == QLatin1String("work")) QCOMPARE(readTestFile(path), QByteArray("[Regi]\nKulcs=1\n"));
    }
};

// This main creates only a QCoreApplication, so the writers called here have to work without a
// GUI.
QTEST_GUILESS_MAIN(TestWriterPlants)
#include "tst_writerplants.moc"
