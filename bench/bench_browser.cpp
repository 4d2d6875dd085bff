// Figures of the voucher browser over 100,000 vouchers of 2 posting lines, one a line as
// "name value unit". The user's last voucher stands in the middle of the journal; the list
// opens on it in every order, its rows read by the order's keys both ways (never counted or
// sorted whole):
//   open_order_N_ms           the list's rows around the last voucher in order N (0..10): the
//                             voucher found and a page of 64 rows read before and after it
//   bare_open_order_N_ms      the same three reads with the SQLite C API (every column read)
//   open_ratio                open_order_1_ms over bare_open_order_1_ms
//   open_window_order_N_ms    what the user waits for in each order N: the browser window made,
//                             standing on the user's last voucher, shown and painted for the
//                             first time
//   open_window_slowest_ms    the slowest of those; slowest_window_order names its order
//   open_window_ratio         open_window_slowest_ms over the bare reads of that order
//   scroll_page_ms            the next 40 rows after the last one shown (Page Down), averaged over
//                             50 pages, default order; scroll_page_slowest_ms in the slowest order
//   entry_prompt_100_ms       from the journal prompt's OK to the entry dialog of a new voucher
//                             (the voucher prepared: its date from the journal's last voucher),
//                             averaged over 50, while the company holds 100 vouchers
//   entry_prompt_100k_ms      the same once the company holds all the vouchers
// Argument: the number of vouchers (100000). Runs on the offscreen platform unless another is
// set; with MV_SHOT_DIR set, the window in the voucher-number order is saved there as
// browser-100k.png.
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

