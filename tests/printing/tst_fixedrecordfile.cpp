// The fixed-record file: record counting and pointer moves, sticky reads, the three storage
// kinds, closed-store answers, and the atomic rewrite of a file.
#include "printing/fixedrecordfile.h"

#include "platform/userfile.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
QString g_fixedRoot;
QString fixedRoot() { return g_fixedRoot; }
} // namespace

class TestFixedRecordFile : public QObject {
    Q_OBJECT
private slots:
    void openCreatesMissingFile();
    void partialTrailingRecordIsOverwrittenByAppend();
    void stickyPointer_data();
    void stickyPointer();
    void closeByManifest_data();
    void closeByManifest();
    void closedStoreAnswersNothing();
    void extendStopsAtCount();
    void rewriteReplacesFileOnlyWhenClosed();
    void readersShareWriterIsAlone_data();
    void readersShareWriterIsAlone();
    void linkNeverWrittenThrough_data();
    void linkNeverWrittenThrough();
    void linkedFolderOfTheRootNeverEntered_data();
    void linkedFolderOfTheRootNeverEntered();

private:
    QTemporaryDir m_dir;
};

void TestFixedRecordFile::openCreatesMissingFile()
{
    TPlainDB db;
    int created = 0;
    db.OnDataCreated = [&] { ++created; };
    db.SetDataManifest(TPlainDB::pdbPersistentFile);
    db.SetDataName(m_dir.filePath(QStringLiteral("ImportLog.pdb")));
    QVERIFY(db.Open(298));
    QCOMPARE(created, 1);
    QVERIFY(QFile::exists(db.DataName()));
    QVERIFY(db.Eof() && db.Bof());
    db.Close();
    QVERIFY(db.Open(298));
    QCOMPARE(created, 1);
}

void TestFixedRecordFile::partialTrailingRecordIsOverwrittenByAppend()
{
    const QString path = m_dir.filePath(QStringLiteral("partial.pdb"));
    QVERIFY(writeTestFile(path, QByteArray(1000, 'x')));
    TPlainDB db;
    db.SetDataManifest(TPlainDB::pdbPersistentFile);
    db.SetDataName(path);
    QVERIFY(db.Open(298));
    QCOMPARE(db.GetRecordCount(), 3);
    db.Last();
    QCOMPARE(db.GetRecNo(), 3);
    QVERIFY(db.Eof());
    QVERIFY(db.Append(QByteArray(298, 'y')));
    QCOMPARE(db.GetRecordCount(), 4);
    db.Close();
    const QByteArray bytes = readTestFile(path);
    QCOMPARE(bytes.size(), 4 * 298);
    QCOMPARE(bytes.mid(893, 2), QByteArray("xy"));
}

void TestFixedRecordFile::stickyPointer_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("sticky") << true << QByteArray("AAAA");
    QTest::newRow("moving") << false << QByteArray("BBBB");
}

void TestFixedRecordFile::stickyPointer()
{
    QFETCH(bool, sticky);
    QFETCH(QByteArray, second);
    TPlainDB db;
    QVERIFY(db.Open(4));
    db.StickyPointer = false;
    QVERIFY(db.Write("AAAA"));
    QVERIFY(db.Write("BB"));  // a short buffer is filled with zeros
    QCOMPARE(db.GetRecordCount(), 2);
    db.StickyPointer = sticky;
    db.First();
    QByteArray buf;
    QVERIFY(db.Read(buf));
    QCOMPARE(buf, QByteArray("AAAA"));
    QVERIFY(db.Read(buf));
    QCOMPARE(buf.left(2), second.left(2));
    // The loop of the program: Read leaves the pointer, Next moves it.
    db.StickyPointer = true;
    QList<QByteArray> seen;
    for (db.First(); !db.Eof(); db.Next()) {
        QByteArray r;
        db.Read(r);
        seen << r;
    }
    QCOMPARE(seen, (QList<QByteArray>{"AAAA", QByteArray("BB\0\0", 4)}));
}

void TestFixedRecordFile::closeByManifest_data()
{
    QTest::addColumn<int>("manifest");
    QTest::addColumn<bool>("fileStays");
    QTest::newRow("persistent") << int(TPlainDB::pdbPersistentFile) << true;
    QTest::newRow("temporal") << int(TPlainDB::pdbTemporalFile) << false;
}

