#pragma once
// The rows of one SELECT (with bound values) as a read-only dataset, held in memory.
// Record classes read it like a table when its columns carry the table's names.
#include "data/storage/dataset.h"

#include <functional>

namespace mvdata {

class Query : public DataSet {
public:
    explicit Query(CompanyDatabase *db);
    ~Query() override;

    // The statement and its values; the text is the program's own (names from its list,
    // every value a '?').
    void setSql(const QString &sql, const QVariantList &binds = {});
    QString sql() const { return m_sql; }

    // Runs the SELECT and stands on the first row.
    bool open() override;
    // Asked once for every row open() reads (a long result set takes seconds to read): true
    // ends the reading, and open() returns false with no rows and stopped() true.
    void setStopCheck(std::function<bool()> stop) { m_stop = std::move(stop); }
    bool stopped() const { return m_stopped; }
    void close() override;
    bool refresh() override;
    // Runs a statement that returns no rows (UPDATE, DELETE, INSERT); false on an error.
    bool execute();
    int rowsAffected() const { return m_rowsAffected; }

    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    int recordCount() override;
    // A query is read-only: these fail (NotEditing).
    bool edit() override;
    bool append() override;
    bool post() override;
    void cancel() override;
    bool remove(const RowState &seen) override;
    bool bookmarkValid(const Bookmark &bookmark) override;
    bool gotoBookmark(const Bookmark &bookmark) override;
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {}) override;

protected:
    bool remove() override;
    void filterChanged() override;

private:
    bool passes(int row) const;
    // The first row from `from` on, walking by `step`, that passes the filter; -1 when none.
    int findPassing(int from, int step) const;
    bool moveTo(int row);
    QString m_sql;
    QVariantList m_binds;
    QVector<QVector<Cell>> m_rows;
    int m_pos = -1;
    int m_rowsAffected = 0;
    std::function<bool()> m_stop;
    bool m_stopped = false;
};

} // namespace mvdata
