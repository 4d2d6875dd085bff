// Figures of the voucher object and the account accumulator, one a line as "name value unit":
//   store_vouchers_per_s       vouchers of a header, 10 posting lines and 2 VAT lines stored one
//                              by one, each numbered from its journal's counter and stored in
//                              its own transaction (SaveWithNextNumber)
//   bare_store_vouchers_per_s  the same rows with the SQLite C API on the same connection: per
//                              voucher a transaction that advances the journal counter and
//                              inserts the header and the lines with prepared statements
//   store_ratio                the first over the second (the two take turns in runs of 50)
//   store_cpu_us_per_voucher   processor time of the thread per voucher stored, of the layer
//   bare_store_cpu_us_per_voucher  the same of the bare side
//   store_cpu_ratio            the bare side's processor time over the layer's (1 = as cheap)
//   rollback_...               the six store figures again with the company and the bare side
//                              on the rollback journal (as on a network share), same disk
//   rollback_over_wal_store    the layer's store rate on the rollback journal over its WAL rate
//   accumulate_1m_lines_ms     the accumulator collecting the totals of every account and prefix
//                              by month over 1,000,000 posting lines of 100,000 vouchers of
//                              2004 (with those the stores above add; work table written)
//   bare_scan_1m_lines_ms      one pass of the C API over what the accumulator must read: the
//                              columns of the voucher headers its rule reads (journal, number,
//                              reversal, both dates) and those of the lines
//   accumulate_scan_factor     the first over the second (the aim: at most 1.2)
//   bare_line_scan_1m_lines_ms the pass over the lines alone (no header read: a lower floor than
//                              the work allows); accumulate_line_scan_factor the accumulator over it
//   bare_accumulate_1m_lines_ms  the same totals written plainly with the C API and standard
//                              containers (its totals compared with the accumulator's);
//                              accumulate_bare_ratio the accumulator over it
//   ..._cpu_ms, ..._cpu_factor the accumulator and the two scans in processor time of the thread
//                              (what a loaded machine's waits for a core leave out); each figure
//                              the best of 5 rounds taken in turns
//   accumulate_year_ms         the accumulator over one year of 330,000 vouchers of 3 lines
//   settle_<V>v_<L>l_ms        a bank voucher of L lines, each settling another invoice of a year
//                              of V vouchers, stored through the voucher object (numbered from its
//                              journal, the settled-voucher rule checked), the middle of 5 stores
//   bare_settle_<V>v_<L>l_ms   the same with the C API: the header and the lines inserted and the
//                              same check of the lines' references run, in one transaction
//   settle_<V>v_<L>l_ratio     the bare time over the layer's (1 = as fast)
//   year_store_vouchers_per_s  with a third argument N: a trading year of N vouchers (invoices of
//                              3 lines, every third a payment settling two earlier invoices)
//                              stored voucher by voucher as an import stores them, 500 to a
//                              transaction; year_store_s the whole, year_store_last_over_first
//                              the rate of the last tenth over the first (1 = no slower as the
//                              year fills)
//   bare_year_store_vouchers_per_s, bare_year_store_s, bare_year_store_last_over_first   the
//                              same year with the C API (the same rows inserted, the blank VAT
//                              row of a voucher without VAT lines too, and the same check
//                              of each voucher's references run), the two sides taking turns a
//                              transaction of 500 each (the last tenth's rate over the first's
//                              tells how much of a slowing is the library's own)
//   year_store_ratio           the layer's rate over the bare one (1 = as fast)
// MV_BENCH_YEAR sets the vouchers of that year of 3 lines (330,000; a few thousand make a run
// under callgrind short enough to count the deletes' instructions).
// Arguments: the vouchers to store per round (2000; 0 leaves out the stores and the settlements,
// measuring the accumulator alone), the posting lines to collect (1000000; 0 stops after the
// stores) and the vouchers of the stored year (0: none; 330000 by hand).
#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/database.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "barestatement.h"
#include "benchcompany.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>

