#pragma once
// Account-number and VAT-type replacement in the postings: the rows a replacement will touch
// (shown in the page's grid) and the replacement over exactly those rows, written in one
// transaction with the service-log lines after the commit. Every value is bound; a prefix
// matches by its characters, so "_" or "%" in a typed account is no wildcard.
#include "service/checks.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class TDGear;

namespace service {

// The rows of a replacement page: column names and the values of each row.
struct TReplaceGrid {
    QStringList columns;
    QList<QVariantList> rows;
    int column(const QString &name) const { return int(columns.indexOf(name)); }
};

// The account page's filter.
struct TAccountFilter {
    int year = 0;
    QString journal;        // empty: every journal
    QString account;        // empty: every posting line of the year
    bool debit = true;
    bool credit = true;
    int scope = 0;          // 0 the account only, 1 the account and its sub-accounts
};

// The VAT page's filter.
struct TVatTypeFilter {
    QDate from, to;         // performance date range
    QString journal;        // empty: every journal
    int oldType = 0;        // 0: every VAT type
};

// The posting lines of the filter with the partner's name: EV, NAPLOJEL, BIZONYSZAM,
// TARTOZIK, KOVETEL, SZOVEG, PARTNER, TELEPHELY, TETELSORSZ, NEV.
TReplaceGrid LoadAccountGrid(TDGear &Gear, const TAccountFilter &Filter);
// The VAT lines of the filter: EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFATIPUS,
// AFABEVSOR1..4, AFA_SZAZ.
TReplaceGrid LoadVatTypeGrid(TDGear &Gear, const TVatTypeFilter &Filter);

// 0 when Account is a leaf account of the year's chart; 6007 when it is missing, 6008 when it
// is a node account (the message to show).
int ValidateNewAccount(int Year, const QString &Account);

// Replaces Old by New on both sides of the grid's posting lines (scope 1: every account that
// begins with Old becomes New). Writes the report; false (nothing changed, the reason in the
// report) when New is empty or equal to Old, or the write failed.
bool ReplaceAccounts(TDGear &Gear, const TReplaceGrid &Grid, const QString &Old, const QString &New, int Scope,
                     TCheckReport &Report, TLogger *Log = nullptr);
// Gives the grid's VAT lines of type OldType the type NewType and its return rows (as defined
// for the year of the first row). False (nothing changed) when the new type does not exist in
// that year or the write failed.
bool ReplaceVatTypes(TDGear &Gear, const TReplaceGrid &Grid, int OldType, int NewType, TCheckReport &Report,
                     TLogger *Log = nullptr);

} // namespace service
