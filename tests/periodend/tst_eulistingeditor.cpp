// The EU listing editor driven by keys: F9 rounding of the thousands column, a thousands value
// typed over, Esc closing only an open cell editor, F5 restoring after a question, F2 listing
// the vouchers behind a row, PgDn handing the edited rows back.
#include "controls/dateedit.h"
#include "controls/variantgrid.h"
#include "data/cegadatok.h"
#include "periodend/eulistingeditor.h"
#include "periodend/eulistingparamsform.h"
#include "periodend/eulistingrun.h"
#include "periodend/vatreturns.h"
#include "printing/previewform.h"
#include "shell/progress.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"

#include "modaldialog.h"
#include "vatfixture.h"
#include "showactive.h"
#include "testdataroot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace periodend;

namespace {

TEuReturnRow row(const QString &partner, qint64 amount, const QString &codes = QStringLiteral("01"))
{
    TEuReturnRow r;
    r.PARTNER = partner;
    r.NEV = partner + QStringLiteral(" GmbH");
    r.EUADOSZAM = QStringLiteral("ATU") + partner;
    r.AFASOR = codes;
    r.OSSZEG = Money::fromInt(amount);
    r.EZEROSSZEG = ThousandsHalfEven(r.OSSZEG);
    return r;
}

TEuVoucherRow voucher(const QString &partner, const QString &number, const QString &codes)
{
    TEuVoucherRow v;
    v.PARTNER = partner;
    v.AFASOR = codes;
    v.EV = 2004;
    v.NAPLOJEL = QStringLiteral("V");
    v.BIZONYLATSZAM = number;
    v.EBIZONYLATSZAM = QStringLiteral("E-") + number;
    v.TELJESITES = QDate(2004, 5, 3);
    v.AFADATUM = QDate(2004, 5, 4);
    v.MEGJEGYZES = QStringLiteral("szállítás");
    v.OSSZEG = Money::fromInt(1400);
    return v;
}

// Three rows of 1 400 Ft: thousands 1 + 1 + 1 against the rounded total 4 (4 200 Ft).
TEuListing threeRows()
{
    TEuListing l;
    l.Which = EuSales;
    l.Rows << row("A1", 1400) << row("B2", 1400) << row("C3", 1400, "68");
    l.Vouchers << voucher("A1", "V-1", "01") << voucher("A1", "V-2", "01") << voucher("A1", "V-3", "68")
               << voucher("B2", "V-4", "01");
    return l;
}

QString cellText(TVariantGrid *g, int col, int row) { return g->CellDisplay(col, row).text; }

// The fixture year with the Austrian customer's supply of 1 400 Ft in the first quarter (return
// row 01) beside the Czech customer's 25 000 Ft.
bool storeEuSale(VoucherFixture &f)
{
    return vatfixture::store(f)
        && f.db().exec(QStringLiteral("UPDATE main.BizonylatAFAK SET NETTO=14000000 "
                                      "WHERE NAPLOJEL='V' AND BIZONYSZAM IN ('V0003')"));
}

// The row file of the fixture's data root with an intermediary-trade row for the sales
// listing, as a year whose rules name one gives it.
bool addIntermediarySalesRow(VoucherFixture &f)
{
    QFile file(f.root.filePath(QStringLiteral("Dat000K/AFABevallasok.txt")));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray text = file.readAll();
    file.close();
    text.replace("\tEU0460:01\r\n", "\tEU0460:01\r\n\tEU0460K:68\r\n");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(text) == text.size();
}

} // namespace

class TestEuListingEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<AppContextScope> scope;
    std::unique_ptr<mv::ScriptedInteraction> seam;

