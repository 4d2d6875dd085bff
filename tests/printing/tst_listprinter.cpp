// The list printer: band templates filled from header values, detail values, section
// switches, language tokens and an in-memory table into page scripts (compared as text with
// a stored page script), and the rules of template resolution one by one.
#include "printing/listprinter.h"
#include "data/schema.h"
#include "printing/matrixprinter.h"
#include "printing/memtable.h"

#include "matrixbytes.h"
#include "testfiles.h"

#include <QDir>
#include <QRegularExpression>

#include <QtTest>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(MV_FIXTURES_DIR "/lists/") + name;
}

// The pages of a document as one text, each page led by its number.
QString documentText(const TDocumentPages &doc)
{
    QString out;
    for (int p = 1; p <= doc.PageCount(); ++p) {
        out += QStringLiteral("<<PAGENUMBER=%1>>\n").arg(p);
        for (const QString &line : doc.Pages(p)) out += line + u'\n';
    }
    return out;
}

QStringList resolved(TListPrinter &lp, const QStringList &lines, const QStringList &values = {})
{
    lp.PageLines.clear();
    lp.ResolveLines(lines, values);
    return lp.PageLines;
}

TListaOszlop column(const QString &field, const QString &caption, int width, quint8 align, int line)
{
    TListaOszlop c;
    c.FieldName = field;
    c.Caption = caption;
    c.Width = width;
    c.Align = align;
    c.Line = line;
    return c;
}

// A row of named fields standing in for the report query.
class FakeSource final : public TListFieldSource {
public:
    FakeSource(QStringList names, QStringList texts) : m_names(std::move(names)), m_texts(std::move(texts)) {}
    bool IsOpen() const override { return open; }
    int FieldCount() const override { return int(m_names.size()); }
    QString FieldName(int i) const override { return m_names[i]; }
    QString FieldText(int i) const override { return m_texts[i]; }
    bool open = true;

private:
    QStringList m_names, m_texts;
};

} // namespace

class TestListPrinter : public QObject {
    Q_OBJECT
private slots:
    void partnerListPages();
    void resolveRules_data();
    void resolveRules();
    void unresolvedVariableIsReportedNotSwallowing();
    void positionNumberThatCannotBeReadEndsTheRun();
    void positionsStayOnThePage_data();
    void positionsStayOnThePage();
    void manyUnclosedMarkersEachReportedOnce();
    void hostileLayoutHeldToTheDesignerLimits();
    void querySourcesInOrder();
    void languageTokens();
    void listFormatExpansion();
    void truncateTakesBackARecord();
    void settingsAndPrinter();
    void shippedPartnerTemplate_data();
    void shippedPartnerTemplate();
    void shippedTemplatesPrintNothingOverAnything_data();
    void shippedTemplatesPrintNothingOverAnything();
};

