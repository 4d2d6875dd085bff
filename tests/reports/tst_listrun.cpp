// Lists run end to end on a fixture company: the kind's template from the list folder, the
// header, the two passes, the pages written as PDF and read back with pdftotext (headings,
// values, page numbers and totals); an empty list's page, a cancelled run, a missing template.
#include "reports/listrun.h"
#include "reports/listkinds.h"
#include "data/storage/query.h"
#include "shell/conversions.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "printing/matrixprinter.h"
#include "companyfixture.h"
#include "reportfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;

namespace {

// The text of the PDF with each run of blanks made one, page by page; empty without the tool.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (QString &page : pages) {
        QStringList lines = page.split(u'\n');
        for (QString &l : lines) l = l.replace(blanks, QStringLiteral(" ")).trimmed();
        lines.removeAll(QString());
        page = lines.join(u'\n');
    }
    return pages;
}

QString amount(qint64 forint) { return FormatAmount(QString(), true, Money::fromInt(forint)); }

// The company data every list's header shows, and one kind's filter.
void fillCompany(TListaData &d, int kind)
{
    d.ListKind = kind;
    d.CompanyName = QStringLiteral("Próba Könyvelő Kft.");
    d.CompanyTaxNumber = QStringLiteral("12345678-2-42");
}

} // namespace

class TestListRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) QSKIP("pdftotext is not installed");
    }
    void kindToPdf_data();
    void kindToPdf();
    void emptyListPrintsHeaderAndNoRows();
    void cancelledRunLeavesNothing();
    void escInProgressWindow();
    void missingTemplate();
    void printerSettingsApplied();
};

void TestListRun::kindToPdf_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");   // lines (blanks made one) found in order on page 1
    QTest::addColumn<QStringList>("lastPage");   // lines found on the last page
    QTest::newRow("chart of accounts") << int(KindChartOfAccounts)
                                       << QStringList{"Számlatükör", "2025. év", "Számlaszámok: 38 - 382", "Számlaszám Megnevezés",
                                                      "38 Pénzeszközök", "381 Pénztár", "3811 Forintpénztár", "382 Valutapénztár"}
                                       << QStringList{"Számlák száma összesen: 4"};
    QTest::newRow("cost bearers") << int(KindCostBearers)
                                  << QStringList{"Próba Könyvelő Kft. 1/1. lap", "Adószám: 12345678-2-42", "Költségviselők",
                                                 "Szűrési feltételek:", "Megnevezés: \"it's\"", "Költségviselő Megnevezés",
                                                 "K1 it's the first", "K2 it's the second"}
                                  << QStringList{"Költségviselők száma összesen: 2"};
    QTest::newRow("economic events") << int(KindEconomicEvents)
                                     << QStringList{"Gazdasági események", "Eseménykód: zz -", "Kód Megnevezés",
                                                    "Sor Tartozik Követel Költségviselő Tételszöveg", "* ZZ1 Első", "1 521 454 L1",
                                                    "2 521 3811 L2", "ZZ2 Második", "1 52 46 M1"}
                                     << QStringList{"Események száma összesen: 2"};
    QTest::newRow("partners") << int(KindPartners)
                              << QStringList{"Partnerlista", "Partnerkód: P", "Partnerkód TH Név Ir.szám Város Cím Adószám",
                                             "P1 0 Alfa Bt. 1111 Budapest Fő utca 1. 11111111-1-41", "P2 0 Béta Kft. 6720 Szeged"}
                              << QStringList{"Partnerek száma összesen: 2"};
    QTest::newRow("currencies") << int(KindCurrencies)
                                << QStringList{"Devizák és árfolyamok", "Devizanem: XA?",
                                               "Deviza Megnevezés Egység Dátum Vételi Eladási MNB Értékelési",
                                               "XAA Próba 1 2025. 01. 02. 401,00 405,00 403,00 403,00",
                                               "Próba 1 2025. 01. 01. 400,50 404,50 402,50 402,50", "XAB Másik 100 2025. 01. 01."}
                                << QStringList{"Árfolyamsorok száma összesen: 3"};
    QTest::newRow("vouchers") << int(KindVouchers)
                              << QStringList{"1/2. lap", "Könyvelési bizonylatok", "VE - Vegyes", "VE1 2025. 02. 01. 2025. 02. 01.",
                                             "1 521 3811 " + amount(1200), "2 521 454 " + amount(34), "Összesen: " + amount(1234)}
                              << QStringList{"2/2. lap", "VE2 2025. 02. 03. 2025. 02. 03. STORNÓ", "Összesen: " + amount(50)};
    QTest::newRow("bank statements") << int(KindBankVouchers)
                                     << QStringList{"Banki bizonylatok", "B - Bank", "B1 2025. 01. 10. " + amount(1000) + " " + amount(1500),
                                                    "1 384 311 " + amount(500),
                                                    "Tételekből számolt záró egyenleg: " + amount(1500), "B2 2025. 01. 20. 0,00 " + amount(100),
                                                    "1 454 384 " + amount(100) + " függő",
                                                    "Tételekből számolt záró egyenleg: " + amount(-100),
                                                    "Eltér a kivonat záró egyenlegétől: " + amount(100)}
                                     << QStringList{"1/1. lap"};
    QTest::newRow("VAT types") << int(KindVatTypes)
                               << QStringList{"ÁFA típusok", "2030. év", "Típus Megnevezés Bevallási sorok Kulcs",
                                              "501 Belföldi 27% 02 27,00 %", "502 Kedvezményes 02 05 5,00 %"}
                               << QStringList{"ÁFA típusok száma összesen: 2"};
    QTest::newRow("VAT rows") << int(KindVatRows)
                              << QStringList{"ÁFA sorok", "Sor Megnevezés / ÁFA típus Kulcs", "02 második sor", "501 Belföldi 27% 27,00%",
                                             "502 Kedvezményes 5,00%", "05 ötödik sor", "502 Kedvezményes 5,00%"}
                              << QStringList{"Bevallási sorok száma összesen: 2"};
    QTest::newRow("voucher register") << int(KindVoucherRegister)
                                      << QStringList{"1/1. lap", "Bizonylatlista", "Év: 2025.", "Bizonylatok: Kézi és automatikus bizonylatok",
                                                     "Napló Bizonylatszám Kelte Teljesítés Partner Nettó ÁFA Bruttó Stornó Aut.",
                                                     "VE A1 2025. 03. 01. 2025. 03. 01. Alfa Bt. " + amount(1000) + " " + amount(270) + " "
                                                         + amount(1270) + " *",
                                                     "VE K1 2025. 03. 02. 2025. 03. 02. " + amount(200) + " " + amount(54) + " " + amount(254),
                                                     "Bizonylatok száma: 2 db.", "ebből automatikus: 1 db.", "kézi: 1 db.",
                                                     "Nettó összesen: " + amount(1200), "ÁFA összesen: " + amount(324),
                                                     "Bruttó összesen: " + amount(1524)}
                                      << QStringList{"függő tétellel: 0 db."};
}