void TestFixedRecordFile::closeByManifest()
{
    QFETCH(int, manifest);
    QFETCH(bool, fileStays);
    TPlainDB db;
    db.SetDataManifest(TPlainDB::TDataManifest(manifest));
    db.SetDataName(m_dir.filePath(QStringLiteral("close%1.pdb").arg(manifest)));
    int closing = 0;
    db.OnDataClosing = [&] { ++closing; };
    QVERIFY(db.Open(8));
    QVERIFY(db.Append("12345678"));
    db.Close();
    QCOMPARE(closing, 1);
    QCOMPARE(QFile::exists(db.DataName()), fileStays);

    TPlainDB memory;
    QVERIFY(memory.Open(8));
    memory.Append("12345678");
    memory.Close();
    QVERIFY(memory.Open(8));
    QCOMPARE(memory.GetRecordCount(), 0);
}

void TestFixedRecordFile::closedStoreAnswersNothing()
{
    TPlainDB db;
    int events = 0;
    db.OnError = db.OnDataClosing = db.OnDataCreated = [&] { ++events; };
    QByteArray buf("untouched");
    QVERIFY(!db.Read(buf));
    QVERIFY(!db.Write(buf));
    QVERIFY(!db.Append(buf));
    QCOMPARE(db.Extend(5, "x"), 0);
    QCOMPARE(db.GetRecordCount(), 0);
    QVERIFY(!db.Eof() && !db.Bof());
    db.Close();
    QCOMPARE(events, 0);
    QCOMPARE(buf, QByteArray("untouched"));
    // A record size of 0 is a failure the error event reports.
    QVERIFY(!db.Open(0));
    QCOMPARE(events, 1);
    QVERIFY(!db.Active());
}

void TestFixedRecordFile::extendStopsAtCount()
{
    TPlainDB db;
    QVERIFY(db.Open(2));
    QCOMPARE(db.Extend(7, "ab"), 7);
    QCOMPARE(db.Extend(5, "cd"), 7);
    QCOMPARE(db.GetRecordCount(), 7);
}

void TestFixedRecordFile::rewriteReplacesFileOnlyWhenClosed()
{
    const QString path = m_dir.filePath(QStringLiteral("rewrite.pdb"));
    QVERIFY(writeTestFile(path, "old1old2old3"));
    TPlainDB db;
    db.SetDataManifest(TPlainDB::pdbPersistentFile);
    db.SetDataName(path);

    QVERIFY(db.OpenRewrite(4));
    QCOMPARE(db.GetRecordCount(), 0);
    QVERIFY(db.Append("new1"));
    db.CancelRewrite();
    QCOMPARE(readTestFile(path), QByteArray("old1old2old3"));

    QVERIFY(db.OpenRewrite(4));
    QVERIFY(db.Append("new1"));
    QVERIFY(db.Append("new2"));
    QCOMPARE(readTestFile(path), QByteArray("old1old2old3"));
    db.Close();
    QCOMPARE(readTestFile(path), QByteArray("new1new2"));

    // Read back through the store.
    QVERIFY(db.Open(4));
    QByteArray r;
    db.GoTo(1);
    QVERIFY(db.Read(r));
    QCOMPARE(r, QByteArray("new2"));
}

void TestFixedRecordFile::readersShareWriterIsAlone_data()
{
    QTest::addColumn<bool>("firstReads");
    QTest::addColumn<bool>("secondReads");
    QTest::addColumn<bool>("secondOpens");
    QTest::newRow("two writers") << false << false << false;
    QTest::newRow("two readers") << true << true << true;
    QTest::newRow("reader, then writer") << true << false << false;
    QTest::newRow("writer, then reader") << false << true << false;
}

