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
#include "shell/progress.h"

#include <QSqlQuery>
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
    }

    // Every order read page by page, forward and backward from the user's last voucher, lists
    // exactly the rows of the whole sorted query (the order's own ORDER BY), in its order: two
    // years, ties in every order field, lines stored out of their order, a second line with
    // the same number and a line without header.
    void pagesMatchTheSortedQuery_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("orderBy");
        const char *const tail = "FEJ.NAPLOJEL, FEJ.BIZONYSZAM, TETEL.TETELSORSZ";
        const char *const middle[] = {"FEJ.ROGZITES", nullptr, "FEJ.SZAMLASZAM", "TETEL.PARTNER, TETEL.TELEPHELY",
                                      "TETEL.KTSGVISELO", "TETEL.TARTOZIK", "TETEL.KOVETEL", "FEJ.AFABRUTTO",
                                      "FEJ.AFANETTO", "FEJ.BIZONYKELT", "FEJ.TELJESKELT"};
        for (int order = 0; order < BrowserOrderCount; ++order)
            QTest::newRow(qPrintable(BrowserOrderLabel(order)))
                << order
                << (QStringLiteral("FEJ.EV, ") + (middle[order] ? QString::fromLatin1(middle[order]) + QStringLiteral(", ") : QString())
                    + QString::fromLatin1(tail));
    }
    void pagesMatchTheSortedQuery()
    {
        QFETCH(int, order); QFETCH(QString, orderBy);
        VoucherFixture f;
        QVERIFY(f.opened);
        mvdata::CompanyDatabase &db = f.db();
        QVERIFY(db.exec("INSERT OR IGNORE INTO main.Naplok (EV, NAPLOJEL, KEPTIPUS) VALUES (2004, 'V', 0), (2004, 'B', 2), "
                        "(2005, 'V', 0), (2005, 'B', 2)"));
        // 18 vouchers, each field taking one of a few values so that every order has ties.
        for (int i = 0; i < 18; ++i) {
            const int year = 2004 + i % 2;
            const QString journal = i % 3 ? QStringLiteral("V") : QStringLiteral("B");
            const QString number = QStringLiteral("N%1").arg(17 - i, 2, 10, QLatin1Char('0'));
            QVERIFY(db.exec("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, ROGZITES, AFABRUTTO, "
                            "AFANETTO, BIZONYKELT, TELJESKELT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            {year, journal, number, QStringList{"", "SZ-1", "SZ-2"}.at(i % 3),
                             QStringLiteral("2004-05-0%1").arg(1 + i % 4), qlonglong(i % 3) * 10000, qlonglong(i % 5) * -10000,
                             QStringLiteral("2004-06-0%1").arg(1 + i % 2), QStringLiteral("2004-07-0%1").arg(1 + i % 3)}));
            // Up to three lines, the last stored first; every fourth voucher's third line has the
            // same number as its second.
            for (int line = 1 + i % 3; line >= 1; --line) {
                const int k = i + line;
                QVERIFY(db.exec("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                "KTSGVISELO, PARTNER, TELEPHELY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                {year, journal, number, line == 3 && i % 4 == 0 ? 2 : line,
                                 QStringList{"384", "529", "3111"}.at(k % 3), QStringList{"911", "384"}.at(k % 2),
                                 QStringList{"", "K1", "K2"}.at(k % 3), QStringList{"", "P1", "P2"}.at(i % 3), k % 2}));
            }
        }
        QVERIFY(db.exec("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ) VALUES (2004, 'V', 'NONE', 1)"));

        QList<qint64> sorted;
        QSqlQuery q(db.connection());
        QVERIFY(q.exec("SELECT TETEL.rowid FROM main.BizonylatFej FEJ, main.BizonylatTetelek TETEL, main.Naplok NAPLO "
                       "WHERE ((FEJ.EV = NAPLO.EV) AND (FEJ.NAPLOJEL = NAPLO.NAPLOJEL) AND (FEJ.EV = TETEL.EV) AND "
                       "(FEJ.NAPLOJEL = TETEL.NAPLOJEL) AND (FEJ.BIZONYSZAM = TETEL.BIZONYSZAM)) ORDER BY "
                       + orderBy));
        while (q.next()) sorted << q.value(0).toLongLong();
        QCOMPARE(sorted.size(), 36);   // 6 vouchers of each 1, 2 and 3 lines
        auto lines = [](const QList<BrowserRow> &rows) {
            QList<qint64> out;
            for (const BrowserRow &r : rows) out << r.lineId;
            return out;
        };
        // The two lines of N09 numbered 2 tie on the whole order of the header orders: the
        // sorted query may give them either way round.
        const QList<qint64> tied{db.scalar("SELECT min(rowid) FROM main.BizonylatTetelek WHERE BIZONYSZAM='N09' AND TETELSORSZ=2").toLongLong(),
                                 db.scalar("SELECT max(rowid) FROM main.BizonylatTetelek WHERE BIZONYSZAM='N09' AND TETELSORSZ=2").toLongLong()};
        QVERIFY(tied[0] != tied[1]);
        auto same = [&](QList<qint64> got) {
            for (int i = 0; i + 1 < got.size(); ++i)
                if (got[i] == sorted.value(i + 1) && got[i + 1] == sorted.value(i) && tied.contains(got[i]) && tied.contains(got[i + 1]))
                    std::swap(got[i], got[i + 1]);
            return got == sorted;
        };

        TVoucherBrowser b(order);
        const BrowserRow last = *b.Locate({2005, "V", "N10"});
        // Pages of three from the last voucher's first line, forward and then backward.
        QList<BrowserRow> forward{last}, backward;
        for (QList<BrowserRow> page = b.After(last, 3); !page.isEmpty(); page = b.After(page.constLast(), 3)) forward += page;
        for (QList<BrowserRow> page = b.Before(last, 3); !page.isEmpty(); page = b.Before(page.constFirst(), 3))
            backward = page + backward;
        QVERIFY(same(lines(backward + forward)));
        // The voucher's first line in this order is where the list opens.
        QCOMPARE(int(backward.size()), int(sorted.indexOf(last.lineId)));
        for (const qint64 line : sorted.mid(0, backward.size()))
            QVERIFY(db.scalar("SELECT count(*) FROM main.BizonylatTetelek WHERE rowid=? AND EV=2005 AND NAPLOJEL='V' "
                              "AND BIZONYSZAM='N10'", {line}).toInt() == 0);

        // The grid's run opened there with pages of four grows both ways to the whole list.
        TBrowserPages run(b, 4, 1000);
        QCOMPARE(run.OpenAt(last), qMin(4, int(backward.size())));
        while (!run.reachesStart()) run.AddBefore(run.ReadBefore());
        while (!run.reachesEnd()) run.AddAfter(run.ReadAfter());
        QList<BrowserRow> all;
        for (int i = 0; i < run.count(); ++i) all << *run.row(i);
        QVERIFY(same(lines(all)));
        QVERIFY(same(lines(b.First(100))));
    }

    // The run the grid holds: grown a page at a time, cut back at its far end, and the text
    // search walks past it to the row found or the list's last row.
    void gridRun()
    {
        VoucherFixture f;
        fillBooks(f);
        TVoucherBrowser b(1);
        TBrowserPages run(b, 2, 4);
        const QStringList rows{"B1/1", "S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1"};
        auto held = [&] {
            QStringList out;
            for (int i = 0; i < run.count(); ++i) out << id(*run.row(i));
            return out;
        };
        QCOMPARE(run.OpenAt(b.Locate({2004, "V", "V'1%"})), 2);
        QCOMPARE(held(), rows.mid(1, 5));
        QVERIFY(!run.reachesStart());
        // Two full pages around it: the ends are known once a page comes back short.
        QVERIFY(!run.reachesEnd());
        QVERIFY(run.ReadAfter().isEmpty());
        QVERIFY(run.reachesEnd());
        run.AddBefore(run.ReadBefore());
        QCOMPARE(held(), rows);
        QVERIFY(run.reachesStart());
        QVERIFY(run.ReadBefore().isEmpty());
        QCOMPARE(run.Excess(), 2);
        run.DropFront(run.Excess());
        QCOMPARE(held(), rows.mid(2));
        QVERIFY(!run.reachesStart());
        run.DropBack(1);
        QVERIFY(!run.reachesEnd());
        QCOMPARE(ids(run.ReadAfter()), QStringList{"V2/1"});

        // Ctrl+F12 in the text column from S1/2: past the run's rows to V2/1 ("körte").
        QCOMPARE(run.OpenLast(), 1);
        QCOMPARE(held(), rows.mid(4));
        run.OpenFirst();
        QCOMPARE(held(), rows.mid(0, 2));
        QCOMPARE(id(*run.FindText(1, "SZOVEG", "KÖRTE")), QStringLiteral("V2/1"));
        // Nothing found: the list's last row; from the last row the walk starts at the first.
        QCOMPARE(id(*run.FindText(0, "SZOVEG", "SZILVA")), QStringLiteral("V2/1"));
        run.OpenLast();
        QCOMPARE(id(*run.FindText(1, "SZOVEG", "ALM")), QStringLiteral("S1/1"));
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

    // The search by a computed amount shows the wait window while it looks; Esc in it stops the
    // search: nothing found is said (no 2023), and the caller goes back where it began.
    void amountSearchWaitsAndStops_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::addColumn<QString>("found");
        QTest::newRow("to the end") << false << "V'1%/1";
        QTest::newRow("Esc") << true << "";
    }
    void amountSearchWaitsAndStops()
    {
        QFETCH(bool, esc); QFETCH(QString, found);
        // The please-wait windows opened (their state stays headless); Esc pressed in each as
        // it opens, before the search's question.
        struct WaitWindows : mv::ProgressViewFactory {
            bool esc = false;
            int opened = 0;
            struct View : mv::ProgressView {
                void refresh() override {}
            };
            std::unique_ptr<mv::ProgressView> createProgressView(TProgressForm &) override { return std::make_unique<View>(); }
            std::unique_ptr<mv::ProgressView> createWaitView() override
            {
                ++opened;
                if (esc) WaitWindowKeyPressed(Qt::Key_Escape);
                return std::make_unique<View>();
            }
        } windows;
        windows.esc = esc;
        VoucherFixture f;
        fillBooks(f);
        TVoucherBrowser b(1);
        const BrowserRow first = b.First(1).constFirst();
        TVoucherSearchCriteria c;
        c.kind = VoucherSearchKind::Amount;
        c.amountBasis = AmountBasis::Open;
        c.amount = Money::fromInt(270);
        mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);
        const std::optional<BrowserRow> row = b.Search(c, &first);
        mv::setProgressViewFactory(previous);
        QCOMPARE(windows.opened, 1);
        QVERIFY(!IsWaitWindowOpen());
        QCOMPARE(row ? id(*row) : QString(), found);
        QVERIFY(f.seam.messageNumbers().isEmpty());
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

    // A locked voucher is refused (2015 for a reversal, 2034 in a delete's own words) before a
    // settled one (2027); otherwise F8 toggles the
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
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2027, 2034}));

        f.seam.clear();
        f.seam.messageAnswers << mv::mrNo << mv::mrYes;
        const BrowserRow shownLive = row("S1/1");
        QVERIFY(!BrowserReverse(ops, f.gear.DB_BizFej, row("S1/1")));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1' AND STORNO=1"), 0);
        QVERIFY(BrowserReverse(ops, f.gear.DB_BizFej, row("S1/1")));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1' AND STORNO=1"), 1);
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2012, 2012}));
        // F8 on the row as a list showed it before that reversal (another desk's, seen from
        // here): the voucher is not taken back, nor asked about; nothing changes and the
        // voucher is named as changed since the list read it.
        f.seam.clear();
        f.seam.messageAnswers << mv::mrYes;
        QVERIFY(!BrowserReverse(ops, f.gear.DB_BizFej, shownLive));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1' AND STORNO=1"), 1);
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9005}));
        QVERIFY2(f.seam.messages.last().text.contains(QStringLiteral("S1 - a lista olvasása óta egy másik munkahelyen módosították")),
                 qPrintable(f.seam.messages.last().text));
        // The same for a row whose posting line another desk changed, and for a voucher stored
        // anew under its number (its lines on other row ids): F8 and F10 work on neither.
        const BrowserRow lineShown = row("V2/1");
        QVERIFY(f.db().exec("UPDATE main.BizonylatTetelek SET FORINTOSSZ=FORINTOSSZ+10000 WHERE BIZONYSZAM='V2'"));
        f.seam.clear();
        QVERIFY(!BrowserReverse(ops, f.gear.DB_BizFej, lineShown));
        QVERIFY(!BrowserView(ops, f.gear.DB_BizFej, lineShown));
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9005, 9005}));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='V2' AND STORNO=1"), 0);
        const BrowserRow remadeShown = row("V2/1");
        QVERIFY(f.db().exec("UPDATE main.BizonylatTetelek SET rowid=rowid+100000 WHERE BIZONYSZAM='V2'"));
        f.seam.clear();
        QVERIFY(!BrowserReverse(ops, f.gear.DB_BizFej, remadeShown));
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9002}));
        QVERIFY2(f.seam.messages.last().text.contains(QStringLiteral("V2 - a lista olvasása óta egy másik munkahelyen törölték, majd újra felvették")),
                 qPrintable(f.seam.messages.last().text));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='V2' AND STORNO=1"), 0);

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
