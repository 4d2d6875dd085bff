#pragma once
// Small helpers of the ledger routines for reading the open company by SQL without moving
// any cursor of the data module.
#include "data/storage/database.h"
#include "data/storage/query.h"

#include <QString>
#include <QVariantList>

// The open company's database of the data module, or nullptr when none is open.
mvdata::CompanyDatabase *OpenCompanyDatabase();
// The qualified SQL name of a table of the program's list ("main.BizonylatFej").
QString CompanyTableSql(const QString &tableName);

// The first row of "SELECT * FROM table WHERE ... [ORDER BY ...]" of the open company, read
// into the record of a record class. False when there is no such row (Rec unchanged).
template <class Storage, class Rec>
bool ReadFirstRow(const QString &table, const QString &where, const QVariantList &binds, Rec &out,
                  const QString &order = QString())
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2%3 LIMIT 1")
                 .arg(CompanyTableSql(table), where, order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order),
             binds);
    if (!q.open() || !q.hasCurrentRow()) return false;
    Storage record(&q);
    if (!record.Read()) return false;
    out = record.rec;
    return true;
}
