/*
 * Keeps a table in memory by column: a typed store holds a field's values for the rows, and the
 * table moves one record number that loadRow hands to the stores. Fields are declared first,
 * Prepare then builds the stores from the field list, and rows come after that, since preparing
 * again empties the table. Numeric stores keep a column total in step with their writes, and a
 * running-total column stores that total in place of the value written. A nested-table field has
 * no typed store; it owns one child table per row. A table can also borrow its field list from
 * another table.
 */
#include "printing/memtable.h"

#include "printing/tablevalues.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace mvtable;

// ---- Column stores ----------------------------------------------------------------------

bool TTolvarMemoryFieldData::rowSelected(int row) const
{
    return !SelectionSource || SelectionSource->RowSelected(row);
}

QDate TTolvarMemoryFieldData::GetAsDate() const
{
    return DaysToDate(GetAsDateTime());
}

void TTolvarMemoryFieldData::SetAsDate(const QDate &date)
{
    SetAsDateTime(DateToDays(date));
}

template <class T>
void TTypedMemoryFieldData<T>::SetValue(int index, const T &value)
{
    if (index < 0 || index >= m_values.size()) return;
    // In a column of several rows a write can only clear the flag, as it is compared just while
    // the flag is still true: after 5, 5, 7 a further 5 leaves it false. RecalcAllSame looks at
    // the whole column again.
    if (m_values.size() == 1)
        AllSame = true;
    else if (AllSame)
        AllSame = value == m_values[0];
    // The total is adjusted before the value is stored, because adjustTotal reads the old value
    // still in the column and may replace `stored` with the running total.
    T stored = value;
    adjustTotal(index, value, &stored);
    m_values[index] = stored;
}

template <class T>
void TTypedMemoryFieldData<T>::DeleteRow()
{
    if (Row < 0 || Row >= m_values.size()) return;
    // Taken off the total while it is still there; after the removal the same index names the
    // following row.
    removeFromTotal(m_values[Row]);
    m_values.remove(Row);
    RecalcAllSame();
}

template <class T>
void TTypedMemoryFieldData<T>::RecalcAllSame()
{
    // An empty or one-row column counts as all the same. The scan stops at the first difference.
    AllSame = true;
    for (int r = 1; r < m_values.size() && AllSame; ++r)
        if (rowSelected(r)) AllSame = m_values[r] == m_values[0];
}

// The template bodies live in this source file, so a store of another value type needs its own
// line here or it will not link.
template class TTypedMemoryFieldData<int>;
template class TTypedMemoryFieldData<QString>;
template class TTypedMemoryFieldData<bool>;
template class TTypedMemoryFieldData<double>;
template class TTypedMemoryFieldData<Money>;

namespace {

template <class Total, class T> void addToColumnTotal(Total &total, const T &value) { total += value; }
template <class Total, class T> void subtractFromColumnTotal(Total &total, const T &value) { total -= value; }
template <class T, class Total> T storedOfColumnTotal(const Total &total) { return T(total); }
// Money is summed as raw units in 128 bits, so a total may pass the range of Money on the way.
// These overloads win over the templates above for exactly these types.
void addToColumnTotal(__int128 &total, const Money &value) { total += value.units(); }
void subtractFromColumnTotal(__int128 &total, const Money &value) { total -= value.units(); }
template <> Money storedOfColumnTotal<Money, __int128>(const __int128 &total) { return MoneyColumnTotal(total); }

} // namespace

// Narrows a total to Money, stopping at plus or minus MaxUnits. The limits are tested first
// because the cast to 64 bits would otherwise lose the high bits.
Money MoneyColumnTotal(__int128 units)
{
    if (units > __int128(Money::MaxUnits)) return Money::fromUnits(Money::MaxUnits);
    if (units < -__int128(Money::MaxUnits)) return Money::fromUnits(-Money::MaxUnits);
    return Money::fromUnits(int64_t(units));
}

template <class T, class Total>
void TNumericMemoryFieldData<T, Total>::adjustTotal(int row, const T &value, T *stored)
{
    // A running column adds the value and stores the sum: writing 10, then 5 in the next row
    // stores 10 and 15. Otherwise the new value replaces the old one in the total: 4 written over
    // 10 changes it by -6.
    if (this->RunningTotal) {
        addToColumnTotal(m_total, value);
        *stored = storedOfColumnTotal<T>(m_total);
    } else {
        addToColumnTotal(m_total, value);
        subtractFromColumnTotal(m_total, this->m_values[row]);
    }
}

