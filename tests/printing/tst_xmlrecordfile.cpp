// XML record files: what the writer writes, that the reader takes it back unchanged, and that a
// damaged, foreign or non-XML file is refused whole.
#include "platform/codepage.h"
#include "platform/money.h"
#include "printing/xmlreader.h"
#include "printing/xmlrecordfile.h"

#include "testfiles.h"

#include <QtTest>

namespace {

const QString Fixtures = QStringLiteral(MV_FIXTURES_DIR "/xml/");

// An EU-listing-like array: one header record and partner records, the listing's own layout.
void defineListing(TXMLArray &a)
{
    a.Clear();
    a.GlobalSection = QStringLiteral("Bevallas");
    a.DocType = QStringLiteral("TOLVARXML_MIROVAN_BEVALLAS");
    a.AddRecordKind(QStringLiteral("BEVALLASADAT"));
    a.RecordKind(0)->FieldDefs.Add(QStringLiteral("EV"), xftInteger);
    a.RecordKind(0)->FieldDefs.Add(QStringLiteral("IDOSZAK"), xftDate);
    a.RecordKind(0)->FieldDefs.Add(QStringLiteral("ZART"), xftBoolean);
    a.AddRecordKind(QStringLiteral("PARTNER"));
    a.RecordKind(1)->FieldDefs.Add(QStringLiteral("NEV"), xftString);
    a.RecordKind(1)->FieldDefs.Add(QStringLiteral("OSSZEG"), xftFloat);
    a.ResetData();
    a.SetMetadataFlags(false, false, true, false);
}

QStringList lines(const QByteArray &bytes)
{
    QStringList l = mv::decodeText(bytes, mv::TextCodec::Windows1250).split(QStringLiteral("\r\n"));
    if (l.last().isEmpty()) l.removeLast();
    return l;
}

} // namespace

class TestXmlRecordFile : public QObject {
    Q_OBJECT
private slots:
    void writesDeclaredCodePageAndEscapedValues();
    void valueTexts_data();
    void valueTexts();
    void roundTripKeepsEveryValue_data();
    void roundTripKeepsEveryValue();
    void emptyFieldsAndRecordDataFlag();
    void rowLayoutWithMetadata();
    void tooManyRecordsKeepsTheOthers();
    void failedSaveLeavesNoFile();
    void readsOlderListings();
    void findsRecordsInOrderAnyCase();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesForeignDocType();
    void textConversions();
};

void TestXmlRecordFile::writesDeclaredCodePageAndEscapedValues()
{
    TXMLArray a;
    defineListing(a);
    a.AppendRecord(0);
    a.SetFieldValue(0, 2024);
    a.SetFieldValue(1, QDate(2024, 3, 5));
    a.SetFieldValue(2, true);
    a.AppendRecord(1);
    a.SetFieldValue(0, QStringLiteral("Tűzőgép \"Bt\" <&> ;"));
    a.SetFieldValue(1, QVariant::fromValue(Money::fromUnits(-32500)));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.xml"));
    QCOMPARE(a.SaveToFile(path, xsfDocType), 0);
    const QByteArray bytes = readTestFile(path);
    // Central European bytes, and the declaration says so.
    QVERIFY(bytes.contains("T\xFBz\xF5g\xE9p"));
    QCOMPARE(lines(bytes), (QStringList{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"),
        QStringLiteral("<!DOCTYPE TOLVARXML_MIROVAN_BEVALLAS>"),
        QStringLiteral("<Bevallas>"),
        QStringLiteral("<BEVALLASADAT EV=\"2024\" IDOSZAK=\"03/05/2024\" ZART=\"IGEN\">"),
        QStringLiteral("</BEVALLASADAT>"),
        QStringLiteral("<PARTNER NEV=\"Tűzőgép &quot;Bt&quot; &lt;&amp;&gt; ;\" OSSZEG=\"-3.25\">"),
        QStringLiteral("</PARTNER>"),
        QStringLiteral("</Bevallas>")}));
    QVERIFY(bytes.endsWith("</Bevallas>\r\n"));
}

