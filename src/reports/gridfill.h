#pragma once
// The rows of a list's main result read a part at a time, so the result grid can show its
// first screen while the rest is still being read. Without widgets: the grid asks for the
// first screen's rows behind the please-wait window, then for the rest in short slices between
// the user's keys.
//
// The reader keeps its statement stepped between the parts (a read of the list as it stood
// when it began). When the connection asks its cursors to let go of their read (a write on this
// connection, the company closing), the statement is reset, and the next part runs it again
// and passes over the rows already read.
#include "reports/reportsql.h"
#include "reports/resultgridlogic.h"
#include "data/storage/database.h"

#include <functional>
#include <memory>

namespace reports {

class TGridFill : public mvdata::LiveCursor {
public:
    TGridFill(mvdata::CompanyDatabase &db, TSqlText sql);
    ~TGridFill();
    TGridFill(const TGridFill &) = delete;
    TGridFill &operator=(const TGridFill &) = delete;

    // Reads rows into `rows` (its fields set by the first call) until it holds `count` rows or
    // the result ends. `stop` is asked at every row and within the statement's work before a
    // row (a sorted result works long before its first row): true ends the reading with
    // Stopped(), the rows read so far kept. False on a stop or an error.
    bool ReadUntil(TGridRows &rows, int count, const std::function<bool()> &stop = {});
    // Reads rows into `rows` for about `budgetMs` of work (at least one row), or until the end.
    // False on an error.
    bool ReadFor(TGridRows &rows, int budgetMs);

    bool AtEnd() const { return m_atEnd; }
    bool Stopped() const { return m_stopped; }
    QString Error() const { return m_error; }

    // The statement is let go (the rows read are the caller's).
    void Release();

    void park(bool drop) override;

private:
    // Ready to step at row `rows.size()`: prepared, bound, and run again past the rows already
    // read when it was parked. False on an error.
    bool ready(TGridRows &rows);
    // One step into `rows`: 1 a row, 0 the end, -1 an error or a stop.
    int stepInto(TGridRows &rows);
    bool fail();

    mvdata::CompanyDatabase &m_db;
    TSqlText m_sql;
    std::unique_ptr<mvdata::SqlStatement> m_statement;
    mvdata::TextCache m_cache;
    QVector<mvdata::Cell> m_cells;
    bool m_registered = false;
    bool m_started = false;   // stepped since it was last reset
    bool m_atEnd = false;
    bool m_stopped = false;
    QString m_error;
};

} // namespace reports