void TestListPrinter::partnerListPages()
{
    TListaFormatum format;
    format.Columns << column(QStringLiteral("KOD"), QStringLiteral("Kód"), 20, TListaOszlop::AlignLeft, 1)
                   << column(QStringLiteral("NEV"), QStringLiteral("Név"), 60, TListaOszlop::AlignLeft, 1)
                   << column(QStringLiteral("EGYENLEG"), QStringLiteral("Egyenleg"), 30, TListaOszlop::AlignRight, 1)
                   << column(QStringLiteral("VAROS"), QStringLiteral("Város"), 40, TListaOszlop::AlignCenter, 2);

    TListLanguages texts, common;
    texts.AddLanguage(QStringLiteral("Magyar"));
    texts.LanguageAt(0)->Texts << QStringLiteral("Adószám:") << QStringLiteral("Partnerek száma:");
    common.AddLanguage(QStringLiteral("Magyar"));
    common.LanguageAt(0)->Texts << QStringLiteral("%d/%d. lap") << QStringLiteral("Készült:");

    TTolvarMemoryDataTable table;
    table.AddField(QStringLiteral("KOD"), QString(), MemoryFieldType::String);
    table.AddField(QStringLiteral("NEV"), QString(), MemoryFieldType::String);
    table.AddField(QStringLiteral("EGYENLEG"), QString(), MemoryFieldType::Currency);
    table.AddField(QStringLiteral("VAROS"), QString(), MemoryFieldType::String);
    table.Prepare();
    const QList<std::tuple<QString, QString, qint64, QString>> partners{
        {"P001", "Alma Bt.", 1250000, "Eger"}, {"P002", "Körte Kft.", -35000, "Győr"}, {"P003", "Szilva Zrt.", 0, "Pécs"}};
    for (const auto &[kod, nev, egyenleg, varos] : partners) {
        table.Append();
        table.FieldDataByName(QStringLiteral("KOD"))->SetAsString(kod);
        table.FieldDataByName(QStringLiteral("NEV"))->SetAsString(nev);
        table.FieldDataByName(QStringLiteral("EGYENLEG"))->SetAsCurrency(Money::fromUnits(egyenleg));
        table.FieldDataByName(QStringLiteral("VAROS"))->SetAsString(varos);
    }

    TListPrinter lp;
    QVERIFY(lp.LoadTemplateFromFile(fixture(QStringLiteral("Partnerek.txt")), &format));
    QCOMPARE(lp.MatrixMaxDetailCount, 50);
    lp.Languages = &texts;
    lp.CommonLanguages = &common;
    lp.MemoryTable = &table;
    lp.HeaderValues << QStringLiteral("#CEGNEV#=Minta Kft.") << QStringLiteral("#ADOSZAM#=12345678-2-42")
                    << QStringLiteral("#KESZULTDATUM#=2026. 12. 14.");
    lp.SectionSwitches << QStringLiteral("#VANKESZULT#=1");

    // The caller's loop: two records a page, the page number in the header values.
    int page = 1;
    auto startPage = [&] {
        lp.HeaderValues.removeIf([](const QString &v) { return v.startsWith(QLatin1String("#LAPSZAM#=")); });
        lp.HeaderValues << QStringLiteral("#LAPSZAM#=%1/2. lap").arg(page);
        lp.PrintHeader();
    };
    startPage();
    int onPage = 0;
    for (table.First(); !table.Eof(false); table.Next()) {
        if (onPage == 2) {
            lp.EndPage();
            ++page;
            startPage();
            onPage = 0;
        }
        lp.MarkLine();
        lp.PrintDetail();
        ++onPage;
    }
    lp.DetailValues = {QStringLiteral("#DARAB#=3")};
    lp.PrintSummary();
    lp.EndPage();

    QCOMPARE(lp.Document.PageLayout, plA4);
    QVERIFY(lp.UnresolvedVariables.isEmpty());
    const QString expected = QString::fromUtf8(readTestFile(fixture(QStringLiteral("Partnerek.pages"))));
    QCOMPARE(documentText(lp.Document), expected);
    QCOMPARE(format.Columns[2].PrintPosition, 1200);
}

