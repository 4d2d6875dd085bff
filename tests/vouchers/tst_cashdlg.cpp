// The cash-desk dialog driven by keys: a cash-in voucher with a VAT line whose posting proposal
// is taken and stored, and the store refused with the dialog's messages, in its order and with
// the focus where it puts it, for a voucher whose postings disagree with its VAT lines, do not
// balance, miss an account or a required partner, are dated outside the year or into a closed
// month; a euro cash desk by keys in every rate mode, its figures in both currencies; the cash
// balance; leaving with and without the question.
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "controls/variantedit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "data/storage/table.h"
#include "showactive.h"
#include "voucherfixture.h"
#include "vouchers/afakep.h"
#include "vouchers/bizonylatcdlg.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/kontirkep.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QDate Day(2004, 6, 10);

TNaploRecord cashJournal()
{
    TNaploRecord j;
    ReadJournalRecord(2004, QStringLiteral("P"), j);
    return j;
}

// A voucher of the cash journal "P" of 2004 for the dialog: a new one, or a stored cash-in of
// 1250 with its VAT line and its two posting lines.
void prepare(TBizonylat &v, bool incoming, bool withLines, const TNaploRecord &journal = cashJournal())
{
    v.SetJournal(journal);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = QStringLiteral("P");
    h.BIZONYSZAM = withLines ? QStringLiteral("P-0001") : QString();
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = Day;
    h.DEVIZANEM = QStringLiteral("HUF");
    h.IRANY = incoming;
    v.SetHeader(h);
    TDevizaRecord huf;
    GetRateValidOn(QStringLiteral("HUF"), huf, Day);
    v.SetCurrency(huf);
    if (!withLines) return;
    TAFAKepBuffer vat;
    TBizonylatAFARecord l = vatLine(1250, 1000, 250, 501);
    l.AFA_SZAZ = Money::fromInt(25);
    l.AFABEVSOR[0] = QStringLiteral("05");
    vat.Add(l);
    v.SetVatLines(vat);
    TKontirBuffer postings;
    postings.Add(postingLine("3811", "911", 1000));
    postings.Add(postingLine("3811", "467", 250));
    v.SetPostingLines(postings);
}

void press(QWidget *w, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, key);
}

} // namespace