void TestFixedRecordFile::readersShareWriterIsAlone()
{
    QFETCH(bool, firstReads);
    QFETCH(bool, secondReads);
    QFETCH(bool, secondOpens);
    const QString path = m_dir.filePath(QStringLiteral("readers.pdb"));
    QFile::remove(path);
    QVERIFY(writeTestFile(path, QByteArray("abcdefgh")));
    TPlainDB a, b;
    int errors = 0;
    b.OnError = [&] { ++errors; };
    for (TPlainDB *db : {&a, &b}) {
        db->SetDataManifest(TPlainDB::pdbPersistentFile);
        db->SetDataName(path);
    }
    a.ReadOnly = firstReads;
    b.ReadOnly = secondReads;
    QVERIFY(a.Open(4));
    QCOMPARE(b.Open(4), secondOpens);
    QCOMPARE(errors, secondOpens ? 0 : 1);
    if (secondOpens) {
        // Both read the same records; a reader cannot write.
        QByteArray ra, rb;
        a.GoTo(1);
        QVERIFY(a.Read(ra) && b.Read(rb));
        QCOMPARE(ra, QByteArray("efgh"));
        QCOMPARE(rb, QByteArray("abcd"));
        QVERIFY(!b.Append(QByteArray("ijkl")));
        QCOMPARE(errors, 1);
        QCOMPARE(b.GetRecordCount(), 2);
    }
    a.Close();
    b.Close();
    // Once the first has closed, the second opens whatever it does.
    QVERIFY(b.Open(4));
}

// A store in a shared folder (the import log) with a link in its place, or one swapped in while
// a rewrite is open: nothing is written, created or locked at the link's target, the store says
// it failed.
void TestFixedRecordFile::linkNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("to");      // "file" or "nowhere" (dangling)
    QTest::addColumn<QString>("when");    // "open", "rewrite" or "swapped" (during a rewrite)
    for (const char *to : {"file", "nowhere"})
        for (const char *when : {"open", "rewrite", "swapped"}) QTest::addRow("%s, %s", to, when) << to << when;
}

void TestFixedRecordFile::linkNeverWrittenThrough()
{
    QFETCH(QString, to);
    QFETCH(QString, when);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ImportLog.pdb"));
    const QString target = dir.filePath(QStringLiteral("outside.bin"));
    QVERIFY(writeTestFile(target, "keepkeep"));
    QVERIFY(writeTestFile(path, "old1"));
    const auto plantLink = [&] {
        return QFile::remove(path) && QFile::link(to == QLatin1String("file") ? target : dir.filePath(QStringLiteral("new.bin")), path);
    };
    TPlainDB db;
    int errors = 0;
    db.OnError = [&] { ++errors; };
    db.SetDataManifest(TPlainDB::pdbPersistentFile);
    db.SetDataName(path);
    if (when == QLatin1String("swapped")) {
        QVERIFY(db.OpenRewrite(4));
        QVERIFY(db.Append("new1"));
        QVERIFY(plantLink());
        db.Close();
    } else {
        QVERIFY(plantLink());
        QVERIFY(!(when == QLatin1String("open") ? db.Open(4) : db.OpenRewrite(4)));
        QVERIFY(!db.Append("new1"));
    }
    QVERIFY(errors > 0);
    QCOMPARE(readTestFile(target), QByteArray("keepkeep"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new.bin"))));
    QVERIFY(QFileInfo(path).isSymLink());
}

// A folder of the data root on the store's way swapped for a link to another user's folder:
// neither a reading nor a writing opening enters it (a missing store would be made there), the
// store says it failed, naming the folder, and the other folder stays empty.
void TestFixedRecordFile::linkedFolderOfTheRootNeverEntered_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read") << true;
    QTest::newRow("write") << false;
}

void TestFixedRecordFile::linkedFolderOfTheRootNeverEntered()
{
    QFETCH(bool, readOnly);
    QTemporaryDir root, theirs;
    g_fixedRoot = root.path();
    mv::setDataRootProvider(&fixedRoot);
    const auto noRoot = qScopeGuard([] { mv::setDataRootProvider(nullptr); });
    QVERIFY(QFile::link(theirs.path(), root.filePath(QStringLiteral("Dat001"))));
    TPlainDB db;
    QStringList errors;
    db.OnError = [&] { errors << db.ErrorString(); };
    db.ReadOnly = readOnly;
    db.SetDataManifest(TPlainDB::pdbPersistentFile);
    db.SetDataName(root.filePath(QStringLiteral("Dat001/ImportLog.pdb")));
    QVERIFY(!db.Open(4));
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.first().contains(mv::notAFolderText(root.filePath(QStringLiteral("Dat001")), mv::EntryKind::Link)),
             qPrintable(errors.join(u'|')));
    QCOMPARE(QDir(theirs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestFixedRecordFile)
#include "tst_fixedrecordfile.moc"
