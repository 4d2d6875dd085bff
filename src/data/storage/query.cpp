/*
 * Runs one SQL statement with bound values, and for a SELECT reads the whole result into memory
 * and serves it as a read-only dataset. setSql() stores the text and values, then open() fills
 * m_rows or execute() runs a statement for its effect alone. Navigation and locate() work on the
 * stored rows, not on SQLite: they look for a row that passes the filter and hand it to moveTo(),
 * which makes it the current one. m_bof and m_eof record whether a move began at, or ran past, an
 * end of the rows.
 */
#include "data/storage/query.h"

#include "platform/textcut.h"
#include "data/storage/statementstop.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace mvdata {

Query::Query(CompanyDatabase *db) : DataSet(db) {}

Query::~Query() = default;

// Drops the rows of the previous text first, so no old result stands beside a new statement.
// Nothing runs until open() or execute().
void Query::setSql(const QString &sql, const QVariantList &binds)
{
    close();
    m_sql = sql;
    m_binds.clear();
    for (const QVariant &v : binds) m_binds << Filter::sqlValue(v);
}

bool Query::open()
{
    close();
    clearError();
    m_stopped = false;
    if (!m_db || !m_db->isOpen()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("database not open"));
        return false;
    }
    // Straight on the SQLite handle: the rows go into typed cells without a QVariant each. The
    // statement is kept prepared for the next query of the same text (lookups run one per
    // store), unless a caller further up is still walking it.
    m_db->countStatement();
    SqlStatement *st = m_db->statement(m_sql);
    std::unique_ptr<SqlStatement> own;
    // The kept statement is shared by its text: the reset() below would pull the rows away from
    // the caller still stepping it, so this run gets a private one that ends with the function.
    if (st && st->isBusy()) {
        sqlite3 *handle = m_db->handle();
        sqlite3_stmt *raw = nullptr;
        const QByteArray text = m_sql.toUtf8();
        const int prepared = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr);
        own = std::make_unique<SqlStatement>(handle, raw);
        if (prepared != SQLITE_OK) {
            setErrorFrom(m_db->errorOf(*own));
            return false;
        }
        st = own.get();
    }
    if (!st) {
        setErrorFrom(m_db->lastError());
        return false;
    }
    // SQLite prepares a text of only blanks or comments without an error, yet yields no statement
    // to step.
    if (!st->isValid()) {
        setError(DataErrorKind::Sql, QStringLiteral("empty statement"));
        return false;
    }
    st->reset();
    for (int i = 0; i < m_binds.size(); ++i) st->bind(i, m_binds[i]);
    TextCache cache;
    // A sorted or filtered result works long before its first row: the stop is asked within
    // the steps too.
    std::optional<StopWithinStatements> within;
    if (m_stop) within.emplace(*m_db, m_stop);
    // The columns are named after the first step: a kept statement whose tables changed since
    // its last run is prepared again there, and "SELECT *" then names the columns as they are.
    int rc = st->step();
    const int cols = st->columnCount();
    setFieldLayout(st->columnLayout());
    for (; rc == 1; rc = st->step()) {
        // Asked after a row has been stepped to but before it is stored. The reset leaves the kept
        // statement free for its next user.
        if (m_stop && m_stop()) {
            m_stopped = true;
            st->reset();
            m_rows.clear();
            return false;
        }
        QVector<Cell> row(cols);
        st->readRow(0, cols, row.data(), &cache);
        m_rows.push_back(std::move(row));
    }
    // A stop inside a step also comes back as a negative result, so it is told apart before the
    // error branch, which would report it as an SQL failure.
    if (rc < 0 && within && within->stopped()) {
        m_stopped = true;
        st->reset();
        m_rows.clear();
        return false;
    }
    if (rc < 0) {
        setErrorFrom(m_db->errorOf(*st));
        st->reset();
        m_rows.clear();
        return false;
    }
    st->reset();
    // Set before first(), which does nothing on an inactive dataset. The result of first() is
    // ignored: a SELECT with no rows, or none that pass the filter, still opened successfully.
    m_state = DataSetState::Browse;
    first();
    return true;
}

// The text and the values stay, which lets refresh() simply open again.
void Query::close()
{
    m_rows.clear();
    m_pos = -1;
    DataSet::close();
}

bool Query::refresh()
{
    if (!isActive()) return false;
    return open();
}

bool Query::execute()
{
    clearError();
    m_rowsAffected = 0;
    if (!m_db || !m_db->isOpen()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("database not open"));
        return false;
    }
    if (m_db->isReadOnly()) {
        setErrorFrom(m_db->readOnlyError());
        return false;
    }
    // Runs on a QSqlQuery of its own and leaves m_rows alone, so rows from an earlier open() stay
    // as they were read.
    QSqlQuery q(m_db->connection());
    m_db->countStatement();
    if (!q.prepare(m_sql)) {
        setErrorFrom(m_db->errorOf(q));
        return false;
    }
    for (int i = 0; i < m_binds.size(); ++i) q.bindValue(i, m_binds[i]);
    if (!q.exec()) {
        setErrorFrom(m_db->errorOf(q));
        return false;
    }
    m_rowsAffected = q.numRowsAffected();
    return true;
}

