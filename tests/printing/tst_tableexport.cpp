// Table export: the CSV, XML and HTML texts, quoting and escaping, blocks, an empty table, a
// failed export leaving nothing behind, and rows taken from a dataset.
#include "platform/codepage.h"
#include "platform/userfile.h"
#include "platform/scriptedinteraction.h"
#include "printing/tableexport.h"
#include "printing/xmlreader.h"

#include "companyfixture.h"
#include "testfiles.h"

#include <QtTest>

namespace {

using Rows = QList<QVariantList>;

// Hands out `rows` in order, the last one with isLast; an empty table answers with no row.
void feed(TTableExport &ex, const QVariantList &names, const Rows &rows)
{
    // Both handlers share this counter, and it has to outlive feed(), since they run later from
    // Execute(). The names and rows are captured by value for the same reason; `ex` is captured by
    // reference because it holds the handlers itself.
    auto next = std::make_shared<int>(0);
    ex.OnExportStart = [&ex, names, next] {
        // Starting again at row 0 lets a test call Execute() several times on one export after a
        // single feed(), as replacedCharactersTold() does.
        ex.FieldNames = names;
        *next = 0;
    };
    ex.OnGetRow = [rows, next](QVariantList &row, bool &isLast, QString *) {
        // QList::value() gives an empty list past the end, so an empty table needs no branch of
        // its own: the row is empty, the counter goes to 1, and 1 >= 0 sets isLast. With two rows
        // the first call compares 1 >= 2 and the second 2 >= 2.
        row = rows.value(*next);
        ++*next;
        isLast = *next >= rows.size();
        return true;
    };
}

// Splitting on CR LF alone makes the line ends part of what is tested: a bare LF would leave two
// lines joined.
QStringList fileLines(const QString &path)
{
    QStringList l = mv::decodeText(readTestFile(path), mv::TextCodec::Windows1250).split(QStringLiteral("\r\n"));
    // The last line's CR LF leaves one empty string after the split, and only that one is dropped.
    // Blank lines between blocks, or a second one at the end, stay visible to the comparison.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// setDataRootProvider() is given a plain function that can capture nothing, so the folder it
// answers with is kept here. It has to be set before an export asks for it.
QString g_exportRoot;
QString exportRoot() { return g_exportRoot; }

const QVariantList Names{QStringLiteral("PARTNER"), QStringLiteral("NEV"), QStringLiteral("OSSZEG")};
// The first row has what CSV must quote, the separator and the quote mark, and letters outside
// ASCII. The second has markup, which CSV leaves alone and the other two formats must escape. The
// money value comes out as 1234,50, so 10000 units make one whole.
const Rows Tricky{
    {QStringLiteral("P1"), QStringLiteral("Őrző & Űrhajó; \"Kft\""), QVariant::fromValue(Money::fromUnits(12345000))},
    {QStringLiteral("P2"), QStringLiteral("<b>Kék</b> Bt."), 7},
};

// Rows of one column holding "r1" up to "r<n>", so that an expected list shows at once which row
// went where.
Rows numbered(int n)
{
    Rows rows;
    for (int i = 1; i <= n; ++i) rows << QVariantList{QStringLiteral("r%1").arg(i)};
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, whose rows it goes through one by one. path() stands outside the slots section, so it
// is not taken for a test.
class TestTableExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void csvQuotesWhereNeeded();
    void xmlReadsBackUnchanged();
    void xmlNamesFromColumnTitles();
    void htmlEscapesValues();
    void blocks_data();
    void blocks();
    void emptyTable_data();
    void emptyTable();
    void fileNameAndUpperCase();
    void failedExportLeavesNoFile_data();
    void failedExportLeavesNoFile();
    void linksAtTheExportAreNotFollowed_data();
    void linksAtTheExportAreNotFollowed();
    void rowsOfADataSet();
    void replacedCharactersTold();

private:
    // Replacing the pointer deletes the previous folder with its files, so a path from path() is
    // good only within the test that asked for it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestTableExport::initTestCase()
{
    // Numbers follow the machine's regional format: a Hungarian machine's decimal comma.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
}

// Runs before each test function and again before each data row. The file listing in
// failedExportLeavesNoFile() depends on this: files of an earlier case would show up in it.
void TestTableExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

// ExportType is not set here, so this also holds the default to CSV. Only the field with a
// semicolon and quote marks is enclosed, its inner quotes doubled; the decimal comma in 1234,50
// needs no quoting because the separator is a semicolon.
void TestTableExport::csvQuotesWhereNeeded()
{
    TTableExport ex;
    ex.ExportFile = path(QStringLiteral("t.csv"));
    feed(ex, Names, Tricky);
    QVERIFY(ex.Execute());
    QCOMPARE(fileLines(ex.ExportFile), (QStringList{
        QStringLiteral("PARTNER;NEV;OSSZEG"),
        QStringLiteral("P1;\"Őrző & Űrhajó; \"\"Kft\"\"\";1234,50"),
        QStringLiteral("P2;<b>Kék</b> Bt.;7")}));
    // The bytes are the Central European code page.
    QVERIFY(readTestFile(ex.ExportFile).contains("\xD5rz\xF5"));
}

void TestTableExport::xmlReadsBackUnchanged()
{
    TTableExport ex;
    ex.ExportType = texXML;
    ex.ExportFile = path(QStringLiteral("partner.xml"));
    ex.XMLGlobalSection = QStringLiteral("RECORDDATA");
    ex.XMLRecordSection = QStringLiteral("PARTNER_ADAT");
    // Many long values: the row is broken into several lines.
    QVariantList names = Names;
    // Three values from Tricky and ten more make 13, the same as the names. Each added value is 19
    // characters repeated three times, 57 in all, with characters that need escaping.
    QVariantList wide = Tricky[0];
    for (int i = 0; i < 10; ++i) {
        names << QStringLiteral("MEZO%1").arg(i);
        wide << QStringLiteral("hosszú szöveg %1 <&>").arg(i).repeated(3);
    }
    feed(ex, names, {wide, Tricky[1]});
    QVERIFY(ex.Execute());
    const QStringList lines = fileLines(ex.ExportFile);
    QCOMPARE(lines.first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\" ?>"));
    // With each record on one line the file would have about six lines: the four of an empty table
    // and two records. More than ten shows that the long row was broken up.
    QVERIFY(lines.size() > 10);

    TSmallXML r;
    QCOMPARE(r.LoadFromFile(ex.ExportFile), 0);
    // With false the search gives the first record, with true the one after it, which is why the
    // second row's values are expected after the later call.
    QCOMPARE(r.FindElement(QStringLiteral("PARTNER_ADAT"), false), 2);
    const auto attrs = r.Attributes();
    QCOMPARE(attrs.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(attrs[i].first, names[i].toString());
        // Compared with the exporter's own text of the value, not with the escaped form, so
        // escaping and line breaking must both be undone by the reader.
        QCOMPARE(attrs[i].second, TTableExport::ValueText(wide[i]));
    }
    QVERIFY(r.FindElement(QStringLiteral("PARTNER_ADAT"), true) > 0);
    // Only as many pairs as there are names on both sides.
    QCOMPARE(r.Attributes().size(), 3);
    QCOMPARE(r.AttributeValue(QStringLiteral("NEV")), QStringLiteral("<b>Kék</b> Bt."));
}

// Spaces become underscores in column titles and in the record's name alike. A title starting with
// a digit also gets an underscore in front, since an XML name may not begin with one: "1. oszlop"
// becomes "_1._oszlop". The dot and the accented letter are legal and stay.
void TestTableExport::xmlNamesFromColumnTitles()
{
    // Titles of a list's columns are no XML names; the file must still read back.
    TTableExport ex;
    ex.ExportType = texXML;
    ex.XMLRecordSection = QStringLiteral("Egy sor");
    ex.ExportFile = path(QStringLiteral("lista.xml"));
    feed(ex, {QStringLiteral("Partner neve"), QStringLiteral("1. oszlop"), QStringLiteral("Összeg")},
         {{QStringLiteral("Ős"), 1, 2}});
    QVERIFY(ex.Execute());
    TSmallXML r;
    QCOMPARE(r.LoadFromFile(ex.ExportFile), 0);
    QVERIFY(r.FindElement(QStringLiteral("Egy_sor"), false) > 0);
    QCOMPARE(r.Attributes(), (QVector<std::pair<QString, QString>>{
        {QStringLiteral("Partner_neve"), QStringLiteral("Ős")}, {QStringLiteral("_1._oszlop"), QStringLiteral("1")},
        {QStringLiteral("Összeg"), QStringLiteral("2")}}));
}

void TestTableExport::htmlEscapesValues()
{
    TTableExport ex;
    ex.ExportType = texHTML;
    ex.ExportFile = path(QStringLiteral("t.htm"));
    // The second row has one value for three names and is expected as a single cell, with no empty
    // cells added. The euro sign and ł exist in Windows-1250; 漢 does not, and its code point
    // U+6F22 is 28450 in decimal.
    feed(ex, Names, {Tricky[0], {QStringLiteral("€ ł 漢")}});
    QVERIFY(ex.Execute());
    QCOMPARE(fileLines(ex.ExportFile), (QStringList{
        QStringLiteral("<!DOCTYPE HTML><HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                       "charset=windows-1250\"><TITLE>Exported Table</TITLE></HEAD><BODY>"),
        QStringLiteral("<TABLE BORDER=1>"),
        QStringLiteral("<TR><TD>PARTNER</TD><TD>NEV</TD><TD>OSSZEG</TD></TR>"),
        QStringLiteral("<TR><TD>P1</TD><TD>Őrző &amp; Űrhajó; &quot;Kft&quot;</TD><TD>1234,50</TD></TR>"),
        // A character the code page lacks goes as a character reference.
        QStringLiteral("<TR><TD>€ ł &#28450;</TD></TR>"),
        QStringLiteral("</TABLE>"),
        QStringLiteral("</BODY></HTML>")}));
}

// The formats break at different places for the same BlockRows of 2. CSV puts a blank line and the
// heading again after r2 and r4; HTML does it once, after r3. A change to the shared block
// counting has to keep both.
void TestTableExport::blocks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("csv") << int(texCSV)
                         << QStringList{"H", "r1", "r2", "", "H", "r3", "r4", "", "H", "r5"};
    QTest::newRow("html") << int(texHTML)
                          << QStringList{"<TR><TD>H</TD></TR>", "<TR><TD>r1</TD></TR>", "<TR><TD>r2</TD></TR>",
                                         "<TR><TD>r3</TD></TR>", "", "<TR><TD>H</TD></TR>",
                                         "<TR><TD>r4</TD></TR>", "<TR><TD>r5</TD></TR>"};
}

void TestTableExport::blocks()
{
    QFETCH(int, type);
    QFETCH(QStringList, lines);
    TTableExport ex;
    ex.ExportType = TTableExportType(type);
    ex.BlockRows = 2;
    ex.ExportFile = path(QStringLiteral("b.txt"));
    feed(ex, {QStringLiteral("H")}, numbered(5));
    QVERIFY(ex.Execute());
    QStringList got = fileLines(ex.ExportFile);
    // Cuts two lines at the top, the document head and the TABLE tag, and two at the bottom, the
    // closing tags. Of 12 lines, 8 remain.
    if (type == texHTML) got = got.mid(2, got.size() - 4);   // the table's rows only
    QCOMPARE(got, lines);
}

void TestTableExport::emptyTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("csv") << int(texCSV) << QStringList{"PARTNER;NEV;OSSZEG"};
    QTest::newRow("xml") << int(texXML)
                         << QStringList{"<?xml version=\"1.0\" encoding=\"windows-1250\" ?>", "<!DOCTYPE EXPORT>",
                                        "<EXPORT>", "</EXPORT>"};
    QTest::newRow("html") << int(texHTML)
                          << QStringList{"<TABLE BORDER=1>", "<TR><TD>PARTNER</TD><TD>NEV</TD><TD>OSSZEG</TD></TR>",
                                         "</TABLE>"};
}

