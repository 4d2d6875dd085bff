// The retail average VAT form driven by keys: the settings file fills it and the rate captions
// follow the start date's year; PgDn saves, runs and hands the month pages to the preview; an
// empty account refuses with its detail and focus. With MV_SHOT_DIR set, pictures of the form
// and of a derivation page are written there.
#include "periodend/retailvatdialog.h"
#include "periodend/retailvatrun.h"

#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "monthvouchers.h"
#include "showactive.h"
#include "specialvatforms.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace periodend;

class TestRetailVatDialog : public QObject {
    Q_OBJECT

private slots:
    // Every test works on its own new company. cleanup() drops it at once, because assigning in
    // init() alone would build the next fixture while the old one still existed.
    void init() { f = std::make_unique<VoucherFixture>(); QVERIFY(f->opened); }
    void cleanup() { f.reset(); }

    void runsFromKeys();
    void emptyAccountRefused();

private:
    std::unique_ptr<VoucherFixture> f;
};

void TestRetailVatDialog::runsFromKeys()
{
    // Purchases of 105 000 and 127 000 give shares of 0.4526 and 0.5474. The sales of 232 000
    // below split into 105 003 at 5 %, holding 5 000 of VAT, and 126 997 at 27 %, holding 26 999:
    // the 31 999 expected further down.
    QVERIFY(storeVoucher(*f, {"SZ", "S1", QDate(2025, 1, 10), {postingLine("8141", "454", 232000)}, {GrossVatLine(105000, 5), GrossVatLine(127000, 27)}}));
    QVERIFY(storeVoucher(*f, {"VE", "E1", QDate(2025, 1, 20), {postingLine("3811", "911", 232000)}, {GrossVatLine(232000, 27)}}));
    TRetailVatSettings stored;
    stored.Journal = QStringLiteral("VE");
    // Saved before the form is built, because the form fills its fields while it is constructed.
    // Only the journal is set here, so the 911 checked next is the settings' default.
    QVERIFY(SaveRetailVatSettings(f->gear.CompanyPath(), TDataChange::PostingRun, stored));

    TBoltiAranyositasFM form;
    QCOMPARE(form.Eladas_Boltiaru_View->text(), QStringLiteral("911"));
    form.DatumTolView->SetAsDate(QDate(2025, 1, 1));
    form.DatumIgView->SetAsDate(QDate(2025, 1, 31));
    form.ShowLabels();
    QCOMPARE(form.RateLabels[0]->text(), QStringLiteral("5%-os ÁFA :"));
    QCOMPARE(form.RateLabels[5]->text(), QStringLiteral("27%-os ÁFA :"));
    QCOMPARE(form.NaploNevView->text(), QStringLiteral("Vegyes"));
    QVERIFY(showActive(form));
    // Units are ten-thousandths, so 5000 stands for 0.5.
    form.Modosito_Koefficiens_View->SetAsCurrency(Money::fromUnits(5000));   // below 1: set to 1
    TypeInto(form.KtsgViseloView, QString());

    TRetailVatRunResult shown;
    form.ShowPages = [&](const TRetailVatRunResult &run) { shown = run; };
    // keyClick delivers the key synchronously, so the whole run is over and `shown` is filled when
    // it returns.
    QTest::keyClick(form.KtsgViseloView, Qt::Key_PageDown);
    QVERIFY2(shown.Posted, qPrintable(f->seam.messages.isEmpty() ? QString() : f->seam.messages.last().text));
    QCOMPARE(shown.Table.Rows[1].VatDue, Money::fromInt(31999));
    // The raised coefficient must reach both the field and the settings file, not just the
    // calculation.
    QCOMPARE(form.Modosito_Koefficiens_View->GetAsCurrency(), Money::fromInt(1));
    QCOMPARE(LoadRetailVatSettings(f->gear.CompanyPath()).Coefficient, Money::fromInt(1));
    // value(0) yields a default line if the voucher is missing, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(LoadStoredVoucher(*f, 2025, QStringLiteral("VE"), QStringLiteral("BOLTI_01")).lines.value(0).FORINTOSSZ, Money::fromInt(31999));
    // Once month vouchers are posted the sales account is locked, while this other field stays
    // open.
    QVERIFY(!form.Eladas_Boltiaru_View->isEnabled());
    QVERIFY(form.KtsgViseloView->isEnabled());
    SaveFormAndPagePictures(form, RetailVatDerivationPage(shown, 1, {QStringLiteral("Teszt Kereskedelmi Kft."), QStringLiteral("12345678213"),
                                                       QStringLiteral("2025. 03. 01.")}), QStringLiteral("retailvat"));
}

void TestRetailVatDialog::emptyAccountRefused()
{
    TBoltiAranyositasFM form;
    QVERIFY(showActive(form));
    TypeInto(form.Eladas_Dohany_View, QString());
    bool shown = false;
    form.ShowPages = [&](const TRetailVatRunResult &) { shown = true; };
    QTest::keyClick(form.Eladas_Dohany_View, Qt::Key_PageDown);
    QVERIFY(!shown);
    // Comparing the whole list also proves that no second message followed the refusal.
    QCOMPARE(f->seam.messageNumbers(), QList<int>{1851});
    QVERIFY(f->seam.messages[0].text.contains(QStringLiteral("(Adójegyes dohányáru értékesítés számla)")));
    QCOMPARE(QApplication::focusWidget(), form.Eladas_Dohany_View);
}

// Widgets and keyboard focus need a full QApplication, which this macro creates.
QTEST_MAIN(TestRetailVatDialog)
#include "tst_retailvatdialog.moc"
