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
