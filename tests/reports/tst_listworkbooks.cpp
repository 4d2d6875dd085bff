// The workbooks of the lists printed straight from their query (master data, vouchers, bank
// statements, VAT types), of the voucher register, and of the lists whose workbook holds the
// company rows only: each read back cell by cell with its type (a text cell, a number, an
// amount with the money format, a date with the date format) against values worked out by
// hand from the fixture. The export dialog driven by keys writes them and says so; Esc during
// a large one leaves no file; a workbook that cannot be written says why and names the file.
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/resultgrid.h"
#include "reports/resultgridlogic.h"
#include "shell/progress.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "showactive.h"
#include "workbookstop.h"
#include "xlsxread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace reports;

namespace {

const QString Company = QStringLiteral("Próba Kft.");
const QString TaxNumber = QStringLiteral("12345678-2-41");

// A cell as "<type>:<value>": t text (format "@"), n a plain number, m an amount (money
// format), d a date (date format, the value its day number); empty for no cell or no value.
QString typed(const QMap<QString, xlsxread::Cell> &cells, const QString &styles, const QString &address)
{
    const auto it = cells.constFind(address);
    if (it == cells.constEnd() || it->value.isEmpty()) return {};
    const QString format = xlsxread::numberFormat(styles, it->style);
    if (format == u"@") return QStringLiteral("t:") + it->value;
    if (format == u"yyyy.mm.dd.") return QStringLiteral("d:") + it->value;
    if (format == u"#,##0.00") return QStringLiteral("m:") + it->value;
    if (format.isEmpty()) return QStringLiteral("n:") + it->value;
    return format + u':' + it->value;
}

QString columnLetters(int column)   // 0-based
{
    QString out;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}

// A sheet row's cells from column A, typed as above, joined by "|".
QString typedRow(const QMap<QString, xlsxread::Cell> &cells, const QString &styles, int row, int columns)
{
    QStringList out;
    for (int c = 0; c < columns; ++c) out << typed(cells, styles, columnLetters(c) + QString::number(row));
    return out.join(u'|');
}

// Cells joined as a row; `blank` empty cells first (a line's row under its record's values).
QString cellsOf(const QStringList &cells, int blank = 0)
{
    return (QStringList(blank, QString()) + cells).join(u'|');
}

// The names of the workbook's sheets.
QStringList sheetNames(const QString &file)
{
    QStringList out;
    static const QRegularExpression sheet(QStringLiteral("<sheet name=\"([^\"]*)\""));
    for (auto it = sheet.globalMatch(xlsxread::part(file, QStringLiteral("xl/workbook.xml"))); it.hasNext();)
        out << xlsxread::unescape(it.next().captured(1));
    return out;
}

// Days since 30 December 1899, the day numbers of the dates below: 2025-01-01 is 45658 (2024-01-01
// is 45292, and 2024 has 366 days).
constexpr int Jan1 = 45658;

TBizonylatTetelRecord line(const char *debit, const char *credit, qint64 forint, const char *text, const char *journal,
                           const char *number)
{
    TBizonylatTetelRecord l = postingLine(QLatin1String(debit), QLatin1String(credit), forint);
    l.SZOVEG = QString::fromUtf8(text);
    l.KAPCSEV = 2025;
    l.KAPCSNAPLO = QLatin1String(journal);
    l.KAPCSBIZSZ = QLatin1String(number);
    return l;
}

// The vouchers of the voucher lists: VE1 of 1 February with three lines, VE2 of 3 February
// (reversed) with one; the journal's name and their external numbers "SZ-" + number.
QString storeVouchers(VoucherFixture &f)
{
    TBizonylatTetelRecord material = line("521", "3811", 1200, "Anyag", "VE", "VE1");
    material.KTSGVISELO = QStringLiteral("K1");
    TBizonylatTetelRecord carriage = line("521", "454", 400, "Szállítás", "VE", "VE1");
    carriage.PARTNER = QStringLiteral("ZQ1");
    carriage.DEVIZANEM = QStringLiteral("EUR");
    carriage.DEVIZAOSSZ = Money::fromInt(1);
    if (!addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "ZQ1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Bt."}}))
        return QStringLiteral("partner");
    if (!storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), {material, carriage, line("521", "454", 66, "", "VE", "VE1")}}))
        return QStringLiteral("VE1");
    if (!storeVoucher(f, {"VE", "VE2", QDate(2025, 2, 3), {line("521", "454", 50, "Visszáru", "VE", "VE2")}, {}, true}))
        return QStringLiteral("VE2");
    if (!f.db().exec(QStringLiteral("UPDATE main.Naplok SET NAPLONEV='Vegyes napló' WHERE EV=2025 AND NAPLOJEL='VE'"))
        || !f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET SZAMLASZAM='SZ-' || BIZONYSZAM WHERE EV=2025")))
        return QStringLiteral("update");
    return {};
}

