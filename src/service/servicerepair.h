#pragma once
// The writer of the service's repairs: a set of row changes written in one transaction, its
// service-log lines written before the commit and confirmed after it.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class TDGear;
class TLogger;
namespace mvdata {
class CompanyDatabase;
}

namespace service {

// One row change of a repair: an update of some columns, or a delete.
struct TRowChange {
    QString table;          // a table of the program's own list
    qint64 rowId = 0;
    QStringList columns;
    QVariantList values;
    bool remove = false;
    QString where;          // the voucher key the report names when the write fails
    int year = 0;           // the voucher the row belongs to (closed-month note)
    QString journal, number;
    // What the run decided from, read again inside the write: the row's columns as the run saw
    // them ({"*"}: the whole row), and what else it read (source() must still give sourceSeen).
    // A row gone or differing stores nothing.
    QStringList seenColumns;
    QVariantList seenValues;
    std::function<QVariantList()> source;
    QVariantList sourceSeen;
};

// Tests: runs in apply after the rights and log checks, before the write begins, where
// another desk may commit.
extern std::function<void()> RepairBeforeWriteHook;

// The first row a SELECT gives (empty: none, or the SELECT failed).
QVariantList FirstRow(mvdata::CompanyDatabase &Db, const QString &Sql, const QVariantList &Binds = {});
// The change's whole row as it is now, kept as what the run saw.
void SeeWholeRow(mvdata::CompanyDatabase &Db, TRowChange &Change);
// Source as what else the change was decided from, its present answer kept as seen.
void SeeSource(TRowChange &Change, std::function<QVariantList()> Source);
// The rows of one voucher in Table (every column, in rowid order) as one mark: equal marks,
// equal rows.
QVariantList VoucherRowsMark(mvdata::CompanyDatabase &Db, const QString &Table, const QVariant &Year, const QVariant &Journal,
                             const QVariant &Number);

class TRepairWriter {
public:
    explicit TRepairWriter(TDGear &Gear);
    ~TRepairWriter();

    // The service log to write into (none: the company's "Szerviz.log").
    void setServiceLog(TLogger *Log) { m_log = Log; }
    TLogger &serviceLog();

    // Writes the changes in one transaction. False (nothing kept, *Failure says where and
    // why) when the service log cannot be written, a row is in edit by another user or the
    // database refuses a write. Before the commit the log gets the repair's lines: how many
    // rows it changes and one line per table, year and journal with its count (and how many of
    // them lie in a closed month: the service corrects closed periods on purpose, and the log
    // keeps that visible); after the commit a line that it was made (or that it failed).
    // Inside the write each change's row (and source) is read again: when another desk changed
    // what the run decided from, nothing is stored and message 9005 names the tables and rows.
    bool apply(const QList<TRowChange> &Changes, const QString &Title, QString *Failure);

private:
    bool inClosedMonth(int year, const QString &journal, const QString &number);

    TDGear &m_gear;
    TLogger *m_log = nullptr;
    std::unique_ptr<TLogger> m_ownLog;
};

// The text of a write refused because its rows changed on another desk after the run read them
// (Rows: "<table> <voucher>" each, the first few named).
QString ChangedSinceText(const QStringList &Rows);

} // namespace service
