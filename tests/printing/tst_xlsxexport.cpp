// The .xlsx workbook written and opened back (its parts read with unzip, the sheet XML parsed
// in tests/support/xlsxread.h): typed cells, number formats, column widths, merged titles, sheet order, A1
// addresses, and a failed export that leaves no file behind.
#include "printing/xlsxexport.h"
#include "xlsxread.h"
#include "takinginplant.h"
#include "platform/savefile.h"
#include "platform/userfile.h"
#include "shell/appcontext.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace xlsxread;

class TestXlsxExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    }
    void cellsReadBack();
    void cellAddress_data();
    void cellAddress();
    void failedExportLeavesNoFile();
    void permissionsOfANewFile();
    void somethingInTheWorkbooksWayIsRefused_data();
    void somethingInTheWorkbooksWayIsRefused();
    void manyRowsInOrder();
    void sheetLimits_data();
    void sheetLimits();
    void escapeLookalikesReadBackAsTyped();
    void longestFileName();
    void swappedInAsTheWorkbookIsTakenIn_data();
    void swappedInAsTheWorkbookIsTakenIn();
    void cleanup() { mv::SaveFile::setCommitHook(nullptr); }
};


// More rows than are ever held waiting for the sheet, with column widths set between them:
// every row reaches the sheet, in order, and so do the widths. Every seventh row is wider, with
// a long text: the rows' cell lists are used again for later rows, and no narrower row may
// come out with a cell or text of a row before it.
void TestXlsxExport::manyRowsInOrder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sok.xlsx"));
    TXlsxWorkbook book(file);
    QVERIFY(book.AddSheet(QStringLiteral("Sok")));
    const auto longText = [](int r) { return QStringLiteral("a %1. sor hosszú, ékezetes szövege").arg(r); };
    for (int r = 0; r < 20000; ++r) {
        book.SetInteger(r, 0, r);
        book.SetText(r, 1, QStringLiteral("sor %1").arg(r));
        if (r % 7 == 0) book.SetText(r, 2, longText(r));
        if (r == 10000) book.SetColumnWidth(1, 30);
    }
    QVERIFY2(book.Save(), qPrintable(book.ErrorText()));
    const QString sheet = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const auto c = cells(sheet);
    // Two cells a row, and a third on rows 0, 7, ..., 19999: 20000 / 7 rounded up = 2858.
    QCOMPARE(c.size(), 40000 + 2858);
    for (int r = 0; r < 20000; ++r) {
        const QString n = QString::number(r + 1);
        QCOMPARE(c.value(u'A' + n).value, QString::number(r));
        QCOMPARE(c.value(u'B' + n).value, QStringLiteral("sor %1").arg(r));
        QCOMPARE(c.value(u'C' + n).value, r % 7 == 0 ? longText(r) : QString());
    }
    QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<col min=\"2\" max=\"2\" width=\"30"))));
}