// The fixture of a kind and the list's parameters; an error text when it could not be made.
QString buildFixture(VoucherFixture &f, TListaData &d, int kind, bool withLines)
{
    d.ListKind = kind;
    d.CompanyName = Company;
    d.CompanyTaxNumber = TaxNumber;
    auto add = [&](const char *table, const QVariantMap &values) { return addRow(f.db(), QLatin1String(table), values); };
    switch (kind) {
    case KindChartOfAccounts:
        d.Szamlatukor.EV = 2031;
        return add("SzlaTukor", {{"EV", 2031}, {"SZAMLASZAM", "38"}, {"SZAMLANEV", "Pénzeszközök"}, {"KONTJELLEG", 0},
                                 {"KTSGV_KELL", false}, {"PARTN_KELL", true}})
                       && add("SzlaTukor", {{"EV", 2031}, {"SZAMLASZAM", "3811"}, {"SZAMLANEV", "Pénztár"}, {"SZLANEV_2", "Cash desk"},
                                            {"SZLANEV_3", "Kasse"}, {"KONTJELLEG", 2}, {"KTSGV_KELL", true}, {"PARTN_KELL", false}})
                   ? QString() : QStringLiteral("accounts");
    case KindEconomicEvents:
        d.Esemeny.GKOD1 = QStringLiteral("zz");
        return add("GKodFejek", {{"GKOD", "ZZ1"}, {"SZOVEG", "Első"}}) && add("GKodFejek", {{"GKOD", "ZZ2"}, {"SZOVEG", "Második"}})
                       && add("GKodSorok", {{"GKOD", "ZZ1"}, {"TETELSORSZ", 1}, {"TARTOZIK", "521"}, {"KOVETEL", "454"}, {"SZOVEG", "L1"},
                                            {"KTSGVISELO", "K1"}})
                       && add("GKodSorok", {{"GKOD", "ZZ1"}, {"TETELSORSZ", 2}, {"TARTOZIK", "521"}, {"KOVETEL", "3811"}, {"SZOVEG", "L2"}})
                       && add("GKodSorok", {{"GKOD", "ZZ1"}, {"TETELSORSZ", 3}, {"TARTOZIK", "52"}, {"KOVETEL", "46"}, {"SZOVEG", "L3"}})
                       && add("GKodSorok", {{"GKOD", "ZZ2"}, {"TETELSORSZ", 1}, {"TARTOZIK", "52"}, {"KOVETEL", "46"}, {"SZOVEG", "M1"}})
                   ? QString() : QStringLiteral("events");
    case KindCostBearers:
        d.Koltsegviselo.SZOVEG = QStringLiteral("Műhely");
        return add("Koltsegviselok", {{"KTSGVISELO", "M1"}, {"SZOVEG", "Műhely egy"}})
                       && add("Koltsegviselok", {{"KTSGVISELO", "M2"}, {"SZOVEG", "Műhely kettő"}})
                   ? QString() : QStringLiteral("cost bearers");
    case KindPartners: {
        d.Partner.PARTNERKOD = QStringLiteral("ZQ");
        // The user's own layout: its columns in its order, with its captions.
        const std::pair<const char *, const char *> columns[] = {{"NEV", "Név"}, {"PARTNER", "Kód"}, {"TELEPHELY", "TH"},
                                                                 {"FIZETESIDO", "Fiz. idő"}, {"ADOSZAM", "Adószám"}, {"ORSZAGKOD", "Ország"}};
        for (const auto &[field, caption] : columns) {
            TListaOszlop c;
            c.FieldName = QLatin1String(field);
            c.Caption = QString::fromUtf8(caption);
            c.Width = 20;
            d.ListFormat.Columns << c;
        }
        return add("PartnerTorzs", {{"PARTNER", "ZQ1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Bt."}, {"ADOSZAM", "11111111141"},
                                    {"FIZETESIDO", 8}, {"ORSZAGKOD", "HU"}})
                       && add("PartnerTorzs", {{"PARTNER", "ZQ2"}, {"TELEPHELY", 1}, {"NEV", "Béta Kft."}, {"FIZETESIDO", 30},
                                               {"ORSZAGKOD", "AT"}})
                   ? QString() : QStringLiteral("partners");
    }
    case KindCurrencies:
        d.Deviza.DEVIZANEM = QStringLiteral("XAA");
        return add("Devizak", {{"DEVIZANEM", "XAA"}, {"DEVIZANEV", "Próba"}, {"MENNYISEG", 1}, {"DATUM", QDate(2025, 1, 1)},
                               {"VETELI", 4005000}, {"ELADASI", 4045000}, {"MNB", 4025000}, {"ERTEKELESI", 4025000}})
                       && add("Devizak", {{"DEVIZANEM", "XAA"}, {"DEVIZANEV", "Próba"}, {"MENNYISEG", 1}, {"DATUM", QDate(2025, 1, 2)},
                                          {"VETELI", 4010000}, {"ELADASI", 4050000}, {"MNB", 4030000}, {"ERTEKELESI", 4030000}})
                   ? QString() : QStringLiteral("currencies");
    case KindVouchers:
        d.BizonylatLista.EV = 2025;
        return storeVouchers(f);
    case KindBankVouchers: {
        d.BankLista.EV = 2025;
        d.BankLista.TETELSOROK = withLines;
        TBizonylatTetelRecord in1 = line("384", "311", 500, "Vevő A", "B", "B1"), in2 = line("384", "311", 300, "Vevő B", "B", "B1");
        in1.IRANY = in2.IRANY = true;
        TBizonylatTetelRecord out = line("454", "384", 300, "Szállító", "B", "B1");
        out.IRANY = false;
        out.PARTNER = QStringLiteral("ZQ1");
        TBizonylatTetelRecord pending = line("454", "384", 100, "Függő", "B", "B2");
        pending.IRANY = false;
        pending.FUGGOTETEL = 1;
        // B1: 1000 + 500 + 300 - 300 = 1500; B2: 1500 - 100 = 1400.
        return add("PartnerTorzs", {{"PARTNER", "ZQ1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Bt."}})
                       && storeVoucher(f, {"B", "B1", QDate(2025, 1, 10), {in1, in2, out}, {}, false, false, 1000, 1500})
                       && storeVoucher(f, {"B", "B2", QDate(2025, 1, 20), {pending}, {}, false, false, 1500, 1400})
                       && f.db().exec(QStringLiteral("UPDATE main.Naplok SET NAPLONEV='Bank napló' WHERE EV=2025 AND NAPLOJEL='B'"))
                       && f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET SZAMLASZAM='SZ-' || BIZONYSZAM WHERE EV=2025"))
                   ? QString() : QStringLiteral("bank statements");
    }
    case KindVoucherRegister: {
        d.EgyeztetBizonylat.EV = 2025;
        d.EgyeztetBizonylat.FUGGOK = 2;
        const std::pair<const char *, const char *> columns[] = {{"BIZONYSZAM", "Szám"}, {"BIZONYKELT", "Kelte"}, {"NEV", "Partner"},
                                                                 {"S_AFANETTO", "Nettó"}, {"S_AFABRUTTO", "Bruttó"}, {"EV", "Év"},
                                                                 {"STORNOSZOVEG", "Stornó"}, {"FUGGOCOUNT", "Függő"}};
        for (const auto &[field, caption] : columns) {
            TListaOszlop c;
            c.FieldName = QLatin1String(field);
            c.Caption = QString::fromUtf8(caption);
            c.Width = 20;
            d.ListFormat.Columns << c;
        }
        const QString stored = storeVouchers(f);
        if (!stored.isEmpty()) return stored;
        // The VAT totals of the heads as the entry dialogs leave them: 1000 + 270 = 1270 and
        // 40 + 10 = 50.
        return f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET PARTNER='ZQ1', PART_TELEP=0, AFANETTO=10000000, "
                                          "AFAOSSZEG=2700000, AFABRUTTO=12700000 WHERE BIZONYSZAM='VE1'"))
                       && f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET AFANETTO=400000, AFAOSSZEG=100000, "
                                                     "AFABRUTTO=500000 WHERE BIZONYSZAM='VE2'"))
                   ? QString() : QStringLiteral("register");
    }
    case KindVatTypes:
        d.AFATipus = {2030, 0, 0, 1};
        return add("AFATipusok", {{"EV", 2030}, {"AFATIPUS", 501}, {"SZOVEG", "Belföldi 27%"}, {"BEVSOR1", "02"}, {"AFASZAZ", 270000}})
                       && add("AFATipusok", {{"EV", 2030}, {"AFATIPUS", 502}, {"SZOVEG", "Kedvezményes"}, {"BEVSOR1", "02"},
                                             {"BEVSOR2", "05"}, {"AFASZAZ", 50000}})
                   ? QString() : QStringLiteral("VAT types");
    default:
        return {};   // the company rows only
    }
}

