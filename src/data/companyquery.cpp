/*
 * Supplies direct SQL with the data module's connection and schema-qualified table names.
 */
#include "data/companyquery.h"

#include "data/dgear.h"
#include "data/schema.h"

mvdata::CompanyDatabase *OpenCompanyDatabase()
{
    TDGear *gear = DGear();
    // A missing module and a closed company both give nullptr.
    return gear && gear->isOpen() ? &gear->database() : nullptr;
}

QString CompanyTableSql(const QString &tableName)
{
    return mvdata::CompanyDatabase::qualifiedName(*schema::table(tableName));
}
