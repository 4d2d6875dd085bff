#pragma once
// The floor the benchmarks measure the data layer against: the same work written directly
// against the SQLite C API on the company connection's own handle (same file, same pragmas).
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

class BareStatement {
public:
    BareStatement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
            m_stmt = nullptr;
        }
    }
    ~BareStatement() { sqlite3_finalize(m_stmt); }
    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    // Positions are 1-based, as in the C API.
    void text(int i, const char *s) { sqlite3_bind_text(m_stmt, i, s, int(std::strlen(s)), SQLITE_STATIC); }
    void integer(int i, long long v) { sqlite3_bind_int64(m_stmt, i, v); }
    // Steps to the end; false on an error.
    bool run()
    {
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {}
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

inline bool bareExec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    return false;
}

// A voucher stored with the C API as the program stores one, in one transaction: the journal's
// counter advanced and the header inserted by begin(), then the benchmark's own VAT and posting
// lines through `vat` and `line`, then commit(). Voucher `serial` is dated, numbered and given
// its partner the way the benchmarks' vouchers are.
struct BareVoucherWriter {
    explicit BareVoucherWriter(sqlite3 *db)
        : db(db),
          counter(db, "UPDATE main.Naplok SET SORSZAM=SORSZAM+1 WHERE EV=? AND NAPLOJEL=? RETURNING SORSZAM-1, SORSZ_JEL"),
          head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, AFADATUM, "
                   "PARTNER, LASTUSER, ROGZITES, LASTDATUM, SOROK_KONT, SOROK_AFA) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          vat(db, "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFADATUM, AFATIPUS, "
                  "BRUTTO, NETTO, AFAOSSZEG) VALUES (?,?,?,?,?,?,?,?,?,?)"),
          line(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, FORINTOSSZ, "
                   "SZOVEG) VALUES (?,?,?,?,?,?,?,?)")
    {
    }
    // BEGIN, the journal's next number (`number`) and the header counting `lines` posting and
    // `vatLines` VAT lines, dated `date`; false (rolled back) on an error.
    bool begin(int year, const char *journal, int serial, int lines, int vatLines)
    {
        if (!bareExec(db, "BEGIN IMMEDIATE")) return false;
        counter.integer(1, year);
        counter.text(2, journal);
        number[0] = 0;
        if (sqlite3_step(counter.get()) == SQLITE_ROW)
            std::snprintf(number, sizeof number, "%s%07lld", reinterpret_cast<const char *>(sqlite3_column_text(counter.get(), 1)),
                          static_cast<long long>(sqlite3_column_int64(counter.get(), 0)));
        if (!counter.run() || !number[0]) return rollback();
        char invoice[16], partner[16];
        std::snprintf(date, sizeof date, "%d-%02d-%02d", year, 1 + serial % 12, 1 + serial % 28);
        std::snprintf(invoice, sizeof invoice, "SZ-%d", serial);
        std::snprintf(partner, sizeof partner, "P%d", serial % 500);
        int i = 0;
        head.integer(++i, year), head.text(++i, journal), head.text(++i, number), head.text(++i, invoice);
        head.text(++i, date), head.text(++i, date), head.text(++i, date), head.text(++i, partner);
        head.text(++i, "BENCH"), head.text(++i, "2026-01-01"), head.text(++i, "2026-01-01");
        head.integer(++i, lines), head.integer(++i, vatLines);
        return head.run() || rollback();
    }
    bool isValid() const { return counter.isValid() && head.isValid() && vat.isValid() && line.isValid(); }
    bool commit() { return bareExec(db, "COMMIT"); }
    bool rollback()
    {
        std::fprintf(stderr, "bare store failed: %s\n", sqlite3_errmsg(db));
        bareExec(db, "ROLLBACK");
        return false;
    }
    sqlite3 *db;
    BareStatement counter, head, vat, line;
    char number[32] = {};
    char date[16] = {};
};
