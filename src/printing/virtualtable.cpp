/*
 * Keeps a cursor, m_pos, over records whose values live in the field objects, and adds hiding,
 * sort order and master-detail links on top. ApplyFilter evaluates the filter event and the link
 * per record and stores the outcome in m_marks and a counter; the navigation methods then rely on
 * visible() and GetRecordCount() instead of evaluating again. BuildSortIndex fills m_index and
 * m_inverse, which First and Next follow. Navigation ends in notifyDetails, so linked detail
 * tables recompute their marks against the master's new current record. After records or sort keys
 * change, Refresh brings marks, counts and index up to date.
 */
#include "printing/virtualtable.h"

#include <QScopeGuard>

#include <algorithm>

namespace {
[[noreturn]] void raise(const char *text) { throw VirtualTableError(QString::fromUtf8(text)); }
} // namespace

TVirtualTable::TVirtualTable(QObject *Owner)
    : QObject(Owner), m_fields(this)
{
    std::fill(std::begin(m_slots), std::end(m_slots), -1);
}

TVirtualTable::~TVirtualTable()
{
    // Leaves the master's list first, otherwise the master would keep a pointer to a destroyed
    // table.
    clearMasterLink();
    // masterGone drops the back pointer without calling unregisterDetail, which would change
    // m_details during this loop.
    for (TVirtualTable *d : std::as_const(m_details)) d->masterGone();
    m_details.clear();
}

// ---- Visibility ---------------------------------------------------------------------------

bool TVirtualTable::visible(int rec) const
{
    // Out-of-range positions simply count as not visible, so callers may probe m_pos + 1 or m_pos
    // - 1 unchecked.
    if (rec < 0 || rec >= m_count) return false;
    if (!hiding()) return true;
    // Records added since the last ApplyFilter have no marks yet and show.
    return rec >= m_marks.size() || m_marks[rec] == 0;
}

int TVirtualTable::nextVisible(int from) const
{
    for (int r = qMax(0, from); r < m_count; ++r)
        if (visible(r)) return r;
    return -1;
}

int TVirtualTable::prevVisible(int from) const
{
    for (int r = qMin(from, m_count - 1); r >= 0; --r)
        if (visible(r)) return r;
    return -1;
}

// Translates the physical record into its sort position, then walks forward from there. With
// m_index {2, 0, 1}, m_inverse is {1, 2, 0}: from record 2 (position 0) the walk starts at k = 1
// and answers record 0. A record added since the last BuildSortIndex has no m_inverse entry and
// gives -1.
int TVirtualTable::nextInIndex(int pos) const
{
    if (pos < 0 || pos >= m_inverse.size()) return -1;
    for (int k = m_inverse[pos] + 1; k < m_index.size(); ++k)
        if (visible(m_index[k])) return m_index[k];
    return -1;
}

// Selects the counter by the same filter and link combination that ApplyFilter fills and
// removeMark decrements; the three must stay in step. While something hides records, newly added
// ones are not counted until the next ApplyFilter.
int TVirtualTable::GetRecordCount() const
{
    if (m_filtered && linkActive()) return m_bothCount;
    if (m_filtered) return m_filterCount;
    if (linkActive()) return m_linkCount;
    return m_count;
}

// Compares the record under this table's own cursor with the master's current one, so ApplyFilter
// moves m_pos before each call. The two field lists are paired by position.
bool TVirtualTable::linkMatches() const
{
    for (int i = 0; i < m_ownLinkFields.size(); ++i) {
        const TCustomVirtualField *own = m_fields.FieldAt(m_ownLinkFields[i]);
        const TCustomVirtualField *master = m_master->Fields().FieldAt(m_masterLinkFields[i]);
        // A pair whose field can no longer be found places no restriction on the record.
        if (!own || !master) continue;
        QVariant masterValue;
        try {
            // An empty master has no current record to read, so the comparison is made against a
            // null value.
            masterValue = m_master->GetPhysicalCount() > 0 ? master->GetAsVariant() : QVariant();
        } catch (const VirtualTableError &) {
            // A master value that cannot be read hides the record. Letting the error out would
            // leave ApplyFilter before it puts m_pos back.
            return false;
        }
        if (!own->ValueEquals(masterValue)) return false;
    }
    return true;
}

