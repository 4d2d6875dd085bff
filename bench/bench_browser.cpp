// Figures of the voucher browser's list over 100,000 vouchers of 2 posting lines, one a line as
// "name value unit":
//   open_100k_ms            from creating the list to its first screen of 40 rows (the row count
//                           for the scroll bar included), in the default voucher-number order
//   open_100k_slowest_ms    the same in the slowest of the eleven orders (named on its own line)
//   bare_first_screen_ms    the default order's first 40 rows read with the SQLite C API
//   open_ratio              open_100k_ms over bare_first_screen_ms
//   count_100k_ms           of open_100k_ms, the row count for the scroll bar alone
//   open_order_N_ms         the opening in each order N (0..10)
//   scroll_page_ms          the next 40 rows after the last one shown (Page Down), averaged over
//                           50 pages, default order; scroll_page_slowest_ms in the slowest order
//   open_window_order_N_ms  what the user waits for in each order N: the browser window made,
//                           standing on the user's last voucher (one in the middle of the
//                           journal), shown and painted for the first time
//   open_window_slowest_ms  the slowest of those
//   entry_prompt_100_ms     from the journal prompt's OK to the entry dialog of a new voucher
//                           (the voucher prepared: its date from the journal's last voucher),
//                           averaged over 50, while the company holds 100 vouchers
//   entry_prompt_100k_ms    the same once the company holds all the vouchers
// Argument: the number of vouchers (100000). Runs on the offscreen platform unless another is set.
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/database.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "vouchers/bizonylatfm.h"
#include "vouchers/browserlogic.h"
#include "vouchers/voucheroperationslogic.h"
#include "barestatement.h"
#include "benchcompany.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

using namespace vouchers;

namespace {

constexpr int kScreen = 40;

// Vouchers of the general journal with two lines each, their dates, partners, cost bearers,
// original numbers and VAT totals spread so that every order has work to do.
// Vouchers number `from` to `to`.
bool addVouchers(mvdata::CompanyDatabase &db, int from, int to, int count)
{
    mvdata::Transaction tx(db);
    const bool ok =
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i+1 FROM n WHERE i<?) "
                               "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, "
                               "AFADATUM, ROGZITES, PARTNER, AFABRUTTO, AFANETTO, SOROK_KONT) "
                               "SELECT 2004, 'VE', printf('VE%07d', i), printf('SZ-%d', (i * 7919) % ?), "
                               "printf('2004-%02d-%02d', 1 + i % 12, 1 + i % 28), printf('2004-%02d-%02d', 1 + (i / 7) % 12, 1 + i % 28), "
                               "printf('2004-%02d-%02d', 1 + i % 12, 1 + i % 28), printf('2004-%02d-%02d', 1 + (i / 3) % 12, 1 + i % 28), "
                               "printf('P%d', i % 500), ((i * 31) % 100000) * 10000, ((i * 17) % 80000) * 10000, 2 FROM n"),
                {from, to, count})
        && db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                  "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                  "FORINTOSSZ, DEVIZAOSSZ, SZOVEG, KTSGVISELO, PARTNER) "
                                  "SELECT 2004, 'VE', printf('VE%07d', 1 + i / 2), 1 + i % 2, "
                                  "CASE i % 2 WHEN 0 THEN '529' ELSE '466' END, '384', (1000 + i % 977) * 10000, "
                                  "(1000 + i % 977) * 10000, 'Vegyes tétel', printf('K%d', i % 300), printf('P%d', (i / 2) % 500) "
                                  "FROM n"),
                   {2 * (from - 1), 2 * to - 1});
    return ok && tx.commit();
}

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The prompt answered with the general journal and the entry dialog left at once: what a new
// voucher costs before its dialog shows, averaged over `times`.
double entryPromptMs(int times)
{
    TNaploRecord journal;
    ReadJournalRecord(2004, QStringLiteral("VE"), journal);
    TVoucherOperations ops([](TBizonylat &, int, int) { return false; },
                           [&journal](TNaploRecord &j) { j = journal; return true; });
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < times; ++i) (void)ops.RecordNewVouchers();
    return ms(t) / times;
}

// The browser window in an order: made on the user's last voucher, shown and painted once.
double openWindowMs(int order)
{
    QElapsedTimer t;
    t.start();
    TBizonylatFM form(order);
    form.show();
    const QPixmap shown = form.grab();
    const double m = ms(t);
    if (const QString dir = qEnvironmentVariable("MV_SHOT_DIR"); !dir.isEmpty() && order == 1)
        shown.save(dir + QStringLiteral("/browser-100k.png"));
    if (!form.current()) return -1;
    return m;
}

// Opening: the list made, counted and its first screen read.
double openMs(int order, QList<BrowserRow> *screen)
{
    QElapsedTimer t;
    t.start();
    TVoucherBrowser b(order);
    (void)b.Count();
    *screen = b.First(kScreen);
    return ms(t);
}

double scrollMs(int order, int pages)
{
    TVoucherBrowser b(order);
    QList<BrowserRow> page = b.First(kScreen);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < pages && !page.isEmpty(); ++i) page = b.After(page.constLast(), kScreen);
    return ms(t) / pages;
}

