// The voucher browser's list: its eleven orders read by pages forward and backward, the
// partner and cost-bearer filters and a caller's narrowing with apostrophes, "%" and "_" in the
// values (which match themselves and never widen the list), the voucher search, the computed
// open and settled amounts and the cell texts, and what its keys decide: storno and delete
// refused for locked or settled vouchers, toggled and deleted otherwise, where the list stands
// after a delete, and printing that is not there yet.
#include "browserbooks.h"
#include "data/cegadatok.h"
#include "vouchers/browserlogic.h"
#include "vouchers/voucheroperationslogic.h"

#include <QtTest>

using namespace vouchers;
using namespace browserbooks;

namespace {

// The whole list read forward and backward in pages of two.
QStringList pagedForward(TVoucherBrowser &b)
{
    QList<BrowserRow> all, page = b.First(2);
    while (!page.isEmpty()) {
        all += page;
        page = b.After(page.constLast(), 2);
    }
    return ids(all);
}

QStringList pagedBackward(TVoucherBrowser &b)
{
    QList<BrowserRow> all, page = b.Last(2);
    while (!page.isEmpty()) {
        all = page + all;
        page = b.Before(page.constFirst(), 2);
    }
    return ids(all);
}

} // namespace

class TestBrowserLogic : public QObject {
    Q_OBJECT
private slots:
    void orders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("recording") << 0 << "<Rögzítési sorrend>" << QStringList{"S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1", "B1/1"};
        QTest::newRow("outside the range") << 11 << "<Rögzítési sorrend>"
                                           << QStringList{"S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1", "B1/1"};
        QTest::newRow("number") << 1 << "Bizonylatszám" << QStringList{"B1/1", "S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1"};
        QTest::newRow("original number") << 2 << "Eredeti bizonylatszám"
                                         << QStringList{"B1/1", "V2/1", "S1/1", "S1/2", "V'1%/1", "V'1%/2"};
        QTest::newRow("partner") << 3 << "Partner" << QStringList{"B1/1", "V'1%/1", "V'1%/2", "V2/1", "S1/1", "S1/2"};
        QTest::newRow("cost bearer") << 4 << "Költségviselő" << QStringList{"B1/1", "S1/1", "S1/2", "V'1%/2", "V2/1", "V'1%/1"};
        QTest::newRow("debit") << 5 << "Tartozik" << QStringList{"V'1%/1", "V'1%/2", "V2/1", "B1/1", "S1/2", "S1/1"};
        QTest::newRow("credit") << 6 << "Követel" << QStringList{"B1/1", "S1/1", "S1/2", "V'1%/2", "V'1%/1", "V2/1"};
        QTest::newRow("gross") << 7 << "Bruttó összeg" << QStringList{"B1/1", "V2/1", "V'1%/1", "V'1%/2", "S1/1", "S1/2"};
        QTest::newRow("net") << 8 << "Nettó összeg" << QStringList{"B1/1", "S1/1", "S1/2", "V2/1", "V'1%/1", "V'1%/2"};
        QTest::newRow("voucher date") << 9 << "Bizonylat kelte" << QStringList{"S1/1", "S1/2", "V2/1", "V'1%/1", "V'1%/2", "B1/1"};
        QTest::newRow("fulfilment") << 10 << "Teljesítés napja" << QStringList{"V2/1", "V'1%/1", "V'1%/2", "S1/1", "S1/2", "B1/1"};
    }
    void orders()
    {
        QFETCH(int, order); QFETCH(QString, label); QFETCH(QStringList, rows);
        VoucherFixture f;
        fillBooks(f);
        TVoucherBrowser b(order);
        QCOMPARE(b.OrderLabel(), label);
        QCOMPARE(ids(b.First(100)), rows);
        QCOMPARE(pagedForward(b), rows);
        QCOMPARE(pagedBackward(b), rows);
        QCOMPARE(b.Count(), rows.size());
        const QList<BrowserRow> all = b.First(100);
        QCOMPARE(b.RowIndex(all.at(3)), 3);
        QCOMPARE(ids(b.Page(2, 3)), rows.mid(2, 3));
    }

    void filters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("from");     // the row current when the filter was chosen
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("every voucher") << 0 << "V'1%/1" << "<minden bizonylat>"
                                       << QStringList{"B1/1", "S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1"};
        QTest::newRow("partner with ' % _") << 1 << "V'1%/1" << "Partner" << QStringList{"V'1%/1", "V'1%/2"};
        QTest::newRow("cost bearer with _ %") << 2 << "V'1%/1" << "Költségviselő" << QStringList{"V'1%/1"};
        QTest::newRow("a row without partner filters nothing") << 1 << "B1/1" << "Partner"
                                                               << QStringList{"B1/1", "S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1"};
        QTest::newRow("a row without cost bearer filters nothing") << 2 << "S1/1" << "Költségviselő"
                                                                   << QStringList{"B1/1", "S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1"};
    }
    void filters()
    {
        QFETCH(int, filter); QFETCH(QString, from); QFETCH(QString, label); QFETCH(QStringList, rows);
        VoucherFixture f;
        fillBooks(f);
        TVoucherBrowser b(1);
        const QList<BrowserRow> all = b.First(100);
        const BrowserRow current = *std::find_if(all.begin(), all.end(), [&](const BrowserRow &r) { return id(r) == from; });
        b.SetOrderAndFilter(1, BrowserFilter(filter), &current);
        QCOMPARE(b.FilterLabel(), label);
        QCOMPARE(ids(b.First(100)), rows);
        QCOMPARE(pagedForward(b), rows);
        QCOMPARE(b.Count(), rows.size());
    }

    void callerNarrowsToOneVoucher()
    {
        VoucherFixture f;
        fillBooks(f);
        TVoucherBrowser b(1, BrowserScope{2004, "V", "V'1%"});
        QCOMPARE(ids(b.First(100)), (QStringList{"V'1%/1", "V'1%/2"}));
        QVERIFY(!b.Locate({2004, "V", "V2"}));
        QCOMPARE(id(*b.Locate({2004, "V", "V'1%"}, 2)), QStringLiteral("V'1%/2"));
    }

    void search_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");     // journal|number, partner, number, cost bearer or account
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("basis");
        QTest::addColumn<QString>("found");    // empty: message 2023
        QTest::addColumn<int>("count");        // rows of the list afterwards
        const int Voucher = int(VoucherSearchKind::Voucher), Amount = int(VoucherSearchKind::Amount);
        QTest::newRow("voucher, case ignored") << Voucher << "v|v'1%" << qint64(0) << 0 << "V'1%/1" << 6;
        QTest::newRow("journal only") << Voucher << "sz|" << qint64(0) << 0 << "S1/1" << 6;
        QTest::newRow("number only") << Voucher << "|v2" << qint64(0) << 0 << "V2/1" << 6;
        QTest::newRow("% is no wildcard") << Voucher << "v|v%" << qint64(0) << 0 << "" << 6;
        QTest::newRow("partner becomes the filter") << int(VoucherSearchKind::Partner) << "O'Br%_1" << qint64(0) << 0
                                                    << "V'1%/1" << 2;
        QTest::newRow("original number") << int(VoucherSearchKind::InvoiceNumber) << "SZ-1" << qint64(0) << 0 << "V2/1" << 6;
        QTest::newRow("cost bearer") << int(VoucherSearchKind::CostBearer) << "KX1Y" << qint64(0) << 0 << "V2/1" << 6;
        QTest::newRow("_ is no wildcard") << int(VoucherSearchKind::CostBearer) << "K_1_" << qint64(0) << 0 << "" << 6;
        QTest::newRow("debit account") << int(VoucherSearchKind::DebitAccount) << "529" << qint64(0) << 0 << "S1/1" << 6;
        QTest::newRow("credit account") << int(VoucherSearchKind::CreditAccount) << "467" << qint64(0) << 0 << "V'1%/2" << 6;
        QTest::newRow("net") << Amount << "" << qint64(400) << int(AmountBasis::Net) << "V2/1" << 6;
        QTest::newRow("gross") << Amount << "" << qint64(2000) << int(AmountBasis::Gross) << "S1/1" << 6;
        QTest::newRow("open") << Amount << "" << qint64(270) << int(AmountBasis::Open) << "V'1%/1" << 6;
        QTest::newRow("settled") << Amount << "" << qint64(1000) << int(AmountBasis::Settled) << "V'1%/1" << 6;
        QTest::newRow("open, none") << Amount << "" << qint64(271) << int(AmountBasis::Open) << "" << 6;
        QTest::newRow("date") << int(VoucherSearchKind::Date) << "" << qint64(0) << 0 << "V2/1" << 6;
    }
    void search()
    {
        QFETCH(int, kind); QFETCH(QString, text); QFETCH(qint64, amount); QFETCH(int, basis); QFETCH(QString, found);
        QFETCH(int, count);
        VoucherFixture f;
        fillBooks(f);
        TVoucherBrowser b(1);
        // The voucher search looks at every row, whatever the filter was.
        const BrowserRow first = b.First(1).constFirst();
        b.SetOrderAndFilter(1, BrowserFilter::CostBearer, &b.First(100)[3]);
        TVoucherSearchCriteria c;
        c.kind = VoucherSearchKind(kind);
        c.year = 2004;
        c.journal = text.section(u'|', 0, 0);
        c.number = text.section(u'|', 1, 1);
        c.partner = text;
        c.invoiceNumber = c.costBearer = c.account = text;
        c.amount = Money::fromInt(amount);
        c.amountBasis = AmountBasis(basis);
        c.date = QDate(2004, 4, 5);
        const std::optional<BrowserRow> row = b.Search(c, &first);
        QCOMPARE(row ? id(*row) : QString(), found);
        QCOMPARE(f.seam.messageNumbers(), found.isEmpty() ? QList<int>{2023} : QList<int>{});
        QCOMPARE(b.Count(), count);
    }

    void computedFieldsAndCellTexts()
    {
        VoucherFixture f;
        fillBooks(f);
        TVoucherBrowser b(1);
        const QList<BrowserRow> rows = b.First(100);
        const BrowserRow &invoice = rows.at(3);   // V'1%/1
        QCOMPARE(invoice.settled, Money::fromInt(1000));
        QCOMPARE(invoice.open, Money::fromInt(270));
        QCOMPARE(invoice.partnerName, QStringLiteral("O'Brien és Társa"));
        QCOMPARE(invoice.partnerAddress, QStringLiteral("HU 1111, Budapest Fő utca 1."));
        QCOMPARE(BrowserCellText(invoice, "NYITOTT"), QStringLiteral("270,00"));
        QCOMPARE(BrowserCellText(invoice, "BIZONYKELT"), QStringLiteral("2004.04.10."));
        QCOMPARE(BrowserCellText(invoice, "KEPTIPUS"), QStringLiteral("Vevő bizonylat"));
        QCOMPARE(BrowserCellText(invoice, "IRANY"), QStringLiteral("+"));
        QCOMPARE(BrowserDetailPanel(invoice.journalKind), 0);
        const BrowserRow &bank = rows.at(0);
        QCOMPARE(BrowserCellText(bank, "KEPTIPUS"), QStringLiteral("Bank bizonylat"));
        QCOMPARE(BrowserCellText(bank, "NYITOTT"), QStringLiteral("0,00"));
        QCOMPARE(BrowserDetailPanel(bank.journalKind), 1);
        BrowserRow odd = bank;
        odd.journalKind = 9;
        odd.line.FUGGOTETEL = 2;
        QCOMPARE(BrowserCellText(odd, "KEPTIPUS"), QStringLiteral("* ismeretlen bizonylattípus *"));
        QCOMPARE(BrowserCellText(odd, "FUGGOTETEL"), QStringLiteral("Függő (A)"));
        // "Lezárva": blank for a voucher never locked, the date for a locked one.
        QVERIFY(BrowserCellText(bank, "LEZARAS").isEmpty());
        odd.header.LEZARAS = QDate(2004, 5, 2);
        QCOMPARE(BrowserCellText(odd, "LEZARAS"), QStringLiteral("2004.05.02."));
        QCOMPARE(BrowserColumns().size(), 28);
        QCOMPARE(QString::fromUtf8(BrowserColumns().constLast().title), QStringLiteral("Nyitott összeg"));
    }

    // A locked voucher is refused (2015) before a settled one (2027); otherwise F8 toggles the
    // storno on Yes, and Ctrl+F8 deletes only where the company allows it.
    void reverseAndDelete()
    {
        VoucherFixture f;
        fillBooks(f);
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        TVoucherBrowser b(1);
        auto row = [&](const QString &which) {
            for (const BrowserRow &r : b.First(100))
                if (id(r) == which) return r;
            return BrowserRow();
        };
        QVERIFY(!BrowserReverse(ops, f.gear.DB_BizFej, row("V'1%/1")));
        QVERIFY(f.db().exec("UPDATE main.BizonylatFej SET LEZARAS='2004-05-01' WHERE BIZONYSZAM='V''1%'"));
        QVERIFY(!BrowserDelete(ops, f.gear.DB_BizFej, row("V'1%/1")));   // physical deletes are off: nothing asked
        CompanyData().FizikaiTorles = true;
        QVERIFY(!BrowserDelete(ops, f.gear.DB_BizFej, row("V'1%/1")));
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2027, 2015}));

        f.seam.clear();
        f.seam.messageAnswers << mv::mrNo << mv::mrYes;
        QVERIFY(!BrowserReverse(ops, f.gear.DB_BizFej, row("S1/1")));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1' AND STORNO=1"), 0);
        QVERIFY(BrowserReverse(ops, f.gear.DB_BizFej, row("S1/1")));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1' AND STORNO=1"), 1);
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2012, 2012}));

        // After a delete the list stands on the voucher that followed, or the one before the last.
        QCOMPARE(id(*b.RowAfterVoucher(row("S1/1"))), QStringLiteral("V'1%/1"));
        QCOMPARE(id(*b.RowAfterVoucher(row("V2/1"))), QStringLiteral("V'1%/2"));
        f.seam.clear();
        f.seam.messageAnswers << mv::mrYes;
        QVERIFY(BrowserDelete(ops, f.gear.DB_BizFej, row("S1/1")));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2013});
        QCOMPARE(f.count("BizonylatTetelek", "BIZONYSZAM='S1'"), 0);
        QCOMPARE(ids(b.First(100)), (QStringList{"B1/1", "V'1%/1", "V'1%/2", "V2/1"}));
    }

};

QTEST_GUILESS_MAIN(TestBrowserLogic)
#include "tst_browserlogic.moc"
