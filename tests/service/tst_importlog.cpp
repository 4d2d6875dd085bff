// The import log: the fixed records of its file, lines read back after a save, the rules of
// a new line, and a failed save that leaves the old file whole.
#include "printing/fixedrecordfile.h"
#include "service/importlog.h"
#include "plantedentries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


using namespace service;

class TestImportLog : public QObject {
    Q_OBJECT
private slots:
    void recordLayout()
    {
        const QList<QByteArray> records = EncodeImportLogRecords({QStringLiteral("EUR"), QStringLiteral("2024.03.01."),
                                                                  QStringLiteral("Árfolyam")});
        QCOMPARE(records.size(), 1);
        const QByteArray &r = records.first();
        QCOMPARE(r.size(), 298);
        QCOMPARE(int(quint8(r.at(0))), 3);
        QCOMPARE(r.mid(1, 3), QByteArray("EUR"));
        QCOMPARE(int(quint8(r.at(21))), 11);
        QCOMPARE(r.mid(22, 11), QByteArray("2024.03.01."));
        QCOMPARE(int(quint8(r.at(42))), 8);
        QCOMPARE(r.mid(43, 8), QByteArray("\xC1rfolyam"));   // Windows Central European "Á"
    }

    // The key and the date are cut to their 20 characters; a message longer than its 255 is
    // not cut short: it goes on in further records and reads back whole.
    void cutToWidthsAndReadBack()
    {
        QTemporaryDir dir;
        const QString name = ImportLogFileName(dir.path());
        QVERIFY(SaveImportLog(name, TDataChange::ImportFile, {{QString(30, u'k'), QString(25, u'd'), QString(300, u'ő')}}));
        QVector<TImportLogLine> lines;
        QVERIFY(LoadImportLog(name, lines));
        QCOMPARE(lines, (QVector<TImportLogLine>{{QString(20, u'k'), QString(20, u'd'), QString(300, u'ő')}}));
    }