void TestListPrinter::resolveRules_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("page");

    QTest::newRow("first values entry only")
        << QStringList{"text=1;2;Left;#A# #B#"} << QStringList{"#B#=bé", "#A#=a"} << QStringList{}
        << QStringList{"text=1;2;Left;#A# bé"};
    QTest::newRow("character index")
        << QStringList{"text=1;2;Left;#SZLA#[3]", "text=1;2;Left;#SZLA#[20]", "text=1;2;Left;#SZLA#[x]"}
        << QStringList{"#SZLA#=5432-1-99"} << QStringList{}
        << QStringList{"text=1;2;Left;3", "text=1;2;Left;", "text=1;2;Left;5432-1-99"};
    QTest::newRow("positions")
        << QStringList{"#YPOS#=+40", "text=440;#YPOS#;Left;#CEGNEV#", "#YPOS#=-15", "#XPOS#=7", "line=#XPOS#;#YPOS#;9;#YPOS#;1"}
        << QStringList{"#CEGNEV#=Cég"} << QStringList{}
        << QStringList{"", "text=440;40;Left;Cég", "", "", "line=7;25;9;25;1"};
    QTest::newRow("comments and short lines dropped")
        << QStringList{"; comment", "x", "", "  text=1;2;Left;a  "} << QStringList{} << QStringList{}
        << QStringList{"text=1;2;Left;a"};
    QTest::newRow("section switched off, bands inside skipped")
        << QStringList{"#KODDAL#", "text=1;2;Left;kód", "#DETAILBAND#", "d", "#/DETAILBAND#", "#/KODDAL#", "text=1;2;Left;vége"}
        << QStringList{} << QStringList{"#KODDAL#=0"} << QStringList{"text=1;2;Left;vége"};
    QTest::newRow("section without switch skipped")
        << QStringList{"#KODDAL#", "text=1;2;Left;kód", "#/KODDAL#"} << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("section switched on")
        << QStringList{"#KODDAL#", "text=1;2;Left;kód", "#/KODDAL#"} << QStringList{} << QStringList{"#KODDAL#=1"}
        << QStringList{"text=1;2;Left;kód"};
}

void TestListPrinter::resolveRules()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, values);
    QFETCH(QStringList, switches);
    QFETCH(QStringList, page);
    TListPrinter lp;
    lp.SectionSwitches = switches;
    QCOMPARE(resolved(lp, lines, values), page);
}

void TestListPrinter::unresolvedVariableIsReportedNotSwallowing()
{
    TListPrinter lp;
    QStringList told;
    lp.OnUnresolvedVariable = [&](const QString &name) { told << name; };
    const QStringList page = resolved(lp, {"#CEGNEV#", "text=1;2;Left;marad", "text=3;4;Left;#ISMERETLEN#", "#CEGNEV#"});
    QCOMPARE(page, (QStringList{"text=1;2;Left;marad", "text=3;4;Left;#ISMERETLEN#"}));
    QCOMPARE(told, (QStringList{"CEGNEV", "ISMERETLEN"}));
    QCOMPARE(lp.UnresolvedVariables, told);

    // A memory-table field fills what the values do not; Boolean fields are left alone.
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("NEV"), QString(), MemoryFieldType::String);
    t.AddField(QStringLiteral("KELT"), QString(), MemoryFieldType::DateTime);
    t.AddField(QStringLiteral("JEL"), QString(), MemoryFieldType::Boolean);
    t.Prepare();
    t.Append();
    t.FieldDataByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("Alma"));
    t.FieldDataByName(QStringLiteral("KELT"))->SetAsDate(QDate(2004, 1, 31));
    lp.MemoryTable = &t;
    QCOMPARE(resolved(lp, {"text=1;2;Left;#NEV# #KELT# #JEL#"}), QStringList{"text=1;2;Left;Alma 2004. 01. 31. #JEL#"});
    QVERIFY(lp.UnresolvedVariables.contains(QStringLiteral("JEL")));
}

void TestListPrinter::positionNumberThatCannotBeReadEndsTheRun()
{
    TListPrinter lp;
    QVERIFY_THROWS_EXCEPTION(ListPrinterError, resolved(lp, {"#YPOS#=+négy"}));
}

// A template cannot move a position off the page (0 .. 2970, the long side of A4 in tenths of
// a millimetre), nor make the counter wrap round.
void TestListPrinter::positionsStayOnThePage_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("y");
    QTest::newRow("added past the page") << QStringList{"#YPOS#=+2147483647", "#YPOS#=+2147483647"} << 2970;
    QTest::newRow("set past the page") << QStringList{"#YPOS#=99999"} << 2970;
    QTest::newRow("taken below the top") << QStringList{"#YPOS#=100", "#YPOS#=-2147483647"} << 0;
    // 2000 + 900 = 2900 stays; 2900 + 100 = 3000 stops at 2970.
    QTest::newRow("inside, then just past") << QStringList{"#YPOS#=2000", "#YPOS#=+900", "#YPOS#=+100"} << 2970;
    QTest::newRow("inside") << QStringList{"#YPOS#=2000", "#YPOS#=+900"} << 2900;
}

