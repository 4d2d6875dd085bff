// The change-log index and viewer, the rich-text reader behind it, and what the program
// information window reports.
#include "app/changelog.h"
#include "app/programinfo.h"
#include "app/programinfofm.h"
#include "printing/rtfdocument.h"
#include "app/valtozasokreader.h"
#include "controls/variantgrid.h"
#include "data/dgear.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "companyfixture.h"
#include "plantedentries.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QHeaderView>
#include <QtTest>

using namespace programinfo;

// Checks the program information window from its parsers up to the finished form. The change-log
// tests write small index and note files into a data folder of their own, load them through
// ChangeLogIndex or the viewer form, and compare labels, rows and text. The RTF tests feed byte
// strings to ReadRtfInto and read the resulting QTextDocument. The list, module and count tests
// call the functions behind the pages directly, and the last one opens a company and compares the
// filled window with them. Each test builds its own data, so the order of the slots carries no
// meaning.
class TestProgramInfo : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. Test mode points the writable standard locations at
    // separate test folders, so the user's own settings and data stay out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void changeLogIndex();
    // Qt Test calls the slot with the _data ending first and then runs the slot of the same name
    // once for each row it added.
    void changeLogMissingOrEmpty_data();
    void changeLogMissingOrEmpty();
    void viewerShowsTheCurrentVersion();
    void shippedChangeLogOpens();
    void rtfReader_data();
    void rtfReader();
    void rtfFormats();
    void statementVersion_data();
    void statementVersion();
    void listsPageRows();
    void plantedTemplateIsSaidInItsRow_data();
    void plantedTemplateIsSaidInItsRow();
    void cashDeskModuleEntry_data();
    void cashDeskModuleEntry();
    void databaseCounts();
};

// Labels, note paths and lookups are all checked on one loaded index, because an entry that is
// dropped shifts the positions of those after it.
void TestProgramInfo::changeLogIndex()
{
    TestDataRoot root(false);
    const QString notes = root.filePath(QStringLiteral("Valtozasok/"));
    QVERIFY(writeTestFile(notes + QStringLiteral("a.rtf"), "{\\rtf1 A}"));
    QVERIFY(writeTestFile(notes + QStringLiteral("c.txt"), "C"));
    // Of the five entries three survive. The long label is cut to 16 characters, so
    // v1.9.6.nagyon-hosszu-cimke becomes v1.9.6.nagyon-ho.
    QVERIFY(writeTestFile(notes + QStringLiteral("Valtozasok.ver"),
              "[VALTOZASOK]\nv1.9.4.=a.rtf\nv1.9.5.=hianyzik.rtf\nv1.9.6.=\nv1.9.6.nagyon-hosszu-cimke=c.txt\n"
              "kivul=../../titok.txt\n"));
    ChangeLogIndex index;
    QVERIFY(index.load(notes + QStringLiteral("Valtozasok.ver"), notes));
    QStringList labels;
    for (const ChangeLogVersion &v : index.versions()) labels << v.label;
    // A named file that is missing (or lies outside the folder) leaves its version out; an
    // empty name is listed.
    QCOMPARE(labels, (QStringList{QStringLiteral("v1.9.4."), QStringLiteral("v1.9.6."), QStringLiteral("v1.9.6.nagyon-ho")}));
    QCOMPARE(index.notesPath(0), notes + QStringLiteral("a.rtf"));
    // Index 1 is v1.9.6., since the dropped v1.9.5. takes no position. Its entry names no note, so
    // the path must be empty and not just the folder.
    QVERIFY(index.notesPath(1).isEmpty());
    // The lookup ignores surrounding spaces and letter case. The longer label at index 2 begins
    // with the same text, yet the answer must be 1.
    QCOMPARE(index.indexOfVersion(QStringLiteral(" V1.9.6. ")), 1);
    QCOMPARE(index.indexOfVersion(QStringLiteral("v2.0.0.")), -1);
}

void TestProgramInfo::changeLogMissingOrEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    // An empty byte array stands for no file at all: the test writes the index only when there is
    // content.
    QTest::newRow("missing file") << QByteArray();
    // The entry x=y belongs to the section after the empty one, so it must not count as a version.
    QTest::newRow("empty section") << QByteArray("[VALTOZASOK]\n[MAS]\nx=y\n");
}

