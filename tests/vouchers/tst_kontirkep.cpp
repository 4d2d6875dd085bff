// The single-line posting panel driven by keys through a small host: the proposal asked on
// every row entry until one is made (never for a voucher with used lines), the remaining net
// amount offered below a line with an account, the line check's message and focus, account
// fields that take digits only, the panel keys that reach the host and the currency sub-dialog.
#include "controls/maskededit.h"
#include "showactive.h"
#include "voucherfixture.h"
#include "modaldialog.h"
#include "vouchers/kontirkep.h"
#include "vouchers/subviewdlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

struct Host : QWidget, TKontirKepHost {
    TKontirBuffer buffer;
    TKontirKep_A *panel = nullptr;
    int proposals = 0;
    bool proposeNow = false;   // the next proposal places a line
    Money remaining;
    int stores = 0, vatFrames = 0, currencySwitches = 0;
    QString currency = QStringLiteral("HUF");   // a foreign one has no rate here

    void build(int mode)
    {
        auto *layout = new QVBoxLayout(this);
        panel = new TKontirKep_A(this, &buffer, mode, this);
        layout->addWidget(panel);
        panel->InitView();
    }
    int VoucherYear() const override { return 2004; }
    TNaploRecord JournalRecord() const override
    {
        TNaploRecord j;
        j.NAPLOJEL = QStringLiteral("P");
        return j;
    }
    TDevizaRecord CurrencyRecord() const override
    {
        TDevizaRecord r;
        r.DEVIZANEM = currency;
        r.MENNYISEG = 1;
        if (currency != u"HUF") r.VETELI = r.ELADASI = r.MNB = r.ERTEKELESI = Money();
        return r;
    }
    QDate VoucherDate() const override { return QDate(2004, 6, 10); }
    bool ProposePostings() override
    {
        ++proposals;
        if (!proposeNow) return true;
        buffer.Put(0, postingLine("3811", "911", 1000));
        return false;
    }
    Money RemainingNetAmount() const override { return remaining; }
    QString DefaultLineText() const override { return QStringLiteral("Kassza"); }
    void StoreVoucher() override { ++stores; }
    void FocusVatFrame() override { ++vatFrames; }
    void SwitchToCurrencyView() override
    {
        ++currencySwitches;
        panel->SetCurrencyView(true);
    }
};

} // namespace

class TestKontirKep : public QObject {
    Q_OBJECT
private slots:
    void proposalAskedUntilMade()
    {
        VoucherFixture f;
        Host host;
        host.build(2);
        QVERIFY(showActive(host));
        TKontirKep_A *p = host.panel;
        p->Rows[0].Osszeg->setFocus();
        QCOMPARE(host.proposals, 1);
        QTest::keyClick(p->Rows[0].Osszeg, Qt::Key_Return);   // into the debit field: asked again
        QCOMPARE(host.proposals, 2);
        host.proposeNow = true;
        QTest::keyClick(p->Rows[0].Tartozik, Qt::Key_Return);
        QCOMPARE(host.proposals, 3);
        QCOMPARE(p->Rows[0].Osszeg->GetAsCurrency(), Money::fromInt(1000));
        QTest::keyClick(p->Rows[0].Kovetel, Qt::Key_Return);
        QCOMPARE(host.proposals, 3);   // once made, never asked again
    }

    void usedLinesAskForNoProposal()
    {
        VoucherFixture f;
        Host host;
        host.buffer.Add(postingLine("3811", "911", 500));
        host.build(1);
        QVERIFY(showActive(host));
        host.panel->Rows[1].Osszeg->setFocus();
        QCOMPARE(host.proposals, 0);
    }

    // Down onto a blank line below a line with an account offers the remaining net amount, and
    // a line with an account and amount takes the host's text when its account field is left.
    void remainingNetOfferedBelowAnAccount()
    {
        VoucherFixture f;
        Host host;
        host.buffer.Add(postingLine("", "", 0));
        host.build(1);
        host.remaining = Money::fromInt(300);
        QVERIFY(showActive(host));
        TKontirKep_A *p = host.panel;
        p->Rows[0].Osszeg->setFocus();
        QTest::keyClicks(p->Rows[0].Osszeg, QStringLiteral("700"));
        QTest::keyClick(p->Rows[0].Osszeg, Qt::Key_Return);
        QTest::keyClicks(p->Rows[0].Tartozik, QStringLiteral("38a11"));   // the letter is dropped
        QCOMPARE(p->Rows[0].Tartozik->text(), QStringLiteral("3811"));
        QVERIFY(p->SzamlaNevView->text().startsWith(QStringLiteral("3811  ")));
        QTest::keyClick(p->Rows[0].Tartozik, Qt::Key_Return);
        QCOMPARE(p->Rows[0].Szoveg->text(), QStringLiteral("Kassza"));
        QTest::keyClick(p->Rows[0].Kovetel, Qt::Key_Down);
        QVERIFY(p->Rows[1].Osszeg->hasFocus());
        QCOMPARE(p->Rows[1].Osszeg->GetAsCurrency(), Money::fromInt(300));
        QCOMPARE(host.buffer.Get(0).FORINTOSSZ, Money::fromInt(700));
    }

