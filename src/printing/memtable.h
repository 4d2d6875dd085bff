#pragma once
// The report engine's in-memory result table: named, typed columns and rows appended one by
// one, walked with a simple cursor. Storage is column-wise: each field has one typed column
// store holding the values of all rows, a column total kept up to date on every write and a
// flag telling whether every row holds the same value. A field of the nested-table type holds
// one nested table per row, so a table can carry a tree of detail tables.
//
// The table never raises and never reports: a missing field answers -1 or null, a row outside
// the table answers the type's default, a setter of the wrong type is ignored, and text that
// does not convert stores 0 (or False).
//
// Date-time values are day numbers (days since 1899-12-30, the time as the fraction); see
// printing/tablevalues.h for the conversions.
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// Field type codes; the report engine passes them as numbers.
namespace MemoryFieldType {
enum : quint8 { Integer = 0, String = 1, Boolean = 2, Float = 3, Currency = 4, DateTime = 5, Table = 6 };
}

class TTolvarMemoryDataTable;

// The description of one field.
class TTolvarMemoryField final {
public:
    // The export writes only visible fields; the report engine sets it from ColumnIndex.
    bool Visible = true;
    // Stored as given (not trimmed); looked up without regard to case, the first of equal
    // names wins.
    QString Name;
    // The export's column heading; the report engine fills an empty one from the list format.
    QString DisplayLabel;
    quint8 FieldType = MemoryFieldType::Integer;
    // Copied into the column store by Prepare.
    bool RunningTotal = false;
    // The list-format column that shows the field (set by the report engine), -1 for none.
    int ColumnIndex = -1;
    // A Boolean field of the same table whose True leaves this field's cell empty in the
    // exports (an amount the list shows blank, which no value of the field can say); -1 for
    // none.
    int BlankWhen = -1;
};

// The column store of one field. The parameterless getters and setters address `Row`, which
// the table sets on every cursor move. A getter or setter the store's type does not answer
// gives the default (0, empty, False) or does nothing: there is no conversion between types
// beyond the text forms.
class TTolvarMemoryFieldData {
public:
    virtual ~TTolvarMemoryFieldData() = default;

    virtual double GetAsDateTime() const { return 0; }
    virtual Money GetAsCurrency() const { return Money(); }
    virtual int GetAsInteger() const { return 0; }
    virtual bool GetAsBoolean() const { return false; }
    virtual QString GetAsString() const { return QString(); }
    virtual double GetAsFloat() const { return 0; }
    virtual void SetAsDateTime(double) {}
    virtual void SetAsCurrency(Money) {}
    virtual void SetAsInteger(int) {}
    virtual void SetAsBoolean(bool) {}
    virtual void SetAsString(const QString &) {}
    virtual void SetAsFloat(double) {}
    // The date part of a date-time store as a date, and a date written as its day number.
    QDate GetAsDate() const;
    void SetAsDate(const QDate &date);

    virtual Money GetCurrencyTotal() const { return Money(); }
    virtual int GetIntegerTotal() const { return 0; }
    virtual double GetFloatTotal() const { return 0; }
    virtual int GetIntegerMax() const { return 0; }
    virtual double GetDateTimeMax() const { return 0; }
    virtual int GetIntegerMin() const { return 0; }
    virtual double GetDateTimeMin() const { return 0; }

    // Adds a row holding the type's zero value and addresses it.
    virtual void AppendRow() = 0;
    // Removes the addressed row (the later rows move down); nothing outside the rows.
    virtual void DeleteRow() = 0;
    virtual int RowCount() const = 0;
    void SetRow(int index) { Row = index; }
    void SetSelectionSource(TTolvarMemoryDataTable *table) { SelectionSource = table; }
    // Total over all rows, or over the selected rows of SelectionSource.
    virtual void RecalcTotal() {}
    // AllSame over all rows, or over the selected rows of SelectionSource.
    virtual void RecalcAllSame() = 0;
    void SetAllSame(bool value) { AllSame = value; }

