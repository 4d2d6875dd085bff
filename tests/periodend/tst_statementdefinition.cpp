// Statement definition files: a sample file read (its header, which sections count as rows of
// the form, cut widths, languages and flags), the lines a malformed file is refused at, a
// definition written and read back with the rest of the file kept, and the picker lines.
#include "periodend/statementdefinition.h"
#include "periodend/statementdialoglogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace periodend;

namespace {

const QString SampleFile = QStringLiteral(MV_FIXTURES_DIR "/statement_sample.txt");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestStatementDefinition : public QObject {
    Q_OBJECT
private slots:
    void readsSample();
    void refusesMalformed_data();
    void refusesMalformed();
    void windows1250FileRead_data();
    void windows1250FileRead();
    void damagedFileNamed();
    void missingFileRefused();
    void savedAndReadBack();
    void pickerLines();
};

void TestStatementDefinition::readsSample()
{
    TBevallasDefinicio def;
    TDefinitionFileError error;
    QVERIFY2(LoadDefinitionFile(SampleFile, def, &error), qPrintable(error.Message));
    QCOMPARE(def.KOD, 12);
    QCOMPARE(def.EV, 2024);
    QCOMPARE(def.VERZIO, 3);
    QCOMPARE(def.AZONOSITO, QStringLiteral("MERLEG-MINTA-2024"));
    QCOMPARE(def.FOCIM, QStringLiteral("Mérleg (minta)"));
    QCOMPARE(def.NYOMTATVANYID, QStringLiteral("24MINTA"));
    QCOMPARE(def.NYOMTATVANYSUBID, QStringLiteral("01"));
    QCOMPARE(int(def.Nyelvek), NyelvMagyar | NyelvNemet);

    // "Sor12", "SOR2" and "sor3" belong to form 12; NYKOD "012", another form, an empty
    // section and a section not named SOR... do not.
    QCOMPARE(int(def.Sorok.size()), 3);
    const TBevallasDefinicioSor &first = def.Sorok[0];
    QCOMPARE(first.KOD, 1);
    QCOMPARE(first.FELIRAT2, QStringLiteral("Fixed assets"));
    QCOMPARE(first.Felirat(3), QString());
    QCOMPARE(first.DEFINICIO, QStringLiteral("E1"));
    QCOMPARE(int(first.JELLEMZOK), JellemzoFelkover | JellemzoIdegenFelirat);
    QCOMPARE(first.FajlSor, 14);
    QCOMPARE(def.Sorok[1].AZONOSITO, QStringLiteral("AZONOSITO-"));   // cut to 10
    QCOMPARE(int(def.Sorok[1].TIPUS), int(SorTipusBeviteli));
    QCOMPARE(def.Sorok[2].FELTETEL, QStringLiteral("E1 > 0"));
    QCOMPARE(int(def.Sorok[2].JELLEMZOK), 129);
    QCOMPARE(FindDefinitionRow(def.Sorok, 3), 2);
    QCOMPARE(FindDefinitionRow(def.Sorok, 4), -1);
}

void TestStatementDefinition::refusesMalformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");

    const QByteArray head = "[ALAPADATOK]\nKOD=1\n\n";
    const QByteArray row = "[SOR1]\nNYKOD=1\nKOD=1\nDEFINICIO=E1\n";
    QTest::newRow("line without '='") << head + row + "FELIRAT1 Eszközök\n" << 8;
    QTest::newRow("header without ']'") << head + "[SOR1\nNYKOD=1\n" << 4;
    QTest::newRow("text after header") << head + "[SOR1] x\nNYKOD=1\n" << 4;
    QTest::newRow("pair before any header") << "KOD=1\n" + head + row << 1;
    // The second section of the same name would never be read.
    QTest::newRow("section twice") << head + row + "[sor1]\nNYKOD=1\nKOD=2\n" << 8;
    QTest::newRow("no row of the form") << head + "[SOR1]\nNYKOD=2\nKOD=1\n" << 0;
    // Files that cannot be read whole (lines counted by hand: head 1-3, row 4-7).
    QTest::newRow("last line without its end") << head + row + "TIPUS=0" << 8;
    QTest::newRow("stray Windows-1250 byte in UTF-8")
        << head + "[SOR1]\nNYKOD=1\nKOD=1\nFELIRAT1=Eszközök\nFELIRAT2=F\xf5\nDEFINICIO=E1\n" << 8;
    QTest::newRow("character cut at the end") << head + row + "FELIRAT2=Összes\nFELIRAT1=Eszk\xc3" << 9;
    QTest::newRow("row with neither formula nor kind") << head + row + "[SOR2]\nNYKOD=1\nKOD=2\nFELIRAT1=x\n" << 8;
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0A\0\n\0", 8) << 1;
    // A megabyte of junk on one line: named by its line, quoted only in part (checked below).
    QTest::newRow("a megabyte of junk") << head + row + QByteArray(1 << 20, 'x') + "\n" << 8;
    // 0x98 is no character in Windows-1250 and no whole UTF-8 character either.
    QTest::newRow("byte neither encoding reads") << head + row + "FELIRAT1=Eszk\xf6z\x98k\n" << 8;
}