void TestListRun::kindToPdf()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, lastPage);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    fillCompany(d, kind);
    auto add = [&](const char *table, const QVariantMap &values) {
        QVERIFY2(addRow(f.db(), QString::fromLatin1(table), values), table);
    };
    switch (kind) {
    case KindChartOfAccounts:
        d.Szamlatukor.EV = 2025;
        d.Szamlatukor.SZAMLASZAM1 = 38;
        d.Szamlatukor.SZAMLASZAM2 = 382;
        break;
    case KindCostBearers:
        add("Koltsegviselok", {{"KTSGVISELO", "K1"}, {"SZOVEG", "it's the first"}});
        add("Koltsegviselok", {{"KTSGVISELO", "K2"}, {"SZOVEG", "it's the second"}});
        add("Koltsegviselok", {{"KTSGVISELO", "K3"}, {"SZOVEG", "its third"}});
        d.Koltsegviselo.SZOVEG = QStringLiteral("it's");
        break;
    case KindEconomicEvents:
        add("GKodFejek", {{"GKOD", "ZZ1"}, {"SZOVEG", "Első"}, {"CSOMOPONT", true}});
        add("GKodFejek", {{"GKOD", "ZZ2"}, {"SZOVEG", "Második"}});
        add("GKodSorok", {{"GKOD", "ZZ1"}, {"TETELSORSZ", 1}, {"TARTOZIK", "521"}, {"KOVETEL", "454"}, {"SZOVEG", "L1"}});
        add("GKodSorok", {{"GKOD", "ZZ1"}, {"TETELSORSZ", 2}, {"TARTOZIK", "521"}, {"KOVETEL", "3811"}, {"SZOVEG", "L2"}});
        add("GKodSorok", {{"GKOD", "ZZ2"}, {"TETELSORSZ", 1}, {"TARTOZIK", "52"}, {"KOVETEL", "46"}, {"SZOVEG", "M1"}});
        d.Esemeny.GKOD1 = QStringLiteral("zz");
        break;
    case KindPartners:
        add("PartnerTorzs", {{"PARTNER", "P1"}, {"NEV", "Alfa Bt."}, {"SZEKIRSZ", "1111"}, {"SZEKVAROS", "Budapest"},
                             {"SZEKCIM", "Fő utca 1."}, {"ADOSZAM", "11111111-1-41"}});
        add("PartnerTorzs", {{"PARTNER", "P2"}, {"NEV", "Béta Kft."}, {"SZEKIRSZ", "6720"}, {"SZEKVAROS", "Szeged"}});
        d.Partner.PARTNERKOD = QStringLiteral("P");
        break;
    case KindCurrencies:
        add("Devizak", {{"DEVIZANEM", "XAA"}, {"DEVIZANEV", "Próba"}, {"MENNYISEG", 1}, {"DATUM", QDate(2025, 1, 1)}, {"VETELI", 4005000},
                        {"ELADASI", 4045000}, {"MNB", 4025000}, {"ERTEKELESI", 4025000}});
        add("Devizak", {{"DEVIZANEM", "XAA"}, {"DEVIZANEV", "Próba"}, {"MENNYISEG", 1}, {"DATUM", QDate(2025, 1, 2)}, {"VETELI", 4010000},
                        {"ELADASI", 4050000}, {"MNB", 4030000}, {"ERTEKELESI", 4030000}});
        add("Devizak", {{"DEVIZANEM", "XAB"}, {"DEVIZANEV", "Másik"}, {"MENNYISEG", 100}, {"DATUM", QDate(2025, 1, 1)}});
        d.Deviza.DEVIZANEM = QStringLiteral("XA?");
        break;
    case KindVouchers:
        QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), {postingLine("521", "3811", 1200), postingLine("521", "454", 34)}}));
        QVERIFY(storeVoucher(f, {"VE", "VE2", QDate(2025, 2, 3), {postingLine("521", "454", 50)}, {}, true}));
        d.BizonylatLista.EV = 2025;
        break;
    case KindBankVouchers: {
        TBizonylatTetelRecord pending = directedLine("454", "384", 100, false);
        pending.FUGGOTETEL = 1;
        QVERIFY(storeVoucher(f, {"B", "B1", QDate(2025, 1, 10), {directedLine("384", "311", 500, true)}, {}, false, false, 1000, 1500}));
        QVERIFY(storeVoucher(f, {"B", "B2", QDate(2025, 1, 20), {pending}, {}, false, false, 0, 100}));
        d.BankLista.EV = 2025;
        d.BankLista.TETELSOROK = true;
        break;
    }
    case KindVatTypes:
    case KindVatRows:
        add("AFATipusok", {{"EV", 2030}, {"AFATIPUS", 501}, {"SZOVEG", "Belföldi 27%"}, {"BEVSOR1", "02"}, {"AFASZAZ", 270000}});
        add("AFATipusok", {{"EV", 2030}, {"AFATIPUS", 502}, {"SZOVEG", "Kedvezményes"}, {"BEVSOR1", "02"}, {"BEVSOR2", "05"}, {"AFASZAZ", 50000}});
        d.AFATipus = {2030, 0, 0, 1};
        break;
    case KindVoucherRegister: {
        add("PartnerTorzs", {{"PARTNER", "P1"}, {"NEV", "Alfa Bt."}});
        ListVoucher a{"VE", "A1", QDate(2025, 3, 1), {postingLine("521", "454", 1270)}, {}, false, false, 0, 0, 1};
        QVERIFY(storeVoucher(f, a));
        QVERIFY(storeVoucher(f, {"VE", "K1", QDate(2025, 3, 2), {postingLine("521", "454", 254)}}));
        // The VAT totals of the heads as the entry dialogs leave them.
        auto heads = [&](const char *number, const char *partner, qint64 net, qint64 vat) {
            mvdata::Query q(&f.db());
            q.setSql(QStringLiteral("UPDATE BizonylatFej SET PARTNER=?, PART_TELEP=0, AFANETTO=?, AFAOSSZEG=?, AFABRUTTO=? WHERE BIZONYSZAM=?"),
                     {QString::fromLatin1(partner), net * 10000, vat * 10000, (net + vat) * 10000, QString::fromLatin1(number)});
            QVERIFY2(q.execute(), qPrintable(q.errorText()));
        };
        heads("A1", "P1", 1000, 270);
        heads("K1", "", 200, 54);
        d.EgyeztetBizonylat.EV = 2025;
        d.EgyeztetBizonylat.FUGGOK = 2;
        d.EgyeztetBizonylat.OSSZESITES = true;
        break;
    }
    default:
        QFAIL("no fixture for the kind");
    }

    TListRun run(d, f.db());
    run.VatRowText = [](int, const QString &row) {
        return row == u"02" ? QStringLiteral("02. második sor") : QStringLiteral("05. ötödik sor");
    };
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QVERIFY2(run.Printer.UnresolvedVariables.isEmpty(), qPrintable(run.Printer.UnresolvedVariables.join(u' ')));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    QString error;
    QCOMPARE(int(WriteListPdf(run, pdf, &error)), int(TPrintOutcome::Printed));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), run.Pages);
    // Each expected line in order on the first page (the bank list's statements share it).
    const QString first = pages.first();
    qsizetype at = 0;
    for (const QString &line : expected) {
        const qsizetype found = first.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, first)));
        at = found + line.size();
    }
    for (const QString &line : lastPage)
        QVERIFY2(pages.last().contains(line), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, pages.last())));
}

