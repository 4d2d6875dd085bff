#pragma once
#include "data/storage/dataset.h"
// The chart of accounts' rules, without widgets: what the list form, its dialog and the
// account pickers decide.
//
// Account numbers are hierarchical by prefix: an account of n digits is a sub-account of the
// account made of its first n-1 digits. Two invariants hold within one year:
//   - every shorter prefix of an account number exists as an account (the prefix rule);
//   - CSOMOPONT (node) is set exactly on the accounts that have a sub-account.
// A new account is tested against both, and storing or deleting one updates the node flags
// of its prefix chain in the same transaction as the row itself.
//
// Every function works on the given company database; numbers are trimmed and cut to eight
// characters where they come from input.
#include "data/records/masterrecords.h"
#include "masterdata/registerlogic.h"

#include <QString>

namespace mvdata { class CompanyDatabase; }

namespace szamlatukor {

// The longest account number.
constexpr int MaxAccountLength = 8;

// Which dialog field a failed check points at.
enum class AccountField { Year, Number, Name };

// Checks give the message, its detail and the field (an AccountField) of the first failure.
// The store checks of the dialog, in their order: the year within 1980..2199 (1502), an
// account number (1503), a name (1504).
reg::TFieldCheck CheckAccountRecord(const TSzamlaTukorRecord &rec);

// The typed number trimmed and cut to eight characters.
QString AccountProbe(const QString &typed);

bool AccountExists(mvdata::CompanyDatabase &db, int year, const QString &number);
// Whether an account of the year begins with the number and is longer.
bool HasSubAccount(mvdata::CompanyDatabase &db, int year, const QString &number);
// The first missing prefix of the number, from n-1 digits down to one; empty when every
// prefix exists (always for a one-digit number).
QString MissingPrefix(mvdata::CompanyDatabase &db, int year, const QString &number);

// The tests of a new account against the chart of its own year: the key already stored
// (1501), a missing prefix (1505 with "(Hibás számlaszám-bontás!)").
reg::TFieldCheck CheckNewAccount(mvdata::CompanyDatabase &db, const TSzamlaTukorRecord &rec);

// How a write of the chart ended.
struct ChartWrite {
    bool ok = false;           // the account was stored or deleted
    bool lockedRow = false;    // the node-flag walk stopped at a row another user has in edit
    QString error;             // why the write was refused (database's reason)
    QString use;               // a delete refused because the account is in use: what uses it
    bool refused = false;      // the user's rights do not reach the change (9905 shown; nothing read)
    QString changed;           // a delete refused because the account is no longer as seen: the
                               // detail of message 9005 naming it and what another desk did
};

// The chart's record object: an appended account takes its node flag from the chart and makes
// the parents of its prefix chain nodes, inside the transaction of the append (whoever runs
// it: the register's new-record run or StoreNewAccount). A parent another user has in edit
// keeps its flag; lockedParent() says so afterwards.
class TSzamlaTukorWriter : public TSzamlaTukrok {
public:
    explicit TSzamlaTukorWriter(mvdata::DataSet *dataSet);
    bool Write(bool inPlace) override;
    bool lockedParent() const { return m_lockedParent; }

private:
    bool m_lockedParent = false;
};

// Each store, delete and copy below first asks the rights table for its change of the chart
// (9905 shown, `refused` set, nothing read or written).
// Appends the account and brings the node flags of its prefix chain up to date, in one
// transaction; the change note "SZLATUKOR NEW {number} <user>" follows the commit. The node
// flag is the chart's own: the record's CSOMOPONT is replaced by what the chart says.
ChartWrite StoreNewAccount(mvdata::CompanyDatabase &db, const TSzamlaTukorRecord &rec);
// Deletes the account (refused while another user has it in edit) and updates the node
// flags from its parent, in one transaction; note "SZLATUKOR DEL {number} <user>".
// What uses the account is looked for inside that transaction, under the write lock, so a
// voucher stored meanwhile by another user refuses the delete (`use` tells what uses it).
// The account goes only while it stands as `seen` (its row as the user was asked about it):
// one deleted, changed or stored anew meanwhile on another desk is left (`changed`).
ChartWrite DeleteAccount(mvdata::CompanyDatabase &db, int year, const QString &number, const mvdata::RowState &seen);

// The node-flag walk along the prefix chain of `number` (itself first, then its parents),
// inside the caller's transaction: the first existing account of the chain loses a node flag
// it no longer deserves; each further one that lacks the flag gets it, and the walk stops at
// the first parent that already has it. False when a row is in edit by another user (the walk
// stops there; *lockedRow set) or a write fails.
bool UpdateNodeFlags(mvdata::CompanyDatabase &db, int year, const QString &number, bool *lockedRow);

// ---- copy to a new year ------------------------------------------------------------------------

// One more than the highest year in the chart; shownYear + 1 when the chart is empty or the
// query fails.
int ProposedNewYear(mvdata::CompanyDatabase &db, int shownYear);
bool ChartYearExists(mvdata::CompanyDatabase &db, int year);

struct ChartCopy {
    bool ok = false;
    int rows = 0;        // rows copied
    bool yearTaken = false;  // the target year already has a chart (nothing copied)
    QString error;       // why the copy failed (nothing copied)
    bool refused = false;    // the user's rights do not reach the copy (9905 shown; nothing read)
};
// Copies every account of fromYear into toYear as an exact copy (names, flags, kind, node
// flag), all in one transaction: either the whole chart arrives or the target year stays as it
// was. Refused when toYear already has an account or lies outside 1980..2199.
ChartCopy CopyChartToYear(mvdata::CompanyDatabase &db, int fromYear, int toYear);

// ---- display and keys ----------------------------------------------------------------------------

// The kind a letter typed into the kind box selects: the position in "VSPBFLA" (1..7), 0 for
// any other letter (case-insensitive).
int AccountKindOfLetter(QChar letter);
// The kind column: an empty text for 0, the kind's name, "*** Ismeretlen ***" past the list.
QString KindColumnText(int kind);
// The number column: indented by two blanks per level below the first.
QString IndentedAccountNumber(const QString &number);

// ---- the account picker --------------------------------------------------------------------------

struct AccountProbeResult {
    bool acceptAtOnce = false;   // the exact account exists and the caller accepts it
    QString positionKey;         // where the list opens: the number or its longest existing prefix
};
// What SelectAccount does with a typed number: an existing account is taken at once when
// acceptExact is set; otherwise the list opens on the number, or when it does not exist on its
// longest existing prefix (year 0: on the whole typed number).
AccountProbeResult AccountPickerProbe(mvdata::CompanyDatabase &db, int year, const QString &typed, bool acceptExact);

} // namespace szamlatukor
