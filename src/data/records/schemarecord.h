#pragma once
// Common ground of the record classes: the columns of a record class come from the program's
// table list (names in record order, string widths), and a class lists its record fields once,
// in column order, in a template `fields(V &v)` that calls v(field) for each. The Reader and
// Writer below walk that list, so Read and Write can never disagree on the order:
//
//   template <class V> void TKoltsegViselok::fields(V &v) { v(rec.KTSGVISELO); v(rec.SZOVEG); }
//
// TRecordClass below gives such a class its record, Clear, Read and Write; the class itself
// names its table, its cleared record (ClearRecord) and its fields.
#include "data/schema.h"
#include "data/storageclass.h"

#include <QStringList>

#include <array>
#include <cstdint>

class TSchemaRecord : public TStorageClass {
public:
    // tableName: a table of the program's list. recordOrder: the columns in record order when
    // it differs from the table's column order; empty means the table's order.
    TSchemaRecord(mvdata::DataSet *dataSet, const QString &tableName,
                  const QStringList &recordOrder = QStringList());

    const schema::Table *tableDefinition() const { return m_table; }

protected:
    const QStringList &columnNames() const override { return m_columns->names; }

    // Width of the string column at a record position.
    int widthAt(int column) const { return m_columns->widths.value(column); }
    // A string column, cut to its width on reading and on writing.
    QString str(int column) const { return getStr(column, widthAt(column)); }
    // (An empty record field is stored as an empty text, never as NULL.)
    void setS(int column, const QString &value)
    {
        setStr(column, value.isNull() ? QStringLiteral("") : value, widthAt(column));
    }
    // A date column; a value that is not a date reads as emptyDate.
    QDate date(int column, const QDate &emptyDate) const;

    // Copies the current row into the record fields, column by column.
    struct Reader {
        TSchemaRecord *self;
        QDate emptyDate;
        int column = 0;
        void operator()(QString &v) { v = self->str(column++); }
        void operator()(uint8_t &v) { v = uint8_t(self->getInt(column++)); }
        void operator()(int16_t &v) { v = int16_t(self->getInt(column++)); }
        void operator()(int32_t &v) { v = int32_t(self->getInt(column++)); }
        void operator()(Money &v) { v = self->getMoney(column++); }
        void operator()(QDate &v) { v = self->date(column++, emptyDate); }
        void operator()(bool &v) { v = self->getBool(column++); }
        template <class T, std::size_t N> void operator()(std::array<T, N> &a)
        {
            for (T &x : a)
                (*this)(x);
        }
    };
    // Sets every column of the row buffer from the record fields.
    struct Writer {
        TSchemaRecord *self;
        int column = 0;
        void operator()(const QString &v) { self->setS(column++, v); }
        void operator()(uint8_t v) { self->setInt(column++, v); }
        void operator()(int16_t v) { self->setInt(column++, v); }
        void operator()(int32_t v) { self->setInt(column++, v); }
        void operator()(const Money &v) { self->setMoney(column++, v); }
        void operator()(const QDate &v) { self->setDate(column++, v); }
        void operator()(bool v) { self->setBool(column++, v); }
        template <class T, std::size_t N> void operator()(const std::array<T, N> &a)
        {
            for (const T &x : a)
                (*this)(x);
        }
    };

    // Read and Write of a class with a fields() list; emptyDate is what an unreadable date
    // column gives.
    template <class Self> static bool readFields(Self &self, const QDate &emptyDate = mv::nullDate())
    {
        if (!self.beginRead())
            return false;
        Reader reader{&self, emptyDate};
        self.fields(reader);
        return true;
    }
    template <class Self> static bool writeFields(Self &self, bool inPlace, bool setModified = true)
    {
        if (!self.beginWrite(inPlace))
            return false;
        Writer writer{&self};
        self.fields(writer);
        return self.endWrite(setModified);
    }

private:
    // The columns and widths of a table in a record order, made once per table and order and
    // shared by every record object of it.
    struct Columns {
        QStringList names;
        QVector<int> widths;
    };
    static const Columns &columnsOf(const schema::Table *table, const QStringList &recordOrder);

    const schema::Table *m_table = nullptr;
    const Columns *m_columns = nullptr;
};

// The body every record class shares: the record `rec` (cleared by the class's ClearRecord
// when the object is made), Clear, and Read and Write walking the class's fields(). A class
// may still override Read or Write where its table asks for more.
template <class Self, class Record>
class TRecordClass : public TSchemaRecord {
public:
    TRecordClass(mvdata::DataSet *dataSet, const QString &tableName, const QStringList &recordOrder = QStringList())
        : TSchemaRecord(dataSet, tableName, recordOrder)
    {
        Self::ClearRecord(rec);
    }
    void Clear() override { Self::ClearRecord(rec); }
    bool Read() override;
    bool Write(bool inPlace) override;

    Record rec;
};

// Read and Write need the class's fields(), which its source file defines: each record class
// is instantiated there once (at the end of masterrecords.cpp and voucherrecords.cpp) and
// declared extern beside the class.
template <class Self, class Record> bool TRecordClass<Self, Record>::Read()
{
    return readFields(static_cast<Self &>(*this));
}
template <class Self, class Record> bool TRecordClass<Self, Record>::Write(bool inPlace)
{
    return writeFields(static_cast<Self &>(*this), inPlace);
}