// feed() answers an empty table with one empty row marked as last, and no record may come of it.
// The export still counts as successful: OnExportEnd is called and no message is shown.
void TestTableExport::emptyTable()
{
    QFETCH(int, type);
    QFETCH(QStringList, lines);
    mv::ScriptedInteraction seam;
    TTableExport ex;
    ex.ExportType = TTableExportType(type);
    // The name has no extension, so the file is written under the one the type adds. That is why
    // the result is read through TargetFileName() and not ExportFile.
    ex.ExportFile = path(QStringLiteral("ures"));
    bool ended = false;
    ex.OnExportEnd = [&] { ended = true; };
    feed(ex, Names, {});
    QVERIFY(ex.Execute());
    QVERIFY(ended);
    QVERIFY(seam.messages.isEmpty());
    QStringList got = fileLines(ex.TargetFileName());
    // Keeps the table's three lines out of five, leaving off the document head and the closing
    // line.
    if (type == texHTML) got = got.mid(1, 3);
    QCOMPARE(got, lines);
    if (type == texXML) {
        TSmallXML r;
        QCOMPARE(r.LoadFromFile(ex.TargetFileName()), 0);
        // -1 is the answer when there is no such element.
        QCOMPARE(r.FindElement(QStringLiteral("RECORD"), false), -1);
    }
}