// The list opened on the last voucher: the voucher found and its run of rows read.
double openMs(int order, const VoucherKey &last, int *rows)
{
    QElapsedTimer t;
    t.start();
    TVoucherBrowser b(order);
    TBrowserPages run(b);
    (void)run.OpenAt(b.Locate(last));
    *rows = run.count();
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

// The key columns of each order as the C API walks them (the order's columns, then the line's
// number and row id), and how many lead the index walk.
struct BareOrder {
    const char *columns;
    int ranged;
};
const BareOrder bareOrders[BrowserOrderCount] = {
    {"FEJ.EV,FEJ.ROGZITES,FEJ.NAPLOJEL,FEJ.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 4},
    {"TETEL.EV,TETEL.NAPLOJEL,TETEL.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 4},
    {"FEJ.EV,FEJ.SZAMLASZAM,FEJ.NAPLOJEL,FEJ.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 4},
    {"TETEL.EV,TETEL.PARTNER,TETEL.TELEPHELY,TETEL.NAPLOJEL,TETEL.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 6},
    {"TETEL.EV,TETEL.KTSGVISELO,TETEL.NAPLOJEL,TETEL.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 5},
    {"TETEL.EV,TETEL.TARTOZIK,TETEL.NAPLOJEL,TETEL.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 5},
    {"TETEL.EV,TETEL.KOVETEL,TETEL.NAPLOJEL,TETEL.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 5},
    {"FEJ.EV,FEJ.AFABRUTTO,FEJ.NAPLOJEL,FEJ.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 4},
    {"FEJ.EV,FEJ.AFANETTO,FEJ.NAPLOJEL,FEJ.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 4},
    {"FEJ.EV,FEJ.BIZONYKELT,FEJ.NAPLOJEL,FEJ.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 4},
    {"FEJ.EV,FEJ.TELJESKELT,FEJ.NAPLOJEL,FEJ.BIZONYSZAM,TETEL.TETELSORSZ,TETEL.rowid", 4},
};

const char *const bareFrom =
    " FROM main.BizonylatFej FEJ JOIN main.BizonylatTetelek TETEL ON FEJ.EV=TETEL.EV AND FEJ.NAPLOJEL=TETEL.NAPLOJEL "
    "AND FEJ.BIZONYSZAM=TETEL.BIZONYSZAM JOIN main.Naplok NAPLO ON FEJ.EV=NAPLO.EV AND FEJ.NAPLOJEL=NAPLO.NAPLOJEL";

// Steps to the end reading every column of every row; the rows read, -1 on an error.
int stepAll(sqlite3_stmt *s)
{
    int rows = 0, rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
            if (sqlite3_column_type(s, c) == SQLITE_TEXT) (void)sqlite3_column_text(s, c);
            else (void)sqlite3_column_int64(s, c);
        }
        ++rows;
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? rows : -1;
}

// The same rows with the C API: the voucher's first line in the order, then 64 rows before it
// and 64 after it by the order's key.
double bareOpenMs(sqlite3 *db, int order, const VoucherKey &last)
{
    const QByteArray cols(bareOrders[order].columns);
    const QList<QByteArray> names = cols.split(',');
    const int ranged = bareOrders[order].ranged;
    QByteArray plus, lead, marks, leadMarks, desc;
    for (int i = 0; i < names.size(); ++i) {
        plus += (i ? ",+" : "+") + names[i];
        desc += (i ? "," : "") + names[i] + " DESC";
        marks += i ? ",?" : "?";
        if (i < ranged) {
            lead += (i ? "," : "") + names[i];
            leadMarks += i ? ",?" : "?";
        }
    }
    const QByteArray journal = last.journal.toUtf8(), number = last.number.toUtf8();
    QElapsedTimer t;
    t.start();
    BareStatement locate(db, "SELECT " + cols + bareFrom
                                 + " WHERE TETEL.rowid IN (SELECT rowid FROM main.BizonylatTetelek WHERE EV=? AND "
                                   "NAPLOJEL=? AND BIZONYSZAM=?) ORDER BY "
                                 + plus + " LIMIT 1");
    const QByteArray select = "SELECT FEJ.*, TETEL.*, NAPLO.KEPTIPUS, TETEL.rowid" + QByteArray(bareFrom) + " WHERE (" + lead;
    BareStatement before(db, select + ") <= (" + leadMarks + ") AND (" + cols + ") < (" + marks + ") ORDER BY " + desc + " LIMIT 64");
    BareStatement after(db, select + ") >= (" + leadMarks + ") AND (" + cols + ") > (" + marks + ") ORDER BY " + cols + " LIMIT 64");
    if (!locate.isValid() || !before.isValid() || !after.isValid()) return -1;
    locate.integer(1, last.year);
    locate.text(2, journal.constData());
    locate.text(3, number.constData());
    if (sqlite3_step(locate.get()) != SQLITE_ROW) return -1;
    for (BareStatement *s : {&before, &after}) {
        for (int i = 0; i < names.size(); ++i) {
            sqlite3_value *v = sqlite3_column_value(locate.get(), i);
            if (i < ranged) sqlite3_bind_value(s->get(), i + 1, v);
            sqlite3_bind_value(s->get(), ranged + i + 1, v);
        }
        if (stepAll(s->get()) < 0) return -1;
    }
    sqlite3_reset(locate.get());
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
    // The user's last voucher, in the middle of the journal.
    const VoucherKey last{2004, QStringLiteral("VE"), QStringLiteral("VE%1").arg(vouchers / 2, 7, 10, QLatin1Char('0'))};
    SaveLastVoucher({last.year, last.journal, last.number});
    double bare[BrowserOrderCount] = {};
    for (int order = 0; order < BrowserOrderCount; ++order) {
        int rows = 0;
        const double o = best([&] { return openMs(order, last, &rows); });
        if (rows != 129) {
            std::fprintf(stderr, "order %d: the rows around the last voucher are %d\n", order, rows);
            return 1;
        }
        bare[order] = best([&] { return bareOpenMs(company.gear.database().handle(), order, last); });
        out << "open_order_" << order << "_ms " << QString::number(o, 'f', 2) << " ms\n";
        out << "bare_open_order_" << order << "_ms " << QString::number(bare[order], 'f', 2) << " ms\n";
        if (order == 1) out << "open_ratio " << QString::number(o / bare[order], 'f', 2) << " ratio\n";
    }

    double slowestWindow = 0;
    int slowest = 1;
    for (int order = 0; order < BrowserOrderCount; ++order) {
        const double o = best([&] { return openWindowMs(order); });
        out << "open_window_order_" << order << "_ms " << QString::number(o, 'f', 1) << " ms\n";
        if (o > slowestWindow) {
            slowestWindow = o;
            slowest = order;
        }
    }
    out << "open_window_slowest_ms " << QString::number(slowestWindow, 'f', 1) << " ms\n";
    out << "slowest_window_order " << slowest << " order\n";
    out << "open_window_ratio " << QString::number(slowestWindow / bare[slowest], 'f', 1) << " ratio\n";
    out << "scroll_page_ms " << QString::number(best([] { return scrollMs(1, 50); }), 'f', 2) << " ms\n";
    out << "scroll_page_slowest_ms " << QString::number(best([&] { return scrollMs(slowest, 50); }), 'f', 2) << " ms\n";
    out << "entry_prompt_100_ms " << QString::number(promptSmall, 'f', 2) << " ms\n";
    out << "entry_prompt_100k_ms " << QString::number(promptLarge, 'f', 2) << " ms\n" << Qt::flush;
    return 0;
}
