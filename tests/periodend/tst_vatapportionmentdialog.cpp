// The VAT apportionment dialog driven by keys: the settings file fills it, PgDn saves what was
// typed and runs the apportionment, whose month pages go to the preview; a refused request
// warns and puts the focus on its field; the journal and accounts are locked once the year has
// apportionment vouchers; a run whose reading another desk changed before its write is told and
// made again. With MV_SHOT_DIR set, pictures of the dialog and of a derivation page
// are written there for looking at them.
#include "periodend/vatapportionmentdialog.h"
#include "periodend/vatapportionmentformparts.h"
#include "periodend/vatapportionmentrun.h"

#include "controls/dateedit.h"
#include "monthvouchers.h"
#include "printing/fontmap.h"
#include "printing/pagerenderer.h"
#include "showactive.h"
#include "specialvatforms.h"

#include <QLabel>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QtTest>

using namespace periodend;

class TestVatApportionmentDialog : public QObject {
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<VoucherFixture>(); QVERIFY(f->opened); }
    void cleanup() { f.reset(); }

    void runsFromKeys();
    void refusedRequestFocusesField();
    void changedOnAnotherDeskRunsAgain();

private:
    std::unique_ptr<VoucherFixture> f;
};

void TestVatApportionmentDialog::runsFromKeys()
{
    QVERIFY(storeVoucher(*f, {"VE", "B1", QDate(2025, 1, 15), {postingLine("3811", "911", 87659), postingLine("3811", "912", 12341)}}));
    QVERIFY(storeVoucher(*f, {"SZ", "S1", QDate(2025, 1, 20), {postingLine("4661", "454", 1000)}}));
    TApportionSettings stored;
    stored.Journal = QStringLiteral("VE");
    stored.CostVatAccount = QStringLiteral("4661");
    stored.InvestmentVatAccount = QStringLiteral("4662");
    stored.StockAccount = QStringLiteral("1291");
    QVERIFY(SaveApportionSettings(f->gear.CompanyPath(), TDataChange::PostingRun, stored));

    TAFAAranyositoDlg dialog;
    QCOMPARE(dialog.AFA_Koltseg_View->text(), QStringLiteral("4661"));
    QCOMPARE(dialog.BizonylatSzamView->text(), QStringLiteral("AFAAR_"));
    QCOMPARE(dialog.NaploNevView->text(), QStringLiteral("Vegyes"));
    dialog.DatumTolView->SetAsDate(QDate(2025, 1, 1));
    dialog.DatumIgView->SetAsDate(QDate(2025, 2, 28));
    QVERIFY(showActive(dialog));
    TypeInto(dialog.Bevetel_AFA_View, QStringLiteral("911,91a1"));   // letters do not get in
    QCOMPARE(dialog.Bevetel_AFA_View->text(), QStringLiteral("911"));
    TypeInto(dialog.Bevetel_Mentes_View, QStringLiteral("912"));
    TypeInto(dialog.AFA_Raforditas_View, QStringLiteral("8691"));

    TApportionRunResult shown;
    dialog.ShowPages = [&](const TApportionRunResult &run) { shown = run; };
    QTest::keyClick(dialog.AFA_Raforditas_View, Qt::Key_PageDown);
    QVERIFY2(shown.Posted, qPrintable(f->seam.messages.isEmpty() ? QString() : f->seam.messages.last().text));
    QCOMPARE(shown.FirstMonth, 1);
    QCOMPARE(shown.LastMonth, 2);
    QCOMPARE(LoadStoredVoucher(*f, 2025, QStringLiteral("VE"), QStringLiteral("AFAAR_01")).lines.value(0).FORINTOSSZ, Money::fromInt(123));
    // What was typed is kept for the next time.
    const TApportionSettings saved = LoadApportionSettings(f->gear.CompanyPath());
    QCOMPARE(saved.TaxableAccounts, QStringLiteral("911"));
    QCOMPARE(saved.ExpenseAccount, QStringLiteral("8691"));
    // The year now has apportionment vouchers: the accounts they were made with stay.
    QVERIFY(!dialog.AFA_Raforditas_View->isEnabled());
    QVERIFY(!dialog.NaploJelView->isEnabled());
    QVERIFY(dialog.Bevetel_AFA_View->isEnabled());
    const QStringList page = ApportionDerivationPage(shown, 2, {QStringLiteral("Teszt Kereskedelmi Kft."), QStringLiteral("12345678213"),
                                                                QStringLiteral("2025. 03. 01.")});
    // Every settings label of the page ends well before its value at x 800, measured in the
    // page's Arial 10 ("Megosztandó beruházások ÁFA-ja számla:" once ran into its value at 700).
    QFont arial(MappedFontFamily(QStringLiteral("Arial")));
    arial.setPixelSize(FontUnitsOfPoints(10));
    const QFontMetricsF metrics(arial);
    int labels = 0;
    for (const QString &line : page) {
        const QStringList parts = line.split(u';');
        const int y = parts.value(1).trimmed().toInt();
        if (!line.startsWith(QStringLiteral("text=  40;")) || y < 400 || y > 650) continue;
        ++labels;
        QVERIFY2(40 + metrics.horizontalAdvance(parts.mid(3).join(u';')) < 800 - 20, qPrintable(line));
        QVERIFY(page.value(page.indexOf(line) + 1).startsWith(QStringLiteral("text= 800;%1;Left;").arg(y, 4)));
    }
    QCOMPARE(labels, 6);
    SaveFormAndPagePictures(dialog, page, QStringLiteral("vatapportionment"));
}