// A workbook export of `d` through the engine's export, with the company rows.
bool exportList(VoucherFixture &f, TListaData &d, const QString &file, QString *error,
                const std::function<bool()> &cancelled = {})
{
    TExportOptions o;
    o.Kind = ekExcel;
    o.CompanyName = Company;
    o.CompanyTaxNumber = TaxNumber;
    return ExportList(d, f.db(), o, file, error, cancelled);
}

// The grid window of a browsed kind over the rows its query gives.
TGridRows gridRowsOf(VoucherFixture &f, TListaData &d)
{
    TListQueryResult result;
    if (!RunListQuery(d, f.db(), result)) return {};
    return ReadGridRows(*result.ListaQ);
}

// The export dialog answered by keys: Excel chosen with Space on its button, PgDn to export.
ModalAnswer chooseWorkbook()
{
    return answerModal<TExportFM>([](TExportFM *dlg) {
        QVERIFY(activate(dlg));
        dlg->XLSRB->setFocus();
        QTest::keyClick(dlg->XLSRB, Qt::Key_Space);
        QVERIFY(dlg->XLSRB->isChecked());
        QTest::keyClick(dlg, Qt::Key_PageDown);
    });
}

} // namespace

class TestListWorkbooks : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    }
    void everyKindReadBack_data();
    void everyKindReadBack();
    void onlyKindsWithWorkbookOffered();
    void dialogWritesAndSays_data();
    void dialogWritesAndSays();
    void stoppedWorkbookLeavesNoFile();
    void escInDialogLeavesNoFile();
    void unwritableSaysWhyAndNamesTheFile_data();
    void unwritableSaysWhyAndNamesTheFile();
    void linkOrPipeReplacedNotWrittenThrough_data();
    void linkOrPipeReplacedNotWrittenThrough();
};

