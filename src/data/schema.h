#pragma once
// The program's own table list: every company and common table with its columns, widths,
// cleared values and index orders. The record storage creates tables from it and accepts
// table and column names only from it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace schema {

enum class FieldType {
    String,   // TEXT NOT NULL, cut to width by the record class
    Byte,     // INTEGER 0..255
    Int16,    // INTEGER
    Int32,    // INTEGER
    Money,    // INTEGER ten-thousandths
    Date,     // TEXT YYYY-MM-DD, empty date 1980-01-01
    Boolean,  // INTEGER 0/1
    Float     // REAL (rates stored as factors, percentages)
};

struct Field {
    QString name;          // upper-case column name (EV, NAPLOJEL, ...)
    FieldType type = FieldType::String;
    int width = 0;         // characters for strings
    QVariant cleared;      // value of a cleared record; invalid = type's zero/empty
};

struct Index {
    QString tag;           // index order name the program selects ("EV;NAPLOJEL;BIZONYSZAM" or a tag)
    QStringList fields;    // columns in order
    bool unique = false;
    bool descending = false;
    bool collateHu = false; // text columns ordered by the Hungarian collation
};

enum class Location { Company, Common };

struct Table {
    QString name;          // table name without extension (BizonylatFej, PartnerTorzs, ...)
    Location location = Location::Company;
    QList<Field> fields;
    QList<Index> indexes;

    const Field *field(const QString &name) const;
    int fieldIndex(const QString &name) const;
};

// Every table of the program, in a stable order.
const QList<Table> &tables();
// The table of that name (case-insensitive), or nullptr.
const Table *table(const QString &name);

} // namespace schema
