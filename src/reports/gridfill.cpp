/*
 * Reads a query's rows into the caller's TGridRows in parts, up to a row count or for a time
 * budget, with one prepared statement kept between calls. Both readers first call ready, which
 * prepares and binds the statement or brings it back to its place after a reset, and then stepInto
 * for one row at a time. The caller must pass the same TGridRows each time, because its size is
 * the only record of where to resume.
 */
#include "reports/gridfill.h"

#include "data/storage/filter.h"
#include "data/storage/statementstop.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <optional>

namespace reports {

TGridFill::TGridFill(mvdata::CompanyDatabase &db, TSqlText sql) : m_db(db), m_sql(std::move(sql)) {}

TGridFill::~TGridFill() { Release(); }

void TGridFill::Release()
{
    m_statement.reset();
    m_started = false;
    // The flag is cleared before the call, so a repeated or nested Release does not unregister
    // twice.
    if (m_registered) {
        m_registered = false;
        m_db.removeLiveCursor(this);
    }
}

void TGridFill::park(bool drop)
{
    // Without drop the statement stays prepared and registered; only its position is given up.
    if (!m_statement) return;
    m_statement->reset();
    m_started = false;
    if (drop) Release();
}

bool TGridFill::fail()
{
    m_error = m_statement ? m_db.errorOf(*m_statement).text : m_db.lastError().text;
    if (m_error.isEmpty()) m_error = QStringLiteral("A lista lekérdezése nem sikerült.");
    if (m_statement) m_statement->reset();
    m_started = false;
    return false;
}

bool TGridFill::ready(TGridRows &rows)
{
    if (!m_statement) {
        m_statement = m_db.ownStatement(m_sql.sql);
        if (!m_statement) return fail();
        if (!m_statement->isValid()) {
            // Dropped before addLiveCursor, so an unusable statement is never registered.
            m_statement.reset();
            m_error = QStringLiteral("A listának nincs lekérdezése.");
            return false;
        }
        m_db.addLiveCursor(this);
        m_registered = true;
    }
    if (m_started) return true;
    m_statement->reset();
    for (int i = 0; i < m_sql.binds.size(); ++i) m_statement->bind(i, mvdata::Filter::sqlValue(m_sql.binds[i]));
    m_db.countStatement();
    const int columns = m_statement->columnCount();
    if (rows.fields.isEmpty()) {
        sqlite3_stmt *raw = m_statement->handle();
        for (int i = 0; i < columns; ++i) rows.fields << QString::fromUtf8(sqlite3_column_name(raw, i)).toUpper();
    }
    m_cells.resize(columns);
    m_started = true;
    // Run again after a park: the rows already read are passed over.
    for (qsizetype skip = rows.rows.size(); skip > 0; --skip) {
        // With 200 rows held, 200 steps are discarded and the next one delivers row 201. A rerun
        // that ends earlier simply ends the reading, the held rows kept.
        const int rc = m_statement->step();
        if (rc == 0) {
            m_atEnd = true;
            Release();
            return true;
        }
        if (rc < 0) return fail();
    }
    return true;
}

int TGridFill::stepInto(TGridRows &rows)
{
    const int rc = m_statement->step();
    if (rc == 1) {
        const int columns = int(m_cells.size());
        m_statement->readRow(0, columns, m_cells.data(), &m_cache);
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) row[i] = m_cells[i].toVariant();
        rows.rows.push_back(std::move(row));
        return 1;
    }
    if (rc == 0) {
        // Read whole: the statement and its read of the data are let go at once.
        m_atEnd = true;
        // Release destroys the statement, so callers must not step again after a 0.
        Release();
        return 0;
    }
    return -1;
}

bool TGridFill::ReadUntil(TGridRows &rows, int count, const std::function<bool()> &stop)
{
    m_stopped = false;
    if (m_atEnd) return true;
    // A sorted result does all its sorting within its first step: the stop is asked there too.
    std::optional<mvdata::StopWithinStatements> within;
    if (stop) within.emplace(m_db, stop);
    auto stoppedWithin = [&] {
        if (!within || !within->stopped()) return false;
        // The interrupted step left the statement unusable: it runs again from the next part.
        m_stopped = true;
        m_error.clear();
        if (m_statement) m_statement->reset();
        m_started = false;
        return true;
    };
    if (!ready(rows)) {
        // ready has already recorded an error through fail; if a stop caused it, this clears the
        // text and sets m_stopped instead.
        stoppedWithin();
        return false;
    }
    // count includes rows from earlier calls: with 100 held, a count of 150 reads 50 more.
    while (!m_atEnd && rows.rows.size() < count) {
        // A stop between rows leaves the statement in place, so the next call goes on without a
        // rerun.
        if (stop && stop()) {
            m_stopped = true;
            return false;
        }
        const int rc = stepInto(rows);
        if (rc < 0) {
            if (!stoppedWithin()) fail();
            return false;
        }
    }
    return true;
}

bool TGridFill::ReadFor(TGridRows &rows, int budgetMs)
{
    m_stopped = false;
    if (m_atEnd) return true;
    if (!ready(rows)) return false;
    QElapsedTimer spent;
    spent.start();
    // The clock is read every few rows: a row takes microseconds.
    for (int n = 1;; ++n) {
        const int rc = stepInto(rows);
        if (rc == 0) return true;
        if (rc < 0) return fail();
        // The clock starts after ready, so skipping is not counted, and it is first looked at on
        // row 32.
        if (n % 32 == 0 && spent.elapsed() >= budgetMs) return true;
    }
}

} // namespace reports