void TestListWorkbooks::everyKindReadBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows");   // from sheet row 6, typed as typedRow gives them

    QTest::newRow("1 chart of accounts")
        << int(KindChartOfAccounts) << true << "Számlatükör export" << "Számlatükör lista"
        << QStringList{"Számlaszám", "Számla megnevezése (szövege)", "Számla 2. megnevezése", "Számla 3. megnevezése", "Jelleg",
                       "Költségviselő kötelező", "Partner kötelező"}
        // The account kind is a number; the two flags as the list shows them.
        << QStringList{cellsOf({"t:38", "t:Pénzeszközök", "", "", "n:0", "t:Nem", "t:Igen"}),
                       cellsOf({"t:3811", "t:Pénztár", "t:Cash desk", "t:Kasse", "n:2", "t:Igen", "t:Nem"})};
    // Each event's lines to the right of its code and text, its values on the first line only.
    QTest::newRow("2 economic events")
        << int(KindEconomicEvents) << true << "Gazdasági események export" << "Gazdasági események lista"
        << QStringList{"Eseménykód", "Esemény szövege", "Tartozik", "Követel", "Tétel szövege", "Költségviselő"}
        << QStringList{cellsOf({"t:ZZ1", "t:Első", "t:521", "t:454", "t:L1", "t:K1"}), cellsOf({"t:521", "t:3811", "t:L2", ""}, 2),
                       cellsOf({"t:52", "t:46", "t:L3", ""}, 2), cellsOf({"t:ZZ2", "t:Második", "t:52", "t:46", "t:M1", ""})};
    QTest::newRow("3 cost bearers") << int(KindCostBearers) << true << "Költségviselők export" << "Költségviselők lista"
                                    << QStringList{"Költségviselő", "Szöveg, megjegyzés"}
                                    << QStringList{cellsOf({"t:M1", "t:Műhely egy"}), cellsOf({"t:M2", "t:Műhely kettő"})};
    // The layout's columns in its order; by name; the tax number as the list shows it.
    QTest::newRow("4 partners") << int(KindPartners) << true << "Partnerek export" << "Partnerlista"
                                << QStringList{"Név", "Kód", "TH", "Fiz. idő", "Adószám", "Ország"}
                                << QStringList{cellsOf({"t:Alfa Bt.", "t:ZQ1", "n:0", "n:8", "t:11111111-1-41", "t:HU"}),
                                               cellsOf({"t:Béta Kft.", "t:ZQ2", "n:1", "n:30", "", "t:AT"})};
    // The newer rate first; 4 010 000 ten-thousandths are 401, 4 005 000 are 400.5.
    QTest::newRow("5 currencies")
        << int(KindCurrencies) << true << "Devizák export" << "Devizák lista"
        << QStringList{"Deviza", "Deviza neve", "Átv. menny.", "Érvényesség kezdete", "Vételi árf.", "Eladási árf.", "MNB árf.",
                       "Értékelési árf."}
        << QStringList{cellsOf({"t:XAA", "t:Próba", "n:1", QStringLiteral("d:%1").arg(Jan1 + 1), "m:401", "m:405", "m:403", "m:403"}),
                       cellsOf({"t:XAA", "t:Próba", "n:1", QStringLiteral("d:%1").arg(Jan1), "m:400.5", "m:404.5", "m:402.5", "m:402.5"})};
    // 1 February is day 45658 + 31 = 45689, 3 February 45691. Nine voucher columns, then the
    // twelve of a line; a forint line's currency amount is its forint amount (the voucher
    // stores it so), the EUR line's the 1 EUR given.
    const QString feb1 = QStringLiteral("d:%1").arg(Jan1 + 31), feb3 = QStringLiteral("d:%1").arg(Jan1 + 33);
    QTest::newRow("6 vouchers")
        << int(KindVouchers) << true << "Könyvelési bizonylatok export" << "Könyvelési bizonylatok lista"
        << QStringList{"Év", "Naplójel", "Napló megnevezése", "Bizonylatszám", "Számlaszám", "Bizonylat kelte", "Teljesítés",
                       "Devizanem", "Stornó", "K. év", "K. napló", "Kapcs. bizonylat", "Tartozik", "Követel", "Forintösszeg",
                       "Devizaösszeg", "Megjegyzés", "Költségviselő", "Partnerkód", "Partnernév", "TH"}
        << QStringList{
               cellsOf({"n:2025", "t:VE", "t:Vegyes napló", "t:VE1", "t:SZ-VE1", feb1, feb1, "t:HUF", "t:Nem", "n:2025", "t:VE", "t:VE1",
                        "t:521", "t:3811", "m:1200", "m:1200", "t:Anyag", "t:K1", "", "", "n:0"}),
               cellsOf({"n:2025", "t:VE", "t:VE1", "t:521", "t:454", "m:400", "m:1", "t:Szállítás", "", "t:ZQ1", "t:Alfa Bt.", "n:0"}, 9),
               cellsOf({"n:2025", "t:VE", "t:VE1", "t:521", "t:454", "m:66", "m:66", "", "", "", "", "n:0"}, 9),
               cellsOf({"n:2025", "t:VE", "t:Vegyes napló", "t:VE2", "t:SZ-VE2", feb3, feb3, "t:HUF", "t:Igen", "n:2025", "t:VE", "t:VE2",
                        "t:521", "t:454", "m:50", "m:50", "t:Visszáru", "", "", "", "n:0"})};
    // 10 January is day 45667, 20 January 45677. Nine statement columns, then the fourteen of
    // an item: the direction as "+" / "-", the pending mark as a number; forint items, so the
    // currency amount is the forint amount.
    const QStringList bankHeader{"Év", "Naplójel", "Napló megnevezése", "Bizonylatszám", "Számlaszám", "Bizonylat kelte",
                                 "Nyitó egyenleg", "Záró egyenleg", "Devizanem", "K. év", "K. napló", "Kapcs. bizonylat", "Tartozik",
                                 "Követel", "Forintösszeg", "Devizaösszeg", "Irány", "Megjegyzés", "Költségviselő", "Partnerkód",
                                 "Partnernév", "TH", "Függő"};
    const QStringList b1{"n:2025", "t:B", "t:Bank napló", "t:B1", "t:SZ-B1", QStringLiteral("d:%1").arg(Jan1 + 9), "m:1000", "m:1500", "t:HUF"};
    const QStringList b2{"n:2025", "t:B", "t:Bank napló", "t:B2", "t:SZ-B2", QStringLiteral("d:%1").arg(Jan1 + 19), "m:1500", "m:1400", "t:HUF"};
    QTest::newRow("7 bank statements")
        << int(KindBankVouchers) << true << "Banki bizonylatok export" << "Banki bizonylatok lista" << bankHeader
        << QStringList{
               cellsOf(b1 + QStringList{"n:2025", "t:B", "t:B1", "t:384", "t:311", "m:500", "m:500", "t:+", "t:Vevő A", "", "", "", "n:0", "n:0"}),
               cellsOf({"n:2025", "t:B", "t:B1", "t:384", "t:311", "m:300", "m:300", "t:+", "t:Vevő B", "", "", "", "n:0", "n:0"}, 9),
               cellsOf({"n:2025", "t:B", "t:B1", "t:454", "t:384", "m:300", "m:300", "t:-", "t:Szállító", "", "t:ZQ1", "t:Alfa Bt.", "n:0", "n:0"}, 9),
               cellsOf(b2 + QStringList{"n:2025", "t:B", "t:B2", "t:454", "t:384", "m:100", "m:100", "t:-", "t:Függő", "", "", "", "n:0", "n:1"})};
    // Without the item lines: the statements alone, the items' columns headed and empty.
    QTest::newRow("7 bank statements without items")
        << int(KindBankVouchers) << false << "Banki bizonylatok export" << "Banki bizonylatok lista" << bankHeader
        << QStringList{cellsOf(b1 + QStringList(14, QString())), cellsOf(b2 + QStringList(14, QString()))};
    // The layout's columns; the amounts as numbers, not as the print's texts.
    QTest::newRow("12 voucher register")
        << int(KindVoucherRegister) << true << "Bizonylatlista export" << "Bizonylatlista"
        << QStringList{"Szám", "Kelte", "Partner", "Nettó", "Bruttó", "Év", "Stornó", "Függő"}
        << QStringList{cellsOf({"t:VE1", feb1, "t:Alfa Bt.", "m:1000", "m:1270", "n:2025", "", "n:0"}),
                       cellsOf({"t:VE2", feb3, "", "m:40", "m:50", "n:2025", "t:Stornó", "n:0"})};
    QTest::newRow("20 VAT types") << int(KindVatTypes) << true << "ÁFA típusok export" << "ÁFA típusok lista"
                                  << QStringList{"ÁFA típus", "ÁFA típus megnevezése (szövege)", "1.", "2.", "3.", "4.", "ÁFA százalék"}
                                  << QStringList{cellsOf({"n:501", "t:Belföldi 27%", "t:02", "", "", "", "m:27"}),
                                                 cellsOf({"n:502", "t:Kedvezményes", "t:02", "t:05", "", "", "m:5"})};
    // The returns: a sheet of the company rows alone (names past Excel's 31 characters cut).
    for (const auto &[kind, sheet] : std::initializer_list<std::pair<int, const char *>>{
             {KindVatList, "ÁFA lista export"},
             {KindShopAverageVat, "Bolti átlag ÁFA export"},
             {KindVatRows, "ÁFA sorok export"},
             {KindEuSales, "0460 - Közösségi termékértékesí"},
             {KindEuPurchases, "0461 - Közösségi termékbeszerzé"}})
        QTest::addRow("%d company rows", kind) << kind << true << QString::fromUtf8(sheet) << QString() << QStringList() << QStringList();
}