    // True while every value written equals the value of row 0; once False it stays False
    // until RecalcAllSame. Callers may set it.
    bool AllSame = true;
    int Row = 0;
    TTolvarMemoryDataTable *SelectionSource = nullptr;
    // Setting a value adds it to the total and the row receives the new total.
    bool RunningTotal = false;

protected:
    bool rowSelected(int row) const;
};

// The typed stores: one value per row, addressed by index or by Row.
template <class T>
class TTypedMemoryFieldData : public TTolvarMemoryFieldData {
public:
    T GetValue(int index) const { return index >= 0 && index < m_values.size() ? m_values[index] : T(); }
    void SetValue(int index, const T &value);
    void AppendRow() override { m_values.append(T()); Row = int(m_values.size()) - 1; }
    void DeleteRow() override;
    int RowCount() const override { return int(m_values.size()); }
    void RecalcAllSame() override;
    const QVector<T> &Values() const { return m_values; }

protected:
    virtual void adjustTotal(int, const T &, T *stored) { Q_UNUSED(stored); }
    virtual void removeFromTotal(const T &) {}
    QVector<T> m_values;
};

// The numeric stores: a column total kept up to date on every write, or, with RunningTotal,
// a running balance that every written row receives.
template <class T, class Total>
class TNumericMemoryFieldData : public TTypedMemoryFieldData<T> {
public:
    void RecalcTotal() override;

protected:
    void adjustTotal(int row, const T &value, T *stored) override;
    void removeFromTotal(const T &v) override;
    Total m_total{};
};

class TIntegerTolvarMemoryFieldData final : public TNumericMemoryFieldData<int, qint64> {
public:
    int GetAsInteger() const override { return GetValue(Row); }
    void SetAsInteger(int v) override { SetValue(Row, v); }
    QString GetAsString() const override;
    void SetAsString(const QString &text) override;
    int GetIntegerTotal() const override { return int(m_total); }
    int GetIntegerMax() const override;
    int GetIntegerMin() const override;
};

class TStringTolvarMemoryFieldData final : public TTypedMemoryFieldData<QString> {
public:
    QString GetAsString() const override { return GetValue(Row); }
    void SetAsString(const QString &text) override { SetValue(Row, text); }
};

class TBooleanTolvarMemoryFieldData final : public TTypedMemoryFieldData<bool> {
public:
    bool GetAsBoolean() const override { return GetValue(Row); }
    void SetAsBoolean(bool v) override { SetValue(Row, v); }
    QString GetAsString() const override;
    void SetAsString(const QString &text) override;
};

class TFloatTolvarMemoryFieldData final : public TNumericMemoryFieldData<double, double> {
public:
    double GetAsFloat() const override { return GetValue(Row); }
    void SetAsFloat(double v) override { SetValue(Row, v); }
    QString GetAsString() const override;
    void SetAsString(const QString &text) override;
    double GetFloatTotal() const override { return m_total; }
};

// Money Total: the column total of amounts is summed in 128 bits, so rows at the money range's
// end (a statement row that reached it) never wrap it round; it is read held at the range's ends.
Money MoneyColumnTotal(__int128 units);

class TCurrencyTolvarMemoryFieldData final : public TNumericMemoryFieldData<Money, __int128> {
public:
    Money GetAsCurrency() const override { return GetValue(Row); }
    void SetAsCurrency(Money v) override { SetValue(Row, v); }
    QString GetAsString() const override;
    void SetAsString(const QString &text) override;
    Money GetCurrencyTotal() const override { return MoneyColumnTotal(m_total); }
};

class TDateTimeTolvarMemoryFieldData final : public TTypedMemoryFieldData<double> {
public:
    double GetAsDateTime() const override { return GetValue(Row); }
    void SetAsDateTime(double v) override { SetValue(Row, v); }
    int GetAsInteger() const override;
    void SetAsInteger(int days) override { SetValue(Row, double(days)); }
    QString GetAsString() const override;
    void SetAsString(const QString &text) override;
    double GetDateTimeMax() const override;
    double GetDateTimeMin() const override;
};