namespace {

// CPU time of this thread: what a store costs apart from waiting for the disk.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// What a span took: wall time and this thread's processor time (which a loaded machine's waits
// for a core leave out), in ms; negative on a failure.
struct Took {
    double wall = -1, cpu = -1;
};

class Stopwatch {
public:
    Stopwatch() : m_cpu(threadCpuSeconds()) { m_wall.start(); }
    Took took() const { return {m_wall.nsecsElapsed() / 1e6, (threadCpuSeconds() - m_cpu) * 1e3}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

const char *const kAccounts[] = {"311", "3111", "381", "384", "466", "467", "4541", "455", "511", "512",
                                 "521", "529", "811", "911", "912", "921", "161", "261", "491", "492"};
constexpr int kAccountCount = int(sizeof kAccounts / sizeof *kAccounts);

// Line i of the benchmark's voucher `serial`: its accounts taken by turns from the list.
TBizonylatTetelRecord benchLine(int serial, int i)
{
    TBizonylatTetelRecord l;
    TBizonylatTetelek::ClearRecord(l);
    l.TARTOZIK = QLatin1String(kAccounts[(serial + i) % kAccountCount]);
    l.KOVETEL = QLatin1String(kAccounts[(serial + 3 * i + 7) % kAccountCount]);
    l.FORINTOSSZ = Money::fromInt(1000 + (serial * 7 + i) % 977);
    return l;
}

void fillVoucher(TBizonylat &v, int serial)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = QStringLiteral("VE");
    h.BIZONYSZAM = QStringLiteral("2004/%1").arg(serial, 7, 10, QLatin1Char('0'));
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 1 + serial % 12, 1 + serial % 28);
    h.PARTNER = QStringLiteral("P%1").arg(serial % 500);
    h.SZAMLASZAM = QStringLiteral("SZ-%1").arg(serial);
    h.SOROK_KONT = 10;
    h.SOROK_AFA = 2;
    v.SetHeader(h);
    TKontirBuffer items;
    for (int i = 0; i < 10; ++i) {
        TBizonylatTetelRecord l = benchLine(serial, i);
        l.SZOVEG = QStringLiteral("Vegyes tétel");
        items.Add(l);
    }
    v.SetPostingLines(items);
    TAFAKepBuffer vat;
    for (int i = 0; i < 2; ++i) {
        TBizonylatAFARecord l;
        TBizonylatAFAk::ClearRecord(l);
        l.AFATIPUS = int16_t(101 + i);
        l.NETTO = Money::fromInt(1000);
        l.AFAOSSZEG = Money::fromInt(i ? 150 : 250);
        l.BRUTTO = l.NETTO + l.AFAOSSZEG;
        vat.Add(l);
    }
    v.SetVatLines(vat);
}

// Adds vouchers of `perVoucher` posting lines each by SQL (journal `journal` of `year`, numbers
// from 1) until the journal holds `vouchers` of them.
bool growVouchers(mvdata::CompanyDatabase &db, int year, const QString &journal, qint64 vouchers, int perVoucher)
{
    const qint64 have = db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE EV=? AND NAPLOJEL=?"),
                                  {year, journal})
                            .toLongLong();
    if (have >= vouchers) return true;
    mvdata::Transaction tx(db);
    QString accounts;
    for (int i = 0; i < kAccountCount; ++i) accounts += QStringLiteral("%1SELECT %2, '%3'").arg(i ? QStringLiteral(" UNION ALL ") : QString()).arg(i).arg(QLatin1String(kAccounts[i]));
    const bool ok =
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i+1 FROM n WHERE i<?) "
                               "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, "
                               "SOROK_KONT, SOROK_AFA) SELECT ?, ?, printf('G%07d', i), "
                               "printf('%04d-%02d-%02d', ?, 1 + i % 12, 1 + i % 28), printf('%04d-%02d-%02d', ?, 1 + i % 12, 1 + i % 28), "
                               "printf('%04d-%02d-%02d', ?, 1 + i % 12, 1 + i % 28), ?, 0 FROM n"),
                {have + 1, vouchers, year, journal, year, year, year, perVoucher})
        && db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS bench_acc (k INTEGER PRIMARY KEY, a TEXT)"))
        && db.exec(QStringLiteral("INSERT OR IGNORE INTO temp.bench_acc ") + accounts)
        && db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                  "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                  "FORINTOSSZ, DEVIZAOSSZ, SZOVEG) "
                                  "SELECT ?, ?, printf('G%07d', 1 + i / ?), 1 + i % ?, "
                                  "(SELECT a FROM temp.bench_acc WHERE k = i % ?), (SELECT a FROM temp.bench_acc WHERE k = (i * 3 + 7) % ?), "
                                  "(1000 + i % 977) * 10000, (1000 + i % 977) * 10000, 'Vegyes tétel' FROM n"),
                   {have * perVoucher, vouchers * perVoucher - 1, year, journal, perVoucher, perVoucher, kAccountCount,
                    kAccountCount});
    return ok && tx.commit();
}

// The voucher of fillVoucher stored with the C API: the counter of the journal advanced and the
// header, 2 VAT lines and 10 posting lines inserted, in one transaction.
struct BareVoucherStore {
    explicit BareVoucherStore(sqlite3 *db) : w(db) {}
    bool store(int serial, const char *journal)
    {
        if (!w.begin(2004, journal, serial, 10, 2)) return false;
        for (int k = 0; k < 2; ++k) {
            const long long vatAmount = (k ? 150 : 250) * 10000LL;
            int i = 0;
            w.vat.integer(++i, 2004), w.vat.text(++i, journal), w.vat.text(++i, w.number), w.vat.integer(++i, k + 1);
            w.vat.text(++i, w.date), w.vat.text(++i, w.date), w.vat.integer(++i, 101 + k);
            w.vat.integer(++i, 1000 * 10000LL + vatAmount), w.vat.integer(++i, 1000 * 10000LL), w.vat.integer(++i, vatAmount);
            if (!w.vat.run()) return w.rollback();
        }
        for (int k = 0; k < 10; ++k) {
            int i = 0;
            w.line.integer(++i, 2004), w.line.text(++i, journal), w.line.text(++i, w.number), w.line.integer(++i, k + 1);
            w.line.text(++i, kAccounts[(serial + k) % kAccountCount]);
            w.line.text(++i, kAccounts[(serial + 3 * k + 7) % kAccountCount]);
            w.line.integer(++i, (1000LL + (serial * 7 + k) % 977) * 10000), w.line.text(++i, "Vegyes tétel");
            if (!w.line.run()) return w.rollback();
        }
        return w.commit();
    }
    BareVoucherWriter w;
};

// The SELECT of `columns` of `table` for the rows of `year`: the year is tested on each row (as
// the accumulator tests it, kept off the index) only when the table holds other years too.
std::string bareYearSelect(sqlite3 *db, const char *columns, const char *table, int year)
{
    const std::string from = std::string(" FROM main.") + table;
    // Each end from the key index on its own (the two in one query would walk the table).
    BareStatement years(db, ("SELECT (SELECT MIN(EV)" + from + ")=? AND (SELECT MAX(EV)" + from + ")=?").c_str());
    years.integer(1, year), years.integer(2, year);
    const bool oneYear = sqlite3_step(years.get()) == SQLITE_ROW && sqlite3_column_int(years.get(), 0) == 1;
    sqlite3_reset(years.get());
    return std::string("SELECT ") + columns + from + (oneYear ? "" : " WHERE +EV=" + std::to_string(year));
}

