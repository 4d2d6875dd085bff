/*
 * Resolves a table and a record order to the column names and widths that record classes use by
 * position. Each combination is worked out once, and later record objects for it point to the same
 * list.
 */
#include "data/records/schemarecord.h"

#include "platform/dates.h"

#include <map>
#include <memory>

// m_table is declared before m_columns, so it is already set when columnsOf receives it.
TSchemaRecord::TSchemaRecord(mvdata::DataSet *dataSet, const QString &tableName,
                             const QStringList &recordOrder)
    : TStorageClass(dataSet), m_table(schema::table(tableName)), m_columns(&columnsOf(m_table, recordOrder))
{
    Q_ASSERT_X(m_table, "TSchemaRecord", "table missing from the table list");
}

const TSchemaRecord::Columns &TSchemaRecord::columnsOf(const schema::Table *table, const QStringList &recordOrder)
{
    // The program's table list lives as long as the program: its entries are stable keys.
    static std::map<std::pair<const schema::Table *, QString>, std::unique_ptr<Columns>> cache;
    static const Columns none;
    if (!table)
        return none;
    auto &slot = cache[{table, recordOrder.join(u';')}];
    if (!slot) {
        slot = std::make_unique<Columns>();
        if (recordOrder.isEmpty()) {
            for (const schema::Field &f : table->fields)
                slot->names.append(f.name);
        } else {
            slot->names = recordOrder;
        }
        for (const QString &name : std::as_const(slot->names)) {
            const schema::Field *f = table->field(name);
            Q_ASSERT_X(f, "TSchemaRecord", "column missing from the table list");
            // A column the table lacks still gets an entry, of width 0, so names and widths stay
            // aligned by index.
            slot->widths.append(f ? f->width : 0);
        }
    }
    return *slot;
}

QDate TSchemaRecord::date(int column, const QDate &emptyDate) const
{
    const QDate d = getDate(column);
    return d.isValid() ? d : emptyDate;
}