void TestXmlRecordFile::valueTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("false") << int(xftBoolean) << QVariant(false) << "NEM";
    QTest::newRow("half") << int(xftFloat) << QVariant(0.5) << "0.5";
    QTest::newRow("twelve") << int(xftFloat) << QVariant(12.0) << "12";
    QTest::newRow("negative") << int(xftFloat) << QVariant(-3.25) << "-3.25";
    QTest::newRow("large") << int(xftFloat) << QVariant(1e20) << "1E20";
    QTest::newRow("tiny") << int(xftFloat) << QVariant(1.5e-7) << "1.5E-7";
    QTest::newRow("small fixed") << int(xftFloat) << QVariant(0.00002) << "0.00002";
    QTest::newRow("money exact") << int(xftFloat) << QVariant::fromValue(Money::fromUnits(12345678901234567))
                                 << "1234567890123.4567";
    QTest::newRow("integer") << int(xftInteger) << QVariant(-7) << "-7";
    QTest::newRow("time") << int(xftTime) << QVariant(QTime(7, 5, 9)) << "07:05:09";
    QTest::newRow("datetime midnight") << int(xftDateTime) << QVariant(QDateTime(QDate(2024, 12, 1), QTime(0, 0)))
                                       << "12/01/2024";
    QTest::newRow("datetime") << int(xftDateTime) << QVariant(QDateTime(QDate(2024, 12, 1), QTime(13, 4, 0)))
                              << "12/01/2024 13:04:00";
    QTest::newRow("null") << int(xftInteger) << QVariant() << "";
    QTest::newRow("unknown type") << 15 << QVariant(5) << "";
}

void TestXmlRecordFile::valueTexts()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(TXMLArray::ValueText(type, value), text);
}

void TestXmlRecordFile::roundTripKeepsEveryValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("accents") << QStringLiteral("Árvíztűrő tükörfúrógép ŐŰ");
    QTest::newRow("quotes") << QStringLiteral("\"Kék\" 'Ég' Kft.");
    QTest::newRow("markup") << QStringLiteral("<b>A & B</b> > C; D");
    QTest::newRow("entity-like") << QStringLiteral("&amp; marad &#65;");
    QTest::newRow("outside code page") << QStringLiteral("€ és ł és 漢");
    QTest::newRow("line break") << QStringLiteral("első\nmásodik\tsor");
    QTest::newRow("byte-order marks") << QString(QChar(0xFEFF)) + QStringLiteral("elején, közepén") + QChar(0xFEFF) + u'.';
    QTest::newRow("written reference of one") << QStringLiteral("&#65279; szövegként");
}

void TestXmlRecordFile::roundTripKeepsEveryValue()
{
    QFETCH(QString, value);
    TXMLArray a;
    defineListing(a);
    for (int i = 0; i < 3; ++i) {
        a.AppendRecord(1);
        a.SetFieldValue(0, value + QString::number(i));
        a.SetFieldValue(1, QVariant::fromValue(Money::fromUnits(12345 * i)));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xml"));
    QCOMPARE(a.SaveToFile(path, xsfDocType), 0);

    TSmallXML r;
    QCOMPARE(r.LoadFromFile(path), 0);
    QCOMPARE(r.DocType, QStringLiteral("TOLVARXML_MIROVAN_BEVALLAS"));
    r.SetCurrentTag(0);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(r.FindElement(QStringLiteral("PARTNER"), i > 0) > 0);
        QCOMPARE(r.AttributeValue(QStringLiteral("NEV")), value + QString::number(i));
        QCOMPARE(XMLStrToCurrency(r.AttributeValue(QStringLiteral("OSSZEG"))), Money::fromUnits(12345 * i));
    }
    QCOMPARE(r.FindElement(QStringLiteral("PARTNER"), true), -1);
}