void TestListWorkbooks::everyKindReadBack()
{
    QFETCH(int, kind);
    QFETCH(bool, withLines);
    QFETCH(QString, sheet);
    QFETCH(QString, title);
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    const QString made = buildFixture(f, d, kind, withLines);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xlsx"));
    QString error;
    QVERIFY2(exportList(f, d, file, &error), qPrintable(error));

    QCOMPARE(sheetNames(file), QStringList{sheet});
    const auto cells = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString styles = xlsxread::part(file, QStringLiteral("xl/styles.xml"));
    QCOMPARE(cells.value(QStringLiteral("A1")).value, title);
    QCOMPARE(cells.value(QStringLiteral("A2")).value, Company);
    QCOMPARE(cells.value(QStringLiteral("A3")).value, TaxNumber);
    if (header.isEmpty()) {
        // Nothing but the company rows.
        QStringList filled;
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
            if (!it->value.isEmpty()) filled << it.key();
        QCOMPARE(filled, (QStringList{"A2", "A3"}));
        return;
    }
    // The header in row 5, its cells text; the rows from row 6 and nothing below or beside.
    QStringList typedHeader;
    for (const QString &h : std::as_const(header)) typedHeader << QStringLiteral("t:") + h;
    QCOMPARE(typedRow(cells, styles, 5, int(header.size())), typedHeader.join(u'|'));
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(typedRow(cells, styles, 6 + r, int(header.size())), rows[r]);
    static const QRegularExpression address(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
        const auto m = address.match(it.key());
        const int row = m.captured(2).toInt();
        if (it->value.isEmpty() || row < 5) continue;
        int column = 0;
        for (const QChar c : m.captured(1)) column = column * 26 + (c.unicode() - u'A' + 1);
        QVERIFY2(row < 6 + rows.size() && column <= header.size(), qPrintable(it.key() + u'=' + it->value));
    }
}

