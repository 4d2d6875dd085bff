#pragma once
// The writer of the service's repairs: a set of row changes written in one transaction, its
// service-log lines written before the commit and confirmed after it.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TDGear;
class TLogger;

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
};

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
    bool apply(const QList<TRowChange> &Changes, const QString &Title, QString *Failure);

private:
    bool inClosedMonth(int year, const QString &journal, const QString &number);

    TDGear &m_gear;
    TLogger *m_log = nullptr;
    std::unique_ptr<TLogger> m_ownLog;
};

} // namespace service
