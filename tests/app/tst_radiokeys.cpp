// Every radio group of the program's forms chosen by keys: Right and Left choose the next and
// previous button of the group with the focus on it, Space the focused one. One row per form;
// the groups each row expects were counted from the form's layout by hand.
#include "app/cegadatdlg.h"
#include "app/environmentsetupdlg.h"
#include "app/exportoptions.h"
#include "companyfixture.h"
#include "madeform.h"
#include "data/cegadatok.h"
#include "masterdata/naplo.h"
#include "periodend/euconvertform.h"
#include "periodend/eulistingparamsform.h"
#include "periodend/periodlockdialog.h"
#include "periodend/statementrowedit.h"
#include "periodend/vatreturnsdialog.h"
#include "printing/designerframe.h"
#include "printing/findform.h"
#include "printing/printsetupform.h"
#include "printing/reportparamsmenu.h"
#include "radiokeys.h"
#include "reports/analyticsfilterdlg.h"
#include "reports/cashlistsdialog.h"
#include "reports/ledgerfilterdlg.h"
#include "reports/listexportdialog.h"
#include "reports/listfilterdialogs.h"
#include "reports/listkinds.h"
#include "reports/printtargetdlg.h"
#include "reports/trialbalancedialog.h"
#include "service/datadeletiondialog.h"
#include "shell/ui/usereditdlg.h"
#include "showactive.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a form needs to be made, kept while it lives.
struct World {
    TListaData data;
    TAFAListaParameter vat;
    TFokonyviKivonatParameter trial;
    TNaploListaParameter ledger;
    TPartnerParameter partner;
    TEgyeztetBizonylatParameter reconciliation;
    TPenztarListaParameter cash;
    TCegAdatRecord company;
    TNaploRecord journal;
    periodend::TBevallasDefinicio definition;
    periodend::TBevallasDefinicioSor row;
    TListaOszlop column;
};

struct Row {
    const char *name;
    int groups;
    std::function<std::unique_ptr<QWidget>(World &, TDGear &)> make;
};

const QList<Row> &rows()
{
    using namespace reports;
    static const QList<Row> table = {
        // Date kind, return kind, return type, order.
        {"ÁFA kimutatás", 4, [](World &w, TDGear &) {
             return madeForm<periodend::TVatListParamsForm>(w.vat, 1, true, QStringLiteral("12345678-2-42"), QDate(2025, 5, 14));
         }},
        // Date kind, order, return type.
        {"0460", 3, [](World &w, TDGear &) {
             return madeForm<periodend::TAFAKimutatForm>(KindEuSales, w.vat, 1, true, QStringLiteral("12345678-2-42"), QDate(2025, 5, 14));
         }},
        {"0461", 3, [](World &w, TDGear &) {
             return madeForm<periodend::TAFAKimutatForm>(KindEuPurchases, w.vat, 1, true, QStringLiteral("12345678-2-42"), QDate(2025, 5, 14));
         }},
        // Mode, chart names, heading language.
        {"Főkönyvi kivonat", 3, [](World &w, TDGear &) { return madeForm<TFokonyviKivonatSzuresFM>(w.trial); }},
        {"Főkönyvi karton", 1, [](World &w, TDGear &) { return madeForm<TNaploSzuresFM>(KindLedgerCard, w.ledger); }},
        {"Bizonylatok", 1, [](World &w, TDGear &) { return madeForm<TBizonylatSzuresFM>(KindVouchers, w.data); }},
        {"Partnerek", 1, [](World &w, TDGear &) { return madeForm<TPartnerSzuresFM>(w.partner); }},
        {"Egyeztetés", 1, [](World &w, TDGear &) { return madeForm<TEgyeztetBizonylatSzuresFM>(w.reconciliation); }},
        {"Pénztár", 1, [](World &w, TDGear &) { return madeForm<TPenztarSzuresFM>(KindCashList, w.cash); }},
        // Order, list totals.
        {"Analitika", 2, [](World &w, TDGear &) { return madeForm<TVSZAnalitikaSzuresFM>(KindPartnerAnalytics, w.data); }},
        // The export types.
        {"Lista exportálása", 1, [](World &, TDGear &) { return madeForm<TExportFM>(KindChartOfAccounts); }},
        {"Lista nyomtatása", 1, [](World &, TDGear &) { return madeForm<TListaNyomtatFM>(); }},
        {"Export beállítások", 1, [](World &, TDGear &) { return madeForm<::TExportOptions>(); }},
        // Partner matching, list dating, automatic backup (each on its page).
        {"Környezet", 3, [](World &, TDGear &) { return madeForm<TEnvironmentSetupDlg>(); }},
        // VAT frequency.
        {"Cégadatok", 1, [](World &w, TDGear &) { return madeForm<TCegAdatDlg>(w.company); }},
        // A new journal: the currency rate, and the two kinds of each kind's page (customer or
        // supplier, general or compensating, plain or itemised opening).
        {"Napló", 4, [](World &w, TDGear &) { return madeForm<TNaplokDlg>(w.journal, 2); }},
        // Locking day, lock kind.
        {"Zárolás", 2, [](World &, TDGear &) { return madeForm<periodend::TNyitoZaroDlg>(); }},
        // VAT frequency.
        {"EU konverzió", 1, [](World &, TDGear &) { return madeForm<periodend::TEUConvertForm>(); }},
        // Input or computed row.
        {"Kimutatás sora", 1, [](World &w, TDGear &) {
             return madeForm<periodend::TBevallasDefinicioEditFM>(1, 2025, w.row, 1, w.definition);
         }},
        // What is deleted.
        {"Adattörlés", 1, [](World &, TDGear &gear) { return madeForm<TExclusiveAdatTorlesDlg>(gear); }},
        // The user's level.
        {"Felhasználó", 1, [](World &, TDGear &) { return madeForm<TAuthenticFMDlg>(LoginRecord{}, 0, true); }},
        // How the text matches.
        {"Keresés", 1, [](World &, TDGear &) { return madeForm<TPreviewKeresesForm>(); }},
        // Which pages (choosing "Oldalak:" hands the focus to the page field).
        {"Nyomtatás", 1, [](World &, TDGear &) { return madeForm<TPreviewPrintForm>(QStringList{QStringLiteral("PDF")}, QStringLiteral("PDF")); }},
        // Load, modify, delete.
        {"Paramétercsoport", 1, [](World &, TDGear &) { return madeForm<TParametersGroupDialog>(QStringLiteral("Csoport"), false, false, false); }},
        // Alignment.
        {"Mező megjelenése", 1, [](World &w, TDGear &) { return madeForm<TMezoFormatumFM>(w.column); }},
    };
    return table;
}

} // namespace