// Sets m_pos directly for each physical record so that the fields read it, without notifying
// details at every step. Only the counter for the active combination is filled.
void TVirtualTable::ApplyFilter()
{
    const int saved = m_pos;
    m_marks = QVector<quint8>(m_count, 0);
    m_filterCount = m_linkCount = m_bothCount = 0;
    const bool link = linkActive();
    for (int r = 0; r < m_count && (link || m_filtered); ++r) {
        m_pos = r;
        if (link && !m_filtered) {
            if (linkMatches()) ++m_linkCount;
            else m_marks[r] = NotMatching;
        } else if (m_filtered && !link) {
            if (!m_onFilter) continue;
            bool accept = true;
            m_onFilter(*this, accept);
            if (accept) ++m_filterCount;
            else m_marks[r] = Rejected;
        } else if (m_onFilter) {
            // The handler sees only records the link admits. Either cause of hiding sets both
            // bits, as visible() only tests for zero. With five records, a link matching 0, 2 and
            // 3 and a handler rejecting 2, the marks become {0, 3, 3, 0, 3} and m_bothCount is 2.
            bool accept = linkMatches();
            if (accept) m_onFilter(*this, accept);
            if (accept) ++m_bothCount;
            else m_marks[r] = Rejected | NotMatching;
        }
    }
    m_pos = saved;
}

void TVirtualTable::SetFiltered(bool Value)
{
    if (Value == m_filtered) return;
    m_filtered = Value;
    // Must precede First, which relies on the new marks and counts.
    ApplyFilter();
    First();
}

// Closes the gap in m_marks so that later marks stay with their records. Only a visible record was
// counted, so only a zero mark lowers a counter; a record beyond the marks was never counted.
void TVirtualTable::removeMark(int rec)
{
    if (rec < 0 || rec >= m_marks.size()) return;
    if (m_marks[rec] == 0) {
        if (m_filtered && linkActive()) --m_bothCount;
        else if (m_filtered) --m_filterCount;
        else if (linkActive()) --m_linkCount;
    }
    m_marks.remove(rec);
}

// ---- Navigation ---------------------------------------------------------------------------

void TVirtualTable::notifyDetails()
{
    if (m_updating) return;
    // A detail gets new marks and counts, but its cursor stays put and its own details are not
    // notified.
    for (TVirtualTable *d : std::as_const(m_details)) d->ApplyFilter();
}

void TVirtualTable::First()
{
    m_pos = 0;
    m_bof = true;
    m_eof = GetRecordCount() == 0;
    if (m_indexed && !m_index.isEmpty()) {
        for (int k = 0; k < m_index.size(); ++k)
            if (visible(m_index[k])) { m_pos = m_index[k]; break; }
    } else if (hiding() && !m_eof) {
        const int r = nextVisible(0);
        if (r >= 0) m_pos = r;
    }
    notifyDetails();
}

// On the last record the cursor stays and only the end flag rises. With records 0 to 2, First and
// two calls reach record 2 with Eof(true) still false; the third call leaves m_pos at 2 and makes
// it true.
void TVirtualTable::Next()
{
    m_bof = false;
    if (GetRecordCount() == 0) { First(); return; }
    if (m_indexed) {
        const int r = nextInIndex(m_pos);
        if (r < 0) m_eof = true;
        else { m_pos = r; m_eof = false; }
    } else if (Eof(false)) {
        m_eof = true;
    } else {
        // Cannot yield -1 here, because Eof(false) has just found a visible record ahead.
        m_pos = nextVisible(m_pos + 1);
        m_eof = false;
    }
    notifyDetails();
}