// The dialog offers a workbook for every kind but the partner, cost-bearer and subcontractor
// analytics, and the engine writes one for every kind offered (the table above) and refuses
// the others, leaving no file.
void TestListWorkbooks::onlyKindsWithWorkbookOffered()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QTemporaryDir dir;
    for (int kind = 1; kind < ListKindCount; ++kind) {
        const bool none = kind == 14 || kind == 16 || kind == 19;
        TExportFM dialog(kind);
        QCOMPARE(dialog.XLSRB->isEnabled(), !none);
        QCOMPARE(KindHasWorkbook(kind), !none);
        if (!none) continue;
        TListaData d;
        QVERIFY(buildFixture(f, d, kind, true).isEmpty());
        const QString file = dir.filePath(QStringLiteral("lista%1.xlsx").arg(kind));
        QString error;
        QVERIFY(!exportList(f, d, file, &error));
        QCOMPARE(error, QStringLiteral("Ennek a listának nincs Excel-exportja."));
        QVERIFY(!QFileInfo::exists(file));
    }
}

void TestListWorkbooks::dialogWritesAndSays_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromGrid");
    QTest::addColumn<QString>("cell");       // a data cell and its value
    QTest::addColumn<QString>("value");
    // One kind of each layout: the query's fields with the lines (F11 in the list's grid), the
    // layout's columns (F11 in the register's grid), the company rows (the engine's export).
    QTest::newRow("vouchers from the grid") << int(KindVouchers) << true << "O7" << "400";
    QTest::newRow("register from the grid") << int(KindVoucherRegister) << true << "E7" << "50";
    QTest::newRow("VAT rows by the engine") << int(KindVatRows) << false << "A2" << Company;
}

