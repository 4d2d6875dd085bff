/*
 * Implements the part of the cursor that does not depend on where rows come from: field lookup,
 * writes to the row buffer, row comparison and filter switching. Moving, posting and reapplying a
 * filter are left to virtual methods of the derived class. Reads and writes by name resolve to a
 * position first, and writes end in setCell, which accepts them only in Edit or Insert state.
 */
#include "data/storage/dataset.h"

#include <algorithm>

#include <cstring>

namespace mvdata {


DataSet::DataSet(CompanyDatabase *db) : m_db(db) {}

DataSet::~DataSet() = default;

// Field names, layout id and filter settings survive a close; only the position and the row buffer
// are dropped.
void DataSet::close()
{
    m_state = DataSetState::Inactive;
    m_eof = m_bof = true;
    m_hasRow = false;
    m_rowId = 0;
    m_row.clear();
    m_rowPending = false;
}

int DataSet::fieldIndex(const QString &name) const
{
    auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? -1 : it.value();
}

void DataSet::setFieldNames(const QStringList &names)
{
    // Keeping the id for unchanged names keeps column positions cached by callers valid. The zero
    // test lets a first, empty list still get an id.
    if (names == m_fieldNames && m_layoutId != 0) return;
    m_fieldNames = names;
    m_fieldIndex.clear();
    // Names equal but for case share one entry, and the last position wins: "ev", "EV" gives 1.
    for (int i = 0; i < names.size(); ++i) m_fieldIndex.insert(names[i].toUpper(), i);
    m_layoutId = NextLayoutId();
}

void DataSet::setFieldLayout(const ColumnLayout &layout)
{
    if (layout.id == m_layoutId) return;
    m_fieldNames = layout.names;
    m_fieldIndex = layout.index;
    m_layoutId = layout.id;
}

const Cell &DataSet::noCell()
{
    static const Cell none{};
    return none;
}

QVariant DataSet::value(const QString &name) const { return value(fieldIndex(name)); }

bool DataSet::setValue(int index, const QVariant &v) { return setCell(index, Cell::fromVariant(Filter::sqlValue(v))); }

bool DataSet::setStoredValue(int index, const QVariant &v) { return setCell(index, Cell::fromVariant(v)); }

bool DataSet::setCell(int index, Cell &&v)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) {
        setError(DataErrorKind::NotEditing, QStringLiteral("the dataset is not in edit or insert state"));
        return false;
    }
    if (index < 0 || index >= m_row.size()) {
        setError(DataErrorKind::UnknownField, QStringLiteral("no such field"));
        return false;
    }
    m_row[index] = std::move(v);
    return true;
}

bool DataSet::setValue(const QString &name, const QVariant &v)
{
    // The name is resolved before the state is checked, so an unknown name gives UnknownField even
    // outside edit state.
    int i = fieldIndex(name);
    if (i < 0) {
        setError(DataErrorKind::UnknownField, QStringLiteral("unknown field %1").arg(name));
        return false;
    }
    return setValue(i, v);
}

bool DataSet::checkBrowseMode()
{
    // A failed post returns false, so the caller must not move on.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return post();
    return true;
}

DataErrorKind StatesStandAsSeen(const QList<RowState> &seen, const QList<RowState> &now)
{
    // Order counts, and two empty lists are alike.
    if (now == seen) return DataErrorKind::None;
    if (now.isEmpty()) return DataErrorKind::RowGone;
    const bool anySeenKept = std::any_of(seen.begin(), seen.end(), [&](const RowState &was) {
        return std::any_of(now.begin(), now.end(), [&](const RowState &is) { return is.rowId == was.rowId; });
    });
    // Seen ids 4, 5 against 5, 6 give RowChanged, against 8, 9 RowRemade. With nothing seen, rows
    // now present count as RowChanged.
    return anySeenKept || seen.isEmpty() ? DataErrorKind::RowChanged : DataErrorKind::RowRemade;
}

bool RowState::operator==(const RowState &other) const
{
    if (rowId != other.rowId || values.size() != other.values.size()) return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Cell &a = values[i], &b = other.values[i];
        // Integer 1 and Real 1.0 differ, while two Nulls are equal, unlike in SQL.
        if (a.kind != b.kind) return false;
        switch (a.kind) {
        case Cell::Null: break;
        case Cell::Integer:
            if (a.integer != b.integer) return false;
            break;
        case Cell::Real:
            // Bit for bit: a value read twice from one stored row reads the same.
            if (std::memcmp(&a.real, &b.real, sizeof a.real) != 0) return false;
            break;
        case Cell::Text:
        case Cell::Blob:
            if (a.text != b.text) return false;
            break;
        }
    }
    return true;
}

bool Bookmark::operator==(const Bookmark &other) const
{
    // Both sides get row id 0 so that only the keys are compared here.
    return rowId == other.rowId && RowState{0, key} == RowState{0, other.key};
}

RowState DataSet::rowState() const
{
    RowState s;
    // An insert buffer has no stored row to compare with later.
    if (!m_hasRow || m_state == DataSetState::Insert) return s;
    s.rowId = m_rowId;
    s.values.reserve(fieldCount());
    for (int i = 0; i < fieldCount(); ++i) s.values.append(cell(i));
    return s;
}

Bookmark DataSet::bookmark() const
{
    Bookmark b;
    if (m_hasRow) {
        b.rowId = m_rowId;
        b.key = bookmarkKey();
    }
    return b;
}

void DataSet::setFilter(const Filter &filter)
{
    m_filter = filter;
    if (m_filtered) filterChanged();
}

void DataSet::setFiltered(bool on)
{
    if (on == m_filtered) return;
    m_filtered = on;
    filterChanged();
}

void DataSet::clearFilter()
{
    // Saved first, because the hook must run after both members are reset, and only if rows were
    // being filtered.
    bool was = m_filtered;
    m_filtered = false;
    m_filter = Filter();
    if (was) filterChanged();
}

void DataSet::setError(DataErrorKind kind, const QString &text) { m_error = DataError{kind, text}; }

} // namespace mvdata
