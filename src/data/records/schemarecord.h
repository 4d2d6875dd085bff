#pragma once
// Common ground of the record classes: the columns of a record class come from the program's
// table list (names in record order, string widths), so a class only says which record field
// goes with which column position.
#include "data/schema.h"
#include "data/storageclass.h"

#include <QStringList>

class TSchemaRecord : public TStorageClass {
public:
    // tableName: a table of the program's list. recordOrder: the columns in record order when
    // it differs from the table's column order; empty means the table's order.
    TSchemaRecord(mvdata::DataSet *dataSet, const QString &tableName,
                  const QStringList &recordOrder = QStringList());

    const schema::Table *tableDefinition() const { return m_table; }

protected:
    const QStringList &columnNames() const override { return m_columns; }

    // Width of the string column at a record position.
    int widthAt(int column) const { return m_widths.value(column); }
    // A string column, cut to its width on reading and on writing.
    QString str(int column) const { return getStr(column, widthAt(column)); }
    void setS(int column, const QString &value) { setStr(column, value, widthAt(column)); }
    // A date column; a value that is not a date reads as the empty date.
    QDate date(int column) const;

private:
    const schema::Table *m_table = nullptr;
    QStringList m_columns;
    QVector<int> m_widths;
};