void TestXmlRecordFile::emptyFieldsAndRecordDataFlag()
{
    TXMLArray a;
    defineListing(a);
    a.AppendRecord(1);   // fields never set
    QVERIFY(a.DocumentText(xsfDocType).contains(QStringLiteral("<PARTNER NEV=\"\" OSSZEG=\"\">\r\n")));
    a.WriteEmptyStringFields = false;
    QVERIFY(a.DocumentText(xsfDocType).contains(QStringLiteral("<PARTNER>\r\n</PARTNER>\r\n")));
    // Without record data neither the records nor their enclosing element are written.
    a.SetMetadataFlags(false, false, false, false);
    QCOMPARE(a.DocumentText(xsfDocType),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                            "<!DOCTYPE TOLVARXML_MIROVAN_BEVALLAS>\r\n"));
}

void TestXmlRecordFile::rowLayoutWithMetadata()
{
    TXMLArray a;
    defineListing(a);
    a.CreatedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 45));
    a.SetMetadataFlags(true, false, true, false);
    a.AppendRecord(1);
    a.SetFieldValue(0, QStringLiteral("Ő \"x\""));
    QList<std::pair<TXMLOperation, int>> ops;
    a.OnXMLOperation = [&](TXMLOperation op, int n) { ops.append({op, n}); };
    QCOMPARE(a.DocumentText(xsfDataPacket | xsfMetadata | xsfFlatRows).split(QStringLiteral("\r\n")),
             (QStringList{
                 "<?xml version=\"1.0\" encoding=\"windows-1250\"?>",
                 "<datapacket version=\"2.0000\" destination=\"\" day=\"5\" month=\"3\" year=\"2024\" hour=\"9\" "
                 "min=\"7\" sec=\"3\" msec=\"45\">",
                 "<metadata fielddefs=\"IGEN\" indexdefs=\"NEM\" recorddata=\"IGEN\" changes=\"NEM\">",
                 "<fielddefs count=\"2\">",
                 "<fielddef name=\"NEV\" fieldkind=\"data\" datatype=\"string\" fieldsize=\"256\" displaylabel=\"NEV\" "
                 "editmask=\"\" displaywidth=\"10\" fieldindex=\"0\" required=\"NEM\" readonly=\"NEM\"/>",
                 "<fielddef name=\"OSSZEG\" fieldkind=\"data\" datatype=\"float\" fieldsize=\"8\" displaylabel=\"OSSZEG\" "
                 "editmask=\"\" displaywidth=\"10\" fieldindex=\"1\" required=\"NEM\" readonly=\"NEM\"/>",
                 "</fielddefs>", "<indexdefs count=\"0\">", "</indexdefs>", "</metadata>",
                 "<Bevallas count=\"1\">", "<row>",
                 "<field name=\"NEV\" size=\"5\" value=\"Ő &quot;x&quot;\"/>",
                 "<field name=\"OSSZEG\" size=\"-1\" value=\"\"/>",
                 "</row>", "</Bevallas>", "</datapacket>", ""}));
    QCOMPARE(ops, (QList<std::pair<TXMLOperation, int>>{{TXMLOperation::xmloCreateHeader, 0},
                                                         {TXMLOperation::xmloCreateMetaData, 0},
                                                         {TXMLOperation::xmloAddRecord, 0}}));
}

void TestXmlRecordFile::tooManyRecordsKeepsTheOthers()
{
    TXMLArray a;
    QVERIFY_THROWS_EXCEPTION(EXMLDataError, a.AppendRecord(0));
    a.MaxRecordCount = 2;
    defineListing(a);
    try {
        a.AppendRecord(5);
        QFAIL("an unknown kind was accepted");
    } catch (const EXMLDataError &e) {
        QCOMPARE(e.ErrorCode(), -16);
    }
    a.AppendRecord(1);
    a.SetFieldValue(0, QStringLiteral("első"));
    a.AppendRecord(1);
    try {
        a.AppendRecord(1);
        QFAIL("the third record was accepted");
    } catch (const EXMLDataError &e) {
        QCOMPARE(e.ErrorCode(), -6);
        QCOMPARE(e.Message(), QStringLiteral("Túl sok rekord (2)"));
    }
    QCOMPARE(a.RecordCount(), 2);
    QVERIFY(a.DocumentText(xsfDocType).contains(QStringLiteral("NEV=\"első\"")));
}

