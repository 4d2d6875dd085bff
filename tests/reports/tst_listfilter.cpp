// The list filter dialogs driven by keys: what reaches the kind's parameter record, ranges that
// run backwards refused with the focus on their field, typed quotes and "%" taken literally by
// the query, saved parameter groups read back, and the partner list from its dialog to the
// preview.
#include "reports/listfilterdialogs.h"
#include "reports/listfilterlauncher.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/printtargetdlg.h"
#include "reports/resultgrid.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "printing/previewform.h"
#include "printing/reportparamsmenu.h"
#include "shell/conversions.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "showactive.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace reports;

namespace {

void typeInto(QWidget *w, const QString &text)
{
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Each step goes into the focused field, then Enter moves on: " " presses Space (a check box),
// an empty step only moves.
void fill(const QStringList &steps)
{
    for (const QString &s : steps) {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        if (s == QLatin1String(" ")) QTest::keyClick(w, Qt::Key_Space);
        else typeInto(w, s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

void pageDown() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown); }

std::unique_ptr<TListFilterDialog> makeDialog(int kind, TListaData &d)
{
    switch (kind) {
    case KindChartOfAccounts: return std::make_unique<TSzamlatukorSzuresFM>(d.Szamlatukor);
    case KindPartners: return std::make_unique<TPartnerSzuresFM>(d.Partner);
    case KindVouchers: case KindBankVouchers: return std::make_unique<TBizonylatSzuresFM>(kind, d);
    case KindVoucherRegister: return std::make_unique<TEgyeztetBizonylatSzuresFM>(d.EgyeztetBizonylat);
    case KindVatTypes: case KindVatRows: return std::make_unique<TAFATipusokSzuresForm>(kind, d.AFATipus);
    default: return std::make_unique<TKoltsegviseloSzuresFM>(kind, d);
    }
}

QString account(int a) { return a < 0 ? QStringLiteral("-") : QString::number(a); }
QString day(const QDate &d) { return DateGiven(d) ? d.toString(Qt::ISODate) : QStringLiteral("-"); }

// The fields of the kind's record a dialog writes, in one line.
QString written(int kind, const TListaData &d)
{
    QStringList s;
    switch (kind) {
    case KindChartOfAccounts: {
        const auto &p = d.Szamlatukor;
        s << QString::number(p.EV) << account(p.SZAMLASZAM1) << account(p.SZAMLASZAM2)
          << QString::number(p.SZAMLAOSZTALYONKENTUJLAP) << QString::number(p.MEGNEVEZES1)
          << QString::number(p.MEGNEVEZES2) << QString::number(p.MEGNEVEZES3);
        break;
    }
    case KindEconomicEvents: s << d.Esemeny.GKOD1 << d.Esemeny.GKOD2 << d.Esemeny.SZOVEG; break;
    case KindCostBearers: s << d.Koltsegviselo.KOLTSEGVISELO << d.Koltsegviselo.SZOVEG; break;
    case KindCurrencies: s << d.Deviza.DEVIZANEM << day(d.Deviza.DATUM1) << day(d.Deviza.DATUM2); break;
    case KindPartners: {
        const auto &p = d.Partner;
        s << p.PARTNERKOD << p.NEV << QString::number(p.JELLEG) << QString::number(p.FIZIDO)
          << QString::number(p.FIZMOD) << QString::number(p.TOBBTH) << QString::number(p.SORREND);
        break;
    }
    case KindVouchers: case KindBankVouchers: {
        const TBizonylatSzuroFej &f = kind == KindVouchers ? static_cast<const TBizonylatSzuroFej &>(d.BizonylatLista)
                                                           : d.BankLista;
        s << QString::number(f.EV) << f.NAPLOJEL << f.BIZSZAM1 << f.BIZSZAM2 << f.EBIZSZAM1 << f.EBIZSZAM2
          << day(f.BDATUM1) << day(f.BDATUM2);
        if (kind == KindBankVouchers)
            s << QString::number(d.BankLista.SORREND) << QString::number(d.BankLista.UJLAP)
              << QString::number(d.BankLista.TETELSOROK);
        else
            s << QString::number(d.BizonylatLista.SORREND) << QString::number(d.BizonylatLista.FEKVOA4);
        break;
    }
    case KindVoucherRegister: {
        const auto &p = d.EgyeztetBizonylat;
        s << QString::number(p.EV) << p.NAPLOJEL << day(p.TDATUM1) << day(p.TDATUM2) << p.BIZSZAM1 << p.BIZSZAM2
          << day(p.RDATUM1)
          << QString::number(p.KEZIBIZONYLAT) << QString::number(p.AUTOBIZONYLAT) << QString::number(p.FUGGOK)
          << QString::number(p.STORNOK) << QString::number(p.OSSZESITES) << QString::number(p.SORREND);
        break;
    }
    default:
        s << QString::number(d.AFATipus.EV) << QString::number(d.AFATipus.TIPUS1) << QString::number(d.AFATipus.TIPUS2)
          << QString::number(d.AFATipus.AFA2004);
    }
    return s.join(u'|');
}

} // namespace

class TestListFilter : public QObject {
    Q_OBJECT

private slots:
    void valuesReachRecord_data();
    void valuesReachRecord();
    void escapeLeavesRecord();
    void backwardRangeRefused_data();
    void backwardRangeRefused();
    void partnerPatternTakenLiterally();
    void partnerParametersReadBack();
    void reconciliationParametersReadBack();
    void damagedParametersFallBack();
    void partnerListEndToEnd();
};

void TestListFilter::valuesReachRecord_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    const QString y = QString::number(CurrentYear());
    QTest::newRow("chart of accounts") << int(KindChartOfAccounts) << QStringList{"2031", "38", "3811", " ", "", " "}
                                       << "2031|38|3811|1|1|1|0";
    QTest::newRow("chart, blank accounts") << int(KindChartOfAccounts) << QStringList{} << y + "|-|-|0|1|0|0";
    QTest::newRow("events") << int(KindEconomicEvents) << QStringList{"A'1", "B%", "x_y"} << "A'1|B%|x_y";
    QTest::newRow("cost bearers") << int(KindCostBearers) << QStringList{"K'%", "Mun"} << "K'%|Mun";
    QTest::newRow("currencies, no dates") << int(KindCurrencies) << QStringList{"eur", "", ""} << "EUR|-|-";
    QTest::newRow("currencies, a typed date") << int(KindCurrencies) << QStringList{"USD", "20250301", ""}
                                              << "USD|2025-03-01|-";
    QTest::newRow("partners") << int(KindPartners) << QStringList{"P1", "Alfa", "", "30", "", " "}
                              << "P1|Alfa|-1|30|-1|1|0";
    QTest::newRow("vouchers") << int(KindVouchers) << QStringList{"2025", "V*", "1", "9", "E1", "E9"}
                              << "2025|V*|1|9|E1|E9|2025-01-01|2025-12-31|0|0";
    QTest::newRow("bank vouchers") << int(KindBankVouchers) << QStringList{"", "B?"}
                                   << y + "|B?|||||" + y + "-01-01|" + y + "-12-31|0|1|1";
    QTest::newRow("reconciliation") << int(KindVoucherRegister) << QStringList{"2030", "*", "", "", "A1", "A2", ""}
                                    << "2030|*|" + y + "-01-01|" + y + "-12-31|A1|A2|-|1|0|2|0|0|1";
    // A year after 2004 has only the types numbered since May 2004, one before only the old ones.
    QTest::newRow("VAT rows") << int(KindVatRows) << QStringList{"2030"} << "2030|0|0|1";
    QTest::newRow("VAT types before 2004") << int(KindVatTypes) << QStringList{"2003"} << "2003|0|0|0";
}

void TestListFilter::valuesReachRecord()
{
    QFETCH(int, kind);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    PrepareListData(d, kind, CompanyData());
    auto dlg = makeDialog(kind, d);
    QVERIFY(showActive(*dlg));
    QVERIFY(dlg->windowTitle().endsWith(QStringLiteral(" paraméterezés")));
    fill(steps);
    pageDown();
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(written(kind, d), expected);
    QVERIFY2(f.seam.messages.isEmpty(), qPrintable(f.seam.messages.value(0).text));
}

void TestListFilter::escapeLeavesRecord()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    PrepareListData(d, KindEconomicEvents, CompanyData());
    d.Esemeny.GKOD1 = QStringLiteral("kept");
    TKoltsegviseloSzuresFM dlg(KindEconomicEvents, d);
    QVERIFY(showActive(dlg));
    fill({"A", "B"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(d.Esemeny.GKOD1, QStringLiteral("kept"));
}

void TestListFilter::backwardRangeRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("year 2200") << int(KindChartOfAccounts) << QStringList{"2200"} << YearRangeMessage() << "EvszamEdit";
    QTest::newRow("accounts") << int(KindChartOfAccounts) << QStringList{"", "5", "41"} << AccountRangeMessage()
                              << "Szamlaszam1Edit";
    QTest::newRow("event codes") << int(KindEconomicEvents) << QStringList{"B", "A"} << CodeRangeMessage() << "GKod1Edit";
    QTest::newRow("voucher numbers") << int(KindVouchers) << QStringList{"", "", "9", "1"} << CodeRangeMessage()
                                     << "Bizszam1Edit";
    QTest::newRow("reconciliation year") << int(KindVoucherRegister) << QStringList{"1979"} << YearRangeMessage()
                                         << "EvszamEdit";
}

void TestListFilter::backwardRangeRefused()
{
    QFETCH(int, kind);
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(QString, field);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    PrepareListData(d, kind, CompanyData());
    auto dlg = makeDialog(kind, d);
    // The voucher dialogs write their defaults when they open; nothing more may follow.
    const QString before = written(kind, d);
    QVERIFY(showActive(*dlg));
    fill(steps);
    pageDown();
    QVERIFY(dlg->isVisible());
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, message);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    QCOMPARE(written(kind, d), before);
}