void TestVatApportionmentDialog::refusedRequestFocusesField()
{
    TAFAAranyositoDlg dialog;
    dialog.DatumTolView->SetAsDate(QDate(2025, 1, 1));
    dialog.DatumIgView->SetAsDate(QDate(2025, 3, 31));
    QVERIFY(showActive(dialog));
    TypeInto(dialog.AFA_Koltseg_View, QStringLiteral("466"));
    TypeInto(dialog.AFA_Beruhazas_View, QStringLiteral("466"));
    bool shown = false;
    dialog.ShowPages = [&](const TApportionRunResult &) { shown = true; };
    QTest::keyClick(dialog.AFA_Beruhazas_View, Qt::Key_PageDown);
    QVERIFY(!shown);
    QCOMPARE(f->seam.messages.size(), 1);
    QVERIFY(f->seam.messages[0].text.contains(QStringLiteral("nem lehet azonos")));
    QCOMPARE(QApplication::focusWidget(), dialog.AFA_Beruhazas_View);
    QCOMPARE(f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=11")), 0);
}

// The form's PgDn as it runs the computation: the first run is overtaken by another desk (the
// exempt revenue voucher deleted between its reading and its write) and stores nothing; the
// user is told which voucher changed, and the run is made again at once from the books as they
// are. January then has taxable revenue alone: ratio 1, nothing non-deductible, no voucher.
void TestVatApportionmentDialog::changedOnAnotherDeskRunsAgain()
{
    QVERIFY(storeVoucher(*f, {"VE", "B1", QDate(2025, 1, 15), {postingLine("3811", "911", 87659)}}));
    QVERIFY(storeVoucher(*f, {"VE", "B2", QDate(2025, 1, 16), {postingLine("3811", "912", 12341)}}));
    QVERIFY(storeVoucher(*f, {"SZ", "S1", QDate(2025, 1, 20), {postingLine("4661", "454", 1000)}}));
    TApportionRequest request{QDate(2025, 1, 1), QDate(2025, 1, 31), {}};
    request.Settings.TaxableAccounts = QStringLiteral("911");
    request.Settings.ExemptAccounts = QStringLiteral("912");
    request.Settings.CostVatAccount = QStringLiteral("4661");
    request.Settings.InvestmentVatAccount = QStringLiteral("4662");
    request.Settings.ExpenseAccount = QStringLiteral("8691");
    request.Settings.StockAccount = QStringLiteral("1291");
    OtherUser other(f->root);
    int runs = 0;
    TApportionRunResult shown;
    QDialog form;
    const bool posted = RunSpecialVatAndShow<TApportionRunResult>(
        &form, {.Run = [&] {
                    if (++runs > 1) return RunApportionment(request);
                    TApportionRunResult overtaken = PrepareApportionment(request);
                    for (const char *table : {"BizonylatTetelek", "BizonylatFej"})
                        other.db.exec(QStringLiteral("DELETE FROM main.%1 WHERE EV=2025 AND NAPLOJEL='VE' AND BIZONYSZAM='B2'")
                                          .arg(QLatin1String(table)));
                    StoreApportionment(overtaken);
                    return overtaken;
                },
                .ShowPages = [&](const TApportionRunResult &run) { shown = run; }});
    QVERIFY(posted);
    QCOMPARE(runs, 2);
    QCOMPARE(f->seam.messages.size(), 1);
    QVERIFY2(f->seam.messages[0].text.contains(QStringLiteral("másik munkahelyen megváltozott: 2025|VE|B2")),
             qPrintable(f->seam.messages[0].text));
    QVERIFY(shown.Posted);
    QCOMPARE(shown.Figures.Months[0].Ratio, Money::fromInt(1));
    QCOMPARE(f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=11")), 0);
}

QTEST_MAIN(TestVatApportionmentDialog)
#include "tst_vatapportionmentdialog.moc"