void TestStatementDefinition::refusesMalformed()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    TBevallasDefinicio def;
    def.Sorok.resize(2);   // rows of an earlier load go
    TDefinitionFileError error;
    QVERIFY(!LoadDefinitionData(text, def, &error));
    QCOMPARE(error.Line, line);
    QVERIFY(!error.Message.isEmpty());
    if (line > 0) QVERIFY2(error.Message.contains(QString::number(line)), qPrintable(error.Message));
    // What the message quotes from the file is its start, cut with an ellipsis (80 characters).
    QVERIFY2(error.Message.size() < 300, qPrintable(error.Message.left(300)));
    if (QTest::currentDataTag() == QByteArray("a megabyte of junk"))
        QVERIFY(error.Message.endsWith(QString(80, u'x') + QChar(0x2026)));
    QVERIFY(def.Sorok.empty());
}

// A file in Windows-1250 is read as such, also where an accented capital followed by a quote,
// a dash or a no-break space makes two bytes that are a whole UTF-8 character too (Ó” is
// D3 94, which UTF-8 reads as U+04D4): the encoding is decided from the whole file. The
// captions are read by hand from the Windows-1250 table: 84 „, 94 ”, 96 –, 97 —, A0 no-break
// space, D3 Ó, E9 é, F5 ő, F6 ö.
void TestStatementDefinition::windows1250FileRead_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("lineTen");
    QTest::addColumn<QString>("lineTenText");
    const QByteArray ev = "\xe9v";
    const QString evText = QStringLiteral("év");
    QTest::newRow("older file") << QByteArray("Eszk\xf6z\xf6k \xf5") << QStringLiteral("Eszközök ő") << ev << evText;
    QTest::newRow("closing quote") << QByteArray("\x84" "AD\xd3\x94 befizet\xe9s")
                                   << QStringLiteral("\u201eADÓ\u201d befizetés") << ev << evText;
    QTest::newRow("opening quote") << QByteArray("AD\xd3\x84 \xe9s") << QStringLiteral("ADÓ\u201e és") << ev << evText;
    QTest::newRow("en dash") << QByteArray("AD\xd3\x96 el\xf5leg") << QStringLiteral("ADÓ\u2013 előleg") << ev << evText;
    QTest::newRow("em dash") << QByteArray("AD\xd3\x97 el\xf5leg") << QStringLiteral("ADÓ\u2014 előleg") << ev << evText;
    QTest::newRow("no-break space") << QByteArray("AD\xd3\xa0" "el\xf5leg") << QStringLiteral("ADÓ\u00a0előleg") << ev
                                    << evText;
    // No other byte beyond ASCII: the whole file is well-formed UTF-8, yet none of its
    // characters is one a Hungarian text holds.
    QTest::newRow("only the pair") << QByteArray("AD\xd3\x94") << QStringLiteral("ADÓ\u201d") << QByteArray("ev")
                                   << QStringLiteral("ev");
}

void TestStatementDefinition::windows1250FileRead()
{
    QFETCH(QByteArray, caption);
    QFETCH(QString, expected);
    QFETCH(QByteArray, lineTen);
    QFETCH(QString, lineTenText);
    // The caption's row is on line 6; line 10 holds (but in the last row) a lone é (E9), the
    // first byte that no whole UTF-8 character takes in.
    const QByteArray file = "[ALAPADATOK]\r\nKOD=1\r\n[SOR1]\r\nNYKOD=1\r\nKOD=1\r\nFELIRAT1=" + caption
                            + "\r\nDEFINICIO=E1\r\n[SOR2]\r\nNYKOD=1\r\nFELIRAT1=" + lineTen
                            + "\r\nKOD=2\r\nDEFINICIO=E2\r\n";
    TBevallasDefinicio def;
    TDefinitionFileError error;
    QVERIFY2(LoadDefinitionData(file, def, &error), qPrintable(error.Message));
    QCOMPARE(def.Sorok.size(), size_t(2));
    QCOMPARE(def.Sorok.at(0).FELIRAT1, expected);
    QCOMPARE(def.Sorok.at(1).FELIRAT1, lineTenText);
}

// A damaged file on disk is named with its line; a file the form picker cannot read is said.
void TestStatementDefinition::damagedFileNamed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Merleg_Eves_2024.txt"));
    QByteArray whole = readAll(SampleFile);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(whole.left(whole.indexOf("DEFINICIO=$1") + 5));   // cut inside row 3's formula line
    }
    TBevallasDefinicio def;
    TDefinitionFileError error;
    QVERIFY(!LoadDefinitionFile(path, def, &error));
    QVERIFY(def.Sorok.empty());
    // The cut line is the 35th of the sample (its row 3's DEFINICIO line).
    QCOMPARE(error.Line, 35);
    QVERIFY2(error.Message.contains(QDir::toNativeSeparators(path)) && error.Message.contains(QStringLiteral("35.")),
             qPrintable(error.Message));

    // Over the size any settings file may have: left out of the picker, and said.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(whole);
        QVERIFY(f.resize(17 * 1024 * 1024));
    }
    QStringList refused;
    QVERIFY(StatementFormsOfYear(dir.path(), 2024, &refused).isEmpty());
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused[0].contains(QDir::toNativeSeparators(path)), qPrintable(refused[0]));
}

