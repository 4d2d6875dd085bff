// The customer and supplier invoice dialog driven by keys: an invoice typed field by field
// (partner by its code, the VAT date following the fulfilment date, a VAT line of 1270 gross at
// 27 %, the posting proposal taken, PgDn) and then numbered and stored, its rows checked; the
// store refused with the checks' messages in their order and the focus where they put it, nothing
// stored; a taken invoice number told when its field is left.
#include "companyfixture.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "data/storage/table.h"
#include "showactive.h"
#include "vouchers/afakep.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/kontirkep.h"
#include "voucherfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QDate Day(2004, 6, 10);

void addPartner(VoucherFixture &f)
{
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}, {"FIZETESIDO", 8}, {"FIZETESMOD", 1},
                    {"DEVIZANEM", "HUF"}, {"SZEKIRSZ", "1111"}, {"SZEKVAROS", "Budapest"}, {"SZEKCIM", "Fő utca 1."}}));
}

TNaploRecord journalOf(const QString &code)
{
    TNaploRecord j;
    ReadJournalRecord(2004, code, j);
    return j;
}

// A voucher of the journal for the dialog: a new one dated `Day` (VAT date and deadline still
// empty), or a stored invoice of 1270 to P1 with its VAT line and its two posting lines.
void prepare(TBizonylat &v, const TNaploRecord &journal, bool stored)
{
    v.SetJournal(journal);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = journal.NAPLOJEL;
    h.BIZONYKELT = h.TELJESKELT = Day;
    h.DEVIZANEM = QStringLiteral("HUF");
    TDevizaRecord huf;
    GetRateValidOn(QStringLiteral("HUF"), huf, Day);
    v.SetCurrency(huf);
    if (stored) {
        h.BIZONYSZAM = journal.NAPLOJEL + QStringLiteral("-0001");
        h.SZAMLASZAM = QStringLiteral("SZLA-1");
        h.AFADATUM = h.FIZETHATAR = Day;
        h.PARTNER = QStringLiteral("P1");
        TAFAKepBuffer vat;
        TBizonylatAFARecord l = vatLine(1270, 1000, 270, journal.AFA_TIPUS);
        l.AFA_SZAZ = Money::fromInt(27);
        l.AFABEVSOR[0] = journal.AFA_SOR[0];
        vat.Add(l);
        v.SetVatLines(vat);
        TKontirBuffer postings;
        const bool supplier = journal.KEPTIPUS == 1;
        postings.Add(postingLine(supplier ? "529" : "3111", supplier ? "4541" : "911", 1000));
        postings.Add(postingLine(supplier ? "466" : "3111", supplier ? "4541" : "467", 270));
        v.SetPostingLines(postings);
    }
    v.SetHeader(h);
}

