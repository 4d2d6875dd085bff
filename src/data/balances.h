#pragma once
// Sums over the posting lines and the chart of accounts in memory:
//   TSzamlaEgyenleg  one account's balance (debit minus credit, forints) in a year, limited by
//                    three date ranges and a journal;
//   TGyujtoHalmozo   the debit and credit totals of every account and of every prefix of its
//                    number, by month and for the whole period, under a set of filters; the
//                    result can be written into the connection's own work table SzlaGyujto;
//   TMemSzamlaTukor  the chart of accounts of one year (or of all years) in memory, for kind
//                    and name lookups inside long walks.
// All read the open company of the data module (DGear()).
#include "data/records/masterrecords.h"
#include "platform/dates.h"
#include "platform/money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace mvdata { class CompanyDatabase; }

class TSzamlaEgyenleg {
public:
    TSzamlaEgyenleg() { Reset(); }
    // Every range 1980-01-01 .. 2199-12-31 (both ends included), no journal filter.
    void Reset();

    // Debit minus credit of the account over the non-reversed vouchers of Year whose dates lie
    // in the three ranges (and, when Journal is set, of that journal). An account with "*"
    // counts every account beginning with the part before it ("45*"). With ExceptNumber the
    // lines of that voucher of Journal are left out (and with Journal empty nothing counts).
    Money GetBalance(int Year, const QString &Account, const QString &ExceptNumber);

    QDate VoucherDateFrom, VoucherDateTo;
    QDate PerformanceDateFrom, PerformanceDateTo;
    QDate VatDateFrom, VatDateTo;
    QString Journal;
};

class TGyujtoHalmozo {
public:
    TGyujtoHalmozo();

    // The filters; callers set them directly or through the setters below.
    int Year = 9999;                       // 9999: every year
    QString AccountFrom;                   // the account range, both ends included
    QString AccountTo = QStringLiteral("99999999");
    bool StoreToTable = true;              // Collect writes the totals into SzlaGyujto
    QDate VoucherDateFrom = mv::nullDate(), VoucherDateTo = mv::openEndDate();
    QDate PerformanceDateFrom = mv::nullDate(), PerformanceDateTo = mv::openEndDate();
    QString Currency;                      // empty: every line in forints
    QString CostBearerPattern = QStringLiteral("*");  // "*" as a wildcard
    bool OpeningClosingOnly = false;       // ordinary journals left out
    bool IncludeClosing = true;            // closing journals (kind 7) count, in December
    bool IncludeOpening = true;            // opening journals (kinds 5, 6) count, in January
    QString Journal;                       // empty or "*": every journal
    int ExcludedAutomatic = -1;            // vouchers of this AUTOMATA are left out; -1 none

    // One end of the account range; a value beyond the other end swaps the two.
    void SetAccountFrom(const QString &Account);
    void SetAccountTo(const QString &Account);
    // Trimmed and upper-cased, 3 characters.
    void SetCurrency(const QString &Code);
    // The performance-date range, earlier date first.
    void SetPeriod(const QDate &DateA, const QDate &DateB);

    // Drops every accumulated account.
    void Clear();
    int Count() const { return int(m_accounts.size()); }
    // Sets the number of records; new ones are cleared and carry EV := Year.
    void SetCount(int Count);
    const QVector<TSzamlaGyujtoRecord> &Accounts() const { return m_accounts; }

    // Walks the posting lines once and adds each counting line's amount to its debit account
    // and to every prefix of it (debit totals), the same for the credit account, in the slot
    // of the month of the chosen date (DateKind 0 voucher date, 2 VAT date, other values the
    // performance date) and in slot 15. Opening journals count in January, closing journals
    // in December. The amount is DEVIZAOSZ2 when Currency is a foreign currency, else
    // FORINTOSSZ. Totals collected before stay (Clear first for fresh ones). With
    // StoreToTable the work table is replaced by the whole accumulator at the end.
    // Between steps the progress window, when one is shown, moves on and Esc in it sets
    // Cancelled; Cancelled is polled between steps. A cancelled run changes neither the
    // accumulator nor the work table and returns false.
    bool Collect(int DateKind, bool &Cancelled);

    // Adds the amounts to the trimmed account and each of its prefixes; an empty account or a
    // month of 16 or more adds nothing.
    void AddToAccount(const QString &Account, int Month, Money Debit, Money Credit);
    // The accumulated record of the trimmed account; a cleared one (EV := Year, the account
    // number set) when it collected nothing.
    void GetAccount(const QString &Account, TSzamlaGyujtoRecord &Rec) const;

    // Empties the work table / appends every accumulated record to it (one transaction each).
    bool ClearTable();
    bool WriteTable();

private:
    struct VoucherMonths;
    bool loadVoucherMonths(mvdata::CompanyDatabase &db, int DateKind, VoucherMonths &out) const;
    QString linesSql(bool yearTest, QVariantList &binds) const;
    bool replaceTable(bool write);
    QVector<TSzamlaGyujtoRecord> m_accounts;
    QHash<QString, int> m_index;           // account -> position in m_accounts
};

class TMemSzamlaTukor {
public:
    // Loads the chart of Year (0: every year); KindOnly keeps only accounts of a kind.
    TMemSzamlaTukor(int Year, bool KindOnly);

    void Load(int Year);
    // Reloads for Year unless the chart holds every year or already that year.
    void EnsureYear(int Year);
    void SetYear(int Year) { EnsureYear(Year); }
    int year() const { return m_year; }
    bool kindOnly() const { return m_kindOnly; }

    // The record of the trimmed account number (first 8 characters) in Year, or with Year 0
    // in the latest year that has it; the cleared record (empty account number) when absent.
    void FindAccount(const QString &Account, int Year, TSzamlaTukorRecord &Rec) const;
    // The account's kind is Kind (an unknown account is of kind 0).
    bool IsOfKind(const QString &Account, int Kind) const;
    // Another account of Year (of any year with 0) begins with Account; false for an empty one.
    bool HasSubAccounts(const QString &Account, int Year) const;

    int Count() const { return int(m_accounts.size()); }
    const QVector<TSzamlaTukorRecord> &Accounts() const { return m_accounts; }

private:
    QVector<TSzamlaTukorRecord> m_accounts;   // in EV, SZAMLASZAM order
    int m_year = 0;
    bool m_kindOnly = false;
};