void TestListPrinter::positionsStayOnThePage()
{
    QFETCH(QStringList, lines);
    QFETCH(int, y);
    TListPrinter lp;
    resolved(lp, lines);
    QCOMPARE(lp.YPos, y);
}

// 40,000 markers without a closing line: each is a variable no source filled, reported once,
// and nothing of the text after it is swallowed.
void TestListPrinter::manyUnclosedMarkersEachReportedOnce()
{
    QStringList lines;
    for (int i = 0; i < 40000; ++i) lines << QStringLiteral("#M%1#").arg(i);
    lines << QStringLiteral("#M7#") << QStringLiteral("text=1;2;Left;vége");
    TListPrinter lp;
    int told = 0;
    lp.OnUnresolvedVariable = [&](const QString &) { ++told; };
    QCOMPARE(resolved(lp, lines), QStringList{"text=1;2;Left;vége"});
    QCOMPARE(told, 40000);
    QCOMPARE(lp.UnresolvedVariables.size(), 40000);
    QCOMPARE(lp.UnresolvedVariables.value(39999), QStringLiteral("M39999"));
}

// A column layout from outside with a row of ten million and a width of 2^31 - 1 makes no more
// template lines than the designer's five rows, and its positions do not wrap: the row is taken
// as 5, the width as 200 mm (x = 40 + 200 * 10 = 2040 for the right edge of a right-aligned column).
void TestListPrinter::hostileLayoutHeldToTheDesignerLimits()
{
    TListaFormatum format;
    format.Columns << column(QStringLiteral("A"), QStringLiteral("Egy"), 2147483647, TListaOszlop::AlignRight, 10000000);
    TListPrinter lp;
    lp.LoadTemplate({"%HEADERBAND%", "%DETAILBAND%"}, &format);
    // Header: four row steps and the caption on row 5; detail: the field on row 5 and a step
    // after each of the five rows.
    QCOMPARE(lp.Template.size(), (4 + 1) + (1 + 5));
    QCOMPARE(lp.Template.value(4), QStringLiteral("text = 2040; #YPOS#; Right; Egy"));
    QCOMPARE(lp.Template.value(9), QStringLiteral("text = 2040; #YPOS#; Right; #A#"));
}

void TestListPrinter::querySourcesInOrder()
{
    FakeSource query({"Kod", "Nev"}, {"Q1", "Alma"});
    FakeSource second({"NEV"}, {"Körte"});
    TListPrinter lp;
    lp.Query = &query;
    lp.DataSet = &second;
    // The first field in field order found in the line fills it; one field a line.
    QCOMPARE(resolved(lp, {"text=1;2;Left;#NEV# #KOD#"}), QStringList{"text=1;2;Left;#NEV# Q1"});
    lp.UseQuery = false;
    QCOMPARE(resolved(lp, {"text=1;2;Left;#NEV#"}), QStringList{"text=1;2;Left;Körte"});
    lp.UseQuery = true;
    query.open = false;
    QCOMPARE(resolved(lp, {"text=1;2;Left;#KOD#"}), QStringList{"text=1;2;Left;#KOD#"});
}