void TVirtualTable::Prior()
{
    m_eof = false;
    if (GetRecordCount() == 0) { First(); return; }
    if (Bof(false)) {
        m_bof = true;
    } else {
        m_pos = prevVisible(m_pos - 1);
        m_bof = false;
    }
    notifyDetails();
}

void TVirtualTable::Last()
{
    m_bof = GetRecordCount() == 0;
    m_eof = true;
    // qMax keeps the position at 0 in an empty table; the walk back also ends at 0 when nothing is
    // visible.
    m_pos = qMax(0, m_count - 1);
    while (m_pos > 0 && !visible(m_pos)) --m_pos;
    notifyDetails();
}

bool TVirtualTable::Eof(bool Strict) const
{
    const bool noneFollows = GetRecordCount() == 0
        || (m_indexed ? nextInIndex(m_pos) < 0 : nextVisible(m_pos + 1) < 0);
    // The flag tells "standing on the last record" from "tried to go past it", which is what lets
    // a reading loop handle the last record.
    return Strict ? noneFollows && m_eof : noneFollows;
}

bool TVirtualTable::Bof(bool Strict) const
{
    const bool nonePrecedes = GetRecordCount() == 0 || prevVisible(m_pos - 1) < 0;
    return Strict ? nonePrecedes && m_bof : nonePrecedes;
}

void TVirtualTable::SetRecNo(int N)
{
    if (N < 0 || N >= GetRecordCount()) return;
    int seen = -1;
    for (int r = 0; r < m_count; ++r) {
        // The short circuit counts visible records only. With records 1, 4 and 6 visible and N =
        // 1, seen becomes 0 at record 1 and 1 at record 4, so m_pos is 4.
        if (visible(r) && ++seen == N) {
            m_pos = r;
            break;
        }
    }
    notifyDetails();
}

bool TVirtualTable::GotoBookmark(int Position)
{
    // Leaves m_bof and m_eof as they are, so Locate and ForEach restore the flags themselves.
    m_pos = Position;
    notifyDetails();
    return true;
}

void TVirtualTable::SetBookmarkSlot(int Index)
{
    if (Index < 0 || Index >= BookmarkSlots) raise("Illegal bookmark index!");
    m_slots[Index] = m_pos;
}

bool TVirtualTable::GotoBookmarkSlot(int Index)
{
    if (Index < 0 || Index >= BookmarkSlots) raise("Illegal bookmark index!");
    return GotoBookmark(m_slots[Index]);
}

// ---- Sorting ------------------------------------------------------------------------------

void TVirtualTable::SetSortKeys(const QList<SortKey> &Keys)
{
    m_sortKeys = Keys;
    // The flag changes at once but m_index and m_inverse do not, so call Refresh before moving the
    // cursor.
    m_indexed = !Keys.isEmpty();
}

void TVirtualTable::BuildSortIndex()
{
    requireFields();
    m_index.clear();
    m_inverse.clear();
    m_indexed = !m_sortKeys.isEmpty();
    if (!m_indexed) return;
    m_index.resize(m_count);
    for (int i = 0; i < m_count; ++i) m_index[i] = i;
    // Stability keeps records that are equal in every key in physical order.
    std::stable_sort(m_index.begin(), m_index.end(), [&](int a, int b) {
        for (const SortKey &k : std::as_const(m_sortKeys)) {
            const TCustomVirtualField *f = m_fields.FieldAt(k.FieldIndex);
            if (!f) continue;
            const int c = f->CompareRecords(a, b);
            // The first key that differs decides. Descending reverses the comparison instead of
            // negating the result, so equal records never compare as less, as the sort requires.
            if (c != 0) return k.Descending ? c > 0 : c < 0;
        }
        return false;
    });
    m_inverse.resize(m_count);
    // m_inverse maps a physical record to its sort position, the reverse of m_index.
    for (int k = 0; k < m_count; ++k) m_inverse[m_index[k]] = k;
    First();
}

