// The update archive reader: a byte-exact fixture, lookups, compressed entries split over
// volumes, the next-volume prompt, and crafted archives (loops, sizes that lie, a wrong
// signature) that must be refused.
#include "amswriter.h"
#include "maintenance/advancedmediastream.h"
#include "testfiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One stored text entry "INFO" (Id 7, tag "VALUE") holding "A=1", comment "Teszt 1".
const QByteArray GoldenArchive = QByteArray::fromHex(
    "5DAA414D5300000003020101010000000010F9E540000000000000000000000000000000005465737A74203100000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000002070000000300"
    "0000BF00000003000000494E464F0000000000000000000000000000000000000000000000000000000056414C554520202020200000"
    "000000000000000000FFFFFFFF00000000000000000000000000000000413D31");

} // namespace

class TestAdvancedMediaStream : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(name);
        writeTestFile(p, bytes);
        return p;
    }

    // What extracting entry `index` wrote, and whether it succeeded.
    static QByteArray extract(TAdvancedMediaStream &ams, int index, bool *ok)
    {
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        *ok = ams.ExtractToStream(&target, index);
        return out;
    }

private slots:
    void readsTheExactLayout()
    {
        QCOMPARE(GoldenArchive.size(), 194);
        // The test writer lays an archive out byte for byte as the fixture holds it.
        AmsTestEntry info{2, 7, "INFO", "VALUE", {}, "A=1"};
        QCOMPARE(amsTestVolume(amsTestHeader(0, 3, "Teszt 1"), {info}).bytes, GoldenArchive);

        TAdvancedMediaStream ams;
        ams.setFileName(write(QStringLiteral("golden.ams"), GoldenArchive));
        QVERIFY(ams.Open());
        QCOMPARE(ams.AMSErrorCode(), 0);
        QCOMPARE(ams.HeaderMegjegyzes(), QStringLiteral("Teszt 1"));
        QCOMPARE(ams.MajorVersion(), 3);
        QCOMPARE(ams.CreationTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
        QCOMPARE(ams.EntryCount(), 1);
        const TAMSEntry e = ams.GetEntry(0);
        QCOMPARE(e.Kind, quint8(2));
        QCOMPARE(e.Id, 7);
        QCOMPARE(e.DataPosition, quint32(191));
        QCOMPARE(e.Volume, quint16(1));
        QCOMPARE(e.LongName, QStringLiteral("INFO").leftJustified(255));
        QCOMPARE(e.Tag, QStringLiteral("VALUE     "));
        QCOMPARE(ams.ExtractToString(0), QStringLiteral("A=1"));
    }

    void findsEntriesByNameKindIdAndTag()
    {
        AmsTestEntry marker{0, 5, "UPDATEINFO", "", {}, {}};
        AmsTestEntry longNamed{2, 5, "short", "INI", "Program\\Hosszu nev.ini", "x=1"};
        AmsTestEntry other{2, 6, "short", "INI", "Program\\Hosszu nev.ini", "x=2"};
        TAdvancedMediaStream ams;
        ams.setFileName(write(QStringLiteral("find.ams"), amsTestVolume(amsTestHeader(1), {marker, longNamed, other}).bytes));
        QVERIFY(ams.Open());
        QCOMPARE(ams.FindEntry(0, QStringLiteral("updateinfo"), 0, QString()), 0);
        QCOMPARE(ams.FindEntry(2, QStringLiteral("program\\hosszu NEV.ini"), 0, QStringLiteral("ini")), 1);
        QCOMPARE(ams.FindEntry(2, QStringLiteral("Program\\Hosszu nev.ini"), 6, QString()), 2);
        QCOMPARE(ams.FindEntry(2, QStringLiteral("Program\\Hosszu nev.ini"), 0, QStringLiteral("EXE")), -1);
        QCOMPARE(ams.FindEntry(3, QStringLiteral("updateinfo"), 0, QString()), -1);
        QCOMPARE(ams.ExtractToString(2), QStringLiteral("x=2"));
    }

    void compressedEntrySplitOverVolumesExpandsWhole()
    {
        QByteArray plain;
        for (int i = 0; i < 2000; ++i) plain += QByteArray::number(i) + ',';
        const QByteArray packed = zlibBytes(plain);
        const int half = int(packed.size() / 2);
        AmsTestEntry first{3, 9, "big.dat", "DAT", "big.dat", packed.left(half), quint32(plain.size()), 1, 1};
        AmsTestEntry second{3, 9, "big.dat", "DAT", "big.dat", packed.mid(half), quint32(plain.size()), 2, 0};
        write(QStringLiteral("vol/set.ams"), amsTestVolume(amsTestHeader(2), {first}).bytes);
        write(QStringLiteral("vol/set.001"), amsTestVolume(amsTestHeader(2), {second}).bytes);
        QList<int> copied;
        TAdvancedMediaStream ams;
        ams.OnAMSCopyFile = [&](const QString &, int, int index, qint64, qint64) { copied << index; };
        ams.setFileName(path(QStringLiteral("vol/set.ams")));
        QVERIFY(ams.Open());
        QCOMPARE(ams.EntryCount(), 2);
        QCOMPARE(ams.GetEntry(1).Volume, quint16(2));
        QVERIFY(copied.contains(1) && copied.contains(2));
        bool ok = false;
        QCOMPARE(extract(ams, 0, &ok), plain);
        QVERIFY(ok);
    }

    void nextVolumeIsAskedForAndAnEmptyAnswerStops()
    {
        AmsTestEntry a{2, 1, "a", "", {}, "1"};
        write(QStringLiteral("disk1/two.ams"), amsTestVolume(amsTestHeader(2), {a}).bytes);
        write(QStringLiteral("disk2/two.001"), amsTestVolume(amsTestHeader(2), {a}).bytes);
        TAdvancedMediaStream ams;
        QStringList messages;
        ams.OnAMSNextVolume = [&](int volume, const QString &message, QString &next) {
            QCOMPARE(volume, 2);
            messages << message;
            next = messages.size() == 1 ? path(QStringLiteral("disk1")) : path(QStringLiteral("disk2"));
        };
        ams.setFileName(path(QStringLiteral("disk1/two.ams")));
        QVERIFY(ams.Open());
        QCOMPARE(ams.EntryCount(), 2);
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[1].contains(QStringLiteral("(2. sorszámú")));

        TAdvancedMediaStream refused;
        refused.OnAMSNextVolume = [](int, const QString &, QString &next) { next.clear(); };
        refused.setFileName(path(QStringLiteral("disk1/two.ams")));
        QVERIFY(!refused.Open());
        QCOMPARE(refused.AMSErrorCode(), int(ams::ErrOpen));
        QVERIFY(!refused.Active());
    }

    void nextEntryPastTheEndEndsTheChain()
    {
        AmsTestEntry a{2, 1, "a", "", {}, "1"};
        AmsTestLayout l = amsTestVolume(amsTestHeader(0), {a, a});
        amsTestPatch(l.bytes, l.headerOffsets[0], 70, 1000000);
        TAdvancedMediaStream ams;
        ams.setFileName(write(QStringLiteral("past.ams"), l.bytes));
        QVERIFY(ams.Open());
        QCOMPARE(ams.EntryCount(), 1);
    }

    void craftedArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        AmsTestEntry a{2, 1, "a", "", {}, "12345"};
        QByteArray notAms = amsTestVolume(amsTestHeader(0), {a}).bytes;
        notAms[3] = 'X';
        QTest::newRow("wrong signature") << notAms << int(ams::ErrNotAms);
        QTest::newRow("empty file") << QByteArray() << int(ams::ErrNotAms);
        AmsTestLayout loop = amsTestVolume(amsTestHeader(0), {a, a});
        amsTestPatch(loop.bytes, loop.headerOffsets[1], 70, qint32(loop.headerOffsets[0]));
        QTest::newRow("chain loops back") << loop.bytes << int(ams::ErrTable);
        AmsTestLayout self = amsTestVolume(amsTestHeader(0), {a, a});
        amsTestPatch(self.bytes, self.headerOffsets[0], 70, qint32(self.headerOffsets[0]));
        QTest::newRow("chain points at itself") << self.bytes << int(ams::ErrTable);
        AmsTestLayout size = amsTestVolume(amsTestHeader(0), {a});
        amsTestPatch(size.bytes, size.headerOffsets[0], 5, 1 << 30);
        QTest::newRow("stored size past the end") << size.bytes << int(ams::ErrTable);
        AmsTestLayout pos = amsTestVolume(amsTestHeader(0), {a});
        amsTestPatch(pos.bytes, pos.headerOffsets[0], 9, 0x7FFFFFF0);
        QTest::newRow("data position past the end") << pos.bytes << int(ams::ErrTable);
        AmsTestEntry named{2, 1, "a", "", "long", "1"};
        AmsTestLayout longName = amsTestVolume(amsTestHeader(0), {named});
        longName.bytes.chop(200);
        QTest::newRow("long name cut off") << longName.bytes << int(ams::ErrTable);
        // A cut archive is never a shorter one: the rest of the installation would be missing.
        AmsTestLayout two = amsTestVolume(amsTestHeader(0), {a, a});
        QTest::newRow("entry header cut") << two.bytes.left(two.headerOffsets[1] + 40) << int(ams::ErrTable);
        QTest::newRow("cut before a promised header") << two.bytes.left(two.headerOffsets[1]) << int(ams::ErrTable);
        QTest::newRow("block larger than the file") << amsTestVolume(amsTestHeader(0, 3, {}, QByteArray(10, 'b')), {}).bytes.left(105)
                                                   << int(ams::ErrOpen);
    }

    void craftedArchivesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        TAdvancedMediaStream ams;
        int reported = 0;
        ams.OnAMSError = [&](int c) { reported = c; };
        ams.setFileName(write(QStringLiteral("crafted_%1.ams").arg(QTest::currentDataTag()).replace(u' ', u'_'), bytes));
        QVERIFY(!ams.Open());
        QCOMPARE(ams.AMSErrorCode(), code);
        QCOMPARE(reported, code);
        QVERIFY(!ams.Active());
    }

    void lyingExpansionIsRefused_data()
    {
        QTest::addColumn<quint32>("plainSize");
        QTest::addColumn<QByteArray>("stored");
        const QByteArray packed = zlibBytes("hello hello hello");
        QTest::newRow("more than deflate can give") << quint32(3000000000u) << packed;
        QTest::newRow("longer than the data") << quint32(100) << packed;
        QTest::newRow("not zlib") << quint32(17) << QByteArray("this is no zlib stream");
    }

    void lyingExpansionIsRefused()
    {
        QFETCH(quint32, plainSize);
        QFETCH(QByteArray, stored);
        AmsTestEntry e{3, 1, "x", "", {}, stored, plainSize};
        TAdvancedMediaStream ams;
        ams.setFileName(write(QStringLiteral("lie_%1.ams").arg(QTest::currentDataTag()).replace(u' ', u'_'),
                              amsTestVolume(amsTestHeader(0), {e}).bytes));
        QVERIFY(ams.Open());
        bool ok = true;
        QVERIFY(extract(ams, 0, &ok).size() <= qsizetype(plainSize));
        QVERIFY(!ok);
        QCOMPARE(ams.AMSErrorCode(), int(ams::ErrRead));
    }

    void partsLaidOverOneAreaAreNotCollectedAgain()
    {
        // One valid zlib stream of 4096 bytes, then 99 further parts whose headers all point at
        // the same stored bytes: read part after part it would expand correctly from the first
        // part while collecting the area a hundred times.
        QByteArray plain(4096, '\0');
        for (int i = 0; i < plain.size(); ++i) plain[i] = char((i * 7919) % 251);
        const QByteArray packed = zlibBytes(plain);
        QList<AmsTestEntry> parts;
        for (int p = 1; p <= 100; ++p) {
            AmsTestEntry e{3, 5, "big", "", "big", p == 1 ? packed : QByteArray(1, 'x'), quint32(plain.size()),
                           quint16(p), quint8(p < 100)};
            parts << e;
        }
        AmsTestLayout l = amsTestVolume(amsTestHeader(0), parts);
        const qint32 area = qint32(l.headerOffsets[0] + 90);
        for (int p = 1; p < 100; ++p) {
            amsTestPatch(l.bytes, l.headerOffsets[p], 9, area);
            amsTestPatch(l.bytes, l.headerOffsets[p], 64, qint32(packed.size()));
        }
        TAdvancedMediaStream ams;
        ams.setFileName(write(QStringLiteral("overlaid.ams"), l.bytes));
        QVERIFY(ams.Open());
        bool ok = true;
        QVERIFY(extract(ams, 0, &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(ams.AMSErrorCode(), int(ams::ErrRead));
    }

    void extractionNeedsAnOpenArchiveAndAValidIndex()
    {
        TAdvancedMediaStream ams;
        ams.setFileName(write(QStringLiteral("closed.ams"), GoldenArchive));
        QVERIFY(ams.Open());
        QVERIFY(!ams.ExtractToFile(path(QStringLiteral("x")), 5));
        QCOMPARE(ams.AMSErrorCode(), int(ams::ErrGeneral));
        ams.Close();
        QVERIFY(!ams.ExtractToFile(path(QStringLiteral("x")), 0));
        QCOMPARE(ams.AMSErrorCode(), int(ams::ErrClosed));
    }

    void fileNameGetsItsExtension_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("default.ams");
        QTest::newRow("no extension") << QStringLiteral("/a.b/update") << QStringLiteral("/a.b/update.ams");
        QTest::newRow("trailing dot") << QStringLiteral("update.") << QStringLiteral("update.ams");
        QTest::newRow("own extension") << QStringLiteral(" update.001 ") << QStringLiteral("update.001");
    }

    void fileNameGetsItsExtension()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        TAdvancedMediaStream ams;
        ams.setFileName(given);
        QCOMPARE(ams.FileName(), kept);
    }
};

QTEST_GUILESS_MAIN(TestAdvancedMediaStream)
#include "tst_advancedmediastream.moc"
