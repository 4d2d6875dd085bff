// The two-line item panels without their dialogs, driven by keys through a small host: an item
// typed into its posting line with the bank side from the journal, the key filters, line
// insert and clear, the currency sub-dialog on F2, the line check's focus on the faulty field
// (scrolling to it), the unknown partner, the compensation's running balance, view mode.
#include "../masterdata/registerfixture.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "voucherfixture.h"
#include "storedvoucher.h"
#include "vouchers/bizonylatbdlg.h"
#include "vouchers/kontirframe.h"
#include "vouchers/subviewdlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace vouchers;

namespace {

struct Host : TKontirFrameDialogHost {
    TNaploRecord journal;
    TDevizaRecord rate;
    QDate date = QDate(2004, 4, 15);
    Money opening, closing, difference;
    QString balanceText;
    int previousPanel = 0, stores = 0;
    TKontirFrame *frame = nullptr;

    int VoucherYear() const override { return 2004; }
    TNaploRecord JournalRecord() const override { return journal; }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    QDate VoucherDate() const override { return date; }
    Money OpeningBalance() const override { return opening; }
    Money ClosingBalance() const override { return closing; }
    void SwitchToCurrencyView() override { frame->SetCurrencyView(!frame->CurrencyView()); }
    void DefaultLineAccounts(int line) override
    {
        TBizonylatTetelRecord l = frame->Logic().Buffer().Get(line);
        TKontirItemLogic::DefaultLineAccounts(l, journal);
        frame->Logic().Buffer().Put(line, l);
    }
    void FocusPreviousPanel() override { ++previousPanel; }
    void StoreVoucher() override { ++stores; }
    void BalanceChanged(Money d, const QString &text) override
    {
        difference = d;
        balanceText = text;
    }
};

// A window holding one panel over a buffer.
struct Panel {
    Host host;
    TKontirBuffer buffer;
    QWidget window;
    TKontirFrame *frame = nullptr;

    Panel(ItemFrameKind kind, const QString &journalCode, int mode, const QList<TBizonylatTetelRecord> &lines = {})
    {
        ReadJournalRecord(2004, journalCode, host.journal);
        for (const TBizonylatTetelRecord &l : lines) buffer.Add(l);
        if (kind == ItemFrameKind::Bank) frame = new TFrame_Kontir_Bank(&host, &buffer, mode, host.journal.DEVIZANEM, &window);
        else if (kind == ItemFrameKind::Compensation)
            frame = new TFrame_Kontir_Kompenz(&host, &buffer, mode, host.journal.DEVIZANEM, &window);
        else frame = new TFrame_Kontir_Vegyes(&host, &buffer, mode, &window);
        host.frame = frame;
        (new QVBoxLayout(&window))->addWidget(frame);
        frame->InitView();
    }
    bool show()
    {
        if (!showActive(window)) return false;
        frame->FocusFirstField();
        return true;
    }
    const TKontirFrame::Item &item(int row) const { return frame->item(row); }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // Enter until the focus is on `target` (at most a whole item).
    static void enterTo(QWidget *target)
    {
        for (int i = 0; i < 16 && focused() != target; ++i) press(focused(), Qt::Key_Return);
        QCOMPARE(focused(), target);
    }
};

TBizonylatTetelRecord line(bool incoming, const QString &debit, const QString &credit, qint64 forint)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.IRANY = incoming;
    l.DEVIZAOSSZ = l.DEVIZAOSZ2 = l.FORINTOSSZ;
    return l;
}

} // namespace