template <class T, class Total>
void TNumericMemoryFieldData<T, Total>::RecalcTotal()
{
    // Starts again from zero and adds up the selected rows, or all rows when there is no selection
    // source.
    m_total = Total();
    for (int r = 0; r < this->m_values.size(); ++r)
        if (this->rowSelected(r)) addToColumnTotal(m_total, this->m_values[r]);
}

template <class T, class Total>
void TNumericMemoryFieldData<T, Total>::removeFromTotal(const T &v)
{
    subtractFromColumnTotal(m_total, v);
}

template class TNumericMemoryFieldData<int, qint64>;
template class TNumericMemoryFieldData<double, double>;
template class TNumericMemoryFieldData<Money, __int128>;

// Integer

QString TIntegerTolvarMemoryFieldData::GetAsString() const
{
    return QString::number(GetAsInteger());
}

void TIntegerTolvarMemoryFieldData::SetAsString(const QString &text)
{
    bool ok = false;
    // Text that is not a whole number in int range stores 0, so "12.5" gives 0 and " 12 " gives
    // 12.
    const int v = text.trimmed().toInt(&ok);
    SetAsInteger(ok ? v : 0);
}

int TIntegerTolvarMemoryFieldData::GetIntegerMax() const
{
    // This starting value is also the answer for an empty column. Rows left out of the selection
    // are compared too.
    int m = -2147483647;
    for (int v : m_values) m = qMax(m, v);
    return m;
}

int TIntegerTolvarMemoryFieldData::GetIntegerMin() const
{
    int m = 2147483647;
    for (int v : m_values) m = qMin(m, v);
    return m;
}

// Boolean

QString TBooleanTolvarMemoryFieldData::GetAsString() const
{
    return GetAsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
}

void TBooleanTolvarMemoryFieldData::SetAsString(const QString &text)
{
    // Just the exact text "1" is true; " 1" and "true" both store false.
    SetAsBoolean(text == QLatin1String("1"));
}

// Float

QString TFloatTolvarMemoryFieldData::GetAsString() const
{
    return RealToText(GetAsFloat());
}

void TFloatTolvarMemoryFieldData::SetAsString(const QString &text)
{
    double v = 0;
    SetAsFloat(TextToReal(text, &v) ? v : 0.0);
}

// Currency

QString TCurrencyTolvarMemoryFieldData::GetAsString() const
{
    return MoneyToText(GetAsCurrency());
}

void TCurrencyTolvarMemoryFieldData::SetAsString(const QString &text)
{
    Money v;
    SetAsCurrency(TextToMoney(text, &v) ? v : Money());
}

// DateTime

int TDateTimeTolvarMemoryFieldData::GetAsInteger() const
{
    const double t = std::trunc(GetAsDateTime());
    // Clamped before the cast, since converting a double outside the int range is undefined. The
    // fraction is dropped toward zero: -1.5 gives -1.
    return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : int(t);
}

QString TDateTimeTolvarMemoryFieldData::GetAsString() const
{
    return DaysToText(GetAsDateTime(), true);
}

void TDateTimeTolvarMemoryFieldData::SetAsString(const QString &text)
{
    // Only a whole day number is read; a date text stores 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    SetAsDateTime(ok ? double(v) : 0.0);
}

double TDateTimeTolvarMemoryFieldData::GetDateTimeMax() const
{
    double m = -2147483647.0;
    for (double v : m_values) m = qMax(m, v);
    return m;
}

double TDateTimeTolvarMemoryFieldData::GetDateTimeMin() const
{
    double m = 2147483647.0;
    for (double v : m_values) m = qMin(m, v);
    return m;
}

// ---- Table --------------------------------------------------------------------------------

namespace {
// A nested-table type falls to the default and gets null, which is why users of m_stores test the
// pointer first.
std::unique_ptr<TTolvarMemoryFieldData> newStore(quint8 type)
{
    switch (type) {
    case MemoryFieldType::Integer: return std::make_unique<TIntegerTolvarMemoryFieldData>();
    case MemoryFieldType::String: return std::make_unique<TStringTolvarMemoryFieldData>();
    case MemoryFieldType::Boolean: return std::make_unique<TBooleanTolvarMemoryFieldData>();
    case MemoryFieldType::Float: return std::make_unique<TFloatTolvarMemoryFieldData>();
    case MemoryFieldType::Currency: return std::make_unique<TCurrencyTolvarMemoryFieldData>();
    case MemoryFieldType::DateTime: return std::make_unique<TDateTimeTolvarMemoryFieldData>();
    default: return nullptr;
    }
}
} // namespace