void press(Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

class TestInvoiceDlg : public QObject {
    Q_OBJECT
private slots:
    // A new invoice by keys: the invoice number, the dates (the VAT date follows the fulfilment
    // date, the deadline the voucher date), the partner by its code (its payment method comes
    // along), a VAT line of 1270 gross at 27 %, the proposal from the journal's templates taken
    // on entering the postings, PgDn; then numbered and stored as the voucher operations do.
    void invoiceTypedAndStored_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QStringList>("proposed");   // "debit/credit/forint" of the two lines
        QTest::addColumn<QList<int>>("messages");
        // The domestic sales row of 2004 is a 25 % row: the rate typed over is warned about.
        QTest::newRow("customer") << "V" << QStringList{"3111/911/1000", "3111/467/270"} << QList<int>{2024};
        QTest::newRow("supplier") << "SZ" << QStringList{"529/4541/1000", "466/4541/270"} << QList<int>{};
    }
    void invoiceTypedAndStored()
    {
        QFETCH(QString, journal); QFETCH(QStringList, proposed); QFETCH(QList<int>, messages);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        TNaploRecord j = journalOf(journal);
        j.AFA_ALAPSZ = Money::fromInt(27);
        // The journal's posting templates as the template company ships them: the proposal
        // stores as it stands.
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, false);
        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, 2, nullptr);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.BizonylatSzamView->text(), QStringLiteral("Automatikus"));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        QTest::keyClicks(dlg.SzamlaSzamView, QStringLiteral("SZLA-7"));
        press(Qt::Key_Return, 3);   // voucher date, fulfilment, VAT date
        QVERIFY(dlg.AFADatumView->hasFocus());
        QCOMPARE(dlg.AFADatumView->AsDate(), Day);
        press(Qt::Key_Return, 3);   // deadline, payment method, first note
        QVERIFY(dlg.Megjegyzes1View->hasFocus());
        QTest::keyClicks(dlg.Megjegyzes1View, QStringLiteral("Junius"));
        press(Qt::Key_Return, 3);   // second note, partner name, code
        QVERIFY(dlg.PartnerKodView->hasFocus());
        QTest::keyClicks(dlg.PartnerKodView, QStringLiteral("p1"));
        press(Qt::Key_Return);
        QCOMPARE(dlg.PartnerNevView->text(), QStringLiteral("Alfa Kft."));
        QCOMPARE(dlg.FizetesModView->GetAsInteger(), 1);
        QCOMPARE(dlg.FizetesModSzoveg->text(), QStringLiteral("Készpénz"));
        QVERIFY(dlg.PartnerCimView->text().contains(QStringLiteral("Budapest")));

        press(Qt::Key_PageDown);   // to the VAT lines
        QVERIFY(dlg.VatFrame->AFATipus[0]->hasFocus());
        QCOMPARE(dlg.VatFrame->AFATipus[0]->GetAsInteger(), j.AFA_TIPUS);
        press(Qt::Key_Return);   // the type's rate of 25 %, typed over
        QVERIFY(dlg.VatFrame->AFASzaz[0]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->AFASzaz[0], QStringLiteral("27"));
        press(Qt::Key_Return);
        QVERIFY(dlg.VatFrame->BruttoOssz[0]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->BruttoOssz[0], QStringLiteral("1270"));
        press(Qt::Key_Return);
        QCOMPARE(dlg.VatFrame->NettoOssz[0]->GetAsCurrency(), Money::fromInt(1000));
        QCOMPARE(dlg.VatFrame->AFAOssz[0]->GetAsCurrency(), Money::fromInt(270));
        press(Qt::Key_PageDown);   // to the postings: the proposal
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        for (int i = 0; i < 2; ++i) {
            const QStringList p = proposed[i].split(u'/');
            QCOMPARE(dlg.KontirFrame->Rows[i].Tartozik->text(), p[0]);
            QCOMPARE(dlg.KontirFrame->Rows[i].Kovetel->text(), p[1]);
            QCOMPARE(dlg.KontirFrame->Rows[i].Osszeg->GetAsCurrency(), Money::fromInt(p[2].toLongLong()));
        }
        press(Qt::Key_PageDown);   // store
        QCOMPARE(f.seam.messageNumbers(), messages);
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));

        QCOMPARE(v.header().AFADATUM, Day);
        QCOMPARE(v.header().FIZETHATAR, Day);   // the partner came after the voucher date
        QString number;
        QVERIFY(SaveWithNextNumber(v, &number));
        const QVariantList key{2004, journal, number};
        const QString voucher = QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?");
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"),
                         voucher + QStringLiteral(" AND SZAMLASZAM='SZLA-7' AND PARTNER='P1' AND FIZETESMOD=1 "
                                                  "AND MEGJEGYZ1='Junius' AND FIZETENDO=12700000"),
                         key),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"), voucher + QStringLiteral(" AND BRUTTO=12700000 AND NETTO=10000000"), key), 1);
        for (const QString &line : proposed) {
            const QStringList p = line.split(u'/');
            QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                             voucher + QStringLiteral(" AND TARTOZIK=? AND KOVETEL=? AND FORINTOSSZ=? AND PARTNER='P1'"),
                             key + QVariantList{p[0], p[1], p[2].toLongLong() * 10000}),
                     1);
        }
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), voucher, key), 2);
    }

    // A stored invoice changed before PgDn in its postings: the messages in the checks' order,
    // the focus where they put it, the dialog open and nothing stored.
    void storeRefused_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QString>("focus");
        QTest::newRow("missing partner") << "V" << "partner" << QList<int>{2005} << "PartnerNevView";
        QTest::newRow("closed month") << "V" << "closed" << QList<int>{3151} << "TeljesitesKelt";
        QTest::newRow("supplier VAT date before fulfilment") << "SZ" << "vatdate" << QList<int>{2033} << "AFADatumView";
        QTest::newRow("VAT lines disagree with the postings") << "V" << "vat" << QList<int>{2043} << "Osszeg1";
        QTest::newRow("unbalanced") << "V" << "unbalanced" << QList<int>{6005} << "Osszeg1";
        QTest::newRow("customer account on a supplier journal") << "SZ" << "kind" << QList<int>{2049} << "Osszeg1";
    }
    void storeRefused()
    {
        QFETCH(QString, journal); QFETCH(QString, change); QFETCH(QList<int>, messages); QFETCH(QString, focus);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        if (change == u"closed") {
            TIdoszakZarasok locks(QStringLiteral("Dat001/"));
            locks.Load(2004);
            locks.SetMonth(6, true);
            QVERIFY(locks.Save());
        }
        const TNaploRecord j = journalOf(journal);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, true);
        TBizonylatFejRecord h = v.header();
        if (change == u"partner") h.PARTNER.clear();
        if (change == u"vatdate") h.AFADATUM = Day.addDays(-1);
        v.SetHeader(h);
        TKontirBuffer postings = v.postingLines();
        TBizonylatTetelRecord second = postings.Get(1);
        if (change == u"vat") second.FORINTOSSZ = Money::fromInt(200);
        if (change == u"unbalanced") second.KOVETEL.clear();
        if (change == u"kind") second.TARTOZIK = QStringLiteral("3111");
        postings.Put(1, second);
        v.SetPostingLines(postings);
        const int storedBefore = f.count(QStringLiteral("BizonylatFej"));

        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, 1, nullptr);
        QVERIFY(showActive(dlg));
        dlg.FocusPostingFrame();
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        f.seam.clear();
        f.seam.messageAnswers << 7 << 7;   // No to the questions
        press(Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), messages);
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej")), storedBefore);
    }

    // An invoice number already used in the journal's year is told (2011) when the field is left;
    // the same number on the voucher being edited is not.
    void takenInvoiceNumberTold_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("new voucher") << 2 << QList<int>{2011};
        QTest::newRow("the stored voucher itself") << 1 << QList<int>{};
    }
    void takenInvoiceNumberTold()
    {
        QFETCH(int, mode); QFETCH(QList<int>, messages);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        const TNaploRecord j = journalOf(QStringLiteral("V"));
        TBizonylat stored(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(stored, j, true);
        QVERIFY(stored.Save());
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, mode == 1);
        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, mode, nullptr);
        QVERIFY(showActive(dlg));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        if (mode == 2) QTest::keyClicks(dlg.SzamlaSzamView, QStringLiteral("SZLA-1"));
        QCOMPARE(dlg.SzamlaSzamView->text(), QStringLiteral("SZLA-1"));
        f.seam.clear();
        press(Qt::Key_Return);
        QCOMPARE(f.seam.messageNumbers(), messages);
        QVERIFY(dlg.isVisible());
    }
};

QTEST_MAIN(TestInvoiceDlg)
#include "tst_invoicedlg.moc"