void TestListWorkbooks::dialogWritesAndSays()
{
    QFETCH(int, kind);
    QFETCH(bool, fromGrid);
    QFETCH(QString, cell);
    QFETCH(QString, value);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    const QString made = buildFixture(f, d, kind, true);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xlsx"));
    f.seam.fileAnswers << file;
    {
        ModalAnswer choose = chooseWorkbook();
        if (fromGrid) {
            TListaFM grid(d, gridRowsOf(f, d));
            QVERIFY(showActive(grid));
            QTest::keyClick(grid.ListaGrid, Qt::Key_F11);
        } else {
            QVERIFY(RunListExport(d, nullptr));
        }
        QVERIFY(choose.seen());
    }
    QCOMPARE(f.seam.files.size(), 1);
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, QStringLiteral("Az exportálás befejeződött."));
    QCOMPARE(sheetNames(file).size(), 1);
    const auto cells = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QCOMPARE(cells.value(cell).value, value);
}

// The engine's export stopped at its first question, at its second (a row later), and held as
// the library begins to write the file and stopped there: no file, and the stop said. How often
// the stop is asked while the writer drains and the file is put together depends on the
// machine's speed, so the last stop is made at a moment, not at a count of questions. Past every
// question the workbook is written.
void TestListWorkbooks::stoppedWorkbookLeavesNoFile()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    QVERIFY(buildFixture(f, d, KindVouchers, true).isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xlsx"));
    int asked = 0;
    QString error;
    QVERIFY2(exportList(f, d, file, &error, [&asked] { return ++asked < 0; }), qPrintable(error));
    QVERIFY(asked >= 4);
    QVERIFY(QFile::remove(file));
    for (const int at : {1, 2, 0}) {   // 0: as the file is put together
        std::optional<StopAsTheFileIsPutTogether> finishing;
        if (at == 0) finishing.emplace();
        asked = 0;
        error.clear();
        const bool written = exportList(f, d, file, &error, [&] { return at > 0 ? ++asked >= at : finishing->asked(); });
        if (finishing) finishing->letGo();
        TXlsxWorkbook::WaitForAbandoned();
        QVERIFY(!written);
        QCOMPARE(error, ExportStoppedText());
        QVERIFY2(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty(), qPrintable(QString::number(at)));
    }
}

