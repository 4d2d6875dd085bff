// The itemised opening dialog driven by keys: an unknown partner code is taken while typing and
// refused at store; the store's refusals in their order with the focus where they put it, the
// dialog open and nothing stored; a self-assessed set of VAT lines marked at the store. (The
// voucher typed and stored through the entry dispatcher is in tst_entrylaunch.)
#include "companyfixture.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "showactive.h"
#include "vouchers/bizonylatn1dlg.h"
#include "vouchers/kontirkep.h"
#include "voucherfixture.h"

#include <QLineEdit>
#include <QtTest>

namespace {

const QDate Day(2004, 1, 1);

void addPartner(VoucherFixture &f)
{
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
}

TNaploRecord openingJournal()
{
    TNaploRecord j;
    ReadJournalRecord(2004, QStringLiteral("NYV"), j);
    return j;
}

// An opening voucher of P1 on the journal with "debit/credit/forint" posting lines; an empty
// list makes a new one.
void prepare(TBizonylat &v, const QStringList &postings)
{
    const TNaploRecord journal = openingJournal();
    v.SetJournal(journal);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = journal.NAPLOJEL;
    h.BIZONYKELT = Day;
    h.DEVIZANEM = QStringLiteral("HUF");
    TDevizaRecord huf;
    GetRateValidOn(QStringLiteral("HUF"), huf, Day);
    v.SetCurrency(huf);
    if (!postings.isEmpty()) {
        h.BIZONYSZAM = QStringLiteral("NYV-0001");
        h.SZAMLASZAM = QStringLiteral("SZLA-2003/1");
        h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = Day;
        h.PARTNER = QStringLiteral("P1");
        TKontirBuffer lines;
        for (const QString &posting : postings) {
            const QStringList p = posting.split(u'/');
            lines.Add(postingLine(p[0], p[1], p[2].toLongLong()));
        }
        v.SetPostingLines(lines);
    }
    v.SetHeader(h);
}

void press(Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

class TestItemisedOpeningDlg : public QObject {
    Q_OBJECT
private slots:
    // Leaving a partner code the register does not know says nothing; the store refuses it.
    void unknownPartnerTakenWhileTyping()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, {});
        TBizonylat_N1_Dlg dlg(v, 2, nullptr);
        QVERIFY(showActive(dlg));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        press(Qt::Key_Return, 2);
        QVERIFY(dlg.PartnerKodView->hasFocus());
        QTest::keyClicks(dlg.PartnerKodView, QStringLiteral("p9"));
        press(Qt::Key_Return);
        QVERIFY(f.seam.messages.isEmpty());
        QVERIFY(dlg.TelephelyView->hasFocus());
        QVERIFY(dlg.PartnerNevView->text().isEmpty());
    }

    // A stored opening voucher changed before PgDn in its postings: the messages in the checks'
    // order (the questions answered as listed), the focus where they put it, nothing stored.
    void storeRefused_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QStringList>("postings");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QString>("focus");
        const QStringList customer{"3111/491/1270"};
        const int Y = mv::mrYes, N = mv::mrNo;
        QTest::newRow("no partner") << "" << customer << false << QList<int>{} << QList<int>{2005} << "PartnerNevView";
        QTest::newRow("unknown partner") << "P9" << customer << false << QList<int>{} << QList<int>{2006} << "PartnerKodView";
        QTest::newRow("closed month") << "P1" << customer << true << QList<int>{} << QList<int>{3151} << "TeljesitesKelt";
        QTest::newRow("unbalanced") << "P1" << QStringList{"3111//1270"} << false << QList<int>{} << QList<int>{6005}
                                    << "Osszeg1";
        QTest::newRow("supplier with a VAT account, No") << "P1" << QStringList{"466/4541/250", "491/4541/1000"} << false
                                                         << QList<int>{N} << QList<int>{2081} << "Osszeg1";
        QTest::newRow("then without VAT lines, No") << "P1" << QStringList{"466/4541/250", "491/4541/1000"} << false
                                                    << QList<int>{Y, N} << QList<int>{2081, 2082} << "Osszeg1";
    }
    void storeRefused()
    {
        QFETCH(QString, partner); QFETCH(QStringList, postings); QFETCH(bool, closed); QFETCH(QList<int>, answers);
        QFETCH(QList<int>, messages); QFETCH(QString, focus);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        if (closed) {
            TIdoszakZarasok locks(QStringLiteral("Dat001/"));
            locks.Load(2004);
            locks.SetMonth(1, true);
            QVERIFY(locks.Save(TDataChange::LockVouchers));
        }
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, postings);
        TBizonylatFejRecord h = v.header();
        h.PARTNER = partner;
        v.SetHeader(h);
        TBizonylat_N1_Dlg dlg(v, 1, nullptr);
        QVERIFY(showActive(dlg));
        dlg.FocusPostingFrame();
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        for (int a : answers) f.seam.messageAnswers << a;
        press(Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), messages);
        if (partner == u"P9") QVERIFY(f.seam.messages.constFirst().text.contains(QStringLiteral("( Partner : P9")));
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej")), 0);
    }

    // VAT lines whose payable nets equal their deductible nets mark the voucher self-assessed at
    // the store, with the supplier bit for a supplier account, and its VAT totals zeroed.
    void selfAssessedMarkedAtStore()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, {"491/4541/1250"});
        TAFAKepBuffer vat;
        for (const char *row : {"09", "22"}) {
            TBizonylatAFARecord l = vatLine(1250, 1000, 250);
            l.AFABEVSOR[0] = QString::fromLatin1(row);
            vat.Add(l);
        }
        v.SetVatLines(vat);
        TBizonylatFejRecord h = v.header();
        h.AFAOSSZEG = Money::fromInt(500);
        v.SetHeader(h);
        TBizonylat_N1_Dlg dlg(v, 1, nullptr);
        QVERIFY(showActive(dlg));
        dlg.FocusPostingFrame();
        press(Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));
        QCOMPARE(v.header().STATUSZ & (voucherstatus::SelfAssessed | voucherstatus::SelfAssessedSupplier),
                 voucherstatus::SelfAssessed | voucherstatus::SelfAssessedSupplier);
        QCOMPARE(v.header().AFAOSSZEG, Money());
    }
};

QTEST_MAIN(TestItemisedOpeningDlg)
#include "tst_itemisedopeningdlg.moc"