int TVirtualTable::GetSortedRecord() const
{
    return m_indexed ? m_index.value(m_pos, -1) : -1;
}

void TVirtualTable::GotoSortedPosition()
{
    if (m_indexed && m_pos >= 0 && m_pos < m_inverse.size()) m_pos = m_inverse[m_pos];
}

// ---- Structure ----------------------------------------------------------------------------

void TVirtualTable::requireFields() const
{
    if (m_fields.GetCount() == 0) raise("FieldCount=0!");
}

void TVirtualTable::Append()
{
    AppendRecords(1);
}

void TVirtualTable::AppendRecords(int Count)
{
    requireFields();
    if (Count <= 0) return;
    // Every field grows by the same amount, keeping all columns as long as m_count.
    for (int i = 0; i < m_fields.GetCount(); ++i) m_fields.FieldAt(i)->AppendValues(Count);
    m_count += Count;
    // The cursor ends on the last new record, so setters called next fill that one.
    m_pos = m_count - 1;
}

void TVirtualTable::Insert(int Index)
{
    requireFields();
    const int at = qBound(0, Index, m_count);
    for (int i = 0; i < m_fields.GetCount(); ++i) m_fields.FieldAt(i)->InsertValue(at);
    ++m_count;
    // Keeps later marks aligned with their records. Past the end of m_marks nothing is needed,
    // since a record without a mark is visible.
    if (at < m_marks.size()) m_marks.insert(at, 0);
    Last();
}

void TVirtualTable::Delete()
{
    requireFields();
    if (m_count == 0) raise("RecordCount=0!");
    // Where the cursor lands when the deleted record was the last visible one.
    int landing = nextVisible(m_pos + 1);
    if (landing < 0) landing = prevVisible(m_pos - 1);
    if (landing < 0) landing = m_pos;
    // The landing record was looked up beforehand, while the marks and record numbers still
    // matched the undeleted data.
    for (int i = 0; i < m_fields.GetCount(); ++i) m_fields.FieldAt(i)->DeleteValue();
    removeMark(m_pos);
    --m_count;
    m_eof = false;
    if (m_pos < GetRecordCount() && visible(m_pos)) return;
    // Records after the deleted one have moved down by one: with m_pos 2, a landing of 4 becomes
    // 3, while a landing of 1 stays.
    m_pos = qMax(0, landing > m_pos ? landing - 1 : landing);
    m_eof = true;
    notifyDetails();
}

void TVirtualTable::RemoveCurrentValues()
{
    if (GetRecordCount() == 0) return;
    for (int i = 0; i < m_fields.GetCount(); ++i) m_fields.FieldAt(i)->RemoveValue();
    removeMark(m_pos);
    --m_count;
    m_eof = m_pos == GetRecordCount();
}

void TVirtualTable::DeleteAll()
{
    // Done before the early return, so the slots are reset even when the table is already empty.
    std::fill(std::begin(m_slots), std::end(m_slots), -1);
    if (m_count == 0) return;
    requireFields();
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        TCustomVirtualField *f = m_fields.FieldAt(i);
        // RemoveValue works at the cursor, so holding it at 0 empties each column from the front.
        m_pos = 0;
        while (f->ValueCount() > 0) f->RemoveValue();
    }
    m_count = 0;
    m_pos = 0;
    m_marks.clear();
    m_filterCount = m_linkCount = m_bothCount = 0;
    m_eof = m_bof = true;
    notifyDetails();
}

void TVirtualTable::ResetEndFlag()
{
    if (m_count == 0) return;
    m_eof = false;
    Refresh();
}

void TVirtualTable::EndUpdate()
{
    m_updating = false;
    Refresh();
}

void TVirtualTable::Refresh()
{
    // The marks must come first: with sort keys set, BuildSortIndex ends in First, which skips
    // hidden records.
    ApplyFilter();
    BuildSortIndex();
}

