#pragma once
// An in-memory dataset: typed fields (printing/virtualfields.h) whose values are stored column
// by column inside the fields, a cursor with begin and end flags, a master-detail link to
// another table, a search by field values, eight numbered bookmark slots, an optional filter
// event and sort keys, and copying of structure and records from another table.
//
// A record has no buffer of its own: it is a position shared by all fields, so moving the
// cursor changes what every field's getters answer. Records hidden by the filter or by the
// master link are skipped by the cursor; the reading loop is
//   First(); while (!Eof(true)) { read; Next(); }
// and reads the last visible record once.
//
// The table is owned by its QObject parent. Misuse raises VirtualTableError ("FieldCount=0!",
// "RecordCount=0!", "Illegal bookmark index!", "Destination class must be TVirtualTable!").
#include "printing/virtualfields.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class TVirtualTable : public QObject {
public:
    static constexpr int BookmarkSlots = 8;

    struct SortKey {
        int FieldIndex = 0;
        bool Descending = false;
    };
    // Called for every record when the filter runs (the fields read that record); clearing
    // Accept hides it.
    using FilterEvent = std::function<void(TVirtualTable &Table, bool &Accept)>;
    using ForEachProc = std::function<void(TVirtualTable &Table, int RecordCount, bool &Stop, int Index)>;

    explicit TVirtualTable(QObject *Owner = nullptr);
    ~TVirtualTable() override;

    TVirtualFields &Fields() { return m_fields; }
    const TVirtualFields &Fields() const { return m_fields; }
    TCustomVirtualField *FieldByName(const QString &Name) const { return m_fields.FindField(Name); }

    // The current physical position.
    int GetRecNo() const { return m_pos; }
    // To the N-th visible record (0-based, physical order); ignored outside the visible ones.
    void SetRecNo(int N);
    int GetRecordCount() const;
    int GetPhysicalCount() const { return m_count; }

    bool GetFiltered() const { return m_filtered; }
    // A change re-applies the filter and goes First.
    void SetFiltered(bool Value);
    void SetOnFilter(FilterEvent Handler) { m_onFilter = std::move(Handler); }
    // Recomputes which records the filter and the link hide.
    void ApplyFilter();

    // Bookmarks are physical record numbers, not adjusted by later inserts and deletes.
    int GetBookmark() const { return m_pos; }
    bool GotoBookmark(int Position);
    // Slots 0..7; "Illegal bookmark index!" for any other.
    void SetBookmarkSlot(int Index);
    bool GotoBookmarkSlot(int Index);

    // Sort keys order the cursor's Next and First (Prior and Last keep physical order, as does
    // SetRecNo); none means physical order. Takes effect with Refresh.
    void SetSortKeys(const QList<SortKey> &Keys);
    bool Indexed() const { return m_indexed; }
    // Raises "FieldCount=0!" on a table without fields.
    void BuildSortIndex();
    // The physical record at the current sorted position, and the sorted position of the
    // current physical record (both only while indexed).
    int GetSortedRecord() const;
    void GotoSortedPosition();

    // Structure: each raises "FieldCount=0!" on a table without fields. New records are null
    // in every field; none of these re-applies the filter or the link.
    void Append();
    void AppendRecords(int Count);
    // Before physical record Index (at the end when Index is past it), then as Last.
    void Insert(int Index);
    // Removes the current record ("RecordCount=0!" on an empty table). The cursor stays on the
    // same physical number (the following record) or, after the last visible record, moves to
    // the one before it with the end flag set.
    void Delete();
    // Removes the current values without moving; nothing without visible records.
    void RemoveCurrentValues();
    // Empties the bookmark slots and deletes every record.
    void DeleteAll();
    void ResetEndFlag();

    // Finds the first visible record (from the current one with FromCurrent) whose fields,
    // named in a ";"-separated list, equal Values: one value for one field, a QVariantList for
    // several. Found: the cursor stays there and true; otherwise the cursor goes back.
    bool Locate(const QString &FieldNames, const QVariant &Values, bool FromCurrent = false);

    void First();
    void Next();
    void Prior();
    void Last();
    // Strict false: no visible record follows (precedes) the current one; strict true: that
    // and the end (begin) flag.
    bool Eof(bool Strict) const;
    bool Bof(bool Strict) const;

    // Links this table as a detail of Source (null, or anything but a table, unlinks).
    void SetMasterTable(QObject *Source);
    // Link fields, separated by ";" (or "," when the text holds no ";"), trimmed; a name that
    // either table lacks is skipped. After every move of the master only the records whose link
    // fields equal the master's current values are visible.
    void SetMasterFields(const QString &Names);
    TVirtualTable *MasterTable() const { return m_master; }
    const QList<TVirtualTable *> &DetailTables() const { return m_details; }

    // While updating, moves do not re-filter the detail tables; EndUpdate refreshes.
    void BeginUpdate() { m_updating = true; }
    void EndUpdate();
    void Refresh();

    // Appends a copy of every visible Source record (fields of equal name); with ClearFirst
    // the own records are deleted first. Source is left on its last record.
    void CopyRecordsFrom(TVirtualTable *Source, bool ClearFirst);
    // Copies Source's current record into the current record: with a map, own field i from
    // FieldMap[i] (null entries skipped); without, every Source field into the own field of
    // the same name.
    void CopyFieldValues(TVirtualTable *Source, const QList<TCustomVirtualField *> *FieldMap = nullptr);
    // Dest receives this table's field definitions and records.
    void AssignTo(QObject *Dest);
    // Calls Proc for every visible record in cursor order; the position is restored after.
    void ForEach(const ForEachProc &Proc);

private:
    enum Mark : quint8 { Rejected = 1, NotMatching = 2 };
    bool linkActive() const { return m_linkActive && m_master; }
    bool hiding() const { return m_filtered || linkActive(); }
    bool visible(int rec) const;
    int nextVisible(int from) const;   // first visible at or after from, -1
    int prevVisible(int from) const;   // last visible at or before from, -1
    int nextInIndex(int pos) const;    // next visible record in sort order, -1
    bool linkMatches() const;
    void requireFields() const;
    void notifyDetails();
    void registerDetail(TVirtualTable *Detail);
    void unregisterDetail(TVirtualTable *Detail);
    void clearMasterLink();
    void masterGone();
    void removeMark(int rec);

    TVirtualFields m_fields;
    int m_count = 0;
    int m_pos = 0;
    bool m_bof = true;
    bool m_eof = true;
    bool m_filtered = false;
    FilterEvent m_onFilter;
    QVector<quint8> m_marks;
    int m_filterCount = 0;
    int m_linkCount = 0;
    int m_bothCount = 0;
    TVirtualTable *m_master = nullptr;
    QList<int> m_ownLinkFields;
    QList<int> m_masterLinkFields;
    bool m_linkActive = false;
    QList<TVirtualTable *> m_details;
    int m_slots[BookmarkSlots];
    QList<SortKey> m_sortKeys;
    QVector<int> m_index;
    QVector<int> m_inverse;
    bool m_indexed = false;
    bool m_updating = false;
};