// Blanks around the name are dropped and an extension is added by type only where the name has
// none: "lista.txt" stays as it is even for HTML.
void TestTableExport::fileNameAndUpperCase()
{
    TTableExport ex;
    ex.ExportFile = QStringLiteral("  ") + path(QStringLiteral("Export")) + QStringLiteral(" ");
    ex.ExportType = texXML;
    QCOMPARE(ex.TargetFileName(), path(QStringLiteral("Export.XML")));
    ex.ExportType = texHTML;
    QCOMPARE(ex.TargetFileName(), path(QStringLiteral("Export.HTM")));
    ex.ExportFile = path(QStringLiteral("lista.txt"));
    QCOMPARE(ex.TargetFileName(), path(QStringLiteral("lista.txt")));
    // Without a row handler nothing is written.
    QVERIFY(!ex.Execute());
    QVERIFY(!QFile::exists(ex.ExportFile));

    ex.ExportType = texXML;
    ex.UpperCaseOnly = true;
    // Upper case has to be applied to names and values before escaping: "&amp;" must stay in lower
    // case, or it would no longer be a known XML entity. The XML declaration is left alone too.
    feed(ex, {QStringLiteral("nev")}, {{QStringLiteral("tűzőgép & fia")}});
    QVERIFY(ex.Execute());
    const QStringList lines = fileLines(ex.ExportFile);
    QCOMPARE(lines.first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\" ?>"));
    QVERIFY(lines.contains(QStringLiteral("NEV=\"TŰZŐGÉP &amp; FIA\" >")));
}