    // A message past its field's 255 bytes goes on in as many records as it needs, each with the
    // line's key and date: broken between characters (never inside a spelling such as
    // "U+03A9"), the record it breaks off in ending with "…" (0x85) and the next beginning with
    // it; loading joins them back into the one line. Worked by hand: 300 letters break after 254
    // (254 + the mark = 255), the rest 46 after the mark; 600 break after 254 and 253 (mark, 253,
    // mark), 93 left; 50 × Ω spelled is 300 bytes: 42 spellings (252) fit before the mark.
    void longMessagesKeptWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QList<int>>("lengths");   // the message bytes of each record, marks included
        QTest::newRow("exactly the field") << QString(255, u'a') << QString(255, u'a') << QList<int>{255};
        QTest::newRow("one past the field") << QString(256, u'a') << QString(256, u'a') << QList<int>{255, 3};
        QTest::newRow("300 code-page letters") << QString(300, u'ő') << QString(300, u'ő') << QList<int>{255, 47};
        QTest::newRow("three records") << QString(600, u'a') << QString(600, u'a') << QList<int>{255, 255, 94};
        QTest::newRow("Greek spelled") << QString(50, QChar(0x03A9)) << QStringLiteral("U+03A9").repeated(50)
                                       << QList<int>{253, 49};
        // A genuine "…" at the break stays: only the marks go.
        QTest::newRow("an ellipsis at the break") << QString(254, u'a') + QStringLiteral("…b") << QString(254, u'a') + QStringLiteral("…b")
                                                  << QList<int>{255, 3};
    }
    void longMessagesKeptWhole()
    {
        QFETCH(QString, message);
        QFETCH(QString, readBack);
        QFETCH(QList<int>, lengths);
        QTemporaryDir dir;
        const QString name = ImportLogFileName(dir.path());
        const TImportLogLine before{"12:00:00", "2025.03.04.", QStringLiteral("előtte")};
        const TImportLogLine after{"12:00:00", "2025.03.04.", QStringLiteral("utána")};
        QVERIFY(SaveImportLog(name, TDataChange::ImportFile, {before, {"12:00:00", "2025.03.04.", message}, after}));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), qsizetype(298 * (lengths.size() + 2)));
        for (qsizetype i = 0; i < lengths.size(); ++i) {
            const QByteArray record = bytes.mid(298 * (i + 1), 298);
            QCOMPARE(record.mid(0, 9), QByteArray("\x08" "12:00:00"));
            const int length = quint8(record.at(42));
            QCOMPARE(length, lengths[i]);
            const QByteArray text = record.mid(43, length);
            QCOMPARE(text.endsWith('\x85'), i + 1 < lengths.size());
            QCOMPARE(text.startsWith('\x85'), i > 0);
        }
        QVector<TImportLogLine> lines;
        QVERIFY(LoadImportLog(name, lines));
        QCOMPARE(lines, (QVector<TImportLogLine>{before, {"12:00:00", "2025.03.04.", readBack}, after}));
    }

    // A character the code page lacks is spelled by its code, so that the line reads back saying
    // what it said ("Ωmega" stored as "U+03A9mega", not "?mega"); the code page's own letters
    // stay one byte each; a spelling that would not fit the field goes on whole in the next
    // record.
    void lackingCharactersSpelled_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("Greek") << QStringLiteral("Ωmega Hellas Kft.") << QStringLiteral("U+03A9mega Hellas Kft.");
        QTest::newRow("Hebrew") << QStringLiteral("שלום Kft.") << QStringLiteral("U+05E9U+05DCU+05D5U+05DD Kft.");
        QTest::newRow("beyond the first plane") << QStringLiteral("a\U00020000b") << QStringLiteral("aU+20000b");
        QTest::newRow("the code page's letters") << QStringLiteral("Árvíztűrő – Î©") << QStringLiteral("Árvíztűrő – Î©");
        // 252 bytes, then U+03A9 would need 6 of the 3 left.
        QTest::newRow("a spelling at the end") << QString(252, u'x') + QStringLiteral("Ωy") << QString(252, u'x') + QStringLiteral("U+03A9y");
        QTest::newRow("a spelling that fits") << QString(248, u'x') + QStringLiteral("Ωy") << QString(248, u'x') + QStringLiteral("U+03A9y");
    }
    void lackingCharactersSpelled()
    {
        QFETCH(QString, message);
        QFETCH(QString, readBack);
        QTemporaryDir dir;
        const QString name = ImportLogFileName(dir.path());
        QVERIFY(SaveImportLog(name, TDataChange::ImportFile, {{"12:00:00", "2025.03.04.", message}}));
        QVector<TImportLogLine> lines;
        QVERIFY(LoadImportLog(name, lines));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].message, readBack);
    }

    void addLineDefaults()
    {
        const QDateTime now(QDate(2024, 3, 1), QTime(9, 5, 7));
        TImportLog log;
        log.ClearLog();
        log.AddLogLine(QStringLiteral("első"), QString(), QString(), now);
        QCOMPARE(log.lines.size(), 1);   // the empty line of a cleared log is taken
        QCOMPARE(log.lines.first(), (TImportLogLine{"09:05:07", "2024.03.01.", "első"}));
        log.AddLogLine(QStringLiteral("második"), QStringLiteral("USD"), QStringLiteral("2024.02.29."), now);
        QCOMPARE(log.lines.size(), 2);
        QCOMPARE(log.lines.last(), (TImportLogLine{"USD", "2024.02.29.", "második"}));
    }

    void saveAndLoad()
    {
        QTemporaryDir dir;
        const QString name = ImportLogFileName(dir.path());
        QVERIFY(name.endsWith(QStringLiteral("/ImportLog.pdb")));
        QVector<TImportLogLine> lines;
        QVERIFY(LoadImportLog(name, lines));   // no file yet: an empty log
        QVERIFY(lines.isEmpty());

        const QVector<TImportLogLine> written{{"EUR", "2024.03.01.", "A tételben megjelölt..."}, {"", "", ""}};
        QVERIFY(SaveImportLog(name, TDataChange::ImportFile, written));
        QCOMPARE(QFileInfo(name).size(), 2 * 298);
        QVERIFY(LoadImportLog(name, lines));
        QCOMPARE(lines, written);

        // A shorter log replaces the file whole.
        QVERIFY(SaveImportLog(name, TDataChange::ImportFile, {written.first()}));
        QVERIFY(LoadImportLog(name, lines));
        QCOMPARE(lines, QVector<TImportLogLine>{written.first()});
    }

    // Another dialog reading the log holds the file: the save is refused, the old file stays.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString name = ImportLogFileName(dir.path());
        QVERIFY(SaveImportLog(name, TDataChange::ImportFile, {{"A", "B", "C"}}));
        TPlainDB reader;
        reader.SetDataManifest(TPlainDB::pdbPersistentFile);
        reader.SetDataName(name);
        reader.ReadOnly = true;
        QVERIFY(reader.Open(ImportLogRecordSize));
        QString error;
        QVERIFY(!SaveImportLog(name, TDataChange::ImportFile, {{"X", "Y", "Z"}}, &error));
        QVERIFY(error.contains(QStringLiteral("ImportLog.pdb")));
        reader.Close();
        QVector<TImportLogLine> lines;
        QVERIFY(LoadImportLog(name, lines));
        QCOMPARE(lines, (QVector<TImportLogLine>{{"A", "B", "C"}}));
    }

    // Something else in the log's place (each planted kind, a link to another file, a 2 GB
    // file): reading and writing the log are refused, naming the file and what stands there,
    // and it stays as it was.
    void somethingElseInTheLogsPlaceIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        const QMap<QString, QString> said{{"fifo", "csővezeték"}, {"folder", "mappa"}, {"zerolink", "hivatkozás"},
                                          {"device", "eszközfájl"}};
        for (const QString &kind : plantedKinds()) QTest::newRow(qPrintable(kind)) << kind << said.value(kind);
        QTest::newRow("a link to another file") << "filelink" << "hivatkozás";
        // 2 GB (sparse, nothing written): far more than a log of 298-byte lines ever holds.
        QTest::newRow("a 2 GB file") << "huge" << "2147483648 bájt";
    }
    void somethingElseInTheLogsPlaceIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString name = ImportLogFileName(dir.path());
        const QString other = dir.filePath(QStringLiteral("masik.txt"));
        if (kind == u"filelink") {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not the log") > 0);
            f.close();
            QVERIFY(QFile::link(other, name));
        } else if (kind == u"huge") {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(2) * 1024 * 1024 * 1024));
        } else {
            QVERIFY_PLANTED(name, kind);
        }
        FifoWatchdog watchdog({name});
        const auto before = plantedTree(dir.path(), 1024 * 1024);
        for (const bool save : {false, true}) {
            QString error;
            QVector<TImportLogLine> lines;
            QVERIFY(save ? !SaveImportLog(name, TDataChange::ImportFile, {{"X", "Y", "Z"}}, &error) : !LoadImportLog(name, lines, &error));
            QVERIFY2(error.contains(name) && error.contains(said), qPrintable(error));
        }
        QVERIFY(!watchdog.fired());
        QCOMPARE(plantedTree(dir.path(), 1024 * 1024), before);
    }
};

QTEST_GUILESS_MAIN(TestImportLog)
#include "tst_importlog.moc"