TTolvarMemoryDataTable::TTolvarMemoryDataTable() = default;
TTolvarMemoryDataTable::~TTolvarMemoryDataTable() = default;

const std::vector<std::unique_ptr<TTolvarMemoryField>> &TTolvarMemoryDataTable::fields() const
{
    // Follows the borrowing to the table that owns the list. The chain has to end, and a source
    // must outlive its borrowers, as they keep just a pointer to it.
    const TTolvarMemoryDataTable *t = this;
    while (t->m_structureSource) t = t->m_structureSource;
    return t->m_fields;
}

int TTolvarMemoryDataTable::AddField(const QString &Name, const QString &DisplayLabel, quint8 FieldType,
                                     bool RunningTotal, bool DeferPrepare)
{
    // A refused field gives -1: a blank name, a borrowed structure or a type number above Table.
    // The name is stored untrimmed.
    if (Name.trimmed().isEmpty() || m_structureSource || FieldType > MemoryFieldType::Table) return -1;
    auto f = std::make_unique<TTolvarMemoryField>();
    f->Name = Name;
    f->DisplayLabel = DisplayLabel;
    f->FieldType = FieldType;
    f->RunningTotal = RunningTotal;
    return AddFieldObject(std::move(f), DeferPrepare);
}

int TTolvarMemoryDataTable::AddFieldObject(std::unique_ptr<TTolvarMemoryField> Field, bool DeferPrepare)
{
    if (m_structureSource || !Field) return -1;
    m_fields.push_back(std::move(Field));
    // Preparing drops the rows already held. To declare many fields, defer this and call Prepare
    // once at the end.
    if (!DeferPrepare) Prepare(nullptr);
    return int(m_fields.size()) - 1;
}

void TTolvarMemoryDataTable::Prepare(TTolvarMemoryDataTable *StructureSource)
{
    // A table named as its own source would make fields() loop forever, so it counts as having
    // none.
    if (StructureSource == this) StructureSource = nullptr;
    m_structureSource = StructureSource;
    m_rowCount = 0;
    // Comes after the row count is zeroed, so the selection list is rebuilt empty.
    SetRowSelection(m_selectionEnabled);
    if (m_structureSource) m_fields.clear();
    m_stores.clear();
    m_nested.clear();
    const auto &f = fields();
    // Both lists get the length of the field list, so one index serves field, store and nested
    // rows.
    m_stores.resize(f.size());
    m_nested.resize(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        m_stores[i] = newStore(f[i]->FieldType);
        if (m_stores[i]) m_stores[i]->RunningTotal = f[i]->RunningTotal;
    }
}

int TTolvarMemoryDataTable::FieldCount() const
{
    return int(fields().size());
}

TTolvarMemoryField *TTolvarMemoryDataTable::GetField(int Index) const
{
    const auto &f = fields();
    return Index >= 0 && Index < int(f.size()) ? f[Index].get() : nullptr;
}

namespace {

// Field names compare by their upper-case forms. Names of plain ASCII letters (every name the
// program declares) are compared in place: a list fills thousands of rows by name, and copying
// both names to upper case for every field looked at was most of its time.
bool sameFieldName(const QString &a, const QString &b)
{
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        // Outside ASCII, upper case can change a text's length ("ß" becomes "SS"), so the whole
        // names are compared instead of character by character.
        if (x >= 0x80 || y >= 0x80) return a.toUpper() == b.toUpper();
        if (upper(x) != upper(y)) return false;
    }
    if (a.size() == b.size()) return true;
    // A longer name differs unless what it has beyond the shorter one folds away in upper case.
    const QString &longer = a.size() > b.size() ? a : b;
    for (qsizetype i = n; i < longer.size(); ++i)
        if (longer[i].unicode() >= 0x80) return a.toUpper() == b.toUpper();
    return false;
}

} // namespace

// Returns the first match when names repeat, or -1 when there is none.
int TTolvarMemoryDataTable::FieldIndex(const QString &Name) const
{
    const auto &f = fields();
    for (size_t i = 0; i < f.size(); ++i)
        if (sameFieldName(f[i]->Name, Name)) return int(i);
    return -1;
}

TTolvarMemoryFieldData *TTolvarMemoryDataTable::FieldData(int Index) const
{
    // The stores follow the field list of the last Prepare; a field declared since has none.
    return Index >= 0 && Index < int(m_stores.size()) ? m_stores[Index].get() : nullptr;
}