void TestProgramInfo::changeLogMissingOrEmpty()
{
    QFETCH(QByteArray, content);
    TestDataRoot root(false);
    const QString notes = root.filePath(QStringLiteral("Valtozasok/"));
    if (!content.isEmpty()) QVERIFY(writeTestFile(notes + QStringLiteral("Valtozasok.ver"), content));
    TValtozasokReaderForm form;
    // Setup has to return false in both cases, which tells the caller that there is nothing to
    // show.
    QVERIFY(!form.Setup(notes + QStringLiteral("Valtozasok.ver"), QStringLiteral("C"), QStringLiteral("v1.9.6."), notes,
                        QStringLiteral("P")));
}

void TestProgramInfo::viewerShowsTheCurrentVersion()
{
    TestDataRoot root(false);
    const QString notes = root.filePath(QStringLiteral("Valtozasok/"));
    // The escapes \'e9 and \'e1 are é and á as hexadecimal bytes, and the braces end the bold
    // after the first word. The closing \par leaves an empty last paragraph, which is why the text
    // is trimmed before it is compared below.
    QVERIFY(writeTestFile(notes + QStringLiteral("a.rtf"), "{\\rtf1\\ansi {\\b R\\'e9gi} v\\'e1ltozat\\par}"));
    QVERIFY(writeTestFile(notes + QStringLiteral("b.txt"), "Friss változat"));
    QVERIFY(writeTestFile(notes + QStringLiteral("Valtozasok.ver"), "[VALTOZASOK]\nv1.9.5.=a.rtf\nv1.9.6.=b.txt\nv1.9.7.=\n"));
    TValtozasokReaderForm form;
    // The third argument is the running version. It stands second in the index, so row 1 must be
    // selected and its note loaded before any click.
    QVERIFY(form.Setup(notes + QStringLiteral("Valtozasok.ver"), QStringLiteral("Felirat"), QStringLiteral("v1.9.6."),
                       notes, QStringLiteral("Nyomtatás")));
    QCOMPARE(form.windowTitle(), QStringLiteral("Felirat"));
    QCOMPARE(form.ValtozasokListBox->count(), 3);
    QCOMPARE(form.ValtozasokListBox->currentRow(), 1);
    QCOMPARE(form.ReaderRichEdit->toPlainText(), QStringLiteral("Friss változat"));
    // Changing the row is all the test does; the form has to load the other note in answer to it.
    form.ValtozasokListBox->setCurrentRow(0);
    QCOMPARE(form.ReaderRichEdit->toPlainText().trimmed(), QStringLiteral("Régi változat"));
    // v1.9.7. names no note. The text of the row shown before must be cleared, or it would pass
    // for this version's.
    form.ValtozasokListBox->setCurrentRow(2);
    QVERIFY(form.ReaderRichEdit->toPlainText().isEmpty());
}

// Takes the index path, captions and version from the same view the program uses, so the shipped
// files are tested together with the values that point at them.
void TestProgramInfo::shippedChangeLogOpens()
{
    TestDataRoot root;
    const TVersionInfoView view = TVersionInfoView::ForDataRoot(root.path());
    TValtozasokReaderForm form;
    QVERIFY(form.Setup(view.InfoDir + view.InfoConfigFile, view.FormCaption, view.Version, view.InfoDir,
                       view.PrintFormCaption));
    QVERIFY(form.ValtozasokListBox->currentRow() >= 0);
    // A selected row is not enough: the note shown has to mention the current version. Raising the
    // version without a matching note fails here.
    QVERIFY(form.ReaderRichEdit->toPlainText().contains(view.Version));
}

void TestProgramInfo::rtfReader_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Byte F5 is ő in Windows-1250 but õ in Windows-1252. The input names no code page, so this
    // row fixes the Central European reading as the default.
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 Egy\\par Kett\\'f5\\par}") << "Egy\nKettő\n";
    // The font name and the colour values sit in groups of their own and must not leak into the
    // text.
    QTest::newRow("font table skipped") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}Sz\\'f6veg}")
                                        << "Szöveg";
    // The mark \* tells a reader to skip the whole group if it does not know the destination, so
    // only the text after the group remains.
    QTest::newRow("ignorable destination") << QByteArray("{\\rtf1{\\*\\generator Valami;}Marad}") << "Marad";
    QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1\\uc1 \\u337?r \\u8226? x}") << "őr • x";
    QTest::newRow("escaped braces") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << "a{b}c\\d";
    // The space after a control word only ends the word, so no space appears before b or c. A
    // \line stays inside its paragraph as U+2028, whereas \par starts a new one.
    QTest::newRow("tab and line") << QByteArray("{\\rtf1 a\\tab b\\line c}") << "a\tb\u2028c";
}

