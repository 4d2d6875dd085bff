#pragma once
// A stop asked within a statement's step: a statement that works long before its next row (a
// sort, a scan that finds nothing for seconds) asks `stop` every few thousand steps of its work
// while the guard lives; true interrupts it (its step fails) and stopped() says so.
//
// The stop may let events run (the wait window's look). No other statement of the connection
// may move while one is in the middle of its step, so the connection's own deferred work
// (parking its cursors) waits for the outermost guard's end.
#include <functional>

namespace mvdata {

class CompanyDatabase;

class StopWithinStatements {
public:
    StopWithinStatements(CompanyDatabase &db, std::function<bool()> stop);
    ~StopWithinStatements();
    StopWithinStatements(const StopWithinStatements &) = delete;
    StopWithinStatements &operator=(const StopWithinStatements &) = delete;
    bool stopped() const { return m_stopped; }

private:
    static int onProgress(void *self);
    CompanyDatabase &m_db;
    std::function<bool()> m_stop;
    StopWithinStatements *m_outer;
    bool m_stopped = false;
};

} // namespace mvdata
