#pragma once
// The dataset cursor model the record classes and every algorithm of the program are
// written against: a current row, first/next/prior/last with eof/bof, locate, bookmarks,
// structured filters, edit/append/post/cancel/delete and a record count.
//
// A Table walks a table of the program's list in the order of one of its indexes; a Query
// holds the rows of a SELECT. Both give a row's values by column position or name, so a
// record class reads either.
#include "data/storage/database.h"
#include "data/storage/filter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace mvdata {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// A remembered row: the row's identity in its table (Query rows: the row number) and, for a
// table, the values of its key as the row stood (see Table::standsAs). A table's row id names
// one record for its whole life; the key says it is still the record marked: a move to a
// bookmark whose record went, or stands under another key since, fails (Table::gotoBookmark).
// A Query's row number names nothing beyond its own run.
struct Bookmark {
    qint64 rowId = 0;
    QVector<Cell> key;
    bool isNull() const { return rowId == 0; }
    // The same row id with the same key values (each of the same kind and value).
    bool operator==(const Bookmark &other) const;
};

// A row as it was shown when a question was asked about it: its identity and its stored
// values. A write decided on that question compares it with the row as stored then (see
// Table::standsAs): the row id says which record, the values that it stands as seen.
struct RowState {
    qint64 rowId = 0;
    QVector<Cell> values;
    bool isNull() const { return rowId == 0; }
    // The same row with the same values, each of the same kind and value.
    bool operator==(const RowState &other) const;
};

// How the rows of one record (a voucher's header and lines, a currency's rates), read under
// its key, stand now against the rows seen: None when alike; RowGone when none is stored;
// RowRemade when none of the rows seen is among them (the record deleted and stored anew under
// its key); RowChanged otherwise. A record stored anew on the very row ids it was deleted from
// cannot be told from one changed there, and is RowChanged.
DataErrorKind StatesStandAsSeen(const QList<RowState> &seen, const QList<RowState> &now);

struct LocateOptions {
    bool caseInsensitive = false;   // text values compare without regard to case
    bool partialKey = false;        // a text value matches the beginning of the column
};

class DataSet {
public:
    explicit DataSet(CompanyDatabase *db);
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    CompanyDatabase *database() const { return m_db; }
    // "Table" or "Query": what Flush and friends test ("exactly a table").
    virtual bool isTable() const { return false; }

    // ---- open state
    // Opens and stands on the first row (eof/bof when there is none).
    virtual bool open() = 0;
    virtual void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // Drops what is held in memory and reads the current row again (others' changes appear).
    virtual bool refresh() = 0;

    // ---- navigation (eof after next() on the last row; the row stays current)
    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual bool next() = 0;
    virtual bool prior() = 0;
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // True when the dataset is closed or has no (filtered) rows.
    bool isEmpty() const { return !m_hasRow; }
    bool hasCurrentRow() const { return m_hasRow; }
    virtual int recordCount() = 0;

    // ---- fields of the current row (the edit buffer in edit and insert state)
    int fieldCount() const { return m_fieldNames.size(); }
    const QStringList &fieldNames() const { return m_fieldNames; }
    // Column position by name (case-insensitive), -1 when absent.
    int fieldIndex(const QString &name) const;
    // Changes whenever the column set of the dataset may have changed (record classes
    // cache their column positions per layout).
    quint64 layoutId() const { return m_layoutId; }
    // The value at a position; an invalid value when there is no current row.
    QVariant value(int index) const { return cell(index).toVariant(); }
    QVariant value(const QString &name) const;
    // The stored value at a position as it is held (the record classes read these); a NULL
    // cell when there is no current row.
    const Cell &cell(int index) const
    {
        if (m_rowPending || (m_changes && *m_changes != m_rowEpoch)) loadPendingRow();
        if ((!m_hasRow && m_state != DataSetState::Insert) || index < 0 || index >= m_row.size()) return noCell();
        return m_row[index];
    }
    // The current row to read in place from the statement the dataset walks with, when it
    // stands on one and no row of the connection changed since it was read (the record
    // classes read every field from it at once); nullptr: read the row through cell(). Valid
    // until the dataset moves or anything is written.
    virtual const LiveRow *liveRow() { return nullptr; }
    // Sets a value in the edit buffer; false (NotEditing) outside edit and insert state.
    // Values are stored as the database keeps them (see Filter::sqlValue).
    bool setValue(int index, const QVariant &value);
    bool setValue(const QString &name, const QVariant &value);
    // The same for a value already in stored form (the record classes' typed setters).
    bool setStoredValue(int index, const QVariant &value);
    bool setCell(int index, Cell &&value);