void TestTableExport::failedExportLeavesNoFile_data()
{
    QTest::addColumn<bool>("rowFails");
    QTest::newRow("row cannot be read") << true;
    QTest::newRow("file cannot be written") << false;
}

void TestTableExport::failedExportLeavesNoFile()
{
    QFETCH(bool, rowFails);
    mv::ScriptedInteraction seam;
    TTableExport ex;
    // In the second case the folders "nincs/mappa" are never made, so the file cannot be created
    // there.
    ex.ExportFile = path(rowFails ? QStringLiteral("old.csv") : QStringLiteral("nincs/mappa/x.csv"));
    if (rowFails) QVERIFY(writeTestFile(ex.ExportFile, "korabbi tartalom\r\n"));
    feed(ex, Names, Tricky);
    int calls = 0;
    if (rowFails) {
        ex.OnGetRow = [&](QVariantList &row, bool &isLast, QString *error) {
            // The first call delivers a row that is not the last and the second fails, so the
            // export breaks off after it has already taken data. The count is not reset, so the
            // second Execute() below fails at its first row.
            if (++calls >= 2) {
                *error = QStringLiteral("A partner nem olvasható.");
                return false;
            }
            row = Tricky[0];
            isLast = false;
            return true;
        };
    }
    bool ended = false;
    ex.OnExportEnd = [&] { ended = true; };
    QVERIFY(!ex.Execute());
    // OnExportEnd means success; a failed export must not call it.
    QVERIFY(!ended);
    // Said so, through the seam when the owner has no error handler.
    QCOMPARE(seam.messages.size(), 1);
    QVERIFY(seam.messages[0].text.startsWith(QStringLiteral("Az exportálás nem sikerült")));
    if (rowFails) {
        QVERIFY(seam.messages[0].text.contains(QStringLiteral("A partner nem olvasható.")));
        // The file of an earlier export stays as it was; no temporary file is left beside it.
        QCOMPARE(readTestFile(ex.ExportFile), QByteArray("korabbi tartalom\r\n"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("old.csv")});
    } else {
        QVERIFY(!QFileInfo::exists(ex.ExportFile));
    }
    // An owner's error handler is told instead.
    QString told;
    ex.OnExportError = [&](const QString &m) { told = m; };
    seam.clear();
    QVERIFY(!ex.Execute());
    QVERIFY(!told.isEmpty());
    QVERIFY(seam.messages.isEmpty());
}