void TestStatementDefinition::missingFileRefused()
{
    QTemporaryDir dir;
    TBevallasDefinicio def;
    TDefinitionFileError error;
    QVERIFY(!LoadDefinitionFile(dir.filePath(QStringLiteral("nincs.txt")), def, &error));
    QVERIFY(!error.Message.isEmpty());
}

void TestStatementDefinition::savedAndReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Merleg.txt"));
    QVERIFY(QFile::copy(SampleFile, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    TBevallasDefinicio def;
    QVERIFY(LoadDefinitionFile(path, def));
    def.FOCIM = QStringLiteral("Mérleg (átírt)");
    def.Nyelvek = NyelvMagyar | NyelvAngol;
    def.Sorok.erase(def.Sorok.begin() + 1);
    def.Sorok[1].DEFINICIO = QStringLiteral("$1-(E2+T3)");
    TBevallasDefinicioSor added;
    added.KOD = 9;
    added.AZONOSITO = QStringLiteral("IX.");
    added.FELIRAT1 = QStringLiteral("Új sor őrzött ékezettel");
    added.TIPUS = SorTipusBeviteli;
    added.JELLEMZOK = 5;
    def.Sorok.push_back(added);
    QString errorText;
    QVERIFY2(SaveDefinitionFile(path, def, &errorText), qPrintable(errorText));

    TBevallasDefinicio back;
    QVERIFY(LoadDefinitionFile(path, back));
    QCOMPARE(back.FOCIM, def.FOCIM);
    QCOMPARE(int(back.Nyelvek), NyelvMagyar | NyelvAngol);
    QCOMPARE(back.Sorok.size(), def.Sorok.size());
    for (size_t i = 0; i < def.Sorok.size(); ++i) {
        QCOMPARE(back.Sorok[i].KOD, def.Sorok[i].KOD);
        QCOMPARE(back.Sorok[i].AZONOSITO, def.Sorok[i].AZONOSITO);
        QCOMPARE(back.Sorok[i].FELIRAT1, def.Sorok[i].FELIRAT1);
        QCOMPARE(back.Sorok[i].DEFINICIO, def.Sorok[i].DEFINICIO);
        QCOMPARE(back.Sorok[i].FELTETEL, def.Sorok[i].FELTETEL);
        QCOMPARE(back.Sorok[i].TIPUS, def.Sorok[i].TIPUS);
        QCOMPARE(back.Sorok[i].JELLEMZOK, def.Sorok[i].JELLEMZOK);
    }

    // The other form's row and the comment stay in the file.
    const QByteArray text = readAll(path);
    QVERIFY(text.contains("Másik nyomtatvány sora"));
    QVERIFY(text.startsWith("; Sample statement form"));
    TBevallasDefinicio other;
    QVERIFY(LoadDefinitionData(QByteArray(text).replace("\nKOD=12\n", "\nKOD=13\n"), other));
    QCOMPARE(int(other.Sorok.size()), 1);
    QCOMPARE(other.Sorok[0].KOD, 5);
}

void TestStatementDefinition::pickerLines()
{
    TBevallasDefinicioSorok rows(3);
    rows[0].KOD = 1;
    rows[0].AZONOSITO = QStringLiteral(" A ");
    rows[0].FELIRAT1 = QStringLiteral("Eszközök");
    rows[0].FELIRAT2 = QStringLiteral("Assets");
    rows[1].KOD = 2;
    rows[1].AZONOSITO = QStringLiteral("I.");
    rows[1].FELIRAT2 = QStringLiteral("Intangibles");
    rows[2].KOD = 30;
    rows[2].FELIRAT2 = QStringLiteral("Total");

    QStringList lines;
    QList<int> codes;
    ListRowsForPicker(rows, lines, &codes, 2, true, true);
    QCOMPARE(lines, QStringList({QStringLiteral("1.\tA.\tAssets"), QStringLiteral("2.\tI.\tIntangibles"),
                                 QStringLiteral("30.\t\tTotal")}));
    QCOMPARE(codes, QList<int>({1, 2, 30}));
    ListRowsForPicker(rows, lines, nullptr, 1, false, false);
    QCOMPARE(lines.first(), QStringLiteral("Eszközök"));

    QStringList captions;
    ListRowCaptions(rows, codes, captions, 2);
    QCOMPARE(captions.last(), QStringLiteral("Total"));
    QCOMPARE(codes.last(), 30);
}

QTEST_GUILESS_MAIN(TestStatementDefinition)
#include "tst_statementdefinition.moc"