    // ---- editing
    // Edit state on the current row (for a table: takes the row's lease). False when the
    // row is leased by another live session (RowLocked), deleted, or read-only.
    virtual bool edit() = 0;
    // Insert state with a new row buffer of cleared values.
    virtual bool append() = 0;
    // Stores the edit or insert buffer; afterwards the stored row is current. On failure
    // (unique key, busy, read-only) the dataset stays in its edit or insert state.
    virtual bool post() = 0;
    // Leaves edit or insert state without storing (releases the lease).
    virtual void cancel() = 0;
    // Deletes the current row only while it stands as `seen` (the row as the user was asked
    // about it; rowState() of a row read inside the caller's write), compared inside the
    // delete's transaction, and stands on the next one (or the previous at the end). See
    // Table::remove(const RowState &). A delete by the row id alone is the storage's own.
    virtual bool remove(const RowState &seen) = 0;
    // Posts a pending edit or insert (the "check browse mode" of the model).
    bool checkBrowseMode();

    // ---- bookmarks
    // The current row's bookmark (a null one without a current row).
    Bookmark bookmark() const;
    // The current row with its values as this dataset holds them (what its user is shown); a
    // null state when there is no current row.
    RowState rowState() const;
    virtual bool bookmarkValid(const Bookmark &bookmark) = 0;
    // Stands on the bookmark's row while it holds the record the bookmark was taken on; false
    // (and the dataset stays where it was) when it is gone or its row id holds another record.
    virtual bool gotoBookmark(const Bookmark &bookmark) = 0;

    // ---- search: the first row (in the current order, within the filter) whose fields
    // ("EV;NAPLOJEL") equal the values; stands on it and returns true, else stays.
    virtual bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {}) = 0;

    // ---- filter (applies while filtered is on; changing either stands on the first row)
    void setFilter(const Filter &filter);
    const Filter &filter() const { return m_filter; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // Filter off and cleared (the usual end of a filtered walk).
    void clearFilter();

    // ---- errors of the last operation
    const DataError &lastError() const { return m_error; }
    QString errorText() const { return m_error.text; }

protected:
    // Deletes the current row by its row id alone (the storage layer's own use).
    virtual bool remove() = 0;
    // The key values a bookmark of the current row carries (none: the row id names the row).
    virtual QVector<Cell> bookmarkKey() const { return {}; }
    static const Cell &noCell();
    // The current row's values into m_row when they are not there yet (m_rowPending) or a
    // row of its table changed since they were read (m_changes).
    virtual void loadPendingRow() const {}
    virtual void filterChanged() = 0;
    void setError(DataErrorKind kind, const QString &text);
    void setErrorFrom(const DataError &error) { m_error = error; }
    void clearError() { m_error = {}; }
    void setFieldNames(const QStringList &names);
    // The columns of a statement's rows (shared with the statement, its layout id kept).
    void setFieldLayout(const ColumnLayout &layout);
    Filter activeFilter() const { return m_filtered ? m_filter : Filter(); }

    CompanyDatabase *m_db;
    DataSetState m_state = DataSetState::Inactive;
    bool m_eof = true;
    bool m_bof = true;
    bool m_hasRow = false;
    qint64 m_rowId = 0;           // identity of the current row
    QVector<Cell> m_row;          // the current row's values (or the edit buffer)
    mutable bool m_rowPending = false;   // m_row not yet read (loadPendingRow)
    const quint64 *m_changes = nullptr;  // the change epoch of the table, for datasets that follow one
    quint64 m_rowEpoch = 0;              // the change epoch the current row was read at
    Filter m_filter;
    bool m_filtered = false;
    DataError m_error;

private:
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex;   // upper-case name -> position
    quint64 m_layoutId = 0;
};

} // namespace mvdata