// Nothing matches: one page with the list's header, its filter and the no-rows line.
void TestListRun::emptyListPrintsHeaderAndNoRows()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    fillCompany(d, KindCostBearers);
    d.Koltsegviselo.KOLTSEGVISELO = QStringLiteral("NINCS%");
    TListRun run(d, f.db());
    QCOMPARE(int(run.Run()), int(TListRunOutcome::NoRows));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ures.pdf"));
    QCOMPARE(int(WriteListPdf(run, pdf)), int(TPrintOutcome::Printed));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    for (const QString &line : {QStringLiteral("Próba Könyvelő Kft. 1/1. lap"), QStringLiteral("Költségviselők"),
                                QStringLiteral("Költségviselő: \"NINCS%\""), QStringLiteral("Nincs megjeleníthető adat")})
        QVERIFY2(pages[0].contains(line), qPrintable(line + u'\n' + pages[0]));
}

// Stopped during the passes: no page kept and no file written.
void TestListRun::cancelledRunLeavesNothing()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    for (int i = 0; i < 40; ++i)
        QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'))}, {"SZOVEG", "Cikk"}}));
    TListaData d;
    fillCompany(d, KindCostBearers);
    d.Koltsegviselo.SZOVEG = QStringLiteral("Cikk");
    TListRun run(d, f.db());
    int asked = 0;
    run.Cancelled = [&] { return ++asked > 50; };   // in the printing pass
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Cancelled));
    QCOMPARE(run.Printer.Document.PageCount(), 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("megszakitott.pdf"));
    QCOMPARE(int(WriteListPdf(run, pdf)), int(TPrintOutcome::NothingToPrint));
    QVERIFY(!QFile::exists(pdf));
}