const char *bareText(sqlite3_stmt *st, int column) { return reinterpret_cast<const char *>(sqlite3_column_text(st, column)); }

// One pass over the columns the accumulator reads of `year`: with `headers` the voucher headers'
// columns its rule reads for collect()'s settings (the journal, the number, the reversal, both
// dates), then the lines' columns. A function of its own, so a profile shows it beside the
// accumulator.
Q_NEVER_INLINE Took bareScan(sqlite3 *db, int year, bool headers, qint64 &sum)
{
    const Stopwatch t;
    sum = 0;
    if (headers) {
        BareStatement scan(db, bareYearSelect(db, "NAPLOJEL, BIZONYSZAM, STORNO, TELJESKELT, BIZONYKELT", "BizonylatFej", year).c_str());
        sqlite3_stmt *st = scan.get();
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 2);
            for (int c : {0, 1, 3, 4}) sum += sqlite3_column_bytes(st, c) + (bareText(st, c) ? 1 : 0);
        }
    }
    BareStatement scan(db, bareYearSelect(db, "NAPLOJEL, BIZONYSZAM, TARTOZIK, KOVETEL, FORINTOSSZ", "BizonylatTetelek", year).c_str());
    sqlite3_stmt *st = scan.get();
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 4);
        for (int c = 0; c < 4; ++c) sum += sqlite3_column_bytes(st, c) + (bareText(st, c) ? 1 : 0);
    }
    return t.took();
}

// The totals of one account by month slot (1-12 the months, 15 the whole), debit and credit.
using BareTotals = std::map<std::string, std::array<std::array<qint64, 16>, 2>>;

// The accumulator's work for collect()'s settings, written plainly with the C API on the same
// connection, reading what bareScan reads: the journals' kinds; one pass over the year's
// voucher headers giving each voucher the month its lines count in (none when reversed; opening
// journals January and closing ones December; the others the month of the performance date when
// it and the voucher date lie in the open ranges, as the accumulator's defaults have them); one
// pass over the year's lines adding each line's amount to its debit and its credit account in
// its voucher's month and the whole (the voucher looked up when it changes, a missing header
// read as cleared); then every account's totals to each prefix of it, written into the work
// table as the accumulator writes them.
Q_NEVER_INLINE Took bareCollect(sqlite3 *db, int year, BareTotals &totals)
{
    const Stopwatch t;
    totals.clear();
    std::map<std::string, int> kinds;
    {
        BareStatement journals(db, "SELECT NAPLOJEL, KEPTIPUS FROM main.Naplok WHERE EV=?");
        journals.integer(1, year);
        while (sqlite3_step(journals.get()) == SQLITE_ROW) kinds[bareText(journals.get(), 0)] = sqlite3_column_int(journals.get(), 1);
    }
    const std::string from = mv::dateToDbText(mv::nullDate()).toStdString(), to = mv::dateToDbText(mv::openEndDate()).toStdString();
    const auto monthOf = [&](const std::string &journal, bool storno, const char *performance, const char *voucherDate) {
        if (storno) return 0;
        const auto kind = kinds.find(journal);
        if (kind != kinds.end() && (kind->second == 5 || kind->second == 6)) return 1;
        if (kind != kinds.end() && kind->second == 7) return 12;
        if (performance < from || performance > to || voucherDate < from || voucherDate > to) return 0;
        return std::atoi(performance + 5);
    };
    std::unordered_map<std::string, int> months;
    std::string journal, key;
    {
        BareStatement heads(db, bareYearSelect(db, "NAPLOJEL, BIZONYSZAM, STORNO, TELJESKELT, BIZONYKELT", "BizonylatFej", year).c_str());
        sqlite3_stmt *st = heads.get();
        while (sqlite3_step(st) == SQLITE_ROW) {
            journal.assign(bareText(st, 0));
            key.assign(journal).append(1, '\x1f').append(bareText(st, 1));
            months[key] = monthOf(journal, sqlite3_column_int(st, 2) != 0, bareText(st, 3), bareText(st, 4));
        }
    }
    std::unordered_map<std::string, std::array<std::array<qint64, 16>, 2>> accounts;
    {
        BareStatement lines(db, bareYearSelect(db, "NAPLOJEL, BIZONYSZAM, TARTOZIK, KOVETEL, FORINTOSSZ", "BizonylatTetelek", year).c_str());
        sqlite3_stmt *st = lines.get();
        std::string lastKey = "\x1f", account;
        int month = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            journal.assign(bareText(st, 0));
            key.assign(journal).append(1, '\x1f').append(bareText(st, 1));
            if (key != lastKey) {
                lastKey = key;
                const auto it = months.find(key);
                month = it != months.end() ? it->second : monthOf(journal, false, "1980-01-01", "1980-01-01");
            }
            if (month <= 0 || month >= 16) continue;
            const qint64 units = sqlite3_column_int64(st, 4);
            for (int side = 0; side < 2; ++side) {
                account.assign(bareText(st, 2 + side));
                std::array<qint64, 16> &sums = accounts[account][size_t(side)];
                sums[size_t(month)] += units;
                sums[15] += units;
            }
        }
    }
    // Each account (trimmed, at most 8 characters) and each trimmed prefix of it.
    for (const auto &[account, sums] : accounts) {
        std::string prefix = account.substr(0, 8);
        for (;;) {
            while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
            if (prefix.empty()) break;
            auto &into = totals[prefix];
            for (size_t side = 0; side < 2; ++side)
                for (size_t m = 0; m < 16; ++m) into[side][m] += sums[side][m];
            prefix.pop_back();
        }
    }
    BareStatement clear(db, "DELETE FROM temp.SzlaGyujto WHERE EV=?");
    clear.integer(1, year);
    std::string insert = "INSERT INTO temp.SzlaGyujto (EV, SZAMLASZAM", values = "?, ?";
    for (const char *side : {"TARTOZIK", "KOVETEL"})
        for (int m = 0; m < 16; ++m) {
            insert += std::string(", ") + side + std::to_string(m);
            values += ", ?";
        }
    BareStatement row(db, (insert + ") VALUES (" + values + ")").c_str());
    if (!bareExec(db, "BEGIN") || !clear.run()) return {};
    for (const auto &[account, sums] : totals) {
        row.integer(1, year);
        row.text(2, account.c_str());
        for (int side = 0; side < 2; ++side)
            for (int m = 0; m < 16; ++m) row.integer(3 + side * 16 + m, sums[size_t(side)][size_t(m)]);
        if (!row.run()) {
            bareExec(db, "ROLLBACK");
            return {};
        }
    }
    if (!bareExec(db, "COMMIT")) return {};
    return t.took();
}