void TestXlsxExport::cellsReadBack()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xlsx"));
    TXlsxWorkbook book(file);
    QVERIFY2(book.IsOpen(), qPrintable(book.ErrorText()));
    QVERIFY(book.AddSheet(QStringLiteral("Valutás pénztár-export")));
    book.MergeText(0, 0, 3, QStringLiteral("Pénztár lista"), TXlsxStyle::Title);
    book.SetText(2, 0, QStringLiteral("Számlaszám"), TXlsxStyle::Header);
    book.SetText(2, 1, QStringLiteral("Összeg & <díj>"), TXlsxStyle::Header);
    book.BottomBorder(2, 0, 1);
    book.SetText(3, 0, QStringLiteral("0381"));
    book.SetMoney(3, 1, Money::fromUnits(12345678900), QStringLiteral("Ft"));
    book.SetDate(3, 2, QDate(2025, 1, 1));
    book.SetInteger(3, 3, 42);
    book.SetText(4, 0, QStringLiteral("454"));
    book.SetMoney(4, 1, Money::fromUnits(-5000));
    // A character beyond the 16-bit range is one character; a lone half of a pair is none and
    // stands as the replacement character.
    book.SetText(4, 2, QStringLiteral("Ű \U0001F600 ") + QChar(0xD800) + u'x');
    // U+FFFE and U+FFFF are no characters: an XML reader refuses the whole sheet with them.
    book.SetText(4, 4, QStringLiteral("a") + QChar(0xFFFF) + QChar(0xFFFE) + u'b');
    // 1 234 567,89 - 0,50 = 1 234 567,39, stored as the formula's value.
    book.SetMoneyFormula(5, 1, QStringLiteral("=SUM(B4:B5)"), Money::fromUnits(12345678900 - 5000), QStringLiteral("Ft"));
    book.SetColumnWidth(1, 16);
    QVERIFY(book.AddSheet(QStringLiteral("Forintos pénztár-export")));
    book.SetText(0, 0, QStringLiteral("második"));
    QVERIFY2(book.Save(), qPrintable(book.ErrorText()));
    QVERIFY(QFile::exists(file));
    // Nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QString workbook = part(file, QStringLiteral("xl/workbook.xml"));
    QVERIFY(workbook.indexOf(QStringLiteral("name=\"Valutás pénztár-export\""))
            < workbook.indexOf(QStringLiteral("name=\"Forintos pénztár-export\"")));
    const QString sheet = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString styles = part(file, QStringLiteral("xl/styles.xml"));
    const auto c = cells(sheet);
    QCOMPARE(c.value(QStringLiteral("A1")).value, QStringLiteral("Pénztár lista"));
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>")));
    QCOMPARE(c.value(QStringLiteral("B3")).value, QStringLiteral("Összeg & <díj>"));
    // A leading zero survives: the account number is a text cell.
    QCOMPARE(c.value(QStringLiteral("A4")).value, QStringLiteral("0381"));
    QCOMPARE(numberFormat(styles, c.value(QStringLiteral("A4")).style), QStringLiteral("@"));
    // Money stays a number, exact, with its format and currency.
    QCOMPARE(c.value(QStringLiteral("B4")).value, QStringLiteral("1234567.89"));
    QCOMPARE(numberFormat(styles, c.value(QStringLiteral("B4")).style), QStringLiteral("#,##0.00\" Ft\""));
    QCOMPARE(c.value(QStringLiteral("B5")).value, QStringLiteral("-0.5"));
    QCOMPARE(numberFormat(styles, c.value(QStringLiteral("B5")).style), QStringLiteral("#,##0.00"));
    // A date is the day's serial number with a date format.
    QCOMPARE(c.value(QStringLiteral("C4")).value, QStringLiteral("45658"));
    QCOMPARE(numberFormat(styles, c.value(QStringLiteral("C4")).style), QStringLiteral("yyyy.mm.dd."));
    QCOMPARE(c.value(QStringLiteral("D4")).value, QStringLiteral("42"));
    QCOMPARE(c.value(QStringLiteral("C5")).value, QStringLiteral("Ű \U0001F600 \uFFFDx"));
    QCOMPARE(c.value(QStringLiteral("E5")).value, QStringLiteral("a\uFFFD\uFFFDb"));
    QCOMPARE(c.value(QStringLiteral("B6")).value, QStringLiteral("=SUM(B4:B5)"));
    QCOMPARE(c.value(QStringLiteral("B6")).cached, QStringLiteral("1234567.39"));
    QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<col min=\"2\" max=\"2\" width=\"16"))));
    // The header's bottom line and the totals' blue bold font.
    QVERIFY(styles.contains(QStringLiteral("<bottom style=\"medium\">")));
    QVERIFY(styles.contains(QStringLiteral("<color rgb=\"FF0000FF\"/>")));
    QCOMPARE(cells(part(file, QStringLiteral("xl/worksheets/sheet2.xml"))).value(QStringLiteral("A1")).value, QStringLiteral("második"));
}

// What a sheet holds: its last row, last column and a cell of 32 767 characters are written;
// one past any of them leaves no file and says which limit in Hungarian (not a cut list, nor
// a failure in the writer's words found only at the end).
void TestXlsxExport::sheetLimits_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("length");    // a text of that many characters; 0: the number 7
    QTest::addColumn<QString>("said");   // empty: written
    // Row 1 048 576 is index 1 048 575; column 16 384 (XFD) is index 16 383.
    QTest::newRow("last row") << 1048575 << 0 << 0 << "";
    QTest::newRow("row past the last") << 1048576 << 0 << 0 << "legfeljebb 1 048 576 sort";
    QTest::newRow("last column") << 1 << 16383 << 0 << "";
    QTest::newRow("column past the last") << 1 << 16384 << 0 << "legfeljebb 16 384 oszlopot";
    QTest::newRow("longest text") << 1 << 1 << 32767 << "";
    QTest::newRow("text one too long") << 1 << 1 << 32768 << "A(z) B2 cella szövege 32768 karakter";
}

