// The cash desk's posting proposal from the VAT lines and the single-line panel's logic: the
// templates by direction, a negative VAT total, the partly deductible row, a self-assessed set,
// nothing to propose; the posted totals and the remaining net amount; the line check.
#include "data/evadatok.h"
#include "data/ledger.h"
#include "voucherfixture.h"
#include "vouchers/postinglogic.h"

#include <QtTest>

using namespace vouchers;

namespace {

// The cash journal "P" as the template company has it, VAT per line.
TNaploRecord cashJournal()
{
    // Clear first: only the fields the proposal tests rely on are set below, and the rest should
    // have the values of a cleared record.
    TNaploRecord j;
    TNaplok::ClearRecord(j);
    j.NAPLOJEL = QStringLiteral("P");
    j.KEPTIPUS = 3;
    j.AFAOSSZES = false;
    // Each template is a debit account, a credit account and a text. The expected rows further
    // down show their use: 1 and 2 carry the net lines of money paid out and 3 its VAT, 4 carries
    // the net of money received and 0 its VAT. An account left empty here stays empty in the
    // proposed line, as in "/3811".
    j.SABLON[0] = {"3811", "467", "Fizetendő ÁFA"};
    j.SABLON[1] = {"", "3811", "Pénztári kifizetés"};
    j.SABLON[2] = {"529", "3811", "Szolgáltatás"};
    j.SABLON[3] = {"466", "3811", "Levonható ÁFA"};
    j.SABLON[4] = {"3811", "911", "Pénztári bevétel"};
    j.SABLON[5] = {"3811", "", "Pénztári befizetés"};
    return j;
}

// Builds one VAT line from whole forints. The gross amount is derived from the other two, so the
// three always agree, also for negative input: -1000 and -200 give -1200. The row code goes into
// the first slot only.
TBizonylatAFARecord vat(qint64 net, qint64 vatAmount, const QString &row)
{
    TBizonylatAFARecord l;
    TBizonylatAFAk::ClearRecord(l);
    l.NETTO = Money::fromInt(net);
    l.AFAOSSZEG = Money::fromInt(vatAmount);
    l.BRUTTO = l.NETTO + l.AFAOSSZEG;
    l.AFABEVSOR[0] = row;
    return l;
}

// Turns a buffer into strings that QCOMPARE can show in full on a failure, as "debit/credit amount
// text". Lines with a zero forint amount are skipped, so padding lines don't have to be listed in
// the expectations. An empty text leaves the blank before it, hence the expected "/ 300 ".
QStringList described(const TKontirBuffer &b)
{
    QStringList out;
    for (const TBizonylatTetelRecord &l : b.lines())
        if (!l.FORINTOSSZ.isZero())
            out << QStringLiteral("%1/%2 %3 %4").arg(l.TARTOZIK, l.KOVETEL).arg(l.FORINTOSSZ.wholePart()).arg(l.SZOVEG);
    return out;
}

// Stands in for the voucher form behind TKontirKepLogic. The getters return the current fields at
// each call, so a test can change the journal, the rate or the partner flag after the logic object
// has been built.
struct Host : TKontirKepHost {
    TNaploRecord journal;
    TDevizaRecord rate;
    bool partner = false;
    int VoucherYear() const override { return 2004; }
    TNaploRecord JournalRecord() const override { return journal; }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    QDate VoucherDate() const override { return QDate(2004, 4, 15); }
    bool HasPartner() const override { return partner; }
};

} // namespace

