// The backup archive: the exact bytes of both files, reading back, extraction, and hostile
// archives that must be refused without writing anything outside the target folder.
#include "maintenance/mediastream.h"
#include "maintenance/routines.h"
#include "platform/userfile.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Spaces are dropped before decoding, so callers can group the digits by meaning, as in a zlib
// stream split into header, body and checksum.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A record as the format lays it out, byte by byte.
QByteArray record(quint8 kind, const QByteArray &tag, const QByteArray &name, qint32 group, quint32 stored,
                  quint32 offset, quint32 plain)
{
    // The fields sit at fixed places: kind at 0, tag length at 1, tag from 2 to 11, name length at
    // 12, name from 13 to 162, then four 4-byte numbers from 163 to 178. The last 20 bytes stay
    // zero.
    QByteArray r(199, '\0');
    r[0] = char(kind);
    r[1] = char(tag.size());
    // Replacing as many bytes as the tag is long overwrites in place, so the record stays 199
    // bytes and the later offsets hold. This needs a tag of at most 10 bytes and a name of at most
    // 150, since nothing is cut here.
    r.replace(2, tag.size(), tag);
    r[12] = char(name.size());
    r.replace(13, name.size(), name);
    // The numbers are written little-endian whatever the machine running the test, so the expected
    // bytes are the same everywhere.
    qToLittleEndian<qint32>(group, r.data() + 163);
    qToLittleEndian<quint32>(stored, r.data() + 167);
    qToLittleEndian<quint32>(offset, r.data() + 171);
    qToLittleEndian<quint32>(plain, r.data() + 175);
    return r;
}

// The header of an archive without a tally: 10 + 4 + 20 = 34 bytes, the last 20 zero. Records
// start right after it, which is why tests slice the index at 34 + 199 * n.
const QByteArray Header = QByteArray("ZUNDA_MMS ") + hex("E8030000") + QByteArray(20, '\0');

} // namespace

// Tests TMediaStream from both sides: some tests write an archive and compare its files byte for
// byte, others build the bytes by hand with record() and Header and have them read. Because the
// hand-made bytes do not pass through the writer, a mistake made alike in writing and reading
// still shows. Qt Test runs each private slot as a test, and a slot ending in _data supplies the
// rows for the slot of the same name.
class TestMediaStream : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // All tests share this one temporary folder, so each must use archive names of its own or it
    // would find another test's files.
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }

    // Writes the two files of an archive from raw bytes and opens it for reading.
    void openRaw(TMediaStream &ms, const QString &name, const QByteArray &index, const QByteArray &data)
    {
        // Both files must be in place before Open, because a missing archive is created empty
        // rather than reported. A QVERIFY that fails in here marks the test as failed but by
        // default returns only from this helper, not from the calling test.
        QVERIFY(writeTestFile(path(name + QStringLiteral(".mxs")), data));
        QVERIFY(writeTestFile(path(name + QStringLiteral(".mxi")), index));
        ms.setFileName(path(name + QStringLiteral(".mxs")));
        ms.setReadOnly(true);
        ms.setWindowsFolder(path(QStringLiteral("machine")));
        ms.Open();
        // Opening succeeds even for a damaged index or records that lie; those are refused later,
        // by CheckEntries or when the data is read.
        QVERIFY(ms.Active());
    }