// ---- Search -------------------------------------------------------------------------------

bool TVirtualTable::Locate(const QString &FieldNames, const QVariant &Values, bool FromCurrent)
{
    // Unknown names are dropped before the sizes are compared. "A;X" without a field X leaves one
    // field, so a single value searches A alone, while a list of two returns false before the
    // cursor moves.
    QList<TCustomVirtualField *> fields;
    for (const QString &n : FieldNames.split(u';'))
        if (TCustomVirtualField *f = FieldByName(n.trimmed())) fields << f;
    const bool isList = Values.metaType().id() == QMetaType::QVariantList;
    QVariantList values;
    if (fields.size() == 1 && !isList) values << Values;
    else if (fields.size() >= 2 && isList && Values.toList().size() == fields.size()) values = Values.toList();
    else return false;

    const int saved = m_pos;
    const bool savedEof = m_eof, savedBof = m_bof;
    if (!FromCurrent) First();
    while (GetRecordCount() > 0 && !Eof(true)) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) match = fields[i]->ValueEquals(values[i]);
        if (match) return true;
        Next();
    }
    m_eof = savedEof;
    m_bof = savedBof;
    // Notifies the details again, as the search may have left them filtered for another record.
    GotoBookmark(saved);
    return false;
}

// ---- Master-detail link ---------------------------------------------------------------------

void TVirtualTable::registerDetail(TVirtualTable *Detail)
{
    // Removing first keeps a detail listed once, so a master move filters it once.
    m_details.removeAll(Detail);
    m_details.append(Detail);
}

void TVirtualTable::unregisterDetail(TVirtualTable *Detail)
{
    m_details.removeAll(Detail);
}

void TVirtualTable::clearMasterLink()
{
    if (m_master) m_master->unregisterDetail(this);
    m_master = nullptr;
    m_ownLinkFields.clear();
    m_masterLinkFields.clear();
    m_linkActive = false;
}

// Runs while the master is being destroyed and iterating over its details, so it must not call
// back into it. ApplyFilter then shows the records the link had hidden.
void TVirtualTable::masterGone()
{
    m_master = nullptr;
    m_ownLinkFields.clear();
    m_masterLinkFields.clear();
    m_linkActive = false;
    ApplyFilter();
}

void TVirtualTable::SetMasterTable(QObject *Source)
{
    clearMasterLink();
    // A table cannot be its own master. Nothing is hidden yet, as the link only becomes active in
    // SetMasterFields.
    if (auto *t = dynamic_cast<TVirtualTable *>(Source); t && t != this) m_master = t;
    Refresh();
}

void TVirtualTable::SetMasterFields(const QString &Names)
{
    m_ownLinkFields.clear();
    m_masterLinkFields.clear();
    m_linkActive = false;
    if (!m_master) return;
    // Unregistered up front, so a list without any common field leaves this table off the master's
    // list.
    m_master->unregisterDetail(this);
    const QChar sep = Names.contains(u';') ? u';' : u',';
    for (const QString &raw : Names.split(sep)) {
        const QString n = raw.trimmed();
        TCustomVirtualField *own = FieldByName(n);
        TCustomVirtualField *master = m_master->FieldByName(n);
        if (!own || !master) continue;
        // Both lists grow together, because linkMatches pairs them by position.
        m_ownLinkFields << own->Index();
        m_masterLinkFields << master->Index();
    }
    if (!m_ownLinkFields.isEmpty()) {
        m_master->registerDetail(this);
        m_linkActive = true;
    }
    ApplyFilter();
    First();
}

// ---- Copying ------------------------------------------------------------------------------