double bareFirstScreenMs(sqlite3 *db)
{
    QElapsedTimer t;
    t.start();
    BareStatement q(db, "SELECT FEJ.*, TETEL.*, NAPLO.KEPTIPUS FROM main.BizonylatFej FEJ JOIN main.BizonylatTetelek TETEL "
                        "ON FEJ.EV=TETEL.EV AND FEJ.NAPLOJEL=TETEL.NAPLOJEL AND FEJ.BIZONYSZAM=TETEL.BIZONYSZAM "
                        "JOIN main.Naplok NAPLO ON FEJ.EV=NAPLO.EV AND FEJ.NAPLOJEL=NAPLO.NAPLOJEL "
                        "ORDER BY FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM, TETEL.TETELSORSZ LIMIT 40");
    BareStatement count(db, "SELECT count(*) FROM main.BizonylatFej FEJ JOIN main.BizonylatTetelek TETEL "
                            "ON FEJ.EV=TETEL.EV AND FEJ.NAPLOJEL=TETEL.NAPLOJEL AND FEJ.BIZONYSZAM=TETEL.BIZONYSZAM "
                            "JOIN main.Naplok NAPLO ON FEJ.EV=NAPLO.EV AND FEJ.NAPLOJEL=NAPLO.NAPLOJEL");
    if (!q.isValid() || !count.isValid() || !count.run() || !q.run()) return -1;
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int vouchers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    BenchCompany company;
    if (!company.open()) return 1;
    QTextStream out(stdout);
    const int small = qMin(100, vouchers);
    if (!addVouchers(company.gear.database(), 1, small, vouchers)) {
        std::fprintf(stderr, "cannot add the vouchers: %s\n", qPrintable(company.gear.database().lastError().text));
        return 1;
    }
    (void)entryPromptMs(5);   // the statements prepared
    const double promptSmall = entryPromptMs(50);
    if (vouchers > small && !addVouchers(company.gear.database(), small + 1, vouchers, vouchers)) {
        std::fprintf(stderr, "cannot add the vouchers: %s\n", qPrintable(company.gear.database().lastError().text));
        return 1;
    }
    (void)entryPromptMs(5);
    const double promptLarge = entryPromptMs(50);

    // Best of three, so a busy machine shows less in the figures.
    auto best = [](const std::function<double()> &f) {
        double m = 1e18;
        for (int round = 0; round < 3; ++round) m = qMin(m, f());
        return m;
    };
    QList<BrowserRow> screen;
    const double open = best([&] { return openMs(1, &screen); });
    if (screen.size() != kScreen) {
        std::fprintf(stderr, "the first screen has %lld rows\n", qlonglong(screen.size()));
        return 1;
    }
    const double count = best([] {
        QElapsedTimer t;
        t.start();
        (void)TVoucherBrowser(1).Count();
        return ms(t);
    });
    int slowest = 1;
    double slowestOpen = open;
    QStringList perOrder;
    for (int order = 0; order < BrowserOrderCount; ++order) {
        const double o = best([&] { return openMs(order, &screen); });
        perOrder << QStringLiteral("open_order_%1_ms %2 ms\n").arg(order).arg(o, 0, 'f', 1);
        if (o > slowestOpen) {
            slowestOpen = o;
            slowest = order;
        }
    }
    const double bare = best([&] { return bareFirstScreenMs(company.gear.database().handle()); });
    out << "open_100k_ms " << QString::number(open, 'f', 1) << " ms\n";
    out << "count_100k_ms " << QString::number(count, 'f', 1) << " ms\n";
    for (const QString &line : perOrder) out << line;
    out << "open_100k_slowest_ms " << QString::number(slowestOpen, 'f', 1) << " ms\n";
    out << "slowest_order " << slowest << " order\n";
    out << "bare_first_screen_ms " << QString::number(bare, 'f', 1) << " ms\n";
    out << "open_ratio " << QString::number(open / bare, 'f', 2) << " ratio\n";
    out << "scroll_page_ms " << QString::number(best([] { return scrollMs(1, 50); }), 'f', 2) << " ms\n";
    out << "scroll_page_slowest_ms " << QString::number(best([&] { return scrollMs(slowest, 50); }), 'f', 2) << " ms\n";

    // The window on the user's last voucher, in the middle of the journal.
    SaveLastVoucher({2004, QStringLiteral("VE"), QStringLiteral("VE%1").arg(vouchers / 2, 7, 10, QLatin1Char('0'))});
    double slowestWindow = 0;
    for (int order = 0; order < BrowserOrderCount; ++order) {
        const double o = best([&] { return openWindowMs(order); });
        out << "open_window_order_" << order << "_ms " << QString::number(o, 'f', 1) << " ms\n";
        slowestWindow = qMax(slowestWindow, o);
    }
    out << "open_window_slowest_ms " << QString::number(slowestWindow, 'f', 1) << " ms\n";
    out << "entry_prompt_100_ms " << QString::number(promptSmall, 'f', 2) << " ms\n";
    out << "entry_prompt_100k_ms " << QString::number(promptLarge, 'f', 2) << " ms\n" << Qt::flush;
    return 0;
}
