#pragma once
// A cursor over one table of the program's list, in the order of one of its indexes (or in
// stored order when none is selected). Rows are read from the database in blocks as the
// cursor moves, positioned by the index key of the current row, so what other users store
// appears as the cursor moves on. Editing a row takes its lease (see leases.h).
#include "data/storage/dataset.h"

#include <deque>

namespace schema { struct Table; struct Index; }

namespace mvdata {

class Table : public DataSet {
public:
    // tableName: a table of the program's list (case-insensitive).
    Table(CompanyDatabase *db, const QString &tableName);
    ~Table() override;

    bool isTable() const override { return true; }
    const schema::Table *definition() const { return m_def; }
    // A per-connection TEMP table: writable even when the company is open read-only.
    bool isWorkTable() const;
    QString tableName() const;

    // Index order by tag name (one of the table's indexes); empty = stored order. False
    // when the table has no such index. An open table stays on its current row.
    bool setIndexName(const QString &tag);
    QString indexName() const { return m_indexTag; }
    // Order by a field list ("EV;NAPLOJEL"), the fields must exist.
    bool setIndexFieldNames(const QString &fields);
    QStringList orderFields() const { return m_orderFields; }

    // Points this table at the same table and index as source (a second, independent
    // cursor); closes this one first. The caller opens it.
    void cloneFrom(const Table &source);

    bool open() override;
    void close() override;
    bool refresh() override;
    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    int recordCount() override;
    bool edit() override;
    bool append() override;
    bool post() override;
    void cancel() override;
    bool remove() override;
    bool bookmarkValid(const Bookmark &bookmark) override;
    bool gotoBookmark(const Bookmark &bookmark) override;
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {}) override;

    // Deletes every row that passes the filter (every row with an empty filter), in one
    // statement; refused while another live session leases one of them. Returns the count
    // deleted, -1 on failure.
    int deleteWhere(const Filter &filter);

    // Rows read per database round trip while walking (grows while the walk goes one way).
    void setMaxBlockSize(int rows) { m_maxBlock = qMax(1, rows); }

protected:
    void filterChanged() override;

private:
    struct Row {
        qint64 rowId;
        QVector<Cell> values;
    };
    enum class Dir { Forward, Backward };

    bool prepareSql();
    bool toEnd(Dir dir);
    bool step(Dir dir);
    // Reads up to n rows after (Forward) or before (Backward) the row `from` in the current
    // order; from == nullptr starts at the beginning / end.
    bool fetch(Dir dir, const Row *from, int n, std::deque<Row> &out);
    bool loadRowById(qint64 rowId, Row &out);
    bool readRows(const QString &sql, const QVariantList &binds, std::deque<Row> &out, bool reversed);
    bool readRows(SqlStatement *st, const QVariantList &binds, std::deque<Row> &out, bool reversed);
    void setCurrent(int indexInBlock);
    void clearBlock();
    bool ensureWritable();
    QString whereClause(QVariantList &binds, bool *ok) const;
    QString fieldSql(const QString &name) const;
    QVariantList keyOf(const Row &row) const;
    bool requireCurrentRow();

    const schema::Table *m_def = nullptr;
    QString m_qualified;             // main.X / common.X
    QString m_schemaName;
    QString m_indexTag;
    QStringList m_orderFields;
    QVector<int> m_orderColumns;
    bool m_orderDesc = false;
    bool m_orderHu = false;
    QVector<bool> m_orderIsText;

    QString m_selectList;            // rowid, columns
    QString m_orderAsc, m_orderDescSql;
    QString m_keyTuple;              // (k1, k2, rowid)
    QString m_insertSql, m_updateSql, m_byIdSql;
    // The statements of the row writes and reads by id, taken once per connection generation.
    SqlStatement *cachedStatement(SqlStatement *&slot, const QString &sql);
    SqlStatement *m_insertSt = nullptr, *m_updateSt = nullptr, *m_byIdSt = nullptr;
    quint64 m_statementsFor = 0;
    QVector<Cell> m_clearedRow;      // a new row's values

    std::deque<Row> m_block;         // rows around the current one, in order
    std::deque<Row> m_spare;         // the block before, whose arrays the next read reuses
    int m_pos = -1;                  // current row in m_block
    int m_blockSize = 32;
    int m_maxBlock = 2048;
    bool m_blockReachesEnd = false;  // no rows after the block's last
    bool m_blockReachesStart = false;
    QVector<Cell> m_saved;           // the row as it was before edit
    bool m_leased = false;
};

} // namespace mvdata