class TestCashDlg : public QObject {
    Q_OBJECT
private slots:
    // A new cash-in voucher by keys: the direction typed as "B" gives the VAT lines the year's
    // sales type, the gross of 1250 at 25 % splits into 1000 and 250, entering the postings
    // proposes the cash-in templates' lines, PgDn stores; the caller numbers and stores it.
    void cashInWithProposalStored()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, false, false);
        TBizonylat_C_Dlg dlg(v, 2, nullptr);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.BizonylatSzamView->text(), QStringLiteral("Automatikus"));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        QTest::keyClicks(dlg.SzamlaSzamView, QStringLiteral("PT-1"));
        press(&dlg, Qt::Key_Return, 3);   // date, currency, first note
        QVERIFY(dlg.Megjegyzes1View->hasFocus());
        QTest::keyClicks(dlg.Megjegyzes1View, QStringLiteral("Kassza"));
        press(&dlg, Qt::Key_Return, 5);   // second note, partner name, code, site, direction
        QVERIFY(dlg.IranyView->hasFocus());
        QTest::keyClicks(dlg.IranyView, QStringLiteral("x"));   // swallowed
        QCOMPARE(dlg.IranyView->Value().toBool(), false);
        QTest::keyClicks(dlg.IranyView, QStringLiteral("b"));
        QCOMPARE(dlg.IranyView->Value().toBool(), true);
        QCOMPARE(dlg.VatFrame->AFATipus[0]->GetAsInteger(), 501);

        press(&dlg, Qt::Key_PageDown);   // to the VAT lines
        QVERIFY(dlg.VatFrame->AFATipus[0]->hasFocus());
        press(&dlg, Qt::Key_Return, 2);   // rate, gross
        QVERIFY(dlg.VatFrame->BruttoOssz[0]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->BruttoOssz[0], QStringLiteral("1250"));
        press(&dlg, Qt::Key_Return);
        QCOMPARE(dlg.VatFrame->NettoOssz[0]->GetAsCurrency(), Money::fromInt(1000));
        press(&dlg, Qt::Key_PageDown);   // to the postings: the proposal
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        QCOMPARE(dlg.KontirFrame->Rows[0].Tartozik->text(), QStringLiteral("3811"));
        QCOMPARE(dlg.KontirFrame->Rows[0].Kovetel->text(), QStringLiteral("911"));
        QCOMPARE(dlg.KontirFrame->Rows[0].Osszeg->GetAsCurrency(), Money::fromInt(1000));
        QCOMPARE(dlg.KontirFrame->Rows[1].Kovetel->text(), QStringLiteral("467"));
        QCOMPARE(dlg.KontirFrame->Rows[1].Osszeg->GetAsCurrency(), Money::fromInt(250));
        press(&dlg, Qt::Key_PageDown);   // store
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));

        const TBizonylatFejRecord h = v.header();
        QCOMPARE(h.SZAMLASZAM, QStringLiteral("PT-1"));
        QCOMPARE(h.MEGJEGYZ[0], QStringLiteral("Kassza"));
        QVERIFY(h.IRANY);
        QString number;
        QVERIFY(SaveWithNextNumber(v, &number));
        const QVariantList key{2004, QStringLiteral("P"), number};
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"), key), 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND BRUTTO=12500000"), key), 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND TARTOZIK='3811' AND KOVETEL='911' "
                                        "AND FORINTOSSZ=10000000 AND SZOVEG='Pénztári bevétel'"), key),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND TARTOZIK='3811' AND KOVETEL='467' AND FORINTOSSZ=2500000"), key),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"), key), 2);
    }

    // A euro cash desk (buying 391.17, selling 395.43, central bank 393.00, valuation 394.20 on
    // the day) by keys, cash in and cash out in every rate mode: the header's rate follows the
    // direction (mode 0: buying for a receipt, selling for a payment); a gross of EUR 0.99 at
    // 25 % is worked in euros (net 0.99 / 1.25 = 0.792 -> 0.79, VAT 0.20: under one euro, worked,
    // not kept at 0) and its forints at the VAT lines' rate (mode 0 buying: 0.99 x 391.17 =
    // 387.2583 -> 387 Ft, net 387 / 1.25 = 309.6 -> 310, VAT 77; mode 1: 0.99 x 393.00 = 389.07
    // -> 389, 311.2 -> 311, VAT 78; mode 2: 0.99 x 394.20 = 390.258 -> 390, 312, VAT 78); the
    // proposal books the net and the VAT in both currencies on the cash account's side.
    void euroCashDeskByKeys_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("rateText");
        QTest::addColumn<QList<qint64>>("forints");   // gross, net, VAT
        for (int mode : {0, 1, 2})
            for (bool incoming : {true, false}) {
                const char *rate = mode == 1 ? "393,00" : mode == 2 ? "394,20" : incoming ? "391,17" : "395,43";
                const QList<qint64> forints = mode == 0 ? QList<qint64>{387, 310, 77}
                                              : mode == 1 ? QList<qint64>{389, 311, 78}
                                                          : QList<qint64>{390, 312, 78};
                QTest::addRow("mode %d, %s", mode, incoming ? "cash in" : "cash out")
                    << mode << incoming << QString::fromLatin1(rate) << forints;
            }
    }
    void euroCashDeskByKeys()
    {
        QFETCH(int, mode); QFETCH(bool, incoming); QFETCH(QString, rateText); QFETCH(QList<qint64>, forints);
        VoucherFixture f;
        QVERIFY(f.opened);
        CompanyData().KulkerValtozat = true;
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                            "VALUES ('EUR', 'Euró', 1, 3911700, 3954300, 3930000, 3942000, '2004-06-10')"));
        TNaploRecord journal = cashJournal();
        journal.DEVIZANEM = QStringLiteral("EUR");
        journal.DEVIZAMOD = mode;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, !incoming, false, journal);
        TBizonylat_C_Dlg dlg(v, 2, nullptr);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.DevizaNemView->text(), QStringLiteral("EUR"));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        press(&dlg, Qt::Key_Return, 8);   // date, currency, notes, partner name, code, site: to the direction
        QVERIFY(dlg.IranyView->hasFocus());
        QTest::keyClicks(dlg.IranyView, incoming ? QStringLiteral("b") : QStringLiteral("k"));
        QCOMPARE(dlg.IranyView->Value().toBool(), incoming);
        QVERIFY2(dlg.ArfolyamView->text().contains(rateText), qPrintable(dlg.ArfolyamView->text()));

        press(&dlg, Qt::Key_PageDown);   // to the VAT lines, in euros
        // A domestic sale or purchase at 25 % (a currency journal proposes export and EU types).
        QVERIFY(dlg.VatFrame->AFATipus[0]->hasFocus());
        dlg.VatFrame->AFATipus[0]->selectAll();
        QTest::keyClicks(dlg.VatFrame->AFATipus[0], incoming ? QStringLiteral("501") : QStringLiteral("601"));
        press(&dlg, Qt::Key_Return, 2);   // rate, gross
        QVERIFY(dlg.VatFrame->BruttoOssz[0]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->BruttoOssz[0], QStringLiteral("0,99"));
        press(&dlg, Qt::Key_Return);
        QCOMPARE(dlg.VatFrame->NettoOssz[0]->GetAsCurrency(), Money::fromUnits(7900));
        press(&dlg, Qt::Key_PageDown);   // to the postings: the proposal
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        if (!incoming) {
            // The cash-out template leaves the expense account to the bookkeeper.
            QVERIFY(dlg.KontirFrame->Rows[0].Tartozik->text().isEmpty());
            press(&dlg, Qt::Key_Return);
            QVERIFY(dlg.KontirFrame->Rows[0].Tartozik->hasFocus());
            QTest::keyClicks(dlg.KontirFrame->Rows[0].Tartozik, QStringLiteral("529"));
            press(&dlg, Qt::Key_Return);
        }
        press(&dlg, Qt::Key_PageDown);   // store
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));
        QString number;
        QVERIFY(SaveWithNextNumber(v, &number));
        const QVariantList key{2004, QStringLiteral("P"), number};
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT group_concat((BRUTTO/10000) || '/' || (NETTO/10000) || '/' || (AFAOSSZEG/10000) || '/' "
                                              "|| DEVBRUTTO || '/' || DEVNETTO || '/' || DEVAFAOSSZ, ';') FROM main.BizonylatAFAK "
                                              "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"),
                               key)
                     .toString(),
                 QStringLiteral("%1/%2/%3/9900/7900/2000").arg(forints[0]).arg(forints[1]).arg(forints[2]));
        // The cash account on the debit side of a receipt's lines, on the credit side of a payment's.
        const QString cash = vouchers::CashDeskAccount(journal, 2004);
        QVERIFY(!cash.isEmpty());
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT group_concat((FORINTOSSZ/10000) || '/' || DEVIZAOSSZ || '/' || DEVIZANEM, ';') FROM "
                                              "(SELECT * FROM main.BizonylatTetelek WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND %1=? "
                                              "ORDER BY TETELSORSZ)")
                                   .arg(incoming ? QStringLiteral("TARTOZIK") : QStringLiteral("KOVETEL")),
                               key + QVariantList{cash})
                     .toString(),
                 QStringLiteral("%1/7900/EUR;%2/2000/EUR").arg(forints[1]).arg(forints[2]));
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"), key), 2);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND DEVIZANEM='EUR' AND IRANY=?"),
                         key + QVariantList{incoming}),
                 1);
    }

    // A cash desk kept in Swiss francs, whose only row is the one on the empty date naming the
    // currency (every rate 1.0000, no rate): the day's rate is asked for when the date is left,
    // and with Esc nothing is converted at the row's 1.0000; the store is refused and nothing
    // is stored.
    void currencyWithoutRateIsNeverConverted()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        CompanyData().KulkerValtozat = true;
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT group_concat(DATUM || '/' || VETELI) FROM main.Devizak WHERE DEVIZANEM='CHF'"))
                     .toString(),
                 QStringLiteral("1980-01-01/10000"));
        int asked = 0;
        const TExchangeRatePrompt previous = SetExchangeRatePrompt([&](TDevizaRecord &, int) {
            ++asked;
            return false;
        });
        TNaploRecord journal = cashJournal();
        journal.DEVIZANEM = QStringLiteral("CHF");
        journal.DEVIZAMOD = 0;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, true, false, journal);
        TBizonylat_C_Dlg dlg(v, 2, nullptr);
        QVERIFY(showActive(dlg));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        press(&dlg, Qt::Key_Return, 2);   // the date left: the day's rate asked for
        QVERIFY(asked >= 1);
        QVERIFY2(!dlg.ArfolyamView->text().contains(QStringLiteral("1,00")), qPrintable(dlg.ArfolyamView->text()));
        press(&dlg, Qt::Key_PageDown);   // to the VAT lines, in francs
        dlg.VatFrame->AFATipus[0]->selectAll();
        QTest::keyClicks(dlg.VatFrame->AFATipus[0], QStringLiteral("501"));
        press(&dlg, Qt::Key_Return, 2);
        QTest::keyClicks(dlg.VatFrame->BruttoOssz[0], QStringLiteral("125"));
        press(&dlg, Qt::Key_Return);
        press(&dlg, Qt::Key_PageDown);   // to the postings
        press(&dlg, Qt::Key_PageDown);   // store
        SetExchangeRatePrompt(previous);
        QVERIFY(!f.seam.messages.isEmpty());
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), 0);
        // The francs stand without forints: none were made up at the empty date's 1.0000.
        TAFAKepBuffer vat;
        v.GetVatLines(vat);
        QCOMPARE(vat.Count(), 0);   // a line of no forints counts as empty
        QCOMPARE(dlg.VatFrame->BruttoOssz[0]->GetAsCurrency(), Money::fromInt(125));
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='P'"), {}), 0);
    }

    // A stored cash-in changed before PgDn in its postings: the messages in the dialog's order,
    // the focus where it puts it, nothing taken.
    void storeRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QString>("focus");
        QTest::newRow("VAT lines disagree with the postings") << "vat" << QList<int>{2045, 2043} << "Osszeg1";
        QTest::newRow("unbalanced") << "unbalanced" << QList<int>{6005} << "";
        QTest::newRow("missing account") << "account" << QList<int>{6003} << "Tartozik1";
        QTest::newRow("missing partner") << "partner" << QList<int>{2005} << "PartnerKodView";
        QTest::newRow("date outside the year") << "year" << QList<int>{9101} << "BizonylatKeltView";
        QTest::newRow("closed month") << "closed" << QList<int>{3151} << "BizonylatKeltView";
    }
    void storeRefused()
    {
        QFETCH(QString, change); QFETCH(QList<int>, messages); QFETCH(QString, focus);
        VoucherFixture f;
        QVERIFY(f.opened);
        TNaploRecord journal = cashJournal();
        if (change == u"partner") journal.PART_KELL = true;
        if (change == u"closed") {
            TIdoszakZarasok locks(QStringLiteral("Dat001/"));
            locks.Load(2004);
            locks.SetMonth(6, true);
            QVERIFY(locks.Save(TDataChange::LockVouchers));
        }
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, true, true, journal);
        if (change == u"year") {
            TBizonylatFejRecord h = v.header();
            h.BIZONYKELT = QDate(2005, 1, 5);
            v.SetHeader(h);
        }
        TKontirBuffer postings = v.postingLines();
        TBizonylatTetelRecord l = postings.Get(1);
        if (change == u"vat") l.FORINTOSSZ = Money::fromInt(200);
        postings.Put(1, l);
        if (change == u"unbalanced") {
            TBizonylatTetelRecord first = postings.Get(0);
            first.KOVETEL.clear();
            postings.Put(0, first);
        }
        if (change == u"account") {
            TBizonylatTetelRecord first = postings.Get(0);
            first.TARTOZIK.clear();
            first.KOVETEL.clear();
            postings.Put(0, first);
        }
        v.SetPostingLines(postings);
        const int storedBefore = f.count(QStringLiteral("BizonylatFej"));

        TBizonylat_C_Dlg dlg(v, 1, nullptr);
        QVERIFY(showActive(dlg));
        dlg.FocusItemFrame();
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        f.seam.clear();
        f.seam.messageAnswers << 7 << 7;   // No to the questions
        press(&dlg, Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), messages);
        QVERIFY(dlg.isVisible());
        if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej")), storedBefore);
    }

    // An unknown partner code is told (2006) when the field is left; the site goes back to 0
    // and the focus stays on the code.
    void unknownPartnerCode()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, true, false);
        TBizonylat_C_Dlg dlg(v, 2, nullptr);
        QVERIFY(showActive(dlg));
        dlg.PartnerKodView->setFocus();
        QTest::keyClicks(dlg.PartnerKodView, QStringLiteral("NINCSILYEN"));
        QTest::keyClick(dlg.PartnerKodView, Qt::Key_Return);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2006});
        QVERIFY(dlg.PartnerKodView->hasFocus());
        QVERIFY(dlg.PartnerNevView->text().isEmpty());
        QCOMPARE(dlg.TelephelyView->GetAsInteger(), 0);
    }

    // The cash balance (double-click) sums the journal's cash account over the other vouchers.
    void cashBalanceOfTheJournal()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TBizonylat stored(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(stored, true, true);
        QVERIFY(stored.Save());
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, false, false);
        TBizonylat_C_Dlg dlg(v, 2, nullptr);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.PenztarEgyenlegView->GetAsCurrency(), Money());
        QTest::mouseDClick(dlg.PenztarEgyenlegView, Qt::LeftButton);
        QCOMPARE(dlg.CashBalance(), Money::fromInt(1250));
        QCOMPARE(dlg.PenztarEgyenlegView->GetAsCurrency(), Money::fromInt(1250));
    }

    // Esc asks before an entry is thrown away (No keeps the dialog); a voucher in view mode
    // closes at once, also on PgDn, and nothing in it can be typed over.
    void leavingAsksOnlyWhenEditing()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, true, true);
        {
            TBizonylat_C_Dlg dlg(v, 1, nullptr);
            QVERIFY(showActive(dlg));
            f.seam.messageAnswers << 7;
            press(&dlg, Qt::Key_Escape);
            QCOMPARE(f.seam.messageNumbers(), QList<int>{2022});
            QVERIFY(dlg.isVisible());
            f.seam.messageAnswers << 6;
            press(&dlg, Qt::Key_Escape);
            QTRY_VERIFY(!dlg.isVisible());
            QCOMPARE(dlg.ModalResult(), int(mv::mrCancel));
        }
        f.seam.clear();
        TBizonylat_C_Dlg view(v, 0, nullptr);
        QVERIFY(showActive(view));
        QVERIFY(view.ViewIndicator->isVisible());
        QVERIFY(view.SzamlaSzamView->isReadOnly());
        QVERIFY(view.KontirFrame->Rows[0].Tartozik->isReadOnly());
        view.FocusItemFrame();
        press(&view, Qt::Key_PageDown);
        QTRY_VERIFY(!view.isVisible());
        QCOMPARE(view.ModalResult(), int(mv::mrCancel));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
    }
};

QTEST_MAIN(TestCashDlg)
#include "tst_cashdlg.moc"