// Esc in the progress window stops the run at the next record it asks about.
void TestListRun::escInProgressWindow()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K1"}}));
    TListaData d;
    fillCompany(d, KindCostBearers);
    TListRun run(d, f.db());
    QTimer::singleShot(0, [] {
        if (TProgressForm *p = ProgressForm()) p->keyPressed(Qt::Key_Escape);
    });
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Cancelled));
    QCOMPARE(run.Printer.Document.PageCount(), 0);
    QVERIFY(!ProgressForm() || !ProgressForm()->isVisible());
}

void TestListRun::missingTemplate()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    fillCompany(d, KindCostBearers);
    TListRun run(d, f.db());
    run.ListFolder = f.root.filePath(QStringLiteral("nincs"));
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Failed));
    QVERIFY2(run.ErrorText.contains(QStringLiteral("Koltsegviselok.txt")), qPrintable(run.ErrorText));
    QCOMPARE(run.Printer.Document.PageCount(), 0);
}

// The program's printer settings reach the list: character printing with its code page (ő is
// byte 8B in code page 852), the device-context switch, the margins, and the fixed list date in
// the header.
void TestListRun::printerSettingsApplied()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K1"}, {"SZOVEG", "Fő munka"}}));
    TListaData d;
    fillCompany(d, KindCostBearers);
    TSetupData setup;
    setup.Karakteres = true;
    setup.Kodtabla = QStringLiteral("852");
    setup.AltalanosNyomtatas = true;
    setup.LeftMargin = 21;
    setup.TopMargin = 12;
    setup.Datumozo = 2;
    setup.ListaDatum = QDate(2024, 5, 6);
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    run.ApplySetup(setup);
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const TDocumentPages &doc = run.Printer.Document;
    QVERIFY(doc.MatrixPrinting);
    QVERIFY(!run.Printer.GraphicMode);
    QVERIFY(doc.DeviceContextPrinting);
    QCOMPARE(doc.MatrixCodePage, 2);
    int left, top, right, bottom;
    doc.GetMargins(left, top, right, bottom);
    QCOMPARE(left, 21);
    QCOMPARE(top, 12);
    QVERIFY2(doc.Page(0).join(u'\n').contains(QStringLiteral("Készült: 2024. 05. 06.")), qPrintable(doc.Page(0).join(u'\n')));
    const QByteArray job = MatrixJobBytes(doc);
    QVERIFY(job.contains("F\x8B munka"));

    // With no date the header says nothing of it.
    TListRun undated(d, f.db());
    undated.ShowProgressWindow = false;
    setup.Datumozo = 1;
    undated.ApplySetup(setup);
    QCOMPARE(int(undated.Run()), int(TListRunOutcome::Printed));
    QVERIFY(!undated.Printer.Document.Page(0).join(u'\n').contains(QStringLiteral("Készült:")));
}

QTEST_MAIN(TestListRun)
#include "tst_listrun.moc"