// The accumulator over `year` as the reports run it (performance dates, every line in forints,
// the work table written). With `totals` its totals are compared with those (a difference is
// reported as wrong).
Took collect(int year, const BareTotals *totals = nullptr)
{
    TGyujtoHalmozo acc;
    acc.Year = year;
    bool cancelled = false;
    const Stopwatch t;
    if (!acc.Collect(1, cancelled)) return {};
    const Took took = t.took();
    if (totals) {
        int differ = acc.Count() != int(totals->size()) ? 1 : 0;
        for (const TSzamlaGyujtoRecord &r : acc.Accounts()) {
            const auto it = totals->find(r.SZAMLASZAM.toStdString());
            for (size_t m = 0; m < 16 && !differ; ++m)
                if (it == totals->end() || r.TARTOZIK[m].units() != it->second[0][m] || r.KOVETEL[m].units() != it->second[1][m])
                    differ = 1;
        }
        if (differ) reportWrong("the accumulator's %d accounts differ from the bare side's %d\n", acc.Count(), int(totals->size()));
    }
    return took;
}

// Stores `vouchers` vouchers through the layer and as many with the C API on the open company's
// connection, in turns; prints the six store figures with `prefix` and returns the layer's rate
// (negative on a failure).
double measureStores(TDGear &gear, int vouchers, const char *prefix, QTextStream &out)
{
    sqlite3 *db = gear.database().handle();
    // The two sides take turns in short runs, so both meet the same disk (the flush of each
    // commit dominates and varies with what else the machine does).
    double storeWall = 0, bareWall = 0, storeCpu = 0, bareCpu = 0;
    {
        TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
        v.SetQuiet(true);
        BareVoucherStore bare(db);
        constexpr int kTurn = 50;
        for (int from = 0; from < vouchers; from += kTurn) {
            const int to = qMin(vouchers, from + kTurn);
            for (int side = 0; side < 2; ++side) {
                const bool layer = (side == 0) == ((from / kTurn) % 2 == 0);
                QElapsedTimer t;
                t.start();
                const double cpu = threadCpuSeconds();
                for (int i = from; i < to; ++i) {
                    if (layer) {
                        fillVoucher(v, i);
                        if (!SaveWithNextNumber(v)) {
                            std::fprintf(stderr, "store failed at %d\n", i);
                            return -1;
                        }
                    } else if (!bare.store(i, "V")) {
                        return -1;
                    }
                }
                (layer ? storeWall : bareWall) += t.nsecsElapsed() / 1e9;
                (layer ? storeCpu : bareCpu) += threadCpuSeconds() - cpu;
            }
        }
    }
    const double store = vouchers / storeWall, bareStore = vouchers / bareWall;
    const QString p = QString::fromLatin1(prefix);
    out << p << "store_vouchers_per_s " << qRound64(store) << " vouchers/s\n";
    out << p << "bare_store_vouchers_per_s " << qRound64(bareStore) << " vouchers/s\n";
    out << p << "store_ratio " << QString::number(store / bareStore, 'f', 2) << " ratio\n";
    out << p << "store_cpu_us_per_voucher " << QString::number(storeCpu * 1e6 / vouchers, 'f', 1) << " us\n";
    out << p << "bare_store_cpu_us_per_voucher " << QString::number(bareCpu * 1e6 / vouchers, 'f', 1) << " us\n";
    out << p << "store_cpu_ratio " << QString::number(bareCpu / storeCpu, 'f', 2) << " ratio\n" << Qt::flush;
    return store;
}

// A bank voucher of `lines` lines settling invoices of journal G of 2004 (G0000001 ..
// G<invoices>), a different one for each line, spread over the year.
void fillSettlement(TBizonylat &v, int lines, qint64 invoices, int round)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = QStringLiteral("B");
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 6, 30);
    v.SetHeader(h);
    TKontirBuffer items;
    for (int i = 0; i < lines; ++i) {
        TBizonylatTetelRecord l;
        TBizonylatTetelek::ClearRecord(l);
        l.TARTOZIK = QStringLiteral("384");
        l.KOVETEL = QStringLiteral("3111");
        l.FORINTOSSZ = Money::fromInt(1000 + i);
        l.KAPCSEV = 2004;
        l.KAPCSNAPLO = QStringLiteral("G");
        l.KAPCSBIZSZ = QStringLiteral("G%1").arg(1 + (qint64(i) * 7919 + round * 131) % invoices, 7, 10, QLatin1Char('0'));
        l.SZOVEG = QStringLiteral("Kiegyenlítés");
        items.Add(l);
    }
    v.SetPostingLines(items);
}