void TVirtualTable::CopyFieldValues(TVirtualTable *Source, const QList<TCustomVirtualField *> *FieldMap)
{
    if (!Source) return;
    auto copy = [](TCustomVirtualField *from, TCustomVirtualField *to) {
        // Nulls are handled before the typed getters, so a null stays null instead of becoming a
        // value.
        if (from->IsNull()) { to->SetNull(true); return; }
        // The source field's type picks the getter and setter pair; the target field has to accept
        // that type.
        switch (from->FieldType()) {
        case VirtualFieldType::Integer: to->SetAsInteger(from->GetAsInteger()); break;
        case VirtualFieldType::Boolean: to->SetAsBoolean(from->GetAsBoolean()); break;
        case VirtualFieldType::Float: to->SetAsFloat(from->GetAsFloat()); break;
        case VirtualFieldType::Currency: to->SetAsCurrency(from->GetAsCurrency()); break;
        case VirtualFieldType::DateTime: to->SetAsDateTime(from->GetAsDateTime()); break;
        case VirtualFieldType::Blob: to->SetAsBlob(from->GetAsBlob()); break;
        case VirtualFieldType::Memo: to->SetAsMemo(from->GetAsMemo()); break;
        default: to->SetAsString(from->GetAsString()); break;
        }
    };
    if (FieldMap) {
        for (int i = 0; i < FieldMap->size() && i < m_fields.GetCount(); ++i)
            if (TCustomVirtualField *from = FieldMap->at(i)) copy(from, m_fields.FieldAt(i));
        return;
    }
    for (int i = 0; i < Source->Fields().GetCount(); ++i) {
        TCustomVirtualField *from = Source->Fields().FieldAt(i);
        if (TCustomVirtualField *to = FieldByName(from->Name)) copy(from, to);
    }
}

void TVirtualTable::CopyRecordsFrom(TVirtualTable *Source, bool ClearFirst)
{
    if (!Source) return;
    // Remembered so that a caller's own BeginUpdate stays in force after the copy.
    const bool wasUpdating = m_updating;
    m_updating = true;
    if (ClearFirst) DeleteAll();
    // Taken after DeleteAll, so a cleared table ends up back at position 0.
    const int saved = m_pos;
    // Runs on an exception too, so a failed copy does not leave the table in updating state.
    auto restore = qScopeGuard([&] {
        m_pos = saved;
        if (!wasUpdating) {
            m_updating = false;
            Refresh();
        }
    });
    Source->First();
    QList<TCustomVirtualField *> map;
    // Resolves the names once for the whole copy; a field the source lacks gets a null entry,
    // which CopyFieldValues skips.
    for (int i = 0; i < m_fields.GetCount(); ++i) map << Source->FieldByName(m_fields.FieldAt(i)->Name);
    const int count = Source->GetRecordCount();
    for (int i = 0; i < count; ++i) {
        // Moves the cursor to the new record, which is where CopyFieldValues writes.
        Append();
        CopyFieldValues(Source, &map);
        Source->Next();
    }
}

void TVirtualTable::AssignTo(QObject *Dest)
{
    auto *dest = dynamic_cast<TVirtualTable *>(Dest);
    if (!dest) raise("Destination class must be TVirtualTable!");
    // The definitions must come first, since CopyRecordsFrom matches fields by name.
    dest->Fields().CopyFieldDefs(this);
    dest->CopyRecordsFrom(this, true);
}

void TVirtualTable::ForEach(const ForEachProc &Proc)
{
    if (!Proc) return;
    const int saved = m_pos;
    const bool savedEof = m_eof, savedBof = m_bof;
    // Also restores the cursor when Proc throws. The flags are set separately because GotoBookmark
    // only moves the position.
    auto restore = qScopeGuard([&] {
        m_eof = savedEof;
        m_bof = savedBof;
        GotoBookmark(saved);
    });
    First();
    bool stop = false;
    int index = 0;
    while (GetRecordCount() > 0 && !Eof(true) && !stop) {
        // Proc receives a 1-based index, so on the first record it is 1.
        ++index;
        Proc(*this, GetRecordCount(), stop, index);
        if (!stop) Next();
    }
}