void TestListPrinter::languageTokens()
{
    TListLanguages texts, common;
    texts.AddLanguage(QStringLiteral("English"));
    texts.LanguageAt(0)->Texts << QStringLiteral("Company:") << QStringLiteral("Tax number:");
    common.AddLanguage(QStringLiteral("English"));
    common.LanguageAt(0)->Texts << QStringLiteral("Page %d/%d.");
    TListPrinter lp;
    QStringList told;
    lp.OnUnresolvedToken = [&](const QString &token) { told << token; };
    QCOMPARE(lp.TranslateLanguageTokens(QStringLiteral("##0001####0002##")), QStringLiteral("##0001####0002##"));
    QCOMPARE(told.size(), 2);
    lp.Languages = &texts;
    lp.CommonLanguages = &common;
    QCOMPARE(lp.TranslateLanguageTokens(QStringLiteral("##0001####0002## ##1001## ##0003## ##1002##")),
             QStringLiteral("Company:Tax number: Page %d/%d. ##0003## ##1002##"));
    told.clear();
    lp.CommonLanguages = nullptr;
    QCOMPARE(lp.TranslateLanguageTokens(QStringLiteral("##1001##")), QStringLiteral("##1001##"));
    QCOMPARE(told, QStringList{"##1001##"});
}

void TestListPrinter::listFormatExpansion()
{
    TListaFormatum format;
    format.Orientation = 1;
    format.ColumnGap = 20;
    format.Columns << column(QStringLiteral("A"), QStringLiteral("Egy"), 10, TListaOszlop::AlignLeft, 1)
                   << column(QStringLiteral("B"), QStringLiteral("Kettő"), 20, TListaOszlop::AlignRight, 2)
                   << column(QStringLiteral("C"), QStringLiteral("Három"), 30, TListaOszlop::AlignCenter, 3);
    TListPrinter lp;
    lp.SectionSwitches << QStringLiteral("#ALLOLISTA#=1");
    lp.LoadTemplate({"%headerband%", "%DETAILBAND%", "tail"}, &format);
    QCOMPARE(lp.Template, (QStringList{
        "text = 40; #YPOS#; Left; Egy", "#YPOS#=+40", "text = 240; #YPOS#; Right; Kettő", "#YPOS#=+40",
        "text = 190; #YPOS#; Center; Három",
        "text = 40; #YPOS#; Left; #A#", "#YPOS#=+40", "text = 240; #YPOS#; Right; #B#", "#YPOS#=+40",
        "text = 190; #YPOS#; Center; #C#", "#YPOS#=+40", "tail"}));
    QCOMPARE(lp.SectionSwitches, QStringList{"#FEKVOLISTA#=1"});
    QCOMPARE(lp.Document.PageLayout, plA4L);
    QCOMPARE(format.Columns[1].PrintPosition, 240);

    // Without %HEADERBAND% nothing is expanded, %DETAILBAND% included.
    TListPrinter plain;
    plain.LoadTemplate({"%DETAILBAND%"}, &format);
    QCOMPARE(plain.Template, QStringList{"%DETAILBAND%"});
}

void TestListPrinter::truncateTakesBackARecord()
{
    TListPrinter lp;
    lp.Template = {"text=1;#YPOS#;Left;fej", "#DETAILBAND#", "text=1;#YPOS#;Left;#N#", "#YPOS#=+40", "#/DETAILBAND#"};
    lp.PrintHeader();
    for (int n = 1; n <= 2; ++n) {
        lp.MarkLine();
        lp.DetailValues = {QStringLiteral("#N#=%1").arg(n)};
        lp.PrintDetail();
    }
    lp.EndPage();
    QCOMPARE(lp.YPos, 80);
    lp.TruncatePage(1);
    QCOMPARE(lp.Document.Pages(1), (QStringList{"text=1;0;Left;fej", "text=1;0;Left;1", ""}));
    lp.TruncatePage(5);  // no such page: nothing happens
}

