#pragma once
// The fields of an in-memory dataset (TVirtualTable): one class per value type, each holding
// the values of its column for every record, plus the collection that creates fields by type
// code, finds them by name and copies a field list from another table. A field has no cursor:
// every getter and setter addresses the record at its table's current position. Every field
// converts between its own type and all the others.
//
// Every value may be null: a record appended or inserted is null in every field, any setter
// clears the mark, and a null value reads as 0, empty, False, no bytes, or a null variant.
//
// Misuse raises VirtualTableError with a short fixed text ("Invalid record index!",
// "No record!", "Convert error!", ...); a text that is no number or date raises it too.
#include "platform/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;
class TVirtualTable;

class VirtualTableError : public std::runtime_error {
public:
    explicit VirtualTableError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

namespace VirtualFieldType {
enum : quint8 { Integer = 1, String = 2, Boolean = 3, Float = 4, Currency = 5, DateTime = 6, Blob = 7, Memo = 8 };
}

class TCustomVirtualField {
public:
    TCustomVirtualField(TVirtualTable *Table, quint8 FieldType, const QString &Name);
    virtual ~TCustomVirtualField() = default;
    TCustomVirtualField(const TCustomVirtualField &) = delete;
    TCustomVirtualField &operator=(const TCustomVirtualField &) = delete;

    TVirtualTable *Table() const { return m_table; }
    // Raises "VirtualTable is NULL!" for null.
    void SetTable(TVirtualTable *Table);
    quint8 FieldType() const { return m_fieldType; }
    // Position in the table's collection, -1 without a table.
    int Index() const;

    virtual int GetAsInteger() const { return 0; }
    virtual QString GetAsString() const { return QString(); }
    virtual bool GetAsBoolean() const { return false; }
    virtual double GetAsFloat() const { return 0; }
    virtual Money GetAsCurrency() const { return Money(); }
    // Day number (days since 1899-12-30, the time as the fraction).
    virtual double GetAsDateTime() const { return 0; }
    virtual QByteArray GetAsBlob() const { return QByteArray(); }
    virtual QString GetAsMemo() const { return QString(); }
    virtual void SetAsInteger(int) {}
    virtual void SetAsString(const QString &) {}
    virtual void SetAsBoolean(bool) {}
    virtual void SetAsFloat(double) {}
    virtual void SetAsCurrency(Money) {}
    virtual void SetAsDateTime(double) {}
    virtual void SetAsBlob(const QByteArray &) {}
    virtual void SetAsMemo(const QString &) {}

    // Aggregates over the table's visible records (the filter and the master link apply).
    virtual Money SumAsCurrency() { return Money(); }
    virtual int SumAsInteger() { return 0; }
    virtual double SumAsFloat() { return 0; }
    virtual Money MaxAsCurrency() { return Money(); }
    virtual int MaxAsInteger() { return 0; }
    virtual double MaxAsFloat() { return 0; }
    virtual Money MinAsCurrency() { return Money(); }
    virtual int MinAsInteger() { return 0; }
    virtual double MinAsFloat() { return 0; }

    // True when the table has visible records and every stored value equals that of physical
    // record 0 (Blob and Memo: False).
    bool GetAllSame() { return ComputeAllSame(); }
    virtual bool ComputeAllSame() { return false; }
    // Null for a null value, else the value in its own type (money as Money, date-times as
    // QDateTime, bytes as QByteArray).
    virtual QVariant GetAsVariant() const { return QVariant(); }
    // Null sets the value null; otherwise the variant is converted to the field's own type.
    virtual void SetAsVariant(const QVariant &) {}
    // Whether the current value equals a variant, compared as values in the field's type; a
    // null value equals only a null variant.
    virtual bool ValueEquals(const QVariant &Value) const;
    virtual QString GetDisplayText() const { return GetAsString(); }

    bool IsNull() const;
    void SetNull(bool Value);