// The same voucher with the C API: numbered from the journal's counter, its header and lines
// inserted and the references of its lines checked as the rule checks them (each line's voucher
// looked up by the key as it compares), in one transaction.
struct BareSettlementStore {
    explicit BareSettlementStore(sqlite3 *db)
        : w(db),
          line(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ, "
                   "TARTOZIK, KOVETEL, FORINTOSSZ, DEVIZAOSSZ, SZOVEG) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
          check(db, "SELECT DISTINCT t.KAPCSEV, t.KAPCSNAPLO, t.KAPCSBIZSZ, h.STORNO, h.NAPLOJEL, h.BIZONYSZAM "
                    "FROM main.BizonylatTetelek t LEFT JOIN main.BizonylatFej h ON h.EV=t.KAPCSEV "
                    "AND UPPER(h.NAPLOJEL)=UPPER(TRIM(t.KAPCSNAPLO)) AND UPPER(TRIM(h.BIZONYSZAM))=UPPER(TRIM(t.KAPCSBIZSZ)) "
                    "WHERE t.EV=? AND t.NAPLOJEL=? AND t.BIZONYSZAM=? AND t.KAPCSEV<>0 ORDER BY t.rowid")
    {
    }
    bool store(int lines, qint64 invoices, int round, int serial)
    {
        if (!w.begin(2004, "B", serial, lines, 0)) return false;
        char settled[16];
        for (int k = 0; k < lines; ++k) {
            std::snprintf(settled, sizeof settled, "G%07lld", 1 + (qint64(k) * 7919 + round * 131) % invoices);
            const long long amount = (1000LL + k) * 10000;
            int i = 0;
            line.integer(++i, 2004), line.text(++i, "B"), line.text(++i, w.number), line.integer(++i, k + 1);
            line.integer(++i, 2004), line.text(++i, "G"), line.text(++i, settled);
            line.text(++i, "384"), line.text(++i, "3111"), line.integer(++i, amount), line.integer(++i, amount);
            line.text(++i, "Kiegyenlítés");
            if (!line.run()) return w.rollback();
        }
        check.integer(1, 2004), check.text(2, "B"), check.text(3, w.number);
        int found = 0;
        while (sqlite3_step(check.get()) == SQLITE_ROW)
            if (sqlite3_column_type(check.get(), 3) != SQLITE_NULL && sqlite3_column_int(check.get(), 3) == 0) ++found;
        sqlite3_reset(check.get());
        if (found != lines) reportWrong("the bare check found %d of %d settled invoices\n", found, lines);
        return w.commit();
    }
    BareVoucherWriter w;
    BareStatement line, check;
};

// Stores settlement vouchers of each size through the layer and with the C API in turns in a
// year of `vouchers` vouchers, and prints their middle times and ratio; false on a failure.
bool measureSettlements(TDGear &gear, qint64 vouchers, const QList<int> &sizes, QTextStream &out)
{
    if (!growVouchers(gear.database(), 2004, QStringLiteral("G"), vouchers, 10)) {
        std::fprintf(stderr, "cannot grow the year: %s\n", qPrintable(gear.database().lastError().text));
        return false;
    }
    BareSettlementStore bare(gear.database().handle());
    static int serial = 0;
    for (int lines : sizes) {
        QList<double> layerMs, bareMs;
        for (int round = 0; round < 5; ++round) {
            for (int side = 0; side < 2; ++side) {
                const bool layer = (side == 0) == (round % 2 == 0);
                QElapsedTimer t;
                t.start();
                if (layer) {
                    TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
                    v.SetQuiet(true);
                    fillSettlement(v, lines, vouchers, round);
                    if (!SaveWithNextNumber(v)) {
                        std::fprintf(stderr, "the settlement voucher was not stored: %s\n", qPrintable(v.LastRefusalText()));
                        return false;
                    }
                } else if (!bare.store(lines, vouchers, round, ++serial)) {
                    return false;
                }
                (layer ? layerMs : bareMs) << t.nsecsElapsed() / 1e6;
            }
        }
        const QString name = QStringLiteral("%1v_%2l").arg(vouchers).arg(lines);
        const double l = median(layerMs), b = median(bareMs);
        out << "settle_" << name << "_ms " << QString::number(l, 'f', 1) << " ms\n";
        out << "bare_settle_" << name << "_ms " << QString::number(b, 'f', 1) << " ms\n";
        out << "settle_" << name << "_ratio " << QString::number(b / l, 'f', 2) << " ratio\n" << Qt::flush;
    }
    return true;
}

// The number of voucher i (from 0) of the trading year in `journal`: Y0000001 ...
void yearNumber(char (&out)[16], const char *journal, int i) { std::snprintf(out, sizeof out, "%s%07d", journal, i + 1); }

// The earlier voucher (from 1) that line k of payment i settles.
int settledByPayment(int i, int k) { return qMax(1, 1 + (i * 7 + k * 13) % (i - 1)); }

// The trading year's vouchers stored with the C API: per voucher its header, 3 lines (a
// payment's first two lines settling earlier vouchers, the second named in lower case with a
// trailing space) and its blank VAT row inserted, the rows the layer stores, and the
// references of its lines checked as the rule checks them,
// 500 vouchers to a transaction as the layer's run.
struct BareYearStore {
    explicit BareYearStore(sqlite3 *db)
        : db(db),
          head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, LASTUSER, "
                   "ROGZITES, LASTDATUM, SOROK_KONT) VALUES (?,?,?,?,?,?,?,?,?,?)"),
          line(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ, "
                   "TARTOZIK, KOVETEL, FORINTOSSZ, DEVIZAOSSZ) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
          vat(db, "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFADATUM) VALUES (?,?,?,?,?,?)"),
          check(db, "SELECT DISTINCT t.KAPCSEV, t.KAPCSNAPLO, t.KAPCSBIZSZ, h.STORNO, h.NAPLOJEL, h.BIZONYSZAM "
                    "FROM main.BizonylatTetelek t LEFT JOIN main.BizonylatFej h ON h.EV=t.KAPCSEV "
                    "AND UPPER(h.NAPLOJEL)=UPPER(TRIM(t.KAPCSNAPLO)) AND UPPER(TRIM(h.BIZONYSZAM))=UPPER(TRIM(t.KAPCSBIZSZ)) "
                    "WHERE t.EV=? AND t.NAPLOJEL=? AND t.BIZONYSZAM=? AND t.KAPCSEV<>0 ORDER BY t.rowid")
    {
    }
    // A function of its own, so a profile shows the bare side beside the layer's store.
    Q_NEVER_INLINE bool store(int i)
    {
        char number[16], settled[16], date[16];
        yearNumber(number, "Z", i);
        std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
        int c = 0;
        head.integer(++c, 2025), head.text(++c, "Z"), head.text(++c, number), head.text(++c, date), head.text(++c, date);
        head.text(++c, date), head.text(++c, "BENCH"), head.text(++c, "2026-01-01"), head.text(++c, "2026-01-01");
        head.integer(++c, 3);
        if (!head.run()) return false;
        const bool payment = i % 3 == 2;
        for (int k = 0; k < 3; ++k) {
            const TBizonylatTetelRecord l = benchLine(i, k);
            const QByteArray debit = l.TARTOZIK.toLatin1(), credit = l.KOVETEL.toLatin1();
            const bool refers = payment && k < 2;
            if (refers) yearNumber(settled, "Z", settledByPayment(i, k) - 1);
            c = 0;
            line.integer(++c, 2025), line.text(++c, "Z"), line.text(++c, number), line.integer(++c, k + 1);
            line.integer(++c, refers ? 2025 : 0), line.text(++c, refers ? (k ? "z " : "Z") : ""), line.text(++c, refers ? settled : "");
            line.text(++c, debit.constData()), line.text(++c, credit.constData());
            line.integer(++c, l.FORINTOSSZ.units()), line.integer(++c, l.FORINTOSSZ.units());
            if (!line.run()) return false;
        }
        // A voucher without VAT lines keeps one blank VAT row carrying its dates, as every
        // voucher of the books has a row in each line table (the layer stores the same).
        c = 0;
        vat.integer(++c, 2025), vat.text(++c, "Z"), vat.text(++c, number), vat.integer(++c, 1);
        vat.text(++c, date), vat.text(++c, date);
        if (!vat.run()) return false;
        check.integer(1, 2025), check.text(2, "Z"), check.text(3, number);
        int live = 0, rows = 0;
        int rc;
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
            ++rows;
            if (sqlite3_column_type(check.get(), 3) != SQLITE_NULL && sqlite3_column_int(check.get(), 3) == 0) ++live;
        }
        sqlite3_reset(check.get());
        if (rc != SQLITE_DONE) return false;
        if (live != rows || (payment && rows == 0)) reportWrong("the bare check found %d of %d settled vouchers live\n", live, rows);
        return true;
    }
    sqlite3 *db;
    BareStatement head, line, vat, check;
};