class TTolvarMemoryDataTable {
public:
    TTolvarMemoryDataTable();
    ~TTolvarMemoryDataTable();
    TTolvarMemoryDataTable(const TTolvarMemoryDataTable &) = delete;
    TTolvarMemoryDataTable &operator=(const TTolvarMemoryDataTable &) = delete;

    // Declares a field; its index, or -1 for a blank name, a type code outside 0..6 or a table
    // that takes its structure from another. Without DeferPrepare the table is prepared at once
    // (which drops every row), so builders defer and call Prepare once.
    int AddField(const QString &Name, const QString &DisplayLabel, quint8 FieldType,
                 bool RunningTotal = false, bool DeferPrepare = true);
    // Appends a ready descriptor, which the table then owns; -1 (and the descriptor freed) when
    // the table has a structure source or Field is null.
    int AddFieldObject(std::unique_ptr<TTolvarMemoryField> Field, bool DeferPrepare);
    // (Re)builds the column stores from the field list (or from StructureSource's, whose
    // descriptors are then shared) and drops every row.
    void Prepare(TTolvarMemoryDataTable *StructureSource = nullptr);
    void ShareStructure(TTolvarMemoryDataTable *Source) { Prepare(Source); }

    int FieldCount() const;
    TTolvarMemoryField *GetField(int Index) const;
    int FieldIndex(const QString &Name) const;
    TTolvarMemoryField *FieldByName(const QString &Name) const { return GetField(FieldIndex(Name)); }
    // The column store; null out of range and for a nested-table field.
    TTolvarMemoryFieldData *FieldData(int Index) const;
    TTolvarMemoryFieldData *FieldDataByName(const QString &Name) const { return FieldData(FieldIndex(Name)); }
    // The nested table of field Index in the current row; null when there is none.
    TTolvarMemoryDataTable *DetailTable(int Index) const;
    TTolvarMemoryDataTable *DetailTableByName(const QString &Name) const { return DetailTable(FieldIndex(Name)); }

    // Adds a row of zero values (a new empty nested table for nested-table fields), current.
    void Append();
    // To row 0; True when the table is empty.
    bool First();
    // One row on; past the last row the cursor stays on it and the end flag is set.
    void Next();
    void Prior();
    void Last();
    // True for an empty table; otherwise on the last row, and with OnLastRow False only once
    // Next has tried to move past it. The reading loop is: First; while !Eof(false): read, Next.
    bool Eof(bool OnLastRow = false) const;
    int RecNo() const { return m_recNo; }
    // Makes row Index current (no range check: a row outside reads as defaults).
    void SetRecNo(int Index);
    int RowCount() const { return m_rowCount; }
    // The rows of the table and of every table nested in its rows, at any depth.
    qint64 RowCountWithin() const;

    // Enabled: one flag per existing row, all set; otherwise no flags. Rows without a flag
    // count as selected.
    void SetRowSelection(bool Enabled);
    bool RowSelected(int Row) const;
    void SetRowSelected(int Row, bool Selected);
    bool SelectionEnabled() const { return m_selectionEnabled; }

    TTolvarMemoryDataTable *StructureSource() const { return m_structureSource; }

    // Set by the report collection, read by the run driver.
    int DisplayableCount = 0;

private:
    const std::vector<std::unique_ptr<TTolvarMemoryField>> &fields() const;
    void loadRow();

    TTolvarMemoryDataTable *m_structureSource = nullptr;
    std::vector<std::unique_ptr<TTolvarMemoryField>> m_fields;
    std::vector<std::unique_ptr<TTolvarMemoryFieldData>> m_stores;
    std::vector<std::vector<std::unique_ptr<TTolvarMemoryDataTable>>> m_nested;
    QVector<bool> m_selection;
    bool m_selectionEnabled = false;
    int m_rowCount = 0;
    int m_recNo = 0;
    bool m_endFlag = false;
};