private slots:
    // Adds one entry of each sort, a section marker without data, a stored value and a compressed
    // stream, so that the expected records show how each fills the size and offset fields.
    void writesTheExactBytesOfBothFiles()
    {
        TMediaStream ms;
        ms.setFileName(path(QStringLiteral("golden.mxs")));
        ms.setDefaultCompression(mxs::Compression::Max);
        ms.Open();
        QVERIFY(ms.Active());
        QVERIFY(ms.AddBuffer({}, mxs::KindSection, QStringLiteral("MentesInfo"), 1, QString()));
        QVERIFY(ms.AddBuffer("1.2", mxs::KindValue, QStringLiteral("MENTESVER"), 1, QStringLiteral("VALUE")));
        QByteArray plain("hello");
        QBuffer source(&plain);
        source.open(QIODevice::ReadOnly);
        QVERIFY(ms.AddStream(&source, mxs::KindZlib, QStringLiteral("Jegyzetek\\árvíz.txt"), 6, QStringLiteral(".txt")));
        ms.Close();
        QCOMPARE(ms.ErrorCode(), 0);

        // The zlib stream of "hello": 2 bytes of header, 7 of deflate data and 4 of Adler-32
        // checksum, 13 in all. The header 78DA goes with the Max setting above; the hand-made
        // archives below use 789C, which must read just as well.
        const QByteArray zlibHello = hex("78DA CB48CDC9C90700 062C0215");
        QCOMPARE(readTestFile(path(QStringLiteral("golden.mxs"))), QByteArray("1.2") + zlibHello);
        // The header's tally: "MXT1", 3 records, 3 + 13 = 16 bytes of data, then eight zeros.
        const QByteArray header = QByteArray("ZUNDA_MMS ") + hex("E8030000") + QByteArray("MXT1") + hex("03000000 10000000")
                                  + QByteArray(8, '\0');
        // The marker takes no data, so the value after it also starts at offset 0. The value's 3
        // bytes put the compressed entry at offset 3, with 13 bytes stored and 5 plain. Accented
        // letters in names take one byte each, E1 for á and ED for í.
        const QByteArray expected = header + record(1, "", "MentesInfo", 1, 0, 0, 0)
                                    + record(3, "VALUE", "MENTESVER", 1, 3, 0, 3)
                                    + record(6, ".txt", "Jegyzetek\\\xE1rv\xEDz.txt", 6, 13, 3, 5);
        QCOMPARE(readTestFile(path(QStringLiteral("golden.mxi"))), expected);
    }

    // A link put in place of a file the backup takes in (another user's, of a folder they may
    // write) is not followed to what it leads to: the file is refused naming the link, and none
    // of the other file's bytes reach the archive.
    void linkAtAFileTakenInIsRefused()
    {
        QVERIFY(writeTestFile(path(QStringLiteral("secret.txt")), "not theirs to read"));
        const QString link = path(QStringLiteral("Listak-link.txt"));
        QVERIFY(QFile::link(path(QStringLiteral("secret.txt")), link));
        TMediaStream ms;
        ms.setFileName(path(QStringLiteral("linked.mxs")));
        ms.Open();
        QVERIFY(ms.Active());
        // The refusal has to come from AddFile itself, and the text checked next must name the
        // link, not the file it leads to.
        QVERIFY(!ms.AddFile(link, 0, QStringLiteral("Listak\\lista.txt"), 1, QString()));
        QCOMPARE(ms.ErrorDetail(), mv::notAFileText(link, mv::EntryKind::Link));
        ms.Close();
        QVERIFY(!readTestFile(path(QStringLiteral("linked.mxs"))).contains("not theirs"));
    }

    // Reads a two-entry archive in sequence, one stored and one compressed, relying on the
    // position the stream keeps between calls.
    void readsRecordsAndExpandsEntries()
    {
        const QByteArray zlibHello = hex("789C CB48CDC9C90700 062C0215");
        TMediaStream ms;
        openRaw(ms, QStringLiteral("read"),
                Header + record(3, "VALUE", "A", 2, 2, 0, 2) + record(6, ".txt", "b.txt", 2, 13, 2, 5),
                QByteArray("xy") + zlibHello);
        QCOMPARE(ms.EntryCount(), 2);
        TStreamIndexEntry e;
        // With false, ReadEntry leaves the position on the entry it read, so the data call below
        // still finds entry 0.
        QVERIFY(ms.ReadEntry(false, e));
        QCOMPARE(ms.EntryIndex(), 0);
        QCOMPARE(e.Name, QStringLiteral("A"));
        QCOMPARE(e.Tag, QStringLiteral("VALUE"));
        QByteArray bytes;
        QVERIFY(ms.ReadEntryData(bytes, 0, -1));
        QCOMPARE(bytes, QByteArray("xy"));
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        // The same arguments as for the first entry now give the second, because ReadEntryData
        // moved the position on. Copying this one moves past the last record, which the EndOfIndex
        // check confirms.
        QVERIFY(ms.CopyEntryData(&target, 0, -1));
        QCOMPARE(out, QByteArray("hello"));
        QVERIFY(ms.EndOfIndex());
    }

    void cutsLongNamesAndTags()
    {
        TMediaStream ms;
        ms.setFileName(path(QStringLiteral("cut.mxs")));
        ms.Open();
        // Both texts are one character too long for their fields: 151 against 150 for the name, 11
        // against 10 for the tag. They are cut rather than refused, so AddBuffer still succeeds.
        QVERIFY(ms.AddBuffer("x", 0, QString(151, u'n'), 1, QStringLiteral("ABCDEFGHIJK")));
        ms.SeekEntry(0, 0);
        TStreamIndexEntry e;
        QVERIFY(ms.ReadEntry(true, e));
        QCOMPARE(e.Name, QString(150, u'n'));
        QCOMPARE(e.Tag, QStringLiteral("ABCDEFGHIJ"));
    }

    // Read-only does not stop Open from creating a missing archive: an index holding just the
    // 34-byte header, with no tally in it, and an empty data file.
    void missingArchiveIsCreatedAlsoForReading()
    {
        TMediaStream ms;
        ms.setFileName(path(QStringLiteral("new.mxs")));
        ms.setReadOnly(true);
        ms.Open();
        QVERIFY(ms.Active());
        QCOMPARE(ms.EntryCount(), 0);
        ms.Close();
        QCOMPARE(readTestFile(path(QStringLiteral("new.mxi"))), Header);
        QCOMPARE(QFileInfo(path(QStringLiteral("new.mxs"))).size(), 0);
    }

    void wrongMagicReportsItsCode()
    {
        TMediaStream ms;
        int reported = 0;
        // The callback is set before Open because the error is raised during that call.
        ms.OnMediaError = [&](int code) { reported = code; };
        QVERIFY(writeTestFile(path(QStringLiteral("magic.mxs")), "data"));
        // The text and the zeros make 10 + 24 = 34 bytes, as long as a real header, so a check of
        // the length alone would not catch it.
        QVERIFY(writeTestFile(path(QStringLiteral("magic.mxi")), QByteArray("ZUNDA_XXX ") + QByteArray(24, '\0')));
        ms.setFileName(path(QStringLiteral("magic.mxs")));
        ms.Open();
        QVERIFY(!ms.Active());
        QCOMPARE(ms.ErrorCode(), int(mxs::ErrMagic));
        QCOMPARE(reported, int(mxs::ErrMagic));
    }

    // Extracts group 2 from an archive that also holds a section marker and an entry of group 3,
    // and checks what is reported, what is written and where.
    void extractsOneGroupAndTheMachineFile()
    {
        TMediaStream ms;
        ms.setFileName(path(QStringLiteral("groups.mxs")));
        ms.setWindowsFolder(path(QStringLiteral("machine/")));
        ms.Open();
        QVERIFY(ms.AddBuffer({}, mxs::KindSection, QStringLiteral("ProgramInfo"), 2, QString()));
        QVERIFY(ms.AddBuffer("v", mxs::KindValue, QStringLiteral("PROGRAMVER"), 2, QStringLiteral("VALUE")));
        QVERIFY(ms.AddBuffer("other", 0, QStringLiteral("other.txt"), 3, QString()));
        // An empty source is compressed like any other; extraction must still create its file,
        // with size 0.
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        QVERIFY(ms.AddStream(&empty, mxs::KindZlib, QStringLiteral("Listak\\empty.lst"), 2, QStringLiteral(".lst")));
        QByteArray machine("[Alap]\nUtolsoCeg=3\n");
        QBuffer machineSource(&machine);
        machineSource.open(QIODevice::ReadOnly);
        // The {WIN} prefix sends the entry to the folder given to setWindowsFolder instead of the
        // target folder, which is why the last check looks in machine/ and not in out/.
        QVERIFY(ms.AddStream(&machineSource, mxs::KindZlib, QStringLiteral("{WIN}\\MirovanGepConfig.cfg"), 2, QStringLiteral(".cfg")));
        QStringList names;
        ms.OnExtract = [&](QString &name, int counter) { names << QStringLiteral("%1:%2").arg(counter).arg(name); };
        ms.SeekEntry(1, 0);
        QVERIFY(ms.ExtractAll(path(QStringLiteral("out")), 2));
        // The counter starts at 1 and rises only for entries that are extracted: the section
        // marker and the group 3 entry are neither reported nor counted. Names arrive as stored,
        // with backslashes and the {WIN} prefix.
        QCOMPARE(names, QStringList({QStringLiteral("1:PROGRAMVER"), QStringLiteral("2:Listak\\empty.lst"),
                                     QStringLiteral("3:{WIN}\\MirovanGepConfig.cfg")}));
        // The position is back at 0 although SeekEntry(1, 0) was called before the extraction.
        QCOMPARE(ms.EntryIndex(), 0);
        QCOMPARE(readTestFile(path(QStringLiteral("out/PROGRAMVER"))), QByteArray("v"));
        QVERIFY(QFileInfo(path(QStringLiteral("out/Listak/empty.lst"))).isFile());
        QCOMPARE(QFileInfo(path(QStringLiteral("out/Listak/empty.lst"))).size(), 0);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out/other.txt"))));
        QCOMPARE(readTestFile(path(QStringLiteral("machine/MirovanGepConfig.cfg"))), machine);
    }

    // A stop asked for part-way through one large entry ends the extraction there: the file
    // under way is never taken in, and the stop is told apart from a failure.
    void stopAskedWithinALargeEntry_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("stored") << 0;
        QTest::newRow("compressed") << int(mxs::KindZlib);
    }
    void stopAskedWithinALargeEntry()
    {
        QFETCH(int, kind);
        // 1 MB of bytes that do not compress: 16 blocks of 64 KB whichever way it is stored.
        QByteArray big(1 << 20, '\0');
        quint32 x = 12345;
        // The fixed seed makes the same bytes on every run, and unsigned arithmetic wraps without
        // undefined behaviour. The top byte is taken because the low bits of such a generator
        // repeat after short cycles.
        for (char &c : big) c = char((x = x * 1103515245u + 12345u) >> 24);
        const QString name = QStringLiteral("stop%1").arg(kind);
        TMediaStream ms;
        ms.setFileName(path(name + QStringLiteral(".mxs")));
        ms.Open();
        QBuffer source(&big);
        source.open(QIODevice::ReadOnly);
        QVERIFY(ms.AddStream(&source, quint8(kind), QStringLiteral("Mirovan.db"), 1, QString()));
        int errors = 0, asked = 0;
        ms.OnMediaError = [&](int) { ++errors; };
        // Says yes at the third question only. The exact count checked below therefore also shows
        // that nothing more is asked once the stop is given.
        ms.OnStopAsked = [&] { return ++asked == 3; };
        ms.SeekEntry(0, 0);
        const QString out = path(name + QStringLiteral("-out"));
        QVERIFY(!ms.ExtractAll(out, 1));
        QVERIFY(ms.Stopped());
        QCOMPARE(asked, 3);   // asked within the entry, not only after it
        QCOMPARE(errors, 0);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Mirovan.db")));
        // Hidden files are listed too, so a partly written file left under another name would also
        // fail the test.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Not stopped, the same entry comes out whole.
        ms.OnStopAsked = [] { return false; };
        ms.SeekEntry(0, 0);
        QVERIFY(ms.ExtractAll(out, 1));
        // Stopped() tells of the latest extraction, so a full run after a stopped one must clear
        // it.
        QVERIFY(!ms.Stopped());
        QCOMPARE(readTestFile(out + QStringLiteral("/Mirovan.db")), big);
    }

    // Both files cut at one record's end: the records still cover the data file whole, so only
    // the count the header keeps shows the cut. An archive written without it (its header bytes
    // zero) reads as before, cut or not; one written with it is refused at every cut, and whole
    // it reads.
    void cutAtARecordsEndIsRefused_data()
    {
        QTest::addColumn<bool>("tallied");
        QTest::newRow("written with the count") << true;
        QTest::newRow("written before it, header zero") << false;
    }
    void cutAtARecordsEndIsRefused()
    {
        QFETCH(bool, tallied);
        const QString name = tallied ? QStringLiteral("tallied") : QStringLiteral("untallied");
        {
            // The block ends the writer's life before its files are read back and cut.
            TMediaStream ms;
            ms.setFileName(path(name + QStringLiteral(".mxs")));
            ms.Open();
            QVERIFY(ms.Active());
            QVERIFY(ms.AddBuffer({}, mxs::KindSection, QStringLiteral("CegInfo"), 1, QString()));
            QVERIFY(ms.AddBuffer("abc", 0, QStringLiteral("a.txt"), 1, QString()));
            QVERIFY(ms.AddBuffer("defgh", 0, QStringLiteral("b.txt"), 1, QString()));
            ms.Close();
        }
        QByteArray index = readTestFile(path(name + QStringLiteral(".mxi")));
        const QByteArray data = readTestFile(path(name + QStringLiteral(".mxs")));
        QCOMPARE(index.size(), 34 + 3 * 199);
        QCOMPARE(data, QByteArray("abcdefgh"));
        // Swaps in the header without the tally and keeps the three records as they are, so the
        // two rows differ in nothing but the count.
        if (!tallied) index = Header + index.mid(34);
        // Records kept, and where the data file ends after them: 0 + 0, 0 + 3, 3 + 5 bytes.
        const int dataEnd[] = {0, 0, 3, 8};
        for (int kept = 0; kept <= 3; ++kept) {
            TMediaStream ms;
            // With 2 records kept, for example, the index is 34 + 398 = 432 bytes and the data is
            // "abc". Those records cover those 3 bytes exactly, so no check on offsets or sizes
            // could object.
            openRaw(ms, name + QString::number(kept), index.left(34 + 199 * kept), data.left(dataEnd[kept]));
            QString error;
            const bool whole = kept == 3;
            QCOMPARE(ms.CheckEntries(&error), whole || !tallied);
            if (!whole && tallied) QVERIFY2(error.contains(QStringLiteral("Csonka mentés")), qPrintable(error));
        }
        // A writer that keeps no count appends to a counted archive: more records than counted,
        // each checked as ever, read.
        if (tallied) {
            TMediaStream ms;
            // The header still tells of 3 records and 8 bytes while the files now hold 4 and 9.
            // The new record starts at offset 8, right where the old data ends, so the tally works
            // as a lower limit and not as an exact match.
            openRaw(ms, name + QStringLiteral("_appended"), index + record(0, "", "c.txt", 1, 1, 8, 1), data + "i");
            QString error;
            QVERIFY2(ms.CheckEntries(&error), qPrintable(error));
        }
    }

    // Every row must fail CheckEntries. extractFails marks those where ExtractAll must fail as
    // well; for the others extraction is not tried.
    void hostileEntriesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("extractFails");
        auto one = [](const QByteArray &name) { return Header + record(0, "", name, 1, 1, 0, 1); };
        QTest::newRow("parent") << one("..\\escape.txt") << QByteArray("x") << true;
        // One step into a and two steps up end in the folder above the target, so looking only at
        // how the name begins would miss it.
        QTest::newRow("parent inside") << one("a\\..\\..\\escape.txt") << QByteArray("x") << true;
        QTest::newRow("absolute") << one("/tmp/escape.txt") << QByteArray("x") << true;
        QTest::newRow("backslash absolute") << one("\\escape.txt") << QByteArray("x") << true;
        QTest::newRow("drive letter") << one("C:\\escape.txt") << QByteArray("x") << true;
        QTest::newRow("drive relative") << one("C:escape.txt") << QByteArray("x") << true;
        QTest::newRow("other machine file") << one("{win}\\system.ini") << QByteArray("x") << true;
        // Resolved from the machine folder, this would land beside it in the test's own folder,
        // where one of the checks below looks.
        QTest::newRow("machine folder escape") << one("{win}\\..\\MirovanGepConfig.cfg") << QByteArray("x") << true;
        QTest::newRow("empty name") << one("") << QByteArray("x") << true;
        // The literal is split because b is a hex digit: written together, \x01b would be read as
        // one escape.
        QTest::newRow("control character") << one("a\x01" "b") << QByteArray("x") << true;
        QTest::newRow("data past the end") << Header + record(0, "", "big.txt", 1, 100, 0, 100) << QByteArray("x") << true;
        QTest::newRow("offset past the end") << Header + record(0, "", "off.txt", 1, 1, 5000, 1) << QByteArray("x") << true;
        QTest::newRow("sizes disagree") << Header + record(0, "", "size.txt", 1, 1, 0, 9) << QByteArray("x") << false;
        // 13 stored bytes that expand to 5 claim to give 4,000,000,000, a number that still fits
        // the 32-bit field.
        QTest::newRow("expansion claim") << Header + record(6, "", "bomb.txt", 1, 13, 0, 4000000000u)
                                          << hex("789CCB48CDC9C90700062C0215") << true;
        // Only 150 of the record's 199 bytes are there, so the index ends inside a record.
        QTest::newRow("torn index") << Header + record(0, "", "a.txt", 1, 1, 0, 1).left(150) << QByteArray("x") << true;
        // Entries are appended one after the other: the records cover the data file whole.
        QTest::newRow("bytes no record accounts for") << Header + record(0, "", "a.txt", 1, 1, 0, 1) << QByteArray("xy") << false;
        // The first entry covers byte 0 and the second starts at 2, leaving byte 1 to no record.
        QTest::newRow("gap between entries") << Header + record(0, "", "a.txt", 1, 1, 0, 1) + record(0, "", "b.txt", 1, 1, 2, 1)
                                             << QByteArray("xyz") << false;
        // The first entry covers bytes 0 and 1, and the second claims byte 1 again.
        QTest::newRow("entries overlap") << Header + record(0, "", "a.txt", 1, 2, 0, 2) + record(0, "", "b.txt", 1, 1, 1, 1)
                                         << QByteArray("xy") << false;
        QTest::newRow("first entry not at the start") << Header + record(0, "", "a.txt", 1, 1, 1, 1) << QByteArray("xy") << false;
        QTest::newRow("section marker with data") << Header + record(1, "", "CegInfo", 4, 1, 0, 1) << QByteArray("x") << false;
    }

    void hostileEntriesAreRefused()
    {
        QFETCH(QByteArray, index);
        QFETCH(QByteArray, data);
        QFETCH(bool, extractFails);
        // The row's name becomes part of the file names, so each row has an archive and an output
        // folder of its own.
        const QString name = QStringLiteral("hostile_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        TMediaStream ms;
        openRaw(ms, name, index, data);
        QString error;
        QVERIFY(!ms.CheckEntries(&error));
        QVERIFY(!error.isEmpty());
        // The target lies two folders deep so that a name climbing out of it lands inside the
        // test's folder, where the checks below can find it: one step up gives in/escape.txt, two
        // give escape.txt beside in.
        const QString out = path(name + QStringLiteral("/in/out/"));
        if (extractFails) {
            // Extraction is tried even though CheckEntries has just refused the archive: it must
            // refuse by itself, for callers that did not check first.
            QVERIFY(!ms.ExtractAll(out, -1));
            QVERIFY(ms.ErrorCode() != 0);
        }
        // Nothing reached the folders around the target, nor the machine folder.
        QVERIFY(!QFileInfo::exists(path(name + QStringLiteral("/in/escape.txt"))));
        QVERIFY(!QFileInfo::exists(path(name + QStringLiteral("/escape.txt"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("escape.txt"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("machine/system.ini"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("MirovanGepConfig.cfg"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escape.txt")));
    }

    void lyingPlainSizeStopsTheExpansion_data()
    {
        QTest::addColumn<quint32>("plain");
        // The stream expands to 5 bytes. Claiming 3 must stop the output at the claim, and
        // claiming 6 must fail because the data ends one byte early.
        QTest::newRow("shorter") << quint32(3);
        QTest::newRow("longer") << quint32(6);
    }

    void lyingPlainSizeStopsTheExpansion()
    {
        QFETCH(quint32, plain);
        TMediaStream ms;
        const QString name = QStringLiteral("plain%1").arg(plain);
        openRaw(ms, name, Header + record(6, "", "p.txt", 1, 13, 0, plain), hex("789CCB48CDC9C90700062C0215"));
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        QVERIFY(!ms.CopyEntryData(&target, 0, -1));
        QCOMPARE(ms.ErrorCode(), int(mxs::ErrExpand));
        // On failure some bytes may already have reached the target, but never more than the
        // record claims.
        QVERIFY(out.size() <= qsizetype(plain));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMediaStream)
#include "tst_mediastream.moc"