// A trading year stored voucher by voucher as an import stores it: `vouchers` vouchers of 3
// lines in journal Y of 2025, every third a payment whose two lines settle two earlier
// invoices (one named in lower case with a trailing space), 500 to a transaction; the same
// year with the C API in journal Z, the two taking turns a transaction each, so both meet a
// year of the same size.
bool measureYearStore(TDGear &gear, int vouchers, QTextStream &out)
{
    mvdata::CompanyDatabase &db = gear.database();
    if (!db.exec(QStringLiteral("INSERT OR IGNORE INTO main.Naplok (EV, NAPLOJEL, NAPLONEV, KEPTIPUS) VALUES "
                                "(2025, 'Y', 'Év', 4), (2025, 'Z', 'Év C-vel', 4)"))) {
        std::fprintf(stderr, "cannot add the journals: %s\n", qPrintable(db.lastError().text));
        return false;
    }
    constexpr int kGroup = 500;
    const int tenth = qMax(1, vouchers / 10);
    BareYearStore bare(db.handle());
    double layerWall = 0, bareWall = 0;
    // Each side's time of the first and of the last tenth of the year (the groups that end in it).
    double tenthWall[2] = {}, firstTenth[2] = {}, lastTenth[2] = {};
    TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
    v.SetQuiet(true);
    // The layer's vouchers from..to-1, in one write; false on a failure.
    auto layerGroup = [&](int from, int to) {
        TWriteOperation op(db, TDataChange::ImportFile);
        if (!op.isActive()) return false;
        for (int i = from; i < to; ++i) {
            TBizonylatFejRecord h;
            TBizonylatFejek::ClearRecord(h);
            h.EV = 2025;
            h.NAPLOJEL = QStringLiteral("Y");
            h.BIZONYSZAM = QStringLiteral("Y%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2025, 1 + i % 12, 1 + i % 28);
            v.SetHeader(h);
            TKontirBuffer items;
            const bool payment = i % 3 == 2;
            for (int k = 0; k < 3; ++k) {
                TBizonylatTetelRecord l = benchLine(i, k);
                if (payment && k < 2) {
                    l.KAPCSEV = 2025;
                    l.KAPCSNAPLO = k ? QStringLiteral("y ") : QStringLiteral("Y");
                    l.KAPCSBIZSZ = QStringLiteral("Y%1").arg(settledByPayment(i, k), 7, 10, QLatin1Char('0'));
                }
                items.Add(l);
            }
            v.SetPostingLines(items);
            if (!v.SaveInEnclosingWrite()) {
                std::fprintf(stderr, "voucher %d was not stored: %s\n", i + 1, qPrintable(v.LastRefusalText()));
                return false;
            }
        }
        return op.commit();
    };
    auto bareGroup = [&](int from, int to) {
        if (!bareExec(db.handle(), "BEGIN IMMEDIATE")) return false;
        for (int i = from; i < to; ++i)
            if (!bare.store(i)) {
                std::fprintf(stderr, "bare voucher %d was not stored: %s\n", i + 1, sqlite3_errmsg(db.handle()));
                bareExec(db.handle(), "ROLLBACK");
                return false;
            }
        return bareExec(db.handle(), "COMMIT");
    };
    for (int from = 0; from < vouchers; from += kGroup) {
        const int to = qMin(vouchers, from + kGroup);
        for (int side = 0; side < 2; ++side) {
            const bool layer = (side == 0) == ((from / kGroup) % 2 == 0);
            QElapsedTimer t;
            t.start();
            if (!(layer ? layerGroup(from, to) : bareGroup(from, to))) return false;
            const double s = t.nsecsElapsed() / 1e9;
            (layer ? layerWall : bareWall) += s;
            tenthWall[layer ? 0 : 1] += s;
        }
        if (to / tenth != from / tenth || to == vouchers) {
            for (int k = 0; k < 2; ++k) {
                if (firstTenth[k] == 0) firstTenth[k] = tenthWall[k];
                lastTenth[k] = tenthWall[k];
                tenthWall[k] = 0;
            }
        }
    }
    const double rate = vouchers / layerWall, bareRate = vouchers / bareWall;
    out << "year_store_vouchers_per_s " << qRound64(rate) << " vouchers/s\n";
    out << "bare_year_store_vouchers_per_s " << qRound64(bareRate) << " vouchers/s\n";
    out << "year_store_ratio " << QString::number(rate / bareRate, 'f', 2) << " ratio\n";
    out << "year_store_s " << QString::number(layerWall, 'f', 1) << " s\n";
    out << "bare_year_store_s " << QString::number(bareWall, 'f', 1) << " s\n";
    out << "year_store_last_over_first " << QString::number(firstTenth[0] / lastTenth[0], 'f', 2) << " ratio\n";
    out << "bare_year_store_last_over_first " << QString::number(firstTenth[1] / lastTenth[1], 'f', 2) << " ratio\n"
        << Qt::flush;
    return true;
}

// The bare delete of voucher `number` of journal G: its three tables by key, one transaction.
// A function of its own, so a profile shows it beside the layer's delete.
Q_NEVER_INLINE bool bareDelete(sqlite3 *db, std::initializer_list<BareStatement *> tables, int year, const char *number)
{
    if (!bareExec(db, "BEGIN IMMEDIATE")) return false;
    for (BareStatement *st : tables) {
        st->integer(1, year), st->text(2, "G"), st->text(3, number);
        if (!st->run()) {
            bareExec(db, "ROLLBACK");
            return false;
        }
    }
    return bareExec(db, "COMMIT");
}

// Deletes `count` vouchers of the year's journal G (from number `first`) the way a user's delete
// goes (the voucher read as it stands when asked, then deleted only while it stands so) and as
// many after them with the C API (its three tables by key, one transaction each), in turns;
// prints both rates and their ratio. False on a failure.
bool measureDeletes(TDGear &gear, int year, int first, int count, QTextStream &out)
{
    sqlite3 *db = gear.database().handle();
    TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
    v.SetQuiet(true);
    BareStatement heads(db, "DELETE FROM main.BizonylatFej WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?");
    BareStatement vats(db, "DELETE FROM main.BizonylatAFAK WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?");
    BareStatement lines(db, "DELETE FROM main.BizonylatTetelek WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?");
    double layerWall = 0, bareWall = 0;
    constexpr int kTurn = 25;
    int layerCount = 0, bareCount = 0;
    for (int from = 0; from < count; from += kTurn) {
        for (int side = 0; side < 2; ++side) {
            const bool layer = (side == 0) == ((from / kTurn) % 2 == 0);
            QElapsedTimer t;
            t.start();
            for (int i = from; i < qMin(count, from + kTurn); ++i) {
                // Each side its own vouchers: the layer the first half of the range, the C API the second.
                char number[16];
                std::snprintf(number, sizeof number, "G%07d", first + (layer ? i : count + i));
                if (layer) {
                    const QString key = QString::fromLatin1(number);
                    const QList<mvdata::RowState> seen = v.StoredState(year, QStringLiteral("G"), key);
                    if (seen.isEmpty() || !v.Delete(year, QStringLiteral("G"), key, seen)) {
                        std::fprintf(stderr, "delete failed at %s\n", number);
                        return false;
                    }
                    ++layerCount;
                } else {
                    if (!bareDelete(db, {&heads, &vats, &lines}, year, number)) return false;
                    ++bareCount;
                }
            }
            (layer ? layerWall : bareWall) += t.nsecsElapsed() / 1e9;
        }
    }
    const double layerRate = layerCount / layerWall, bareRate = bareCount / bareWall;
    out << "delete_as_seen_vouchers_per_s " << qRound64(layerRate) << " vouchers/s\n";
    out << "bare_delete_vouchers_per_s " << qRound64(bareRate) << " vouchers/s\n";
    out << "delete_ratio " << QString::number(layerRate / bareRate, 'f', 2) << " ratio\n" << Qt::flush;
    return true;
}

// The accumulator over `lines` posting lines of 2004 beside the bare pass, the accumulator over
// a trading year, and a user's deletes among that year's vouchers; the exit code of the run.
int measureAccumulator(TDGear &gear, qint64 lines, QTextStream &out)
{
    sqlite3 *db = gear.database().handle();
    if (lines <= 0) return benchWrong() ? 1 : 0;
    if (!growVouchers(gear.database(), 2004, QStringLiteral("G"), (lines + 9) / 10, 10)) {
        std::fprintf(stderr, "cannot add the posting lines: %s\n", qPrintable(gear.database().lastError().text));
        return 1;
    }
    // The accumulator beside the C API reading the same headers and lines once (the floor),
    // beside the lines alone, and beside the same totals written plainly with the C API; each
    // the best of the rounds, taken in turns.
    Took best, scan, lineScan, bare;
    const auto keep = [](Took &into, Took t) {
        if (into.wall < 0 || t.wall < into.wall) into.wall = t.wall;
        if (into.cpu < 0 || t.cpu < into.cpu) into.cpu = t.cpu;
    };
    BareTotals totals;
    for (int round = 0; round < 5; ++round) {
        qint64 sum = 0;
        const Took b = bareCollect(db, 2004, totals);
        const Took c = collect(2004, &totals);
        if (c.wall < 0 || b.wall < 0) {
            std::fprintf(stderr, "collect failed\n");
            return 1;
        }
        keep(best, c);
        keep(bare, b);
        keep(scan, bareScan(db, 2004, true, sum));
        keep(lineScan, bareScan(db, 2004, false, sum));
    }
    const auto ms = [](double v) { return QString::number(v, 'f', 1); };
    const auto ratio = [](double a, double b) { return QString::number(a / b, 'f', 2); };
    out << "accumulate_1m_lines_ms " << ms(best.wall) << " ms\n";
    out << "bare_scan_1m_lines_ms " << ms(scan.wall) << " ms\n";
    out << "accumulate_scan_factor " << ratio(best.wall, scan.wall) << " ratio\n";
    out << "bare_line_scan_1m_lines_ms " << ms(lineScan.wall) << " ms\n";
    out << "accumulate_line_scan_factor " << ratio(best.wall, lineScan.wall) << " ratio\n";
    out << "bare_accumulate_1m_lines_ms " << ms(bare.wall) << " ms\n";
    out << "accumulate_bare_ratio " << ratio(best.wall, bare.wall) << " ratio\n";
    out << "accumulate_1m_lines_cpu_ms " << ms(best.cpu) << " ms\n";
    out << "bare_scan_1m_lines_cpu_ms " << ms(scan.cpu) << " ms\n";
    out << "accumulate_scan_cpu_factor " << ratio(best.cpu, scan.cpu) << " ratio\n";
    out << "bare_line_scan_1m_lines_cpu_ms " << ms(lineScan.cpu) << " ms\n";
    out << "accumulate_line_scan_cpu_factor " << ratio(best.cpu, lineScan.cpu) << " ratio\n" << Qt::flush;

    // A trading company's year: 330,000 vouchers of 3 lines.
    if (!growVouchers(gear.database(), 2005, QStringLiteral("G"), (qEnvironmentVariableIsSet("MV_BENCH_YEAR") ? qEnvironmentVariableIntValue("MV_BENCH_YEAR") : benchSize(330000, 1000)), 3)) {
        std::fprintf(stderr, "cannot add the year's vouchers: %s\n", qPrintable(gear.database().lastError().text));
        return 1;
    }
    double year = 1e18;
    for (int round = 0; round < 3; ++round) {
        const Took c = collect(2005);
        if (c.wall < 0) {
            std::fprintf(stderr, "collect failed\n");
            return 1;
        }
        year = qMin(year, c.wall);
    }
    out << "accumulate_year_ms " << QString::number(year, 'f', 1) << " ms\n" << Qt::flush;

    // A user's deletes among the year's vouchers (over 100,000 of them in the full run).
    if (!measureDeletes(gear, 2005, 1, benchSize(400, 20), out)) return 1;
    return benchWrong() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int vouchers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const qint64 lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : 1000000;
    BenchCompany company;
    TDGear &gear = company.gear;
    QTextStream out(stdout);
    if (!company.open()) return 1;
    if (vouchers <= 0) return measureAccumulator(gear, lines, out);
    const double walStore = measureStores(gear, vouchers, "", out);
    if (walStore < 0) return 1;

    // The same stores with every database on the rollback journal.
    SetupData().HalozatiAdatok = true;
    if (!company.open()) return 1;
    if (gear.database().scalar(QStringLiteral("PRAGMA main.journal_mode")).toString() != u"delete") {
        std::fprintf(stderr, "the company is not on the rollback journal\n");
        return 1;
    }
    const double rollbackStore = measureStores(gear, vouchers, "rollback_", out);
    if (rollbackStore < 0) return 1;
    out << "rollback_over_wal_store " << QString::number(rollbackStore / walStore, 'f', 2) << " ratio\n" << Qt::flush;
    SetupData().HalozatiAdatok = false;
    if (!company.open()) return 1;

    // The settled-voucher rule at a year's scale: its work follows the lines, not the year.
    for (const qint64 year : {qint64(benchSize(20000, 200)), qint64(benchSize(100000, 1000))})
        if (!measureSettlements(gear, year, {benchSize(300, 30), benchSize(2000, 200)}, out)) return 1;
    const int yearVouchers = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    if (yearVouchers > 0 && !measureYearStore(gear, yearVouchers, out)) return 1;
    return measureAccumulator(gear, lines, out);
}