    // Structure, called by the table for every field.
    virtual void AppendValue() { AppendValues(1); }
    virtual void AppendValues(int Count) = 0;
    virtual void InsertValue(int Index) = 0;
    // Removes the value at the table's current position.
    virtual void DeleteValue() { RemoveValue(); }
    virtual void RemoveValue() = 0;
    virtual int ValueCount() const { return int(m_null.size()); }
    // Order of two physical records for sorting (<0, 0, >0); Blob and Memo compare equal.
    virtual int CompareRecords(int a, int b) const { Q_UNUSED(a); Q_UNUSED(b); return 0; }

    virtual void LoadFromFile(const QString &) {}
    virtual void LoadFromStream(QIODevice &) {}
    virtual void SaveToFile(const QString &) {}
    virtual void SaveToStream(QIODevice &) {}

    QString Name;
    QString DisplayFormat;

protected:
    // The table's current position, checked against the stored values.
    int checkedPos() const;
    int tablePos() const;

    TVirtualTable *m_table = nullptr;
    quint8 m_fieldType = 0;
    QVector<bool> m_null;
};

class TVirtualFields {
public:
    explicit TVirtualFields(TVirtualTable *Table) : m_table(Table) {}

    int GetCount() const { return int(m_fields.size()); }
    // Raises "Érvénytelen index" outside the list.
    TCustomVirtualField *GetField(int Index) const;
    TCustomVirtualField *FieldAt(int Index) const;
    // The field at Index takes Value's name, display format and values: record by physical
    // record, converted to its own type as variants, null staying null; its records beyond
    // Value's are made null. Both tables' cursors are where they were afterwards. Raises
    // "Érvénytelen index" outside the list; a null Value changes nothing.
    void SetField(int Index, TCustomVirtualField *Value);
    // First field of that name, without regard to case.
    TCustomVirtualField *FindField(const QString &Name) const;
    int IndexOf(const TCustomVirtualField *Field) const;
    void GetFieldNames(QStringList &List) const;
    void Add(std::unique_ptr<TCustomVirtualField> Field);
    // A field of the code's class on this collection's table; "Ismeretlen mezőtípus!" for a
    // code outside 1..8. A field added to a table that holds records gets null values for them.
    TCustomVirtualField *CreateField(const QString &Name, quint8 FieldType);
    // Takes the field out of the list; the caller receives it.
    std::unique_ptr<TCustomVirtualField> Remove(TCustomVirtualField *Field);
    void Delete(int Index);
    void Clear();
    // A field of the same name and type for every field of Source; existing fields stay.
    void CopyFieldDefs(const TVirtualTable *Source);

private:
    TVirtualTable *m_table;
    std::vector<std::unique_ptr<TCustomVirtualField>> m_fields;
};

// ---- Typed fields -------------------------------------------------------------------------

template <class T>
class TTypedVirtualField : public TCustomVirtualField {
public:
    using TCustomVirtualField::TCustomVirtualField;
    void AppendValues(int Count) override;
    void InsertValue(int Index) override;
    void RemoveValue() override;
    int CompareRecords(int a, int b) const override;
    // The stored value of a physical record, unchecked beyond the array bounds.
    T ValueAt(int record) const { return record >= 0 && record < m_values.size() ? m_values[record] : T(); }

protected:
    T value() const { const int p = checkedPos(); return m_null[p] ? T() : m_values[p]; }
    void store(const T &v) { const int p = checkedPos(); m_values[p] = v; m_null[p] = false; }
    bool allSameValues();
    QVector<T> m_values;
};

class TIntegerVirtualField final : public TTypedVirtualField<int> {
public:
    TIntegerVirtualField(TVirtualTable *Table, const QString &Name);
    int GetAsInteger() const override { return value(); }
    QString GetAsString() const override;
    bool GetAsBoolean() const override { return value() != 0; }
    double GetAsFloat() const override { return value(); }
    Money GetAsCurrency() const override { return Money::fromInt(value()); }
    double GetAsDateTime() const override { return value(); }
    void SetAsInteger(int v) override { store(v); }
    void SetAsString(const QString &text) override;
    void SetAsBoolean(bool v) override { store(v ? 1 : 0); }
    void SetAsFloat(double v) override;
    void SetAsCurrency(Money v) override;
    void SetAsDateTime(double v) override;
    Money SumAsCurrency() override { return Money::fromInt(sum()); }
    int SumAsInteger() override { return int(sum()); }
    double SumAsFloat() override { return double(sum()); }
    Money MaxAsCurrency() override { return Money::fromInt(extreme(true)); }
    int MaxAsInteger() override { return extreme(true); }
    double MaxAsFloat() override { return extreme(true); }
    Money MinAsCurrency() override { return Money::fromInt(extreme(false)); }
    int MinAsInteger() override { return extreme(false); }
    double MinAsFloat() override { return extreme(false); }
    bool ComputeAllSame() override { return allSameValues(); }
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
    QString GetDisplayText() const override;
    // Texts shown instead of the numbers 0, 1, ... when filled.
    QStringList ValueTexts;

private:
    qint64 sum();
    int extreme(bool max);
};

class TStringVirtualField final : public TTypedVirtualField<QString> {
public:
    static constexpr int MaxLength = 255;
    TStringVirtualField(TVirtualTable *Table, const QString &Name);
    int GetAsInteger() const override;
    QString GetAsString() const override { return value(); }
    bool GetAsBoolean() const override { return !value().isEmpty(); }
    double GetAsFloat() const override;
    Money GetAsCurrency() const override;
    double GetAsDateTime() const override;
    void SetAsInteger(int v) override { store(QString::number(v)); }
    void SetAsString(const QString &text) override { store(text.left(MaxLength)); }
    void SetAsBoolean(bool v) override { store(v ? QStringLiteral("1") : QString()); }
    void SetAsFloat(double v) override;
    void SetAsCurrency(Money v) override;
    void SetAsDateTime(double v) override;
    bool ComputeAllSame() override { return allSameValues(); }
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
};

class TBooleanVirtualField final : public TTypedVirtualField<bool> {
public:
    TBooleanVirtualField(TVirtualTable *Table, const QString &Name);
    int GetAsInteger() const override { return value() ? 1 : 0; }
    QString GetAsString() const override { return value() ? QStringLiteral("1") : QStringLiteral("0"); }
    bool GetAsBoolean() const override { return value(); }
    double GetAsFloat() const override { return value() ? 1 : 0; }
    Money GetAsCurrency() const override { return Money::fromInt(value() ? 1 : 0); }
    double GetAsDateTime() const override { return value() ? 1 : 0; }
    void SetAsInteger(int v) override { store(v != 0); }
    void SetAsString(const QString &text) override { store(text == QLatin1String("1")); }
    void SetAsBoolean(bool v) override { store(v); }
    void SetAsFloat(double v) override;
    void SetAsCurrency(Money v) override;
    void SetAsDateTime(double v) override;
    bool ComputeAllSame() override { return allSameValues(); }
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
    // DisplayFormat split at its first "/": the part after it for True, before it for False.
    QString GetDisplayText() const override;
};

// The shared part of the fields kept as a real number (Float and DateTime).
class TRealVirtualField : public TTypedVirtualField<double> {
public:
    using TTypedVirtualField<double>::TTypedVirtualField;
    Money SumAsCurrency() override;
    int SumAsInteger() override;
    double SumAsFloat() override { return sum(); }
    Money MaxAsCurrency() override;
    int MaxAsInteger() override;
    double MaxAsFloat() override { return extreme(true); }
    Money MinAsCurrency() override;
    int MinAsInteger() override;
    double MinAsFloat() override { return extreme(false); }
    bool ComputeAllSame() override { return allSameValues(); }

protected:
    virtual int toInteger(double v) const = 0;
    double sum();
    double extreme(bool max);
};

class TFloatVirtualField final : public TRealVirtualField {
public:
    TFloatVirtualField(TVirtualTable *Table, const QString &Name);
    int GetAsInteger() const override;
    QString GetAsString() const override;
    bool GetAsBoolean() const override { return value() != 0; }
    double GetAsFloat() const override { return value(); }
    Money GetAsCurrency() const override;
    double GetAsDateTime() const override { return value(); }
    void SetAsInteger(int v) override { store(v); }
    void SetAsString(const QString &text) override;
    void SetAsBoolean(bool v) override { store(v ? 1.0 : 0.0); }
    void SetAsFloat(double v) override { store(v); }
    void SetAsCurrency(Money v) override;
    void SetAsDateTime(double v) override { store(v); }
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
    QString GetDisplayText() const override;

protected:
    int toInteger(double v) const override;
};

class TCurrencyVirtualField final : public TTypedVirtualField<Money> {
public:
    TCurrencyVirtualField(TVirtualTable *Table, const QString &Name);
    int GetAsInteger() const override;
    QString GetAsString() const override;
    bool GetAsBoolean() const override { return !value().isZero(); }
    double GetAsFloat() const override;
    Money GetAsCurrency() const override { return value(); }
    double GetAsDateTime() const override { return GetAsFloat(); }
    void SetAsInteger(int v) override { store(Money::fromInt(v)); }
    void SetAsString(const QString &text) override;
    void SetAsBoolean(bool v) override { store(Money::fromInt(v ? 1 : 0)); }
    void SetAsFloat(double v) override;
    void SetAsCurrency(Money v) override { store(v); }
    void SetAsDateTime(double v) override { SetAsFloat(v); }
    Money SumAsCurrency() override { return sum(); }
    int SumAsInteger() override;
    double SumAsFloat() override;
    Money MaxAsCurrency() override { return extreme(true); }
    int MaxAsInteger() override;
    double MaxAsFloat() override;
    Money MinAsCurrency() override { return extreme(false); }
    int MinAsInteger() override;
    double MinAsFloat() override;
    bool ComputeAllSame() override { return allSameValues(); }
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
    QString GetDisplayText() const override;

private:
    Money sum();
    Money extreme(bool max);
};

class TDateTimeVirtualField final : public TRealVirtualField {
public:
    TDateTimeVirtualField(TVirtualTable *Table, const QString &Name);
    int GetAsInteger() const override;
    QString GetAsString() const override;
    bool GetAsBoolean() const override { return value() != 0; }
    double GetAsFloat() const override { return value(); }
    Money GetAsCurrency() const override;
    double GetAsDateTime() const override { return value(); }
    void SetAsInteger(int v) override { store(v); }
    void SetAsString(const QString &text) override;
    // True stores today's date (no time part), False 0.
    void SetAsBoolean(bool v) override;
    void SetAsFloat(double v) override { store(v); }
    void SetAsCurrency(Money v) override;
    void SetAsDateTime(double v) override { store(v); }
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
    QString GetDisplayText() const override;

protected:
    int toInteger(double v) const override;
};

class TBlobVirtualField : public TTypedVirtualField<QByteArray> {
public:
    TBlobVirtualField(TVirtualTable *Table, const QString &Name, quint8 FieldType = VirtualFieldType::Blob);
    QString GetAsString() const override { return QString::fromUtf8(value()); }
    QString GetAsMemo() const override { return GetAsString(); }
    QByteArray GetAsBlob() const override { return value(); }
    void SetAsString(const QString &text) override { store(text.toUtf8()); }
    void SetAsMemo(const QString &text) override { SetAsString(text); }
    void SetAsBlob(const QByteArray &bytes) override { store(bytes); }
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
    int BlobSize() const;
    void SetBlobSize(int Count);
    // Reads an existing file (nothing when it is absent).
    void LoadFromFile(const QString &FileName) override;
    // The whole stream from its start becomes the current record's bytes.
    void LoadFromStream(QIODevice &Stream) override;
    // Written atomically.
    void SaveToFile(const QString &FileName) override;
    void SaveToStream(QIODevice &Stream) override;
};

class TMemoVirtualField final : public TBlobVirtualField {
public:
    TMemoVirtualField(TVirtualTable *Table, const QString &Name)
        : TBlobVirtualField(Table, Name, VirtualFieldType::Memo) {}
};
