// Finding vouchers: the quick search of original vouchers with their open amounts (bank and
// reversed vouchers left out, the settlement lists, narrowing, a voucher deleted meanwhile),
// the browser's search criterion as bound values, and the lines that settled an invoice.
#include "companyfixture.h"
#include "data/bizonylat.h"
#include "data/ledger.h"
#include "storedvoucher.h"
#include "vouchers/vouchersearchlogic.h"

#include <QtTest>

using namespace vouchers;

namespace {

// Tests the voucher searches without any form, against books that each test builds for itself. A
// test creates a VoucherFixture, lets fillBooks store the partner and the vouchers, and only then
// searches; the searches take no database argument, so that order matters. Expected values all
// derive from the amounts in fillBooks and from the KAPCS fields set here, which tie a bank line
// to the invoice it settles. A change to those books therefore shifts the expectations of several
// tests at once.
TBizonylatTetelRecord settling(const QString &debit, const QString &credit, qint64 amount, const QString &journal,
                               const QString &number)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, amount);
    l.DEVIZAOSZ2 = l.FORINTOSSZ;
    // The link year is fixed, so the invoice named by journal and number has to be one of 2004.
    l.KAPCSEV = 2004;
    l.KAPCSNAPLO = journal;
    l.KAPCSBIZSZ = number;
    return l;
}

// Customer invoices V1 (open) and V2 (settled by the bank), a supplier invoice S1 and a
// supplier credit note S2, a reversed invoice V3 and the bank statement B1.
void fillBooks(VoucherFixture &f)
{
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}, {"SZEKIRSZ", "1111"}, {"SZEKVAROS", "Budapest"},
                    {"SZEKCIM", "Fő utca 1."}}));
    QVERIFY(storeVoucher(f, {"V", "V1", {postingLine("3111", "911", 1000)}, 1000, "P1"}));
    QVERIFY(storeVoucher(f, {"V", "V2", {postingLine("3111", "911", 1000)}, 1000, "P1", 0, false, "O'Brien/2"}));
    QVERIFY(storeVoucher(f, {"SZ", "S1", {postingLine("529", "4541", 500)}, 500, "P2"}));
    // The negative amount is what moves S2 from the supplier list to the customer list of invoices
    // to settle.
    QVERIFY(storeVoucher(f, {"SZ", "S2", {postingLine("529", "4541", -300)}, -300, "P2"}));
    QVERIFY(storeVoucher(f, {"V", "V3", {postingLine("3111", "911", 700)}, 700, "P1", 0, true}));
    // Settles V2 in full: 1000 - 1000 leaves 0 open.
    QVERIFY(storeVoucher(f, {"B", "B1", {settling("384", "3111", 1000, "V", "V2")}}));
    // A reversed payment settles nothing.
    QVERIFY(storeVoucher(f, {"B", "B2", {settling("384", "3111", 400, "V", "V1")}, 0, "", 0, true}));
}