// A quote and "%" typed into the partner code select the partner whose code holds them, and
// not the partners a wildcard would add.
void TestListFilter::partnerPatternTakenLiterally()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "O'K%1"}, {"NEV", "Idézőjeles"}}));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "O'KX"}, {"NEV", "Más"}}));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "OXK%"}, {"NEV", "Harmadik"}}));
    TListaData d;
    PrepareListData(d, KindPartners, CompanyData());
    TPartnerSzuresFM dlg(d.Partner);
    QVERIFY(showActive(dlg));
    fill({"O'K%"});
    pageDown();
    QCOMPARE(d.Partner.PARTNERKOD, QStringLiteral("O'K%"));
    TListQueryResult r;
    QVERIFY2(RunListQuery(d, f.db(), r), qPrintable(r.error));
    QStringList codes;
    for (bool ok = r.ListaQ->first(); ok && !r.ListaQ->eof(); ok = r.ListaQ->next())
        codes << r.ListaQ->value(QStringLiteral("PARTNER")).toString();
    QCOMPARE(codes, QStringList{QStringLiteral("O'K%1")});
}

// A group saved as default comes back in a new dialog, the order as "2" for the code order in
// the file and 1 in the record.
void TestListFilter::partnerParametersReadBack()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    {
        TListaData d;
        TPartnerSzuresFM dlg(d.Partner);
        QVERIFY(showActive(dlg));
        fill({"P'1", "Béta%", "", "15"});
        dlg.PartnerkodSorrendRB->setChecked(true);
        QCOMPARE(dlg.ParameterMenu()->SaveAsNew(QStringLiteral("Saját"), true), QStringLiteral("Saját"));
    }
    QFile file(ParameterFileName(QStringLiteral("Partner")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("SORREND=2")), qPrintable(text));
    TListaData d;
    TPartnerSzuresFM dlg(d.Partner);
    QVERIFY(showActive(dlg));
    QCOMPARE(dlg.PartnerkodEdit->text(), QStringLiteral("P'1"));
    pageDown();
    QCOMPARE(written(KindPartners, d), QStringLiteral("P'1|Béta%|-1|15|-1|0|1"));
}

