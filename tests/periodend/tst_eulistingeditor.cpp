// The EU listing editor driven by keys: F9 rounding of the thousands column, a thousands value
// typed over, Esc closing only an open cell editor, F5 restoring after a question, F2 listing
// the vouchers behind a row, PgDn handing the edited rows back.
#include "controls/variantgrid.h"
#include "periodend/eulistingeditor.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"

#include "modaldialog.h"
#include "showactive.h"
#include "testdataroot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace periodend;

namespace {

TEuReturnRow row(const QString &partner, qint64 amount, const QString &codes = QStringLiteral("02"))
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
    l.Vouchers << voucher("A1", "V-1", "02") << voucher("A1", "V-2", "02") << voucher("A1", "V-3", "68")
               << voucher("B2", "V-4", "02");
    return l;
}

QString cellText(TVariantGrid *g, int col, int row) { return g->CellDisplay(col, row).text; }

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
};

QTEST_MAIN(TestEuListingEditor)
#include "tst_eulistingeditor.moc"