void TestListPrinter::settingsAndPrinter()
{
    TListPrinter lp;
    const QStringList tmpl{"%PAGEFEEDMONITORING%=0", "%MATRIX_SCRIPTLEVEL%=x", "%PAGEFEEDMONITORING% = 1", "text=1;2;Left;a"};
    lp.LoadTemplate(tmpl);
    QVERIFY(!lp.PageFeedMonitoring);
    QCOMPARE(lp.MatrixScriptLevel, 0);
    QCOMPARE(lp.Template, (QStringList{"%PAGEFEEDMONITORING% = 1", "text=1;2;Left;a"}));

    lp.SetGraphicMode(false);
    QVERIFY(lp.Document.MatrixPrinting);
    lp.SetPrinter(2, 10, 15, 5, 20, {"Első", "Második"}, QStringLiteral("Első"));
    QCOMPARE(lp.Document.PrinterName, QStringLiteral("Második"));
    QCOMPARE(lp.Document.Margins.top, 150);
    lp.SetPrinter(3, 0, 0, 0, 0, {"Első", "Második"}, QStringLiteral("Első"));
    QCOMPARE(lp.Document.PrinterName, QStringLiteral("Első"));
    lp.SetPrinter(1, 0, 0, 0, 0, {}, QStringLiteral("Első"));
    QCOMPARE(lp.Document.PrinterName, QString());
}

void TestListPrinter::shippedPartnerTemplate_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("rule");
    QTest::newRow("portrait") << 0 << "line=20;385;2079;385;1";
    QTest::newRow("landscape") << 1 << "line=20;385;2949;385;1";
}

// The partner list's template as the program ships it fills every variable the engine sets.
void TestListPrinter::shippedPartnerTemplate()
{
    QFETCH(int, orientation);
    QFETCH(QString, rule);
    TListaFormatum format;
    format.Orientation = orientation;
    format.Columns << column(QStringLiteral("PARTNERKOD"), QStringLiteral("Kód"), 20, TListaOszlop::AlignLeft, 1)
                   << column(QStringLiteral("NEV"), QStringLiteral("Név"), 80, TListaOszlop::AlignLeft, 1);
    TTolvarMemoryDataTable table;
    table.AddField(QStringLiteral("PARTNERKOD"), QString(), MemoryFieldType::String);
    table.AddField(QStringLiteral("NEV"), QString(), MemoryFieldType::String);
    table.Prepare();
    table.Append();
    table.FieldDataByName(QStringLiteral("PARTNERKOD"))->SetAsString(QStringLiteral("P001"));
    table.FieldDataByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("Alma Bt."));

    TListPrinter lp;
    QVERIFY(lp.LoadTemplateFromFile(QStringLiteral(MV_FIXTURES_DIR "/../../../resources/Listak/Partnerek.txt"), &format));
    lp.MemoryTable = &table;
    lp.HeaderValues << QStringLiteral("#CEGNEV#=Minta Kft.") << QStringLiteral("#ADOSZAM#=12345678-2-42")
                    << QStringLiteral("#KESZULTDATUM#=2026. 12. 14.") << QStringLiteral("#LAPSZAM#=1/1. lap")
                    << QStringLiteral("#SZURO_NEV#=Alma*");
    lp.SectionSwitches << QStringLiteral("#VANKESZULT#=1") << QStringLiteral("#SZURES#=1") << QStringLiteral("#SZURES2#=1");
    lp.PrintHeader();
    lp.PrintDetail();
    lp.EndPage();
    QVERIFY2(lp.UnresolvedVariables.isEmpty(), qPrintable(lp.UnresolvedVariables.join(u',')));
    const QStringList page = lp.Document.Pages(1);
    QVERIFY(page.contains(QStringLiteral("text=80;280;Left;Név: Alma*")));
    QVERIFY(page.contains(rule));
    QVERIFY(page.contains(QStringLiteral("text = 270; 395; Left; Alma Bt.")));
    QCOMPARE(lp.MatrixMaxDetailCount, 60);
}

// The sections of a template's text (a "#NAME#" line closed by "#/NAME#"), but the page's two
// orientations.
QStringList templateSections(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("^\\s*#([A-Z0-9_]+)#\\s*$"), QRegularExpression::MultilineOption);
    QStringList sections;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (text.contains(QStringLiteral("#/") + name + u'#') && name != u"ALLOLISTA" && name != u"FEKVOLISTA"
            && !sections.contains(name))
            sections << name;
    }
    return sections;
}