void TestListFilter::reconciliationParametersReadBack()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TEgyeztetBizonylatParameter saved;
    ResetReconciliationParameters(saved, 2031);
    saved.NAPLOJEL = QStringLiteral("V*");
    saved.BIZSZAM1 = QStringLiteral("1'");
    saved.RDATUM1 = QDate(2031, 3, 4);
    saved.FUGGOK = 1;
    saved.STORNOK = 2;
    saved.AUTOBIZONYLAT = true;
    saved.SORREND = 7;
    {
        TListaData d;
        TEgyeztetBizonylatSzuresFM dlg(d.EgyeztetBizonylat);
        dlg.ShowParameters(saved);
        QVERIFY(!dlg.ParameterMenu()->SaveAsNew(QStringLiteral("Év vége"), true).isEmpty());
    }
    TListaData d;
    TEgyeztetBizonylatSzuresFM dlg(d.EgyeztetBizonylat);
    QVERIFY(showActive(dlg));
    pageDown();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const auto &p = d.EgyeztetBizonylat;
    QCOMPARE(p.EV, 2031);
    QCOMPARE(p.NAPLOJEL, saved.NAPLOJEL);
    QCOMPARE(p.BIZSZAM1, saved.BIZSZAM1);
    QCOMPARE(p.TDATUM1, QDate(2031, 1, 1));
    QCOMPARE(p.RDATUM1, saved.RDATUM1);
    QVERIFY(!DateGiven(p.RDATUM2));
    QCOMPARE(p.FUGGOK, 1);
    QCOMPARE(p.STORNOK, 2);
    QVERIFY(p.AUTOBIZONYLAT);
    QCOMPARE(p.SORREND, 7);
}