// Qt Test finds the private slots through the meta-object, which is why the class needs Q_OBJECT
// and, being defined in a .cpp, the moc include at the end. A slot ending in _data isn't run as a
// test; it supplies the rows of the slot it is named after.
class TestPostings : public QObject {
    Q_OBJECT
private slots:
    void cashProposal_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("summedVat");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("vatLines");   // "net;vat;row"
        QTest::addColumn<QStringList>("proposed");
        QTest::addColumn<bool>("selfAssessed");
        QTest::newRow("cash out, VAT per line") << false << false << 2006 << QStringList{"1000;200;20"}
                                                << QStringList{"/3811 1000 Pénztári kifizetés", "466/3811 200 Levonható ÁFA"} << false;
        QTest::newRow("cash in") << true << false << 2006 << QStringList{"1000;200;05"}
                                 << QStringList{"3811/911 1000 Pénztári bevétel", "3811/467 200 Fizetendő ÁFA"} << false;
        // The amounts come out positive and the accounts change sides instead: template 1's
        // "/3811" becomes "3811/", and "466/3811" becomes "3811/466".
        QTest::newRow("negative VAT swaps the sides") << false << false << 2006 << QStringList{"-1000;-200;20"}
                                                      << QStringList{"3811/ 1000 Pénztári kifizetés", "3811/466 200 Levonható ÁFA"} << false;
        // The VAT of 270 is split into 189 deductible (70%) and 81 that is not. The second part
        // gets a text that none of cashJournal's templates has.
        QTest::newRow("partly deductible row") << false << false << 2004 << QStringList{"1000;270;90"}
                                               << QStringList{"/3811 1000 Pénztári kifizetés", "466/3811 189 Levonható ÁFA",
                                                              "/3811 81 Telefondíj"}
                                               << false;
        // With summed VAT, 20 + 40 + 60 becomes one line of 120, while the net amounts stay
        // separate. Templates 1 and 2 serve the first two; the third net amount is still proposed,
        // with neither accounts nor text.
        QTest::newRow("third line has no accounts") << false << true << 2006 << QStringList{"100;20;20", "200;40;20", "300;60;20"}
                                                    << QStringList{"/3811 100 Pénztári kifizetés", "529/3811 200 Szolgáltatás",
                                                                   "/ 300 ", "466/3811 120 Levonható ÁFA"}
                                                    << false;
        // The net of 1000 appears once although both VAT lines carry it. The two VAT amounts stay
        // separate despite the summed setting, and their accounts are left empty.
        QTest::newRow("self-assessed pair") << false << true << 2006 << QStringList{"1000;200;04", "1000;200;22"}
                                            << QStringList{"/3811 1000 Pénztári kifizetés", "/ 200 Levonható ÁFA", "/ 200 Levonható ÁFA"}
                                            << true;
        QTest::newRow("nothing with net 0") << false << false << 2006 << QStringList{"0;0;20"} << QStringList{} << false;
    }
    void cashProposal()
    {
        QFETCH(bool, incoming); QFETCH(bool, summedVat); QFETCH(int, year); QFETCH(QStringList, vatLines);
        QFETCH(QStringList, proposed); QFETCH(bool, selfAssessed);
        // The root comes first because the scope takes its path; destruction runs in reverse, so
        // the scope ends while the root still exists.
        TestDataRoot root;
        AppContextScope scope(root.path());
        TEvAdatok rules;
        TNaploRecord journal = cashJournal();
        journal.AFAOSSZES = summedVat;
        TAFAKepBuffer vatBuffer;
        for (const QString &v : vatLines) {
            const QStringList p = v.split(u';');
            vatBuffer.Add(vat(p[0].toLongLong(), p[1].toLongLong(), p[2]));
        }
        TBizonylatFejRecord header;
        TBizonylatFejek::ClearRecord(header);
        header.IRANY = incoming;
        // A value other than zero, so that the zero expected for a self-assessed set can only come
        // from the proposal itself.
        header.AFAOSSZEG = Money::fromInt(1);
        TKontirBuffer postings;
        bool headerChanged = false;
        // The result is true when there was nothing to propose, not on success.
        const bool nothing = ProposeCashPostings(vatBuffer, postings, header, journal, rules, year,
                                                 QDate(year, 10, 1), &headerChanged);
        QCOMPARE(nothing, proposed.isEmpty());
        QCOMPARE(described(postings), proposed);
        QCOMPARE(bool(header.STATUSZ & voucherstatus::SelfAssessed), selfAssessed);
        QCOMPARE(headerChanged, selfAssessed);
        if (selfAssessed) QCOMPARE(header.AFAOSSZEG, Money());
        // Count includes the zero lines that described() leaves out, so a proposal with two
        // visible lines still has to fill at least five.
        if (!nothing) QVERIFY(postings.Count() >= 5);
    }

    void proposedLinesFillTheTrailingBlankLines()
    {
        TKontirBuffer lines;
        lines.Add(postingLine("3811", "911", 10));
        lines.Add(postingLine("", "", 0));
        lines.Add(postingLine("", "", 0));
        QVERIFY(PlaceProposedLine(lines, postingLine("466", "3811", 5)));
        QCOMPARE(lines.Get(1).TARTOZIK, QStringLiteral("466"));
        QVERIFY(!PlaceProposedLine(lines, postingLine("466", "3811", 0)));
        QCOMPARE(lines.Count(), 3);
    }

    void postedTotalsAndRemainingNet()
    {
        VoucherFixture f;
        TKontirBuffer lines;
        lines.Add(postingLine("529", "3811", 1000));
        lines.Add(postingLine("466", "3811", 270));
        const PostedAmounts t = PostedTotals(lines, 2004);
        // Money leaving 3811 on the credit side counts as negative: -(1000 + 270) = -1270.
        QCOMPARE(t.cash, Money::fromInt(-1270));
        QCOMPARE(t.vat, Money::fromInt(270));
        QCOMPARE(t.other, Money::fromInt(1000));
        // The sign of the net amount is dropped and only the other postings count against it: 1500
        // - 1000 = 500. The 270 of VAT plays no part.
        QCOMPARE(RemainingNetAmount(lines, 2004, Money::fromInt(-1500)), Money::fromInt(500));
        // A net amount of zero leaves nothing to post, even though 1000 is already there.
        QCOMPARE(RemainingNetAmount(lines, 2004, Money()), Money());
    }

    void singleLineCheck_data()
    {
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<bool>("headerPartner");
        // The expected message number, 0 meaning that the check passes without any message.
        QTest::addColumn<int>("message");
        QTest::newRow("passes") << "529" << "3811" << false << 0;
        QTest::newRow("customer account without a partner") << "3111" << "911" << false << 2005;
        QTest::newRow("customer account with the header's partner") << "3111" << "911" << true << 0;
        QTest::newRow("node account") << "52" << "3811" << false << 6008;
    }
    void singleLineCheck()
    {
        QFETCH(QString, debit); QFETCH(QString, credit); QFETCH(bool, headerPartner); QFETCH(int, message);
        VoucherFixture f;
        Host host;
        host.partner = headerPartner;
        TKontirBuffer lines;
        lines.Add(postingLine(debit, credit, 100));
        TKontirKepLogic logic(&lines, &host, 2);
        QCOMPARE(logic.CheckLines(false).message, message);
        // The message must also have reached the user interface seam, exactly once.
        QCOMPARE(f.seam.messageNumbers(), message ? QList<int>{message} : QList<int>{});
    }

    // A foreign voucher loaded before its currency's first rate has rates of 0: its lines get
    // no forint amount and are refused, naming the currency and the day its rate was sought for.
    void currencyRowWithoutARateIsRefused()
    {
        VoucherFixture f;
        Host host;
        host.rate.DEVIZANEM = QStringLiteral("EUR");
        host.rate.DATUM = QDate(2004, 3, 8);
        // All four rates are cleared, so none of them can stand in for another.
        host.rate.VETELI = host.rate.ELADASI = host.rate.MNB = host.rate.ERTEKELESI = Money();
        TKontirBuffer lines;
        TKontirKepLogic logic(&lines, &host, 2);
        logic.SetCurrencyView(true);
        TBizonylatTetelRecord row = postingLine("529", "3811", 0);
        row.DEVIZAOSSZ = Money::fromInt(40);
        QVERIFY(!logic.StoreRow(0, row, true));
        QCOMPARE(lines.Get(0).FORINTOSSZ, Money());
        QCOMPARE(logic.CheckLines(false).message, 9102);
        // The day named is the rate record's, 8 March, not the host's voucher date of 15 April.
        QCOMPARE(f.seam.messages.constLast().text.section(u'\n', -1), QStringLiteral("( Dev:EUR  Dátum:2004.03.08. )"));
    }

    // A proposed line of a euro voucher keeps the forints it came with when its row is stored,
    // in a journal whose buying (391.17) and selling (395.43) rates differ: EUR 800 proposed
    // at 312,936 stays, not 800 x 395.43 = 316,344. A currency amount the user changes is
    // converted at the line's rate: 900 x 395.43 = 355,887, also when the currency sub-dialog
    // changes it. On a forint line an amount the currency sub-dialog put in the journal's
    // currency (250,533.81) becomes its forint amount at the forint's rate of 1: 250,534.
    void storedRowKeepsWhatItCameWith()
    {
        VoucherFixture f;
        Host host;
        host.journal.DEVIZAMOD = 0;
        host.rate.DEVIZANEM = QStringLiteral("EUR");
        host.rate.MENNYISEG = 1;
        // Money units are ten-thousandths: 3911700 is 391.17.
        host.rate.VETELI = Money::fromUnits(3911700);
        host.rate.ELADASI = Money::fromUnits(3954300);
        TKontirBuffer lines;
        TKontirKepLogic logic(&lines, &host, 2);
        logic.SetCurrencyView(true);
        // 312,936 is 800 x 391.17, the buying rate, so a conversion at the selling rate would
        // show.
        lines.Put(0, postingLine("3152", "921", 312936, "EUR", 800));
        QVERIFY(logic.StoreRow(0, lines.Get(0), false));
        QCOMPARE(lines.Get(0).FORINTOSSZ, Money::fromInt(312936));
        TBizonylatTetelRecord changed = lines.Get(0);
        changed.DEVIZAOSSZ = Money::fromInt(900);
        QVERIFY(logic.StoreRow(0, changed, true));
        QCOMPARE(lines.Get(0).FORINTOSSZ, Money::fromInt(355887));
        // A currency amount the sub-dialog changes alone (EUR 1,000) still has its forints
        // converted again: 1000 x 395.43 = 395,430.
        changed = lines.Get(0);
        changed.DEVIZAOSSZ = Money::fromInt(1000);
        // Put has already written the 1,000 into the buffer, so the row handed to StoreRow equals
        // the stored one, and comparing those two would reveal no change.
        lines.Put(0, changed);
        QVERIFY(logic.StoreRow(0, lines.Get(0), false));
        QCOMPARE(lines.Get(0).FORINTOSSZ, Money::fromInt(395430));

        // Only the currency name changes; the euro rates stay in the record, so the expected
        // result also shows that they aren't applied to forints.
        host.rate.DEVIZANEM = QStringLiteral("HUF");
        TBizonylatTetelRecord fromSubDialog = postingLine("384", "3111", 0);
        fromSubDialog.DEVIZAOSSZ = Money::fromUnits(2505338100);
        fromSubDialog.DEVIZAOSZ2 = Money::fromUnits(6355500);
        fromSubDialog.DEVIZANEM2 = QStringLiteral("EUR");
        lines.Put(1, fromSubDialog);
        QVERIFY(logic.StoreRow(1, lines.Get(1), false));
        QCOMPARE(lines.Get(1).FORINTOSSZ, Money::fromInt(250534));
        // The rounded amount is written back to the currency field too, while the second
        // currency's 635.55 stays as it was.
        QCOMPARE(lines.Get(1).DEVIZAOSSZ, Money::fromInt(250534));
        QCOMPARE(lines.Get(1).DEVIZAOSZ2, Money::fromUnits(6355500));
    }

    void proposalIsAskedUntilOneIsMade()
    {
        struct Asking : Host {
            int asked = 0;
            // True means that nothing was proposed yet, so the first call keeps the proposal
            // pending and the second ends it. The last two of the four RowEntered calls must not
            // ask again.
            bool ProposePostings() override { return ++asked < 2; }
        } host;
        TKontirBuffer lines;
        TKontirKepLogic logic(&lines, &host, 2);
        for (int i = 0; i < 4; ++i) logic.RowEntered();
        QCOMPARE(host.asked, 2);
        QVERIFY(!logic.ProposalPending());

        TKontirBuffer used;
        used.Add(postingLine("529", "3811", 5));
        // Mode 1 is an existing voucher being edited, mode 2 a new one. Only a new voucher with an
        // empty buffer starts with a proposal pending.
        TKontirKepLogic editing(&used, &host, 1);
        QVERIFY(!editing.ProposalPending());
        // A new voucher that comes back with its lines (after a refused store) is not proposed
        // for a second time.
        TKontirKepLogic back(&used, &host, 2);
        QVERIFY(!back.ProposalPending());
    }
};

// Runs with a QCoreApplication, so these tests can't create widgets.
QTEST_GUILESS_MAIN(TestPostings)
#include "tst_postings.moc"
