// The opening general and closing voucher dialog driven by keys: an opening voucher of several
// lines, one of them in euro at its own rate, stored and its rows read back; a closing voucher
// opened the way the voucher operations open it; the store refused, nothing stored, for an
// unbalanced voucher, one without amounts, a line without accounts (the focus on that line)
// and a date in a closed month.
#include "../masterdata/registerfixture.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "controls/variantgrid.h"
#include "masterdata/devizaform.h"
#include "voucherfixture.h"
#include "vouchers/bizonylatnydlg.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/kontirnyitoframe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QWidget *focused() { return QApplication::focusWidget(); }

void enterTo(QWidget *target)
{
    for (int i = 0; i < 12 && focused() != target; ++i) press(focused(), Qt::Key_Return);
    QCOMPARE(focused(), target);
}

// A voucher of a journal of 2004 as the voucher operations hand it to the dialog: a new one,
// or (with a date) a stored one carrying the lines.
std::unique_ptr<TBizonylat> voucherOf(VoucherFixture &f, const QString &journalCode, const QDate &date = QDate(),
                                      const QList<TBizonylatTetelRecord> &lines = {})
{
    auto v = std::make_unique<TBizonylat>(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TNaploRecord journal;
    ReadJournalRecord(2004, journalCode, journal);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    if (date.isValid()) {
        h.EV = 2004;
        h.NAPLOJEL = journalCode;
        h.BIZONYSZAM = journalCode + QStringLiteral("-0001");
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    }
    v->SetHeader(h);
    v->SetJournal(journal);
    TKontirBuffer postings;
    for (const TBizonylatTetelRecord &l : lines) postings.Add(l);
    v->SetPostingLines(postings);
    return v;
}

// One block typed: amount, debit, credit and text, then Down to the next block.
void typeBlock(TFrame_Kontir_NyitoV *frame, int n, const QString &amount, const QString &debit, const QString &credit,
               const QString &text)
{
    const TFrame_Kontir_NyitoV::Block &b = frame->block(n);
    QCOMPARE(focused(), b.Osszeg);
    typeText(b.Osszeg, amount);
    enterTo(b.Tartozik);
    typeText(b.Tartozik, debit);
    press(focused(), Qt::Key_Return);
    typeText(b.Kovetel, credit);
    enterTo(b.Szoveg);
    typeText(b.Szoveg, text);
    press(focused(), Qt::Key_Down);
}

} // namespace

