#pragma once
// Locks that keep a closed period closed: the lock date LEZARAS of the vouchers (set over a
// range of one of their dates, cleared from a date on) and the twelve month flags of a year,
// which also lock the vouchers of a closed month and unlock those of an open one.
//
// Each change is all or nothing: the vouchers to change are chosen and written in one
// transaction, and when another user has one of them in edit nothing at all is changed and
// those vouchers are named, so a range is never left half locked. Every changed voucher sends
// "BIZ LOCK" / "BIZ UNLOCK" after the commit.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace mvdata { class CompanyDatabase; }

namespace periodend {

// The voucher date the lock and unlock ranges apply to.
enum class TLockDateKind { VoucherDate, VatDate, RecordedDate };

struct TVoucherLockRange {
    QDate From, To;                 // either order, both included
    QString Journal;                // empty: every journal
    bool AllButJournal = false;     // every journal except Journal
    TLockDateKind Kind = TLockDateKind::VoucherDate;
    QDate LockDate;                 // written into LEZARAS
};

struct TLockOutcome {
    bool Refused = false;           // refused before anything was read (shown: 9013 or 9905)
    bool Written = false;           // the change was committed (also when it changed nothing)
    int Changed = 0;                // vouchers whose lock date changed
    QStringList HeldByOthers;       // keys "EV|NAPLOJEL|BIZONYSZAM" in edit by another user
    QString Error;                  // the database's reason when the write failed
    bool FileFailed = false;        // the month locks' file could not be read or written
                                    // (Error names it): nothing was changed
    QList<int> ChangedMonths;       // months (1..12) another desk opened or closed since the
                                    // flags were shown: nothing was changed
};

// Each of the three asks the change of the voucher locks (RefuseCompanyChange) before it reads
// anything: a company opened read-only or a user below its level is refused, the refusal shown.

// Locks the unlocked vouchers of the range; vouchers locked before keep their date.
TLockOutcome LockVouchers(mvdata::CompanyDatabase &db, const TVoucherLockRange &range);
// Unlocks every locked voucher whose date of the kind is on or after From, in every journal.
TLockOutcome UnlockVouchers(mvdata::CompanyDatabase &db, const QDate &from, TLockDateKind kind);
// Stores the month flags of Year in the company in Folder (relative to the data root) and
// brings the vouchers of the year in line by the month of their performance date: locked
// with Today in a closed month, unlocked in an open one. The flags are stored only when
// every voucher could be changed. `shown` holds the flags as the user saw them before the
// change: they are read again inside the write, and when another desk changed a month since,
// nothing is changed and ChangedMonths names the months (to be shown and asked again).
TLockOutcome ApplyMonthLocks(mvdata::CompanyDatabase &db, const QString &folder, int year,
                             const std::array<bool, 12> &closed, const QDate &today,
                             const std::optional<std::array<bool, 12>> &shown = std::nullopt);
// "március, április": the Hungarian names of months 1..12.
QString MonthNamesText(const QList<int> &months);

// The lock range the dialog opens with: the first and last voucher date of the vouchers not
// reversed; an empty end becomes 1 January / 31 December of currentYear.
struct TLockRangeDefault { QDate From, To; };
TLockRangeDefault DefaultLockRange(mvdata::CompanyDatabase &db, int currentYear);

} // namespace periodend
