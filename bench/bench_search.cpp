// The voucher browser's search (F12) by the open and by the settled amount over N customer
// invoices of two lines, half of them partly paid by bank lines linked to them, for an amount
// that no voucher has (the whole list walked), one a line as "name value unit":
//   search_open_before_ms      the walk the search made before: the list read page by page from
//                              the first row, each voucher's settled amount summed by a query of
//                              its own (what the browser shows in its detail panel)
//   search_open_ms             the search now: one query that sums the settling lines itself,
//                              under the wait window
//   bare_search_open_ms        the same condition stepped with the SQLite C API over the
//                              headers alone (no list, no order): the floor of the query
//   search_open_ratio          search_open_ms over bare_search_open_ms
//   search_open_speedup        search_open_before_ms over search_open_ms
//   search_settled_ms, bare_search_settled_ms, search_settled_ratio   the same by the settled
//                              amount
//   search_open_esc_to_stop_ms, search_settled_esc_to_stop_ms   Esc pressed halfway through the
//                              search (by the time the whole search takes) to its return: the
//                              query is looked into and stopped within its work
// Each figure is the best of three runs (the walk before: one run, it is slow).
// Argument: the number of invoices (100000).
#include "vouchers/browserlogic.h"
#include "vouchers/vouchersearchlogic.h"
#include "data/dgear.h"
#include "data/storage/database.h"
#include "barestatement.h"
#include "benchcompany.h"
#include "benchstats.h"
#include "shell/progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vouchers;

namespace {

// N invoices of journal V in 2025 (3111/911 and 3111/467, payable 1,270 .. 2,246 Ft) and, for
// every second one, a bank voucher whose line 384/3111 settles 500 Ft of it.
bool fillBooks(mvdata::CompanyDatabase &db, int invoices)
{
    mvdata::Transaction tx(db);
    const bool ok =
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                               "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, "
                               "ROGZITES, PARTNER, FIZETENDO, SOROK_KONT) "
                               "SELECT 2025, 'V', printf('V%07d', i), printf('2025-%02d-%02d', 1 + i % 12, 1 + i % 28), "
                               "printf('2025-%02d-%02d', 1 + i % 12, 1 + i % 28), printf('2025-%02d-%02d', 1 + i % 12, 1 + i % 28), "
                               "printf('2025-%02d-%02d', 1 + i % 12, 1 + i % 28), printf('P%d', i % 500), "
                               "(1270 + i % 977) * 10000, 2 FROM n"),
                {invoices})
        && db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                  "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                  "FORINTOSSZ, DEVIZAOSZ2, SZOVEG, PARTNER) "
                                  "SELECT 2025, 'V', printf('V%07d', 1 + i / 2), 1 + i % 2, '3111', "
                                  "CASE i % 2 WHEN 0 THEN '911' ELSE '467' END, "
                                  "CASE i % 2 WHEN 0 THEN (1000 + (i / 2 + 1) % 977) * 10000 ELSE 270 * 10000 END, "
                                  "CASE i % 2 WHEN 0 THEN (1000 + (i / 2 + 1) % 977) * 10000 ELSE 270 * 10000 END, "
                                  "'Számla', printf('P%d', (i / 2 + 1) % 500) FROM n"),
                   {2 * invoices - 1})
        && db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                  "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, "
                                  "ROGZITES, SOROK_KONT) "
                                  "SELECT 2025, 'B', printf('B%07d', i), '2025-12-31', '2025-12-31', '2025-12-31', '2025-12-31', 1 "
                                  "FROM n WHERE i % 2 = 0"),
                   {invoices})
        && db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                  "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                  "FORINTOSSZ, DEVIZAOSZ2, SZOVEG, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ) "
                                  "SELECT 2025, 'B', printf('B%07d', i), 1, '384', '3111', 500 * 10000, 500 * 10000, 'Befizetés', "
                                  "2025, 'V', printf('V%07d', i) FROM n WHERE i % 2 = 0"),
                   {invoices});
    return ok && tx.commit();
}

TVoucherSearchCriteria criteria(AmountBasis basis)
{
    TVoucherSearchCriteria c;
    c.kind = VoucherSearchKind::Amount;
    c.amountBasis = basis;
    // No invoice is open or settled by this much.
    c.amount = Money::fromInt(-7);
    return c;
}

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The walk of before: page after page from the first row, each row completed with its
// voucher's settled amount; the row found, if any.
double beforeMs(AmountBasis basis, bool *found)
{
    QElapsedTimer t;
    t.start();
    TVoucherBrowser b(1);
    const TVoucherSearchCriteria c = criteria(basis);
    *found = false;
    for (QList<BrowserRow> page = b.First(64); !page.isEmpty() && !*found; page = b.After(page.constLast(), 256))
        for (const BrowserRow &r : std::as_const(page))
            if ((r.journalKind == 0 || r.journalKind == 1 || r.journalKind == 6)
                && (basis == AmountBasis::Settled ? r.settled : r.open) == c.amount)
                *found = true;
    return ms(t);
}