// Every page template that ships, upright and on its side, printed in character mode with every
// section it has switched on but for the list kinds one template serves (its sections named
// with a leading "_": one at a time), a page full of detail rows and the summary: read back from
// the printer's bytes, no letter prints where another already stands, and nothing past the
// sheet's foot. The variables hold a one letter value (the template's own texts and places), or
// the widest each may be: a field's value as long as its field, any other text as long as the
// longest a list prints (a remark, 140 characters).
void TestListPrinter::shippedTemplatesPrintNothingOverAnything_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("kind");   // the "_" section switched on, or none
    // The page filled as a list fills it: by where its rows print, or by their places alone.
    QTest::addColumn<bool>("byLines");
    QTest::addColumn<bool>("longest");
    const QDir folder(QStringLiteral(MV_FIXTURES_DIR "/../../../resources/Listak"));
    int templates = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QByteArray bytes = readTestFile(folder.filePath(name));
        // The statement forms are row definitions, not page templates.
        if (!bytes.toLower().contains("text=")) continue;
        ++templates;
        QStringList kinds;
        for (const QString &s : templateSections(QString::fromUtf8(bytes)))
            if (s.startsWith(u'_')) kinds << s;
        if (kinds.isEmpty()) kinds << QString();
        for (const int orientation : {0, 1})
            for (const QString &kind : std::as_const(kinds))
                for (const bool byLines : {false, true})
                    for (const bool longest : {false, true})
                        QTest::addRow("%s %s%s%s%s", qPrintable(name), orientation ? "landscape" : "portrait",
                                      qPrintable(kind.isEmpty() ? QString() : u' ' + kind), byLines ? " by lines" : "",
                                      longest ? " longest" : "")
                            << folder.filePath(name) << orientation << kind << byLines << longest;
    }
    QVERIFY(templates >= 15);
}