// Turns each row into text such as "V1=1000", keeping the row order, so one comparison checks
// selection, sorting and open amount together. Only the whole part is shown, which is enough for
// the whole amounts stored above.
QStringList numbers(const QList<OriginalVoucherRow> &rows)
{
    QStringList out;
    for (const OriginalVoucherRow &r : rows) out << r.header.BIZONYSZAM + u'=' + QString::number(r.open.wholePart());
    return out;
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void quickSearchListsWithOpenAmounts_data()
    {
        QTest::addColumn<int>("listType");
        QTest::addColumn<QStringList>("rows");
        // V1 stays at 1000, not 600, because the 400 of B2 is reversed. V2 is still listed
        // although nothing is open on it.
        QTest::newRow("every voucher") << 0 << QStringList{"S1=500", "S2=-300", "V1=1000", "V2=0"};
        // V2 drops out with 0 open, and S2 follows the customer invoice.
        QTest::newRow("customer invoices to settle") << 1 << QStringList{"V1=1000", "S2=-300"};
        QTest::newRow("supplier invoices to settle") << 2 << QStringList{"S1=500"};
        // V2, the one given an original number in fillBooks, comes first; the rest keep the order
        // of list type 0.
        QTest::newRow("by original number") << 4 << QStringList{"V2=0", "S1=500", "S2=-300", "V1=1000"};
    }
    void quickSearchListsWithOpenAmounts()
    {
        QFETCH(int, listType); QFETCH(QStringList, rows);
        VoucherFixture f;
        fillBooks(f);
        TOriginalVoucherSearch search;
        QVERIFY(search.Build());
        search.Rearrange(listType, 0, -1);
        QCOMPARE(numbers(search.Rows()), rows);
    }

    void quickSearchNarrowsAndLocates()
    {
        VoucherFixture f;
        fillBooks(f);
        TOriginalVoucherSearch search;
        QVERIFY(search.Build());
        // A row index holds only for the current arrangement: once narrowed to P1, V1 stands at 0.
        // The comparisons with v1 therefore come before the narrowing.
        const int v1 = search.Find(2004, "V", "V1");
        QCOMPARE(search.Rows()[v1].partnerName, QStringLiteral("Alfa Kft."));
        QCOMPARE(search.Rows()[v1].partnerAddress, QStringLiteral("1111, Budapest Fő utca 1."));
        // Lower-case prefixes match, and of V1 and V2 the first one is taken.
        QCOMPARE(search.LocateKey(2004, "v", "v"), v1);
        QCOMPARE(search.LocateInvoiceNumber("o'b"), search.Find(2004, "V", "V2"));

        const int row = search.NarrowToPartner("P1", 0);
        QCOMPARE(search.Narrowing(), 1);
        QCOMPARE(numbers(search.Rows()), (QStringList{"V1=1000", "V2=0"}));
        QCOMPARE(search.Rows()[row].header.BIZONYSZAM, QStringLiteral("V1"));
        // A partner without vouchers gives -1 and message 2023, and the earlier narrowing stays,
        // hence still two rows.
        QCOMPARE(search.NarrowToPartner("NINCS", 0), -1);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2023});
        QCOMPARE(search.Rows().size(), 2);
        search.DropNarrowing(row);
        // Seven vouchers are stored; the reversed V3 and the bank vouchers B1 and B2 are left out.
        QCOMPARE(search.Rows().size(), 4);
    }

    void chosenVoucherDeletedMeanwhile()
    {
        VoucherFixture f;
        fillBooks(f);
        TOriginalVoucherSearch search;
        QVERIFY(search.Build());
        const OriginalVoucherRow row = search.Rows()[search.Find(2004, "V", "V1")];
        TBizonylatFejRecord header;
        // Succeeds while V1 exists, so the later refusal can only come from the deletion. It also
        // fills the header, which makes the final check prove that a failed call clears it.
        QVERIFY(TOriginalVoucherSearch::TakeChosen(row, header));
        QCOMPARE(header.FIZETENDO, Money::fromInt(1000));
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        QVERIFY(v.Delete(2004, "V", "V1"));
        QVERIFY(!TOriginalVoucherSearch::TakeChosen(row, header));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9005});
        QVERIFY(header.BIZONYSZAM.isEmpty());
    }

    void searchCriteria_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("basis");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("partner") << int(VoucherSearchKind::Partner) << "P2" << qint64(0) << 0 << QStringList{"S1", "S2"};
        QTest::newRow("original number with a quote") << int(VoucherSearchKind::InvoiceNumber) << "O'Brien" << qint64(0) << 0
                                                      << QStringList{"V2"};
        // As a wildcard, a bare percent sign would match any number; the empty result shows it is
        // taken literally.
        QTest::newRow("percent typed matches itself") << int(VoucherSearchKind::InvoiceNumber) << "%" << qint64(0) << 0
                                                      << QStringList{};
        // Unlike the quick search, this one returns bank vouchers, even the reversed B2.
        QTest::newRow("debit account") << int(VoucherSearchKind::DebitAccount) << "384" << qint64(0) << 0 << QStringList{"B1", "B2"};
        // V2 also totals 1000 but has 0 open, so only V1 fits.
        QTest::newRow("open amount") << int(VoucherSearchKind::Amount) << "" << qint64(1000) << int(AmountBasis::Open)
                                     << QStringList{"V1"};
        QTest::newRow("settled amount") << int(VoucherSearchKind::Amount) << "" << qint64(1000) << int(AmountBasis::Settled)
                                        << QStringList{"V2"};
    }
    void searchCriteria()
    {
        QFETCH(int, kind); QFETCH(QString, text); QFETCH(qint64, amount); QFETCH(int, basis); QFETCH(QStringList, found);
        VoucherFixture f;
        fillBooks(f);
        TVoucherSearchCriteria c;
        c.kind = VoucherSearchKind(kind);
        // The same text goes into all three fields; the kind decides which one counts.
        c.partner = c.invoiceNumber = c.account = text;
        c.amount = Money::fromInt(amount);
        c.amountBasis = AmountBasis(basis);
        c.Normalize();
        // The typed text must not appear in the SQL condition. Every string contains the empty
        // string, so the amount rows look for a character that cannot occur there instead.
        QVERIFY(!VoucherSearchCondition(c).where.contains(text.isEmpty() ? QStringLiteral("\x01") : text));
        QStringList got;
        for (const VoucherKey &k : FindVouchers(c)) got << k.number;
        QCOMPARE(got, found);
    }

    void linesThatSettledAnInvoice()
    {
        VoucherFixture f;
        fillBooks(f);
        // Case and surrounding spaces in the key are ignored.
        const QList<RelatedLine> lines = RelatedVoucherLines(2004, " v ", "V2 ");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].voucher, (VoucherKey{2004, "B", "B1"}));
        QCOMPARE(lines[0].credit, QStringLiteral("3111"));
        QCOMPARE(lines[0].forint, Money::fromInt(1000));
        // The lines of a reversed voucher are listed too, marked.
        const QList<RelatedLine> reversed = RelatedVoucherLines(2004, "V", "V1");
        QCOMPARE(reversed.size(), 1);
        QVERIFY(reversed[0].storno);
        QVERIFY(RelatedVoucherLines(2004, "SZ", "S1").isEmpty());
    }
};

// Creates no GUI application, so a test added here cannot open widgets.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