class TestKontirFrame : public QObject {
    Q_OBJECT
private slots:
    // A bank item typed by keys: the direction's bank side from the journal, letters dropped
    // from the accounts, the posting line stored when the item is left, the statement's rest.
    void bankItemByKeys()
    {
        VoucherFixture f;
        Panel p(ItemFrameKind::Bank, QStringLiteral("B"), 2);
        p.host.opening = Money::fromInt(1000);
        p.host.closing = Money::fromInt(1500);
        QVERIFY(p.show());
        QCOMPARE(p.buffer.Count(), 4);
        QCOMPARE(Panel::focused(), p.item(1).Irany);
        QCOMPARE(p.item(1).Irany->text(), QStringLiteral("+"));
        typeText(p.item(1).Irany, QStringLiteral("7x-"));   // only the sign is taken
        QCOMPARE(p.item(1).Irany->text(), QStringLiteral("-"));
        typeText(p.item(1).Irany, QStringLiteral("+"));
        press(p.item(1).Irany, Qt::Key_Return);
        // Leaving the direction put the journal's incoming bank side and text on the line.
        QCOMPARE(p.item(1).Tartozik->text(), QStringLiteral("384"));
        QCOMPARE(p.item(1).Szoveg->text(), QStringLiteral("Jóváírás bankszámlán"));
        Panel::enterTo(p.item(1).Osszeg);
        typeText(p.item(1).Osszeg, QStringLiteral("700"));
        Panel::enterTo(p.item(1).Kovetel);
        typeText(p.item(1).Kovetel, QStringLiteral("9a1-1"));
        QCOMPARE(p.item(1).Kovetel->text(), QStringLiteral("911"));
        QVERIFY(p.frame->SzamlaNevView->text().startsWith(QStringLiteral("911  ")));
        Panel::enterTo(p.item(1).PartnerTelep);
        press(p.item(1).PartnerTelep, Qt::Key_Return);   // the last field moves to the next item
        QCOMPARE(Panel::focused(), p.item(2).Irany);

        const TBizonylatTetelRecord l = p.buffer.Get(0);
        QVERIFY(l.IRANY);
        QCOMPARE(l.TARTOZIK, QStringLiteral("384"));
        QCOMPARE(l.KOVETEL, QStringLiteral("911"));
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(700));
        QCOMPARE(l.DEVIZAOSSZ, Money::fromInt(700));
        QCOMPARE(int(l.EV), 2004);
        QCOMPARE(l.NAPLOJEL, QStringLiteral("B"));
        QCOMPARE(p.host.difference, Money::fromInt(-200));

        // A "-" item of 200 leaves nothing of the statement.
        typeText(p.item(2).Irany, QStringLiteral("-"));
        press(p.item(2).Irany, Qt::Key_Return);
        QCOMPARE(p.item(2).Kovetel->text(), QStringLiteral("384"));
        Panel::enterTo(p.item(2).Osszeg);
        typeText(p.item(2).Osszeg, QStringLiteral("200"));
        press(p.item(2).Osszeg, Qt::Key_Up);
        QCOMPARE(Panel::focused(), p.item(2).Bizonylat);
        press(p.item(2).Bizonylat, Qt::Key_Down);   // the next item: the rest is computed again
        QCOMPARE(Panel::focused(), p.item(3).Irany);
        QCOMPARE(p.buffer.Get(1).FORINTOSSZ, Money::fromInt(200));
        QCOMPARE(p.host.difference, Money());
        QVERIFY(f.seam.messages.isEmpty());