class TestRadioKeys : public QObject {
    Q_OBJECT
private slots:
    void everyGroupByKeys_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < rows().size(); ++i) QTest::newRow(rows()[i].name) << i;
    }
    void everyGroupByKeys()
    {
        QFETCH(int, index);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        World w;
        w.company = CompanyData();
        w.data.ListKind = reports::KindVouchers;
        const Row &row = rows()[index];
        std::unique_ptr<QWidget> form = row.make(w, f.gear);
        QVERIFY(showActive(*form));
        int groups = -1;
        const QString failure = radiokeys::walkAll(form.get(), &groups);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(groups, row.groups);
    }

    // A radio group entered by keys from the fields around it lands on its chosen button, not on
    // the end of the group the key came from, so Left and Right go on from the choice. The
    // export settings' file types, in order: CSV 0, XML 1, HTML 2, Excel 3; the fields before
    // them end with XMLRec, and Shift+Tab from the first field (CSVSeparator) goes round to them.
    void keysEnterAGroupAtItsChoice_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("afterLeft");
        QTest::newRow("XML, Shift+Tab") << 1 << true << 0;
        QTest::newRow("XML, Tab") << 1 << false << 0;
        QTest::newRow("CSV, Shift+Tab") << 0 << true << 3;   // Left goes round to the last
        QTest::newRow("Excel, Tab") << 3 << false << 2;
    }
    void keysEnterAGroupAtItsChoice()
    {
        QFETCH(int, chosen); QFETCH(bool, backward); QFETCH(int, afterLeft);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        std::unique_ptr<QWidget> form = madeForm<::TExportOptions>();
        QVERIFY(showActive(*form));
        QList<QRadioButton *> types;
        for (const char *name : {"RadioCSV", "RadioXML", "RadioHTM", "RadioEXC"})
            types << form->findChild<QRadioButton *>(QLatin1String(name));
        QVERIFY(!types.contains(nullptr));
        types[chosen]->click();
        auto *from = form->findChild<QWidget *>(backward ? QStringLiteral("CSVSeparator") : QStringLiteral("XMLRec"));
        QVERIFY(from);
        from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(from, Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), types[chosen]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(types[afterLeft]->isChecked());
        QCOMPARE(QApplication::focusWidget(), types[afterLeft]);
    }
};

QTEST_MAIN(TestRadioKeys)
#include "tst_radiokeys.moc"