void TestListPrinter::shippedTemplatesPrintNothingOverAnything()
{
    QFETCH(QString, file);
    QFETCH(int, orientation);
    QFETCH(QString, kind);
    QFETCH(bool, byLines);
    QFETCH(bool, longest);
    TListaFormatum format;
    format.Orientation = orientation;
    TListPrinter lp;
    QVERIFY2(lp.LoadTemplateFromFile(file, &format), qPrintable(lp.ErrorText));
    const QString text = lp.Template.join(u'\n');
    static const QRegularExpression variable(QStringLiteral("#([A-Z][A-Z0-9_]*)#"));
    const QStringList sections = templateSections(text);
    for (const QString &name : sections)
        if (!name.startsWith(u'_') || name == kind) lp.SectionSwitches << u'#' + name + QStringLiteral("#=1");
    QSet<QString> values;
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!sections.contains(name) && name != u"YPOS" && name != u"XPOS" && name != u"ALLOLISTA" && name != u"FEKVOLISTA")
            values.insert(name);
    }
    // A variable prints leftwards when a text it stands in is not left-aligned.
    static const QRegularExpression leftwards(QStringLiteral("^\\s*(?:text\\s*=(?:[^;]*;){2}|mtext\\s*=(?:[^;]*;){3})\\s*(?:right|center|dpcenter)\\s*;"),
                                              QRegularExpression::CaseInsensitiveOption);
    QSet<QString> figures;
    for (const QString &line : std::as_const(lp.Template))
        if (leftwards.match(line).hasMatch())
            for (auto it = variable.globalMatch(line); it.hasNext();) figures.insert(it.next().captured(1));
    QString longText;
    while (longText.size() < 140) longText += QStringLiteral("Árvíztűrő tükörfúrógép Kft. ");
    // The widest value of a variable named as a column: a text as long as its widest field, a
    // whole number of four digits, an amount of billions (a rate of thousands), a date; of
    // another, a text of 140 characters, or where it prints leftwards a figure.
    const auto widest = [&](const QString &name, bool leftwards) {
        int text = 0;
        QString other;
        for (const schema::Table &table : schema::tables())
            if (const schema::Field *field = table.field(name)) {
                switch (field->type) {
                case schema::FieldType::String: text = std::max(text, field->width); break;
                case schema::FieldType::Money:
                case schema::FieldType::Float:
                    // The currency table's rates are forints for a unit or a hundred.
                    if (table.name == u"Devizak") { if (other.isEmpty()) other = QStringLiteral("9.999,9999"); }
                    else other = QStringLiteral("-999.999.999,99");
                    break;
                case schema::FieldType::Date: if (other.isEmpty()) other = QStringLiteral("2026. 12. 31."); break;
                default: if (other.isEmpty()) other = QStringLiteral("9999"); break;
                }
            }
        if (text > 0) return longText.left(text);
        if (!other.isEmpty()) return other;
        return leftwards ? QStringLiteral("99.999,99") : longText.left(140);
    };
    for (const QString &name : std::as_const(values)) {
        const QString value = longest ? widest(name, figures.contains(name)) : QStringLiteral("É");
        lp.HeaderValues << u'#' + name + QStringLiteral("#=") + value;
        lp.DetailValues << u'#' + name + QStringLiteral("#=") + value;
    }
    // The page filled with detail rows as a list fills it (up to 275 mm upright, 188 mm on its
    // side): by their places, a page of rows closer than 4 mm reaches past the sheet; by where
    // they print, within the 15 mm margins.
    lp.SetGraphicMode(false);
    if (byLines) lp.Document.SetMargins(10, 15, 10, 15);
    lp.PrintHeader();
    const int foot = orientation ? 1880 : 2750;
    for (int row = 0; row < 400 && (byLines ? lp.PagePosition() : lp.YPos) < foot; ++row) lp.PrintDetail();
    if (!byLines) lp.PrintSummary();
    lp.EndPage();
    QVERIFY(lp.Document.PageCount() >= 1);
    const matrixbytes::PrintedJob job = matrixbytes::read(MatrixJobBytes(lp.Document));
    QVERIFY2(job.unknown.isEmpty(), qPrintable(job.unknown.join(u'\n')));
    QVERIFY2(job.overprints.isEmpty(), qPrintable(job.overprints.mid(0, 10).join(u'\n')));
    // Filled by where its rows print, the page is one sheet: no row went past its foot.
    if (byLines) QCOMPARE(job.pages.keys(), QList<int>{0});
    // No sheet reaches below both its last whole 4 mm line within the bottom margin (A4: 297 mm
    // upright, 210 mm on its side) and the line on which the page's lowest text prints by its
    // place (the line its y falls on, below the top margin's whole lines): rows moved down to
    // lines of their own that would print lower go on a sheet of their own.
    static const QRegularExpression place(QStringLiteral("^\\s*(?:m?text)\\s*=\\s*-?\\d+\\s*;\\s*(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    int lowest = 0;
    for (const QString &l : lp.Document.Pages(1))
        if (const auto m = place.match(l); m.hasMatch()) lowest = std::max(lowest, m.captured(1).toInt());
    int left, top, right, bottom;
    lp.Document.GetMargins(left, top, right, bottom);
    const int lowestLine = std::max(lowest / 40 + (top + 3) / 4, int(((orientation ? 210 : 297) - bottom) / 4) - 1);
    for (auto page = job.pages.cbegin(); page != job.pages.cend(); ++page)
        for (auto line = page->cbegin(); line != page->cend(); ++line)
            QVERIFY2(line.key() <= lowestLine, qPrintable(QStringLiteral("sheet %1, line %2 below line %3: %4")
                                                              .arg(page.key()).arg(line.key()).arg(lowestLine)
                                                              .arg(job.lineText(page.key(), line.key()))));
}

QTEST_GUILESS_MAIN(TestListPrinter)
#include "tst_listprinter.moc"