    // The check before a store: a line with accounts and text but no amount goes silently; a
    // currency line whose forint amount found no rate is refused (9102) with its amount focused,
    // never stored at a made-up rate.
    void lineCheck()
    {
        VoucherFixture f;
        Host host;
        host.currency = QStringLiteral("EUR");
        TBizonylatTetelRecord empty = postingLine("3811", "911", 0);
        empty.SZOVEG = QStringLiteral("elhagyott");
        host.buffer.Add(empty);
        host.buffer.Add(postingLine("3811", "911", 0, QStringLiteral("EUR"), 10));
        host.build(1);
        QVERIFY(showActive(host));
        QVERIFY(host.panel->CheckLines(false));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9102});
        QVERIFY(host.panel->Rows[1].Osszeg->hasFocus());
        QVERIFY(host.buffer.Get(0).TARTOZIK.isEmpty());
        QVERIFY(host.buffer.Get(0).SZOVEG.isEmpty());
    }

    // PgDn stores through the host, PgUp goes to the VAT panel; Ctrl+Ins puts a copy without
    // amounts above a used line, Ctrl+Del empties a line.
    void panelKeys()
    {
        VoucherFixture f;
        Host host;
        host.buffer.Add(postingLine("3811", "911", 500));
        host.build(1);
        QVERIFY(showActive(host));
        TKontirKep_A *p = host.panel;
        p->Rows[0].Osszeg->setFocus();
        QTest::keyClick(p->Rows[0].Osszeg, Qt::Key_PageDown);
        QCOMPARE(host.stores, 1);
        QTest::keyClick(p->Rows[0].Osszeg, Qt::Key_PageUp);
        QCOMPARE(host.vatFrames, 1);
        p->Rows[0].Osszeg->setFocus();
        QTest::keyClick(p->Rows[0].Osszeg, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(host.buffer.Get(0).TARTOZIK, QStringLiteral("3811"));
        QCOMPARE(host.buffer.Get(0).FORINTOSSZ, Money());
        QCOMPARE(host.buffer.Get(1).FORINTOSSZ, Money::fromInt(500));
        p->Rows[1].Osszeg->setFocus();
        QTest::keyClick(p->Rows[1].Osszeg, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(host.buffer.Get(1).TARTOZIK.isEmpty());
        QCOMPARE(host.buffer.Get(1).FORINTOSSZ, Money());
    }

    // F2 in an amount switches the dialog to the currency view and edits the line's original
    // and journal currency amounts in the sub-dialog; its OK puts them into the line.
    void currencySubDialogOnF2()
    {
        VoucherFixture f;
        Host host;
        host.buffer.Add(postingLine("3811", "911", 500));
        host.build(1);
        QVERIFY(showActive(host));
        TKontirKep_A *p = host.panel;
        p->Rows[0].Osszeg->setFocus();
        ModalAnswer answer = answerModal<TFrame_SubViewDlg>([](TFrame_SubViewDlg *d) {
            d->EredetiOsszegView->SetAsCurrency(Money::fromInt(2));
            d->EredetiDevizaNemView->setText(QStringLiteral("EUR"));
            d->AC_StoreExecute();
        });
        QTest::keyClick(p->Rows[0].Osszeg, Qt::Key_F2);
        QVERIFY(answer.seen());
        QCOMPARE(host.currencySwitches, 1);
        QVERIFY(p->CurrencyView());
        const TBizonylatTetelRecord l = host.buffer.Get(0);
        QCOMPARE(l.DEVIZAOSZ2, Money::fromInt(2));
        QCOMPARE(l.DEVIZANEM2, QStringLiteral("EUR"));
        QCOMPARE(l.DEVIZAOSSZ, Money::fromInt(500));
        QVERIFY(activate(&host));
        QVERIFY(p->Rows[0].Osszeg->hasFocus());
    }
};

QTEST_MAIN(TestKontirKep)
#include "tst_kontirkep.moc"