// The child table of the current row, still owned by this table. Null for a field of another type
// or when no row is current.
TTolvarMemoryDataTable *TTolvarMemoryDataTable::DetailTable(int Index) const
{
    if (Index < 0 || Index >= int(m_nested.size())) return nullptr;
    const auto *field = GetField(Index);
    if (!field || field->FieldType != MemoryFieldType::Table) return nullptr;
    const auto &rows = m_nested[Index];
    return m_recNo >= 0 && m_recNo < int(rows.size()) ? rows[m_recNo].get() : nullptr;
}

void TTolvarMemoryDataTable::Append()
{
    // The new row becomes the current one: with 3 rows the record number becomes 3 and the count
    // 4.
    m_recNo = m_rowCount++;
    // Only a nested-table field keeps a row list of its own: the typed stores hold every other
    // field, and growing an empty row list for every field on every row was costly.
    const auto &f = fields();
    for (size_t i = 0; i < m_stores.size(); ++i) {
        if (m_stores[i]) m_stores[i]->AppendRow();
        else if (i < f.size() && f[i]->FieldType == MemoryFieldType::Table) {
            m_nested[i].resize(m_rowCount);
            m_nested[i][m_recNo] = std::make_unique<TTolvarMemoryDataTable>();
        }
    }
    loadRow();
}

// Returns true when the table is empty, not when the move succeeded.
bool TTolvarMemoryDataTable::First()
{
    m_recNo = 0;
    loadRow();
    m_endFlag = m_rowCount == 0;
    return m_endFlag;
}

void TTolvarMemoryDataTable::Next()
{
    m_endFlag = false;
    ++m_recNo;
    if (m_recNo >= m_rowCount) {
        // Stepping past the end stays on the last row and raises the end flag. With 2 rows, the
        // first Next reaches row 1 and the second stays there, so a loop on Eof() still handles
        // the last row.
        m_recNo = m_rowCount - 1;
        m_endFlag = true;
    }
    loadRow();
}

void TTolvarMemoryDataTable::Prior()
{
    m_endFlag = false;
    // Stops at row 0 without any signal to the caller.
    m_recNo = qMax(0, m_recNo - 1);
    loadRow();
}

void TTolvarMemoryDataTable::Last()
{
    m_recNo = m_rowCount - 1;
    // Raises the end flag at once, so Eof() is true although the last row has just been loaded.
    m_endFlag = true;
    loadRow();
}

bool TTolvarMemoryDataTable::Eof(bool OnLastRow) const
{
    if (m_rowCount == 0) return true;
    const bool onLast = m_recNo == m_rowCount - 1;
    // With OnLastRow, standing on the last row is enough; without it, the end flag must be up as
    // well.
    return OnLastRow ? onLast : onLast && m_endFlag;
}

void TTolvarMemoryDataTable::SetRecNo(int Index)
{
    // The end flag keeps its value here, unlike in the other moves.
    m_recNo = Index;
    loadRow();
}

void TTolvarMemoryDataTable::loadRow()
{
    for (size_t i = 0; i < m_stores.size(); ++i) {
        if (m_stores[i]) m_stores[i]->SetRow(m_recNo);
        else if (m_recNo >= 0 && m_recNo < int(m_nested[i].size()) && m_nested[i][m_recNo])
            m_nested[i][m_recNo]->First();
    }
}

// Counts rows at every depth: 3 rows whose child tables hold 2, 0 and 4 give 9.
qint64 TTolvarMemoryDataTable::RowCountWithin() const
{
    qint64 rows = m_rowCount;
    for (const auto &nested : m_nested)
        for (const auto &table : nested)
            if (table) rows += table->RowCountWithin();
    return rows;
}

void TTolvarMemoryDataTable::SetRowSelection(bool Enabled)
{
    m_selectionEnabled = Enabled;
    // Each call selects all present rows again, even when selection was already on.
    m_selection = Enabled ? QVector<bool>(m_rowCount, true) : QVector<bool>();
}

bool TTolvarMemoryDataTable::RowSelected(int Row) const
{
    // Rows beyond the list, such as those appended after selection was enabled, count as selected.
    return m_selectionEnabled && Row >= 0 && Row < m_selection.size() ? m_selection[Row] : true;
}

void TTolvarMemoryDataTable::SetRowSelected(int Row, bool Selected)
{
    if (m_selectionEnabled && Row >= 0 && Row < m_selection.size()) m_selection[Row] = Selected;
}