bool Query::passes(int row) const
{
    if (!m_filtered || m_filter.isEmpty()) return true;
    const QVector<Cell> &r = m_rows[row];
    return m_filter.matches([&](const QString &f) {
        int i = fieldIndex(f);
        return i < 0 ? QVariant() : r[i].toVariant();
    });
}

// The caller must pass an index within m_rows. Row ids count from 1, so index 0 gets id 1, and
// gotoBookmark() subtracts the 1 again.
bool Query::moveTo(int row)
{
    m_pos = row;
    m_row = m_rows[row];
    m_rowId = row + 1;
    m_hasRow = true;
    return true;
}

// A start outside the rows is allowed and finds nothing: last() on an empty result starts at -1,
// next() on the final row at the size.
int Query::findPassing(int from, int step) const
{
    for (int i = from; i >= 0 && i < int(m_rows.size()); i += step)
        if (passes(i)) return i;
    return -1;
}

bool Query::first()
{
    if (!isActive()) return false;
    m_bof = true;
    if (const int i = findPassing(0, 1); i >= 0) {
        m_eof = false;
        return moveTo(i);
    }
    m_eof = true;
    m_hasRow = false;
    m_row.clear();
    return false;
}

bool Query::last()
{
    if (!isActive()) return false;
    m_eof = true;
    if (const int i = findPassing(int(m_rows.size()) - 1, -1); i >= 0) {
        m_bof = false;
        return moveTo(i);
    }
    m_bof = true;
    m_hasRow = false;
    m_row.clear();
    return false;
}

// Running off the end only sets m_eof; the last row stays current. With three rows, next() on
// index 2 fails and a prior() after it goes to index 1.
bool Query::next()
{
    if (!isActive() || !m_hasRow) {
        m_eof = true;
        return false;
    }
    m_bof = false;
    if (const int i = findPassing(m_pos + 1, 1); i >= 0) return moveTo(i);
    m_eof = true;
    return false;
}

bool Query::prior()
{
    if (!isActive() || !m_hasRow) {
        m_bof = true;
        return false;
    }
    m_eof = false;
    if (const int i = findPassing(m_pos - 1, -1); i >= 0) return moveTo(i);
    m_bof = true;
    return false;
}

// With a filter set, each call tests all rows again.
int Query::recordCount()
{
    if (!isActive()) return 0;
    if (!m_filtered || m_filter.isEmpty()) return m_rows.size();
    int n = 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (passes(i)) ++n;
    return n;
}

bool Query::edit()
{
    setError(DataErrorKind::NotEditing, QStringLiteral("a query is read-only"));
    return false;
}

bool Query::append()
{
    setError(DataErrorKind::NotEditing, QStringLiteral("a query is read-only"));
    return false;
}

bool Query::post()
{
    if (m_state == DataSetState::Browse) return true;
    setError(DataErrorKind::NotEditing, QStringLiteral("a query is read-only"));
    return false;
}

// edit() and append() always fail, so there is never a change to drop.
void Query::cancel() {}

bool Query::remove()
{
    setError(DataErrorKind::NotEditing, QStringLiteral("a query is read-only"));
    return false;
}

bool Query::remove(const RowState &) { return remove(); }

// A bookmark is a position in the present result, not a key: after a refresh the same number may
// name another row.
bool Query::bookmarkValid(const Bookmark &b)
{
    return isActive() && b.rowId >= 1 && b.rowId <= m_rows.size();
}

bool Query::gotoBookmark(const Bookmark &b)
{
    if (!bookmarkValid(b)) return false;
    m_eof = m_bof = false;
    return moveTo(int(b.rowId - 1));
}

// Takes field names split by semicolons with one value for each, and scans from the top whatever
// the current row is. When nothing matches, the position and flags stay as they were.
bool Query::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    if (!isActive()) return false;
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size()) return false;
    QVector<int> cols;
    for (const QString &n : names) {
        int i = fieldIndex(n.trimmed());
        if (i < 0) {
            setError(DataErrorKind::UnknownField, QStringLiteral("unknown field %1").arg(n));
            return false;
        }
        cols << i;
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        if (!passes(r)) continue;
        bool all = true;
        for (int k = 0; k < cols.size() && all; ++k) {
            const QVariant have = m_rows[r][cols[k]].toVariant();
            const QVariant want = Filter::sqlValue(values[k]);
            if (want.typeId() == QMetaType::QString) {
                // As a table compares in SQL: the prefix is as many code points as the value,
                // and without case both sides are upper-cased.
                QString h = have.toString(), w = want.toString();
                // Cut before upper-casing, which can change the length: "ß" becomes "SS". For the
                // value "Kov", "Kovács" is cut to "Kov" and matches.
                if (options.partialKey) h = mv::cutToCodePoints(h, mv::codePointCount(w));
                if (options.caseInsensitive) {
                    h = h.toUpper();
                    w = w.toUpper();
                }
                all = h == w;
            } else {
                // Both forms must agree: 2.1 and 2.2 give the same integer, while 9007199254740992
                // and 9007199254740993 give the same double.
                all = have.toLongLong() == want.toLongLong() && have.toDouble() == want.toDouble();
            }
        }
        if (all) {
            m_eof = m_bof = false;
            return moveTo(r);
        }
    }
    return false;
}

// The current row may no longer pass, so the position goes back to the first that does; the stored
// rows are not read again.
void Query::filterChanged()
{
    if (isActive()) first();
}

} // namespace mvdata
