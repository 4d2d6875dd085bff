#pragma once
// The program's own table list: every company and common table with its columns, widths,
// cleared values and index orders. The record storage creates tables from it and accepts
// table and column names only from it.
#include "platform/dates.h"

#include <QDate>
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
    // Value of a cleared record; invalid = type's zero/empty. Typed as the column stores it:
    // QString, int, qlonglong ten-thousandths for Money, QDate for Date (mv::nullDate() unless
    // said otherwise), bool, double.
    QVariant cleared;
};

struct Index {
    QString tag;           // index order name the program selects ("EV;NAPLOJEL;BIZONYSZAM" or a tag)
    QStringList fields;    // columns in order
    bool unique = false;
    bool descending = false;
    bool collateHu = false; // text columns ordered by the Hungarian collation
};

// Where a table lives: the company database, the common database (ATTACHed as "common"), or
// per connection as a TEMP work table that is never shared between users (created by its user).
enum class Location { Company, Common, Temp };

struct Table {
    QString name;          // table name without extension (BizonylatFej, PartnerTorzs, ...)
    Location location = Location::Company;
    QList<Field> fields;
    QList<Index> indexes;

    const Field *field(const QString &name) const;
    int fieldIndex(const QString &name) const;
    // The index of that tag (case-insensitive), or nullptr.
    const Index *index(const QString &tag) const;
};

// Every table of the program, in a stable order.
const QList<Table> &tables();
// The table of that name (case-insensitive), or nullptr.
const Table *table(const QString &name);
// The tables of one location, in the stable order.
QList<const Table *> tablesAt(Location location);

// The zero day of the performed-transfer register, whose record clears to all zeros.
inline QDate zeroDate() { return QDate(1899, 12, 30); }

// The cleared value of a column, typed as described at Field::cleared (never invalid).
QVariant clearedValue(const Field &field);
// The SQL literal of a column's DEFAULT (from the program's own list, never from input).
QString sqlDefault(const Field &field);
// "NAME TYPE NOT NULL DEFAULT value": one column of CREATE TABLE or ALTER TABLE ... ADD COLUMN.
QString columnDefinition(const Field &field);
// The SQL name of an index: table name, "_" and tag.
QString indexSqlName(const Table &table, const Index &index);
// The column every stored (company and common) table keeps its row id in: an INTEGER PRIMARY
// KEY AUTOINCREMENT, so a row id names one record for its whole life. A row deleted leaves its
// id unused for ever: a record stored anew (even under the same key, even after the highest
// row went) takes another, and a compaction renumbers nothing. It belongs to no record: the
// record classes, copies and exports never name it.
inline constexpr char16_t RowIdentityColumn[] = u"MVROWID";
// "MVROWID INTEGER PRIMARY KEY AUTOINCREMENT".
QString rowIdentityDefinition();
// CREATE TABLE (IF NOT EXISTS) followed by the CREATE INDEX statements of the table.
// schemaName qualifies the table ("common", "temp"); empty means the main database. A stored
// table gets its row identity unless asked for the first structure (withRowIdentity false,
// the tables as the numbered steps before it made them); a work table never has one.
QStringList createTableSql(const Table &table, const QString &schemaName = QString(), bool withRowIdentity = true);
// The CREATE INDEX (IF NOT EXISTS) statements alone.
QStringList createIndexSql(const Table &table, const QString &schemaName = QString());
// The indexes of the voucher references as the settled-voucher rule compares them (another
// case or surrounding spaces name the same voucher): the headers by year, upper-cased journal
// and trimmed upper-cased number, and the lines that refer to a voucher by the year, journal
// and number they name, compared the same way. SQLite keeps them on every write; a query finds
// a reference through them when it spells the key exactly as they do (the expressions below).
QStringList referenceIndexSql(const QString &schemaName);
// The key expressions those indexes hold, for the queries that use them ("h." or "t." given).
QString referencedJournalKey(const QString &alias);
QString referencedNumberKey(const QString &alias);
QString referringJournalKey(const QString &alias);
QString referringNumberKey(const QString &alias);

} // namespace schema