double searchMs(AmountBasis basis, bool *found)
{
    TVoucherBrowser b(1);
    const QList<BrowserRow> first = b.First(1);
    if (first.isEmpty()) return -1;
    QElapsedTimer t;
    t.start();
    *found = b.Search(criteria(basis), &first.constFirst()).has_value();
    return ms(t);
}

// Esc at `escAt` ms into the search, pressed at the wait window's first look after it: the ms
// from the key to the search's return; -1 when the search found something, -2 when it ended
// before the key (a search too short to press it in).
double escToStopMs(AmountBasis basis, double escAt)
{
    TVoucherBrowser b(1);
    const QList<BrowserRow> first = b.First(1);
    if (first.isEmpty()) return -1;
    QElapsedTimer t;
    bool pressed = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!pressed && IsWaitWindowOpen() && ms(t) >= escAt) pressed = WaitWindowKeyPressed(Qt::Key_Escape);
    });
    look.start();
    t.start();
    const bool found = b.Search(criteria(basis), &first.constFirst()).has_value();
    const double returned = ms(t);
    return found ? -1 : !pressed ? -2 : std::max(0.0, returned - escAt);
}

// The condition of the search over the headers with the C API; -1 on an error.
double bareMs(sqlite3 *db, AmountBasis basis, bool *found)
{
    const TSqlCondition cond = VoucherSearchCondition(criteria(basis));
    QElapsedTimer t;
    t.start();
    BareStatement st(db, ("SELECT FEJ.rowid FROM main.BizonylatFej FEJ WHERE " + cond.where + " LIMIT 1").toUtf8().constData());
    if (!st.isValid()) return -1;
    for (int i = 0; i < cond.binds.size(); ++i) sqlite3_bind_int64(st.get(), i + 1, cond.binds[i].toLongLong());
    const int rc = sqlite3_step(st.get());
    *found = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return -1;
    sqlite3_reset(st.get());
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int invoices = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    BenchCompany company;
    if (!company.open()) return 1;
    if (!fillBooks(company.gear.database(), invoices)) {
        std::fprintf(stderr, "cannot fill the books: %s\n", qPrintable(company.gear.database().lastError().text));
        return 1;
    }
    sqlite3 *db = company.gear.database().handle();
    bool found = false;
    const double before = beforeMs(AmountBasis::Open, &found);
    if (found) {
        std::fprintf(stderr, "the walk found an amount no voucher has\n");
        return 1;
    }
    std::printf("search_open_before_ms %.1f ms\n", before);
    for (const auto &[basis, name] : {std::pair{AmountBasis::Open, "open"}, std::pair{AmountBasis::Settled, "settled"}}) {
        double search = 1e18, bare = 1e18;
        for (int run = 0; run < 3; ++run) {
            bool inSearch = false, inBare = false;
            const double s = searchMs(basis, &inSearch);
            const double b = bareMs(db, basis, &inBare);
            if (s < 0 || b < 0 || inSearch || inBare) {
                std::fprintf(stderr, "the %s search failed or found an amount no voucher has\n", name);
                return 1;
            }
            search = std::min(search, s);
            bare = std::min(bare, b);
        }
        std::printf("search_%s_ms %.1f ms\n", name, search);
        std::printf("bare_search_%s_ms %.1f ms\n", name, bare);
        std::printf("search_%s_ratio %.2f x\n", name, search / std::max(bare, 1e-3));
        std::vector<double> stops;
        for (int run = 0; run < 3; ++run) {
            const double stop = escToStopMs(basis, search / 2);
            if (stop == -1) {
                std::fprintf(stderr, "the %s search found an amount no voucher has\n", name);
                return 1;
            }
            if (stop >= 0) stops.push_back(stop);
        }
        if (!stops.empty()) std::printf("search_%s_esc_to_stop_ms %.1f ms\n", name, median(stops));
        if (basis == AmountBasis::Open) std::printf("search_open_speedup %.1f x\n", before / std::max(search, 1e-3));
    }
    std::fflush(stdout);
    return 0;
}