void TestXmlRecordFile::failedSaveLeavesNoFile()
{
    TXMLArray a;
    defineListing(a);
    a.AppendRecord(1);
    QTemporaryDir dir;
    // The target is a folder: nothing can be written there.
    const QString path = dir.filePath(QStringLiteral("busy.xml"));
    QVERIFY(QDir().mkpath(path));
    QCOMPARE(a.SaveToFile(path, xsfDocType), -10);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(a.SaveToFile(dir.filePath(QStringLiteral("missing/x.xml")), xsfDocType), -10);
}

void TestXmlRecordFile::readsOlderListings()
{
    // Older files declare ISO-8859-1 over Central European bytes and wrote "&" bare.
    TSmallXML r;
    QCOMPARE(r.LoadFromFile(Fixtures + QStringLiteral("old-listing.xml")), 0);
    QCOMPARE(r.HeaderString, QStringLiteral("version=\"1.0\" encoding=\"ISO-8859-1\""));
    r.SetCurrentTag(0);
    QVERIFY(r.FindElement(QStringLiteral("BEVALLASADAT"), false) > 0);
    QCOMPARE(XMLStrToDate(r.AttributeValue(QStringLiteral("IDOSZAK"))), QDate(2024, 3, 31));
    QVERIFY(r.FindElement(QStringLiteral("PARTNER"), true) > 0);
    QCOMPARE(r.AttributeValue(QStringLiteral("NEV")), QStringLiteral("Tűzőgép Bt."));
    QCOMPARE(XMLStrToCurrency(r.AttributeValue(QStringLiteral("OSSZEG"))), Money::fromUnits(12505000));
    QVERIFY(r.FindElement(QStringLiteral("PARTNER"), true) > 0);
    QCOMPARE(r.AttributeValue(QStringLiteral("NEV")), QStringLiteral("Kovács & Fia Kft."));
}

void TestXmlRecordFile::findsRecordsInOrderAnyCase()
{
    TSmallXML r;
    QCOMPARE(r.LoadFromData("\r\nszöveg\r\n<?XML version=\"1.0\"?><A><Rec x=\"1\" X=\"2\"/><rec x=\"3\"></rec></A>"), 0);
    QCOMPARE(r.HeaderString, QStringLiteral("version=\"1.0\""));
    QCOMPARE(r.FindElement(QStringLiteral("REC"), false), 2);
    QCOMPARE(r.AttributeValue(QStringLiteral("x")), QStringLiteral("1"));
    QCOMPARE(r.AttributeValue(QStringLiteral("X")), QStringLiteral("2"));
    QCOMPARE(r.FindElement(QStringLiteral("rec"), true), 3);
    QCOMPARE(r.Tags(4).Kind, quint8(TSmallXMLTag::EndTag));
    // After the last one the current tag stays where it was.
    QCOMPARE(r.FindElement(QStringLiteral("rec"), true), -1);
    QCOMPARE(r.CurrentTag(), 3);
    QCOMPARE(r.AttributeValue(QStringLiteral("missing")), QString());
}

