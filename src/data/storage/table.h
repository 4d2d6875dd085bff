#pragma once
// A cursor over one table of the program's list, in the order of one of its indexes (or in
// stored order when none is selected). Rows are read from the database in blocks as the
// cursor moves, positioned by the index key of the current row, so what other users store
// appears as the cursor moves on. Editing a row takes its lease (see leases.h).
#include "data/storage/dataset.h"

#include <deque>
#include <memory>

namespace schema { struct Table; struct Index; }

namespace mvdata {

class Table : public DataSet, private LiveCursor {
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
    // Gives up this session's lease on the current row, also when the row is not in edit: a
    // write that failed on the disk rolls its lease back into place while the row could not
    // be put into edit again, and the lease must not outlive the change given up.
    void releaseLease();
    // Whether the row `seen` is stored as it was seen, read now. A row id names one record for
    // its whole life (schema::RowIdentityColumn: never given to another, not even to one stored
    // under the same key after the highest row went): None when it stands as seen; RowChanged
    // when it stands with other values (its key too, when another desk typed another); RowGone
    // when it was deleted; RowRemade instead when another row holds its key now (the record
    // deleted and stored anew; the key: the values of the table's first unique index, or of its
    // first index when none is unique). Any other kind when it could not be read (lastError()
    // says why).
    DataErrorKind standsAs(const RowState &seen);
    // Deletes the row `seen` (the current row: the row as the user was asked about it) only
    // while it stands as seen, compared inside the delete's transaction: a row deleted or
    // changed since is left (RowGone, RowChanged; see standsAs) and nothing is deleted.
    bool remove(const RowState &seen) override;
    // A bookmark is valid while its row id holds the record under the key it was taken on.
    bool bookmarkValid(const Bookmark &bookmark) override;
    // Fails with RowGone when the row is gone (RowRemade when another row holds its key now),
    // RowChanged when the record stands under another key; a bookmark without the table's key
    // (made of a row id alone) names no record and fails too.
    bool gotoBookmark(const Bookmark &bookmark) override;
    // Stands on the row `seen` (a row as a list showed it to the user) only while it is stored
    // as seen (see standsAs): a row deleted, changed, or deleted and made anew is not stood on,
    // lastError() says which (RowGone, RowChanged, RowRemade), and the table stays where it
    // was. What the user picked, edited or viewed is the record shown, or nothing.
    bool gotoRow(const RowState &seen);
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {}) override;

    // Deletes every row that passes the filter (every row with an empty filter), in one
    // statement; refused while another live session leases one of them. Returns the count
    // deleted, -1 on failure.
    int deleteWhere(const Filter &filter);
    // The rows that pass the filter, each with its row id and stored values, in row id order:
    // what a delete by key compares with the rows stored when it writes. False on an error.
    bool statesWhere(const Filter &filter, QList<RowState> &out);
    // deleteWhere only while the rows that pass the filter are `seen` (statesWhere when the user
    // was asked), compared inside the delete's transaction: none left gives RowGone, any other
    // difference (a row changed, added or stored anew) RowChanged, and nothing is deleted.
    int deleteWhere(const Filter &filter, const QList<RowState> &seen);

    // Rows read per database round trip while walking (grows while the walk goes one way);
    // a walk forward past the first block goes on with one statement stepped row by row,
    // which starts again from the current row's key after this many rows.
    void setMaxBlockSize(int rows) { m_maxBlock = qMax(1, rows); }

    const LiveRow *liveRow() override;

protected:
    // Deletes the current row by its row id alone, for the storage layer's own use; a row
    // already gone deletes nothing and fails (RowGone). Every other delete goes through
    // remove(seen).
    bool remove() override;
    QVector<Cell> bookmarkKey() const override;
    void filterChanged() override;
    void loadPendingRow() const override;

private:
    struct Row {
        qint64 rowId;
        QVector<Cell> values;
    };
    enum class Dir { Forward, Backward };