// Another user's file or folder reached by a link at the export's file or for its folder in
// the data root, put there before the export or while it writes, in every text format: the
// export fails naming the link, the other user's file keeps its bytes and nothing is made in
// their folder; the link stays as it was put.
void TestTableExport::linksAtTheExportAreNotFollowed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("at");       // "file" or "folder"
    QTest::addColumn<bool>("whileWriting");
    const QList<QPair<const char *, TTableExportType>> types{{"csv", texCSV}, {"xml", texXML}, {"html", texHTML}};
    // Three cases for each of the three types, nine in all. A link in place of the folder is tried
    // only while the export is writing.
    for (const auto &[name, type] : types) {
        QTest::addRow("%s, link at the file", name) << int(type) << "file" << false;
        QTest::addRow("%s, link swapped in for the file", name) << int(type) << "file" << true;
        QTest::addRow("%s, link swapped in for the folder", name) << int(type) << "folder" << true;
    }
}

void TestTableExport::linksAtTheExportAreNotFollowed()
{
    QFETCH(int, type);
    QFETCH(QString, at);
    QFETCH(bool, whileWriting);
    g_exportRoot = m_dir->path();
    mv::setDataRootProvider(&exportRoot);
    // The provider is global, and a failing QVERIFY returns from the function at once. The guard
    // resets it on that path too; otherwise later tests would run with a root folder that has been
    // deleted.
    const auto noRoot = qScopeGuard([] { mv::setDataRootProvider(nullptr); });
    QTemporaryDir theirs;
    const QString theirFile = theirs.filePath(QStringLiteral("lista.txt"));
    QVERIFY(writeTestFile(theirFile, "their own"));
    const QString folder = path(QStringLiteral("Dat001/Export"));
    QVERIFY(QDir().mkpath(folder));
    mv::ScriptedInteraction seam;
    TTableExport ex;
    ex.ExportType = TTableExportType(type);
    ex.ExportFile = folder + QStringLiteral("/lista.txt");
    feed(ex, Names, Tricky);
    // QFile::link() does not replace an existing file, so planting at the file succeeds only while
    // nothing stands under the final name. For the folder, the real one is renamed out of the way
    // first and the link takes its name.
    const auto plant = [&] {
        if (at == u"file") return QFile::link(theirFile, ex.ExportFile);
        return QDir().rename(folder, folder + QStringLiteral("-sajat")) && QFile::link(theirs.path(), folder);
    };
    bool planted = false;
    if (!whileWriting) QVERIFY(planted = plant());
    else
        ex.Cancelled = [&] {
            if (!planted) planted = plant();
            return false;
        };
    QVERIFY(!ex.Execute());
    // Also proves that Cancelled was asked at all; without this a case could pass with no link
    // ever in place.
    QVERIFY(planted);
    QCOMPARE(seam.messages.size(), 1);
    const QString named = at == u"file" ? mv::notAFileText(ex.ExportFile, mv::EntryKind::Link)
                                        : mv::notAFolderText(folder, mv::EntryKind::Link);
    QVERIFY2(seam.messages[0].text.contains(named), qPrintable(seam.messages[0].text + QStringLiteral(" / ") + named));
    QCOMPARE(readTestFile(theirFile), QByteArray("their own"));
    // Hidden and system entries are listed too, so a temporary file left in the other folder would
    // be noticed.
    QCOMPARE(QDir(theirs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("lista.txt")});
    // isSymLink() looks at the entry itself, not at what it points to, so a link replaced by a
    // real file or folder would fail here.
    QCOMPARE(QFileInfo(at == u"file" ? ex.ExportFile : folder).isSymLink(), true);
}