        // PgUp and PgDn are the dialog's.
        press(Panel::focused(), Qt::Key_PageUp);
        press(Panel::focused(), Qt::Key_PageDown);
        QCOMPARE(p.host.previousPanel, 1);
        QCOMPARE(p.host.stores, 1);
    }

    // Ins on a blank line inserts nothing; Ctrl+Ins inserts a copy without amounts above a used
    // line and leaves the cursor on the amount of the line it copied; Ctrl+Del clears a line.
    void insertAndClearLines()
    {
        VoucherFixture f;
        Panel p(ItemFrameKind::Bank, QStringLiteral("B"), 1, {line(true, "384", "911", 700), line(false, "529", "384", 200)});
        QVERIFY(p.show());
        press(p.item(1).Irany, Qt::Key_Down);
        press(p.item(2).Irany, Qt::Key_Down);
        QCOMPARE(Panel::focused(), p.item(3).Irany);
        press(p.item(3).Irany, Qt::Key_Insert);
        QCOMPARE(p.buffer.Count(), 4);
        press(p.item(3).Irany, Qt::Key_Up);
        QTest::keyClick(p.item(2).Irany, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(p.buffer.Count(), 5);
        QCOMPARE(p.buffer.Get(1).KOVETEL, QStringLiteral("384"));
        QCOMPARE(p.buffer.Get(1).FORINTOSSZ, Money());
        QCOMPARE(p.buffer.Get(2).FORINTOSSZ, Money::fromInt(200));
        QCOMPARE(Panel::focused(), p.item(3).Osszeg);
        QCOMPARE(p.item(3).Osszeg->GetAsCurrency(), Money::fromInt(200));
        QTest::keyClick(p.item(3).Osszeg, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(p.buffer.Count(), 5);
        QVERIFY(p.buffer.Get(2).KOVETEL.isEmpty());
        QCOMPARE(p.item(3).Osszeg->GetAsCurrency(), Money());
    }

    // F2 in an amount switches to the currency view and opens the sub-dialog on the line's
    // currency data; its values come back into the line. On a forint line the journal's
    // amount is the forint amount (the forint rate being 1): EUR 635.55 at 394.20 is
    // 250,533.81, kept as 250,534 forints when the amount is left, in both views. USD 1,001.00
    // at 300.50 is 300,800.50: half a forint, 300,801 away from zero.
    void currencySubDialog_data()
    {
        QTest::addColumn<qint64>("original");   // ten-thousandths
        QTest::addColumn<QString>("currency");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("journalAmount");
        QTest::addColumn<int>("forint");
        QTest::newRow("euros") << qint64(6355500) << "EUR" << qint64(3942000) << qint64(2505338100) << 250534;
        QTest::newRow("dollars, half a forint") << qint64(10010000) << "USD" << qint64(3005000) << qint64(3008005000) << 300801;
    }
    void currencySubDialog()
    {
        QFETCH(qint64, original); QFETCH(QString, currency); QFETCH(qint64, rate); QFETCH(qint64, journalAmount);
        QFETCH(int, forint);
        VoucherFixture f;
        CompanyData().KulkerValtozat = true;   // the original amount is kept on the line
        Panel p(ItemFrameKind::Bank, QStringLiteral("B"), 1, {line(true, "384", "3111", 0)});
        QVERIFY(p.show());
        press(p.item(1).Irany, Qt::Key_Return);
        Panel::enterTo(p.item(1).Osszeg);
        {
            auto answer = answerModal<TFrame_SubViewDlg>([&](TFrame_SubViewDlg *dlg) {
                QVERIFY(settle(dlg));
                QCOMPARE(dlg->NaploDevizaNemView->text(), QStringLiteral("HUF"));
                dlg->EredetiOsszegView->SetAsCurrency(Money::fromUnits(original));
                dlg->EredetiDevizaNemView->setText(currency);
                dlg->ValtoArfolyamEdit->SetAsCurrency(Money::fromUnits(rate));
                QTest::keyClick(dlg->ValtoArfolyamEdit, Qt::Key_Return);
                QCOMPARE(dlg->NaploOsszegView->GetAsCurrency(), Money::fromUnits(journalAmount));
                QTest::keyClick(dlg->NaploOsszegView, Qt::Key_PageDown);
            });
            press(p.item(1).Osszeg, Qt::Key_F2);
        }
        QVERIFY(p.frame->CurrencyView());
        TBizonylatTetelRecord l = p.buffer.Get(0);
        QCOMPARE(l.DEVIZAOSZ2, Money::fromUnits(original));
        QCOMPARE(l.DEVIZANEM2, currency);
        QCOMPARE(l.DEVIZAOSSZ, Money::fromUnits(journalAmount));
        QCOMPARE(p.item(1).Osszeg->GetAsCurrency(), Money::fromUnits(journalAmount));
        QVERIFY(activate(&p.window));
        press(p.item(1).Osszeg, Qt::Key_Return);   // the amount left: the line stored
        l = p.buffer.Get(0);
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(forint));
        QCOMPARE(l.DEVIZAOSSZ, Money::fromInt(forint));
        QCOMPARE(l.DEVIZAOSZ2, Money::fromUnits(original));
        p.frame->SetCurrencyView(false);
        QCOMPARE(p.item(1).Osszeg->GetAsCurrency(), Money::fromInt(forint));
    }

    // A rate of 0 typed into a euro item is refused with a warning naming the field: the rate
    // proposed for the item (the journal's valuation rate, 394.20) comes back and the focus
    // stays; a rate other than 0 is the user's.
    void zeroRateRefused()
    {
        VoucherFixture f;
        CompanyData().KulkerValtozat = true;
        Panel p(ItemFrameKind::Bank, QStringLiteral("BD"), 2);
        p.host.rate.DEVIZANEM = QStringLiteral("EUR");
        p.host.rate.MENNYISEG = 1;
        p.host.rate.VETELI = p.host.rate.ELADASI = p.host.rate.MNB = Money::fromInt(390);
        p.host.rate.ERTEKELESI = Money::fromUnits(3942000);
        QVERIFY(p.show());
        const TKontirFrame::Item &it = p.item(1);
        QCOMPARE(it.Arfolyam->GetAsCurrency(), Money::fromUnits(3942000));
        Panel::enterTo(it.Arfolyam);
        typeText(it.Arfolyam, QStringLiteral("0"));
        QCOMPARE(it.Arfolyam->GetAsCurrency(), Money());
        press(it.Arfolyam, Qt::Key_Return);
        QCOMPARE(f.seam.messages.size(), 1);
        QVERIFY(f.seam.messages.constLast().text.contains(QStringLiteral("( Árfolyam )")));
        QCOMPARE(Panel::focused(), it.Arfolyam);
        QCOMPARE(it.Arfolyam->GetAsCurrency(), Money::fromUnits(3942000));
        typeText(it.Arfolyam, QStringLiteral("395"));
        press(it.Arfolyam, Qt::Key_Return);
        QCOMPARE(f.seam.messages.size(), 1);
        QVERIFY(Panel::focused() != it.Arfolyam);
        p.frame->StoreRows();
        QCOMPARE(p.buffer.Get(0).ARFOLYAM, Money::fromInt(395));
    }

    // The line check puts the focus on the faulty field of the faulty line, scrolling to it.
    void lineCheckFocus_data()
    {
        QTest::addColumn<int>("faulty");   // index of the faulty line among six
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("unknown debit") << 0 << "999" << "384" << 6007 << "Tartozik1View";
        QTest::newRow("no account") << 1 << "" << "" << 6003 << "Tartozik2View";
        QTest::newRow("node credit, below the window") << 5 << "384" << "311" << 6008 << "Kovetel4View";
    }
    void lineCheckFocus()
    {
        QFETCH(int, faulty); QFETCH(QString, debit); QFETCH(QString, credit); QFETCH(int, message); QFETCH(QString, field);
        VoucherFixture f;
        QList<TBizonylatTetelRecord> lines;
        for (int i = 0; i < 6; ++i) lines << (i == faulty ? line(true, debit, credit, 100) : line(true, "384", "911", 100));
        Panel p(ItemFrameKind::Bank, QStringLiteral("B"), 1, lines);
        QVERIFY(p.show());
        QVERIFY(p.frame->CheckLines(false));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        QCOMPARE(Panel::focused()->objectName(), field);
        QCOMPARE(p.frame->Logic().CurrentLine(), faulty);
    }

    // An unknown partner code is told when it is left; the site becomes 0 and the focus stays.
    void unknownPartner()
    {
        VoucherFixture f;
        Panel p(ItemFrameKind::Bank, QStringLiteral("B"), 1, {line(true, "384", "911", 100)});
        QVERIFY(p.show());
        Panel::enterTo(p.item(1).PartnerKod);
        typeText(p.item(1).PartnerKod, QStringLiteral("NINCS"));
        press(p.item(1).PartnerKod, Qt::Key_Return);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2006});
        QCOMPARE(Panel::focused(), p.item(1).PartnerKod);
        QCOMPARE(p.item(1).PartnerTelep->GetAsInteger(), 0);
        // Down does not take the code to the next item either.
        press(p.item(1).PartnerKod, Qt::Key_Down);
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2006, 2006}));
        QCOMPARE(Panel::focused(), p.item(1).PartnerKod);
        QCOMPARE(p.frame->Logic().CurrentRow(), 1);
    }

    // A direction left with Down gives its own line the journal's bank side, as Enter does.
    void directionLeftByDown()
    {
        VoucherFixture f;
        Panel p(ItemFrameKind::Bank, QStringLiteral("B"), 2);
        QVERIFY(p.show());
        typeText(p.item(1).Irany, QStringLiteral("-"));
        press(p.item(1).Irany, Qt::Key_Down);
        QCOMPARE(Panel::focused(), p.item(2).Irany);
        QCOMPARE(p.buffer.Get(0).KOVETEL + u'|' + p.buffer.Get(0).SZOVEG, QStringLiteral("384|Kifizetés bankszámláról"));
        QVERIFY(p.buffer.Get(1).KOVETEL.isEmpty());
        QCOMPARE(p.item(1).Kovetel->text(), QStringLiteral("384"));
    }

    // F5 tells the partner's balance within the voucher; F10 shows the referenced voucher
    // read-only, and nothing for a year out of range; Del in an amount clears the line's amounts.
    void partnerBalanceReferenceAndDel()
    {
        VoucherFixture f;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        QVERIFY(storeVoucher(f, {"B", "B9", {line(true, "384", "911", 50)}}));
        TBizonylatTetelRecord paid = line(true, "384", "3111", 700), refund = line(false, "3111", "384", 200);
        paid.PARTNER = refund.PARTNER = QStringLiteral("P1");
        paid.KAPCSEV = 2004;
        paid.KAPCSNAPLO = QStringLiteral("B");
        paid.KAPCSBIZSZ = QStringLiteral("B9");
        refund.KAPCSEV = 2199;
        refund.KAPCSNAPLO = QStringLiteral("B");
        refund.KAPCSBIZSZ = QStringLiteral("B9");
        Panel p(ItemFrameKind::Bank, QStringLiteral("B"), 1, {paid, refund});
        QVERIFY(p.show());
        press(p.item(1).Irany, Qt::Key_F5);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2028});
        QVERIFY(f.seam.messages.constLast().text.contains(QStringLiteral("Alfa Kft. : 500,00 Ft.")));

        {
            auto view = answerModal<TBizonylat_B_Dlg>([](TBizonylat_B_Dlg *dlg) {
                QVERIFY(settle(dlg));
                QCOMPARE(dlg->Mode(), 0);
                QCOMPARE(dlg->ItemFrame->item(1).Tartozik->text(), QStringLiteral("384"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            press(p.item(1).Irany, Qt::Key_F10);
        }
        QVERIFY(activate(&p.window));
        press(p.item(1).Irany, Qt::Key_Down);
        press(p.item(2).Irany, Qt::Key_F10);   // year 2199: nothing opens
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        Panel::enterTo(p.item(2).Osszeg);
        press(p.item(2).Osszeg, Qt::Key_Delete);
        QCOMPARE(p.item(2).Osszeg->GetAsCurrency(), Money());
        QCOMPARE(p.buffer.Get(1).FORINTOSSZ, Money());
        QCOMPARE(p.buffer.Get(1).DEVIZAOSZ2, Money());
    }

    // The compensation panel has no direction; its status line shows what is left to post on
    // the credit ("K") or debit ("T") side.
    void compensationRunningBalance()
    {
        VoucherFixture f;
        SetupData().DuplaTizedes = false;
        Panel p(ItemFrameKind::Compensation, QStringLiteral("K"), 2);
        QVERIFY(p.show());
        QVERIFY(!p.item(1).Irany);
        QVERIFY(!p.item(1).Fuggo);
        QCOMPARE(Panel::focused(), p.item(1).Ev);
        Panel::enterTo(p.item(1).Osszeg);
        typeText(p.item(1).Osszeg, QStringLiteral("100"));
        Panel::enterTo(p.item(1).Tartozik);
        typeText(p.item(1).Tartozik, QStringLiteral("4541"));
        press(p.item(1).Tartozik, Qt::Key_Return);
        QCOMPARE(p.frame->EgyenlegView->text(), QStringLiteral("K  100,00 HUF"));
        press(Panel::focused(), Qt::Key_Down);
        QCOMPARE(Panel::focused(), p.item(2).Ev);
        Panel::enterTo(p.item(2).Osszeg);
        typeText(p.item(2).Osszeg, QStringLiteral("100"));
        Panel::enterTo(p.item(2).Kovetel);
        typeText(p.item(2).Kovetel, QStringLiteral("3111"));
        press(p.item(2).Kovetel, Qt::Key_Return);
        QCOMPARE(p.frame->EgyenlegView->text(), QString());
    }

    // In view mode the fields are read-only and nothing is stored from them; F2 in an amount
    // still shows the sub-dialog, in view mode.
    void viewMode()
    {
        VoucherFixture f;
        Panel p(ItemFrameKind::General, QStringLiteral("VE"), 0, {line(true, "529", "384", 300)});
        QVERIFY(p.show());
        QCOMPARE(Panel::focused(), p.item(1).Osszeg);
        QVERIFY(p.item(1).Osszeg->isReadOnly());
        QVERIFY(p.item(1).Tartozik->isReadOnly());
        typeText(p.item(1).Osszeg, QStringLiteral("5"));
        press(p.item(1).Osszeg, Qt::Key_Down);
        QCOMPARE(p.buffer.Get(0).FORINTOSSZ, Money::fromInt(300));
        QCOMPARE(p.item(1).Osszeg->GetAsCurrency(), Money::fromInt(300));
    }
};

QTEST_MAIN(TestKontirFrame)
#include "tst_kontirframe.moc"
