#pragma once
// The result tables of the ledger card (kind 8), the journal list (kind 9) and the cost-bearer
// analytics (kind 16), collected from the kinds' posting-line queries. The query rows are read
// forward from one statement in key order, a row at a time, so a year of postings is never
// held in memory as query rows; only the collected table is.
//
// Kind 8: one row per account (SZAMLASZAM, SZAMLANEV, the SUM... totals) with its lines in
// BIZONYLATTETELEK, or, ordered by partner, its PARTNEREK with their lines; the opening
// journals' lines first, a running balance per line (debit minus credit).
// Kind 9: one row per journal with its lines in NAPLODATA (N_ amounts, their texts under the
// plain names) and the formatted totals and balance.
// Kind 16: one row per cost-bearer window (OSSZESITES false), then, again over all lines, one
// per summary window (OSSZESITES true), each with its lines in KOLTSEGVISELODATA.
#include "reports/listengine.h"

#include "printing/memtable.h"

#include <QList>

#include <functional>
#include <memory>

namespace reports {

// The kinds collected here.
bool IsLedgerListKind(int kind);

// The list-format columns a kind of these starts with, in print order with their widths
// (the visible ones only when `visibleOnly`): mode 1 journal list, 2 ledger card, 3 cost-bearer
// analytics.
TListaFormatum LedgerDefaultFormat(int kind, bool visibleOnly = true);

// The table of data.ListKind (8, 9 or 16) from `sql` (the kind's main query); null with
// `error` when the query does not run. Stops at the next group once `cancelled` answers true.
std::unique_ptr<TTolvarMemoryDataTable> CollectLedgerList(const TListaData &data, const TSqlText &sql,
                                                          mvdata::CompanyDatabase &db,
                                                          const std::function<bool()> &cancelled, QString *error);

// The ledger card (kind 8, any order but by partner) read straight from its query, an account
// and its lines at a time, without a collected table, for the outputs that pass each line on as
// it comes (the workbook). The lines are those the collected card holds, in its order (the
// query gives the opening journals' lines first), with the same values: the contra account,
// the amounts on the account's side only, the running balance.
class TLedgerCardStream {
public:
    // `fields`: the line values (handles of LineField) the caller will read; the stream reads
    // only what they need from each row. Empty: every value.
    TLedgerCardStream(const TSqlText &sql, mvdata::CompanyDatabase &db, const QList<int> &fields = {});
    ~TLedgerCardStream();
    TLedgerCardStream(const TLedgerCardStream &) = delete;
    TLedgerCardStream &operator=(const TLedgerCardStream &) = delete;

    // Why the query could not be run or read; empty while all is well.
    QString ErrorText() const;

    // Moves to the next account (the first one at the start); false after the last one or on
    // a failure.
    bool NextAccount();
    QString Account() const;
    QString AccountName() const;
    // Moves to the next line of the account in hand (its first one after NextAccount); false
    // after its last one.
    bool NextLine();
    // The side of the account the line in hand stands on (a line whose both sides are the
    // account stands on the debit side).
    bool OnDebit() const;
    bool OnCredit() const;
    // The account's running balance after the line in hand (after its last line: its balance).
    Money ForintBalance() const;
    Money ForeignBalance() const;
    // Whether the currency balance stands: false once the account's lines mixed currencies
    // (ForeignBalance is then zero and shows nothing).
    bool ForeignBalanceKnown() const;
    // The currency of the line in hand.
    QString Currency() const;

    // The line value a list-format column shows (the collected card's line field tagged with
    // that column's field name): a handle for the readers below and the value's type (a
    // MemoryFieldType); -1 when the card has no such value.
    static int LineField(const QString &formatFieldName, quint8 *type);
    // The card query's result columns the stream reads to give the line values `fields`
    // (handles of LineField), for a query that gives no more (LedgerCardQuery); empty `fields`:
    // every column.
    static QStringList QueryValues(const QList<int> &fields);
    // The line in hand's value of a handle, read as its type.
    QString Text(int field) const;
    qint64 Integer(int field) const;
    Money Amount(int field) const;
    QDate Date(int field) const;   // invalid when the line has none

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The code window of a cost bearer: characters first..last (1-based), what there is of them.
QString CostBearerWindow(const QString &code, int first, int last);

} // namespace reports