// Esc in the progress window while a large voucher list (8001 vouchers, 24 003 lines) is
// written: nothing is left under the chosen name and the stop is said as a stop.
void TestListWorkbooks::escInDialogLeavesNoFile()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    QVERIFY(buildFixture(f, d, KindVouchers, true).isEmpty());
    QVERIFY(copyVoucherRows(f.db(), QStringLiteral("VE1"), 8000));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nagy.xlsx"));
    f.seam.fileAnswers << file;
    // Esc once the export has looked at its window twice (the bar moves at every look).
    int moves = 0, lastPosition = 0;
    bool pressed = false;
    QTimer esc;
    esc.setInterval(1);
    QObject::connect(&esc, &QTimer::timeout, [&] {
        TProgressForm *window = ProgressForm();
        if (pressed || !window) return;
        const int position = window->ProgressBar.position();
        if (position != lastPosition) ++moves;
        lastPosition = position;
        if (moves < 2) return;
        pressed = true;
        window->keyPressed(Qt::Key_Escape);
    });
    esc.start();
    bool ok = true;
    {
        ModalAnswer choose = chooseWorkbook();
        ok = RunListExport(d, nullptr);
    }
    esc.stop();
    QVERIFY(pressed);
    QVERIFY(!ok);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, ExportStoppedText());
}

void TestListWorkbooks::unwritableSaysWhyAndNamesTheFile_data()
{
    QTest::addColumn<QString>("target");    // under the temporary folder
    QTest::addColumn<QString>("why");
    QTest::newRow("folder missing") << "nincs/lista.xlsx" << "A mappa nem létezik:";
    QTest::newRow("a folder of the name") << "mappa.xlsx" << "Az Excel-állomány nem menthető ide:";
}

// A workbook that cannot be written: the failure says why in Hungarian and names the file;
// nothing is left under the name.
void TestListWorkbooks::unwritableSaysWhyAndNamesTheFile()
{
    QFETCH(QString, target);
    QFETCH(QString, why);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    QVERIFY(buildFixture(f, d, KindVouchers, true).isEmpty());
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mappa.xlsx")));
    const QString file = dir.filePath(target);
    f.seam.fileAnswers << file;
    {
        ModalAnswer choose = chooseWorkbook();
        QVERIFY(!RunListExport(d, nullptr));
    }
    QCOMPARE(f.seam.messages.size(), 1);
    const QString said = f.seam.messages[0].text;
    QVERIFY2(said.startsWith(QStringLiteral("Az exportálás közben hiba történt!\n") + why), qPrintable(said));
    QVERIFY2(said.contains(QDir::toNativeSeparators(file)), qPrintable(said));
    QVERIFY(!QFileInfo(file).isFile());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QVERIFY(QDir(dir.filePath(QStringLiteral("mappa.xlsx"))).isEmpty());
}

void TestListWorkbooks::linkOrPipeReplacedNotWrittenThrough_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("a link to another file") << false;
    QTest::newRow("a named pipe") << true;
}

// A chosen name that is a link or a named pipe: refused, naming the file and what stands there;
// the link and the pipe stay as they were, the file the link points to keeps what it held, and
// nothing waits on the pipe.
void TestListWorkbooks::linkOrPipeReplacedNotWrittenThrough()
{
    QFETCH(bool, pipe);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    QVERIFY(buildFixture(f, d, KindCostBearers, true).isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xlsx"));
    const QString other = dir.filePath(QStringLiteral("masik.txt"));
    if (pipe) {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else {
        QFile target(other);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("marad");
        target.close();
        QVERIFY(QFile::link(other, file));
    }
    QString error;
    QVERIFY(!exportList(f, d, file, &error));
    const QString what = pipe ? QStringLiteral("csővezeték (FIFO)") : QStringLiteral("hivatkozás");
    QVERIFY2(error.contains(QStringLiteral("A(z) %1 helyén %2 áll").arg(QDir::toNativeSeparators(file), what)), qPrintable(error));
    const QFileInfo left(file);
    QVERIFY(pipe ? !left.isSymLink() && !left.isFile() && left.exists() : left.isSymLink());
    if (!pipe) {
        QFile target(other);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("marad"));
    }
    // No work file of the export is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), pipe ? 1 : 2);
}

QTEST_MAIN(TestListWorkbooks)
#include "tst_listworkbooks.moc"
