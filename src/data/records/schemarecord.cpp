#include "data/records/schemarecord.h"

#include "platform/dates.h"

TSchemaRecord::TSchemaRecord(mvdata::DataSet *dataSet, const QString &tableName,
                             const QStringList &recordOrder)
    : TStorageClass(dataSet), m_table(schema::table(tableName))
{
    Q_ASSERT_X(m_table, "TSchemaRecord", "table missing from the table list");
    if (!m_table)
        return;
    if (recordOrder.isEmpty()) {
        for (const schema::Field &f : m_table->fields)
            m_columns.append(f.name);
    } else {
        m_columns = recordOrder;
    }
    for (const QString &name : m_columns) {
        const schema::Field *f = m_table->field(name);
        Q_ASSERT_X(f, "TSchemaRecord", "column missing from the table list");
        m_widths.append(f ? f->width : 0);
    }
}

QDate TSchemaRecord::date(int column, const QDate &emptyDate) const
{
    const QDate d = getDate(column);
    return d.isValid() ? d : emptyDate;
}