    bool prepareSql();
    // The SELECT of a walk in direction dir within the filter, after (before) the row `from`
    // when given; binds receive its values.
    QString walkSql(Dir dir, const Row *from, QVariantList &binds);
    // The walk forward on a statement of this cursor's own: startLive stands on the first row
    // after `from` (false at the end or on an error), stepLive on the next one.
    bool startLive(const Row &from);
    bool stepLive();
    // The current row alone in the block (taken from the live statement when it stands on
    // one, which is reset), read again as stored now when reread (a row deleted since keeps
    // the values it had).
    void settle(bool reread);
    // settle() when on the live statement, rereading when a row changed since it was stepped.
    void leaveLive();
    quint64 epoch() const { return *m_changes; }
    // After a write of this cursor's own: rows it held before stay as fresh as they were.
    void keepFresh(quint64 before);
    void park(bool drop) override;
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
    bool removeRow(const RowState *seen);
    // Runs a bound statement that writes the current row (its row id bound): false with the
    // database's error, or RowGone when it touched no row (another user deleted it first).
    bool writeCurrentRow(SqlStatement *st);
    int deleteRows(const Filter &filter, const QList<RowState> *seen);
    // The values of the table's key (see standsAs) in a row's values.
    QVector<Cell> uniqueKeyOf(const QVector<Cell> &values) const;
    // The column positions of the table's key (worked out once per table definition: every
    // write's cursor marks ask them).
    QVector<int> keyColumns() const;
    // How the row `now` (the rows read by seen's row id: none or one) stands against `seen`:
    // None, RowGone, RowRemade or RowChanged (see standsAs), the error set.
    DataErrorKind judge(const RowState &seen, const std::deque<Row> &now);
    // Whether a row other than rowId holds the key now (see standsAs).
    bool keyStoredElsewhere(qint64 rowId, const QVector<Cell> &key);
    // Makes a row read the current one, alone in the block.
    void standOn(Row &&row);

    const schema::Table *m_def = nullptr;
    mutable QVector<int> m_keyColumns;
    mutable const schema::Table *m_keyColumnsOf = nullptr;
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
    QString m_insertSql, m_updateSql, m_byIdSql, m_deleteSql;
    // The statements of the row writes and reads by id, taken once per connection generation.
    SqlStatement *cachedStatement(SqlStatement *&slot, const QString &sql);
    SqlStatement *m_insertSt = nullptr, *m_updateSt = nullptr, *m_byIdSt = nullptr, *m_deleteSt = nullptr;
    quint64 m_statementsFor = 0;
    // The statements whose text follows a filter's condition (the rows' states, the leases on
    // them, their DELETE), kept by the condition: a voucher's key asks the same ones on every
    // delete, and the text of the states names every column of the table.
    enum class FilterStatement { States, Leases, Delete };
    SqlStatement *filterStatement(FilterStatement kind, const QString &where);
    QHash<QString, SqlStatement *> m_filterStatements[3];
    // Forgets the statements of a connection that closed since they were taken.
    void checkStatementGeneration();
    QVector<Cell> m_clearedRow;      // a new row's values

    std::deque<Row> m_block;         // rows around the current one, in order
    std::deque<Row> m_spare;         // the block before, whose arrays the next read reuses
    int m_pos = -1;                  // current row in m_block
    quint64 m_blockEpoch = 0;        // the change epoch the block's rows were read at
    int m_blockSize = 32;
    int m_maxBlock = 2048;
    bool m_blockReachesEnd = false;  // no rows after the block's last
    bool m_blockReachesStart = false;
    QVector<Cell> m_saved;           // the row as it was before edit
    bool m_leased = false;

    std::unique_ptr<SqlStatement> m_liveSt;   // registered with the database while held
    QString m_liveSql;
    LiveRow m_live;
    bool m_onLive = false;           // the current row is m_liveSt's row (no block)
    quint64 m_liveEpoch = 0;         // the connection's change epoch when it started
    int m_liveRows = 0;              // rows stepped since it started
};

} // namespace mvdata