void TestTableExport::rowsOfADataSet()
{
    CompanyFixture world;
    QVERIFY2(world.ready(), qPrintable(world.error));
    QVERIFY(world.open());
    mvdata::CompanyDatabase &db = world.gear.database();
    QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"), {{"PARTNER", "A1"}, {"NEV", "Ős; \"Fa\" & Társa"}}));
    QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"), {{"PARTNER", "B2"}, {"NEV", "Űr <Kft>"}}));
    mvdata::Query q(&db);
    // TELEPHELY is selected but not asked for below, so the export must pick its fields by name
    // and not take all columns.
    q.setSql(QStringLiteral("SELECT PARTNER, NEV, TELEPHELY FROM main.PartnerTorzs ORDER BY PARTNER"));
    QVERIFY(q.open());
    QVERIFY(q.next());   // stands on the second row: the export puts it back there

    TTableExport ex;
    ex.ExportFile = path(QStringLiteral("p.csv"));
    QVERIFY(ExportDataSet(ex, q, {QStringLiteral("PARTNER"), QStringLiteral("NEV")}));
    QCOMPARE(fileLines(ex.ExportFile), (QStringList{
        QStringLiteral("PARTNER;NEV"), QStringLiteral("A1;\"Ős; \"\"Fa\"\" & Társa\""), QStringLiteral("B2;Űr <Kft>")}));
    // The export has to read from the first row to find A1, then return the query to where its
    // owner left it.
    QCOMPARE(q.value(0).toString(), QStringLiteral("B2"));

    // An empty result gives the titles only.
    mvdata::Query none(&db);
    none.setSql(QStringLiteral("SELECT PARTNER, NEV FROM main.PartnerTorzs WHERE PARTNER = ?"), {QStringLiteral("X")});
    QVERIFY(none.open());
    ex.ExportType = texXML;
    ex.ExportFile = path(QStringLiteral("p.xml"));
    QVERIFY(ExportDataSet(ex, none));
    TSmallXML r;
    QCOMPARE(r.LoadFromFile(ex.ExportFile), 0);
    QCOMPARE(r.FindElement(QStringLiteral("RECORD"), false), -1);

    // A field the dataset lacks fails the export and leaves no file.
    ex.ExportFile = path(QStringLiteral("hiba.csv"));
    ex.ExportType = texCSV;
    // This test has no ScriptedInteraction to catch messages, so an empty handler takes the
    // expected error.
    ex.OnExportError = [](const QString &) {};
    QVERIFY(!ExportDataSet(ex, q, {QStringLiteral("NINCS")}));
    QVERIFY(!QFileInfo::exists(ex.ExportFile));
}

// Characters the CSV file's code page lacks are written as "?" and the user is told how many:
// the Greek omega, a smiley (two UTF-16 units, one character) and the Spanish ñ, three; the
// Hungarian letters are in the code page. The XML file writes them as references: nothing to
// tell.
void TestTableExport::replacedCharactersTold()
{
    const Rows rows{{QStringLiteral("P1"), QStringLiteral("Ωmega \U0001F600 Árvíztűrő"), 1},
                    {QStringLiteral("P2"), QStringLiteral("Peña"), 2}};
    mv::ScriptedInteraction seam;
    TTableExport ex;
    ex.ExportFile = path(QStringLiteral("t.csv"));
    feed(ex, Names, rows);
    QVERIFY(ex.Execute());
    // The smiley counts once although it is two UTF-16 units, and it leaves a single "?" in the
    // line below.
    QCOMPARE(ex.ReplacedCharacters(), 3);
    QCOMPARE(fileLines(ex.ExportFile).value(1), QStringLiteral("P1;?mega ? Árvíztűrő;1"));
    QCOMPARE(seam.messageNumbers(), QList<int>{7023});
    QVERIFY(seam.messages[0].text.contains(u'3'));

    // An owner that tells the user itself gets the number instead.
    seam.clear();
    int told = 0;
    ex.OnExportNotice = [&told](int replaced) { told = replaced; };
    // The same rows are fed again because OnExportStart resets the counter. The number is 3 and
    // not 6, so counting starts anew with each run.
    QVERIFY(ex.Execute());
    QCOMPARE(told, 3);
    QVERIFY(seam.messages.isEmpty());

    // With the handler taken away, a notice would go to seam.messages again, so the empty list at
    // the end really shows that none was given.
    ex.OnExportNotice = {};
    ex.ExportType = texXML;
    ex.ExportFile = path(QStringLiteral("t.xml"));
    QVERIFY(ex.Execute());
    QCOMPARE(ex.ReplacedCharacters(), 0);
    QVERIFY(seam.messages.isEmpty());
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included here, after the class; without it the program would not link.
QTEST_MAIN(TestTableExport)
#include "tst_tableexport.moc"