// Values a damaged file holds give the defaults, not garbage in the record.
void TestListFilter::damagedParametersFallBack()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TParametersINIClass ini(ParameterFileName(QStringLiteral("EgyeztetBizonylatok")));
    QVERIFY(ini.SaveGroup(QStringLiteral("Rossz"), true));
    for (const char *key : {"EV", "TDATUM1", "SORREND", "FUGGOK"}) ini.WriteValue(QLatin1String(key), QStringLiteral("x9"));
    ini.WriteValue(QStringLiteral("TDATUM2"), QStringLiteral("99999999"));
    TEgyeztetBizonylatParameter p;
    ResetReconciliationParameters(p, 2030);
    ReadReconciliationParameters(ini, p);
    QCOMPARE(p.EV, 2030);
    QVERIFY(!DateGiven(p.TDATUM1));
    QCOMPARE(p.TDATUM2, QDate(2199, 12, 31));
    QCOMPARE(p.SORREND, 1);
    QCOMPARE(p.FUGGOK, 2);
}

// The whole run (query, grid, both passes, preview) may take long on a loaded machine or in the
// sanitized build; the deadlines only stop a test whose dialog never comes.
constexpr int RunDeadlineMs = 120000;

void TestListFilter::partnerListEndToEnd()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"NEV", "Alfa Bt."}}));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "Q2"}, {"NEV", "Béta Kft."}}));
    QString page;
    bool previewSeen = false;
    ModalAnswer filter = answerModal<TPartnerSzuresFM>([&](TPartnerSzuresFM *) {
        fill({"P"});
        pageDown();
    }, RunDeadlineMs);
    // The partner list shows its rows first; F2 there prints it into the preview.
    ModalAnswer grid = answerModal<TListaFM>([&](TListaFM *form) {
        ModalAnswer target = answerModal<TListaNyomtatFM>([](TListaNyomtatFM *d) {
            // Its keys are window shortcuts: they work once the dialog is the active window.
            QVERIFY(activate(d));
            QTest::keyClick(d, Qt::Key_PageDown);
        },
                                                     RunDeadlineMs);
        ModalAnswer preview = answerModal<TPreviewForm>([&](TPreviewForm *p) {
            page = p->PagePreview().Picture().dump().join(u'\n');
            p->reject();
        }, RunDeadlineMs);
        QVERIFY(activate(form));
        QTest::keyClick(form->ListaGrid, Qt::Key_F2);
        previewSeen = preview.seen();
    }, RunDeadlineMs);
    RunListWithFilter(KindPartners, nullptr);
    QVERIFY(filter.seen());
    QVERIFY(grid.seen());
    QVERIFY(previewSeen);
    QVERIFY2(page.contains(QStringLiteral("Alfa Bt.")), qPrintable(page));
    QVERIFY2(!page.contains(QStringLiteral("Béta Kft.")), qPrintable(page));
    QVERIFY(f.seam.messages.isEmpty());
}

QTEST_MAIN(TestListFilter)
#include "tst_listfilter.moc"