void TestProgramInfo::rtfReader()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    QVERIFY(ReadRtfInto(rtf, &doc));
    // The raw text keeps line and paragraph separators apart, while toPlainText would turn both
    // into a newline. Only the paragraph separator is replaced, so a \line read as a \par still
    // shows up as a difference.
    QString got = doc.toRawText();
    got.replace(QChar::ParagraphSeparator, u'\n');
    QCOMPARE(got, text);
}

void TestProgramInfo::rtfFormats()
{
    QTextDocument doc;
    // RTF gives font sizes in half points, so \fs40 means 20 points. Bold and italic end with
    // their groups, and \pard resets the paragraph before \qc centres it.
    QVERIFY(ReadRtfInto("{\\rtf1\\fs40 {\\b Cim}\\par\\pard\\qc {\\i d\\'f6lt}\\par}", &doc));
    const QTextBlock title = doc.firstBlock();
    QCOMPARE(title.text(), QStringLiteral("Cim"));
    QCOMPARE(title.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(title.begin().fragment().charFormat().fontPointSize(), 20.0);
    const QTextBlock second = title.next();
    QCOMPARE(second.text(), QStringLiteral("dölt"));
    QVERIFY(second.begin().fragment().charFormat().fontItalic());
    QCOMPARE(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Anything else is not RTF and leaves the document empty.
    QVERIFY(!ReadRtfInto("sima szöveg", &doc));
    QVERIFY(doc.isEmpty());
}

void TestProgramInfo::statementVersion_data()
{
    QTest::addColumn<QString>("verzio");
    QTest::addColumn<QString>("shown");
    // A whole number in the hundreds is read as hundredths and shown with one decimal: 105 is 1.05
    // and becomes 1.1, 150 becomes 1.5.
    QTest::newRow("105 in hundredths") << "105" << "1.1";
    QTest::newRow("150") << "150" << "1.5";
    QTest::newRow("12 as it is") << "12" << "12";
    // The largest two-digit number is still shown unchanged, so the division must not begin below
    // 100.
    QTest::newRow("99 as it is") << "99" << "99";
    // Text that is not a whole number is kept, with only the spaces around it removed.
    QTest::newRow("text") << " 2.3 " << "2.3";
}

void TestProgramInfo::statementVersion()
{
    QFETCH(QString, verzio);
    QFETCH(QString, shown);
    QCOMPARE(StatementVersionText(verzio), shown);
}

// A pipe, a folder or an endless device or a link to one in a template's place: the page is made at
// once, the row says what stands there, and the folder is left as it was.
void TestProgramInfo::plantedTemplateIsSaidInItsRow_data()
{
    // The shared helper supplies the planted and found columns which the test fetches.
    addPlantedRows(false);
}

void TestProgramInfo::plantedTemplateIsSaidInItsRow()
{
    QFETCH(QString, planted);
    QFETCH(QString, found);
    TestDataRoot root(false);
    const QString lists = root.filePath(QStringLiteral("Listak/"));
    const QString path = lists + QStringLiteral("fokonyv.lst");
    QVERIFY_PLANTED(path, planted);
    // Opening a pipe for reading can wait without end for a writer, so the watchdog has to be
    // running before the page is made.
    FifoWatchdog watchdog({path});
    // Taken after the planting, so the planted entry itself is part of what must stay the same.
    const auto before = plantedTree(lists);
    const QList<ListRow> rows = ListPageRows(lists, {{QStringLiteral("Főkönyvi kivonat"), QStringLiteral("fokonyv.lst")}});
    QVERIFY(!watchdog.fired());
    QVERIFY(!rows.isEmpty());
    // The version column carries the message, with the full path and the name of what was found
    // there.
    QCOMPARE(rows.first().version, QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(path, found));
    QCOMPARE(plantedTree(lists), before);
}

void TestProgramInfo::listsPageRows()
{
    TestDataRoot root(false);
    const QString lists = root.filePath(QStringLiteral("Listak/"));
    // The first version line wins, so the row must show 2.04 and not 9.
    QVERIFY(writeTestFile(lists + QStringLiteral("fokonyv.lst"), "; fejlec\n%LISTAVERZIO%=2.04\n%LISTAVERZIO%=9\n"));
    QVERIFY(writeTestFile(lists + QStringLiteral("naplo.lst"), "nincs verzio\n"));
    // The title is put together from FOCIM and EV as Mérleg 2004, and the version 105 goes through
    // the same conversion as above and reads 1.1.
    QVERIFY(writeTestFile(lists + QStringLiteral("MerlegA2004Def.txt"), "[Alapadatok]\nFOCIM=Mérleg\nEV=2004\nVERZIO=105\n"));
    // A statement form of the program's own (its title names the year) and a list template
    // that is no statement form.
    QVERIFY(writeTestFile(lists + QStringLiteral("Merleg_Eves_2026.txt"),
                          "; form\n[ALAPADATOK]\nEV=2026\nVERZIO=1\nFOCIM=Éves mérleg 2026\n"));
    QVERIFY(writeTestFile(lists + QStringLiteral("Devizak.txt"), "; %LISTAVERZIO%=1.9.6\ntext=1;1;Left;x\n"));
    const QList<ListRow> rows = ListPageRows(lists, {{QStringLiteral("Főkönyvi kivonat"), QStringLiteral("fokonyv.lst")},
                                                     {QStringLiteral("Főkönyvi napló"), QStringLiteral("naplo.lst")},
                                                     {QStringLiteral("Karton"), QStringLiteral("hianyzik.lst")},
                                                     {QStringLiteral("Devizák"), QStringLiteral("Devizak.txt")}});
    // Four list kinds, the one older definition present and the one form; the four older
    // definitions that are missing leave no row.
    QCOMPARE(rows.size(), 4 + 2);
    // Rows come in a fixed order: the list kinds as passed in, then the older definitions, then
    // the forms. The positions below rely on it.
    QCOMPARE(rows.at(0).version, QStringLiteral("2.04"));
    QVERIFY(!rows.at(0).time.isEmpty());
    QVERIFY(rows.at(1).version.isEmpty());
    // The template of this kind was not written. The row stays, with its title but without a time.
    QVERIFY(rows.at(2).time.isEmpty());
    QCOMPARE(rows.at(3).version, QStringLiteral("1.9.6"));   // the version line of a template is a comment
    QCOMPARE(rows.at(4).title, QStringLiteral("Mérleg 2004"));
    QCOMPARE(rows.at(4).version, QStringLiteral("1.1"));
    QCOMPARE(rows.at(5).title, QStringLiteral("Éves mérleg 2026"));
    // A version of 1 is below the hundreds and is shown unchanged.
    QCOMPARE(rows.at(5).version, QStringLiteral("1"));
    for (const ListRow &r : rows) QVERIFY(!r.title.isEmpty());
}

void TestProgramInfo::cashDeskModuleEntry_data()
{
    QTest::addColumn<bool>("program");
    QTest::addColumn<QByteArray>("cegek");
    QTest::addColumn<QString>("fullName");
    // The program file is there, but MODULOS=0 says it is not installed as a module, and the text
    // must say that.
    QTest::newRow("present, not a module") << true << QByteArray("[PROGRAM]\nMODULOS=0\n")
                                           << "A program nem modulként van telepítve a számítógépre!";
    // Here the setting claims a module while the file is absent; the absent file decides the text.
    QTest::newRow("missing") << false << QByteArray("[PROGRAM]\nMODULOS=1\n") << "A modul nincs telepítve a számítógépre!";
}

void TestProgramInfo::cashDeskModuleEntry()
{
    QFETCH(bool, program);
    QFETCH(QByteArray, cegek);
    QFETCH(QString, fullName);
    TestDataRoot root(false);
    if (program) QVERIFY(writeTestFile(root.filePath(QStringLiteral("Osterlin")), "#!/bin/sh\n"));
    QVERIFY(writeTestFile(root.filePath(QStringLiteral("Cegek.cfg")), cegek));
    const ModuleInfo m = DescribeModule(0, root.path());
    QCOMPARE(m.kind, QStringLiteral("Modul"));
    QCOMPARE(m.fullName, fullName);
    QVERIFY(m.fileName.isEmpty());
    // Nothing was written for entry 2 in either row, so it must report a missing helper program,
    // in wording different from the module's.
    QCOMPARE(DescribeModule(2, root.path()).fullName, QStringLiteral("A segédprogram nincs telepítve a számítógépre!"));
}

void TestProgramInfo::databaseCounts()
{
    CompanyFixture f;
    // A count that cannot be made is -1, which keeps it apart from the 0 of an empty table below.
    QCOMPARE(CountRows(QStringLiteral("SzlaTukor"), QStringLiteral("SZAMLASZAM")), -1);   // no company open
    QVERIFY(f.open());
    QVERIFY(CountRows(QStringLiteral("SzlaTukor"), QStringLiteral("SZAMLASZAM")) > 0);
    QCOMPARE(CountRows(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM")), 0);
    QCOMPARE(CountRows(QStringLiteral("NincsIlyen"), QStringLiteral("X")), -1);
    // A column text that carries SQL of its own gives -1, just as an unknown table does.
    QCOMPARE(CountRows(QStringLiteral("SzlaTukor"), QStringLiteral("1) FROM x; --")), -1);
    // Groups of three digits are parted by a no-break space, so a number cannot be split at a line
    // end.
    QCOMPARE(FormatCount(1234567), QStringLiteral("1\u00a0234\u00a0567"));

    TProgramInfoFM form;
    QVERIFY(form.FillAll());
    QCOMPARE(form.valueOf(QStringLiteral("Bizonylat tételek száma:")), QStringLiteral("0 db."));
    QVERIFY(form.valueOf(QStringLiteral("Aktuális adatkönyvtár:")).startsWith(QStringLiteral("Dat001/ (")));

    // The lists page: a row for every list kind with a template (the shop-average VAT has
    // none), its template's version and time, then the statement forms the program ships
    // (balance sheet and income statement, full and simplified, for 2003, 2004, 2025, 2026
    // and 2027: 4 x 5 = 20); no older definition file is shipped, so none has a row.
    const TVariantGrid *lists = form.ListakVariantGrid;
    // One header row, 22 list kinds and 20 forms make 43 rows. GetCell takes the column first and
    // the row second, and row 0 holds the column titles, so the loops below start at 1.
    QCOMPARE(lists->RowCount(), 1 + 22 + 20);
    QCOMPARE(lists->FixedCols(), 0);
    QCOMPARE(lists->GetCell(0, 0).toString(), QStringLiteral("Lista"));
    QCOMPARE(lists->GetCell(0, 1).toString(), QStringLiteral("Számlatükör"));
    QVERIFY(!lists->GetCell(1, 1).toString().isEmpty());
    QVERIFY(!lists->GetCell(2, 1).toString().isEmpty());
    for (int row = 1; row < lists->RowCount(); ++row) QVERIFY(!lists->GetCell(0, row).toString().isEmpty());
    // No title is cut: the first column is as wide as its longest text.
    const QFontMetrics fm(lists->font());
    for (int row = 1; row < lists->RowCount(); ++row)
        QVERIFY2(fm.horizontalAdvance(lists->GetCell(0, row).toString()) <= lists->ColWidth(0),
                 qPrintable(lists->GetCell(0, row).toString()));
    // Nor is a column's title: each column is at least as wide as the header asks for its
    // title (bold, within the style's margins).
    for (int c = 0; c < 3; ++c)
        QVERIFY2(lists->horizontalHeader()->sectionSizeHint(c) <= lists->ColWidth(c),
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(lists->GetCell(c, 0).toString()).arg(lists->horizontalHeader()->sectionSizeHint(c)).arg(lists->ColWidth(c))));
    // A picture of the page is saved only when the variable names a folder. This comes after the
    // width checks, so resizing and showing the form cannot change what they measured.
    if (const QString dir = qEnvironmentVariable("MV_SHOT_DIR"); !dir.isEmpty()) {
        form.InfoPages->setCurrentIndex(2);
        form.resize(900, 700);
        form.show();
        form.grab().save(dir + QStringLiteral("/lists-page.png"));
    }
    // The row count alone would not tell which kind was left out, so the missing title is looked
    // for in each row.
    for (int row = 1; row < lists->RowCount(); ++row)
        QVERIFY(lists->GetCell(0, row).toString() != QStringLiteral("Bolti átlag ÁFA"));
}

QTEST_MAIN(TestProgramInfo)
#include "tst_programinfo.moc"