class TestOpeningDlg : public QObject {
    Q_OBJECT
private slots:
    // A new opening voucher by keys: the date, two forint lines, a euro line typed in the
    // currency view at its own rate of 250 with the currency chosen in its picker; PgDn
    // accepts, the caller numbers and stores it, the rows are read back.
    void openingVoucherByKeysStored()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        CompanyData().KulkerValtozat = true;
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                            "VALUES ('EUR', 'Euro', 1, 2450000, 2450000, 2450000, 2450000, '2004-01-01')"));
        auto v = voucherOf(f, QStringLiteral("NY"));
        TBizonylat_N2_Dlg dlg(*v, 2);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.BizonylatSzamView->text(), QStringLiteral("Automatikus"));
        QCOMPARE(focused(), dlg.BizonylatKeltView);
        press(focused(), Qt::Key_Home);
        typeText(dlg.BizonylatKeltView, QStringLiteral("20040101"));
        press(focused(), Qt::Key_Return);
        typeText(dlg.SzamlaSzamView, QStringLiteral("NYIT-1"));
        press(focused(), Qt::Key_PageDown);   // no VAT lines: on to the postings
        TFrame_Kontir_NyitoV *frame = dlg.PostingFrame;
        typeBlock(frame, 1, QStringLiteral("1000"), QStringLiteral("384"), QStringLiteral("491"), QStringLiteral("Bank"));
        typeBlock(frame, 2, QStringLiteral("500"), QStringLiteral("211"), QStringLiteral("491"), QStringLiteral("Anyag"));

        const TFrame_Kontir_NyitoV::Block &b = frame->block(3);
        press(focused(), Qt::Key_F3);   // the currency view
        QVERIFY(dlg.CurrencyView());
        QVERIFY(dlg.DevizaWarning->isVisible());
        typeText(b.Osszeg, QStringLiteral("10"));
        press(focused(), Qt::Key_Return);
        typeText(b.Arfolyam, QStringLiteral("250"));
        press(focused(), Qt::Key_Return);
        QCOMPARE(focused(), b.Deviza);
        {
            auto choose = answerModal<TDevizaFM>([](TDevizaFM *list) {
                QVERIFY(settle(list));
                for (int i = 0; i < 20 && list->currentCode() != u"EUR"; ++i) QTest::keyClick(list->DevizaGrid, Qt::Key_Up);
                QCOMPARE(list->currentCode(), QStringLiteral("EUR"));
                QTest::keyClick(list->DevizaGrid, Qt::Key_Return);
            });
            press(b.Deviza, Qt::Key_F2);
        }
        QCOMPARE(b.Deviza->text(), QStringLiteral("EUR"));
        QVERIFY(activate(&dlg));
        QCOMPARE(focused(), b.Deviza);
        press(b.Deviza, Qt::Key_Return);
        typeText(b.Tartozik, QStringLiteral("384"));
        press(focused(), Qt::Key_Return);
        typeText(b.Kovetel, QStringLiteral("491"));
        press(focused(), Qt::Key_PageDown);   // store
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));

        const TBizonylatFejRecord h = v->header();
        QCOMPARE(h.SZAMLASZAM, QStringLiteral("NYIT-1"));
        QCOMPARE(h.TELJESKELT, QDate(2004, 1, 1));
        QCOMPARE(h.FIZETHATAR, QDate(2004, 1, 1));
        QString number;
        QVERIFY(SaveWithNextNumber(*v, &number));
        const QVariantList key{2004, QStringLiteral("NY"), number};
        const QString where = QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?");
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), where + QStringLiteral(" AND AFADATUM='2004-01-01'"), key), 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), where, key), 3);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                         where + QStringLiteral(" AND TARTOZIK='384' AND KOVETEL='491' AND FORINTOSSZ=10000000 "
                                                "AND DEVIZANEM='HUF' AND SZOVEG='Bank'"), key),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                         where + QStringLiteral(" AND TARTOZIK='211' AND FORINTOSSZ=5000000"), key),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                         where + QStringLiteral(" AND DEVIZANEM='EUR' AND DEVIZAOSSZ=100000 AND ARFOLYAM=2500000 "
                                                "AND FORINTOSSZ=25000000"), key),
                 1);
    }

    // A closing voucher opened the way the voucher operations open kind 7: one line typed,
    // accepted with the header's dates all the voucher date.
    void closingVoucherThroughEntryDialogs()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        auto v = voucherOf(f, QStringLiteral("Z"));
        bool accepted = false;
        {
            auto run = answerModal<TBizonylat_N2_Dlg>([](TBizonylat_N2_Dlg *dlg) {
                QVERIFY(settle(dlg));
                QCOMPARE(dlg->NaploSzovegView->text(), QStringLiteral("Zárás"));
                press(focused(), Qt::Key_Home);
                typeText(dlg->BizonylatKeltView, QStringLiteral("20041231"));
                press(focused(), Qt::Key_PageDown);
                typeBlock(dlg->PostingFrame, 1, QStringLiteral("3000"), QStringLiteral("492"), QStringLiteral("491"),
                          QStringLiteral("Zárás"));
                press(focused(), Qt::Key_PageDown);
            });
            accepted = RunEntryDialog(*v, 7, 2, nullptr);
        }
        QVERIFY(accepted);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(v->header().BIZONYKELT, QDate(2004, 12, 31));
        QCOMPARE(v->header().FIZETHATAR, QDate(2004, 12, 31));
        QString number;
        QVERIFY(SaveWithNextNumber(*v, &number));
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                         QStringLiteral("EV=2004 AND NAPLOJEL='Z' AND BIZONYSZAM=? AND TARTOZIK='492' AND KOVETEL='491' "
                                        "AND FORINTOSSZ=30000000"), {number}),
                 1);
    }

    // The store refused with the dialog's message and the focus where it puts it; the dialog
    // stays open and the caller gets nothing to store.
    void storeRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("unbalanced") << "unbalanced" << 6005 << "";
        QTest::newRow("nothing with an amount") << "empty" << 2029 << "";
        QTest::newRow("line without accounts") << "account" << 6003 << "Tartozik2View";
        QTest::newRow("closed month") << "closed" << 3151 << "BizonylatKeltView";
    }
    void storeRefused()
    {
        QFETCH(QString, fault); QFETCH(int, message); QFETCH(QString, focus);
        VoucherFixture f;
        QVERIFY(f.opened);
        if (fault == u"closed") {
            TIdoszakZarasok locks(QStringLiteral("Dat001/"));
            locks.Load(2004);
            locks.SetMonth(1, true);
            QVERIFY(locks.Save(TDataChange::LockVouchers));
        }
        QList<TBizonylatTetelRecord> lines;
        if (fault != u"empty") lines << postingLine("384", "491", 1000);
        if (fault == u"unbalanced") lines << postingLine("211", QString(), 500);
        if (fault == u"account") lines << postingLine(QString(), QString(), 100);
        auto v = voucherOf(f, QStringLiteral("NY"), QDate(2004, 1, 15), lines);
        const int storedBefore = f.count(QStringLiteral("BizonylatFej"));
        TBizonylat_N2_Dlg dlg(*v, 1);
        QVERIFY(showActive(dlg));
        if (fault == u"closed") {
            // Leaving the date would warn already: the button stores from where the focus is.
            dlg.BTN_Store->click();
        } else {
            dlg.EnterPostingFrame();
            QCOMPARE(focused(), dlg.PostingFrame->block(1).Osszeg);
            press(focused(), Qt::Key_PageDown);
        }
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        QVERIFY(dlg.isVisible());
        if (!focus.isEmpty()) QCOMPARE(focused()->objectName(), focus);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej")), storedBefore);
    }
};

QTEST_MAIN(TestOpeningDlg)
#include "tst_openingdlg.moc"