void TestXlsxExport::sheetLimits()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, length);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hatar.xlsx"));
    TXlsxWorkbook book(file);
    QVERIFY(book.AddSheet(QStringLiteral("Lap")));
    book.SetText(0, 0, QStringLiteral("első"));
    const QString text(length, u'é');
    if (length > 0) book.SetText(row, col, text);
    else book.SetInteger(row, col, 7);
    QCOMPARE(book.Overflowed(), !said.isEmpty());
    // A sheet added after an overflow does not make the workbook whole.
    QVERIFY(book.AddSheet(QStringLiteral("Másik")));
    book.SetInteger(0, 0, 8);
    QCOMPARE(book.Save(), said.isEmpty());
    if (!said.isEmpty()) {
        QVERIFY2(book.ErrorText().contains(said), qPrintable(book.ErrorText()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    const auto c = cells(part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QCOMPARE(c.value(TXlsxWorkbook::CellAddress(row, col)).value, length > 0 ? text : QStringLiteral("7"));
    QCOMPARE(c.value(QStringLiteral("A1")).value, QStringLiteral("első"));
}

// A text that looks like the file's escape of a character ("_x0041_" is how the file spells
// "A") reads back as typed in a reader that decodes the escapes, as every spreadsheet does;
// control characters, which the file can hold only escaped, read back as they were.
void TestXlsxExport::escapeLookalikesReadBackAsTyped()
{
    const auto decoded = [](QString s) {
        static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        QString out;
        qsizetype at = 0;
        for (auto it = escape.globalMatch(s); it.hasNext();) {
            const auto m = it.next();
            out += s.mid(at, m.capturedStart() - at) + QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
            at = m.capturedEnd();
        }
        return out + s.mid(at);
    };
    const QStringList typed{QStringLiteral("Kód _x0041_ és _X00e9_ vége"), QStringLiteral("_x00_ _xZZZZ_ __x0042__"),
                            QStringLiteral("vezérlő") + QChar(1) + QStringLiteral(" és") + QChar(0x0B) + QStringLiteral(" tab\t")};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("szoveg.xlsx"));
    TXlsxWorkbook book(file);
    QVERIFY(book.AddSheet(QStringLiteral("Lap")));
    for (int r = 0; r < typed.size(); ++r) book.SetText(r, 0, typed[r]);
    book.MergeText(3, 0, 2, QStringLiteral("Cím _x0043_"), TXlsxStyle::Title);
    QVERIFY2(book.Save(), qPrintable(book.ErrorText()));
    const auto c = cells(part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    for (int r = 0; r < typed.size(); ++r) QCOMPARE(decoded(c.value(TXlsxWorkbook::CellAddress(r, 0)).value), typed[r]);
    QCOMPARE(decoded(c.value(QStringLiteral("A4")).value), QStringLiteral("Cím _x0043_"));
}

// A name of 255 bytes, the most a file system takes (124 two-byte letters, "aa", ".xlsx": 248 + 2 + 5), is
// written: what the workbook is made in beside it has a name of its own.
void TestXlsxExport::longestFileName()
{
    QTemporaryDir dir;
    const QString name = QString(124, u'ő') + QStringLiteral("aa.xlsx");
    QCOMPARE(name.toUtf8().size(), 255);
    const QString file = dir.filePath(name);
    TXlsxWorkbook book(file);
    QVERIFY2(book.IsOpen(), qPrintable(book.ErrorText()));
    QVERIFY(book.AddSheet(QStringLiteral("Lap")));
    book.SetInteger(0, 0, 1);
    QVERIFY2(book.Save(), qPrintable(book.ErrorText()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestXlsxExport::cellAddress_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("address");
    QTest::newRow("first") << 0 << 0 << "A1";
    QTest::newRow("Z") << 9 << 25 << "Z10";
    QTest::newRow("column 27") << 0 << 26 << "AA1";
    QTest::newRow("AZ") << 4 << 51 << "AZ5";
    QTest::newRow("BA") << 4 << 52 << "BA5";
    QTest::newRow("ZZ then AAA") << 0 << 702 << "AAA1";
}

void TestXlsxExport::cellAddress()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QTEST(TXlsxWorkbook::CellAddress(row, col), "address");
}

void TestXlsxExport::failedExportLeavesNoFile()
{
    QTemporaryDir dir;
    // A folder that does not exist: refused at once, nothing written.
    TXlsxWorkbook missing(dir.filePath(QStringLiteral("nincs/lista.xlsx")));
    QVERIFY(!missing.IsOpen());
    QVERIFY(missing.ErrorText().contains(QStringLiteral("nincs")));
    QVERIFY(!missing.Save());

    // An abandoned workbook leaves the older file as it was and no part file.
    const QString file = dir.filePath(QStringLiteral("regi.xlsx"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    {
        TXlsxWorkbook book(file);
        QVERIFY(book.AddSheet(QStringLiteral("Lap")));
        book.SetText(0, 0, QStringLiteral("félbehagyott"));
    }
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A target that cannot be replaced (a folder of that name): the save fails, says so, and
    // the part file is gone.
    const QString blocked = dir.filePath(QStringLiteral("mappa.xlsx"));
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/benne")));
    TXlsxWorkbook book(blocked);
    QVERIFY(book.AddSheet(QStringLiteral("Lap")));
    book.SetInteger(0, 0, 1);
    QVERIFY(!book.Save());
    QVERIFY(!book.ErrorText().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The folder gone while the rows were written (a stick pulled out): said in Hungarian.
    const QString gone = dir.filePath(QStringLiteral("kivett"));
    QVERIFY(QDir().mkpath(gone));
    TXlsxWorkbook late(gone + QStringLiteral("/lista.xlsx"));
    QVERIFY(late.AddSheet(QStringLiteral("Lap")));
    late.SetInteger(0, 0, 1);
    QVERIFY(QDir(gone).removeRecursively());
    QVERIFY(!late.Save());
    // The save's work file is made as the library is about to write the book: its folder is gone.
    QCOMPARE(late.ErrorText(), QStringLiteral("Az Excel-állomány nem menthető ide: %1 (A(z) %2 mappa nem nyitható meg: "
                                              "nem található (ENOENT))")
                                   .arg(QDir::toNativeSeparators(gone + QStringLiteral("/lista.xlsx")),
                                        QDir::toNativeSeparators(gone)));
}

// Under the usual file-creation mask 022 a workbook is readable by the user's group and by
// others and writable by the user alone, as any file the program writes (the temporary file
// it is written into is private).
void TestXlsxExport::permissionsOfANewFile()
{
    const mode_t before = ::umask(022);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("jog.xlsx"));
    TXlsxWorkbook book(file);
    QVERIFY(book.AddSheet(QStringLiteral("Lap")));
    book.SetText(0, 0, QStringLiteral("x"));
    const bool saved = book.Save();
    ::umask(before);
    QVERIFY2(saved, qPrintable(book.ErrorText()));
    const QFileDevice::Permissions p = QFileInfo(file).permissions();
    QVERIFY(p & QFileDevice::ReadOwner && p & QFileDevice::WriteOwner);
    QVERIFY(p & QFileDevice::ReadGroup && p & QFileDevice::ReadOther);
    QVERIFY(!(p & QFileDevice::WriteGroup) && !(p & QFileDevice::WriteOther));
}

// In the data root, another user puts a link in place of the export folder, or a link or a pipe
// at the workbook's name: the export is refused naming the place and what stands there (before
// the library writes its file), the other user's file keeps its bytes, nothing is waited on,
// and neither the folder nor the system's temporary folder holds a work file afterwards.
void TestXlsxExport::somethingInTheWorkbooksWayIsRefused_data()
{
    QTest::addColumn<QString>("at");        // relative to the data root
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("folder");       // refused as a folder when the workbook starts
    QTest::addColumn<int>("found");
    QTest::newRow("export folder a link") << "Dat001/Export" << "link" << true << int(mv::EntryKind::Link);
    QTest::newRow("link at the workbook") << "Dat001/Export/lista.xlsx" << "link" << false << int(mv::EntryKind::Link);
    QTest::newRow("pipe at the workbook") << "Dat001/Export/lista.xlsx" << "fifo" << false << int(mv::EntryKind::Fifo);
}

void TestXlsxExport::somethingInTheWorkbooksWayIsRefused()
{
    QFETCH(QString, at);
    QFETCH(QString, planted);
    QFETCH(bool, folder);
    QFETCH(int, found);
    QTemporaryDir root, theirs, temp;
    AppContextScope scope(root.path());
    // The library's private folder is made under the system's temporary folder, here one of
    // the test's own, which is empty again when the workbook is done with.
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", previousTemp); });
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Dat001/Export"))));
    QVERIFY(writeTestFile(theirs.filePath(QStringLiteral("lista.xlsx")), "their own"));
    const QString place = root.filePath(at);
    if (planted == QLatin1String("link")) {
        QDir(place).removeRecursively();
        QVERIFY(QFile::link(folder ? theirs.path() : theirs.filePath(QStringLiteral("lista.xlsx")), place));
    } else {
        QVERIFY(plantEntry(place, planted));
    }
    FifoWatchdog watchdog({place});
    const QString target = root.filePath(QStringLiteral("Dat001/Export/lista.xlsx"));
    TXlsxWorkbook book(target);
    if (folder) {
        QVERIFY(!book.IsOpen());
        QCOMPARE(book.ErrorText(), mv::notAFolderText(place, mv::EntryKind(found)));
    } else {
        QVERIFY(book.AddSheet(QStringLiteral("Lap")));
        book.SetText(0, 0, QStringLiteral("adat"));
        QVERIFY(!book.Save());
        QVERIFY2(book.ErrorText().contains(mv::notAFileText(place, mv::EntryKind(found))), qPrintable(book.ErrorText()));
        QCOMPARE(QDir(root.filePath(QStringLiteral("Dat001/Export"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("lista.xlsx")});
    }
    QVERIFY(!watchdog.fired());
    // Refused before the library wrote its file, the book is dropped: the library's own closing
    // of it goes on beside, and takes the private folder with it when it ends.
    TXlsxWorkbook::WaitForAbandoned();
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(plantedKind(place), planted);
    QCOMPARE(plantedTree(theirs.path()), (QMap<QString, QByteArray>{{QStringLiteral("lista.xlsx"), "their own"}}));
}

void TestXlsxExport::swappedInAsTheWorkbookIsTakenIn_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("older");   // an older workbook stood at the target
    QTest::addColumn<QString>("found");
    for (const bool older : {false, true})
        for (const char *where : {"work", "target"}) {
            QTest::addRow("link at the %s%s", where, older ? ", replacing" : "") << where << "link" << older << "hivatkozás";
            QTest::addRow("pipe at the %s%s", where, older ? ", replacing" : "") << where << "fifo" << older << "csővezeték (FIFO)";
        }
}

// The library writes the workbook straight into the save's work file beside the target. At the
// worst moment, the book written and about to take the target's name, another user swaps a link
// or a pipe in at the work name or at the target: the save is refused naming that place and what
// stands there, the other user's file keeps its bytes, nothing waits on the pipe, an older
// workbook the swap did not touch stays as it was, and no work file of the save is left.
void TestXlsxExport::swappedInAsTheWorkbookIsTakenIn()
{
    QFETCH(QString, where);
    QFETCH(QString, plant);
    QFETCH(bool, older);
    QFETCH(QString, found);
    QTemporaryDir dir, theirs, temp;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", previousTemp); });
    const QString target = dir.filePath(QStringLiteral("lista.xlsx"));
    if (older) QVERIFY(writeTestFile(target, "older"));
    TakingInPlant::theirs = theirs.filePath(QStringLiteral("sajat.xlsx"));
    QVERIFY(writeTestFile(TakingInPlant::theirs, "their own"));
    TakingInPlant::where = where;
    TakingInPlant::kind = plant;
    TakingInPlant::seenWork.clear();
    mv::SaveFile::setCommitHook(&TakingInPlant::plant);

    TXlsxWorkbook book(target);
    QVERIFY2(book.IsOpen(), qPrintable(book.ErrorText()));
    QVERIFY(book.AddSheet(QStringLiteral("Lap")));
    for (int row = 0; row < 200; ++row) book.SetText(row, 0, QStringLiteral("sor %1").arg(row));
    bool saved = true;
    {
        FifoWatchdog watchdog({target});
        saved = book.Save();
        QVERIFY(!watchdog.fired());
    }
    QVERIFY(!saved);
    QVERIFY(!TakingInPlant::seenWork.isEmpty());
    const QString place = where == QLatin1String("work") ? TakingInPlant::seenWork : target;
    QVERIFY2(book.ErrorText().startsWith(QStringLiteral("Az Excel-állomány nem menthető ide: %1 (").arg(target)), qPrintable(book.ErrorText()));
    QVERIFY2(book.ErrorText().contains(QStringLiteral("A(z) %1 helyén %2 áll").arg(place, found)), qPrintable(book.ErrorText()));
    // What was swapped in stands where it was put; beside it only the older workbook, as it was.
    QMap<QString, QByteArray> left = plantedTree(dir.path());
    const QString planted = QFileInfo(place).fileName();
    QCOMPARE(plantedKind(place), plant);
    left.remove(planted);
    QMap<QString, QByteArray> expected;
    if (older && where == QLatin1String("work")) expected.insert(QStringLiteral("lista.xlsx"), "older");
    QCOMPARE(left, expected);
    QCOMPARE(plantedTree(theirs.path()), (QMap<QString, QByteArray>{{QStringLiteral("sajat.xlsx"), "their own"}}));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