private slots:
    void init()
    {
        root = std::make_unique<TestDataRoot>();
        scope = std::make_unique<AppContextScope>(root->path());
        seam = std::make_unique<mv::ScriptedInteraction>();
        UserRightsLevel() = 2;
    }
    void cleanup()
    {
        seam.reset();
        scope.reset();
        root.reset();
    }

    void roundThenAccept()
    {
        TEuListing listing = threeRows();
        TBevallas0460Form form;
        form.Setup(&listing);
        QVERIFY(showActive(form));
        QCOMPARE(form.windowTitle(), QStringLiteral("0460 - Közösségi termékértékesítések"));
        QCOMPARE(cellText(form.ListGrid, 2, 1), QStringLiteral("AT"));
        QCOMPARE(cellText(form.ListGrid, 3, 1), QStringLiteral("UA1"));
        QCOMPARE(cellText(form.TotalGrid, 4, 1), QStringLiteral("4 ezer"));
        QCOMPARE(cellText(form.TotalGrid, 5, 1), QStringLiteral("3 ezer"));
        // Both totals columns stand right-aligned like the amounts, their texts included.
        for (int col : {4, 5})
            for (int row : {0, 1}) QVERIFY(form.TotalGrid->CellDisplay(col, row).alignment & Qt::AlignRight);

        QTest::keyClick(&form, Qt::Key_F9);
        QCOMPARE(form.Logic().Rows()[0].EZEROSSZEG, Money::fromInt(2));
        QCOMPARE(form.Logic().Rows()[1].EZEROSSZEG, Money::fromInt(1));
        QCOMPARE(cellText(form.TotalGrid, 5, 1), QStringLiteral("4 ezer"));
        // The listing itself changes only on PgDn.
        QCOMPARE(listing.Rows[0].EZEROSSZEG, Money::fromInt(1));
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(listing.Rows[0].EZEROSSZEG, Money::fromInt(2));
        QCOMPARE(EuTotalThousands(listing.Rows), Money::fromInt(4));
    }

    // A value typed into row 2 changes the second row and the totals at once; Enter moves down.
    // Esc in an open cell editor only closes it; the next Esc leaves without handing rows back.
    void typeThousandsAndLeave()
    {
        TEuListing listing = threeRows();
        TBevallas0460Form form;
        form.Setup(&listing);
        QVERIFY(showActive(form));
        form.ListGrid->setFocus();
        form.ListGrid->SetCurrentCell(5, 2);
        QTest::keyClicks(form.ListGrid, QStringLiteral("7"));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(form.Logic().Rows()[1].EZEROSSZEG, Money::fromInt(7));
        QCOMPARE(cellText(form.TotalGrid, 5, 1), QStringLiteral("9 ezer"));
        QCOMPARE(form.ListGrid->Row(), 3);

        // A text that is no number keeps the value.
        QTest::keyClicks(form.ListGrid, QStringLiteral("x"));
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("x"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(form.Logic().Rows()[2].EZEROSSZEG, Money::fromInt(1));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(listing.Rows[1].EZEROSSZEG, Money::fromInt(1));
    }

    // F5 asks first: "No" keeps the edits, "Yes" brings back the figures the editor opened with.
    void restoreAsksFirst()
    {
        TEuListing listing = threeRows();
        TBevallas0460Form form;
        form.Setup(&listing);
        QVERIFY(showActive(form));
        QTest::keyClick(&form, Qt::Key_F9);
        seam->messageAnswers << 7 << 6;
        QTest::keyClick(&form, Qt::Key_F5);
        QCOMPARE(seam->messages.size(), 1);
        QCOMPARE(seam->messages[0].text, QStringLiteral("Valóban visszaállítja a bevallás kiinduló adatait?"));
        QCOMPARE(form.Logic().Rows()[0].EZEROSSZEG, Money::fromInt(2));
        QTest::keyClick(&form, Qt::Key_F5);
        QCOMPARE(form.Logic().Rows(), listing.Rows);
        QCOMPARE(cellText(form.TotalGrid, 5, 1), QStringLiteral("3 ezer"));
    }

    // F2 lists the vouchers of the current row's partner that share a code with it.
    void vouchersBehindRow()
    {
        TEuListing listing = threeRows();
        TBevallas0460Form form;
        form.Setup(&listing);
        QVERIFY(showActive(form));
        QStringList numbers;
        QString remark;
        form.OnVouchersDialog = [&](QDialog *d) {
            auto *vouchers = static_cast<TBevallasBizonylatokForm *>(d);
            QCOMPARE(vouchers->windowTitle(), QStringLiteral("Bizonylatok"));
            QVERIFY(vouchers->OpenButton->isEnabled());
            for (int r = 1; r < vouchers->Grid->RowCount(); ++r) numbers << vouchers->Grid->GetCell(2, r).toString();
            remark = vouchers->Grid->GetCell(6, 1).toString();
        };
        ModalAnswer answer = rejectModal<TBevallasBizonylatokForm>();
        QTest::keyClick(&form, Qt::Key_F2);
        QCOMPARE(numbers, (QStringList{"V-1", "V-2"}));
        QCOMPARE(remark, QStringLiteral("szállítás"));
    }

    // The launcher returns whether the listing was accepted.
    void launcher()
    {
        TEuListing listing = threeRows();
        {
            ModalAnswer answer = answerModal<TBevallas0460Form>([](TBevallas0460Form *f) { f->RoundButton->click(); f->AcceptButton->click(); });
            QVERIFY(EditEuListing(listing));
        }
        QCOMPARE(listing.Rows[0].EZEROSSZEG, Money::fromInt(2));
        ModalAnswer answer = rejectModal<TBevallas0460Form>();
        QVERIFY(!EditEuListing(listing));
    }

    // The parameter dialog refuses a period before May 2004 with the focus on its first date,
    // and fills the record from a sound one; the folder only with the transfer box ticked.
    void parameterDialog()
    {
        TAFAListaParameter p;
        p.ATADASUTVONAL = QStringLiteral("untouched");
        TAFAKimutatForm form(reports::KindEuPurchases, p, 1, true, QStringLiteral("12345678-2-42"), QDate(2026, 8, 3));
        QVERIFY(showActive(form));
        QCOMPARE(form.windowTitle(), QStringLiteral("0461 - Közösségi termékbeszerzések"));
        QCOMPARE(form.DatumTol->AsDate(), QDate(2026, 7, 1));
        QCOMPARE(form.DatumIg->AsDate(), QDate(2026, 9, 30));
        QVERIFY(form.AtadasCB->text().endsWith(QStringLiteral("[0461_12345678-2-42.imp]")));
        QVERIFY(!form.AtadasCB->isChecked());   // no folder chosen yet
        QVERIFY(!form.UtvonalEdit->isEnabled());

        form.DatumTol->SetAsDate(QDate(2004, 4, 1));
        form.DatumIg->SetAsDate(QDate(2004, 6, 30));
        form.DatumIg->setFocus();
        QTest::keyClick(&form, Qt::Key_PageDown);
        QVERIFY(form.isVisible());
        QCOMPARE(seam->messages.last().text, QStringLiteral("A megadott időszakról nem készíthet kimutatást!"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.DatumTol));
        QCOMPARE(p.ATADASUTVONAL, QStringLiteral("untouched"));

        form.DatumTol->SetAsDate(QDate(2026, 4, 1));
        form.DatumIg->SetAsDate(QDate(2026, 6, 30));
        form.AfaDatumRB->setChecked(true);
        form.TeljesitesSorrendRB->setChecked(true);
        form.MegjegyzesCB->setChecked(true);
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(p.ISZAK_TOL, QDate(2026, 4, 1));
        QCOMPARE(p.ISZAK_IG, QDate(2026, 6, 30));
        QCOMPARE(p.EV, 2026);
        QCOMPARE(p.ISZAKTIP, 1);
        QCOMPARE(p.SORREND, 2);
        QVERIFY(p.MEGJEGYZ);
        QVERIFY(p.ATADASUTVONAL.isEmpty());
    }

    // The folder of the last transfer comes from the program settings: the box starts ticked
    // with it, and a new folder typed is kept there for the next listing.
    void submissionFolderFromSettings()
    {
        QVERIFY(SetEuSubmissionFolder(QStringLiteral("/srv/abev")));
        TAFAListaParameter p;
        TAFAKimutatForm form(reports::KindEuSales, p, 0, true, QStringLiteral("1"), QDate(2025, 5, 5));
        QVERIFY(showActive(form));
        QVERIFY(form.AtadasCB->isChecked());
        QCOMPARE(form.UtvonalEdit->text(), QStringLiteral("/srv/abev"));
        form.UtvonalEdit->setText(QStringLiteral("/srv/abev2025"));
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(p.ATADASUTVONAL, QStringLiteral("/srv/abev2025"));
        QCOMPARE(p.ISZAK_TOL, QDate(2025, 4, 1));
        QCOMPARE(EuSubmissionFolder(), QStringLiteral("/srv/abev2025"));
    }

    // A whole run on the fixture quarter: the editor accepted after F9, the submission file in
    // the chosen folder, the preview shown, the listing saved and registered; then its reprint,
    // and a damaged saved file that only warns.
    void runAndReprint()
    {
        cleanup();
        VoucherFixture f;
        QVERIFY(f.opened);
        UserRightsLevel() = 2;
        // The Czech customer's 25 000 Ft, the Austrian one's sale of 1 400 Ft and an
        // intermediary sale of 1 400 Ft to it: thousands 25 + 1 + 1 against the rounded total
        // 28 (27 800 Ft); the Czech row is a whole 25 000, so F9 raises the Austrian ordinary
        // row to 2.
        QVERIFY(storeEuSale(f));
        QVERIFY(addIntermediarySalesRow(f));
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatAFAK SET AFABEVSOR1='68', NETTO=14000000 "
                                           "WHERE NAPLOJEL='SZ' AND BIZONYSZAM='SZ0002'")));
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatTetelek SET PARTNER='EUVEVO', TELEPHELY=0 "
                                           "WHERE NAPLOJEL='SZ' AND BIZONYSZAM='SZ0002'")));
        QVERIFY(QFile::copy(QStringLiteral(MV_FIXTURES_DIR "/AbevAtad.ini"), f.root.filePath("Dat000K/AbevAtad.ini")));
        CompanyData().AdoSzam = QStringLiteral("12345678-2-42");
        CompanyData().EUAdoSzam = QStringLiteral("HU12345678");
        QTemporaryDir out;

        TListaData data;
        reports::PrepareListData(data, reports::KindEuSales, CompanyData());
        data.AFALista = vatfixture::quarter();
        data.AFALista.ATADASUTVONAL = out.path();
        {
            ModalAnswer editor = answerModal<TBevallas0460Form>([](TBevallas0460Form *e) {
                QCOMPARE(e->Logic().Rows().size(), 3);
                e->RoundButton->click();
                e->AcceptButton->click();
            });
            ModalAnswer preview = rejectModal<TPreviewForm>();
            RunEuListing(data, nullptr);
        }
        const QByteArray imp = [&] {
            QFile file(out.filePath(QStringLiteral("0460_12345678-2-42.imp")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(imp.contains("0460B01A[1]=CZ\r\n0460B01B[1]=12345678\r\n0460B01C[1]=25\r\n"));
        QVERIFY(imp.contains("0460B02A[1]=AT\r\n0460B02B[1]=U12345678\r\n0460B02C[1]=2\r\n"));
        QVERIFY(imp.contains("0460B03C[1]=1\r\n0460B03D[1]=X\r\n"));
        QCOMPARE(f.count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), 1);
        const QString saved = FinishedVatListPath(QStringLiteral("Bevallas0460_250101_250331.xml"));
        QVERIFY(QFileInfo::exists(saved));

        {
            ModalAnswer preview = rejectModal<TPreviewForm>();
            PrintSavedEuReturn(saved, reports::KindEuSales, nullptr);
        }
        QFile damaged(saved);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("<?xml version=\"1.0\"?>\r\n<Bevallas>");
        damaged.close();
        const int before = f.seam.messages.size();
        PrintSavedEuReturn(saved, reports::KindEuSales, nullptr);
        QCOMPARE(f.seam.messages.size(), before + 1);
        QVERIFY(f.seam.messages.last().text.startsWith(QStringLiteral("Az adatokat tartalmazó állomány hiányzik")));
    }

    // Esc in the progress window while the accepted listing prints: no preview, and neither
    // the listing file nor its register row is written.
    void escWhilePrintingSavesNothing()
    {
        cleanup();
        VoucherFixture f;
        QVERIFY(f.opened);
        UserRightsLevel() = 2;
        QVERIFY(storeEuSale(f));
        TListaData data;
        reports::PrepareListData(data, reports::KindEuSales, CompanyData());
        data.AFALista = vatfixture::quarter();
        QTimer esc;
        esc.setInterval(0);
        bool pressed = false;
        QObject::connect(&esc, &QTimer::timeout, [&] {
            TProgressForm *p = ProgressForm();
            if (!p || !p->isVisible()) return;
            p->keyPressed(Qt::Key_Escape);
            pressed = true;
            esc.stop();
        });
        {
            ModalAnswer editor = answerModal<TBevallas0460Form>([&](TBevallas0460Form *e) {
                esc.start();
                e->AcceptButton->click();
            });
            RunEuListing(data, nullptr);
        }
        QVERIFY(pressed);
        QVERIFY(!ProgressForm() || !ProgressForm()->isVisible());
        QCOMPARE(f.count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), 0);
        QVERIFY(!QFileInfo::exists(FinishedVatListPath(QStringLiteral("Bevallas0460_250101_250331.xml"))));
    }
};

QTEST_MAIN(TestEuListingEditor)
#include "tst_eulistingeditor.moc"
