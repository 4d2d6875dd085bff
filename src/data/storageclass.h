#pragma once
// Base of the record classes: an object that holds one record in memory and copies it from
// and to the current row of a dataset (a Table of the data module, a second cursor, or a
// Query whose columns carry the table's names).
//
// A record class lists its columns in record order (columnNames), resolved against the
// dataset once per column layout, and uses the typed accessors below in Read and Write:
//
//   bool TKoltsegViselok::Read() {
//       if (!beginRead()) return false;
//       rec.KTSGVISELO = getStr(0, 20);
//       rec.SZOVEG = getStr(1, 50);
//       return true;
//   }
//   bool TKoltsegViselok::Write(bool inPlace) {
//       if (!beginWrite(inPlace)) return false;
//       setStr(0, rec.KTSGVISELO, 20);
//       setStr(1, rec.SZOVEG, 50);
//       return endWrite();
//   }
//
// A derived class's constructor calls Clear() itself (a base constructor cannot reach the
// derived record).
#include "data/storage/dataset.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class TStorageClass {
public:
    explicit TStorageClass(mvdata::DataSet *dataSet);
    // Flushes.
    virtual ~TStorageClass();
    TStorageClass(const TStorageClass &) = delete;
    TStorageClass &operator=(const TStorageClass &) = delete;

    // Puts the current row into edit state, which leases the row to this session. Cancels a
    // pending edit first. False when another session holds the row, or it cannot be edited;
    // callers then show message 9001 and leave the row alone.
    virtual bool BeginEdit();
    // Abandons a pending edit (not an insert) and releases the lease.
    virtual void CancelEdit();
    // Remember / return to the current row (nothing when the row is gone).
    virtual void SavePosition();
    virtual void RestorePosition();
    // Posts a pending change; after this object has overwritten a row in place, reads the
    // current row again so the cursor sees what others wrote (rows it only appended are
    // already held as stored).
    virtual void Flush();

    // The record's initial state (the class's cleared values).
    virtual void Clear() = 0;
    // Copies the current row into the record; false (record unchanged) when the dataset is
    // closed or empty.
    virtual bool Read() = 0;
    // Stores the record: appends a row unless inPlace; inPlace overwrites the row in edit
    // state (BeginEdit first). False when nothing was stored (dataset closed, not in edit
    // state, unique key taken, database busy, read-only company); dataSet()->lastError()
    // tells why, and the dataset is left in its edit or insert state.
    virtual bool Write(bool inPlace) = 0;

    mvdata::DataSet *dataSet() const { return m_dataSet; }
    bool modified() const { return m_modified; }

protected:
    // The class's columns in record order; positions below refer to this list.
    virtual const QStringList &columnNames() const = 0;

    // Read side: false when the dataset is closed or empty, or a column is missing
    // (UnknownField on the dataset). The getters read the row as it was at beginRead: a Read
    // calls them right after it.
    bool beginRead();
    QString getStr(int column, int width) const;      // cut to width characters
    QString getText(int column) const;                // whole text (variable-length fields)
    qint64 getInt(int column) const;
    Money getMoney(int column) const;
    QDate getDate(int column) const;                  // invalid when the text is not a date
    bool getBool(int column) const;
    double getReal(int column) const;

    // Write side: beginWrite appends a row (inPlace false) or checks the edit state
    // (inPlace true); the setters fill every column; endWrite posts and sets modified.
    bool beginWrite(bool inPlace);
    void setStr(int column, const QString &value, int width);
    void setText(int column, const QString &value);
    void setInt(int column, qint64 value);
    void setMoney(int column, Money value);
    void setDate(int column, const QDate &value);
    void setBool(int column, bool value);
    void setReal(int column, double value);
    bool endWrite(bool setModified = true);

    // Resolves columnNames() against the dataset; false with UnknownField when one is missing.
    bool resolveColumns();
    int position(int column) const { return m_positions[column]; }

    mvdata::DataSet *m_dataSet;
    mvdata::Bookmark m_savedBookmark;
    bool m_hasSavedBookmark = false;
    bool m_modified = false;
    bool m_rewrote = false;   // a row was overwritten in place (Flush reads it again)

private:
    QVector<int> m_positions;
    const mvdata::LiveRow *m_live = nullptr;   // during a Read: the row in its statement
    quint64 m_layoutFor = 0;
    const mvdata::DataSet *m_resolvedFor = nullptr;
};