void TestXmlRecordFile::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut off") << readTestFile(Fixtures + QStringLiteral("damaged.xml")) << -8
                             << "XML értelmezési hiba (5. sor)";
    QTest::newRow("not XML") << readTestFile(Fixtures + QStringLiteral("notxml.xml")) << -16
                             << "XML fájl hiba (nem szabványos XML fájl)";
    QTest::newRow("empty") << QByteArray("\r\n") << -7 << "Az XML üres";
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>\r\n") << -16
                                      << "XML fájl hiba (nem szabványos XML fájl)";
    QTest::newRow("element left open") << QByteArray("<?xml version=\"1.0\"?><A><B x=\"1\">") << -8
                                       << "XML értelmezési hiba (1. sor)";
    QTest::newRow("crossed end tags") << QByteArray("<?xml version=\"1.0\"?><A><B></A></B>") << -8
                                      << "XML értelmezési hiba (1. sor)";
    QTest::newRow("value left open") << QByteArray("<?xml version=\"1.0\"?>\n<A>\n<B x=\"1></B></A>") << -8
                                     << "XML értelmezési hiba (3. sor)";
    QTest::newRow("quote inside value") << QByteArray("<?xml version=\"1.0\"?><A><B x=\"5\" hüvelyk\"></B></A>")
                                        << -8 << "XML értelmezési hiba (1. sor)";
    QTest::newRow("two roots") << QByteArray("<?xml version=\"1.0\"?><A></A><A></A>") << -8
                               << "XML értelmezési hiba (1. sor)";
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><A></A>") << -13
                                      << "XML fájl hiba (nem szabványos XML fájl) (version=\"1.0\" encoding=\"KOI8-R\")";
    QTest::newRow("bad UTF-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><A x=\"\xF5\"></A>") << -8
                               << "XML értelmezési hiba (1. sor)";
}

void TestXmlRecordFile::refusesBadFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(int, code);
    QFETCH(QString, message);
    TSmallXML r;
    QCOMPARE(r.LoadFromData("<?xml version=\"1.0\"?><A><B n=\"régi\"></B></A>"), 0);
    QCOMPARE(r.LoadFromData(data), code);
    QCOMPARE(r.ErrorText(), message);
    // Nothing of the refused file, and nothing of the one before, is left to read.
    QCOMPARE(r.TagCount(), 0);
    QCOMPARE(r.FindElement(QStringLiteral("B"), false), -1);
    QCOMPARE(r.AttributeValue(QStringLiteral("n")), QString());
}

void TestXmlRecordFile::refusesForeignDocType()
{
    TSmallXML r;
    r.RequiredDocType = QStringLiteral("TOLVARXML_MIROVAN_BEVALLAS");
    QCOMPARE(r.LoadFromFile(Fixtures + QStringLiteral("foreign.xml")), -13);
    QCOMPARE(r.TagCount(), 0);
    QCOMPARE(r.LoadFromFile(Fixtures + QStringLiteral("old-listing.xml")), 0);
    QCOMPARE(r.LoadFromFile(Fixtures + QStringLiteral("nincs.xml")), -2);
    QVERIFY(r.ErrorText().endsWith(QStringLiteral("nincs.xml")));
}

void TestXmlRecordFile::textConversions()
{
    QCOMPARE(XMLStrToDate(QStringLiteral("02/30/2024")), QDate());
    QCOMPARE(XMLStrToDate(QString()), QDate());
    QVERIFY(XMLStrToBool(QStringLiteral(" igen ")));
    QVERIFY(XMLStrToBool(QStringLiteral("yes")));
    QVERIFY(!XMLStrToBool(QStringLiteral("NEM")));
    // Halves to even at the fourth decimal, exact beyond what a double holds.
    QCOMPARE(XMLStrToCurrency(QStringLiteral("0.00005")), Money::fromUnits(0));
    QCOMPARE(XMLStrToCurrency(QStringLiteral("0.00015")), Money::fromUnits(2));
    QCOMPARE(XMLStrToCurrency(QStringLiteral("-0.000151")), Money::fromUnits(-2));
    QCOMPARE(XMLStrToCurrency(QStringLiteral("1234567890123.4567")), Money::fromUnits(12345678901234567));
    QCOMPARE(XMLStrToCurrency(QStringLiteral("1.5E-3")), Money::fromUnits(15));
    QCOMPARE(XMLStrToCurrency(QStringLiteral("1E20")), Money());
    QCOMPARE(XMLStrToCurrency(QStringLiteral("12,5")), Money());
}

QTEST_GUILESS_MAIN(TestXmlRecordFile)
#include "tst_xmlrecordfile.moc"
